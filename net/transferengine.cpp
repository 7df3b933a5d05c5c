/*
 * Runs the blocking callers' transfers on one background thread that owns a libcurl multi handle.
 * Run puts a Pending held on its own stack into the locked incoming queue and sleeps on the
 * condition variable. Each turn of the loop moves queued handles into the multi handle, asks each
 * running transfer's stop function and drives curl. For each finished or stopped transfer it
 * removes the handle, then sets result and done under the lock. The lock guards incoming, quit and
 * each Pending's done and result; running is touched only by the engine thread.
 */
#include "net/transferengine.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvelo {

namespace {

// Open connections kept for reuse across all hosts.
constexpr long kMaxKeptConnections = 64;
// How long the engine waits for socket activity before it looks at the stop
// conditions again.
constexpr int kPollMs = 1000;

// One transfer handed to the engine, owned by the waiting caller.
struct Pending {
    // Both pointers belong to the caller of Run, whose frame stays alive until it sees done, so
    // the engine may use them until it sets done.
    CURL* easy = nullptr;
    const std::function<bool()>* stop = nullptr;
    // Written by the engine thread under the engine's lock.
    bool done = false;
    CURLcode result = CURLE_OK;
};

} // namespace

struct TransferEngine::Impl {
    std::mutex lock;
    std::condition_variable finished;
    std::deque<Pending*> incoming; // handed over, not yet added
    bool quit = false;
    CURLM* multi = nullptr;
    std::vector<Pending*> running; // engine thread only
    std::thread thread;

    void loop();
    void finish(Pending* p, CURLcode result);
};

// The handle is removed before done is set. Once done is set under the lock, the waiting Run may
// return, and its caller may then free the easy handle and the Pending with it.
void TransferEngine::Impl::finish(Pending* p, CURLcode result) {
    curl_multi_remove_handle(multi, p->easy);
    std::erase(running, p);
    const std::lock_guard guard(lock);
    p->result = result;
    p->done = true;
    finished.notify_all();
}

void TransferEngine::Impl::loop() {
    for (;;) {
        {
            std::unique_lock guard(lock);
            if (quit) {
                break;
            }
            while (!incoming.empty()) {
                Pending* p = incoming.front();
                incoming.pop_front();
                // Ties the easy handle back to its Pending, so a completion message from
                // curl_multi_info_read can be matched to its waiter.
                curl_easy_setopt(p->easy, CURLOPT_PRIVATE, p);
                if (curl_multi_add_handle(multi, p->easy) != CURLM_OK) {
                    p->result = CURLE_OUT_OF_MEMORY;
                    p->done = true;
                    finished.notify_all();
                } else {
                    running.push_back(p);
                }
            }
        }
        // Iterates over a copy because finish erases from running.
        for (Pending* p : std::vector<Pending*>(running)) {
            if ((*p->stop)()) {
                finish(p, CURLE_ABORTED_BY_CALLBACK);
            }
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Pending* p = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &p);
            if (p != nullptr) {
                finish(p, message->data.result);
            }
        }
        // Sleeps until socket activity, a curl_multi_wakeup from Run, Wake or the destructor, or
        // kPollMs at most, so the stop functions are asked about once a second even when nothing
        // happens.
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    for (Pending* p : std::vector<Pending*>(running)) {
        finish(p, CURLE_ABORTED_BY_CALLBACK);
    }
}

TransferEngine& TransferEngine::Instance() {
    static TransferEngine engine;
    return engine;
}

TransferEngine::TransferEngine() : d_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    d_->multi = curl_multi_init();
    curl_multi_setopt(d_->multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    curl_multi_setopt(d_->multi, CURLMOPT_MAXCONNECTS, kMaxKeptConnections);
    d_->thread = std::thread([this] { d_->loop(); });
}

TransferEngine::~TransferEngine() {
    {
        const std::lock_guard guard(d_->lock);
        d_->quit = true;
    }
    // Wakes the poll so the loop sees quit without waiting out kPollMs.
    curl_multi_wakeup(d_->multi);
    d_->thread.join();
    curl_multi_cleanup(d_->multi);
}

CURLcode TransferEngine::Run(CURL* easy, const std::function<bool()>& stop) {
    Pending pending;
    pending.easy = easy;
    pending.stop = &stop;
    std::unique_lock guard(d_->lock);
    if (d_->quit) {
        return CURLE_ABORTED_BY_CALLBACK;
    }
    d_->incoming.push_back(&pending);
    curl_multi_wakeup(d_->multi);
    d_->finished.wait(guard, [&] { return pending.done; });
    return pending.result;
}

void TransferEngine::Wake() {
    curl_multi_wakeup(d_->multi);
}

} // namespace zarvelo
