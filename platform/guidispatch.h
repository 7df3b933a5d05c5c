#pragma once

// Synchronous dispatch of a job to the GUI thread (the thread of the Qt
// application object): RunOnGuiThread runs the job directly when called there
// (or when there is no application object), otherwise hands it over with a
// queued call and waits until it has run. Safe to call from any thread.

#include <functional>

namespace zarvelo::platform {

// Called once on the GUI thread: from then on jobs handed over from workers
// are dropped once the application is about to quit, so a worker never waits
// for an event loop that has ended.
void WatchApplicationQuit();
// True when the job ran.
bool RunOnGuiThread(const std::function<void()>& job);

} // namespace zarvelo::platform
