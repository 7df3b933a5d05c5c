// The sized-address helpers under outside `resolutions` texts: every size
// read is one the text lists, grouped under its own scale; the size chosen
// for a screen is one of them; dropping a size token leaves every other
// entry; the filled-in list for a picture holds its own size and only sizes
// that fit inside it.
//
// Input: two bytes of screen width, two of height, a size token (up to
// 0x01), then the text.

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "wallpaper/resolutions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

using namespace zarvelo;

std::optional<QStringList> JsonStringArray(const QString& text) {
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

void CheckParse(const QString& text, QSize screen) {
    const std::vector<TResolutions> groups = ParseResolutions(text);
    size_t items = 0;
    for (const TResolutions& g : groups) {
        FUZZ_CHECK(!g.Items.empty());
        for (const TResolution& r : g.Items) {
            FUZZ_CHECK(r.Y > 0);
            FUZZ_CHECK(RoundScale(r.X, r.Y) == g.Scale);
            ++items;
        }
    }
    if (groups.empty()) {
        return;
    }
    const auto entries = JsonStringArray(text);
    FUZZ_CHECK(entries.has_value());
    FUZZ_CHECK(items <= size_t(entries->size()));

    const auto chosen = ChooseResolution(text, screen);
    FUZZ_CHECK(chosen.has_value());
    if (*chosen == screen || !text.contains(QLatin1Char(','))) {
        return;
    }
    const bool listed = std::any_of(groups.begin(), groups.end(), [&](const TResolutions& g) {
        return std::any_of(g.Items.begin(), g.Items.end(),
                           [&](const TResolution& r) { return QSize(r.X, r.Y) == *chosen; });
    });
    FUZZ_CHECK(listed);
}

void CheckDrop(const QString& text, const QString& token) {
    const QString dropped = DropSizeToken(text, token);
    const auto before = JsonStringArray(text);
    if (token.isEmpty() || !before) {
        FUZZ_CHECK(dropped.size() <= text.size());
        return;
    }
    const auto after = JsonStringArray(dropped);
    FUZZ_CHECK(after.has_value());
    QStringList expected = *before;
    expected.removeAll(token);
    FUZZ_CHECK(*after == expected);
}

void CheckFill(int w, int h) {
    const auto entries = JsonStringArray(FillResolutions(QString(), w, h));
    FUZZ_CHECK(entries.has_value());
    const QString own = QStringLiteral("%1_%2").arg(w).arg(h);
    FUZZ_CHECK(entries->contains(own));
    for (const QString& e : *entries) {
        const QStringList p = e.split(QLatin1Char('_'));
        FUZZ_CHECK(p.size() == 2);
        FUZZ_CHECK(e == own || (p[0].toInt() <= w && p[1].toInt() <= h));
    }
    FUZZ_CHECK(FillResolutions(own, w, h) == own);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const int w = int(in.number(2));
    const int h = int(in.number(2));
    const QString token = QString::fromUtf8(in.piece());
    const QString text = QString::fromUtf8(in.rest());
    CheckParse(text, QSize(w, h));
    CheckDrop(text, token);
    CheckFill(w, h);
    (void)StdSize(GetScreenAspect(QSize(w, h)), w);
    return 0;
}
