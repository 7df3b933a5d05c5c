#include "standins.h"

#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>

namespace zarvelo::test {

const char* const kXfconfStandIn = R"sh(key() { echo "$STATE/xf$(echo "$1" | tr / _)"; }
prop=""; val=""; set_=""; list=""
while [ $# -gt 0 ]; do
  case "$1" in -p) prop="$2"; shift ;; -s) val="$2"; set_=1; shift ;; -l) list=1 ;; esac
  shift
done
if [ -n "$list" ]; then cat "$STATE/props" 2>/dev/null; exit 0; fi
if [ -n "$set_" ]; then printf '%s\n' "$val" > "$(key "$prop")"; exit 0; fi
if [ -f "$(key "$prop")" ]; then cat "$(key "$prop")"; else exit 1; fi)sh";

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
