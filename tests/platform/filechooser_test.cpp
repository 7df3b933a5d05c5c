#include "platform/filechooser.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace zarvelo::platform {
namespace {

// The portal theme is chosen only where no theme was chosen and the desktop
// has no chooser of its own through its theme.
TEST(DesktopFileChooser, PortalThemeOnlyWhereNothingElseChoseOne) {
    const QByteArray theme = qgetenv("QT_QPA_PLATFORMTHEME");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    struct Case {
        const char* theme; // nullptr: unset
        const char* desktop;
        bool chosen;
        const char* after;
    };
    for (const Case& c :
         {Case{nullptr, "GNOME", true, "xdgdesktopportal"},
          Case{nullptr, "", true, "xdgdesktopportal"}, Case{nullptr, "KDE", false, nullptr},
          Case{"gtk3", "GNOME", false, "gtk3"}}) {
        if (c.theme != nullptr) {
            qputenv("QT_QPA_PLATFORMTHEME", c.theme);
        } else {
            qunsetenv("QT_QPA_PLATFORMTHEME");
        }
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(PreferDesktopFileChooser(), c.chosen) << c.desktop;
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORMTHEME"), QByteArray(c.after)) << c.desktop;
    }
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    if (theme.isNull()) {
        qunsetenv("QT_QPA_PLATFORMTHEME");
    } else {
        qputenv("QT_QPA_PLATFORMTHEME", theme);
    }
}

} // namespace
} // namespace zarvelo::platform
