#pragma once

// Folders this user's programs keep their files in, checked without trusting
// anything another user could have put there: lstat (a link is never
// followed), the owner must be this user, and neither group nor others may
// write into it (so nobody else can plant a file or a link inside).
//
// Thread contract: any thread.

#include <QString>

namespace zarvelo::platform {

enum class FolderCheck {
    Own,          // a real folder of this user, closed to writers other than the user
    Missing,      // nothing there
    NotAFolder,   // a link, a file or anything else
    OtherOwner,   // belongs to another user
    OpenToOthers, // group or others may write into it
    Unreadable,   // lstat failed for another reason
};

// How closed a folder must be to pass.
enum class FolderRights {
    NoOtherWriters, // group and others may read, not write
    NoOthers,       // group and others have no rights at all
    Exactly0700,    // mode exactly 0700
};

// What lstat tells about path.
[[nodiscard]] FolderCheck CheckOwnFolder(const QString& path,
                                         FolderRights rights = FolderRights::NoOtherWriters);

// Creates the folder with mode 0700 when missing (its parent must exist) and
// checks it; the answer is the check of what is there afterwards.
[[nodiscard]] FolderCheck MakeOwnFolder(const QString& path,
                                        FolderRights rights = FolderRights::NoOtherWriters);

// Words for a log line: "is a link or not a folder", "belongs to another user" ...
[[nodiscard]] QString FolderCheckText(FolderCheck check);

} // namespace zarvelo::platform
