#pragma once

// The wallpaper record TWP_Unit and its related links TWP_Link.
//
// Thread contract: a record's data fields (id ... Img_422_242) are written by
// whoever builds the record before it is put into a list (the list loader,
// AddFromFile) and are only read once it is there; code that changes them on a
// record already in a list does so on the window thread while no loader runs.
// The flags and `resolutions` may be read and written from any thread at any
// time (thumbnail workers run Loaded and fill the sizes). The record-file
// operations open their own INI object per call and may run on any thread.

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace zarvelo {

class TWP_List;

// The most related links a record keeps: the information pop-up shows one
// label per link beside the viewer picture, and eight fill its column (the
// first ones a server sends are kept, the rest dropped when they are read).
inline constexpr int kMaxRelatedLinks = 8;

struct TWP_Link {
    QString title;
    QString url;
    QString ltype; // JSON key "type"

    friend bool operator==(const TWP_Link&, const TWP_Link&) = default;
};

class TWP_Unit {
public:
    TWP_Unit() = default;
    // Copies the data fields, the flags and the sizes; the copy has no Parent.
    TWP_Unit(const TWP_Unit& other);
    TWP_Unit& operator=(const TWP_Unit&) = delete;

    // Flags: whether the record has a section in the favourites, local list,
    // history and avatar files. Assigning IsFav, IsHis or IsHead writes the
    // files; these answer false when a write was refused, and the flag then
    // follows what the file holds.
    [[nodiscard]] bool IsFav() const { return FIsFav.load(); }
    [[nodiscard]] bool IsLoc() const { return FIsLoc.load(); }
    [[nodiscard]] bool IsHis() const { return FIsHis.load(); }
    [[nodiscard]] bool IsHead() const { return FIsHead.load(); }
    bool SetIsFav(bool value);
    bool SetIsHis(bool value);
    bool SetIsHead(bool value);

    // The owning list, nullptr once the record was removed from it.
    [[nodiscard]] TWP_List* Parent() const { return FParent.load(); }
    // Position in Parent, -1 when absent.
    [[nodiscard]] int Index() const;
    // The decimal id, or source + "_" + id for a partner record: the section
    // name in the record files.
    [[nodiscard]] QString SectionName() const;
    // Partner records carry a source; catalogue and OEM records none.
    [[nodiscard]] bool IsPartner() const { return !source.isEmpty(); }

    // JSON text of the available sizes ("W_H" strings).
    [[nodiscard]] QString resolutions() const;
    void setResolutions(const QString& value);

    // Related links to and from their JSON text: pure ASCII, "" when empty.
    [[nodiscard]] QString rdata2Str() const;
    // "" empties rdata; a JSON array of link objects replaces it; anything
    // else leaves it as it was.
    void Str2rdata(const QString& AStr);

    // Record files. IsAdd true writes the record's section, false erases it.
    // Answers false (and logs the file name) when a write was refused.
    [[nodiscard]] bool UpdateIni(const QString& AFileName, bool IsAdd) const;
    // Whether the file has the record's section (SectionName).
    [[nodiscard]] bool ReadIniExist(const QString& AFileName) const;
    // Refreshes IsFav, IsHis and IsLoc from the files, without writing.
    void Loaded();

    qint32 id = 0;
    qint32 category_id = 0;
    QString url;
    qint32 Width = 0;
    qint32 Height = 0;
    QString tag;
    QList<TWP_Link> rdata; // at most kMaxRelatedLinks when read from a server or file
    QString rtag;
    QString source;
    QString Img_205_115;
    QString Img_422_242;

private:
    friend class TWP_List;

    bool SetFlagAndWrite(std::atomic<bool>& flag, const QString& file, bool value);

    std::atomic<bool> FIsFav{false};
    std::atomic<bool> FIsLoc{false};
    std::atomic<bool> FIsHis{false};
    std::atomic<TWP_List*> FParent{nullptr};
    std::atomic<bool> FIsHead{false};
    mutable std::mutex FResolutionsLock;
    QString Fresolutions;
};

using TWP_UnitPtr = std::shared_ptr<TWP_Unit>;

} // namespace zarvelo
