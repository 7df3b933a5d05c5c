/*
 * Reads and writes TAutoState and the each-screen flag in the service's INI file through
 * platform::IniFile, opening the file afresh on each call. LoadAutoState brings every value into
 * range, so a damaged or hand-edited file still yields a usable state, and SaveAutoState writes
 * the same keys back.
 */
#include "service/autostate.h"

#include "platform/debuglog.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <limits>

namespace zarvelo {

namespace {
const QString kAutoChangeSection = QStringLiteral("AutoChange");
const QString kListId = QStringLiteral("ListId");
const QString kListTags = QStringLiteral("ListTags");
const QString kPosition = QStringLiteral("Position");
const QString kInterval = QStringLiteral("Interval");
const QString kNextChange = QStringLiteral("NextChange");
const QString kService = QStringLiteral("Service");
const QString kEachScreenOwn = QStringLiteral("EachScreenOwn");
// Default for a missing ListId, far outside the qint32 range that any stored id must fall in.
constexpr qint64 kMissing = std::numeric_limits<qint64>::min();
} // namespace

QString AutoStateFile() {
    return DataDir() + QStringLiteral("kvex_srv.dat");
}

TAutoState LoadAutoState(const QString& file) {
    const platform::IniFile ini(file);
    TAutoState state;
    const qint64 id = ini.readInt64(kAutoChangeSection, kListId, kMissing);
    if (id != kMissing && id >= std::numeric_limits<qint32>::min() &&
        id <= std::numeric_limits<qint32>::max()) {
        state.hasList = true;
        state.list.id = qint32(id);
        state.list.tags = ini.readString(kAutoChangeSection, kListTags, QString());
        state.position = std::max<qint64>(0, ini.readInt64(kAutoChangeSection, kPosition, 0));
    }
    // Two clamps: the 64-bit value is first cut to 0..1440 so the int cast cannot overflow, then
    // raised to the menu's minimum; a stored 99999 gives 1440, a stored -5 gives 0 and then 3, and
    // a missing value gives 3.
    state.intervalMin = ClampAutoInterval(int(std::clamp<qint64>(
        ini.readInt64(kAutoChangeSection, kInterval, kMinAutoInterval), 0, kMaxAutoInterval)));
    // A negative due time reads as 0, which means nothing planned.
    state.nextChange = std::max<qint64>(0, ini.readInt64(kAutoChangeSection, kNextChange, 0));
    return state;
}

bool SaveAutoState(const QString& file, const TAutoState& state) {
    platform::IniFile ini(file);
    bool ok = true;
    if (state.hasList) {
        // The && chain stops at the first failed write, so the keys after it stay as they were in
        // the file.
        ok = ini.writeInteger(kAutoChangeSection, kListId, state.list.id) &&
             ini.writeString(kAutoChangeSection, kListTags, state.list.tags) &&
             ini.writeInteger(kAutoChangeSection, kPosition, state.position);
    }
    ok = ok && ini.writeInteger(kAutoChangeSection, kInterval, state.intervalMin) &&
         ini.writeInteger(kAutoChangeSection, kNextChange, state.nextChange);
    if (!ok) {
        platform::DebugLog(QStringLiteral("automatic change: %1 not written").arg(file));
    }
    return ok;
}

bool EachScreenOwnWallpaper() {
    return platform::IniFile(AutoStateFile()).readBool(kService, kEachScreenOwn, false);
}

void SetEachScreenOwnWallpaper(bool on) {
    if (!platform::IniFile(AutoStateFile()).writeBool(kService, kEachScreenOwn, on)) {
        platform::DebugLog(QStringLiteral("service: %1 not written").arg(AutoStateFile()));
    }
}

} // namespace zarvelo
