#pragma once

// Draws the pictures of the default skin: a light, flat look on white with
// the accent colour #3EA6FF.
//
// Thread contract: GUI thread only (needs the Qt Gui application for fonts).

#include "ui/skin/skinfiles.h"

#include <QImage>
#include <QString>

class QTranslator;

namespace zarvelo {

// The whole strip of one skin file (StateCount × state width wide); a null
// image for a name the painter does not know.
[[nodiscard]] QImage DrawSkinPicture(const TSkinFileInfo& info);

// Writes every file of kSkinFiles into dir (created when missing). Returns
// the names that could not be drawn or written; empty on success.
[[nodiscard]] QStringList WriteDefaultSkin(const QString& dir);
// Writes into dir the pictures that the translation draws differently (the
// ones with text): a skin's language folder, consulted before the skin's own
// pictures. Answers the files that could not be written.
[[nodiscard]] QStringList WriteSkinTranslation(const QString& dir, QTranslator& translator);

} // namespace zarvelo
