/*
 * Runs the automatic wallpaper change. Plan stores and saves the plan and calls Poll, and Poll
 * either starts a due change or arms the timer through Arm. PickAndSet picks records on a single
 * worker, and OnFinished matches the desktop's result and closes the change through EndChange.
 * busy_ blocks new changes while one runs, and waitingForServer_ blocks them while AskServer
 * retries an unreachable catalogue server.
 */
#include "service/autochanger.h"

#include "catalogue/wplist.h"
#include "platform/debuglog.h"
#include "service/autostate.h"
#include "service/listpick.h"
#include "service/workers.h"
#include "settings/settings.h"
#include "wallpaper/changewp.h"
#include "wallpaper/desktopwallpaper.h"
#include "wallpaper/screenlayout.h"
#include "wallpaper/wpfile.h"

#include <algorithm>

namespace zarvelo {

TAutoChanger::TAutoChanger(TClock clock, QString stateFile, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), stateFile_(std::move(stateFile)) {
    // Registered with Qt's meta-type system so the planned signal can carry the state across
    // queued connections.
    qRegisterMetaType<zarvelo::TAutoState>();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TAutoChanger::Poll);
    // One thread each: picks and server questions run one at a time, and plan saves reach the file
    // in the order planned.
    pickers_.setMaxThreadCount(1);
    writer_.setMaxThreadCount(1);
    serverTimer_.setSingleShot(true);
    connect(&serverTimer_, &QTimer::timeout, this, &TAutoChanger::AskServer);
    connect(WallpaperEvents::instance(), &WallpaperEvents::changeFinished, this,
            &TAutoChanger::OnFinished);
}

TAutoChanger::~TAutoChanger() {
    pickers_.waitForDone();
    writer_.waitForDone();
}

TAutoConfig TAutoChanger::ConfigFrom(const TSet_Info& settings) {
    TAutoConfig config;
    const TSet_Auto* entry = settings.Items(0);
    // The change is on only with both the switch and an entry 0. With the switch on but no entry
    // it stays off, and the log tells why.
    config.on = settings.AutoChange() && entry != nullptr;
    if (entry != nullptr) {
        config.list = {entry->id(), entry->Tags()};
    }
    config.intervalMin = ClampAutoInterval(settings.AutoInterval());
    if (config.intervalMin != settings.AutoInterval()) {
        platform::DebugLog(QStringLiteral("automatic change: interval %1 taken as %2 minutes")
                               .arg(settings.AutoInterval())
                               .arg(config.intervalMin));
    }
    if (settings.AutoChange() && entry == nullptr) {
        platform::DebugLog(QStringLiteral("automatic change: on, but no list is named"));
    }
    return config;
}

void TAutoChanger::Start(const TSet_Info& settings) {
    state_ = LoadAutoState(stateFile_);
    Plan(Replan(state_, ConfigFrom(settings), clock_()));
}

void TAutoChanger::SettingsChanged(const TSet_Info& settings) {
    const TAutoConfig config = ConfigFrom(settings);
    if (!config.on && waitingForServer_) {
        waitingForServer_ = false; // switched off: nothing waits any more
        serverTimer_.stop();
    }
    Plan(Replan(state_, config, clock_()));
}

void TAutoChanger::Plan(const TAutoState& next) {
    // Only a changed plan is saved and announced. The save captures copies of the file name and
    // plan, so the worker reads no members.
    const bool changed = !(next == state_);
    state_ = next;
    if (changed) {
        writer_.start([file = stateFile_, next] { SaveAutoState(file, next); });
        Q_EMIT planned(state_);
    }
    // Poll runs after every plan, so a plan that is already due starts its change at once;
    // otherwise the timer is armed again.
    Poll();
}

void TAutoChanger::SetServerRetry(int firstMs, int maxMs) {
    // The first pause is at least 1 ms, and the longest at least the first: SetServerRetry(0, 0)
    // gives 1 and 1.
    firstRetryMs_ = std::max(1, firstMs);
    maxRetryMs_ = std::max(firstRetryMs_, maxMs);
    retryMs_ = firstRetryMs_;
}

bool TAutoChanger::ChangeNow(const TSet_Info& settings) {
    if (busy_) {
        // A request during a running change is remembered for EndChange. It counts only when a
        // list is planned.
        nextWanted_ = state_.hasList;
        return nextWanted_;
    }
    // With no list planned, entry 0's list is taken from position 0, even while the change is off.
    // state_ is set without Plan, so nothing is saved or announced before EndChange.
    if (!state_.hasList) {
        const TAutoConfig config = ConfigFrom(settings);
        if (settings.Items(0) == nullptr) {
            return false;
        }
        TAutoState next = state_;
        next.hasList = true;
        next.list = config.list;
        next.position = 0;
        state_ = next; // planned for good once the change ended
    }
    busy_ = true;
    timer_.stop();
    drawing_ = state_.list;
    skips_ = 0;
    PickAndSet(state_.position);
    return true;
}

void TAutoChanger::Arm() {
    timer_.stop();
    // A zero due time means nothing is planned. During a change or a server wait no timer runs,
    // because EndChange or AskServer plan again.
    if (state_.nextChange == 0 || busy_ || waitingForServer_) {
        return;
    }
    // The wait is capped at one minute, so the clock is checked again at least every minute. A due
    // time 5 minutes ahead gives 60000 ms, and a past one gives 0.
    const qint64 wait = std::clamp<qint64>(state_.nextChange - clock_(), 0, kCheckEveryMs);
    timer_.start(int(wait));
}

void TAutoChanger::Poll() {
    if (busy_ || waitingForServer_ || state_.nextChange == 0 || !state_.hasList) {
        Arm();
        return;
    }
    if (clock_() < state_.nextChange) {
        Arm();
        return;
    }
    busy_ = true;
    timer_.stop();
    drawing_ = state_.list;
    skips_ = 0;
    PickAndSet(state_.position);
}

namespace {
// How many records one change sets: one per screen when each screen is to
// show its own and the desktop can show different pictures, else one. Reads
// the service's file and may ask the desktop: runs on a worker.
int RecordsPerChange(int screens) {
    if (screens < 2 || !EachScreenOwnWallpaper() ||
        DesktopBackgroundService().Layout() == platform::MonitorLayout::OnePicture) {
        return 1;
    }
    return std::min(screens, kMaxScreens);
}
} // namespace

void TAutoChanger::PickAndSet(qint64 position) {
    const TAutoList list = drawing_;
    const int screens = int(ReadScreenAreas().size());
    RunThenCallback(
        pickers_, this,
        [list, position, screens] {
            return PickListRecords(list.id, list.tags, position, RecordsPerChange(screens));
        },
        [this, position](std::vector<TListPick> picks) {
            // An empty result ends the change at the same position, so the next interval tries the
            // same place again.
            if (picks.empty()) {
                platform::DebugLog(
                    QStringLiteral("automatic change: list %1 \"%2\" is empty or did not load; "
                                   "next try in one interval")
                        .arg(drawing_.id)
                        .arg(drawing_.tags));
                EndChange(position, false, TChangeFailure::ListUnavailable);
                return;
            }
            const TListPick& first = picks.front();
            // OnFinished awaits only the first record's key, but pendingPos_ takes the last pick's
            // position. So picks at 4, 5 and 6 lead the next change to start at 7.
            pendingKey_ = WallpaperKey(*first.record);
            pendingName_ = first.record->tag;
            pendingPos_ = picks.back().position;
            listCount_ = first.count;
            std::vector<TWP_UnitPtr> records;
            pendingLists_.clear();
            for (const TListPick& pick : picks) {
                records.push_back(pick.record);
                pendingLists_.push_back(pick.list);
            }
            platform::DebugLog(QStringLiteral("automatic change: position %1 of list %2, %3 "
                                              "(%4 records, one per screen)")
                                   .arg(first.position)
                                   .arg(drawing_.id)
                                   .arg(pendingKey_)
                                   .arg(picks.size()));
            ChangeWPCurOnScreens(records);
        });
}

void TAutoChanger::OnFinished(const QString& key, ChangeResult result) {
    if (!busy_ || pendingKey_.isEmpty() || key != pendingKey_) {
        return;
    }
    pendingKey_.clear();
    pendingLists_.clear();
    const qint64 next = pendingPos_ + 1;
    if (result == ChangeResult::NotObtained) {
        ++skips_;
        // Tries stop at the smaller of kMaxSkips and the list's size. A 3-record list retries
        // after skips 1 and 2 and gives up at 3.
        if (skips_ < std::min<qint64>(kMaxSkips, listCount_)) {
            PickAndSet(next);
            return;
        }
        platform::DebugLog(QStringLiteral("automatic change: no picture obtained; next try in "
                                          "one interval"));
    }
    const bool applied = result == ChangeResult::Applied || result == ChangeResult::AlreadyShown;
    if (applied) {
        Q_EMIT wallpaperSet(pendingName_);
    }
    EndChange(next, applied,
              result == ChangeResult::NotObtained ? TChangeFailure::NoPicture
                                                  : TChangeFailure::NotApplied);
}

void TAutoChanger::EndChange(qint64 nextPosition, bool applied, TChangeFailure cause) {
    busy_ = false;
    // drawn is a copy because Plan calls Poll, which may start a new change and overwrite drawing_
    // before the failure check below reads it.
    const TAutoList drawn = drawing_;
    const TAutoState next = AfterChange(state_, drawing_, nextPosition, clock_());
    Q_EMIT changeEnded(applied);
    if (nextWanted_) {
        nextWanted_ = false;
        // state_ takes the new position directly, so the requested change picks the next record
        // and not the one just drawn.
        state_ = next;
        ChangeNow(Settings()); // planned when that change ends
        return;
    }
    Plan(next);
    if (applied) {
        return;
    }
    // Failures of other lists, and pictures the desktop refused, are reported as they are. Only a
    // failed catalogue list leads to asking the server.
    if (!ListNeedsServer(drawn.id) || cause == TChangeFailure::NotApplied) {
        Q_EMIT changeFailed(cause);
        return;
    }
    // A catalogue list failed: tell a server that does not answer from a
    // list or pictures that fail on a server that does.
    RunThenCallback(
        pickers_, this, [] { return CatalogueServerAnswers(); },
        [this, cause](bool answers) {
            if (answers) {
                Q_EMIT changeFailed(cause);
                return;
            }
            Q_EMIT changeFailed(TChangeFailure::ServerUnreachable);
            // ServerUnreachable is reported on every such failure. The wait, the retry reset and
            // serverLost happen only on the first.
            if (!waitingForServer_) {
                platform::DebugLog(
                    QStringLiteral("automatic change: the catalogue server does not answer; "
                                   "changes wait for it"));
                waitingForServer_ = true;
                retryMs_ = firstRetryMs_;
                timer_.stop();
                Q_EMIT serverLost();
            }
            serverTimer_.start(retryMs_);
        });
}

void TAutoChanger::AskServer() {
    RunThenCallback(
        pickers_, this, [] { return CatalogueServerAnswers(); },
        [this](bool answers) {
            // An answer that arrives after the wait ended, for instance after the change was
            // switched off, is dropped.
            if (!waitingForServer_) {
                return;
            }
            if (!answers) {
                // The pauses double up to the longest: with the defaults 30, 60, 120, 240 and 480
                // s, then 900 s each time.
                retryMs_ = std::min(retryMs_ * 2, maxRetryMs_);
                serverTimer_.start(retryMs_);
                return;
            }
            platform::DebugLog(
                QStringLiteral("automatic change: the catalogue server answers again"));
            waitingForServer_ = false;
            retryMs_ = firstRetryMs_;
            Q_EMIT serverBack();
            // A due time of now makes Plan's Poll run the change at once. With nothing planned
            // (zero), no change runs.
            if (state_.nextChange != 0) {
                TAutoState next = state_;
                next.nextChange = clock_();
                Plan(next);
            }
        });
}

void SwitchAutoChange(TSet_Info& settings, bool on) {
    // Only an empty entry list gets the default entry, with an empty tag text; an existing entry 0
    // is kept.
    if (on && settings.Count() == 0) {
        TSet_Auto& entry = settings.AddItem();
        entry.Setid(cidRecommend);
        entry.SetTags(QString());
    }
    settings.SetAutoChange(on);
}

} // namespace zarvelo
