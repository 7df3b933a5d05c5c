/*
 * Turns server response bodies into typed results. Each body is first brought to UTF-8 by
 * DecodeBody: UTF-16LE after an FF FE mark, valid UTF-8 as it stands, anything else as Latin-1.
 * PrepareJsonText then limits nesting depth and replaces unpaired surrogate escapes before
 * nlohmann reads the first JSON value. The response readers fetch keys through Int32At and
 * StringAt, which treat a missing key and a key of another type alike as absent. Absent fields
 * stay nullopt, and WPElement::ApplyTo leaves the matching record fields untouched. Related links
 * exist both as JSON arrays and as text; LinksToJsonText writes the text that ParseLinks reads
 * back.
 */
#include "catalogue/catalogueparse.h"

#include "catalogue/catalogueurls.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>

namespace zarvelo {

namespace {

using nlohmann::json;

// A null problem pointer is allowed; the message is then dropped.
void SetProblem(QString* problem, const QString& text) {
    if (problem != nullptr) {
        *problem = text;
    }
}

// A stateless decoder flags any invalid sequence through hasError after decode; the decoded text
// itself is not needed.
bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The value of four hexadecimal digits at `at`, or -1.
int Hex4(const QByteArray& text, qsizetype at) {
    // Fewer than four bytes left gives -1, as does any non-hex digit. Since -1 is neither a high
    // nor a low surrogate, callers treat such an escape as a plain one.
    if (at + 4 > text.size()) {
        return -1;
    }
    int value = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return -1;
        }
        // For example, "D83D" builds 13·4096 + 8·256 + 3·16 + 13 = 0xD83D.
        value = value * 16 + digit;
    }
    return value;
}

bool IsHighSurrogate(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// One pass over the first JSON value of the UTF-8 text, before the parser
// sees it: nullopt when its arrays and objects nest deeper than
// kMaxJsonDepth; else the text with each \u escape of an unpaired surrogate
// turned into \ufffd (both six bytes, so positions stay). The scan ends where
// the first value ends; what follows is the parser's to ignore.
std::optional<QByteArray> PrepareJsonText(const QByteArray& utf8) {
    QByteArray text = utf8; // shared until the first replacement
    const qsizetype n = text.size();
    int depth = 0;
    bool inString = false;
    qsizetype i = 0;
    while (i < n) {
        const char c = text[i];
        if (inString) {
            if (c == '"') {
                inString = false;
                ++i;
                // A string at top level is a whole value, so its closing quote ends the scan.
                if (depth == 0) {
                    break;
                }
            } else if (c == '\\' && i + 1 < n && text[i + 1] == 'u') {
                const int unit = Hex4(text, i + 2);
                const bool paired = IsHighSurrogate(unit) && i + 7 < n && text[i + 6] == '\\' &&
                                    text[i + 7] == 'u' && IsLowSurrogate(Hex4(text, i + 8));
                if (paired) {
                    i += 12;
                } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
                    text.replace(i + 2, 4, "fffd", 4);
                    i += 6;
                } else {
                    i += 2; // the parser judges the digits
                }
            } else {
                // Any other escape skips the escaped byte too, so "\"" does not end the string.
                i += c == '\\' ? 2 : 1;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth grows on each opening bracket, and the check happens before the parser runs,
            // so an over-deep body is refused without parsing it.
            if (++depth > kMaxJsonDepth) {
                return std::nullopt;
            }
        } else if (c == ']' || c == '}') {
            // Closing the outermost container ends the scan. A stray closing bracket at top level
            // drives depth to -1 and ends it too.
            if (--depth <= 0) {
                break;
            }
        }
        ++i;
    }
    return text;
}

// The first complete JSON value of the UTF-8 text; what follows it is ignored.
std::optional<json> ParseFirstValue(const QByteArray& utf8, QString* problem) {
    const auto text = PrepareJsonText(utf8);
    if (!text) {
        SetProblem(problem, QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth));
        return std::nullopt;
    }
    std::istringstream in(std::string(text->constData(), static_cast<size_t>(text->size())));
    json value;
    try {
        in >> value;
    } catch (const json::exception&) {
        SetProblem(problem, QStringLiteral("not JSON"));
        return std::nullopt;
    }
    return value;
}

std::optional<json> ParseBody(const QByteArray& body, QString* problem) {
    return ParseFirstValue(DecodeBody(body), problem);
}

// get_ref throws unless the value is a string; every caller checks is_string first.
QString ToQString(const json& value) {
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Integer that fits 32 bits; nullopt for a missing key or another type.
std::optional<qint32> Int32At(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    // An unsigned value above INT32_MAX is refused; for example, 3000000000 gives nullopt.
    // Negative numbers take the signed path, and a float such as 1.0 is not an integer, so it
    // counts as absent.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<qint32>::max())) {
            return std::nullopt;
        }
        return static_cast<qint32>(v);
    }
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(v);
}

std::optional<QString> StringAt(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return ToQString(*it);
}

// Only the first kMaxRelatedLinks elements are kept and checked; any later ones are ignored. One
// bad kept element fails the whole list.
std::optional<QList<TWP_Link>> LinksFromJson(const json& value, QString* problem) {
    if (!value.is_array()) {
        SetProblem(problem, QStringLiteral("related links are not a JSON array"));
        return std::nullopt;
    }
    QList<TWP_Link> links;
    const std::size_t kept = std::min(value.size(), std::size_t(kMaxRelatedLinks));
    links.reserve(static_cast<qsizetype>(kept));
    for (std::size_t i = 0; i < kept; ++i) {
        const json& element = value[i];
        if (!element.is_object()) {
            SetProblem(problem, QStringLiteral("a related link is not an object"));
            return std::nullopt;
        }
        auto title = StringAt(element, "title");
        auto url = StringAt(element, "url");
        auto ltype = StringAt(element, "type");
        if (!title || !url || !ltype) {
            SetProblem(problem, QStringLiteral("a related link lacks \"title\", \"url\" or "
                                               "\"type\" as a string"));
            return std::nullopt;
        }
        links.append(TWP_Link{std::move(*title), std::move(*url), std::move(*ltype)});
    }
    return links;
}

// "rdata": an array of link objects, or a string holding such an array's text
// (the empty string empties the links).
std::optional<QList<TWP_Link>> RdataAt(const json& element, QStringList& warnings) {
    // An absent key gives nullopt, so ApplyTo keeps the record's links. A parse failure also gives
    // nullopt plus a warning. Only an empty string yields an empty list, which clears them.
    const auto it = element.find("rdata");
    if (it == element.end()) {
        return std::nullopt;
    }
    QString problem;
    std::optional<QList<TWP_Link>> links;
    if (it->is_string()) {
        const QString text = ToQString(*it);
        if (text.isEmpty()) {
            return QList<TWP_Link>();
        }
        links = ParseLinks(text, &problem);
    } else {
        links = LinksFromJson(*it, &problem);
    }
    if (!links) {
        warnings.append(QStringLiteral("\"rdata\" skipped: ") + problem);
    }
    return links;
}

// A non-object element gives an element with every field absent, which changes nothing in ApplyTo.
// OEM lists read only the two thumbnail names and url.
WPElement ReadElement(const json& element, bool isOEM, QStringList& warnings) {
    WPElement e;
    if (!element.is_object()) {
        return e;
    }
    if (isOEM) {
        e.Img_205_115 = StringAt(element, "205_115");
        e.Img_422_242 = StringAt(element, "422_242");
        e.url = StringAt(element, "url");
        return e;
    }
    e.id = Int32At(element, "id");
    e.category_id = Int32At(element, "category_id");
    e.url = StringAt(element, "url");
    e.Width = Int32At(element, "width");
    e.Height = Int32At(element, "height");
    e.tag = StringAt(element, "tag");
    e.rdata = RdataAt(element, warnings);
    e.rtag = StringAt(element, "rtag");
    return e;
}

} // namespace

// With the FF FE mark, the body is read as little-endian UTF-16 units; an odd final byte is
// dropped by the division. For example, a 7-byte body gives (7 − 2) / 2 = 2 units. toUtf8 joins
// surrogate pairs.
QByteArray DecodeBody(const QByteArray& body) {
    if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
        static_cast<unsigned char>(body[1]) == 0xFE) {
        const qsizetype units = (body.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i) {
            const auto lo = static_cast<unsigned char>(body[2 + 2 * i]);
            const auto hi = static_cast<unsigned char>(body[3 + 2 * i]);
            text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        return text.toUtf8();
    }
    if (IsValidUtf8(body)) {
        return body;
    }
    // Every byte maps to a Latin-1 character, so this fallback always yields text.
    return QString::fromLatin1(body).toUtf8();
}

// Only the fields the response carried overwrite the record, so a partial element updates just
// those.
void WPElement::ApplyTo(TWP_Unit& record) const {
    if (id) {
        record.id = *id;
    }
    if (category_id) {
        record.category_id = *category_id;
    }
    if (url) {
        record.url = *url;
    }
    if (Width) {
        record.Width = *Width;
    }
    if (Height) {
        record.Height = *Height;
    }
    if (tag) {
        record.tag = *tag;
    }
    if (rdata) {
        record.rdata = *rdata;
    }
    if (rtag) {
        record.rtag = *rtag;
    }
    if (Img_205_115) {
        record.Img_205_115 = *Img_205_115;
    }
    if (Img_422_242) {
        record.Img_422_242 = *Img_422_242;
    }
}

// The checks run in order: empty body, JSON parse, object, then an integer "errno". A nonzero
// errno returns at once with only errnum and errmsg set. Otherwise a string "source" selects the
// Partner shape, and its absence selects the List shape, which requires "total".
std::optional<WallpaperResponse> ParseWallpaperResponse(const QByteArray& body, bool isOEM,
                                                        QString* problem) {
    if (body.isEmpty()) {
        SetProblem(problem, QStringLiteral("empty body"));
        return std::nullopt;
    }
    const auto doc = ParseBody(body, problem);
    if (!doc) {
        return std::nullopt;
    }
    if (!doc->is_object()) {
        SetProblem(problem, QStringLiteral("body is not a JSON object"));
        return std::nullopt;
    }
    WallpaperResponse r;
    const auto errnum = Int32At(*doc, "errno");
    if (!errnum) {
        SetProblem(problem, QStringLiteral("\"errno\" missing or not an integer"));
        return std::nullopt;
    }
    r.errnum = *errnum;
    r.errmsg = StringAt(*doc, "errmsg");
    if (r.errnum != 0) {
        return r;
    }
    // "source" of another type counts as absent, as every optional key does.
    if (auto source = StringAt(*doc, "source")) {
        r.shape = WallpaperResponse::Shape::Partner;
        r.source = std::move(*source);
        // True when source equals PartnerVexa77, ignoring case.
        r.partnerAccepted = r.source.compare(PartnerVexa77, Qt::CaseInsensitive) == 0;
        r.url = StringAt(*doc, "url").value_or(QString());
        const auto res = doc->find("resolution");
        if (res != doc->end()) {
            // A string resolution is used as it stands, and an array is kept as its JSON text; any
            // other type leaves resolutions empty.
            if (res->is_string()) {
                r.resolutions = ToQString(*res);
            } else if (res->is_array()) {
                r.resolutions = QString::fromStdString(res->dump());
            }
        }
        r.tag = StringAt(*doc, "tag").value_or(QString());
        // For example, tag "nature" with sub_ctg "sea" gives "nature sea"; without a tag the
        // result is " sea".
        if (const auto sub = StringAt(*doc, "sub_ctg")) {
            r.tag += QLatin1Char(' ') + *sub;
        }
        return r;
    }
    r.shape = WallpaperResponse::Shape::List;
    const auto total = Int32At(*doc, "total");
    if (!total) {
        SetProblem(problem, QStringLiteral("\"total\" missing or not an integer"));
        return std::nullopt;
    }
    r.total = *total;
    const auto list = doc->find("list");
    // A missing or non-array "list" still succeeds, with listIsArray false and no elements.
    r.listIsArray = list != doc->end() && list->is_array();
    if (r.listIsArray) {
        r.elements.reserve(list->size());
        for (const auto& element : *list) {
            r.elements.push_back(ReadElement(element, isOEM, r.warnings));
        }
    }
    return r;
}

// Unlike the wallpaper reader, this one does not check for an empty body: the parser throws on it,
// and it reports "not JSON". Both errno and errmsg are required, while total and consume are
// optional.
std::optional<CategoryResponse> ParseCategoryResponse(const QByteArray& body, QString* problem) {
    const auto doc = ParseBody(body, problem);
    if (!doc) {
        return std::nullopt;
    }
    if (!doc->is_object()) {
        SetProblem(problem, QStringLiteral("body is not a JSON object"));
        return std::nullopt;
    }
    const auto errnum = Int32At(*doc, "errno");
    auto errmsg = StringAt(*doc, "errmsg");
    if (!errnum || !errmsg) {
        SetProblem(problem,
                   QStringLiteral("\"errno\" or \"errmsg\" missing or of another JSON type"));
        return std::nullopt;
    }
    CategoryResponse r;
    r.errnum = *errnum;
    r.errmsg = std::move(*errmsg);
    if (r.errnum != 0) {
        return r;
    }
    r.total = Int32At(*doc, "total");
    r.consume = Int32At(*doc, "consume");
    const auto list = doc->find("list");
    if (list == doc->end() || !list->is_array()) {
        return r;
    }
    for (const auto& element : *list) {
        // A non-object element counts as lacking every key, so it fails the whole response.
        const auto id = element.is_object() ? Int32At(element, "id") : std::nullopt;
        auto name = element.is_object() ? StringAt(element, "name") : std::nullopt;
        const auto order = element.is_object() ? Int32At(element, "order") : std::nullopt;
        if (!id || !name || !order) {
            SetProblem(problem, QStringLiteral("a category lacks \"id\", \"name\" or \"order\""));
            return std::nullopt;
        }
        CategoryItem item{*id, std::move(*name), *order, QString()};
        const auto tags = element.find("tag");
        // Tag names are joined by commas; for example, [{"name":"a"},{"name":"b"}] gives "a,b". A
        // "tag" that is not an array is ignored.
        if (tags != element.end() && tags->is_array()) {
            for (const auto& t : *tags) {
                const auto tagName = t.is_object() ? StringAt(t, "name") : std::nullopt;
                if (!tagName) {
                    SetProblem(problem, QStringLiteral("a category tag lacks \"name\""));
                    return std::nullopt;
                }
                if (!item.tag.isEmpty()) {
                    item.tag += QLatin1Char(',');
                }
                item.tag += *tagName;
            }
        }
        r.items.push_back(std::move(item));
    }
    return r;
}

QString LinksToJsonText(const QList<TWP_Link>& links) {
    if (links.isEmpty()) {
        return QString();
    }
    static constexpr char hex[] = "0123456789abcdef";
    QString out;
    const auto put = [&out](const QString& value) {
        out += QLatin1Char('"');
        for (const QChar qc : value) {
            const char16_t c = qc.unicode();
            switch (c) {
            case u'"':
                out += QLatin1String("\\\"");
                break;
            case u'\\':
                out += QLatin1String("\\\\");
                break;
            case u'/':
                out += QLatin1String("\\/");
                break;
            case u'\b':
                out += QLatin1String("\\b");
                break;
            case u'\t':
                out += QLatin1String("\\t");
                break;
            case u'\n':
                out += QLatin1String("\\n");
                break;
            case u'\f':
                out += QLatin1String("\\f");
                break;
            case u'\r':
                out += QLatin1String("\\r");
                break;
            default:
                if (c < 32 || c > 127) {
                    out += QLatin1String("\\u");
                    out += QLatin1Char(hex[(c >> 12) & 0xF]);
                    out += QLatin1Char(hex[(c >> 8) & 0xF]);
                    out += QLatin1Char(hex[(c >> 4) & 0xF]);
                    out += QLatin1Char(hex[c & 0xF]);
                } else {
                    out += qc;
                }
            }
        }
        out += QLatin1Char('"');
    };
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char(',');
        }
        out += QLatin1String("{\"title\":");
        put(links[i].title);
        out += QLatin1String(",\"url\":");
        put(links[i].url);
        out += QLatin1String(",\"type\":");
        put(links[i].ltype);
        out += QLatin1Char('}');
    }
    out += QLatin1Char(']');
    return out;
}

// The text goes through the same first-value parse as response bodies. Only parse problems get the
// "related links: " prefix; errors from LinksFromJson are passed on as they are.
std::optional<QList<TWP_Link>> ParseLinks(const QString& text, QString* problem) {
    QString why;
    const auto doc = ParseFirstValue(text.toUtf8(), &why);
    if (!doc) {
        SetProblem(problem, QStringLiteral("related links: ") + why);
        return std::nullopt;
    }
    return LinksFromJson(*doc, problem);
}

} // namespace zarvelo
