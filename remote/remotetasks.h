#pragma once

// The server settings reading and the timed remote tasks.
//
// GetSetInfo reads the configuration pages once and applies the values
// (serversettings.h); the first reading that has tool button names fills
// ToolBtnList() (toolbtn.h).
//
// TRemoteTasks runs them off the GUI thread: Start() begins a worker that
// reads the server settings at once and then, every refresh period (ten
// minutes), reads them again and brings the server skin up to date (the
// skin is first checked one period after start). A skin pass that cannot get
// the skin description is retried every retry period (ten seconds) until it
// can; at most one retry is pending at any time, however many passes fail.
// Start-up may wait a short bound for the first reading (WaitForFirstRead);
// values that arrive later reach the windows through
// ServerSettingsEvents().changed().
//
// Thread contract: TRemoteTasks is created, started and destroyed on one
// thread (the GUI thread); DlSrvSkin and the queries may be called from any
// thread. Destruction stops the waiting tasks and waits a short while for a
// task inside a transfer; one still busy after that ends by itself later
// (it holds its own state) and is logged.

#include "remote/taskclock.h"

#include <QString>

#include <chrono>
#include <memory>

namespace zarvelo {

// One reading of the server settings on the calling thread (blocking).
void GetSetInfo();

class TRemoteTasks {
public:
    struct Options {
        std::shared_ptr<TTaskClock> clock; // nullptr: the steady clock
        std::chrono::milliseconds refresh{600000};
        std::chrono::milliseconds retry{10000};
        // Description address and skin folder; empty: SrvSkinUrl() and
        // ServerSkinDir() at the time of each pass.
        QString skinUrl;
        QString skinDir;
    };

    TRemoteTasks();
    explicit TRemoteTasks(Options options);
    ~TRemoteTasks();
    TRemoteTasks(const TRemoteTasks&) = delete;
    TRemoteTasks& operator=(const TRemoteTasks&) = delete;

    // Starts the refresh worker (once; later calls do nothing).
    void Start();
    // Waits at most bound for the first reading; true when it is done.
    bool WaitForFirstRead(std::chrono::milliseconds bound);
    // One skin pass on the calling thread; a retry is scheduled when the
    // description could not be had and none is pending.
    void DlSrvSkin();
    // Whether a retry task is pending.
    [[nodiscard]] bool RetryPending() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

} // namespace zarvelo
