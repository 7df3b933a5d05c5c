#include "platform/cachebudget.h"

#include "platform/debuglog.h"

namespace zarvelo::platform {

CacheBudget::CacheBudget(QString name, std::function<CacheTrimScope()> scope, qint64 budget)
    : name_(std::move(name)), scope_(std::move(scope)), budget_(budget) {}

CacheBudget::~CacheBudget() {
    std::thread worker;
    {
        std::lock_guard guard(lock_);
        again_ = false;
        worker = std::move(worker_);
    }
    if (worker.joinable()) {
        worker.join();
    }
}

qint64 CacheBudget::budget() const {
    std::lock_guard guard(lock_);
    return budget_;
}

void CacheBudget::setBudget(qint64 bytes) {
    std::lock_guard guard(lock_);
    budget_ = bytes;
    if (estimate_ > budget_) {
        startLocked();
    }
}

void CacheBudget::noteWrite(qint64 bytes) {
    std::lock_guard guard(lock_);
    if (running_) {
        writtenSince_ += bytes;
    }
    if (estimate_ >= 0) {
        estimate_ += bytes;
    }
    if (estimate_ < 0 || estimate_ > budget_) {
        startLocked();
    }
}

void CacheBudget::trimSoon() {
    std::lock_guard guard(lock_);
    startLocked();
}

bool CacheBudget::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    return idle_.wait_for(guard, timeout, [this] { return !running_; });
}

void CacheBudget::startLocked() {
    if (running_) {
        again_ = true;
        return;
    }
    if (worker_.joinable()) {
        worker_.join(); // the last walk has ended: running_ is false
    }
    running_ = true;
    writtenSince_ = 0;
    worker_ = std::thread([this] { run(); });
}

void CacheBudget::run() {
    for (;;) {
        qint64 budget = 0;
        {
            std::lock_guard guard(lock_);
            budget = budget_;
            again_ = false;
        }
        const CacheTrimScope scope = scope_();
        const CacheTrimResult result = TrimCacheFolder(scope, budget, budget / 10 * 9);
        if (result.removed > 0) {
            DebugLog(QStringLiteral("%1: %2 files removed, %3 of %4 bytes left (budget %5)")
                         .arg(name_)
                         .arg(result.removed)
                         .arg(result.bytesAfter)
                         .arg(result.bytesBefore)
                         .arg(budget));
        }
        std::lock_guard guard(lock_);
        estimate_ = result.bytesAfter + writtenSince_;
        writtenSince_ = 0;
        if (!again_ || estimate_ <= budget_) {
            running_ = false;
            idle_.notify_all();
            return;
        }
    }
}

} // namespace zarvelo::platform
