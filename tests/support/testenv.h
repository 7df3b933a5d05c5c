#pragma once

// A private home for each test: HOME and the XDG folders point into a fresh
// temporary folder for the life of the fixture, so no test reads or writes the
// real home. The previous values come back when the fixture ends.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace zarvelo::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The temporary root; ends in '/'.
    [[nodiscard]] QString root() const;
    // HOME, XDG_DATA_HOME, ... as set for this test; each ends in '/'.
    [[nodiscard]] QString home() const { return root() + QStringLiteral("home/"); }
    [[nodiscard]] QString dataHome() const { return root() + QStringLiteral("data/"); }
    [[nodiscard]] QString cacheHome() const { return root() + QStringLiteral("cache/"); }
    [[nodiscard]] QString configHome() const { return root() + QStringLiteral("config/"); }
    [[nodiscard]] QString runtimeDir() const { return root() + QStringLiteral("runtime/"); }

private:
    QTemporaryDir dir_;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// Base fixture: every test gets its own TempHome.
class TempHomeTest : public ::testing::Test {
protected:
    TempHome home_;
};

// Writes bytes to a file, creating its folder; returns false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes);
// The whole file, or an empty array when it cannot be read.
QByteArray ReadFile(const QString& path);
// The sizes of the files under folder added up (links not followed), those
// under leaveOut (a folder inside it) left out.
qint64 FolderBytes(const QString& folder, const QString& leaveOut = QString());

// Starts a catalogue-server program (args should ask for port 0) and answers
// the address it reports on its first line ("http://127.0.0.1:<port>"), or an
// empty string when it did not start or report one.
QString StartServerProgram(QProcess& server, const QString& program, const QStringList& args);

// Runs gsettings with args (in this process's environment) and answers what
// it printed, trimmed.
QString Gsettings(const QStringList& args);

// The resident memory of this process (VmRSS of /proc/self/status), KiB;
// -1 when it cannot be read.
qint64 ResidentKiB();

} // namespace zarvelo::test
