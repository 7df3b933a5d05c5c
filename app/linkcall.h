#pragma once

// The viewer started for a zarvelo: link (the desktop entry handles
// x-scheme-handler/zarvelo and passes the link as the one argument):
//   zarvelo://open              the viewer, as started from the menu
//   zarvelo://wallpaper/<id>    the confirmation window (ui/linkconfirm.h),
//                               nothing else of the viewer
// Parsing is strict, because any page or message may hold a link: the
// scheme and the word are matched without regard to case, the id is a
// catalogue id (suite/wallpaperid.h), one trailing '/' is allowed, and
// nothing else: no query, fragment, user, port, path or address. Anything
// else shows a short message and changes nothing.
//
// Thread contract: the process's main thread.

#include <QString>

#include <optional>

namespace zarvelo {

inline constexpr qsizetype kMaxLinkLength = 64;

struct TZarveloLink {
    enum class Kind { Open, Wallpaper } kind = Kind::Open;
    qint32 id = 0; // for Wallpaper
};

[[nodiscard]] std::optional<TZarveloLink> ParseZarveloLink(const QString& text);

// Runs the program for the link text given on the command line; answers the
// exit code. A QApplication must exist.
int RunLink(const QString& text);

} // namespace zarvelo
