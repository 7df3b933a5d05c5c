#pragma once

// The private runtime folder of this user's programs of the suite:
// $XDG_RUNTIME_DIR/zarvelo/, or /tmp/zarvelo-<uid>/ when XDG_RUNTIME_DIR is
// unset, not absolute, or not a folder of this user with mode 0700. The
// folder is created with mode 0700; one that exists but belongs to another
// user, is a link or is open to others is refused (logged) and the next
// candidate is tried. Empty when no candidate can be used.
//
// Thread contract: any thread.

#include <QString>

namespace zarvelo::platform {

// The folder, ending in '/', or empty.
[[nodiscard]] QString RuntimeDir();

// Whether path is a real folder (not a link) owned by this user with mode
// 0700; creates it 0700 first when missing.
[[nodiscard]] bool EnsurePrivateFolder(const QString& path);

} // namespace zarvelo::platform
