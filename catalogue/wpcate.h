#pragma once

// Catalogue categories: TCateinfo with its usage counters, and the category
// list TWP_Cate.
//
// Thread contract: a TWP_Cate is filled once by its constructor (which asks
// the server and blocks, so build it off the window thread) and only read
// afterwards; reading it from several threads is fine. The usage counters of
// TCateinfo open their own INI object per call and may run on any thread.

#include <QString>

#include <memory>
#include <vector>

namespace zarvelo {

struct CategoryResponse;

class TCateinfo {
public:
    qint32 id = 0;
    QString name;
    qint32 order = 0;
    QString tag; // sub-tag names joined by ","

    // Usage counters in the usage file, keyed by id + "_" + ATag. A missing
    // value or one that is not a number reads as 0. The Inc operations answer
    // false when the write was refused.
    [[nodiscard]] qint64 GetClickCount(const QString& ATag) const;
    bool IncClickCount(const QString& ATag) const;
    [[nodiscard]] qint64 GetViewingMinutes(const QString& ATag) const;
    // Adds (AEnd - AStart) div 1000 div 60 minutes; AStart and AEnd are
    // millisecond tick counts.
    bool IncViewingMinutes(const QString& ATag, qint64 AStart, qint64 AEnd) const;

private:
    [[nodiscard]] QString UsageKey(const QString& ATag) const;
};

class TWP_Cate {
public:
    TWP_Cate() = default;
    // Fills the list from the category response at fMenu (CatalogueUrl of
    // UrlCategory). No response: no categories and errno 0. A malformed
    // response: no categories, logged.
    explicit TWP_Cate(const QString& fMenu);
    TWP_Cate(const TWP_Cate&) = delete;
    TWP_Cate& operator=(const TWP_Cate&) = delete;

    // Fills the list from a parsed response.
    void Assign(const CategoryResponse& response);
    void Clear();

    [[nodiscard]] int Count() const { return static_cast<int>(FItemList.size()); }
    [[nodiscard]] qint32 Errno() const { return Ferrno; } // errno is a C macro
    [[nodiscard]] const QString& errmsg() const { return Ferrmsg; }
    [[nodiscard]] qint32 consume() const { return Fconsume; }
    [[nodiscard]] qint32 total() const { return Ftotal; }
    // nullptr outside 0 ... Count-1.
    [[nodiscard]] const TCateinfo* Items(int Index) const;
    [[nodiscard]] int IndexOfID(qint32 AID) const;

private:
    qint32 Ferrno = 0;
    QString Ferrmsg;
    qint32 Ftotal = 0;
    qint32 Fconsume = 0;
    std::vector<std::unique_ptr<TCateinfo>> FItemList;
};

} // namespace zarvelo
