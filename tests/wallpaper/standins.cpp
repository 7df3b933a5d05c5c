#include "standins.h"

#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>

namespace zarvelo::test {

StandIns::StandIns() : oldPath_(qgetenv("PATH")) {
    QDir(dir_.path()).mkpath(QStringLiteral("bin"));
    QDir(dir_.path()).mkpath(QStringLiteral("state"));
    qputenv("PATH", (dir_.path() + QStringLiteral("/bin:")).toUtf8() + oldPath_);
}

StandIns::~StandIns() {
    qputenv("PATH", oldPath_);
}

void StandIns::Add(const QString& name, const QString& body) {
    const QString file = dir_.path() + QStringLiteral("/bin/") + name;
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "STATE='%1'\n"
                                          // the system's tools stay reachable
                                          // when a test narrows PATH
                                          "PATH=\"$PATH:/usr/bin:/bin\"\n"
                                          "{ printf '%s' \"$(basename \"$0\")\"; "
                                          "for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                                          "echo; } >> \"$STATE/calls.log\"\n")
                               .arg(StateDir()) +
                           body + QLatin1Char('\n');
    WriteFile(file, script.toUtf8());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList StandIns::Calls() const {
    return QString::fromUtf8(ReadFile(StateDir() + QStringLiteral("/calls.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace zarvelo::test
