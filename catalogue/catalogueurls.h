#pragma once

// Addresses of the catalogue server: the request templates, the colour filter
// table, the picture address scheme and the template formatter.
//
// Thread contract: every function here may be called from any thread. The
// OEM recommendation address is a process-wide value guarded by a lock.

#include <QString>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <variant>

namespace zarvelo {

class TWP_Unit;

// Request templates; "%d" takes a decimal integer and "%s" a text. Each is
// prefixed with the catalogue server's base address (CatalogueUrl).
inline constexpr QStringView UrlCategory = u"/api/category";
inline constexpr QStringView UrlRecommend = u"/api/wallpaper?start=%d&count=%d&recommend=1";
inline constexpr QStringView UrlCategoryPage = u"/api/wallpaper?cid=%d&start=%d&count=%d";
inline constexpr QStringView UrlCategoryTagPage = u"/api/wallpaper?cid=%d&start=%d&count=%d&tag=%s";
inline constexpr QStringView UrlKeywords = u"/api/wallpaper?start=%d&count=%d&keywords=%s";
inline constexpr QStringView UrlColour = u"/api/wallpaper?color=%s&start=%d&count=%d";
inline constexpr QStringView UrlLayila = u"/api/wallpaper?start=%d&count=%d&layila=1";
inline constexpr QStringView UrlFeedback = u"/api/feedback";

// Picture templates: the picture name, or for UrlSized a size code and the name.
inline constexpr QStringView UrlThumb205 = u"/wallpapers/205_115_100/%s";
inline constexpr QStringView UrlThumb422 = u"/wallpapers/422_242_100/%s";
inline constexpr QStringView UrlView880 = u"/wallpapers/880_510_70/%s";
inline constexpr QStringView UrlThumb79 = u"/wallpapers/79_58_100/%s";
inline constexpr QStringView UrlThumb158 = u"/wallpapers/158_158_100/%s";
inline constexpr QStringView UrlOrigin = u"/wallpapers/origin/%s";
inline constexpr QStringView UrlSized = u"/wallpapers/%s/%s";

// The picture name of a catalogue record follows this mark in its url.
inline constexpr QStringView UrlTailMark = u"/__85/";

// The partner source whose single records the list loader accepts.
inline constexpr QStringView PartnerVexa77 = u"vexa77";

// Colour filter: the value sent as color=, the swatch colour and the name.
inline constexpr int ColorCount = 12;
inline constexpr std::array<QStringView, ColorCount> ColorValues = {
    u"1", u"2", u"4", u"8", u"16", u"32", u"64", u"128", u"256", u"512", u"1024", u"2048"};
inline constexpr std::array<QStringView, ColorCount> ColorHexes = {
    u"#E11C12", u"#FF6C00", u"#FFC000", u"#56A913", u"#8A1DD2", u"#D93DBC",
    u"#00B7C9", u"#005FFF", u"#74340C", u"#FFFFFF", u"#000000", u"#808080"};
// The names as written (translated by ColorName).
inline constexpr std::array<const char*, ColorCount> ColorNames = {
    QT_TRANSLATE_NOOP("Colour", "红"), QT_TRANSLATE_NOOP("Colour", "橙"),
    QT_TRANSLATE_NOOP("Colour", "黄"), QT_TRANSLATE_NOOP("Colour", "绿"),
    QT_TRANSLATE_NOOP("Colour", "紫"), QT_TRANSLATE_NOOP("Colour", "紫红"),
    QT_TRANSLATE_NOOP("Colour", "青"), QT_TRANSLATE_NOOP("Colour", "蓝"),
    QT_TRANSLATE_NOOP("Colour", "褐"), QT_TRANSLATE_NOOP("Colour", "白"),
    QT_TRANSLATE_NOOP("Colour", "黑"), QT_TRANSLATE_NOOP("Colour", "灰")};
// The name of colour `index` in the user's language; empty out of range.
[[nodiscard]] QString ColorName(int index);

using UrlArg = std::variant<qint64, QString>;

// Fills a template: each "%d" and "%s" takes the next argument (an integer in
// decimal, a text as it is), "%%" gives "%". A placeholder without an argument
// left, and any other '%', stay as they are: templates that come from a
// server cannot make this read past its arguments.
[[nodiscard]] QString FormatTemplate(QStringView tmpl, std::initializer_list<UrlArg> args);

// The catalogue server's base address followed by the filled template.
[[nodiscard]] QString CatalogueUrl(QStringView tmpl, std::initializer_list<UrlArg> args = {});

// The OEM recommendation address ("OEM_Url_Recommend" of the server-supplied
// settings): a complete address whose two "%d" take start and count. Empty
// when none is configured. Set by the code that reads the server settings.
void SetOEMUrlRecommend(const QString& url);
[[nodiscard]] QString OEMUrlRecommend();

// The part of the record's url after the first UrlTailMark, else after the
// first "/wallpapers/<size code>/" (an album cover's address); empty when the
// url has neither.
[[nodiscard]] QString GetUrlTail(const TWP_Unit& record);
// The address of the record's picture at the given size (0 = left open).
[[nodiscard]] QString GetSizedUrl(const TWP_Unit& record, int width, int height);

} // namespace zarvelo
