#pragma once

// The main window's size, position and maximised state between starts, in
// the viewer's own settings file "Viewer.ini" in the data folder (section
// [Window]; not Config.dat, whose keys the suite's programs share).
//
// A stored place is taken back only where it still makes sense: a window
// whose caption band is not on any of the screens there are now (a monitor
// was removed, the resolution changed) is centred on the primary screen;
// the size is never below the window's minimum nor above the screen's
// available room.
//
// Thread contract: the file functions on any thread (IniFile); PlaceOnScreens
// is pure.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace zarvelo {

struct TWindowPlacement {
    QRect Normal; // the window's frame when not maximised
    bool Maximized = false;
    friend bool operator==(const TWindowPlacement&, const TWindowPlacement&) = default;
};

[[nodiscard]] QString DefaultWindowPlacementFile();
// nullopt when nothing usable is stored.
[[nodiscard]] std::optional<TWindowPlacement> ReadWindowPlacement(const QString& file);
bool WriteWindowPlacement(const QString& file, const TWindowPlacement& placement);

// The rectangle for a stored normal frame on the screens of now (available
// geometries; primary: the primary screen's).
[[nodiscard]] QRect PlaceOnScreens(const QRect& stored, QSize minimum, const QList<QRect>& screens,
                                   const QRect& primary);

} // namespace zarvelo
