#pragma once

// Setting a catalogue wallpaper as the desktop background. ChangeWPCur returns
// at once; a worker downloads the picture variant chosen for the screen,
// prepares the desktop copy (decoding and converting) and, holding the
// desktop lock (wallpaper/desktopwallpaper.h) for the whole step:
//   1. when the desktop already shows our copy, [Main] CurWP holds the
//      record's wallpaper key and, with a copy per screen, the copies were
//      made for the same screens, nothing is done;
//   2. otherwise it applies the copy (the desktop's helper programs run on
//      the worker), and only when the desktop took it does the GUI thread
//      write the key to CurWP and announce snWallpaperChanged with the id,
//      while the worker waits.
// Each call has its own worker; several may download and convert at once,
// their check-and-apply steps run one after the other, so the same record
// set twice at once is applied and announced once. The end of each call is
// signalled by WallpaperEvents::changeFinished.
//
// With several screens, the screens are read on the GUI thread when the call
// is made and the worker applies the picture on each of them
// (SetDesktopWallpaperOnScreens); a screen plugged in or out since the last
// apply is thus followed at the next one.
//
// Thread contract: ChangeWPCur and SetPictureFileAsWallpaper are called on
// the GUI thread.

#include "catalogue/wpunit.h"

#include <vector>

namespace zarvelo {

void ChangeWPCur(const TWP_UnitPtr& record);
// Each screen its own record: records[i] on screen i, the first record on
// screens past the end of the list and on those whose picture cannot be
// obtained. The first record is the one recorded in CurWP, announced and
// named by changeFinished; its picture must be obtained. A desktop that
// shows one picture everywhere gets the first record only.
void ChangeWPCurOnScreens(const std::vector<TWP_UnitPtr>& records);

// A picture file of the user's own as wallpaper: the copy or conversion and
// the apply on a worker; WallpaperEvents::fileApplied (GUI thread) tells
// whether the desktop took it. CurWP is not touched and nothing is announced
// (the caller announces snWallpaperChanged with -1 when it took).
void SetPictureFileAsWallpaper(const QString& file);

} // namespace zarvelo
