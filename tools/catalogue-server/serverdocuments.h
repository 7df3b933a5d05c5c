#pragma once

// The documents the reference server answers, built from its catalogue: the
// catalogue JSON (category list; catalogue, OEM and partner list shapes), the
// INI configuration pages and skin description, and small HTML pages.
//
// JSON bodies are pure ASCII: every character outside it is written as a
// \u escape, which is how text reaches the viewer intact. INI pages and HTML
// are UTF-8.
//
// Thread contract: const after construction; any number of threads may build
// documents at once.

#include "tools/catalogue-server/servercatalogue.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarvelo::server {

// Query parameters as the HTTP layer decoded them (UTF-8 values).
using QueryParams = std::multimap<std::string, std::string>;

// The partner whose lists and pages this server plays.
inline constexpr char kPartnerName[] = "vexa77";

// Error numbers of the catalogue API ("errno").
enum ApiError {
    kBadParameter = 1001,
    kUnknownCategory = 1002,
    kNoListChosen = 1003,
    kTwoListsChosen = 1004,
};

class ServerDocuments {
public:
    // base: "http://host:port", the prefix of every address in the documents.
    ServerDocuments(const ServerCatalogue& catalogue, QString base);

    [[nodiscard]] std::string categoryList() const;
    // "/api/wallpaper": one of recommend, cid (+ tag), keywords, color, layila
    // or id, with start and count; an error document for bad parameters.
    [[nodiscard]] std::string wallpaperList(const QueryParams& query) const;
    // The partner's recommendation list, in the OEM shape.
    [[nodiscard]] std::string oemList(const QueryParams& query) const;

    // "/set/wpsets.html", and the partner's own page and a channel's page.
    [[nodiscard]] QByteArray generalPage() const;
    [[nodiscard]] QByteArray partnerPage(const QString& channel) const;
    // "/srvsetting.html": one section per skin file.
    [[nodiscard]] QByteArray skinDescription() const;
    // The tool buttons the pages announce, whose skin files this server has.
    [[nodiscard]] static QStringList toolNames();

    // HTML pages. gallery(): a category's thumbnails (nullopt for an unknown
    // one), or the recommended ones with categoryId 0.
    [[nodiscard]] std::optional<QByteArray> gallery(int categoryId) const;
    [[nodiscard]] QByteArray partnerHome() const;
    [[nodiscard]] std::optional<QByteArray> partnerItem(int id) const;
    [[nodiscard]] QByteArray statisticsPage() const;
    [[nodiscard]] QByteArray feedbackPage() const;
    [[nodiscard]] QByteArray clockPage() const;
    [[nodiscard]] QByteArray indexPage() const;

    // The address of a picture variant ("<base>/wallpapers/<code>/<name>").
    [[nodiscard]] QString pictureUrl(const QString& code, const ServerWallpaper& w) const;
    // The "url" of a list record: the whole picture ("__85"), or for an
    // album's cover record its cover-sized variant.
    [[nodiscard]] QString recordUrl(const ServerWallpaper& w) const;
    // The partner's address of a picture, to which "_W_H" asks for a size.
    [[nodiscard]] QString partnerPictureUrl(const ServerWallpaper& w) const;

private:
    // The one record of "id=N" (none for an id the catalogue lacks); nullopt
    // when the id is not a number.
    [[nodiscard]] std::optional<std::vector<const ServerWallpaper*>>
    singleRecord(const std::string& idText) const;
    QByteArray htmlPage(const QString& title, const QString& body) const;
    QString thumbGrid(const std::vector<const ServerWallpaper*>& list, bool partnerLinks) const;

    const ServerCatalogue& catalogue_;
    QString base_;
};

// A JSON error document.
[[nodiscard]] std::string ApiErrorDocument(int number, const QString& message);

} // namespace zarvelo::server
