/*
 * Runs the remote reads in the background. The worker launched by Start reads the set pages at
 * once and then every refresh interval, each later read followed by a skin pass, and a failed pass
 * starts at most one retry thread. All threads are detached and hold Shared through a shared_ptr,
 * so it outlives the TRemoteTasks object while any of them runs. Shared's mutex guards the count
 * and flags, and its condition variable wakes waiters when the first read is done or a thread
 * ends.
 */
#include "remote/remotetasks.h"

#include "platform/debuglog.h"
#include "platform/paths.h"
#include "remote/serversettings.h"
#include "remote/srvskin.h"
#include "remote/toolbtn.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zarvelo {

namespace {

// How long destruction waits for tasks inside a transfer.
constexpr std::chrono::milliseconds kStopWait{500};

void TasksLog(const QString& line) {
    platform::DebugLog(QStringLiteral("remote: ") + line);
}

} // namespace

struct TRemoteTasks::Shared {
    std::shared_ptr<TTaskClock> clock;
    std::chrono::milliseconds refresh{};
    std::chrono::milliseconds retry{};
    QString skinUrl;
    QString skinDir;
    std::stop_source stop;

    std::mutex lock;
    std::condition_variable cv;
    int running = 0;
    bool firstRead = false;
    bool retryPending = false;
    bool retryAgain = false; // another pass failed during the retry's pass
};

namespace {

using Shared = TRemoteTasks::Shared;

// Runs body on a detached thread that keeps the shared state alive.
void Launch(const std::shared_ptr<Shared>& s, std::function<void(Shared&)> body) {
    {
        // Counted before the thread exists, so a destructor running right after Launch already
        // waits for it.
        const std::lock_guard guard(s->lock);
        ++s->running;
    }
    std::thread([s, body = std::move(body)] {
        body(*s);
        const std::lock_guard guard(s->lock);
        --s->running;
        s->cv.notify_all();
    }).detach();
}

bool SkinPass(Shared& s) {
    const QString url = s.skinUrl.isEmpty() ? SrvSkinUrl() : s.skinUrl;
    const QString dir = s.skinDir.isEmpty() ? ServerSkinDir() : s.skinDir;
    // Empty option fields fall back to the server's defaults, looked up on each pass; a pass
    // succeeds when its result's description tests true.
    return DlSrvSkinPass(url, dir).description;
}

// Runs a pass every retry interval until one succeeds with no other failure reported during it, or
// until WaitFor returns false. On the way out both flags are cleared, so a later failure can start
// a new loop.
void RetryLoop(Shared& s) {
    for (;;) {
        if (!s.clock->WaitFor(s.retry, s.stop.get_token())) {
            break;
        }
        {
            const std::lock_guard guard(s.lock);
            s.retryAgain = false; // only failures during this pass count
        }
        if (!SkinPass(s)) {
            continue;
        }
        const std::lock_guard guard(s.lock);
        if (!s.retryAgain) {
            break;
        }
        s.retryAgain = false; // a pass failed meanwhile: keep retrying
    }
    const std::lock_guard guard(s.lock);
    s.retryPending = false;
    s.retryAgain = false;
}

void PassWithRetry(const std::shared_ptr<Shared>& s) {
    if (SkinPass(*s)) {
        return;
    }
    {
        const std::lock_guard guard(s->lock);
        if (s->stop.stop_requested()) {
            return;
        }
        // While a retry loop runs, a further failure only sets retryAgain, so at most one retry
        // thread runs at a time.
        if (s->retryPending) {
            s->retryAgain = true;
            return;
        }
        s->retryPending = true;
    }
    TasksLog(QStringLiteral("no skin description; retrying every %1 ms").arg(s->retry.count()));
    Launch(s, RetryLoop);
}

} // namespace

void GetSetInfo() {
    const TSetPageReader pages(GetSetPages());
    ApplyServerSettings(ReadServerSettings(pages, ServerSettings()));
    ToolBtnList().AddWhenEmpty(pages);
}

TRemoteTasks::TRemoteTasks() : TRemoteTasks(Options{}) {}

TRemoteTasks::TRemoteTasks(Options options) : shared_(std::make_shared<Shared>()) {
    shared_->clock = options.clock ? options.clock : std::make_shared<TSteadyTaskClock>();
    shared_->refresh = options.refresh;
    shared_->retry = options.retry;
    shared_->skinUrl = options.skinUrl;
    shared_->skinDir = options.skinDir;
}

TRemoteTasks::~TRemoteTasks() {
    shared_->stop.request_stop();
    std::unique_lock lock(shared_->lock);
    // Threads still running after kStopWait go on with their own reference to the shared state.
    if (!shared_->cv.wait_for(lock, kStopWait, [this] { return shared_->running == 0; })) {
        TasksLog(QStringLiteral("%1 task(s) still in a transfer; they end by themselves")
                     .arg(shared_->running));
    }
}

void TRemoteTasks::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    const std::shared_ptr<Shared> s = shared_;
    Launch(s, [s](Shared& sh) {
        GetSetInfo();
        {
            const std::lock_guard guard(sh.lock);
            sh.firstRead = true;
            sh.cv.notify_all();
        }
        // The first read is flagged before the first wait, so WaitForFirstRead can return before
        // any skin pass.
        while (sh.clock->WaitFor(sh.refresh, sh.stop.get_token())) {
            GetSetInfo();
            PassWithRetry(s);
        }
    });
}

bool TRemoteTasks::WaitForFirstRead(std::chrono::milliseconds bound) {
    std::unique_lock lock(shared_->lock);
    // True as soon as the first read is done; false when bound passes first, which is also what
    // happens if Start was never called.
    return shared_->cv.wait_for(lock, bound, [this] { return shared_->firstRead; });
}

void TRemoteTasks::DlSrvSkin() {
    PassWithRetry(shared_);
}

bool TRemoteTasks::RetryPending() const {
    const std::lock_guard guard(shared_->lock);
    return shared_->retryPending;
}

} // namespace zarvelo
