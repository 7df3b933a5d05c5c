#pragma once

// sway with the headless backend and the given number of outputs
// (HEADLESS-1, HEADLESS-2, ...). sway refuses to run as
// root, so under root it runs as nobody, in a runtime folder of nobody's that
// root may still enter.
//
// Thread contract: the test's main thread.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zarvelo::test {

class HeadlessSway {
public:
    explicit HeadlessSway(int outputs);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // The compositor's socket, absolute (usable as WAYLAND_DISPLAY); empty
    // when sway is missing or did not start.
    [[nodiscard]] QString socket() const { return socket_; }

private:
    QTemporaryDir dir_;
    QProcess sway_;
    QString socket_;
};

// The arguments a running process was started with, the program first.
[[nodiscard]] QStringList ProcessArguments(qint64 pid);

} // namespace zarvelo::test
