#pragma once

// The decisions of catalogue browsing, as pure functions over values: which
// list a click starts (and when it starts none), the avatar rule of category
// names, the captions of the category bar and of the local tabs.
//
// Thread contract: any thread.

#include <QString>

#include <optional>

namespace zarvelo {

// The list a list box shows: its id and text, and whether it loaded without
// error (a list that failed may be asked for again).
struct TShownList {
    qint32 cid = 0;
    QString tags;
    bool loadedOk = false;
};

// A list start asked for by a click: the id and text for InitList, and the
// avatar flag to give the list (nullopt: left as it is).
struct TListStart {
    qint32 cid = 0;
    QString tags;
    std::optional<bool> avatar;
    friend bool operator==(const TListStart&, const TListStart&) = default;
};

// Whether a start is skipped: the box already shows that id with that text
// and the list on show loaded without error. A search with an empty text is
// always skipped.
[[nodiscard]] bool SkipListStart(const TShownList& shown, const TListStart& start);

// A category whose name contains "头像" is shown in the avatar layout.
[[nodiscard]] bool IsAvatarCategoryName(const QString& name);

// The starts of the category bar, the tag menu, the colour pop-up and the
// search edit.
[[nodiscard]] TListStart RecommendStart();
[[nodiscard]] TListStart CategoryStart(qint32 categoryId, const QString& categoryName,
                                       const QString& tag = QString());
[[nodiscard]] TListStart ColourStart(const QString& colourIndex);
[[nodiscard]] TListStart SearchStart(const QString& keywords);

// Server text made fit for one line: control characters (line breaks, tabs,
// directional controls kept) become blanks.
[[nodiscard]] QString OneLineText(const QString& text);
// A category button's caption: the name, cut to its first two characters when
// it has more than three (characters are whole code points).
[[nodiscard]] QString CategoryCaption(const QString& name);

// The local tab captions with their counts.
struct TLocalCounts {
    int all = 0;
    int favourites = 0;
    int history = 0;
    int avatars = 0;
};
[[nodiscard]] QString AllTabCaption(int count);
[[nodiscard]] QString FavTabCaption(int count);
[[nodiscard]] QString HistoryTabCaption(int count);
[[nodiscard]] QString HeadTabCaption(int count);
// Counts from the record files (reads files: call it off the GUI thread).
[[nodiscard]] TLocalCounts ReadLocalCounts();

} // namespace zarvelo
