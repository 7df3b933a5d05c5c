// The native messaging host's answer to a browser message under outside
// text: always one JSON object with a boolean "ok", an error word from the
// documented set when it is false, "seq" echoed only for a whole number the
// request carried, and never an exception. The allow-list file names one
// origin; no service program exists, so no call starts anything.
//
// Input: the message's text.

#include "fuzz/fuzzcheck.h"
#include "pagehook/pagehook.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::string OriginsFile() {
    static const std::string file = [] {
        const std::string name =
            "/tmp/zarvelo-pagerequest-fuzz-" + std::to_string(getpid()) + "-origins.conf";
        std::ofstream(name) << "https://partner.example\n";
        return name;
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using nlohmann::json;
    static zarvelo::pagehook::TPageHook hook({OriginsFile(), std::chrono::milliseconds(0)});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string answerText = hook.Handle(text, std::chrono::steady_clock::now());
    const json answer = json::parse(answerText, nullptr, false);
    FUZZ_CHECK(answer.is_object());
    FUZZ_CHECK(answer.contains("ok") && answer["ok"].is_boolean());
    if (!answer["ok"].get<bool>()) {
        static const std::set<std::string> kErrors{"malformed", "unknown-call", "origin",
                                                   "bad-id",    "busy",         "no-service"};
        FUZZ_CHECK(answer.contains("error") && answer["error"].is_string() &&
                   kErrors.count(answer["error"].get<std::string>()) == 1);
    }
    const json request = json::parse(text, nullptr, false);
    const bool hadSeq =
        request.is_object() && request.contains("seq") && request["seq"].is_number_unsigned();
    if (answer.contains("seq")) {
        FUZZ_CHECK(hadSeq && answer["seq"] == request["seq"]);
    }
    return 0;
}
