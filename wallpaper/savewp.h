#pragma once

// Saving a wallpaper in its screen size into the save folder (the user's
// pictures folder + "Zarvelo/") and showing it selected in the file manager.
//
// SaveWPFile returns at once: a worker obtains the picture (GetWPFile,
// wfWallpaper), creates the save folder when it is missing and copies the
// picture to "<source>_<id><ext>" or "<id><ext>" there (ext of the cached
// picture when it has a plain one, else that of its real type); back on the
// GUI thread the saved file is shown in the file manager, or the save-failed
// handler is called with "壁纸保存失败！". A picture that could not be obtained
// ends the call without a message. WallpaperEvents::saveFinished tells the end
// (the target is empty when the picture could not be obtained).
//
// The message itself belongs to the windows (ui/), which install it with
// SetSaveFailedHandler; without one the failure is only logged.
//
// Thread contract: the GUI thread.

#include "catalogue/wpunit.h"

#include <QString>

#include <functional>

namespace zarvelo {

inline constexpr const char* kSaveFailedText = QT_TRANSLATE_NOOP("TSaveWP", "壁纸保存失败！");

using SaveFailedHandler = std::function<void(const QString& message)>;
void SetSaveFailedHandler(SaveFailedHandler handler);

void SaveWPFile(const TWP_UnitPtr& record);
// The folder SaveWPFile saves into: PicturesDir() + "Zarvelo/".
[[nodiscard]] QString SaveFolder();
// Shows the file selected in the file manager (its folder when no file
// manager answers). Does not wait; WallpaperEvents::showInFolderFailed tells
// when neither could be started.
void SelectInExplorer(const QString& path);
// The name a record is saved under, for a cached picture file.
[[nodiscard]] QString SavedFileName(const TWP_Unit& record, const QString& cachedFile);

} // namespace zarvelo
