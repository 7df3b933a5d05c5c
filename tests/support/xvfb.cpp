/*
 * Starts a private Xvfb and learns its display. The constructor launches the server with
 * -displayfd 1, so Xvfb picks a free display number and writes it to standard output; the
 * constructor reads that number and keeps ":N". Any failure leaves Display() empty. The destructor
 * terminates the server and kills it if it has not ended within ten seconds.
 */
#include "tests/support/xvfb.h"

#include <QStandardPaths>

namespace zarvelo::test {

Xvfb::Xvfb(const QString& screen, const QStringList& options) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        return;
    }
    const QStringList args{QStringLiteral("-displayfd"),
                           QStringLiteral("1"),
                           QStringLiteral("-screen"),
                           QStringLiteral("0"),
                           screen,
                           QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")};
    process_.start(QStringLiteral("Xvfb"), args + options);
    if (!process_.waitForStarted(10000)) {
        return;
    }
    // The server writes its display number once it accepts clients.
    QByteArray out;
    while (!out.contains('\n') && process_.waitForReadyRead(20000)) {
        out += process_.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (ok) {
        display_ = QStringLiteral(":%1").arg(number);
    }
}

Xvfb::~Xvfb() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

} // namespace zarvelo::test
