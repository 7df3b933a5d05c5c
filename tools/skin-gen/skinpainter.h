#pragma once

// Draws the pictures of the default skin: a light, flat look on white with
// the accent colour #3EA6FF.
//
// Thread contract: GUI thread only (needs the Qt Gui application for fonts).

#include "ui/skin/skinfiles.h"

#include <QImage>
#include <QString>

namespace zarvelo {

// The whole strip of one skin file (StateCount × state width wide); a null
// image for a name the painter does not know.
[[nodiscard]] QImage DrawSkinPicture(const TSkinFileInfo& info);

// Writes every file of kSkinFiles into dir (created when missing). Returns
// the names that could not be drawn or written; empty on success.
[[nodiscard]] QStringList WriteDefaultSkin(const QString& dir);

} // namespace zarvelo
