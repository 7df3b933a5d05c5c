/*
 * Delivers one message to the suite's service window, starting the service program first when the
 * window is missing. Send creates a self-deleting request under the application object and calls
 * Run, which either delivers and finishes at once or starts the program and a timer whose Look
 * calls keep trying until delivery or the deadline. Finish is the single exit: it stops the timer,
 * reports the outcome and schedules deletion.
 */
#include "remote/servicepages.h"

#include "platform/debuglog.h"
#include "platform/paths.h"
#include "platform/programstart.h"
#include "platform/suitebus.h"
#include "suite/suitemessaging.h"
#include "suite/suiteprotocol.h"

#include <QCoreApplication>
#include <QTimer>

namespace zarvelo {

namespace {

QString ServiceClass() {
    return platform::SuiteText(suite::kClassService);
}
QString Caption() {
    return platform::SuiteText(suite::kCaption);
}

void Send(TServiceMessage message, TServicePageOptions options, TServicePageDone done) {
    // Parented to the application object, so it goes with that object if the loop ends first;
    // normally it removes itself through Finish, and the callback may already have run when Run
    // returns.
    auto* request = new TServicePageRequest(message, std::move(options), std::move(done),
                                            QCoreApplication::instance());
    request->Run();
}

} // namespace

TServicePageRequest::TServicePageRequest(TServiceMessage message, TServicePageOptions options,
                                         TServicePageDone done, QObject* parent)
    : QObject(parent), message_(message), options_(std::move(options)), done_(std::move(done)) {}

bool TServicePageRequest::Deliver() const {
    if (message_.send) {
        return SendToSuiteWindow(ServiceClass(), message_.message, message_.wParam,
                                 message_.lParam);
    }
    return platform::TheSuiteBus().postMessage(ServiceClass(), Caption(), message_.message,
                                               message_.wParam, message_.lParam);
}

void TServicePageRequest::Run() {
    // If the window exists but delivery fails, the code still goes on to start the program and
    // keeps trying from the timer.
    if (platform::TheSuiteBus().windowExists(ServiceClass(), Caption()) && Deliver()) {
        Finish(TServicePageOutcome::Posted);
        return;
    }
    const QString program = options_.program.isEmpty()
                                ? AppDir() + platform::SuiteText(suite::kServiceProgram)
                                : options_.program;
    if (!platform::StartProgram(program)) {
        platform::DebugLog(QStringLiteral("service page %1: %2 could not be started")
                               .arg(message_.message)
                               .arg(program));
        Finish(TServicePageOutcome::NotStarted);
        return;
    }
    // The deadline counts from after the program start; with the defaults of 5000 ms and 100 ms
    // this gives about fifty looks, the first one interval from now.
    deadline_ = std::chrono::steady_clock::now() + options_.bound;
    timer_ = new QTimer(this);
    timer_->setInterval(options_.interval);
    connect(timer_, &QTimer::timeout, this, &TServicePageRequest::Look);
    timer_->start();
}

void TServicePageRequest::Look() {
    if (platform::TheSuiteBus().windowExists(ServiceClass(), Caption()) && Deliver()) {
        Finish(TServicePageOutcome::Posted);
    } else if (std::chrono::steady_clock::now() >= deadline_) {
        platform::DebugLog(
            QStringLiteral("service page %1: the service showed no window within %2 ms; given up")
                .arg(message_.message)
                .arg(options_.bound.count()));
        Finish(TServicePageOutcome::GaveUp);
    }
}

void TServicePageRequest::Finish(TServicePageOutcome outcome) {
    if (timer_ != nullptr) {
        timer_->stop();
    }
    if (done_) {
        done_(outcome);
    }
    // deleteLater rather than delete, because Finish runs inside Run or inside the timer slot of
    // this very object; the timer is a child and is deleted with it.
    deleteLater();
}

void SendOpenSet(std::optional<QPoint> over, TServicePageOptions options, TServicePageDone done) {
    TServiceMessage message{suite::MSG_OPEN_SETTINGS_PAGE};
    if (over) {
        message.wParam = suite::kOpenOverPoint;
        message.lParam = suite::PackPoint(over->x(), over->y());
    }
    Send(message, std::move(options), std::move(done));
}

void SendOpenFeedback(TServicePageOptions options, TServicePageDone done) {
    Send({suite::MSG_OPEN_FEEDBACK_PAGE}, std::move(options), std::move(done));
}

void SendSetWallpaper(qint32 id, TServicePageOptions options, TServicePageDone done) {
    Send({suite::MSG_SET_WALLPAPER, id, 1, true}, std::move(options), std::move(done));
}

} // namespace zarvelo
