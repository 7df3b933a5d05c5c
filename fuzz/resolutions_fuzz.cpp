// The sized-address helpers under outside `resolutions` texts: every size
// read is positive and read once; the order of choice for a screen holds each
// of them once and starts with the smallest covering size of its aspect; dropping a size token
// leaves every other entry; the filled-in list for a picture holds its own size and only sizes that
// fit inside it.
//
// Input: two bytes of screen width, two of height, a size token (up to
// 0x01), then the text.

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "wallpaper/resolutions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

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

void CheckOrder(const QString& text, QSize screen) {
    const std::vector<QSize> offered = OfferedSizes(text);
    FUZZ_CHECK(offered.size() <= size_t(kMaxResolutionEntries));
    for (const QSize s : offered) {
        FUZZ_CHECK(s.width() > 0 && s.height() > 0);
        FUZZ_CHECK(std::count(offered.begin(), offered.end(), s) == 1);
    }
    const std::vector<QSize> order = SizeChoiceOrder(screen, offered);
    FUZZ_CHECK(order.size() == offered.size());
    FUZZ_CHECK(std::is_permutation(order.begin(), order.end(), offered.begin()));
    // A size of the first's aspect that covers the screen is never passed
    // over for a larger one.
    if (!order.empty() && order.front().width() >= screen.width() &&
        order.front().height() >= screen.height()) {
        const double first = double(order.front().width()) / order.front().height();
        for (const QSize s : offered) {
            const double aspect = double(s.width()) / s.height();
            if (std::abs(std::log(aspect / first)) < 1e-9 && s.width() >= screen.width() &&
                s.height() >= screen.height()) {
                FUZZ_CHECK(qint64(s.width()) * s.height() >=
                           qint64(order.front().width()) * order.front().height());
            }
        }
    }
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
    CheckOrder(text, QSize(w, h));
    CheckDrop(text, token);
    CheckFill(w, h);
    return 0;
}
