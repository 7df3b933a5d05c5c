/*
 * Implements the test catalogue server's handlers. The constructor registers three GET routes on
 * an HttpTestServer, and the setters change, under the one mutex `lock_`, the state those handlers
 * read. The wallpaper route chooses in order: a pending stall, then a fixed body, then a page that
 * PageBody builds from the request's start and count. Hits counts the recorded requests by exact
 * target. Stall has to be called before the request it should catch, and its promise must outlive
 * that request.
 */
#include "tests/catalogue/catalogueserver.h"

#include "platform/inifile.h"
#include "platform/paths.h"

#include <algorithm>

namespace zarvelo::test {

// Lists records start+1 up to min(start+count, total), with ids k+1. For example, start 2, count 3
// and total 4 give ids 3 and 4 with "total":4. A count of zero or less, or a start at or past
// total, gives an empty list.
std::string PageBody(int start, int count, int total) {
    std::string list;
    for (int k = start; k < std::min(start + count, total); ++k) {
        // The comma goes only between records, so the first record gets none.
        if (!list.empty()) {
            list += ',';
        }
        const std::string id = std::to_string(k + 1);
        list += R"({"id":)" + id + R"(,"category_id":7,"url":"http://127.0.0.1/wallpapers/__85/)" +
                id + R"(.jpg","width":1920,"height":1080,"tag":"t)" + id + R"("})";
    }
    return R"({"errno":0,"errmsg":"","total":)" + std::to_string(total) + R"(,"list":[)" + list +
           "]}";
}

CatalogueTestServer::CatalogueTestServer() : server_(std::make_unique<HttpTestServer>()) {
    server_->Get("/api/wallpaper", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock guard(lock_);
        if (stall_ != nullptr) {
            // std::exchange clears the stall, so only one request stalls. The lock is dropped
            // before signalling and waiting, so setters and the other routes are not blocked while
            // this handler waits.
            std::promise<void>* arrived = std::exchange(stall_, nullptr);
            guard.unlock();
            arrived->set_value();
            server_->WaitForRelease();
            res.set_content(PageBody(0, 0, 0), "application/json");
            return;
        }
        if (useAlways_) {
            res.set_content(always_, "application/json");
            return;
        }
        // A missing parameter counts as 0, so a request with no count gets an empty page.
        const auto param = [&req](const char* name) {
            return req.has_param(name) ? std::stoi(req.get_param_value(name)) : 0;
        };
        res.set_content(PageBody(param("start"), param("count"), total_), "application/json");
    });
    server_->Get("/oem", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(lock_);
        res.set_content(oem_, "application/json");
    });
    server_->Get("/api/category", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(lock_);
        res.set_content(categories_, "application/json");
    });
}

void CatalogueTestServer::UseAsCatalogue() const {
    // Writes the server's root URL to [Servers] Catalogue in the config file.
    platform::IniFile(ConfigFile())
        .writeString(QStringLiteral("Servers"), QStringLiteral("Catalogue"), url(QString()));
}

void CatalogueTestServer::Pages(int total) {
    std::lock_guard guard(lock_);
    total_ = total;
    // Switches back from the fixed body set by Always.
    useAlways_ = false;
}

void CatalogueTestServer::Always(std::string body) {
    std::lock_guard guard(lock_);
    always_ = std::move(body);
    useAlways_ = true;
}

void CatalogueTestServer::Stall(std::promise<void>& arrived) {
    std::lock_guard guard(lock_);
    stall_ = &arrived;
}

void CatalogueTestServer::Oem(std::string body) {
    std::lock_guard guard(lock_);
    oem_ = std::move(body);
}

void CatalogueTestServer::Categories(std::string body) {
    std::lock_guard guard(lock_);
    categories_ = std::move(body);
}

int CatalogueTestServer::Hits(const std::string& target) const {
    // Only GET requests count, and the target must match exactly, query included.
    const auto all = server_->requests();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&target](const auto& r) {
        return r.method == "GET" && r.target == target;
    }));
}

} // namespace zarvelo::test
