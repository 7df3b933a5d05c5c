#pragma once

// One cache folder held to a size budget (platform/cachetrim.h does the
// walking and removing). Writers tell it what they stored (noteWrite); it
// keeps a running estimate of the folder's size from the last walk plus the
// writes since, and when the estimate passes the budget it trims the folder
// down to nine tenths of the budget on a thread of its own, so no writer, and
// never the GUI thread, walks the folder. The first write of a run starts a
// walk to learn the size; trimSoon starts one at once.
//
// Thread contract: every member may be called from any thread. The trim runs
// on the object's own thread, one at a time; the destructor waits for it.

#include "platform/cachetrim.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zarvelo::platform {

class CacheBudget {
public:
    // name: for the log; scope: the folder and its rules as they are now (the
    // cache paths may change during a run).
    CacheBudget(QString name, std::function<CacheTrimScope()> scope, qint64 budget);
    ~CacheBudget();
    CacheBudget(const CacheBudget&) = delete;
    CacheBudget& operator=(const CacheBudget&) = delete;

    [[nodiscard]] qint64 budget() const;
    void setBudget(qint64 bytes);

    // bytes were just stored in the folder.
    void noteWrite(qint64 bytes);
    // Walks (and, when over the budget, trims) the folder now.
    void trimSoon();
    // Waits until no trim runs or is due; false when time ran out.
    bool waitIdle(std::chrono::milliseconds timeout);

private:
    void startLocked();
    void run();

    const QString name_;
    const std::function<CacheTrimScope()> scope_;
    mutable std::mutex lock_;
    std::condition_variable idle_;
    std::thread worker_;
    qint64 budget_;
    qint64 estimate_ = -1;    // bytes in the folder; -1 before the first walk
    qint64 writtenSince_ = 0; // bytes noted while the running walk was under way
    bool running_ = false;
    bool again_ = false; // another walk is due when the running one ends
};

} // namespace zarvelo::platform
