/*
 * Implements the TWP_Unit record: its section name, the resolutions text guarded by its own mutex,
 * conversion of related links to and from JSON text, and the reading and writing of its section in
 * INI record files. The flag setters change the atomic flag first and then write the file. When
 * the write is refused, the flag is re-read from the file so it matches what is stored.
 */
#include "catalogue/wpunit.h"

#include "catalogue/catalogueparse.h"
#include "catalogue/wplist.h"
#include "platform/debuglog.h"
#include "platform/inifile.h"
#include "platform/paths.h"

namespace zarvelo {

namespace {

void LogRefusedWrite(const QString& file) {
    platform::DebugLog(QStringLiteral("record file: write refused: ") + file);
}

} // namespace

// The atomics and the mutex cannot be copied, so the flags are loaded and resolutions is read
// under the source's lock; FParent stays nullptr and the mutex is fresh.
TWP_Unit::TWP_Unit(const TWP_Unit& other)
    : id(other.id), category_id(other.category_id), url(other.url), Width(other.Width),
      Height(other.Height), tag(other.tag), rdata(other.rdata), rtag(other.rtag),
      title(other.title), source(other.source), Img_205_115(other.Img_205_115),
      Img_422_242(other.Img_422_242), FIsFav(other.FIsFav.load()), FIsLoc(other.FIsLoc.load()),
      FIsHis(other.FIsHis.load()), FIsHead(other.FIsHead.load()),
      Fresolutions(other.resolutions()) {}

int TWP_Unit::Index() const {
    const TWP_List* parent = Parent();
    // Costs a linear scan under the list's shared lock; it is -1 both when detached and when the
    // list no longer holds this record.
    return parent == nullptr ? -1 : parent->IndexOf(this);
}

QString TWP_Unit::SectionName() const {
    // Id 42 gives "42"; source "src" with id 42 gives "src_42".
    return source.isEmpty() ? QString::number(id) : source + QLatin1Char('_') + QString::number(id);
}

QString TWP_Unit::resolutions() const {
    std::lock_guard guard(FResolutionsLock);
    return Fresolutions;
}

void TWP_Unit::setResolutions(const QString& value) {
    std::lock_guard guard(FResolutionsLock);
    Fresolutions = value;
}

QString TWP_Unit::rdata2Str() const {
    return LinksToJsonText(rdata);
}

void TWP_Unit::Str2rdata(const QString& AStr) {
    if (AStr.isEmpty()) {
        rdata.clear();
        return;
    }
    QString problem;
    // On a parse failure the old links are kept and the problem is logged.
    if (auto links = ParseLinks(AStr, &problem)) {
        rdata = std::move(*links);
    } else {
        platform::DebugLog(QStringLiteral("related links left as they were: ") + problem);
    }
}

bool TWP_Unit::UpdateIni(const QString& AFileName, bool IsAdd) const {
    platform::IniFile ini(AFileName);
    const QString section = SectionName();
    if (!IsAdd) {
        // Erasing a section that does not exist counts as success.
        if (ini.sectionExists(section) && !ini.eraseSection(section)) {
            LogRefusedWrite(AFileName);
            return false;
        }
        return true;
    }
    const QString res = resolutions();
    // Each write runs only if the previous one succeeded, so the first refusal stops the rest.
    // category_id, Width and Height are written only when positive, so 0 leaves the file's value
    // in place.
    bool ok = ini.writeInteger(section, QStringLiteral("id"), id);
    if (ok && category_id > 0) {
        ok = ini.writeInteger(section, QStringLiteral("category_id"), category_id);
    }
    ok = ok && ini.writeString(section, QStringLiteral("url"), url);
    if (ok && !source.isEmpty()) {
        ok = ini.writeString(section, QStringLiteral("source"), source);
        if (ok && !res.isEmpty()) {
            ok = ini.writeString(section, QStringLiteral("resolutions"), res);
        }
    }
    if (ok && Width > 0) {
        ok = ini.writeInteger(section, QStringLiteral("Width"), Width);
    }
    if (ok && Height > 0) {
        ok = ini.writeInteger(section, QStringLiteral("Height"), Height);
    }
    if (ok && !tag.isEmpty()) {
        ok = ini.writeString(section, QStringLiteral("tag"), tag);
    }
    // Empty links delete the key for every record. Non-empty links are written only for a plain
    // record, so a partner's stored "rdata" is left as it was; "rtag" follows the same rule.
    if (ok && rdata.isEmpty()) {
        ok = ini.deleteKey(section, QStringLiteral("rdata"));
    } else if (ok && source.isEmpty()) {
        ok = ini.writeString(section, QStringLiteral("rdata"), rdata2Str());
    }
    if (ok && rtag.isEmpty()) {
        ok = ini.deleteKey(section, QStringLiteral("rtag"));
    } else if (ok && source.isEmpty()) {
        ok = ini.writeString(section, QStringLiteral("rtag"), rtag);
    }
    if (!ok) {
        LogRefusedWrite(AFileName);
    }
    return ok;
}

bool TWP_Unit::ReadIniExist(const QString& AFileName) const {
    return platform::IniFile(AFileName).sectionExists(SectionName());
}

void TWP_Unit::Loaded() {
    // IsHead is not refreshed here; only SetIsHead changes it.
    FIsFav = ReadIniExist(FavFile());
    FIsHis = ReadIniExist(HisFile());
    FIsLoc = ReadIniExist(LocFile());
}

bool TWP_Unit::SetFlagAndWrite(std::atomic<bool>& flag, const QString& file, bool value) {
    // The flag changes before the write so readers see the new value at once; after a refusal it
    // is set back to the file's state.
    flag = value;
    if (UpdateIni(file, value)) {
        return true;
    }
    flag = ReadIniExist(file);
    return false;
}

bool TWP_Unit::SetIsFav(bool value) {
    return SetFlagAndWrite(FIsFav, FavFile(), value);
}

bool TWP_Unit::SetIsHead(bool value) {
    return SetFlagAndWrite(FIsHead, HeadFile(), value);
}

bool TWP_Unit::SetIsHis(bool value) {
    // Clearing history on a favourite also erases its favourites section first. If that erase is
    // refused, IsHis is restored from the history file and history is not written.
    if (!value && IsFav() && !UpdateIni(FavFile(), false)) {
        FIsHis = ReadIniExist(HisFile());
        return false;
    }
    return SetFlagAndWrite(FIsHis, HisFile(), value);
}

} // namespace zarvelo
