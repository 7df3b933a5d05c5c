#include "wallpaper/resolutions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace zarvelo {

namespace {
// A plain decimal integer (optional sign, digits only), else nullopt.
std::optional<int32_t> PlainInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || text.trimmed() != text || text.startsWith(QLatin1Char('+'))) {
        return std::nullopt;
    }
    return value;
}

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

QString GetScreenAspect(QSize screen) {
    if (screen.height() <= 0) {
        return QStringLiteral("4x3");
    }
    // The quotient is 64-bit; the bounds are extended values, so that a ratio
    // of exactly 1.7 in decimal (1360 × 800) lies below the bound 1.7.
    const double r = static_cast<double>(screen.width()) / screen.height();
    const long double x = r;
    if (x > 1.0L && x < 1.3L) {
        return QStringLiteral("5x4");
    }
    if (x > 1.2L && x < 1.5L) {
        return QStringLiteral("4x3");
    }
    if (x > 1.4L && x < 1.7L) {
        return QStringLiteral("16x10");
    }
    if (x > 1.6L && x < 2.0L) {
        return QStringLiteral("16x9");
    }
    return QStringLiteral("4x3");
}

QSize StdSize(const QString& aspect, int screenWidth) {
    const int w = screenWidth;
    if (aspect == QLatin1String("5x4")) {
        return {1280, 1024};
    }
    if (aspect == QLatin1String("16x10")) {
        return w > 1680   ? QSize(1920, 1200)
               : w > 1440 ? QSize(1680, 1050)
               : w > 1280 ? QSize(1440, 900)
                          : QSize(1280, 800);
    }
    if (aspect == QLatin1String("16x9")) {
        return w > 1600   ? QSize(1920, 1080)
               : w > 1366 ? QSize(1600, 900)
               : w > 1280 ? QSize(1366, 768)
                          : QSize(1280, 720);
    }
    return w > 1152 ? QSize(1280, 960) : w > 1024 ? QSize(1152, 864) : QSize(1024, 768);
}

double RoundScale(int32_t w, int32_t h) {
    if (h == 0) {
        return 0;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const long double hundredths = std::nearbyintl(static_cast<long double>(w) / h * 100.0L);
    return static_cast<double>(hundredths / 100.0L);
}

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

int AddScale(std::vector<TResolutions>& groups, double scale) {
    if (groups.empty() || groups.back().Scale != scale) {
        groups.push_back(TResolutions{{}, scale});
        return static_cast<int>(groups.size()) - 1;
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].Scale == scale) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(groups.size()) - 1;
}

std::vector<TResolutions> ParseResolutions(const QString& text) {
    std::vector<TResolutions> groups;
    const auto strings = JsonStrings(text);
    if (!strings) {
        return groups;
    }
    // Insertion by the width text: each entry goes before the first entry
    // whose width text is not smaller, or at the end when there is none. The
    // list is thus ascending by width text, and among equal widths a later
    // entry stands before an earlier one: a sort on (width text, position
    // from the end). An entry equal to one already there has its width and is
    // inserted, never appended, so no entry is lost as a duplicate.
    struct Entry {
        QStringView width;
        qsizetype position;
        const QString* text;
    };
    const qsizetype n = std::min<qsizetype>(strings->size(), kMaxResolutionEntries);
    std::vector<Entry> sorted;
    sorted.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QString& s = strings->at(i);
        const qsizetype underscore = s.indexOf(QLatin1Char('_'));
        sorted.push_back({QStringView(s).left(underscore < 0 ? s.size() : underscore), i, &s});
    }
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        const int order = a.width.compare(b.width);
        return order != 0 ? order < 0 : a.position > b.position;
    });
    // The first group of each scale, for AddScale's rule without its scan.
    std::map<double, int> firstOfScale;
    for (const Entry& e : sorted) {
        const QStringList pieces = e.text->split(QLatin1Char('_'));
        const auto w = pieces.size() >= 2 ? PlainInt(pieces[0]) : std::nullopt;
        const auto h = pieces.size() >= 2 ? PlainInt(pieces[1]) : std::nullopt;
        if (!w || !h || *h <= 0) {
            continue;
        }
        const double scale = RoundScale(*w, *h);
        int g = 0;
        if (groups.empty() || groups.back().Scale != scale) {
            groups.push_back(TResolutions{{}, scale});
            g = static_cast<int>(groups.size()) - 1;
            firstOfScale.try_emplace(scale, g);
        } else {
            g = firstOfScale.at(scale);
        }
        groups[static_cast<size_t>(g)].Items.push_back({*w, *h});
    }
    return groups;
}

std::optional<QSize> ChooseResolution(const QString& resolutions, QSize screen) {
    const int w = screen.width();
    const int h = screen.height();
    if (resolutions.isEmpty()) {
        return std::nullopt;
    }
    if (resolutions.contains(QStringLiteral("%1_%2").arg(w).arg(h))) {
        return QSize(w, h);
    }
    if (!resolutions.contains(QLatin1Char(','))) {
        const QStringList pieces = resolutions.split(QLatin1Char('_'));
        return QSize(PlainInt(pieces.value(0)).value_or(0), PlainInt(pieces.value(1)).value_or(0));
    }
    const std::vector<TResolutions> groups = ParseResolutions(resolutions);
    if (groups.empty()) {
        return std::nullopt;
    }
    const double s = RoundScale(w, h);
    const TResolutions* found = nullptr;
    for (const auto& g : groups) {
        if (g.Scale == s) {
            found = &g;
            break;
        }
    }
    if (found == nullptr) {
        for (const auto& g : groups) {
            if (s - 1.0 < g.Scale && g.Scale < s + 1.0) {
                found = &g;
                break;
            }
        }
    }
    if (found == nullptr) {
        const TResolution last = groups.back().Items.back();
        return QSize(last.X, last.Y);
    }
    const auto& items = found->Items;
    for (size_t j = 0; j < items.size(); ++j) {
        if (w > items[j].X || (j + 1 < items.size() && w > items[j + 1].X)) {
            return QSize(items[j].X, items[j].Y);
        }
    }
    return QSize(items.back().X, items.back().Y);
}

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
