#pragma once
// The outside addresses the game uses: content servers, the maker's web
// service and feed, store and social pages, the leaderboard's identifier.
// One file, `<assets>/config/addresses.json`, or the file named by
// $VELKIRA_ADDRESSES (tests and a local content server point it elsewhere).
// Read once per process as untrusted input: a missing or bad file is logged
// and leaves every address empty, so nothing is fetched or opened.

#include <filesystem>
#include <string>
#include <vector>

namespace vk {

class World;

struct Addresses {
    std::vector<std::string> contentServers;  // content-server base addresses, in order
    std::string webService;                   // scheme and host of the maker's web service
    std::string versionFeed;                  // the game-detail feed
    std::string gameStore;                    // the game's own store page (rate, update)
    std::string otherProductStore;            // the maker's other train product
    std::string developerPage;
    std::string makerSocialPage;
    std::string productSocialPage;
    std::string betaTestPage;
    std::string leaderboardId;

    // The addresses of this process (read on first use from the world's
    // assets, or $VELKIRA_ADDRESSES).
    static const Addresses& get(const World& world);
    // Reads a file; throws std::runtime_error naming the file and the fault.
    static Addresses read(const std::filesystem::path& file);
    // Forgets what was read, so the next get() reads again (tests).
    static void reset();
};

}  // namespace vk
