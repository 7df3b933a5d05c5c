#pragma once

// Catalogue server responses as pure functions: bytes in, plain values out.
// Nothing here touches a list, a file or the network.
//
// Body decoding: a body that starts with FF FE is UTF-16LE; a body that is
// valid UTF-8 is UTF-8; any other body is read one byte per character
// (ISO 8859-1). The first complete JSON value is taken and what follows it is
// ignored. A \u escape of a UTF-16 surrogate without its partner (a lone
// "\ud83d") reads as U+FFFD, so one damaged string does not cost the page. A
// value whose arrays and objects nest deeper than kMaxJsonDepth is malformed:
// nothing the catalogue sends nests beyond a few levels, and the text is
// refused before anything walks it recursively.
//
// A response that lacks a required key, or has one of another JSON type, is
// malformed: the parsers answer nullopt and say why in `problem`, and the
// caller changes nothing. An optional key of another type counts as absent.
//
// Thread contract: free functions without state; any thread.

#include "catalogue/wpunit.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zarvelo {

// Deepest nesting of arrays and objects a JSON text may have.
inline constexpr int kMaxJsonDepth = 64;

// The body as UTF-8 text, decoded as described above.
[[nodiscard]] QByteArray DecodeBody(const QByteArray& body);

// One element of a wallpaper list; a key the element lacks stays nullopt and
// leaves the record's field as it was.
struct WPElement {
    std::optional<qint32> id;
    std::optional<qint32> category_id;
    std::optional<QString> url;
    std::optional<qint32> Width;
    std::optional<qint32> Height;
    std::optional<QString> tag;
    std::optional<QList<TWP_Link>> rdata;
    std::optional<QString> rtag;
    std::optional<QString> Img_205_115;
    std::optional<QString> Img_422_242;

    // Writes the present keys into the record.
    void ApplyTo(TWP_Unit& record) const;
};

struct WallpaperResponse {
    enum class Shape { Error, Partner, List };

    qint32 errnum = 0;
    std::optional<QString> errmsg;
    Shape shape = Shape::Error;

    // Partner: whether the source is the accepted one, and the record.
    bool partnerAccepted = false;
    QString source;
    QString url;
    QString resolutions;
    QString tag;

    // List (catalogue or OEM): the total and, when "list" is an array, its
    // elements.
    qint32 total = 0;
    bool listIsArray = false;
    std::vector<WPElement> elements;

    // Parts of the response that were skipped (for the log).
    QStringList warnings;
};

// A wallpaper response. isOEM: the list was asked at the OEM address, so a
// list element carries "205_115", "422_242" and "url" only.
[[nodiscard]] std::optional<WallpaperResponse>
ParseWallpaperResponse(const QByteArray& body, bool isOEM, QString* problem = nullptr);

struct CategoryItem {
    qint32 id = 0;
    QString name;
    qint32 order = 0;
    QString tag; // sub-tag names joined by ","
};

struct CategoryResponse {
    qint32 errnum = 0;
    QString errmsg;
    std::optional<qint32> total;
    std::optional<qint32> consume;
    std::vector<CategoryItem> items;
};

[[nodiscard]] std::optional<CategoryResponse> ParseCategoryResponse(const QByteArray& body,
                                                                    QString* problem = nullptr);

// Related links. LinksToJsonText writes the ASCII-only text of rdata2Str;
// ParseLinks reads a JSON array of link objects (nullopt for anything else,
// or when an element lacks "title", "url" or "type" as strings); only the
// first kMaxRelatedLinks elements are read and kept, the rest are ignored.
[[nodiscard]] QString LinksToJsonText(const QList<TWP_Link>& links);
[[nodiscard]] std::optional<QList<TWP_Link>> ParseLinks(const QString& text,
                                                        QString* problem = nullptr);

} // namespace zarvelo
