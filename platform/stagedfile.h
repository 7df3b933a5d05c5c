#pragma once

// An atomic file write into a cache folder: the bytes go to a temporary file
// "<target>.zvpart-XXXXXX" beside the target (X random letters and digits,
// created exclusively), which replaces the target only on commit. The
// temporary name carries this program's own marker, so a sweep of leftovers
// (a process killed mid-write leaves its temporary file) can recognise its own
// files and never takes an ordinary file for one.
//
// Like platform/savefile.h, commit looks at every write and at the flush and
// gives up when one failed (a full disk takes part of a write and refuses the
// rest), so a cut-off file never replaces the target.
//
// Thread contract: one object per thread; IsStagedFileName on any thread.

#include <QFile>
#include <QString>

namespace zarvelo::platform {

class StagedFile {
public:
    explicit StagedFile(QString target);
    // Removes the temporary file when it was not committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file; false (errorString() says why) when it
    // cannot be made.
    [[nodiscard]] bool open();
    // The open temporary file, to write the bytes into.
    [[nodiscard]] QFile& device() { return file_; }
    // Its name.
    [[nodiscard]] const QString& tempName() const { return temp_; }
    // Flushes, syncs and renames the temporary file over the target. False
    // when a write or the flush failed or the rename was refused; the target
    // is then as it was and the temporary file is removed.
    [[nodiscard]] bool commit();
    [[nodiscard]] QString errorString() const { return error_; }

private:
    QString target_;
    QString temp_;
    QFile file_;
    QString error_;
    bool committed_ = false;
};

// True for a name StagedFile gives its temporary files.
[[nodiscard]] bool IsStagedFileName(const QString& name);

} // namespace zarvelo::platform
