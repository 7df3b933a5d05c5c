/*
 * Maps the size codes in picture addresses ("W_H_Q" or "origin") to the size and fit of the image
 * to serve, and renders that image. ParseSizeCode reads a code, and OfferedVariant checks it
 * against the fixed thumbnail boxes or against the resolutions OfferedResolutions offers for a
 * picture, then chooses a fit. MakeVariant scales and crops the image to match, and SizeCodeText
 * writes a code back in the same form.
 */
#include "tools/catalogue-server/sizecode.h"

#include <algorithm>
#include <array>

namespace zarvelo::server {

namespace {

// The fixed thumbnail boxes the viewer asks for, with their qualities.
constexpr std::array<SizeCode, 5> kThumbCodes{{
    {205, 115, 100, false},
    {422, 242, 100, false},
    {880, 510, 70, false},
    {79, 58, 100, false},
    {158, 158, 100, false},
}};

// The only quality accepted for desktop-sized requests; thumbnails carry their own quality in
// kThumbCodes.
constexpr int kWallpaperQuality = 85;

// Standard desktop sizes, in the order the viewer lists them.
constexpr std::array<QSize, 14> kStandardSizes{{
    {1024, 768},
    {1152, 864},
    {1280, 768},
    {1280, 720},
    {1280, 960},
    {1280, 800},
    {1280, 1024},
    {1366, 768},
    {1360, 768},
    {1440, 900},
    {1600, 900},
    {1680, 1050},
    {1920, 1080},
    {1920, 1200},
}};

// A code part: empty is 0; otherwise one to five decimal digits.
std::optional<int> ParsePart(QStringView part) {
    // Empty parts are allowed so a code can leave one side or both unset, as in "1280__85" or
    // "__85"; the five-digit cap keeps every value at or below 99999.
    if (part.isEmpty()) {
        return 0;
    }
    if (part.size() > 5) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString SizeText(int w, int h) {
    return QStringLiteral("%1_%2").arg(w).arg(h);
}

} // namespace

std::optional<SizeCode> ParseSizeCode(QStringView text) {
    if (text == QLatin1String("origin")) {
        return SizeCode{0, 0, 0, true};
    }
    const auto parts = text.split(QLatin1Char('_'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto w = ParsePart(parts[0]);
    const auto h = ParsePart(parts[1]);
    const auto q = ParsePart(parts[2]);
    // Quality 0 is refused, so "1920_1080_" and "1920_1080_0" both fail, while width and height
    // may still be 0.
    if (!w || !h || !q || *q == 0) {
        return std::nullopt;
    }
    return SizeCode{*w, *h, *q, false};
}

QString SizeCodeText(const SizeCode& code) {
    if (code.origin) {
        return QStringLiteral("origin");
    }
    // Zero parts are printed empty, the reverse of ParsePart, so {0, 0, 85} becomes "__85".
    const auto part = [](int v) { return v > 0 ? QString::number(v) : QString(); };
    return part(code.width) + QLatin1Char('_') + part(code.height) + QLatin1Char('_') +
           part(code.quality);
}

QStringList OfferedResolutions(QSize original, const QList<QSize>& own) {
    QStringList list;
    if (original.isEmpty()) {
        return list;
    }
    // Sizes given in own replace the computed list entirely, the original's own size included.
    if (!own.isEmpty()) {
        for (const QSize s : own) {
            list << SizeText(s.width(), s.height());
        }
        return list;
    }
    list << SizeText(original.width(), original.height());
    // Example: a 1366x768 original gives 1366_768, then 1024_768, 1280_768, 1280_720 and 1360_768.
    for (const QSize s : kStandardSizes) {
        if (s.width() <= original.width() && s.height() <= original.height() && s != original) {
            list << SizeText(s.width(), s.height());
        }
    }
    return list;
}

std::optional<VariantSize> OfferedVariant(const SizeCode& code, QSize original,
                                          const QList<QSize>& own) {
    if (original.isEmpty()) {
        return std::nullopt;
    }
    if (code.origin) {
        return VariantSize{original, VariantFit::Original};
    }
    for (const SizeCode& thumb : kThumbCodes) {
        // A thumbnail box matches only with its own quality: 205_115_100 is a box, while
        // 205_115_85 falls through to the wallpaper rules.
        if (code == thumb) {
            return VariantSize{QSize(code.width, code.height), VariantFit::Fill};
        }
    }
    if (code.quality != kWallpaperQuality) {
        return std::nullopt;
    }
    if (code.width == 0 && code.height == 0) {
        return VariantSize{original, VariantFit::Original};
    }
    const QStringList offered = OfferedResolutions(original, own);
    // With both sides given, the pair must be an offered size, and asking for the original's own
    // size is served unscaled.
    if (code.width > 0 && code.height > 0) {
        if (!offered.contains(SizeText(code.width, code.height))) {
            return std::nullopt;
        }
        if (QSize(code.width, code.height) == original) {
            return VariantSize{original, VariantFit::Original};
        }
        return VariantSize{QSize(code.width, code.height), VariantFit::Fill};
    }
    // One side given: it must be a side of an offered size; the other follows.
    const bool byWidth = code.width > 0;
    const QString side = QString::number(byWidth ? code.width : code.height);
    const bool found = std::any_of(offered.cbegin(), offered.cend(), [&](const QString& s) {
        return s.section(QLatin1Char('_'), byWidth ? 0 : 1, byWidth ? 0 : 1) == side;
    });
    if (!found) {
        return std::nullopt;
    }
    const qint64 w = original.width();
    const qint64 h = original.height();
    // The early return on an empty original makes w and h positive. Rounding to nearest in 64-bit
    // avoids overflow: 1920x1080 with width 1280 gives (1280*1080+960)/1920 = 720, and expandedTo
    // keeps a very thin result from being 0 pixels.
    const QSize size = byWidth ? QSize(code.width, int((code.width * h + w / 2) / w))
                               : QSize(int((code.height * w + h / 2) / h), code.height);
    return VariantSize{size.expandedTo(QSize(1, 1)), VariantFit::KeepAspect};
}

QImage MakeVariant(const QImage& original, const VariantSize& variant) {
    switch (variant.fit) {
    case VariantFit::Original:
        return original;
    case VariantFit::KeepAspect:
        // The size already keeps the aspect ratio, so ignoring it here only absorbs rounding.
        return original.scaled(variant.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case VariantFit::Fill: {
        // Scaled to cover the box, then the centre is cut out: a 4:3 picture for 205x115 comes out
        // 205 wide and about 153 high, so y is about 19 and both edges are trimmed evenly.
        const QImage covered =
            original.scaled(variant.size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const int x = (covered.width() - variant.size.width()) / 2;
        const int y = (covered.height() - variant.size.height()) / 2;
        return covered.copy(x, y, variant.size.width(), variant.size.height());
    }
    }
    // Reached only for a fit value outside the three listed cases, and gives a null image.
    return {};
}

} // namespace zarvelo::server
