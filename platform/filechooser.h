#pragma once

// The desktop's own file chooser for Qt's file dialogs: the file-chooser
// portal (org.freedesktop.portal.FileChooser) through Qt's portal platform
// theme, which keeps the desktop's own theme for everything else and falls
// back to Qt's dialog where no portal answers. Plasma's own theme already
// shows its chooser, and a theme the user chose (QT_QPA_PLATFORMTHEME) is
// left alone.
//
// Thread contract: call once in main, before the application object exists.

namespace zarvelo::platform {

// Answers whether the portal theme was chosen.
bool PreferDesktopFileChooser();

} // namespace zarvelo::platform
