/*
 * Builds catalogue server addresses: FormatTemplate fills "%d" and "%s" placeholders from a list
 * of variant arguments, CatalogueUrl puts the server's base address in front, and GetSizedUrl
 * joins a size code with the picture name that GetUrlTail takes from a record's url. The OEM
 * recommendation address is one process-wide string in a function-local static, read and written
 * only under its mutex, so threads setting and reading it never share a half-written QString.
 */
#include "catalogue/catalogueurls.h"

#include "catalogue/wpunit.h"
#include "settings/servers.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <mutex>

namespace zarvelo {

namespace {

struct OEMState {
    std::mutex lock;
    QString urlRecommend;
};

OEMState& OEM() {
    static OEMState state;
    return state;
}

} // namespace

QString FormatTemplate(QStringView tmpl, std::initializer_list<UrlArg> args) {
    QString out;
    out.reserve(tmpl.size() + 32);
    // One cursor over the arguments, moved on only when a placeholder uses one.
    auto next = args.begin();
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl[i];
        // A '%' at the very end has no kind character after it, so it is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= tmpl.size()) {
            out += c;
            continue;
        }
        const QChar kind = tmpl[i + 1];
        if (kind == QLatin1Char('%')) {
            out += c;
            ++i;
        } else if ((kind == QLatin1Char('d') || kind == QLatin1Char('s')) && next != args.end()) {
            // The argument's type decides the output, not the placeholder letter: "%s" with the
            // integer 5 writes "5".
            if (const auto* n = std::get_if<qint64>(&*next)) {
                out += QString::number(*n);
            } else {
                out += std::get<QString>(*next);
            }
            ++next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString CatalogueUrl(QStringView tmpl, std::initializer_list<UrlArg> args) {
    return CatalogueServer() + FormatTemplate(tmpl, args);
}

void SetOEMUrlRecommend(const QString& url) {
    auto& s = OEM();
    std::lock_guard guard(s.lock);
    s.urlRecommend = url;
}

QString OEMUrlRecommend() {
    auto& s = OEM();
    std::lock_guard guard(s.lock);
    return s.urlRecommend;
}

QString GetUrlTail(const TWP_Unit& record) {
    // For ".../__85/abc.jpg" this yields "abc.jpg".
    const qsizetype pos = record.url.indexOf(UrlTailMark);
    if (pos >= 0) {
        return record.url.mid(pos + UrlTailMark.size());
    }
    // An album's cover record carries a cover-sized address
    // (".../wallpapers/422_242_100/<name>"): the name follows its size code.
    static const QRegularExpression kSized(QStringLiteral("/wallpapers/\\d*_\\d*_\\d+/"));
    const QRegularExpressionMatch m = kSized.match(record.url);
    return m.hasMatch() ? record.url.mid(m.capturedEnd()) : QString();
}

QString GetSizedUrl(const TWP_Unit& record, int width, int height) {
    // Partner records add "_<width>_<height>" to their own url rather than using the catalogue
    // scheme.
    if (record.source == PartnerVexa77) {
        return record.url + QLatin1Char('_') + QString::number(width) + QLatin1Char('_') +
               QString::number(height);
    }
    // A size of 0 leaves its side empty: width 1920 and height 0 give "1920_".
    QString code = (width > 0 ? QString::number(width) : QString()) + QLatin1Char('_') +
                   (height > 0 ? QString::number(height) : QString());
    // Asking for the record's own size, such as 1920x1080 for a 1920x1080 record, turns the code
    // into "__85", which yields the UrlTailMark form of the address.
    if (code == QString::number(record.Width) + QLatin1Char('_') + QString::number(record.Height)) {
        code = QStringLiteral("_");
    }
    code += QLatin1String("_85");
    return CatalogueUrl(UrlSized, {code, GetUrlTail(record)});
}

QString ColorName(int index) {
    // Checked before the cast, so a negative index cannot wrap into a huge array position.
    if (index < 0 || index >= ColorCount) {
        return {};
    }
    return QCoreApplication::translate("Colour", ColorNames[static_cast<std::size_t>(index)]);
}

} // namespace zarvelo
