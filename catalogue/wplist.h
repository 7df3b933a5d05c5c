#pragma once

// The wallpaper list TWP_List: records at page-addressed positions, filled
// page by page from the catalogue server or whole from the local record files.
//
// Thread contract: one writer at a time (LoadList, AddFromUrl, AddFromFile,
// AddItem, DeleteItem, Clear) and any number of readers on other threads
// (Count, Items, IndexOf, IndexOfID and the properties) at the same time: a
// worker may prefetch the next page while the window thread reads the list.
// The record list and the fields sit behind a reader/writer lock held only for
// moments, never during a network fetch or a file read; loads are serialised
// among themselves. A record is published whole: a loader builds a new record
// (or a copy of the padding record it replaces) and swaps it in, so a reader
// never sees a record half filled. Items hands out shared pointers, so a
// record a reader holds stays valid after Clear or DeleteItem (its Parent is
// then nullptr). A load that overlaps a Clear drops its result: a re-aimed
// list never receives records of its previous aim.
// The owner destroys the list only after its loaders have returned.

#include "catalogue/wpunit.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace zarvelo {

struct WallpaperResponse;

// List ids: a server category id, or one of these special ids.
inline constexpr qint32 cidRecommend = -1;
inline constexpr qint32 cidSearch = -2;
inline constexpr qint32 cidLocalAll = -3;
inline constexpr qint32 cidFavourites = -4;
inline constexpr qint32 cidHistory = -5;
inline constexpr qint32 cidLocalFile = -6;
inline constexpr qint32 cidAvatars = -7;
inline constexpr qint32 cidLayila = -11;
inline constexpr qint32 cidColour = -12;

// Positions a server list may fill. A page further out is not asked for: the
// padding in front of it would cost memory in proportion to its position, and
// the position follows the server's "total".
inline constexpr qint64 kMaxListPositions = 100'000;

class TWP_List {
public:
    TWP_List() = default;
    ~TWP_List();
    TWP_List(const TWP_List&) = delete;
    TWP_List& operator=(const TWP_List&) = delete;

    // errno of the last server response (named Errno: errno is a C macro).
    [[nodiscard]] qint32 Errno() const;
    [[nodiscard]] QString errmsg() const;
    // The server gave no answer to the last request of the list (no
    // connection, a time-out, an error status or an empty body); false again
    // after the next answer or local read.
    [[nodiscard]] bool Unreached() const;
    [[nodiscard]] qint32 total() const;
    [[nodiscard]] int Count() const;
    // The record at that position, nullptr outside 0 ... Count-1.
    [[nodiscard]] TWP_UnitPtr Items(int Index) const;

    [[nodiscard]] bool IsLocal() const;
    void SetIsLocal(bool value);
    [[nodiscard]] QString ListTags() const;
    void SetListTags(const QString& value);
    [[nodiscard]] qint32 ListCID() const;
    void SetListCID(qint32 value);
    [[nodiscard]] bool IsHead() const;
    void SetIsHead(bool value);
    [[nodiscard]] bool IsOEM() const;

    // total := 0, the loaded addresses forgotten, every record removed.
    // errno, errmsg, IsLocal, IsHead, ListCID and ListTags keep their values.
    void Clear();
    // A new empty record, appended.
    TWP_UnitPtr AddItem();
    [[nodiscard]] int IndexOf(const TWP_Unit* AItem) const;
    // First record with that id, -1 when none (a linear scan from 0).
    [[nodiscard]] int IndexOfID(qint32 AID) const;
    // Removes the record when it is in the list.
    void DeleteItem(const TWP_Unit* AItem);

    // Fills page AIndex of page size ACount from the list's source. A local
    // list is read whole by its first call, whatever page it names.
    void LoadList(int AIndex, int ACount);
    // One server response into the list, its records from position fStartID.
    void AddFromUrl(const QString& fUrl, int fStartID);
    // Appends the records of one record file.
    void AddFromFile(const QString& AFileName);

    // Number of sections in the file, 0 for a missing file.
    [[nodiscard]] static int GetFileCount(const QString& AFileName);
    // Number of distinct section names (compared without regard to case).
    [[nodiscard]] static int GetFilesCount(const QStringList& AFileNames);

private:
    // The loaders' bodies; the caller holds FLoadLock.
    void AddUrlRecords(const QString& fUrl, int fStartID);
    void AddFileRecords(const QString& AFileName);
    // Puts a parsed response into the list; the caller holds FLock.
    void ApplyResponse(const WallpaperResponse& r, const QString& fUrl, int fStartID);

    mutable std::shared_mutex FLock; // guards every field below
    std::mutex FLoadLock;            // serialises the loaders
    quint64 FGeneration = 0;         // changed by Clear

    qint32 Ferrno = 0;
    QString Ferrmsg;
    bool FUnreached = false;
    qint32 Ftotal = 0;
    std::vector<TWP_UnitPtr> FItemList;
    bool FIsLocal = false;
    QString FListTags;
    qint32 FListCID = 0;
    QStringList FUrlList;
    bool FIsHead = false;
    bool FIsOEM = false;
};

} // namespace zarvelo
