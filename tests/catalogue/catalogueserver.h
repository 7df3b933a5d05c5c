#pragma once

// A catalogue server for tests: a real HTTP server on loopback answering
// "/api/wallpaper", "/api/category" and "/oem" with canned documents, and
// pointed at as the viewer's catalogue server.
//
// Thread contract: the set-up methods may be called between requests; the
// handlers run on the server's threads.

#include "tests/support/httptestserver.h"

#include <QString>

#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace zarvelo::test {

// A wallpaper page: records start+1 ... of a list of `total` records.
[[nodiscard]] std::string PageBody(int start, int count, int total);

class CatalogueTestServer {
public:
    CatalogueTestServer();

    // Makes this server the catalogue server of the settings.
    void UseAsCatalogue() const;
    [[nodiscard]] QString url(const QString& path) const { return server_->url(path); }

    // "/api/wallpaper" answers pages of a list of `total` records.
    void Pages(int total);
    // "/api/wallpaper" answers this body to every request.
    void Always(std::string body);
    // The next "/api/wallpaper" request sets `arrived` and waits for
    // ReleaseStall(), then answers an empty page.
    void Stall(std::promise<void>& arrived);
    void ReleaseStall() { server_->Release(); }
    void Oem(std::string body);
    void Categories(std::string body);

    // GET requests received with exactly this target (path and query).
    [[nodiscard]] int Hits(const std::string& target) const;
    [[nodiscard]] std::string LastTarget() const { return server_->last().target; }
    // Closes the port: later requests find no server.
    void StopServing() { server_.reset(); }

private:
    std::unique_ptr<HttpTestServer> server_;
    mutable std::mutex lock_;
    int total_ = 0;
    std::string always_;
    bool useAlways_ = false;
    std::promise<void>* stall_ = nullptr;
    std::string oem_;
    std::string categories_;
};

} // namespace zarvelo::test
