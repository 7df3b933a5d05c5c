/*
 * Holds the process-wide TSet_Info, loaded from and written to the config file, plus OEM and setup
 * strings shared across threads. Settings() creates the instance on first use; InitSettings
 * replaces it with one built on the given drive list and filled by RefreshSetting. Each setter
 * writes its single key only when the value changes, while SaveSetting rewrites the [Main] values
 * at once. Every access opens the file anew through Config(), so nothing of the file is kept
 * between calls.
 */
#include "settings/settings.h"

#include "platform/cachefolders.h"
#include "platform/debuglog.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/suitebus.h"
#include "settings/storage.h"
#include "suite/suitemessaging.h"
#include "suite/suiteprotocol.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace zarvelo {

namespace {

const QString kMain = QStringLiteral("Main");
const QString kAutoList = QStringLiteral("AutoList");

// The OEM and setup strings sit behind a mutex so getters may run on any thread while
// RefreshSetting or InitSettings writes them.
struct ProcessValues {
    std::mutex lock;
    QString oemName, oemLogo, oemChannel, oemChannelName, setupInfo;
};

ProcessValues& Values() {
    static ProcessValues values;
    return values;
}

// A pointer to member picks the field, so one locked getter and one locked setter serve all five
// strings.
QString GetValue(QString ProcessValues::*field) {
    auto& v = Values();
    std::lock_guard guard(v.lock);
    return v.*field;
}

void SetValue(QString ProcessValues::*field, const QString& value) {
    auto& v = Values();
    std::lock_guard guard(v.lock);
    v.*field = value;
}

// Empty until Settings() or InitSettings fills it; FreeSettings empties it again.
std::unique_ptr<TSet_Info>& Instance() {
    static std::unique_ptr<TSet_Info> instance;
    return instance;
}

platform::IniFile Config() {
    return platform::IniFile(ConfigFile());
}

void WriteMainBool(const QString& key, bool value) {
    Config().writeBool(kMain, key, value);
}

// Stores value in field and writes it when it differs; answers whether it did.
bool Change(bool& field, bool value, const QString& key) {
    // An equal value returns before any write, so setting the same value twice touches the file
    // once.
    if (field == value) {
        return false;
    }
    field = value;
    WriteMainBool(key, value);
    return true;
}

void PostClose(std::string_view className) {
    auto& bus = platform::TheSuiteBus();
    const QString cls = platform::SuiteText(className);
    const QString caption = platform::SuiteText(suite::kCaption);
    // Only a running window receives the close message; with none the call does nothing.
    if (bus.windowExists(cls, caption)) {
        bus.postMessage(cls, caption, suite::MSG_CLOSE_APP, suite::CloseGuardW, suite::CloseGuardL);
    }
}

// Trims characters up to and including the blank at both ends.
QString TrimControls(const QString& text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    // Every code at or below 0x20 is dropped from both ends while inner blanks stay, e.g. "\t
    // setup \n" gives "setup".
    while (b < e && text[b].unicode() <= 0x20) {
        ++b;
    }
    while (e > b && text[e - 1].unicode() <= 0x20) {
        --e;
    }
    return text.mid(b, e - b);
}

// Removes a trailing open + one digit 1..9 + close.
QString DropCopyNumber(const QString& s, QChar open, QChar close) {
    const qsizetype n = s.size();
    // Example: "setup(2)" gives "setup"; "setup(10)" and "setup(0)" stay as they are, since only
    // one digit 1..9 matches.
    if (n >= 3 && s[n - 3] == open && s[n - 1] == close && s[n - 2] >= QLatin1Char('1') &&
        s[n - 2] <= QLatin1Char('9')) {
        return s.left(n - 3);
    }
    return s;
}

} // namespace

// --- TSet_Auto ---

void TSet_Auto::SetTags(const QString& value) {
    // Writes only on change, under the key numbered by idx, e.g. idx 2 writes Tags2.
    if (value == FTags) {
        return;
    }
    FTags = value;
    Config().writeString(kAutoList, QStringLiteral("Tags%1").arg(idx), FTags);
}

void TSet_Auto::Setid(int value) {
    if (value == Fid) {
        return;
    }
    Fid = value;
    Config().writeInteger(kAutoList, QStringLiteral("id%1").arg(idx), Fid);
}

// --- TSet_Info ---

TSet_Info::TSet_Info(std::shared_ptr<const platform::DriveList> drives)
    : drives_(drives
                  ? std::move(drives)
                  : std::shared_ptr<const platform::DriveList>(platform::CreateSystemDriveList())) {
}

TSet_Info::~TSet_Info() {
    Clear();
}

TSet_Auto& TSet_Info::AddItem() {
    return AddItem(std::make_unique<TSet_Auto>());
}

TSet_Auto& TSet_Info::AddItem(std::unique_ptr<TSet_Auto> item) {
    // idx is the position in the list at insertion, 0 for the first entry.
    item->idx = Count();
    FItemList.push_back(std::move(item));
    return *FItemList.back();
}

void TSet_Info::Clear() {
    while (!FItemList.empty()) {
        FItemList.pop_back();
    }
}

TSet_Auto* TSet_Info::GetItems(int index) const {
    // An index out of range answers null instead of failing, so Items(0) tells whether any list
    // entry exists.
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return FItemList[size_t(index)].get();
}

void TSet_Info::RefreshSetting() {
    const platform::IniFile ini = Config();
    FAutoStart = ini.readBool(kMain, QStringLiteral("AutoStart"), true);
    FAutoUpdate = ini.readBool(kMain, QStringLiteral("AutoUpdate"), true);
    FShowPendant = ini.readBool(kMain, QStringLiteral("ShowPendant"), true);
    FShowCalendar = ini.readBool(kMain, QStringLiteral("ShowCalendar"), false);
    FExperience = ini.readBool(kMain, QStringLiteral("Experience"), false);
    FAutoChange = ini.readBool(kMain, QStringLiteral("AutoChange"), false);
    FAutoInterval = ini.readInteger(kMain, QStringLiteral("AutoInterval"), 10);
    FPicCacheMB =
        ini.readInt64(kMain, QStringLiteral("PicCacheMB"), platform::kDefaultPictureCacheMB);
    // A size of 0 or above kMaxPicCacheMB is logged and replaced by the default.
    if (FPicCacheMB < 1 || FPicCacheMB > kMaxPicCacheMB) {
        platform::DebugLog(
            QStringLiteral("settings: [Main] PicCacheMB %1 is out of range; %2 is used")
                .arg(FPicCacheMB)
                .arg(platform::kDefaultPictureCacheMB));
        FPicCacheMB = platform::kDefaultPictureCacheMB;
    }
    // The budget is in bytes: the megabyte count times kMiB.
    platform::PictureCache().setBudget(FPicCacheMB * platform::kMiB);

    // An empty TempPath lets SetTempPath choose a folder on a drive.
    SetTempPath(ini.readString(kMain, QStringLiteral("TempPath"), QString()));

    const QString oem = QStringLiteral("OEM");
    SetValue(&ProcessValues::oemName, ini.readString(oem, QStringLiteral("Name"), QString()));
    SetValue(&ProcessValues::oemLogo, ini.readString(oem, QStringLiteral("Logo"), QString()));
    SetValue(&ProcessValues::oemChannel, ini.readString(oem, QStringLiteral("Channel"), QString()));
    SetValue(&ProcessValues::oemChannelName,
             ini.readString(oem, QStringLiteral("Channel_Name"), QString()));

    // The list is rebuilt from scratch on each refresh.
    Clear();
    const QStringList keys = ini.keys(kAutoList);
    for (const QString& key : keys) {
        // Only id keys start an entry, and the TagsN key is read through it: "id3" and "ID3" pass,
        // "idx" and a bare "id" are logged and skipped.
        if (!key.startsWith(QLatin1String("id"), Qt::CaseInsensitive)) {
            continue;
        }
        const QString rest = key.mid(2);
        bool ok = !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        const int n = ok ? rest.toInt(&ok) : 0;
        if (!ok) {
            platform::DebugLog(QStringLiteral("settings: [AutoList] key %1 skipped").arg(key));
            continue;
        }
        TSet_Auto& entry = AddItem();
        // -11 is what an idN without an integer value reads as.
        entry.Setid(ini.readInteger(kAutoList, QStringLiteral("id%1").arg(n), -11));
        entry.SetTags(ini.readString(kAutoList, QStringLiteral("Tags%1").arg(n), QString()));
    }
}

void TSet_Info::SaveSetting() {
    // Unlike the setters, every value is written whether it changed or not; OEM values, the list
    // and the cache size are not written here.
    platform::IniFile ini = Config();
    ini.writeBool(kMain, QStringLiteral("AutoStart"), FAutoStart);
    ini.writeBool(kMain, QStringLiteral("AutoUpdate"), FAutoUpdate);
    ini.writeBool(kMain, QStringLiteral("ShowPendant"), FShowPendant);
    ini.writeBool(kMain, QStringLiteral("ShowCalendar"), FShowCalendar);
    ini.writeBool(kMain, QStringLiteral("Experience"), FExperience);
    ini.writeBool(kMain, QStringLiteral("AutoChange"), FAutoChange);
    ini.writeInteger(kMain, QStringLiteral("AutoInterval"), FAutoInterval);
    ini.writeString(kMain, QStringLiteral("TempPath"), FTempPath);
}

void TSet_Info::SetAutoStart(bool value) {
    Change(FAutoStart, value, QStringLiteral("AutoStart"));
}
void TSet_Info::SetAutoUpdate(bool value) {
    Change(FAutoUpdate, value, QStringLiteral("AutoUpdate"));
}
void TSet_Info::SetShowPendant(bool value) {
    // Of these setters only this one announces snSettingsChanged, and only when the value changed.
    if (Change(FShowPendant, value, QStringLiteral("ShowPendant"))) {
        NotifySuite(snSettingsChanged, 0, 0);
    }
}
void TSet_Info::SetShowCalendar(bool value) {
    Change(FShowCalendar, value, QStringLiteral("ShowCalendar"));
}
void TSet_Info::SetExperience(bool value) {
    Change(FExperience, value, QStringLiteral("Experience"));
}
void TSet_Info::SetAutoChange(bool value) {
    Change(FAutoChange, value, QStringLiteral("AutoChange"));
}
void TSet_Info::SetAutoInterval(int value) {
    if (FAutoInterval == value) {
        return;
    }
    FAutoInterval = value;
    Config().writeInteger(kMain, QStringLiteral("AutoInterval"), value);
}

void TSet_Info::SetTempPath(const QString& wanted) {
    using namespace std::chrono_literals;
    // A non-empty path equal to the current one needs no work; an empty one always runs the choice
    // again.
    if (!wanted.isEmpty() && wanted == FTempPath) {
        return;
    }
    // The wanted folder, else the chosen drive's, else the system drive's:
    // the first that is (or can be made) a cache root of this user's own.
    const auto settles = [](const QString& candidate) {
        const bool existed = QFileInfo::exists(candidate);
        // The 100 ms pause follows only a folder that did not exist before SettleCacheRoot; an
        // existing one goes on at once.
        if (!SettleCacheRoot(candidate)) {
            return false;
        }
        if (!existed) {
            std::this_thread::sleep_for(100ms);
        }
        return true;
    };
    QString temp;
    if (!wanted.isEmpty()) {
        temp = WithTrailingSlash(QDir::cleanPath(QFileInfo(wanted).absoluteFilePath()));
        if (!settles(temp)) {
            temp.clear();
        }
    }
    if (temp.isEmpty()) {
        const QString chosen = CacheRootOnDrive(ChooseDataDrive(*drives_), *drives_);
        const QString system = CacheRootOnDrive(drives_->systemDrive(), *drives_);
        if (settles(chosen)) {
            temp = chosen;
        } else if (chosen != system && settles(system)) {
            temp = system;
        } else {
            // When no folder settles, the system drive's folder is still stored and used, and the
            // fact is logged.
            temp = system;
            platform::DebugLog(
                QStringLiteral("settings: no private picture cache folder; %1 is used").arg(temp));
        }
    }
    // The result is stored, written and handed to the cache paths even when it equals the old
    // path.
    FTempPath = temp;
    Config().writeString(kMain, QStringLiteral("TempPath"), temp);
    SetCachePaths(temp);
}

void TSet_Info::SendCloseApp() {
    PostClose(suite::kClassViewer);
}
void TSet_Info::SendCloseSpeedApp() {
    PostClose(suite::kClassSpeedUp);
}

// --- process-wide ---

TSet_Info& Settings() {
    auto& instance = Instance();
    // A call before InitSettings builds an instance on the system drive list without
    // RefreshSetting, so its fields keep their class defaults.
    if (!instance) {
        instance = std::make_unique<TSet_Info>();
    }
    return *instance;
}

void InitSettings(std::shared_ptr<const platform::DriveList> drives) {
    QString setup;
    // The setup name is read only when the config file exists; otherwise it stays empty.
    if (QFileInfo(ConfigFile()).isFile()) {
        setup = ReadIniValue(ConfigFile(), QStringLiteral("Info"), QStringLiteral("setup"), "");
        if (!setup.isEmpty()) {
            setup = NormaliseSetupName(setup);
        }
    }
    SetValue(&ProcessValues::setupInfo, setup);
    CreateDataDir();
    Instance() = std::make_unique<TSet_Info>(std::move(drives));
    Instance()->RefreshSetting();
    // The OEM channel is known only after RefreshSetting, so the setup info gets its channel
    // prefix last, e.g. channel "c1" and setup "setup" give "c1|setup".
    const QString channel = OEMChannel();
    if (!channel.isEmpty()) {
        SetValue(&ProcessValues::setupInfo, channel + QLatin1Char('|') + setup);
    }
}

void FreeSettings() {
    // After this, Settings() builds a fresh instance with default values.
    Instance().reset();
}

QString OEMName() {
    return GetValue(&ProcessValues::oemName);
}
QString OEMLogo() {
    return GetValue(&ProcessValues::oemLogo);
}
QString OEMChannel() {
    return GetValue(&ProcessValues::oemChannel);
}
QString OEMChannelName() {
    return GetValue(&ProcessValues::oemChannelName);
}
QString SetupInfo() {
    return GetValue(&ProcessValues::setupInfo);
}

// --- INI helpers ---

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& def) {
    return platform::IniFile(file).readString(section, key, def);
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const char* def) {
    return ReadIniValue(file, section, key, QString::fromUtf8(def));
}

bool ReadIniValue(const QString& file, const QString& section, const QString& key, bool def) {
    return platform::IniFile(file).readBool(section, key, def);
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value) {
    return platform::IniFile(file).writeString(section, key, value);
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const char* value) {
    return WriteIniValue(file, section, key, QString::fromUtf8(value));
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key, bool value) {
    return platform::IniFile(file).writeBool(section, key, value);
}

QString NormaliseSetupName(const QString& text) {
    QString s = text;
    // The last '\\', ':' or '/' ends the folder part; with none, lastIndexOf gives -1 and mid(0)
    // keeps everything. Example: "C:\dl\setup(2).exe" becomes "setup(2).exe", then "setup(2)",
    // then "setup".
    const qsizetype sep =
        std::max({s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char(':')),
                  s.lastIndexOf(QLatin1Char('/'))});
    s = s.mid(sep + 1);
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        s.truncate(dot);
    }
    // Parentheses are dropped before brackets, so "setup[2](3)" gives "setup[2]" and then "setup".
    s = DropCopyNumber(s, QLatin1Char('('), QLatin1Char(')'));
    s = DropCopyNumber(s, QLatin1Char('['), QLatin1Char(']'));
    return TrimControls(s);
}

} // namespace zarvelo
