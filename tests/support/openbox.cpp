#include "tests/support/openbox.h"

#include <QElapsedTimer>
#include <QThread>

namespace zarvelo::test {

namespace {

// Generous: on a machine loaded by sanitizer builds of the tests, openbox once
// had not marked the root window after 20 s.
constexpr int kReadyMs = 60000;

// True when the root window of env's display names its window manager; else
// what the last look at it printed goes to lastLook.
bool RootMarked(const QProcessEnvironment& env, QString& lastLook) {
    QProcess xprop;
    xprop.setProcessEnvironment(env);
    xprop.setProcessChannelMode(QProcess::MergedChannels);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    if (!xprop.waitForFinished(5000)) {
        lastLook = QStringLiteral("xprop did not answer within 5 s");
        return false;
    }
    const QByteArray out = xprop.readAll();
    if (xprop.exitCode() == 0 && out.contains("window id")) {
        return true;
    }
    lastLook = QStringLiteral("xprop (exit %1): %2")
                   .arg(xprop.exitCode())
                   .arg(QString::fromLocal8Bit(out).trimmed());
    return false;
}

} // namespace

Openbox::Openbox(const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("openbox"), {});
    if (!process_.waitForStarted(10000)) {
        failure_ = QStringLiteral("openbox did not start: ") + process_.errorString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QString lastLook;
    while (clock.elapsed() < kReadyMs && process_.state() == QProcess::Running) {
        if (RootMarked(env, lastLook)) {
            ready_ = true;
            return;
        }
        QThread::msleep(50);
    }
    failure_ = QStringLiteral("openbox does not manage %1 after %2 ms (%3; last look: %4): %5")
                   .arg(env.value(QStringLiteral("DISPLAY")))
                   .arg(clock.elapsed())
                   .arg(process_.state() == QProcess::Running ? QStringLiteral("running")
                                                              : QStringLiteral("ended"))
                   .arg(lastLook, QString::fromLocal8Bit(process_.readAll()));
}

Openbox::~Openbox() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

} // namespace zarvelo::test
