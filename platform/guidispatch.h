#pragma once

// Synchronous dispatch of a job to the GUI thread (the thread of the Qt
// application object): RunOnGuiThread runs the job directly when called there
// (or when no application object was ever watched and none exists),
// otherwise hands it over with a queued call and waits until it has run. Safe
// to call from any thread.
//
// Quitting: once WatchApplicationQuit was called for the application object,
// its aboutToQuit ends the hand-overs. A job handed over after that is not
// run, and a job that was handed over but has not started yet (posted after
// the event loop's last batch) is dropped as well, so no worker waits for an
// event loop that has ended. A job already running on the GUI thread finishes.
// The hand-overs stay ended after the watched application object is
// destroyed (whether or not it quit first): a worker then gets false instead
// of running GUI code on its own thread, until a new application object is
// watched. Only the watched application's own thread still runs jobs directly.

#include <functional>

namespace zarvelo::platform {

// Called on the GUI thread by the program's start-up, once the application
// object exists (again for each new application object). Until the
// application is about to quit, hand-overs run as usual.
void WatchApplicationQuit();
// True when the job ran; false when it was dropped because the watched
// application is quitting or gone (it then has not run and never will).
bool RunOnGuiThread(const std::function<void()>& job);

} // namespace zarvelo::platform
