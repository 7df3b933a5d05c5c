/*
 * Implements TWP_List, the wallpaper list that is filled either from catalogue server pages or
 * from local INI record files. LoadList chooses the source from ListCID and ListTags and builds
 * the page address. For a server page, AddUrlRecords fetches and parses with FLock released, then
 * takes FLock again and calls ApplyResponse, which places the records by position. For a record
 * file, AddFileRecords reads the whole file first and then appends only records not already in the
 * list. FLoadLock is held for a whole load, so loads never overlap. FGeneration is read before the
 * slow step and checked again afterwards, so a Clear in between makes the load drop its result.
 */
#include "catalogue/wplist.h"

#include "catalogue/cataloguefetch.h"
#include "catalogue/catalogueparse.h"
#include "catalogue/catalogueurls.h"
#include "net/urltext.h"
#include "platform/debuglog.h"
#include "platform/inifile.h"
#include "platform/inisnapshot.h"
#include "platform/paths.h"

#include <QSet>

#include <algorithm>

namespace zarvelo {

namespace {

void Log(const QString& line) {
    platform::DebugLog(QStringLiteral("wallpaper list: ") + line);
}

// The record a section stands for: a plain id, or a partner source and id.
bool SameRecord(const TWP_Unit& record, const QString& source, qint32 id) {
    // Source is compared without regard to case, so ("Abc", 5) matches ("abc", 5); a plain record
    // has an empty source and so matches only another plain record with the same id.
    return record.id == id && record.source.compare(source, Qt::CaseInsensitive) == 0;
}

// Reads the record of one section, or nullptr when the section is not a
// record section: its "id" must equal the section name, or for a partner
// record the section name must be its "source", "_" and "id".
TWP_UnitPtr ReadSection(const platform::IniSnapshot& ini, const QString& s) {
    // Plain record: section "42" with id=42, where the comparison is exact. Partner record:
    // section "src_42" with source "src" and id "42", where the comparison ignores case. Any other
    // section, such as one whose id key is missing, yields nullptr.
    const QString idText = ini.readString(s, QStringLiteral("id"), QString());
    QString source;
    if (idText != s) {
        source = ini.readString(s, QStringLiteral("source"), QString());
        if (source.isEmpty() ||
            s.compare(source + QLatin1Char('_') + idText, Qt::CaseInsensitive) != 0) {
            return nullptr;
        }
    }
    auto rec = std::make_shared<TWP_Unit>();
    // Each read falls back to the field's default, so a missing key leaves 0 or "".
    rec->id = ini.readInteger(s, QStringLiteral("id"), rec->id);
    rec->category_id = ini.readInteger(s, QStringLiteral("category_id"), rec->category_id);
    rec->url = ini.readString(s, QStringLiteral("url"), rec->url);
    rec->Width = ini.readInteger(s, QStringLiteral("Width"), rec->Width);
    rec->Height = ini.readInteger(s, QStringLiteral("Height"), rec->Height);
    rec->tag = ini.readString(s, QStringLiteral("tag"), rec->tag);
    // An empty or missing "rdata" leaves the links empty; a value that does not parse also leaves
    // them empty, because the record is new.
    rec->Str2rdata(ini.readString(s, QStringLiteral("rdata"), QString()));
    rec->rtag = ini.readString(s, QStringLiteral("rtag"), rec->rtag);
    // Source and resolutions are taken only for a partner section; a plain section keeps an empty
    // source even when it has a "source" key.
    if (!source.isEmpty()) {
        rec->source = source;
        rec->setResolutions(ini.readString(s, QStringLiteral("resolutions"), QString()));
    }
    return rec;
}

} // namespace

TWP_List::~TWP_List() {
    // Clearing first sets Parent to nullptr on every record that readers still hold, so none of
    // them points at a destroyed list.
    Clear();
}

qint32 TWP_List::Errno() const {
    // Each getter takes the shared lock only for the copy, so it can run while a loader waits
    // between its fetch and its write.
    std::shared_lock guard(FLock);
    return Ferrno;
}

bool TWP_List::Unreached() const {
    std::shared_lock guard(FLock);
    return FUnreached;
}

QString TWP_List::errmsg() const {
    std::shared_lock guard(FLock);
    return Ferrmsg;
}

qint32 TWP_List::total() const {
    std::shared_lock guard(FLock);
    return Ftotal;
}

int TWP_List::Count() const {
    std::shared_lock guard(FLock);
    return static_cast<int>(FItemList.size());
}

TWP_UnitPtr TWP_List::Items(int Index) const {
    std::shared_lock guard(FLock);
    if (Index < 0 || static_cast<size_t>(Index) >= FItemList.size()) {
        return nullptr;
    }
    return FItemList[static_cast<size_t>(Index)];
}

bool TWP_List::IsLocal() const {
    std::shared_lock guard(FLock);
    return FIsLocal;
}

void TWP_List::SetIsLocal(bool value) {
    std::unique_lock guard(FLock);
    FIsLocal = value;
}

QString TWP_List::ListTags() const {
    std::shared_lock guard(FLock);
    return FListTags;
}

void TWP_List::SetListTags(const QString& value) {
    std::unique_lock guard(FLock);
    FListTags = value;
}

qint32 TWP_List::ListCID() const {
    std::shared_lock guard(FLock);
    return FListCID;
}

void TWP_List::SetListCID(qint32 value) {
    std::unique_lock guard(FLock);
    FListCID = value;
}

bool TWP_List::IsHead() const {
    std::shared_lock guard(FLock);
    return FIsHead;
}

void TWP_List::SetIsHead(bool value) {
    std::unique_lock guard(FLock);
    FIsHead = value;
}

bool TWP_List::IsOEM() const {
    std::shared_lock guard(FLock);
    return FIsOEM;
}

void TWP_List::Clear() {
    std::unique_lock guard(FLock);
    // A loader that read the old generation sees the change and drops its records instead of
    // adding them to the re-aimed list.
    ++FGeneration;
    Ftotal = 0;
    // Forgetting the addresses lets the same pages be fetched again after Clear.
    FUrlList.clear();
    for (auto it = FItemList.rbegin(); it != FItemList.rend(); ++it) {
        (*it)->FParent = nullptr;
    }
    FItemList.clear();
}

TWP_UnitPtr TWP_List::AddItem() {
    // Parent is set before the lock is taken; this is harmless because the record is not yet
    // visible to any reader.
    auto rec = std::make_shared<TWP_Unit>();
    rec->FParent = this;
    std::unique_lock guard(FLock);
    FItemList.push_back(rec);
    return rec;
}

// Matches by pointer identity and scans linearly under the shared lock; returns -1 for a detached
// record or for nullptr.
int TWP_List::IndexOf(const TWP_Unit* AItem) const {
    std::shared_lock guard(FLock);
    const auto it = std::find_if(FItemList.begin(), FItemList.end(),
                                 [AItem](const TWP_UnitPtr& p) { return p.get() == AItem; });
    return it == FItemList.end() ? -1 : static_cast<int>(it - FItemList.begin());
}

int TWP_List::IndexOfID(qint32 AID) const {
    std::shared_lock guard(FLock);
    const auto it = std::find_if(FItemList.begin(), FItemList.end(),
                                 [AID](const TWP_UnitPtr& p) { return p->id == AID; });
    return it == FItemList.end() ? -1 : static_cast<int>(it - FItemList.begin());
}

void TWP_List::DeleteItem(const TWP_Unit* AItem) {
    std::unique_lock guard(FLock);
    const auto it = std::find_if(FItemList.begin(), FItemList.end(),
                                 [AItem](const TWP_UnitPtr& p) { return p.get() == AItem; });
    if (it != FItemList.end()) {
        (*it)->FParent = nullptr;
        FItemList.erase(it);
    }
}

void TWP_List::LoadList(int AIndex, int ACount) {
    // FLoadLock is held through the fetch or file read, so a second LoadList, AddFromUrl or
    // AddFromFile waits until this one finishes.
    std::lock_guard load(FLoadLock);
    qint32 cid = 0;
    QString tags;
    {
        std::unique_lock guard(FLock);
        // FIsOEM is reset on every load and set again only by the OEM recommend branch below,
        // which AddUrlRecords reads to choose the parse shape.
        FIsOEM = false;
        const bool localSource = FIsLocal || (FListCID >= -9 && FListCID <= -3);
        // A local list that already has records is not read again; the caller has to Clear it
        // before a re-read.
        if (localSource && !FItemList.empty()) {
            return;
        }
        cid = FListCID;
        tags = FListTags;
    }
    // A local list is read whole by its first load, whatever page was asked.
    switch (cid) {
    case cidLocalAll:
        // Favourites are read first and history second, and duplicates are skipped, so a wallpaper
        // found in both files appears once with its favourites data.
        AddFileRecords(FavFile());
        AddFileRecords(HisFile());
        return;
    case cidFavourites:
        AddFileRecords(FavFile());
        return;
    case cidHistory:
        AddFileRecords(HisFile());
        return;
    case cidLocalFile:
        AddFileRecords(LocFile());
        return;
    case cidAvatars:
        AddFileRecords(HeadFile());
        return;
    default:
        break;
    }
    // The product is computed in 64 bits so it cannot overflow. AIndex 50 with ACount 30 gives
    // start 1500 and end 1530, which is accepted; AIndex 4000 with ACount 30 gives end 120030,
    // which is above kMaxListPositions and is refused.
    const qint64 start64 = qint64(AIndex) * ACount;
    if (AIndex < 0 || ACount <= 0 || start64 + ACount > kMaxListPositions) {
        Log(QStringLiteral("page %1 of size %2 is out of range").arg(AIndex).arg(ACount));
        return;
    }
    const int start = static_cast<int>(start64);
    QString address;
    switch (cid) {
    case cidSearch:
        address = CatalogueUrl(UrlKeywords, {start, ACount, EncodeURL(tags)});
        break;
    case cidRecommend:
        // A non-empty OEM recommend template takes precedence over the catalogue address, and the
        // response is then parsed in its OEM shape.
        if (const QString oem = OEMUrlRecommend(); !oem.isEmpty()) {
            {
                std::unique_lock guard(FLock);
                FIsOEM = true;
            }
            address = FormatTemplate(oem, {start, ACount});
        } else {
            address = CatalogueUrl(UrlRecommend, {start, ACount});
        }
        break;
    case cidLayila:
        address = CatalogueUrl(UrlLayila, {start, ACount});
        break;
    case cidColour: {
        bool ok = false;
        // ListTags holds the colour index. A value that is not a number or is out of range falls
        // back to 1. The stored text is rewritten when it differs: "07" parses as 7 and is stored
        // back as "7".
        int index = tags.toInt(&ok);
        if (!ok || index < 0 || index >= ColorCount) {
            index = 1;
        }
        if (tags != QString::number(index)) {
            SetListTags(QString::number(index));
        }
        address = CatalogueUrl(UrlColour,
                               {ColorValues[static_cast<size_t>(index)].toString(), start, ACount});
        break;
    }
    default:
        // A category page is filtered by tags only when tags are set; the tags are URL-encoded.
        address = tags.isEmpty()
                      ? CatalogueUrl(UrlCategoryPage, {cid, start, ACount})
                      : CatalogueUrl(UrlCategoryTagPage, {cid, start, ACount, EncodeURL(tags)});
        break;
    }
    AddUrlRecords(address, start);
}

void TWP_List::AddFromUrl(const QString& fUrl, int fStartID) {
    std::lock_guard load(FLoadLock);
    AddUrlRecords(fUrl, fStartID);
}

void TWP_List::AddFromFile(const QString& AFileName) {
    std::lock_guard load(FLoadLock);
    AddFileRecords(AFileName);
}

// An address already applied since the last Clear is skipped, so re-asking for a loaded page costs
// no fetch.
void TWP_List::AddUrlRecords(const QString& fUrl, int fStartID) {
    quint64 generation = 0;
    bool isOEM = false;
    {
        std::shared_lock guard(FLock);
        if (FUrlList.contains(fUrl)) {
            return;
        }
        generation = FGeneration;
        isOEM = FIsOEM;
    }
    const auto body = FetchCatalogueDocument(fUrl);
    // The unreached flag is set only if no Clear happened during the fetch, so it always describes
    // the list's current aim.
    if (!body || body->isEmpty()) {
        Log(QStringLiteral("no response for ") + fUrl);
        std::unique_lock guard(FLock);
        if (generation == FGeneration) {
            FUnreached = true;
        }
        return;
    }
    QString problem;
    const auto response = ParseWallpaperResponse(*body, isOEM, &problem);
    // A response that does not parse leaves the list, errno and the unreached flag as they were;
    // its address is not remembered, so it can be fetched again.
    if (!response) {
        Log(QStringLiteral("response ignored (%1): %2").arg(problem, fUrl));
        return;
    }
    for (const QString& w : response->warnings) {
        Log(w + QStringLiteral(": ") + fUrl);
    }
    // The whole response is refused when any record would land beyond the limit. Start 99990 with
    // 20 elements reaches 100010, which is over 100000, so nothing is added.
    if (fStartID < 0 || qint64(fStartID) + qint64(response->elements.size()) > kMaxListPositions) {
        Log(QStringLiteral("records beyond position %1 ignored: %2")
                .arg(kMaxListPositions)
                .arg(fUrl));
        return;
    }
    std::unique_lock guard(FLock);
    if (generation != FGeneration) {
        Log(QStringLiteral("list was cleared while loading, response dropped: ") + fUrl);
        return;
    }
    ApplyResponse(*response, fUrl, fStartID);
}

void TWP_List::ApplyResponse(const WallpaperResponse& r, const QString& fUrl, int fStartID) {
    // Any parsed answer clears the unreached flag. errmsg keeps its old text when the response has
    // none, while errno is always replaced.
    FUnreached = false;
    Ferrno = r.errnum;
    if (r.errmsg) {
        Ferrmsg = *r.errmsg;
    }
    // A partner answer is appended at the end rather than placed by position; fStartID becomes its
    // id and total grows by one.
    if (r.errnum == 0 && r.shape == WallpaperResponse::Shape::Partner) {
        if (r.partnerAccepted) {
            ++Ftotal;
            auto rec = std::make_shared<TWP_Unit>();
            rec->id = fStartID;
            rec->source = r.source;
            rec->url = r.url;
            rec->setResolutions(r.resolutions);
            rec->tag = r.tag;
            rec->FParent = this;
            FItemList.push_back(std::move(rec));
        } else {
            Log(QStringLiteral("partner source \"%1\" not accepted: %2").arg(r.source, fUrl));
        }
    } else if (r.errnum == 0 && r.shape == WallpaperResponse::Shape::List) {
        // total follows the server even when "list" then turns out not to be an array; that early
        // return skips remembering the address.
        Ftotal = r.total;
        if (!r.listIsArray) {
            Log(QStringLiteral("\"list\" is not an array: ") + fUrl);
            return;
        }
        for (size_t i = 0; i < r.elements.size(); ++i) {
            const size_t pos = static_cast<size_t>(fStartID) + i;
            // Positions in front of the page are padded with empty records. On an empty list with
            // fStartID 30 and 2 elements, positions 0 to 29 stay empty padding, and 30 and 31 are
            // filled.
            while (FItemList.size() <= pos) {
                auto pad = std::make_shared<TWP_Unit>();
                pad->FParent = this;
                FItemList.push_back(std::move(pad));
            }
            // Publish a filled copy: readers holding the old record keep a
            // consistent (if stale) one.
            auto rec = std::make_shared<TWP_Unit>(*FItemList[pos]);
            r.elements[i].ApplyTo(*rec);
            rec->FParent = this;
            FItemList[pos]->FParent = nullptr;
            FItemList[pos] = std::move(rec);
        }
    }
    // The address is remembered even after an error errno or a refused partner, so the same
    // request is not repeated until Clear.
    FUrlList.append(fUrl);
}

void TWP_List::AddFileRecords(const QString& AFileName) {
    quint64 generation = 0;
    {
        std::shared_lock guard(FLock);
        generation = FGeneration;
    }
    // One reading of the file for the whole list: reading it once per value
    // made a list of a few hundred favourites take seconds.
    const platform::IniSnapshot ini(AFileName);
    const QStringList sections = ini.sections();
    // An empty or missing file returns before errno, errmsg and the unreached flag are reset.
    if (sections.isEmpty()) {
        return;
    }
    std::vector<TWP_UnitPtr> records;
    records.reserve(static_cast<size_t>(sections.size()));
    for (const QString& s : sections) {
        if (auto rec = ReadSection(ini, s)) {
            records.push_back(std::move(rec));
        }
    }
    std::unique_lock guard(FLock);
    if (generation != FGeneration) {
        Log(QStringLiteral("list was cleared while reading, records dropped: ") + AFileName);
        return;
    }
    Ferrno = 0;
    Ferrmsg.clear();
    FUnreached = false;
    // Each record is checked against the list including the records appended earlier in this loop,
    // so a duplicate section within one file is added once; total counts only appended records.
    for (auto& rec : records) {
        const bool present =
            std::any_of(FItemList.begin(), FItemList.end(), [&rec](const TWP_UnitPtr& p) {
                return SameRecord(*p, rec->source, rec->id);
            });
        if (present) {
            continue;
        }
        ++Ftotal;
        rec->FParent = this;
        FItemList.push_back(std::move(rec));
    }
}

int TWP_List::GetFileCount(const QString& AFileName) {
    // Counts every section, whether or not it is a valid record section; it opens its own IniFile
    // and takes no list lock.
    return static_cast<int>(platform::IniFile(AFileName).sections().size());
}

int TWP_List::GetFilesCount(const QStringList& AFileNames) {
    QSet<QString> names;
    for (const QString& file : AFileNames) {
        for (const QString& s : platform::IniFile(file).sections()) {
            // Names are case-folded, so "Src_5" and "src_5" count once. Favourites {1,2} and
            // history {2,3} give 3.
            names.insert(s.toCaseFolded());
        }
    }
    return static_cast<int>(names.size());
}

} // namespace zarvelo
