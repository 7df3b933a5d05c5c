#pragma once

// Address and separated-list text helpers: free functions without state, safe
// on any thread. Positions are 1-based (0 = not found); comparisons are
// case-sensitive unless said otherwise.

#include <QString>
#include <QStringList>

namespace zarvelo {

// Position of the last occurrence of sub in text, 0 when there is none (or
// when sub is longer than text).
[[nodiscard]] int LastPos(const QString& sub, const QString& text);

// The pieces of text between separators: n separators give n+1 pieces, empty
// pieces kept, an empty text gives one empty piece. An empty separator gives
// the whole text as the one piece.
[[nodiscard]] QStringList SplitText(const QString& text, const QString& separator);
// Piece number index (from 0) of SplitText; empty when there is no such piece.
[[nodiscard]] QString SplitItem(const QString& text, const QString& separator, int index);
// Piece number index counted from the end (0 = last); empty when there is none.
[[nodiscard]] QString SplitItemFromEnd(const QString& text, const QString& separator, int index);

// Form encoding of a query value over its UTF-8 bytes: letters, digits and
// @ * . _ - $ ! ' ( ) stay, a blank becomes '+', every other byte %XX.
[[nodiscard]] QString EncodeURL(const QString& text);

// The relative local path of an address: the text behind the first "://",
// ':' replaced by '_' (the port joins the host's folder name), split into
// folders at '/'. No segment can leave the folder the path is joined to:
// "." and ".." become "%2E" and "%2E%2E", an empty segment becomes "%", and
// '%', '\' and control characters are written %XX, so distinct segments stay
// distinct and one address always gives the same path.
[[nodiscard]] QString UrlToPath(const QString& address);

// Appends "?" + query (after a file name ending in .html/.htm/.php/.asp or a
// final '/') or "/?" + query; an address that already has a query is answered
// unchanged.
[[nodiscard]] QString AddUrlParams(const QString& address, const QString& query);

// The file name of an address: the piece after the last '/', query dropped.
[[nodiscard]] QString UrlFileName(const QString& address);
// The address up to and including its last '/', query dropped; the text as it
// is when no '/' remains.
[[nodiscard]] QString UrlBasePath(const QString& address);

} // namespace zarvelo
