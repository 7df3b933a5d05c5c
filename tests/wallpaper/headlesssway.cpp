#include "headlesssway.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace zarvelo::test {

HeadlessSway::HeadlessSway(int outputs) {
    if (QStandardPaths::findExecutable("sway").isEmpty()) {
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("WAYLAND_DISPLAY");
    env.remove("DISPLAY");
    env.remove("SWAYSOCK");
    env.insert("XDG_RUNTIME_DIR", dir_.path());
    env.insert("HOME", dir_.path());
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_HEADLESS_OUTPUTS", QString::number(outputs));
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    env.insert("WLR_RENDERER", "pixman");
    QStringList command{"sway", "-c", "/dev/null"};
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr ||
            ::chown(dir_.path().toUtf8().constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            return;
        }
        command = QStringList{"setpriv", QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                              QStringLiteral("--regid=%1").arg(nobody->pw_gid), "--clear-groups"} +
                  command;
    }
    sway_.setProcessEnvironment(env);
    sway_.setStandardOutputFile(QProcess::nullDevice());
    sway_.setStandardErrorFile(QProcess::nullDevice());
    sway_.start(command.first(), command.mid(1));
    (void)QTest::qWaitFor(
        [&] {
            const QStringList sockets = QDir(dir_.path()).entryList({"wayland-*"}, QDir::System);
            for (const QString& name : sockets) {
                if (!name.endsWith(".lock")) {
                    socket_ = dir_.path() + '/' + name;
                }
            }
            return !socket_.isEmpty() || sway_.state() == QProcess::NotRunning;
        },
        15000);
}

HeadlessSway::~HeadlessSway() {
    sway_.terminate();
    if (!sway_.waitForFinished(5000)) {
        sway_.kill();
        sway_.waitForFinished();
    }
}

QStringList ProcessArguments(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList args;
    for (const QByteArray& arg : file.readAll().split('\0')) {
        args << QString::fromUtf8(arg);
    }
    args.removeLast();
    return args;
}

} // namespace zarvelo::test
