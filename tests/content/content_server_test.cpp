// The bundle service against a real content server: nginx on 127.0.0.1
// serving the bundles the bundle tool builds, through the libcurl web
// service. Without nginx the tests are skipped, unless CI is set.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "content/asset_bundle_download.h"
#include "platform/core/log.h"
#include "presentation/ambient_sounds.h"
#include "support/content_fixture.h"
#include "support/nginx_fixture.h"

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// bundle tool inherits the test's environment.
extern char** environ;

namespace vk {
namespace {

using test::ContentWorld;
using test::NginxServer;

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates missing parent directories first, since ofstream doesn't. The stream is a temporary, so
// it is flushed and closed before the function returns and the file can be read at once.
void writeText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// On false the caller must use GTEST_SKIP itself, because that macro returns only from the
// function it stands in. With CI set, the failure recorded here outweighs the later skip, so a
// missing nginx fails the run.
bool startOrSkip(NginxServer& nginx) {
    if (nginx.start()) return true;
    if (std::getenv("CI")) ADD_FAILURE() << nginx.error();
    return false;
}

// Steps frames of the real time that passed until `done`, as the game's
// loop does, so the stall limits are real seconds against a real server.
bool runUntil(ContentWorld& c, const std::function<bool()>& done, double seconds = 30) {
    auto last = std::chrono::steady_clock::now();
    auto end = last + std::chrono::duration<double>(seconds);
    while (last < end) {
        // Tested before the first sleep, so a condition that already holds costs no frame.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto now = std::chrono::steady_clock::now();
        // Passes the time measured since the last frame, not a fixed step. A slow machine gets
        // fewer, longer frames, and a 5 s stall limit still takes about 5 s.
        c.world().step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    // Asks once more, because the last step may have met the condition just as the time ran out.
    return done();
}

void buildBundlesInto(const std::filesystem::path& out) {
    std::string tool = VELKIRA_BUNDLE_TOOL;
    std::string assets = VELKIRA_SOURCE_ASSETS;
    std::vector<std::string> args = {tool, "build", assets, out.string()};
    // posix_spawn wants a null-terminated array of mutable char pointers. These point into the
    // strings of args, which must stay alive and unchanged until the spawn call.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // Blocks until the tool exits, so the bundles are complete before a test requests them.
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, hence the order of the two checks.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "velkira-bundle build failed";
}

// Follows one bundle through its whole life. The results pile up in c.results, so each stage waits
// for the list to grow by one and then reads its own index: 0 is the download, 1 the first load, 2
// the cached load and 3 the load after release.
TEST(ContentServer, ChennaiRouteDownloadedStoredLoadedCachedReleasedReread) {
    NginxServer nginx;
    if (!startOrSkip(nginx)) GTEST_SKIP() << nginx.error();
    buildBundlesInto(nginx.root());
    ContentWorld c(std::make_shared<CurlWebService>(), nginx.base());
    c.registry().loadBuiltInInfos();
    // The counter request goes to the server's root through this base, while bundles are fetched
    // from the base given to ContentWorld. Both must point at this nginx.
    c.registry().webServiceBase = "http://127.0.0.1:" + std::to_string(nginx.port());
    AssetBundleClass* route = c.registry().GetAssetFromID(42);
    ASSERT_NE(route, nullptr);

    c.service().downloadAsset(*route, BundleType::Temporary);
    ASSERT_TRUE(runUntil(c, [&] { return c.results.size() == 1; }));
    ASSERT_TRUE(c.results[0].success);
    EXPECT_EQ(c.assetNames[0], "Chennaiwebduplicateweb0");
    EXPECT_EQ(readBytes(c.storedFile(*route)), readBytes(nginx.root() / "routes" / "Chennai.assetBundles"));
    EXPECT_EQ(c.storeListing(), (std::vector<std::string>{"routes/Chennai.assetBundles"}));

    // The download counter after a successful download.
    auto counter = c.registry().startSequence(c.registry().SetDownloads(42));
    // The sequence advances only as the world is stepped, so it has to be waited for with
    // runUntil.
    ASSERT_TRUE(runUntil(c, [&] { return !counter.running(); }));
    EXPECT_NE(nginx.accessLog().find("POST /ServerCom/TestApplication/DownloadCounterFeed.php HTTP/1.1 id=42&Count=1"),
              std::string::npos)
        << nginx.accessLog();

    // Loaded as Manual: the route template with its chunks, answered from the cache next.
    c.service().loadFromLocal(*route, BundleType::Manual);
    ASSERT_TRUE(runUntil(c, [&] { return c.results.size() == 2; }));
    ASSERT_TRUE(c.results[1].success);
    GameObject* chunks = c.results[1].asset->findChild("VKR_Chennai");
    ASSERT_NE(chunks, nullptr);
    EXPECT_EQ(chunks->children().size(), 8u);
    for (auto* name : {"AmbientSound", "Chennai_People", "PeopleManager", "Stopper", "CareerObject"})
        EXPECT_NE(c.results[1].asset->findChild(name), nullptr) << name;
    // The route's station ambience (eleven stations) and its nature sounds.
    EXPECT_EQ(c.results[1].asset->findChild("AmbientSound")->getComponentsInChildren<AmbientStationSound>(true).size(), 11u);
    EXPECT_EQ(c.results[1].asset->findChild("AmbientSound")->getComponentsInChildren<AmbientNoise>(true).size(), 1u);
    EXPECT_NE(c.results[1].asset->findPath("VKR_Chennai/Network/main Splines"), nullptr);
    c.service().loadFromLocal(*route, BundleType::Manual);
    ASSERT_TRUE(runUntil(c, [&] { return c.results.size() == 3; }));
    EXPECT_TRUE(c.results[2].success);
    // The same bundle as in the first load shows that the answer came from the cache and not from
    // a second read.
    EXPECT_EQ(c.results[2].ab, c.results[1].ab);

    c.service().removeFromMemory();
    // The handle kept in the earlier result must read as empty once the memory is released, not
    // refer to a destroyed object.
    EXPECT_FALSE(c.results[1].asset);
    c.service().loadFromLocal(*route, BundleType::Manual);
    ASSERT_TRUE(runUntil(c, [&] { return c.results.size() == 4; }));
    EXPECT_TRUE(c.results[3].success);
    // A different bundle from before shows that the stored file was read again; no new download is
    // started for it.
    EXPECT_NE(c.results[3].ab, c.results[1].ab);
}

// Whatever goes wrong, the outcome must be the same: one failed result, one completion, the right
// log line, and the file stored earlier left as it was.
TEST(ContentServer, EveryFaultFailsClearlyAndInstallsNothing) {
    NginxServer nginx;
    if (!startOrSkip(nginx)) GTEST_SKIP() << nginx.error();
    auto good = test::testBundle("Engine", 400000);
    auto altered = good;
    // Flips a single bit and keeps the length, so the size check passes and only the hash can
    // tell.
    altered[altered.size() / 3] ^= 0x20;
    auto bigger = good;
    bigger.resize(good.size() + 5000, 0);
    nginx.put("engines/Engine.assetBundles", good);
    nginx.put("short/Engine.assetBundles", std::vector<uint8_t>(good.begin(), good.end() - 777));
    nginx.put("altered/Engine.assetBundles", altered);
    nginx.put("bigger/Engine.assetBundles", bigger);
    struct Case {
        const char* what;
        std::string serverLink;
        // The bytes the catalogue entry is made from, which may differ from those served. In
        // "short file" the record describes the full bundle while the server sends 777 bytes
        // fewer.
        std::vector<uint8_t> recorded;
        BundleType type;
        // Whether the player is shown a toast. Transport errors and an oversized body show one;
        // stalls and bundles refused after arriving in full do not.
        bool toast;
        const char* logged;
        bool cut = false;
        bool refused = false;
    };
    // Serves the bundle and returns the same bytes for the record. Size and hash therefore match,
    // and the refusal has to come from checking the archive's entries.
    auto hostile = [&](test::Hostile k, const char* path) {
        auto b = test::hostileBundle("Engine", k);
        nginx.put(path, b);
        return b;
    };
    std::vector<Case> cases = {
        {"refused", "engines/Engine.assetBundles", good, BundleType::Temporary, true, "error while downloading:",
         false, true},
        {"404", "missing/Engine.assetBundles", good, BundleType::Temporary, true, "HTTP status 404"},
        {"stall, Manual", "stall/9000", good, BundleType::Manual, false, "stalled: no bytes for 5 s"},
        {"stall, Temporary", "stall/9000", good, BundleType::Temporary, false, "stalled: no bytes for 12 s"},
        {"cut connection", "slow/engines/Engine.assetBundles", good, BundleType::Temporary, true,
         "error while downloading:", true},
        {"short file", "short/Engine.assetBundles", good, BundleType::Temporary, false, "received"},
        {"wrong hash", "altered/Engine.assetBundles", good, BundleType::Temporary, false, "SHA-256"},
        {"oversized body", "bigger/Engine.assetBundles", good, BundleType::Temporary, true, "larger than"},
        {"dot-dot entry", "h1/Engine.assetBundles", hostile(test::Hostile::DotDot, "h1/Engine.assetBundles"),
         BundleType::Temporary, false, "unsafe entry name \"../Engine.json\""},
        {"zip bomb", "h2/Engine.assetBundles", hostile(test::Hostile::Bomb, "h2/Engine.assetBundles"),
         BundleType::Temporary, false, "expands more than"},
        {"unlisted entry", "h3/Engine.assetBundles", hostile(test::Hostile::Unlisted, "h3/Engine.assetBundles"),
         BundleType::Temporary, false, "is not listed"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        NginxServer down;  // a port where nothing listens, for "refused"
        std::string base = nginx.base();
        if (k.refused) {
            // Started and stopped at once just to obtain an address where connections are refused.
            ASSERT_TRUE(down.start());
            base = down.base();
            down.stop();
        }
        ContentWorld c(std::make_shared<CurlWebService>(), base);
        auto& e = c.entry("Engine", k.recorded, 7);
        e.server_link = k.serverLink;
        // Put in place before the download, so the checks below can tell whether a failed one
        // touched the stored file.
        writeText(c.storedFile(e), "older bundle");
        // Has to exist before the download starts, or early messages would be missed.
        LogCapture logs;
        c.service().downloadAsset(e, k.type);
        Ref<DownloadInstance> t = c.service().InstanceList[0];
        if (k.cut) {
            // Waits until part of the body has arrived, so that stopping the server breaks a
            // running transfer and not the connection attempt.
            ASSERT_TRUE(runUntil(c, [&] { return DownloadInstance::progressvalue > 0.05f; }));
            nginx.stop();
        }
        ASSERT_TRUE(runUntil(c, [&] { return !c.results.empty(); }, 60));
        if (k.cut) {
            // The cases share this server, so it must be running again for the next one.
            ASSERT_TRUE(nginx.start());
        }
        EXPECT_FALSE(c.results[0].success);
        EXPECT_EQ(c.results[0].id, 7);
        EXPECT_EQ(c.toasts().shown().size(), k.toast ? 1u : 0u);
        EXPECT_TRUE(logs.contains(k.logged)) << k.logged;
        auto stored = readBytes(c.storedFile(e));
        EXPECT_EQ(std::string(stored.begin(), stored.end()), "older bundle");
        // The listing must hold that one file and nothing else, so a partial download left beside
        // it would fail here.
        EXPECT_EQ(c.storeListing(), (std::vector<std::string>{"engines/Engine.assetBundles"}));
        EXPECT_FALSE(BundleRegistry::of(c.world()).isLoaded("Engine"));
        EXPECT_EQ(c.completed, 1);
    }
}

TEST(ContentServer, HostileStoredBundlesAreRefusedOnLoad) {
    for (auto kind : {test::Hostile::DotDot, test::Hostile::Bomb, test::Hostile::Unlisted}) {
        ContentWorld c;
        auto bytes = test::hostileBundle("Engine", kind);
        auto& e = c.entry("Engine", bytes, 7);
        // Written straight into the store, with the entry made from the same bytes, so the load
        // can't refuse it for a size or hash that differs from the record.
        writeText(c.storedFile(e), std::string(bytes.begin(), bytes.end()));
        LogCapture logs;
        c.service().loadFromLocal(e, BundleType::Manual);
        ASSERT_TRUE(c.runUntil([&] { return !c.results.empty(); }));
        EXPECT_FALSE(c.results[0].success);
        // Set even though the load failed: it tells that a stored file was found, not that it
        // could be used.
        EXPECT_TRUE(c.results[0].alreadyExists);
        EXPECT_TRUE(logs.contains("no bundle:"));
        // A refused bundle must leave nothing behind in the cache, or a later load could be
        // answered from it.
        EXPECT_TRUE(c.service().assetsCache.empty());
        EXPECT_FALSE(BundleRegistry::of(c.world()).isLoaded("Engine"));
    }
}

}  // namespace
}  // namespace vk
