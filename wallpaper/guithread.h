#pragma once

// The worker threads of the wallpaper operations. Jobs that must run on the
// GUI thread go through platform::RunOnGuiThread (platform/guidispatch.h).

class QThreadPool;

namespace zarvelo {

// The workers of the wallpaper operations: enough threads that every call
// gets its own; owned by the application object.
[[nodiscard]] QThreadPool& WallpaperWorkers();

} // namespace zarvelo
