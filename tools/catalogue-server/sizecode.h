#pragma once

// Picture size codes of the address scheme "/wallpapers/<code>/<name>" and the
// variants a picture offers. Pure functions; safe from any thread.
//
// A code is width "_" height "_" quality with a part left empty when it is 0
// ("205_115_100", "1920_1080_85", "1280__85", "__85"), or "origin".

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace zarvelo::server {

struct SizeCode {
    int width = 0;
    int height = 0;
    int quality = 0;
    bool origin = false;

    friend bool operator==(const SizeCode&, const SizeCode&) = default;
};

// Reads a size code; nullopt for anything that is not one.
[[nodiscard]] std::optional<SizeCode> ParseSizeCode(QStringView text);
// The code as it appears in an address.
[[nodiscard]] QString SizeCodeText(const SizeCode& code);

// How a variant is cut from its original.
enum class VariantFit {
    Fill,       // exactly the asked box: scaled to cover it, the overflow cropped evenly
    KeepAspect, // one side given, the other follows the picture's aspect
    Original,   // the original's own pixels
};

struct VariantSize {
    QSize size;
    VariantFit fit = VariantFit::Original;
};

// The sizes a wallpaper of this original size offers, as "W_H" texts: its own
// size first, then each standard desktop size that fits inside it. A
// wallpaper that comes in sizes of its own (`own`, largest first) offers
// exactly those.
[[nodiscard]] QStringList OfferedResolutions(QSize original, const QList<QSize>& own = {});

// The pixel size of the variant a code asks of a picture, or nullopt when the
// picture does not offer it: the fixed thumbnail boxes are offered by every
// picture; a wallpaper size only when it is one of OfferedResolutions (or, with
// one side left empty, when that side is one of theirs); quality 85 for sizes,
// "__85" for the whole picture.
[[nodiscard]] std::optional<VariantSize> OfferedVariant(const SizeCode& code, QSize original,
                                                        const QList<QSize>& own = {});

// The variant's pixels from the original, with smooth scaling.
[[nodiscard]] QImage MakeVariant(const QImage& original, const VariantSize& variant);

} // namespace zarvelo::server
