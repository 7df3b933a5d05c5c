#pragma once

// The shared settings file ConfigFile() ("Config.dat" in DataDir) and the
// settings object.
//
// TSet_Info holds the [Main] values and the automatic-change entries
// (TSet_Auto, section [AutoList]). Its setters write through: a setter whose
// value differs from the field stores it and writes that one key at once;
// the same value writes nothing. Only the ShowPendant setter announces the
// change (NotifySuite snSettingsChanged); callers that change AutoChange or
// AutoInterval announce it themselves after the write.
//
// [AutoList] keys that begin with "id" (any case) but do not go on with a
// decimal number (such as "idle") are skipped when the settings are read:
// they yield no entry and are left in the file as they are.
//
// The process-wide object is Settings(): created and first read by
// InitSettings() during start-up, freed by FreeSettings() at the end of the
// run. Settings() before InitSettings() (or after FreeSettings()) gives a
// fresh, unread object with every flag false.
//
// Thread contract: TSet_Info, TSet_Auto and Settings() are used on the GUI
// thread only. OEMName(), OEMLogo(), OEMChannel(), OEMChannelName(),
// SetupInfo(), ReadIniValue(), WriteIniValue() and NormaliseSetupName() may be
// called from any thread.

#include "platform/drives.h"

#include <QString>

#include <memory>
#include <vector>

namespace zarvelo {

// The largest [Main] PicCacheMB taken (1 TiB).
inline constexpr qint64 kMaxPicCacheMB = 1024 * 1024;

// One automatic-change entry: list id and list text, stored under the keys
// "id<idx>" and "Tags<idx>" of [AutoList].
class TSet_Auto {
public:
    [[nodiscard]] const QString& Tags() const { return FTags; }
    // When value differs: store it and write [AutoList] "Tags<idx>".
    void SetTags(const QString& value);
    [[nodiscard]] int id() const { return Fid; }
    // When value differs: store it and write [AutoList] "id<idx>".
    void Setid(int value);

    // Position of the entry in the list when it was added: the n of its keys.
    int idx = 0;

private:
    QString FTags;
    int Fid = 0;
};

class TSet_Info {
public:
    // drives: where the picture cache may go (nullptr: this machine's drives).
    explicit TSet_Info(std::shared_ptr<const platform::DriveList> drives = nullptr);
    ~TSet_Info();
    TSet_Info(const TSet_Info&) = delete;
    TSet_Info& operator=(const TSet_Info&) = delete;

    // A new entry with idx = Count(), appended; writes nothing.
    TSet_Auto& AddItem();
    // Takes the item, sets its idx to Count() and appends it.
    TSet_Auto& AddItem(std::unique_ptr<TSet_Auto> item);
    // Frees every entry, last first.
    void Clear();
    // The entry, or nullptr when index is out of range.
    [[nodiscard]] TSet_Auto* GetItems(int index) const;
    [[nodiscard]] TSet_Auto* Items(int index) const { return GetItems(index); }
    [[nodiscard]] int Count() const { return static_cast<int>(FItemList.size()); }

    // Reads the whole settings file: the [Main] values, the temp path (through
    // SetTempPath), the [OEM] values and the entries.
    void RefreshSetting();
    // Writes the eight [Main] values from the fields.
    void SaveSetting();

    [[nodiscard]] bool AutoStart() const { return FAutoStart; }
    [[nodiscard]] bool AutoUpdate() const { return FAutoUpdate; }
    [[nodiscard]] bool ShowPendant() const { return FShowPendant; }
    [[nodiscard]] bool ShowCalendar() const { return FShowCalendar; }
    [[nodiscard]] bool Experience() const { return FExperience; }
    [[nodiscard]] bool AutoChange() const { return FAutoChange; }
    [[nodiscard]] int AutoInterval() const { return FAutoInterval; }
    // Root of the picture cache, ending in '/' once set.
    [[nodiscard]] const QString& TempPath() const { return FTempPath; }
    // [Main] PicCacheMB: the picture cache's budget in MiB (a value outside
    // 1 ... kMaxPicCacheMB gives platform::kDefaultPictureCacheMB). Each
    // reading hands it to platform::PictureCache().
    [[nodiscard]] qint64 PicCacheMB() const { return FPicCacheMB; }

    void SetAutoStart(bool value);
    void SetAutoUpdate(bool value);
    void SetShowPendant(bool value); // also announces snSettingsChanged
    void SetShowCalendar(bool value);
    void SetExperience(bool value);
    void SetAutoChange(bool value);
    void SetAutoInterval(int value);
    // Settles the picture cache root from the wanted folder (may be empty:
    // a drive is chosen), creates it, writes [Main] TempPath and recomputes
    // PicCacheDir, ThumbDir and WallpaperFile. The root must be the user's own
    // (SettleCacheRoot); a wanted folder that is not is logged and the chosen
    // drive's root is used, then the system drive's. Nothing happens when
    // wanted equals the current temp path and is not empty.
    void SetTempPath(const QString& wanted);

    // Posts MSG_CLOSE_APP with the guard pair to the viewer / the speed-up
    // program when its window exists. The viewer calls neither.
    static void SendCloseApp();
    static void SendCloseSpeedApp();

private:
    std::vector<std::unique_ptr<TSet_Auto>> FItemList;
    bool FAutoUpdate = false;
    QString FTempPath;
    qint64 FPicCacheMB = 0;
    bool FShowCalendar = false;
    int FAutoInterval = 0;
    bool FShowPendant = false;
    bool FAutoStart = false;
    bool FExperience = false;
    bool FAutoChange = false;
    std::shared_ptr<const platform::DriveList> drives_;
};

// The process-wide settings object (see the top of this file).
[[nodiscard]] TSet_Info& Settings();
// Start-up: reads SetupInfo from the file when it exists, creates DataDir,
// creates Settings() and reads it, then prefixes SetupInfo with the channel.
// Needs the data paths (InitDataPaths).
void InitSettings(std::shared_ptr<const platform::DriveList> drives = nullptr);
// Frees Settings().
void FreeSettings();

// The [OEM] values as last read by RefreshSetting (empty until then).
[[nodiscard]] QString OEMName();
[[nodiscard]] QString OEMLogo();
[[nodiscard]] QString OEMChannel();
[[nodiscard]] QString OEMChannelName();
// The installer name from [Info] setup, normalised, prefixed with
// OEMChannel() + "|" when there is a channel; computed once by InitSettings.
[[nodiscard]] QString SetupInfo();

// One value of any INI file, read or written through a fresh IniFile.
// Booleans are read as integers (non-zero is true) and written "1"/"0". A
// write answers false when the system refused it.
[[nodiscard]] QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                                   const QString& def);
[[nodiscard]] QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                                   const char* def);
[[nodiscard]] bool ReadIniValue(const QString& file, const QString& section, const QString& key,
                                bool def);
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value);
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const char* value);
bool WriteIniValue(const QString& file, const QString& section, const QString& key, bool value);

// The installer's name without folder, extension and a trailing "(1)".."(9)"
// and then "[1]".."[9]"; "C:\dl\Setup_v2(3).exe" gives "Setup_v2".
[[nodiscard]] QString NormaliseSetupName(const QString& text);

} // namespace zarvelo
