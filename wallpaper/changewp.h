#pragma once

// Setting a catalogue wallpaper as the desktop background. ChangeWPCur returns
// at once; a worker downloads the picture variant chosen for the screen and
// prepares the desktop copy (decoding and converting off the GUI thread); the
// steps that touch the desktop, the settings file and the suite run on the
// GUI thread while the worker waits:
//   1. when the desktop already shows our copy and [Main] CurWP holds the
//      record's wallpaper key, nothing is done;
//   2. otherwise the copy is applied, and only when the desktop took it is
//      the key written to CurWP and snWallpaperChanged announced with the id.
// Each call has its own worker; several may download at once. The end of each
// call is signalled by WallpaperEvents::changeFinished.
//
// Thread contract: ChangeWPCur is called on the GUI thread.

#include "catalogue/wpunit.h"

namespace zarvelo {

void ChangeWPCur(const TWP_UnitPtr& record);

// A picture file of the user's own as wallpaper: the copy or conversion on a
// worker, the apply on the GUI thread; WallpaperEvents::fileApplied tells
// whether the desktop took it. CurWP is not touched and nothing is announced
// (the caller announces snWallpaperChanged with -1 when it took).
void SetPictureFileAsWallpaper(const QString& file);

} // namespace zarvelo
