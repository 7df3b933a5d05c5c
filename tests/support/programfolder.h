#pragma once

// The program folder of tests that run the viewer's code in this process: a
// folder in the test's home that links to everything in the built program
// folder (skin, translations, pages, catalogue-server, ...) except kvex_srv.
// The code under test starts the service from its program folder when it
// announces a change and none runs; without it here, no test starts a real
// service on the session bus that the tests share.
//
// Thread contract: the test's main thread, before the code under test runs.

#include "platform/paths.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zarvelo::test {

inline void InitProgramPathsWithoutService(const TempHome& home) {
    const QDir built(QCoreApplication::applicationDirPath());
    const QString folder = home.root() + QStringLiteral("program/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto entries = built.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        // A fixture may make the folder more than once in a test.
        if (name != QLatin1String("kvex_srv") && !QFileInfo(folder + name).isSymLink()) {
            ASSERT_TRUE(QFile::link(built.filePath(name), folder + name)) << name.toStdString();
        }
    }
    InitProgramPaths(folder + QStringLiteral("zarvelo-viewer"));
}

} // namespace zarvelo::test
