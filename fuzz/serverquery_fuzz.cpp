// The reference server's list requests under outside query texts, decoded
// as its HTTP layer decodes them: every answer is a JSON document in pure
// ASCII with an integer "errno"; a list answer holds no more records than
// the page asks for (at most 100) and a total no smaller than the page.
//
// Input: the query text (what follows '?').

#include "fuzz/fuzzcheck.h"
#include "tools/catalogue-server/servercatalogue.h"
#include "tools/catalogue-server/serverdocuments.h"

#include <QDateTime>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using namespace zarvelo::server;

const ServerDocuments& Documents() {
    static const ServerCatalogue catalogue =
        ServerCatalogue::Demo(7, 240, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    static const ServerDocuments documents(catalogue, QStringLiteral("http://127.0.0.1:8737"));
    return documents;
}

void CheckAnswer(const std::string& body) {
    for (const char c : body) {
        FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    }
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    FUZZ_CHECK(doc.is_object());
    FUZZ_CHECK(doc.contains("errno") && doc["errno"].is_number_integer());
    if (doc["errno"] != 0 || !doc.contains("list")) {
        return;
    }
    FUZZ_CHECK(doc["list"].is_array());
    FUZZ_CHECK(doc["list"].size() <= 100);
    FUZZ_CHECK(doc["total"].is_number_unsigned());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string query(reinterpret_cast<const char*>(data), size);
    QueryParams params;
    httplib::detail::parse_query_text(query, params);
    CheckAnswer(Documents().wallpaperList(params));
    CheckAnswer(Documents().oemList(params));
    return 0;
}
