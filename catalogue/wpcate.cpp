/*
 * Loads the category list from a catalogue document and keeps per-category usage counters in the
 * user's INI file. The TWP_Cate constructor fetches the document, parses it with
 * ParseCategoryResponse and has Assign copy its items into owned TCateinfo objects. A missing or
 * malformed response is only logged. TCateinfo counts clicks under "Counter" and viewing minutes
 * under "TimeCounter", keyed "<id>_<tag>". Each increment reads the stored value and writes the
 * sum back.
 */
#include "catalogue/wpcate.h"

#include "catalogue/cataloguefetch.h"
#include "catalogue/catalogueparse.h"
#include "platform/debuglog.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <limits>

namespace zarvelo {

namespace {

const QString kCounter = QStringLiteral("Counter");
const QString kTimeCounter = QStringLiteral("TimeCounter");

// On overflow the sum is clamped toward the sign of b, so adding 1 to the qint64 maximum keeps the
// maximum.
qint64 SaturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

// Logs the file path when the write is refused; the false result goes back to the Inc* caller.
bool WriteCounter(const QString& section, const QString& key, qint64 value) {
    const QString file = UsrFile();
    if (platform::IniFile(file).writeInteger(section, key, value)) {
        return true;
    }
    platform::DebugLog(QStringLiteral("usage file: write refused: ") + file);
    return false;
}

} // namespace

// Id 12 with tag "nature" gives "12_nature"; an empty tag gives "12_".
QString TCateinfo::UsageKey(const QString& ATag) const {
    return QString::number(id) + QLatin1Char('_') + ATag;
}

qint64 TCateinfo::GetClickCount(const QString& ATag) const {
    return platform::IniFile(UsrFile()).readInt64(kCounter, UsageKey(ATag), 0);
}

bool TCateinfo::IncClickCount(const QString& ATag) const {
    return WriteCounter(kCounter, UsageKey(ATag), SaturatingAdd(GetClickCount(ATag), 1));
}

qint64 TCateinfo::GetViewingMinutes(const QString& ATag) const {
    return platform::IniFile(UsrFile()).readInt64(kTimeCounter, UsageKey(ATag), 0);
}

bool TCateinfo::IncViewingMinutes(const QString& ATag, qint64 AStart, qint64 AEnd) const {
    qint64 elapsed = 0;
    // An end-minus-start difference that overflows is clamped to the limit matching the order of
    // the two times.
    if (__builtin_sub_overflow(AEnd, AStart, &elapsed)) {
        elapsed =
            AEnd > AStart ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    // The times are in milliseconds. Integer division truncates toward zero, so 150000 ms adds 2
    // minutes.
    const qint64 minutes = elapsed / 1000 / 60;
    return WriteCounter(kTimeCounter, UsageKey(ATag),
                        SaturatingAdd(GetViewingMinutes(ATag), minutes));
}

TWP_Cate::TWP_Cate(const QString& fMenu) {
    const auto body = FetchCatalogueDocument(fMenu);
    if (!body) {
        platform::DebugLog(QStringLiteral("categories: no response for ") + fMenu);
        return;
    }
    QString problem;
    if (const auto response = ParseCategoryResponse(*body, &problem)) {
        Assign(*response);
    } else {
        platform::DebugLog(
            QStringLiteral("categories: response ignored (%1): %2").arg(problem, fMenu));
    }
}

// Items are appended to FItemList without clearing it first.
void TWP_Cate::Assign(const CategoryResponse& response) {
    Ferrno = response.errnum;
    Ferrmsg = response.errmsg;
    // With a nonzero errnum only the error fields change; total, consume and the items stay as
    // they were.
    if (Ferrno != 0) {
        return;
    }
    // An absent total or consume keeps the previous value.
    if (response.total) {
        Ftotal = *response.total;
    }
    if (response.consume) {
        Fconsume = *response.consume;
    }
    for (const CategoryItem& item : response.items) {
        auto cate = std::make_unique<TCateinfo>();
        cate->id = item.id;
        cate->name = item.name;
        cate->order = item.order;
        cate->tag = item.tag;
        FItemList.push_back(std::move(cate));
    }
}

// Fconsume, Ferrno and Ferrmsg are left untouched.
void TWP_Cate::Clear() {
    Ftotal = 0;
    while (!FItemList.empty()) {
        FItemList.pop_back();
    }
}

// The pointer is owned by FItemList and stays valid only until Clear removes it.
const TCateinfo* TWP_Cate::Items(int Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FItemList.size()) {
        return nullptr;
    }
    return FItemList[static_cast<size_t>(Index)].get();
}

// A linear search that returns the first match, or -1 when no category has that id.
int TWP_Cate::IndexOfID(qint32 AID) const {
    for (size_t i = 0; i < FItemList.size(); ++i) {
        if (FItemList[i]->id == AID) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace zarvelo
