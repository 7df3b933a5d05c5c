#pragma once

// The catalogue as a static tree for a web server: every list page the viewer
// asks for, every picture variant the lists offer, the configuration pages,
// skin files and HTML pages, with an nginx configuration that maps the
// viewer's query addresses onto the files. What the tree does not hold
// (keyword search, the start-up and statistics logs, feedback, list pages of
// other sizes, partner sizes) the configuration sends on to catalogue-server
// instances over the same catalogue.
//
// Layout of the export folder:
//   www/                 the document root: the addresses' paths as files,
//                        list pages under www/lists/ (see StaticListPath)
//   nginx/zarvelo-catalogue.conf
//                        map, upstream and server blocks for nginx's http
//                        context (conf.d/)
//   .zarvelo-export      marks a folder this command may write over again
//
// File times are the catalogue's time for documents and each picture's time
// for pictures, so the web server's Last-Modified and ETag stay the same from
// one export of the same catalogue to the next.
//
// Thread contract: ExportCatalogue runs on the calling thread and uses worker
// threads of its own for the pictures; it returns after they ended.

#include "tools/catalogue-server/picturestore.h"
#include "tools/catalogue-server/servercatalogue.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zarvelo::server {

struct ExportOptions {
    QString dir;       // the export folder; made, or a previous export in it replaced
    QString publicUrl; // the address clients reach the web server at (the documents' links)
    // catalogue-server instances ("host:port") answering what the tree lacks.
    QStringList upstreams{QStringLiteral("127.0.0.1:8737")};
    QString listen = QStringLiteral("443"); // nginx "listen" address
    QString serverName = QStringLiteral("_");
    QString tlsCertificate; // PEM files; TLS when both are set
    QString tlsKey;
    bool http2 = true; // offered over TLS
    int threads = 0;   // picture workers; 0: one per processor
};

struct ExportResult {
    int documents = 0; // files other than pictures
    int pictures = 0;
};

// Writes the export; nullopt with a reason in *error on failure. The
// pictures come from (and are made in) `store`, the server's picture cache,
// and are linked into the tree where the file system allows.
[[nodiscard]] std::optional<ExportResult> ExportCatalogue(const ServerCatalogue& catalogue,
                                                          PictureStore& store,
                                                          const ExportOptions& options,
                                                          QString* error);

// The list page counts the export writes (the viewer's page sizes).
inline constexpr int kExportPageCounts[] = {10, 15};

// The nginx configuration text for an export whose document root is `root`.
[[nodiscard]] QString NginxConfiguration(const ServerCatalogue& catalogue, const QString& root,
                                         const ExportOptions& options);

} // namespace zarvelo::server
