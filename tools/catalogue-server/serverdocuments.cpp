/*
 * Builds every reply body of the reference catalogue server from a read-only ServerCatalogue: JSON
 * list and error documents, INI-style settings pages for the viewer, and small HTML pages. Each
 * public method reads the catalogue through select(), category() or wallpaper() and formats the
 * result, and keeps no state between calls beyond the catalogue reference and the base address.
 * JSON replies go through Dump and carry errno and errmsg, with ApiErrorDocument producing the
 * failure shape. List requests are checked first (selector, paging, then the selector's own value)
 * and only then cut to a page by PageOf. Every HTML page is wrapped by htmlPage, and thumbGrid
 * supplies the thumbnail figures.
 */
#include "tools/catalogue-server/serverdocuments.h"

#include "tools/catalogue-server/colourclass.h"
#include "tools/catalogue-server/rng.h"
#include "tools/catalogue-server/sizecode.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <span>
#include <utility>
#include <variant>

namespace zarvelo::server {

namespace {

// The partner page's "设为桌面壁纸" button. It asks through the browser
// extension when the extension is there (the page's side of its messages),
// through the old plug-in where a browser still loads it, and otherwise
// follows the zarvelo://wallpaper/<id> link, which asks the user in a window
// of the viewer's. The path taken is written to the button's data-path.
QString SetWallpaperPart(int id) {
    // Built once per process; each call works on a copy and fills in the id, so the shared text is
    // never changed.
    static const QString script =
        QStringLiteral(R"(<p><button id="zv-set" type="button">设为桌面壁纸</button>
<a id="zv-link" href="zarvelo://wallpaper/@ID@">用 Zarvelo 打开</a>
<span id="zv-status" role="status" aria-live="polite"></span></p>
<script>
(function () {
  "use strict";
  var id = "@ID@", CHANNEL = "zarvelo-pagehook", MIME = "application/x-npkvex-WallpaperCtrl-plugin";
  var button = document.getElementById("zv-set"), status = document.getElementById("zv-status");
  var extension = document.documentElement.hasAttribute("data-zarvelo-pagehook");
  var seq = 0, waiting = {};
  var errors = {
    origin: "这个网站还没有被允许设置壁纸。",
    "bad-id": "壁纸编号不正确。",
    busy: "请求太频繁，请稍后再试。",
    "no-service": "无法启动 Zarvelo 后台服务。",
    "no-host": "Zarvelo 扩展找不到本机的 Zarvelo 程序。"
  };
  window.addEventListener("message", function (event) {
    var data = event.data;
    if (event.source !== window || !data || data.channel !== CHANNEL) return;
    if (data.kind === "ready") extension = true;
    if (data.kind === "reply" && waiting[data.seq]) {
      var done = waiting[data.seq];
      delete waiting[data.seq];
      done(data);
    }
  });
  window.postMessage({channel: CHANNEL, kind: "hello"}, location.origin);
  function plugin() {
    var type = navigator.mimeTypes && navigator.mimeTypes[MIME];
    if (!type || !type.enabledPlugin) return null;
    var object = document.getElementById("zv-plugin");
    if (!object) {
      object = document.createElement("embed");
      object.id = "zv-plugin";
      object.type = MIME;
      object.width = 0;
      object.height = 0;
      document.body.appendChild(object);
    }
    return object.SetWP ? object : null;
  }
  button.addEventListener("click", function () {
    if (extension) {
      button.setAttribute("data-path", "extension");
      status.textContent = "正在请求 Zarvelo…";
      seq += 1;
      waiting[seq] = function (reply) {
        status.textContent = reply.ok ? "已请求 Zarvelo 把它设为桌面壁纸。"
                                      : (errors[reply.error] || "没有设置成功（" + reply.error + "）。");
        button.setAttribute("data-result", reply.ok ? "ok" : reply.error);
      };
      window.postMessage({channel: CHANNEL, kind: "request", seq: seq, call: "setWallpaper", id: id},
                         location.origin);
      return;
    }
    var object = plugin();
    if (object) {
      button.setAttribute("data-path", "plugin");
      object.SetWP(id, "vexa77");
      status.textContent = "已请求 Zarvelo 把它设为桌面壁纸。";
      return;
    }
    button.setAttribute("data-path", "link");
    status.textContent = "请在 Zarvelo 的窗口中确认。";
    location.href = "zarvelo://wallpaper/" + id;
  });
})();
</script>)");
    // @ID@ appears twice, in the link's href and in the script's id variable, and both get the
    // same decimal number; because the value comes from an int, no HTML or script escaping is
    // needed.
    return QString(script).replace(QStringLiteral("@ID@"), QString::number(id));
}

using nlohmann::json;

// Upper bound for count in ParsePage; a larger count is rejected, not clamped.
constexpr int kMaxCount = 100;
// Page size used when a request has no count parameter.
constexpr int kDefaultCount = 10;

std::string Dump(const json& doc) {
    return doc.dump(-1, ' ', true);
}

std::string U8(const QString& s) {
    // toStdString yields UTF-8, which is the encoding nlohmann::json expects for its strings.
    return s.toStdString();
}

// Returns a pointer into the map rather than a copy, or null when the key is absent; when a key
// repeats, the value used is the one std::multimap::find lands on.
const std::string* Param(const QueryParams& q, const char* key) {
    const auto it = q.find(key);
    return it == q.end() ? nullptr : &it->second;
}

// A plain decimal number (an optional '-' and up to nine digits).
std::optional<int> ParseInt(const std::string& text) {
    // digits leaves out a leading '-', so "-" gives 0 and "-12" gives 2; the nine-digit cap keeps
    // the value below 1e9, so the loop cannot overflow int.
    const std::size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
    if (digits == 0 || digits > 9) {
        return std::nullopt;
    }
    int value = 0;
    // Starts after the sign, if there is one; any other non-digit, including '+', a space or a
    // second '-', rejects the whole text.
    for (std::size_t i = text.size() - digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    // Example: "-042" has 3 digits, builds 42 and returns -42.
    return text.starts_with('-') ? -value : value;
}

// Paging window for list requests; the defaults apply to whichever of start and count the request
// leaves out.
struct Page {
    int start = 0;
    int count = kDefaultCount;
};

// start and count of a list request, or the name of the bad one.
std::variant<Page, const char*> ParsePage(const QueryParams& q) {
    Page page;
    // start may be anything from 0 up to 999999999; a start past the end of the list is accepted
    // and gives an empty page.
    if (const auto* s = Param(q, "start")) {
        const auto v = ParseInt(*s);
        if (!v || *v < 0) {
            return "start";
        }
        page.start = *v;
    }
    if (const auto* c = Param(q, "count")) {
        const auto v = ParseInt(*c);
        // count must be 1 to kMaxCount, so count=0 or count=101 returns "count".
        if (!v || *v < 1 || *v > kMaxCount) {
            return "count";
        }
        page.count = *v;
    }
    return page;
}

// The records of one page of a list.
std::span<const ServerWallpaper* const> PageOf(const std::vector<const ServerWallpaper*>& all,
                                               Page p) {
    // Both values are clamped to the list size: start=50 on a list of 20 gives first 20 and count
    // 0, an empty span. The span points into all, so all must outlive it.
    const std::size_t first = std::min(all.size(), std::size_t(p.start));
    const std::size_t count = std::min(all.size() - first, std::size_t(p.count));
    return {all.data() + first, count};
}

std::string BadParameter(const char* name) {
    // Every parameter error shares kBadParameter; only the message names which parameter failed.
    return ApiErrorDocument(kBadParameter, QStringLiteral("参数无效：") + QLatin1String(name));
}

QString Html(const QString& text) {
    // Escapes &, <, > and double quotes, so the text can go into HTML content or a double-quoted
    // attribute.
    return text.toHtmlEscaped();
}

} // namespace

std::string ApiErrorDocument(int number, const QString& message) {
    // Uses the same errno and errmsg keys as the success documents, so a client can check errno
    // first.
    return Dump(json{{"errno", number}, {"errmsg", U8(message)}});
}

ServerDocuments::ServerDocuments(const ServerCatalogue& catalogue, QString base)
    : catalogue_(catalogue), base_(std::move(base)) {}

QString ServerDocuments::pictureUrl(const QString& code, const ServerWallpaper& w) const {
    return base_ + QStringLiteral("/wallpapers/") + code + QLatin1Char('/') + w.name;
}

QString ServerDocuments::recordUrl(const ServerWallpaper& w) const {
    // The list's big cell shows an album's cover at 422x242: that size, not
    // the whole original.
    return pictureUrl(w.rtag.isEmpty() ? QStringLiteral("__85") : QStringLiteral("422_242_100"), w);
}

QString ServerDocuments::partnerPictureUrl(const ServerWallpaper& w) const {
    // Example: id 7 gives "<base>/partner/vexa77/lp7.jpg".
    return base_ +
           QStringLiteral("/partner/%1/lp%2.jpg").arg(QLatin1String(kPartnerName)).arg(w.id);
}

std::string ServerDocuments::categoryList() const {
    // Every category is sent in one document with no paging, so total is the category count and
    // consume is always 0.
    json list = json::array();
    for (const ServerCategory& c : catalogue_.categories()) {
        json tags = json::array();
        for (const QString& t : c.tags) {
            tags.push_back(json{{"name", U8(t)}});
        }
        // tag is an array of {name} objects, one for each tag string, in the catalogue's order.
        list.push_back(json{{"id", c.id}, {"name", U8(c.name)}, {"order", c.order}, {"tag", tags}});
    }
    return Dump(json{{"errno", 0},
                     {"errmsg", ""},
                     {"total", list.size()},
                     {"consume", 0},
                     {"list", std::move(list)}});
}

std::string ServerDocuments::wallpaperList(const QueryParams& q) const {
    // A list request must carry exactly one of these keys; tag, start and count only modify the
    // chosen list.
    static constexpr const char* kSelectors[] = {"recommend", "cid",    "keywords",
                                                 "color",     "layila", "id"};
    // Counts distinct keys that are present, so the same selector given twice still counts as one.
    const auto chosen = std::count_if(std::begin(kSelectors), std::end(kSelectors),
                                      [&](const char* key) { return q.count(key) > 0; });
    if (chosen == 0) {
        return ApiErrorDocument(kNoListChosen, QStringLiteral("未指定列表"));
    }
    if (chosen > 1) {
        return ApiErrorDocument(kTwoListsChosen, QStringLiteral("列表参数冲突"));
    }
    // Paging is checked before the selector's own value, so a request that is bad in both reports
    // start or count.
    const auto page = ParsePage(q);
    if (const auto* bad = std::get_if<const char*>(&page)) {
        return BadParameter(*bad);
    }
    const Page p = std::get<Page>(page);
    // tag narrows only a category list; combined with any other selector it is an error.
    if (Param(q, "tag") != nullptr && Param(q, "cid") == nullptr) {
        return BadParameter("tag");
    }

    ListFilter filter;
    std::optional<std::vector<const ServerWallpaper*>> single;
    if (const auto* v = Param(q, "id")) {
        // A numeric id the catalogue lacks yields an empty vector, so the reply has total 0 and an
        // empty list rather than an error; only non-numeric text fails.
        single = singleRecord(*v);
        if (!single) {
            return BadParameter("id");
        }
    } else if (const auto* v = Param(q, "recommend")) {
        // Only the exact text "1" is accepted; "true" or "01" are rejected.
        if (*v != "1") {
            return BadParameter("recommend");
        }
        filter.kind = ListFilter::Kind::Recommend;
    } else if (const auto* v = Param(q, "layila")) {
        if (*v != "1") {
            return BadParameter("layila");
        }
        // The partner list answers every page with one record of its own.
        const auto pool = catalogue_.select({ListFilter::Kind::Partner});
        // This reply has no list or total: it is one object with url, resolution, tag and sub_ctg,
        // and when the pool is empty it carries only errno, errmsg and source.
        if (pool.empty()) {
            return Dump(json{{"errno", 0}, {"errmsg", ""}, {"source", kPartnerName}});
        }
        // The generator is seeded from the catalogue seed mixed with start, so different start
        // values seed different generators and count plays no part.
        Rng pick(catalogue_.seed() ^ (quint64(p.start) * 0x9E3779B97F4A7C15ULL + 1));
        // The modulo maps the draw onto the pool, which is non-empty here, so there is no division
        // by zero.
        const ServerWallpaper& w = *pool[std::size_t(pick.next() % pool.size())];
        // A record whose category is missing is still answered, with an empty tag.
        const ServerCategory* cat = catalogue_.category(w.categoryId);
        json sizes = json::array();
        // The resolutions are the "W_H" strings OfferedResolutions returns for the record's size.
        for (const QString& s : OfferedResolutions(w.size)) {
            sizes.push_back(U8(s));
        }
        return Dump(json{{"errno", 0},
                         {"errmsg", ""},
                         {"source", kPartnerName},
                         {"url", U8(partnerPictureUrl(w))},
                         {"resolution", std::move(sizes)},
                         {"tag", U8(cat != nullptr ? cat->name : QString())},
                         {"sub_ctg", U8(w.tag)}});
    } else if (const auto* v = Param(q, "cid")) {
        // cid must be numeric and name an existing category; a numeric but unknown id gets its own
        // error number instead of kBadParameter.
        const auto id = ParseInt(*v);
        if (!id) {
            return BadParameter("cid");
        }
        if (catalogue_.category(*id) == nullptr) {
            return ApiErrorDocument(kUnknownCategory, QStringLiteral("分类不存在"));
        }
        filter.kind = ListFilter::Kind::Category;
        filter.categoryId = *id;
        if (const auto* tag = Param(q, "tag")) {
            // The tag text is passed on verbatim; how it narrows the list is up to
            // ServerCatalogue::select.
            filter.tag = QString::fromStdString(*tag);
        }
    } else if (const auto* v = Param(q, "keywords")) {
        filter.kind = ListFilter::Kind::Keywords;
        // Splitting on runs of whitespace and dropping empty parts turns "  a   b " into [a, b]
        // and turns an all-space value into nothing, which is rejected below.
        filter.words = QString::fromStdString(*v).split(QRegularExpression(QStringLiteral("\\s+")),
                                                        Qt::SkipEmptyParts);
        if (filter.words.isEmpty()) {
            return BadParameter("keywords");
        }
    } else if (const auto* v = Param(q, "color")) {
        const auto mask = ParseInt(*v);
        // The mask must lie from 1 up to one less than ColourValue(kColourCount); 0 or any value
        // from there up is a bad parameter.
        if (!mask || *mask < 1 || *mask >= ColourValue(kColourCount)) {
            return BadParameter("color");
        }
        filter.kind = ListFilter::Kind::Colour;
        filter.colourMask = *mask;
    }

    // Copies the chosen pointers so the id case and the filtered case share one path; total
    // reports the full count, while list holds only the page's slice.
    const auto records = single ? *single : catalogue_.select(filter);
    json list = json::array();
    for (const ServerWallpaper* record : PageOf(records, p)) {
        const ServerWallpaper& w = *record;
        json item{{"id", w.id},
                  {"category_id", w.categoryId},
                  {"url", U8(recordUrl(w))},
                  {"width", w.size.width()},
                  {"height", w.size.height()},
                  {"tag", U8(w.tag)},
                  {"title", U8(w.title)}};
        // rtag and rdata are added only when present, so ordinary records have no such keys at
        // all.
        if (!w.rtag.isEmpty()) {
            item["rtag"] = U8(w.rtag);
        }
        if (!w.links.empty()) {
            json links = json::array();
            for (const ServerLink& l : w.links) {
                links.push_back(json{
                    {"title", U8(l.title)}, {"url", U8(base_ + l.path)}, {"type", U8(l.type)}});
            }
            item["rdata"] = std::move(links);
        }
        list.push_back(std::move(item));
    }
    return Dump(json{{"errno", 0}, {"errmsg", ""}, {"total", records.size()}, {"list", list}});
}

std::optional<std::vector<const ServerWallpaper*>>
ServerDocuments::singleRecord(const std::string& idText) const {
    const auto id = ParseInt(idText);
    if (!id) {
        return std::nullopt;
    }
    std::vector<const ServerWallpaper*> one;
    if (const ServerWallpaper* w = catalogue_.wallpaper(*id)) {
        one.push_back(w);
    }
    return one;
}

std::string ServerDocuments::oemList(const QueryParams& q) const {
    // Only start and count are read; other parameters are ignored, and each item gives two
    // thumbnail addresses and the partner item page that partnerItem serves.
    const auto page = ParsePage(q);
    if (const auto* bad = std::get_if<const char*>(&page)) {
        return BadParameter(*bad);
    }
    const Page p = std::get<Page>(page);
    const auto records = catalogue_.select({ListFilter::Kind::Oem});
    json list = json::array();
    for (const ServerWallpaper* record : PageOf(records, p)) {
        const ServerWallpaper& w = *record;
        list.push_back(json{
            {"205_115", U8(pictureUrl(QStringLiteral("205_115_100"), w))},
            {"422_242", U8(pictureUrl(QStringLiteral("422_242_100"), w))},
            {"url",
             U8(base_ +
                QStringLiteral("/oem/%1/item/%2.html").arg(QLatin1String(kPartnerName)).arg(w.id))},
        });
    }
    return Dump(json{{"errno", 0}, {"errmsg", ""}, {"total", records.size()}, {"list", list}});
}

QStringList ServerDocuments::toolNames() {
    // The Tools_List_Caption, _Hint and _Default lines in generalPage list their values in this
    // same order, and skinDescription writes sections for each name.
    return {QStringLiteral("Pendant"), QStringLiteral("Info"), QStringLiteral("Clock")};
}

QByteArray ServerDocuments::generalPage() const {
    const auto recommended = catalogue_.select({ListFilter::Kind::Recommend});
    // Both texts fall back to empty strings when the catalogue has no recommended record or no
    // category.
    const QString pick = recommended.empty() ? QString() : recommended.front()->title;
    const ServerCategory* first =
        catalogue_.categories().empty() ? nullptr : &catalogue_.categories().front();
    // hot prefers the first category's first tag, then that category's name, and is empty when
    // there are no categories.
    const QString hot = first == nullptr        ? QString()
                        : first->tags.isEmpty() ? first->name
                                                : first->tags.front();
    QString text;
    text += QStringLiteral("; Settings of the viewer, read by it every ten minutes.\n[Main]\n");
    text += QStringLiteral("Url_Srv_Skin=%1/srvsetting.html\n").arg(base_);
    text += QStringLiteral("HtmlKeepMin=300\n");
    text +=
        QStringLiteral("Tools_List_Name=") + toolNames().join(QLatin1Char(',')) + QLatin1Char('\n');
    text += QStringLiteral("Tools_List_Caption=挂件,信息,时钟\n");
    text += QStringLiteral("Tools_List_Hint=桌面挂件,壁纸信息,桌面时钟\n");
    text += QStringLiteral("Tools_List_Default=1,1,0\n");
    text += QStringLiteral("Url_Tools_Clock=%1/tools/clock.html\n").arg(base_);
    text += QStringLiteral("Url_Tools_Clock_Width=240\nUrl_Tools_Clock_Height=120\n");
    text += QStringLiteral("[AList]\nisActivity=1\n");
    text += QStringLiteral("activityText=每日精选：%1\n").arg(pick);
    text += QStringLiteral("activityUrl=%1/gallery/recommend.html\n").arg(base_);
    text += QStringLiteral("isSearchActivity=1\n");
    text += QStringLiteral("searchactivityText=热门：%1\n").arg(hot);
    // With no categories the address ends in /gallery/0.html.
    text += QStringLiteral("searchactivityUrl=%1/gallery/%2.html\n")
                .arg(base_)
                .arg(first != nullptr ? first->id : 0);
    return text.toUtf8();
}

QByteArray ServerDocuments::partnerPage(const QString& channel) const {
    const QString partner = QLatin1String(kPartnerName);
    QString text = QStringLiteral("; Settings of the %1 edition").arg(partner);
    text +=
        channel.isEmpty() ? QStringLiteral(".\n") : QStringLiteral(", channel %1.\n").arg(channel);
    text += QStringLiteral("[Main]\n");
    text += QStringLiteral("OEM_Url_Big=%1/oem/%2/index.html\n").arg(base_, partner);
    // arg(base_, partner) fills only %1 and %2, so both %d stay literal in the output for the
    // viewer to fill with its own start and count.
    text += QStringLiteral("OEM_Url_Recommend=%1/oem/%2/recommend?start=%d&count=%d\n")
                .arg(base_, partner);
    text += QStringLiteral("[AList]\nisActivity=1\n");
    // A non-empty channel appears both in the comment line at the top and in the activity text.
    text += channel.isEmpty() ? QStringLiteral("activityText=合作伙伴精选\n")
                              : QStringLiteral("activityText=%1 渠道精选\n").arg(channel);
    text += QStringLiteral("activityUrl=%1/oem/%2/index.html\n").arg(base_, partner);
    return text.toUtf8();
}

QByteArray ServerDocuments::skinDescription() const {
    QString text = QStringLiteral("; Skin files of the tool buttons.\n");
    // Writes two sections per tool, so the three tool names give six sections.
    for (const QString& name : toolNames()) {
        // The buttons are named by "cid", the logos by "filename".
        text +=
            QStringLiteral("[Btn_%1]\nskin_url=%2/skin/Btn_%1.png\ncid=Btn_%1\n").arg(name, base_);
        text += QStringLiteral("[Logo_%1]\nskin_url=%2/skin/Logo_%1.png\nfilename=Logo_%1\n")
                    .arg(name, base_);
    }
    return text.toUtf8();
}

QByteArray ServerDocuments::htmlPage(const QString& title, const QString& body) const {
    // Only the title is escaped here and used twice; body goes in as it is and must already be
    // HTML, which is why callers escape their own parts.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;background:#f4f4f4;margin:16px}"
                          "figure{display:inline-block;margin:6px;text-align:center}"
                          "figcaption{font-size:12px;color:#444}a{color:#005fff}</style>"
                          "</head>\n<body><h1>%1</h1>\n%2\n</body></html>\n")
        .arg(Html(title), body)
        .toUtf8();
}

QString ServerDocuments::thumbGrid(const std::vector<const ServerWallpaper*>& list,
                                   bool partnerLinks) const {
    QString out;
    for (const ServerWallpaper* w : list) {
        // Partner grids link by id to the partner item page; other grids link straight to the
        // full-size picture.
        const QString target =
            partnerLinks
                ? QStringLiteral("/oem/%1/item/%2.html").arg(QLatin1String(kPartnerName)).arg(w->id)
                : QStringLiteral("/wallpapers/origin/") + w->name;
        // The first arg fills %1 to %3 in one pass, then width and height fill %4 and %5; every
        // thumbnail uses the 205_115_100 code, which OfferedVariant serves as a filled, cropped
        // box.
        out += QStringLiteral("<figure><a href=\"%1\"><img src=\"/wallpapers/205_115_100/%2\" "
                              "width=\"205\" height=\"115\" alt=\"\"></a>"
                              "<figcaption>%3 · %4×%5</figcaption></figure>\n")
                   .arg(Html(target), Html(w->name), Html(w->title))
                   .arg(w->size.width())
                   .arg(w->size.height());
    }
    return out;
}

std::optional<QByteArray> ServerDocuments::gallery(int categoryId) const {
    // 0 is checked before the lookup, so it always means the recommended list, even if some
    // category had id 0.
    if (categoryId == 0) {
        return htmlPage(QStringLiteral("每日精选"),
                        thumbGrid(catalogue_.select({ListFilter::Kind::Recommend}), false));
    }
    const ServerCategory* cat = catalogue_.category(categoryId);
    if (cat == nullptr) {
        return std::nullopt;
    }
    ListFilter filter{ListFilter::Kind::Category};
    filter.categoryId = categoryId;
    return htmlPage(cat->name, thumbGrid(catalogue_.select(filter), false));
}

QByteArray ServerDocuments::partnerHome() const {
    return htmlPage(QStringLiteral("合作伙伴精选"),
                    thumbGrid(catalogue_.select({ListFilter::Kind::Oem}), true));
}

std::optional<QByteArray> ServerDocuments::partnerItem(int id) const {
    const ServerWallpaper* w = catalogue_.wallpaper(id);
    const auto oem = catalogue_.select({ListFilter::Kind::Oem});
    // Only records in the Oem selection have item pages; an existing wallpaper outside it is
    // answered as if the id were unknown.
    if (w == nullptr || std::find(oem.cbegin(), oem.cend(), w) == oem.cend()) {
        return std::nullopt;
    }
    // The large picture uses the 880_510_70 thumbnail code and the size link goes to the original;
    // the wallpaper button and its script follow.
    return htmlPage(w->title,
                    QStringLiteral("<p><img src=\"/wallpapers/880_510_70/%1\" width=\"880\" "
                                   "height=\"510\" alt=\"\"></p><p><a href=\"/wallpapers/"
                                   "origin/%1\">%2×%3</a></p>")
                            .arg(Html(w->name))
                            .arg(w->size.width())
                            .arg(w->size.height()) +
                        SetWallpaperPart(w->id));
}

QByteArray ServerDocuments::statisticsPage() const {
    // Fixed reply that reads nothing from the catalogue.
    return htmlPage(QStringLiteral("Zarvelo"), QStringLiteral("<p>ok</p>"));
}

QByteArray ServerDocuments::feedbackPage() const {
    // The form posts its single field, content, to /api/feedback.
    return htmlPage(QStringLiteral("意见反馈"),
                    QStringLiteral("<form method=\"post\" action=\"/api/feedback\">"
                                   "<textarea name=\"content\" rows=\"8\" cols=\"60\"></textarea>"
                                   "<br><button type=\"submit\">提交</button></form>"));
}

QByteArray ServerDocuments::clockPage() const {
    // The clock updates itself in the browser once a second; the server sends the same page every
    // time.
    return htmlPage(QStringLiteral("时钟"),
                    QStringLiteral("<p id=\"t\"></p><script>setInterval(function(){"
                                   "document.getElementById('t').textContent=new Date()"
                                   ".toLocaleTimeString()},1000)</script>"));
}

QByteArray ServerDocuments::indexPage() const {
    QString body =
        QStringLiteral("<p>Reference catalogue server. %1 categories, %2 wallpapers.</p><ul>")
            .arg(catalogue_.categories().size())
            .arg(catalogue_.wallpapers().size());
    // Sample addresses listed on the index for browsing by hand; they pass through Html, so each &
    // is written as &amp; in the href.
    const char* const links[] = {"/api/category",
                                 "/api/wallpaper?start=0&count=10&recommend=1",
                                 "/api/wallpaper?start=0&count=1&layila=1",
                                 "/set/wpsets.html",
                                 "/set/wpsets_vexa77.html",
                                 "/srvsetting.html",
                                 "/tj/app.html",
                                 "/oem/vexa77/index.html",
                                 "/gallery/recommend.html"};
    for (const char* l : links) {
        body += QStringLiteral("<li><a href=\"%1\">%1</a></li>").arg(Html(QLatin1String(l)));
    }
    body += QStringLiteral("</ul>\n");
    // One link per category to its gallery page, by id, after the fixed list.
    for (const ServerCategory& c : catalogue_.categories()) {
        body += QStringLiteral("<a href=\"/gallery/%1.html\">%2</a> ").arg(c.id).arg(Html(c.name));
    }
    return htmlPage(QStringLiteral("catalogue-server"), body);
}

} // namespace zarvelo::server
