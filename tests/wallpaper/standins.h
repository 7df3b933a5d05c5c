#pragma once

// Stand-in executables for desktop tools that cannot run here: each is a
// small shell script put first on PATH for the life of the object. Every call
// appends one line to a log: the program name, then each argument in [].

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace zarvelo::test {

// xfconf-query over files in $STATE: -l lists $STATE/props, -p/-s set and
// -p alone reads a property (exit 1 when unset).
extern const char* const kXfconfStandIn;

class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // Adds program `name` running the shell `body` after logging its call. The
    // body sees $STATE, a folder it may keep files in.
    void Add(const QString& name, const QString& body = QString());
    // The logged calls, in order.
    [[nodiscard]] QStringList Calls() const;
    [[nodiscard]] QString StateDir() const { return dir_.path() + QStringLiteral("/state"); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

} // namespace zarvelo::test
