#pragma once

// The threads of the wallpaper operations. RunOnGuiThread runs a job on the
// GUI thread and waits until it has run: directly when called there, else
// through a queued call while the caller waits.

#include <functional>

class QThreadPool;

namespace zarvelo {

// Called once on the GUI thread (WallpaperEvents::instance does it): from
// then on jobs are dropped once the application is about to quit.
void WatchApplicationQuit();
// True when the job ran.
bool RunOnGuiThread(const std::function<void()>& job);

// The workers of the wallpaper operations: enough threads that every call
// gets its own; owned by the application object.
[[nodiscard]] QThreadPool& WallpaperWorkers();

} // namespace zarvelo
