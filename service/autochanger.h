#pragma once

// The automatic wallpaper change: while [Main] AutoChange is on, every
// AutoInterval minutes the next wallpaper of the list named by [AutoList]
// entry 0 becomes the desktop wallpaper, through the list in order and
// starting again at its end. A wallpaper whose picture cannot be obtained is
// skipped (at most kMaxSkips in one change); a list that is empty or cannot
// be loaded is tried again at the next interval.
//
// The plan (autoplan.h) is kept in AutoStateFile(): the due time and the
// position in the list survive a restart, a log-out and a suspend. The due
// time is checked at least once a minute against the clock, so a wake-up
// past the due time changes once, not once per missed interval.
//
// Each change picks its record on a worker and sets it with ChangeWPCur (the
// viewer's own set-wallpaper: history, [Main] CurWP, snWallpaperChanged).
// When each screen is to show its own (EachScreenOwnWallpaper) and the desktop
// can show different pictures, one change picks the next record for each
// screen, one after the other in the list, and the position moves past them
// all. The screens are counted at each change, so screens added or removed
// since are followed.
// Plans are written to disk by a worker of their own, in order.
//
// When a change from a catalogue list fails, the catalogue server is asked
// whether it answers at all. If it does not, the change waits for it: no
// change runs, the server is asked again after growing pauses (kFirstRetryMs,
// doubled up to kMaxRetryMs), and the change runs at once when it answers
// (serverLost / serverBack tell both moments, once each).
//
// Thread contract: GUI thread only. The clock is called on the GUI thread.

#include "service/autoplan.h"
#include "wallpaper/wallpaperevents.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace zarvelo {

// Why a change ended without a new wallpaper.
enum class TChangeFailure {
    ListUnavailable,   // the list is empty or could not be loaded
    NoPicture,         // no picture of the list could be downloaded
    NotApplied,        // the desktop did not take the picture
    ServerUnreachable, // the catalogue server does not answer
};

class TSet_Info;
class TWP_List;

class TAutoChanger : public QObject {
    Q_OBJECT
public:
    // Milliseconds since 1970 UTC.
    using TClock = std::function<qint64()>;

    static constexpr int kMaxSkips = 10;
    static constexpr int kCheckEveryMs = 60 * 1000;
    static constexpr int kFirstRetryMs = 30 * 1000;
    static constexpr int kMaxRetryMs = 15 * 60 * 1000;

    TAutoChanger(TClock clock, QString stateFile, QObject* parent = nullptr);
    ~TAutoChanger() override;

    // Reads the kept plan (at start) and plans from the settings.
    void Start(const TSet_Info& settings);
    // The settings were read again: plans at once.
    void SettingsChanged(const TSet_Info& settings);
    // Checks the due time now; the timer calls it.
    void Poll();
    // Changes to the next wallpaper of the list now, whatever the due time
    // and also while the change is off (the list of [AutoList] entry 0 then);
    // while a change runs, once it ended. False when no list is named.
    bool ChangeNow(const TSet_Info& settings);

    [[nodiscard]] const TAutoState& State() const { return state_; }
    [[nodiscard]] bool Busy() const { return busy_; }
    // Whether changes wait for the catalogue server to answer again.
    [[nodiscard]] bool WaitingForServer() const { return waitingForServer_; }
    // The pauses between questions to a server that does not answer (tests
    // shorten them).
    void SetServerRetry(int firstMs, int maxMs);

    // What the settings ask for (the interval clamped to the menu's range,
    // logged when it had to be).
    [[nodiscard]] static TAutoConfig ConfigFrom(const TSet_Info& settings);

Q_SIGNALS:
    // A change ended: applied tells whether the desktop now shows a wallpaper
    // of the list (also when it showed it already).
    void changeEnded(bool applied);
    // The plan changed (and was handed to the writer).
    void planned(const zarvelo::TAutoState& state);
    // The desktop shows the wallpaper of this name (its tag text) now.
    void wallpaperSet(const QString& name);
    // A change ended without a new wallpaper (after changeEnded(false)).
    void changeFailed(zarvelo::TChangeFailure cause);
    // Changes wait for the catalogue server / it answers again.
    void serverLost();
    void serverBack();

private:
    void Plan(const TAutoState& next);
    void Arm();
    void PickAndSet(qint64 position);
    void OnFinished(const QString& key, ChangeResult result);
    void EndChange(qint64 nextPosition, bool applied, TChangeFailure cause = {});
    void AskServer();

    TClock clock_;
    QString stateFile_;
    TAutoState state_;
    QTimer timer_;
    QThreadPool pickers_;
    QThreadPool writer_;

    bool busy_ = false;
    TAutoList drawing_;                                   // the list of the change that runs
    QString pendingKey_;                                  // the wallpaper the change waits for
    QString pendingName_;                                 // and its name
    std::vector<std::shared_ptr<TWP_List>> pendingLists_; // hold them while set
    qint64 pendingPos_ = 0;
    qint64 listCount_ = 0;
    int skips_ = 0;
    bool nextWanted_ = false; // ChangeNow while a change ran

    bool waitingForServer_ = false;
    QTimer serverTimer_;
    int retryMs_ = kFirstRetryMs;
    int firstRetryMs_ = kFirstRetryMs;
    int maxRetryMs_ = kMaxRetryMs;
};

// Switches the automatic change on or off in the settings (written at once);
// switching on with no list named names "推荐". The caller announces it.
void SwitchAutoChange(TSet_Info& settings, bool on);

} // namespace zarvelo
