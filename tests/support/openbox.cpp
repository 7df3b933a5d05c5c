#include "tests/support/openbox.h"

#include <QElapsedTimer>
#include <QThread>

namespace zarvelo::test {

namespace {

constexpr int kReadyMs = 20000;

// True when the root window of env's display names its window manager.
bool RootMarked(const QProcessEnvironment& env) {
    QProcess xprop;
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(5000) && xprop.exitCode() == 0 &&
           xprop.readAllStandardOutput().contains("window id");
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
    while (clock.elapsed() < kReadyMs && process_.state() == QProcess::Running) {
        if (RootMarked(env)) {
            ready_ = true;
            return;
        }
        QThread::msleep(50);
    }
    failure_ =
        QStringLiteral("openbox does not manage %1: %2")
            .arg(env.value(QStringLiteral("DISPLAY")), QString::fromLocal8Bit(process_.readAll()));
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
