#pragma once

// Ends of the wallpaper operations that run on workers, for whoever shows
// them (and for the tests): emitted on the GUI thread.

#include <QObject>
#include <QString>

namespace zarvelo {

enum class ChangeResult {
    Applied,      // the desktop shows the picture; CurWP written, notice sent
    AlreadyShown, // the desktop already showed this wallpaper; nothing done
    NotObtained,  // the picture could not be downloaded
    NotApplied,   // the desktop did not take the picture (see the log)
};

class WallpaperEvents : public QObject {
    Q_OBJECT
public:
    // The one instance, owned by the application object; first called on the
    // GUI thread.
    static WallpaperEvents* instance();

Q_SIGNALS:
    void changeFinished(const QString& key, zarvelo::ChangeResult result);
    void fileApplied(const QString& file, bool took);
    // target: the saved file (empty when the picture could not be obtained).
    void saveFinished(const QString& target, bool saved);
    // Neither the file manager nor a folder window could be started to show
    // the file.
    void showInFolderFailed(const QString& path);

private:
    using QObject::QObject;
};

} // namespace zarvelo
