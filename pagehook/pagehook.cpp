/*
 * Answers one JSON request of the browser extension at a time and turns a permitted setWallpaper
 * into a message to the service window. Handle checks in a fixed order: parse, seq, call and
 * origin, the call name, the origin allow-list and the general rate limit. For setWallpaper it
 * then checks the id and a second rate limit before SetWallpaper, which starts the service and
 * waits for its window when needed. Every reply is an object with ok, carrying error when refused
 * and the request's seq when it had a valid one.
 */
#include "pagehook/pagehook.h"

#include "plugin/modulepaths.h"
#include "plugin/originpolicy.h"
#include "plugin/pluginlog.h"
#include "plugin/serviceprogram.h"
#include "plugin/suitesend.h"
#include "plugin/versioninfo.h"
#include "suite/suiteprotocol.h"
#include "suite/wallpaperid.h"

#include <nlohmann/json.hpp>

#include <thread>

namespace zarvelo::pagehook {

namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds kServiceLook{100};
// The largest integer a JavaScript number holds exactly.
constexpr int64_t kMaxSeq = (int64_t{1} << 53) - 1;

// Pure ASCII; text that is not UTF-8 (never from the parser) is replaced.
std::string Dump(const json& value) {
    return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

std::string Refusal(json reply, std::string_view error) {
    reply["ok"] = false;
    reply["error"] = error;
    return Dump(reply);
}

// The id as the page gave it: a string of digits or a whole number.
std::optional<int32_t> IdOf(const json& request) {
    const auto it = request.find("id");
    if (it == request.end()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        // A number is turned into digits and parsed the same way as a string; negative, fractional
        // and other values give nullopt.
        return suite::ParseWallpaperId(it->get_ref<const std::string&>());
    }
    if (it->is_number_unsigned()) {
        return suite::ParseWallpaperId(std::to_string(it->get<uint64_t>()));
    }
    return std::nullopt;
}

// Polls for the service window every kServiceLook until bound has passed, answering true as soon
// as the window exists.
bool WaitForService(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!plugin::SuiteWindowExists(suite::kClassService)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kServiceLook);
    }
    return true;
}

} // namespace

TPageHook::TPageHook(TPageHookOptions options) : options_(std::move(options)) {}

std::string TPageHook::Handle(std::string_view request, TRateLimit::Clock::time_point now) {
    json reply = json::object();
    // Parsing without exceptions yields a discarded value on bad JSON, which the next check
    // refuses.
    const json message = json::parse(request, nullptr, /*allow_exceptions=*/false);
    if (message.is_discarded() || !message.is_object()) {
        return Refusal(std::move(reply), "malformed");
    }
    if (const auto seq = message.find("seq"); seq != message.end()) {
        if (!seq->is_number_unsigned() || seq->get<uint64_t>() > kMaxSeq) {
            return Refusal(std::move(reply), "malformed");
        }
        // Set before the other checks so every later refusal echoes it; kMaxSeq keeps it exactly
        // representable as a JavaScript number.
        reply["seq"] = seq->get<uint64_t>();
    }
    const auto call = message.find("call");
    const auto origin = message.find("origin");
    if (call == message.end() || !call->is_string() || origin == message.end() ||
        !origin->is_string()) {
        return Refusal(std::move(reply), "malformed");
    }
    const std::string& name = call->get_ref<const std::string&>();
    if (name != "version" && name != "presence" && name != "setWallpaper") {
        return Refusal(std::move(reply), "unknown-call");
    }
    // The origin first: refused pages spend none of the allowed pages' rate.
    const std::string& page = origin->get_ref<const std::string&>();
    // The allow-list file is read on every request, so a change to it applies from the next
    // message.
    if (!plugin::OriginAllowed(page, plugin::LoadAllowedOrigins(options_.originsFile))) {
        plugin::PluginLog(name + " refused: the origin " + Dump(json(page)) +
                          " is not allowed by " + options_.originsFile);
        return Refusal(std::move(reply), "origin");
    }
    if (!calls_.Take(now)) {
        return Refusal(std::move(reply), "busy");
    }
    if (name == "version") {
        reply["ok"] = true;
        reply["version"] = plugin::version::kScriptVersion;
        return Dump(reply);
    }
    if (name == "presence") {
        reply["ok"] = true;
        reply["service"] = plugin::SuiteWindowExists(suite::kClassService);
        reply["installed"] = !plugin::ServiceProgramPath(plugin::AppDir()).empty();
        return Dump(reply);
    }
    const auto id = IdOf(message);
    if (!id) {
        return Refusal(std::move(reply), "bad-id");
    }
    // This bucket is taken only once the id is valid, so a bad id spends the general rate but not
    // the setWallpaper one.
    if (!sets_.Take(now)) {
        return Refusal(std::move(reply), "busy");
    }
    // SetWallpaper answers an empty string on success, else the error code sent back to the page.
    if (std::string error = SetWallpaper(*id); !error.empty()) {
        return Refusal(std::move(reply), error);
    }
    reply["ok"] = true;
    return Dump(reply);
}

std::string TPageHook::SetWallpaper(int32_t id) const {
    if (!plugin::SuiteWindowExists(suite::kClassService)) {
        if (plugin::ServiceProgramPath(plugin::AppDir()).empty()) {
            plugin::PluginLog("setWallpaper " + std::to_string(id) +
                              ": no service program to start");
            return "no-service";
        }
        plugin::EnsureServiceRunning();
        // Waits up to options_.serviceWait for the started service's window, so the first
        // setWallpaper can succeed within the same call.
        if (!WaitForService(options_.serviceWait)) {
            plugin::PluginLog("setWallpaper " + std::to_string(id) +
                              ": the service showed no window in time");
            return "no-service";
        }
    }
    if (!plugin::SendToSuiteWindow(suite::kClassService, suite::MSG_SET_WALLPAPER, id, 1)) {
        return "no-service";
    }
    plugin::PluginLog("setWallpaper " + std::to_string(id) + " sent to the service");
    return {};
}

} // namespace zarvelo::pagehook
