#pragma once

// Where the server's catalogue comes from. A source hands out the catalogue
// as an immutable snapshot: a request takes one and reads it for as long as
// it needs, while the source may have made a newer one (a source that follows
// folders on disk makes a new snapshot when they change).
//
// Sources: the generated demo catalogue (demo art, the same for the same
// seed), a folder of pictures (read once at start), and the wallpapers of
// this machine (localcatalogue.h).
//
// Thread contract: prepare() once, before any other call, from one thread;
// afterwards snapshot() from any number of threads at once.

#include "tools/catalogue-server/servercatalogue.h"

#include <QString>

#include <memory>

namespace zarvelo::server {

using CatalogueSnapshot = std::shared_ptr<const ServerCatalogue>;

class CatalogueSource {
public:
    virtual ~CatalogueSource() = default;
    CatalogueSource(const CatalogueSource&) = delete;
    CatalogueSource& operator=(const CatalogueSource&) = delete;

    // Makes the first catalogue; false with a reason when there is none.
    [[nodiscard]] virtual bool prepare(QString* error) = 0;
    // The catalogue as it is now (never null after a successful prepare()).
    [[nodiscard]] virtual CatalogueSnapshot snapshot() = 0;

protected:
    CatalogueSource() = default;
};

// The demo catalogue: `count` wallpapers painted from `seed`. The data
// folder keeps the time it was first made (the documents' Last-Modified) and
// the pictures made for it; another seed or size starts the folder afresh.
class DemoSource final : public CatalogueSource {
public:
    DemoSource(QString dataDir, quint64 seed, int count);
    [[nodiscard]] bool prepare(QString* error) override;
    [[nodiscard]] CatalogueSnapshot snapshot() override { return catalogue_; }

private:
    QString dataDir_;
    quint64 seed_;
    int count_;
    CatalogueSnapshot catalogue_;
};

// The pictures of one folder (ServerCatalogue::FromFolder), read at start.
class FolderSource final : public CatalogueSource {
public:
    explicit FolderSource(QString folder);
    [[nodiscard]] bool prepare(QString* error) override;
    [[nodiscard]] CatalogueSnapshot snapshot() override { return catalogue_; }

private:
    QString folder_;
    CatalogueSnapshot catalogue_;
};

} // namespace zarvelo::server
