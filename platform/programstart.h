#pragma once

// Starting another program: posix_spawn of the program file with the given
// arguments (argv[0] is the file path), the environment of this process, no
// wait for the program to start or to create its window. The started program
// is reaped by a small detached thread when it ends, so it never lingers as a
// zombie. Descriptors opened close-on-exec stay with this process.
//
// Thread contract: any thread.

#include <QString>
#include <QStringList>

namespace zarvelo::platform {

// True when the program was started; false (logged) otherwise.
bool StartProgram(const QString& file, const QStringList& args = {});

} // namespace zarvelo::platform
