#pragma once

// Shows a file selected in the user's file manager: the file manager's
// org.freedesktop.FileManager1.ShowItems on the session bus; when no file
// manager answers, the file's folder is opened with xdg-open instead.
//
// Called on a thread with a running event loop (the GUI thread): the bus call
// is made without blocking and `done` runs on that thread when it has ended.

#include <QString>

#include <functional>

class QObject;

namespace zarvelo::platform {

enum class ShowItemResult { Shown, FolderOpened, Failed };

void ShowItemInFileManager(const QString& path, std::function<void(ShowItemResult)> done = nullptr);

} // namespace zarvelo::platform
