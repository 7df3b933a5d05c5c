// fake-suite-window: owns one suite window on the session bus and appends one
// line per message it receives to a log file, flushed at once:
//   "<msg> <wParam> <lParam> sent" or "... posted" (decimal numbers), and
//   "restore" for Restore(); with --tag T every line ends in " T".
//
//   fake-suite-window [--class NAME] [--caption TEXT] [--log FILE] [--tag T]
//                     [--echo CLASS] [--send-timeout MS]
//                     [--ini FILE --keys Section/Key,...]
//
// With --echo, a sibling that answers back: while it handles a sent message
// it sends the same message to the window of class CLASS with its caption and
// waits for that answer (at most --send-timeout ms, default 60000) before it
// answers, then logs "echo <msg> ok" or "echo <msg> failed".
//
// With --ini and --keys each message line ends with " Section/Key=value" for
// every key, read from the INI file when the message arrives: a test sees
// what the sender had written before it announced.
//
// The caption defaults to "Zarvelo", the class to TFrm_ZIR_Srv (so a copy
// installed as kvex_srv next to the viewer is the service).
// The log defaults to $ZV_FAKE_SUITE_LOG, so a copy that the viewer starts
// without arguments still logs. Ends on SIGTERM or SIGINT, and on
// MSG_CLOSE_APP with the guard pair (after logging it). Exit code 2 when the
// window cannot be registered (bus missing or name taken).
#include "platform/inifile.h"
#include "platform/suitebus.h"
#include "suite/suiteprotocol.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(gSignalPipe[1], &byte, 1);
}

void AppendLine(const QString& logFile, const QString& line) {
    if (logFile.isEmpty()) {
        return;
    }
    QFile f(logFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write((line + QLatin1Char('\n')).toUtf8());
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace zarvelo;
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Owns a suite window and logs its messages"));
    parser.addHelpOption();
    const QCommandLineOption classOpt(QStringLiteral("class"), QStringLiteral("window class"),
                                      QStringLiteral("NAME"));
    const QCommandLineOption captionOpt(QStringLiteral("caption"), QStringLiteral("caption"),
                                        QStringLiteral("TEXT"),
                                        platform::SuiteText(suite::kCaption));
    const QCommandLineOption logOpt(QStringLiteral("log"), QStringLiteral("log file"),
                                    QStringLiteral("FILE"));
    const QCommandLineOption tagOpt(QStringLiteral("tag"), QStringLiteral("text ending each line"),
                                    QStringLiteral("T"));
    const QCommandLineOption echoOpt(QStringLiteral("echo"),
                                     QStringLiteral("window class to send each sent message to"),
                                     QStringLiteral("CLASS"));
    const QCommandLineOption timeoutOpt(QStringLiteral("send-timeout"),
                                        QStringLiteral("longest wait for an answer, in ms"),
                                        QStringLiteral("MS"), QStringLiteral("60000"));
    const QCommandLineOption iniOpt(QStringLiteral("ini"), QStringLiteral("INI file to read"),
                                    QStringLiteral("FILE"));
    const QCommandLineOption keysOpt(QStringLiteral("keys"),
                                     QStringLiteral("Section/Key pairs read at each message"),
                                     QStringLiteral("LIST"));
    parser.addOptions({classOpt, captionOpt, logOpt, tagOpt, echoOpt, timeoutOpt, iniOpt, keysOpt});
    parser.process(app);

    const QString className =
        parser.isSet(classOpt) ? parser.value(classOpt) : platform::SuiteText(suite::kClassService);
    const QString logFile =
        parser.isSet(logOpt) ? parser.value(logOpt) : qEnvironmentVariable("ZV_FAKE_SUITE_LOG");
    const QString tag = parser.isSet(tagOpt) ? QLatin1Char(' ') + parser.value(tagOpt) : QString();
    const QString echoClass = parser.value(echoOpt);
    const QString caption = parser.value(captionOpt);
    platform::TheSuiteBus().setSendTimeout(
        std::chrono::milliseconds(parser.value(timeoutOpt).toLongLong()));

    if (::pipe(gSignalPipe) != 0) {
        return 3;
    }
    QSocketNotifier signalNotifier(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const QString iniFile = parser.value(iniOpt);
    const QStringList keys = parser.value(keysOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto onMessage = [&](quint32 msg, qint64 wParam, qint64 lParam, bool posted) {
        QString values;
        if (!iniFile.isEmpty()) {
            const platform::IniFile ini(iniFile);
            for (const QString& key : keys) {
                const QString section = key.section(QLatin1Char('/'), 0, 0);
                const QString name = key.section(QLatin1Char('/'), 1);
                values += QLatin1Char(' ') + key + QLatin1Char('=') +
                          ini.readString(section, name, QString());
            }
        }
        AppendLine(logFile, QStringLiteral("%1 %2 %3 %4%5%6")
                                .arg(msg)
                                .arg(wParam)
                                .arg(lParam)
                                .arg(posted ? QStringLiteral("posted") : QStringLiteral("sent"))
                                .arg(values, tag));
        if (!posted && !echoClass.isEmpty()) {
            const bool answered =
                platform::TheSuiteBus().sendMessage(echoClass, caption, msg, wParam, lParam);
            AppendLine(logFile, QStringLiteral("echo %1 %2%3")
                                    .arg(msg)
                                    .arg(answered ? QStringLiteral("ok") : QStringLiteral("failed"))
                                    .arg(tag));
        }
        if (msg == suite::MSG_CLOSE_APP && wParam == suite::CloseGuardW &&
            lParam == suite::CloseGuardL) {
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        }
    };
    auto onRestore = [&] { AppendLine(logFile, QStringLiteral("restore") + tag); };

    auto window = platform::TheSuiteBus().registerWindow(className, caption, onMessage, onRestore);
    if (!window) {
        return 2;
    }
    return QCoreApplication::exec();
}
