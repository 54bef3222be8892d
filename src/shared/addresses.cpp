// Reading the addresses file.
#include "shared/addresses.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vk {

namespace {

// Null means not read yet; get() fills it and reset() empties it.
std::unique_ptr<Addresses> g_addresses;

// Addresses are opened and fetched: only http and https, no control characters.
bool plausible(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    // Unsigned, because on platforms where char is signed the bytes of non-ASCII UTF-8 text would
    // be negative and count as below 0x20.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

Addresses Addresses::read(const std::filesystem::path& file) {
    std::string text;
    try {
        text = readBoundedFile(file, 64 * 1024);
    } catch (const FileReadError& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
    // so ends in the format failure below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& what) { throw std::runtime_error(file.string() + ": " + what); };
    if (!j.is_object() || j.value("format", "") != "velkira-addresses" || j.value("version", 0) != 1)
        fail("not a velkira-addresses file of version 1");
    Addresses a;
    // An absent key leaves the member empty, but a present one must be valid: a null or a bad
    // value throws, which rejects the whole file and not just that entry.
    auto url = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_string() || !plausible(j[key].get<std::string>())) fail(std::string(key) + " is not an http(s) address");
        out = j[key].get<std::string>();
    };
    if (j.contains("contentServers")) {
        if (!j["contentServers"].is_array()) fail("contentServers is not a list");
        for (auto& s : j["contentServers"]) {
            if (!s.is_string() || !plausible(s.get<std::string>())) fail("contentServers holds something other than an http(s) address");
            a.contentServers.push_back(s.get<std::string>());
        }
    }
    url("webService", a.webService);
    url("versionFeed", a.versionFeed);
    url("gameStore", a.gameStore);
    url("otherProductStore", a.otherProductStore);
    url("developerPage", a.developerPage);
    url("makerSocialPage", a.makerSocialPage);
    url("productSocialPage", a.productSocialPage);
    url("betaTestPage", a.betaTestPage);
    if (j.contains("leaderboardId")) {
        if (!j["leaderboardId"].is_string()) fail("leaderboardId is not a text");
        a.leaderboardId = j["leaderboardId"].get<std::string>();
    }
    return a;
}

// Only the first call, or the first after reset(), looks at the environment and `world`; later
// calls return the stored result whatever world they pass.
const Addresses& Addresses::get(const World& world) {
    if (!g_addresses) {
        const char* env = std::getenv("VELKIRA_ADDRESSES");
        std::filesystem::path file = env && *env ? std::filesystem::path(env) : world.assetsRoot() / "config" / "addresses.json";
        try {
            g_addresses = std::make_unique<Addresses>(read(file));
        } catch (const std::exception& e) {
            log::error(std::string("addresses: ") + e.what() + "; no outside address is used");
            // Storing an empty object makes the failure final: later calls neither read nor log
            // again until reset().
            g_addresses = std::make_unique<Addresses>();
        }
    }
    return *g_addresses;
}

// Destroys the stored object, so references obtained from get() must not be used afterwards.
void Addresses::reset() { g_addresses.reset(); }

}  // namespace vk
