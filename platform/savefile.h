#pragma once

// Ending an atomic file write made with QSaveFile. QSaveFile::commit() closes
// the temporary file, and close() flushes the buffered bytes, but commit does
// not look at the outcome of that flush: on a full disk, where a write takes
// part of the bytes and then fails, commit() renames the cut-off file into
// place and answers true. CommitSaveFile flushes first and gives up when the
// flush fails: nothing is committed, so the QSaveFile discards its temporary
// file when it ends and the old file stays.
//
// Header only (Qt only), so that libraries and tools without the platform
// library can use it.
//
// Thread contract: any thread, for a QSaveFile owned by that thread.

#include <QSaveFile>

namespace zarvelo::platform {

// True when every byte written reached the temporary file and it replaced
// the target. On false, file.errorString() tells why.
[[nodiscard]] inline bool CommitSaveFile(QSaveFile& file) {
    if (!file.flush()) {
        return false; // not committed: discarded by the destructor
    }
    return file.commit();
}

} // namespace zarvelo::platform
