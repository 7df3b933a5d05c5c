#pragma once

// Asking the suite's background service to open its settings or feedback
// page: MSG_OPEN_SETTINGS_PAGE (naming the centre of the asking window, or
// with both parameters 0) / MSG_OPEN_FEEDBACK_PAGE (both parameters 0) is
// posted to the service window (class TFrm_ZIR_Srv, caption "Zarvelo").
// A wallpaper asked for by a zarvelo: link goes the same way as
// MSG_SET_WALLPAPER (wParam the id, lParam 1), sent as the suite's protocol
// says (queued behind the process's other sends, suite/suitemessaging.h).
// When that window is missing, the service program AppDir() + "kvex_srv" is
// started and the request waits for the window to appear: a timer looks for
// it every poll interval, for at most the wait bound (a few seconds, so that
// a slow start is not missed), then posts the message or gives the request
// up (logged). The GUI thread is never blocked and no event loop is nested.
//
// Thread contract: GUI thread only (the thread of the suite bus); the
// request object lives on that thread until it is done and then deletes
// itself.

#include <QObject>
#include <QPoint>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace zarvelo {

struct TServicePageOptions {
    QString program;                         // empty: AppDir() + "kvex_srv"
    std::chrono::milliseconds bound{5000};   // how long to wait for the window
    std::chrono::milliseconds interval{100}; // how often to look
};

// The message and how it is delivered.
struct TServiceMessage {
    quint32 message = 0;
    qint64 wParam = 0;
    qint64 lParam = 0;
    bool send = false; // sent (the caller does not wait for it) instead of posted
};

// How a request ended, for callers that want to know (tests).
enum class TServicePageOutcome { Posted, NotStarted, GaveUp };
using TServicePageDone = std::function<void(TServicePageOutcome)>;

class TServicePageRequest : public QObject {
    Q_OBJECT

public:
    TServicePageRequest(TServiceMessage message, TServicePageOptions options, TServicePageDone done,
                        QObject* parent);

    // Posts at once when the window exists, else starts the service and the
    // timer. The object deletes itself when the request is done.
    void Run();

private:
    void Look();
    void Finish(TServicePageOutcome outcome);
    [[nodiscard]] bool Deliver() const;

    TServiceMessage message_;
    TServicePageOptions options_;
    TServicePageDone done_;
    QTimer* timer_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
};

// The settings / feedback buttons of the main window. over: the centre of
// the asking window on the screen, where the settings window is to open.
void SendOpenSet(std::optional<QPoint> over = {}, TServicePageOptions options = {},
                 TServicePageDone done = {});
void SendOpenFeedback(TServicePageOptions options = {}, TServicePageDone done = {});
// A catalogue wallpaper the user agreed to set (the zarvelo: link window).
void SendSetWallpaper(qint32 id, TServicePageOptions options = {}, TServicePageDone done = {});

} // namespace zarvelo
