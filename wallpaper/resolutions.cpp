/*
 * Turns a record's `resolutions` text into sizes and back. FillResolutions builds a JSON list from
 * the standard sizes when the text is empty. OfferedSizes parses JSON or comma text into distinct
 * positive sizes, and SizeChoiceOrder ranks those sizes for a screen by aspect group.
 * DropSizeToken cuts one size back out of the text. No function keeps state between calls.
 */
#include "wallpaper/resolutions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zarvelo {

namespace {
// A plain decimal integer (optional sign, digits only), else nullopt.
std::optional<int32_t> PlainInt(const QString& text) {
    // Text with surrounding whitespace or a leading '+' is rejected after toInt, so " 12" and
    // "+12" give nullopt. "-3" gives -3, which OfferedSizes then drops as not positive. A value
    // outside int range leaves ok false.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || text.trimmed() != text || text.startsWith(QLatin1Char('+'))) {
        return std::nullopt;
    }
    return value;
}

// Only a whole JSON array counts; other text gives nullopt, so callers fall back to comma text.
// Non-string elements become empty strings through toString.
std::optional<QStringList> JsonStrings(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray()) {
        return std::nullopt;
    }
    QStringList out;
    for (const auto& v : doc.array()) {
        out << v.toString();
    }
    return out;
}
} // namespace

// A non-empty text is returned as given, unchecked. For 1300 × 800 the kept sizes are 1024_768,
// 1280_768, 1280_720 and 1280_800, and the own size goes in front:
// ["1300_800","1024_768","1280_768","1280_720","1280_800"]. A zero size keeps nothing and gives
// ["0_0"], which OfferedSizes drops.
QString FillResolutions(const QString& resolutions, int32_t width, int32_t height) {
    if (!resolutions.isEmpty()) {
        return resolutions;
    }
    QStringList kept;
    for (const QString& entry : QString::fromLatin1(kStdSizes).split(QLatin1Char(','))) {
        const int w = entry.section(QLatin1Char('_'), 0, 0).toInt();
        const int h = entry.section(QLatin1Char('_'), 1, 1).toInt();
        if (w <= width && h <= height) {
            kept << QLatin1Char('"') + entry + QLatin1Char('"');
        }
    }
    QString text = kept.join(QLatin1Char(','));
    const QString own = QStringLiteral("%1_%2").arg(width).arg(height);
    if (!text.contains(own)) {
        text = QLatin1Char('"') + own + QLatin1Char('"') +
               (text.isEmpty() ? QString() : QStringLiteral(",") + text);
    }
    return QLatin1Char('[') + text + QLatin1Char(']');
}

// Only the first kMaxResolutionEntries entries are examined, and invalid ones count towards that
// limit. " 1920_1080 " gives 1920 × 1080; "1920_1080_85" and "1920x1080" are skipped. A repeat
// keeps the position of its first occurrence.
std::vector<QSize> OfferedSizes(const QString& resolutions) {
    QStringList entries;
    if (const auto strings = JsonStrings(resolutions)) {
        entries = *strings;
    } else {
        entries = resolutions.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    std::vector<QSize> sizes;
    const qsizetype n = std::min<qsizetype>(entries.size(), kMaxResolutionEntries);
    for (qsizetype i = 0; i < n; ++i) {
        const QStringList pieces = entries[i].trimmed().split(QLatin1Char('_'));
        const auto w = pieces.size() == 2 ? PlainInt(pieces[0]) : std::nullopt;
        const auto h = pieces.size() == 2 ? PlainInt(pieces[1]) : std::nullopt;
        if (!w || !h || *w <= 0 || *h <= 0) {
            continue;
        }
        const QSize size(*w, *h);
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
            sizes.push_back(size);
        }
    }
    return sizes;
}

namespace {
// How far apart two aspect ratios are, as a fraction of their own scale.
double AspectDistance(QSize a, QSize b) {
    const double ra = static_cast<double>(a.width()) / a.height();
    const double rb = static_cast<double>(b.width()) / b.height();
    return std::abs(std::log(ra / rb));
}

// The 64-bit product keeps the area of any two int sides from overflowing.
qint64 Area(QSize s) {
    return static_cast<qint64>(s.width()) * s.height();
}

bool Covers(QSize size, QSize screen) {
    return size.width() >= screen.width() && size.height() >= screen.height();
}

// Smaller area first, then the narrower.
bool Smaller(QSize a, QSize b) {
    return Area(a) != Area(b) ? Area(a) < Area(b) : a.width() < b.width();
}
} // namespace

// With an empty screen, the reversed comparator sorts largest first, and stable_sort keeps text
// order among equal sizes. Otherwise each round removes at least its nearest size, so the loop
// ends. For screen 1920 × 1080 and offered 1280_800, 1920_1080, 2560_1440 and 1366_768, the order
// is 1920 × 1080, 2560 × 1440, 1366 × 768, then 1280 × 800.
std::vector<QSize> SizeChoiceOrder(QSize screen, const std::vector<QSize>& offered) {
    std::vector<QSize> order;
    if (screen.isEmpty()) {
        order = offered;
        std::stable_sort(order.begin(), order.end(),
                         [](QSize a, QSize b) { return Smaller(b, a); });
        return order;
    }
    std::vector<QSize> left = offered;
    order.reserve(left.size());
    while (!left.empty()) {
        // On equal distances, min_element keeps the first size in list order.
        const QSize nearest = *std::min_element(left.begin(), left.end(), [&](QSize a, QSize b) {
            return AspectDistance(a, screen) < AspectDistance(b, screen);
        });
        std::vector<QSize> covering;
        std::vector<QSize> smaller;
        std::vector<QSize> rest;
        for (const QSize s : left) {
            // A size is grouped by its distance to the nearest size, not to the screen.
            if (AspectDistance(s, nearest) > kSameAspect) {
                rest.push_back(s);
            } else {
                (Covers(s, screen) ? covering : smaller).push_back(s);
            }
        }
        std::stable_sort(covering.begin(), covering.end(), Smaller);
        std::stable_sort(smaller.begin(), smaller.end(),
                         [](QSize a, QSize b) { return Smaller(b, a); });
        order.insert(order.end(), covering.begin(), covering.end());
        order.insert(order.end(), smaller.begin(), smaller.end());
        left = std::move(rest);
    }
    return order;
}

// A JSON array loses every entry equal to the token and is written back as compact JSON. Plain
// text loses only the first match plus one character: "1024_768,1280_800" becomes "1280_800",
// while removing "1280_800" leaves "1024_768,", whose empty tail OfferedSizes skips.
QString DropSizeToken(const QString& resolutions, const QString& token) {
    if (token.isEmpty()) {
        return resolutions;
    }
    if (const auto strings = JsonStrings(resolutions)) {
        QJsonArray kept;
        for (const QString& s : *strings) {
            if (s != token) {
                kept.append(s);
            }
        }
        return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    }
    QString text = resolutions;
    const qsizetype at = text.indexOf(token);
    if (at >= 0) {
        text.remove(at, token.size() + 1);
    }
    return text;
}

} // namespace zarvelo
