#pragma once

// Deepin (DDE): the Appearance service of dde-daemon on the session bus,
// org.deepin.dde.Appearance1 (DDE 23) or com.deepin.daemon.Appearance (DDE
// 20), whichever answers. Every monitor that the Display service lists
// (ListOutputNames) gets the picture through SetMonitorBackground(monitor,
// path); GetCurrentWorkspaceBackgroundForMonitor(monitor) reads it back (a
// file URI or a path). A daemon without that read-back method is taken at its
// word (logged). Blocking calls on the session bus; any thread.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class DeepinBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("Deepin"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;
};

} // namespace zarvelo::platform
