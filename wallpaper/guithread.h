#pragma once

// Runs a job on the GUI thread and waits until it has run: directly when
// called there, else through a blocking queued call. Jobs are dropped once
// the application is quitting (its event loop no longer runs them).

#include <functional>

namespace zarvelo {

// True when the job ran.
bool RunOnGuiThread(const std::function<void()>& job);

} // namespace zarvelo
