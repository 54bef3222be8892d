// The bundle service over the scripted web service: downloads that store
// exactly the catalogue's bundle, every way a download can fail leaving
// nothing behind, loads from the store, the cache of Manual bundles, and the
// running list.

#include <gtest/gtest.h>

#include <fstream>

#include "content/asset_bundle_download.h"
#include "platform/core/log.h"
#include "support/content_fixture.h"

namespace vk {
namespace {

using test::ContentWorld;
using test::testBundle;

// A file that cannot be opened gives an empty vector and no error, so a missing file shows up as a
// failed comparison.
std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string readText(const std::filesystem::path& p) {
    auto b = readBytes(p);
    return {b.begin(), b.end()};
}

// The folders are made first because an output stream does not create them. Existing content is
// replaced, and the temporary stream is closed at the end of the statement, so the file is
// complete when the call returns.
void writeBytes(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Answers with the whole body, a limited number of bytes per frame. The tests lower perFrame to
// keep a transfer running long enough to look at it or to interfere with it.
HeadlessWebService::Reply serve(const std::vector<uint8_t>& bytes, size_t perFrame = 4096) {
    HeadlessWebService::Reply r;
    r.body.assign(bytes.begin(), bytes.end());
    r.bytesPerFrame = perFrame;
    return r;
}

TEST(BundleService, DownloadStoresTheBundleAndDeliversItsTemplate) {
    ContentWorld c;
    auto bytes = testBundle("Engine", 20000);
    auto& e = c.entry("Engine", bytes, 7);
    // The reply has to be in place before the download starts, since an address without a script
    // is refused.
    c.headlessWeb().script(c.urlOf(e), serve(bytes));
    c.service().downloadAsset(e, BundleType::Temporary);
    // The transfer is listed as soon as the call returns, before any frame has run.
    ASSERT_EQ(c.service().InstanceList.size(), 1u);
    // Held as a Ref so that the test can see the object vanish later; it turns false once the
    // object is destroyed.
    Ref<GameObject> transfer = c.service().InstanceList[0]->gameObject();
    ASSERT_TRUE(c.runUntil([&] { return !c.results.empty(); }));
    const auto& r = c.results[0];
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.descriptor.get(), &e);
    EXPECT_EQ(c.assetNames[0], "Enginewebduplicateweb0");
    EXPECT_EQ(readBytes(c.storedFile(e)), bytes);
    // Comparing the whole listing also proves that no partial or temporary file is left beside the
    // bundle.
    EXPECT_EQ(c.storeListing(), (std::vector<std::string>{"engines/Engine.assetBundles"}));
    EXPECT_EQ(c.completed, 1);
    EXPECT_TRUE(c.service().InstanceList.empty());
    EXPECT_FLOAT_EQ(DownloadInstance::progressvalue, 1.0f);
    EXPECT_TRUE(c.service().checkIfLocal(e));
    // The delivery is checked first and the cleanup one step later, because the transfer object
    // and a Temporary bundle are expected to be gone only after that further frame.
    c.world().step();
    EXPECT_FALSE(transfer);  // the transfer object is gone
    EXPECT_FALSE(r.asset);   // Temporary: released with its template
    EXPECT_FALSE(BundleRegistry::of(c.world()).isLoaded("Engine"));
    // The download counter field of the request log names the content server's path.
    EXPECT_EQ(c.headlessWeb().requests()[0]->url(), "http://content.test/engines/Engine.assetBundles");
}

// Runs each way of failing in a world of its own and expects the same outcome from all: one
// unsuccessful result without an asset, the older file untouched, nothing loaded and one
// completion. The rows differ in whether a toast appears and in the text logged.
TEST(BundleService, FailedDownloadsInstallNothingAndKeepTheOlderFile) {
    auto good = testBundle("Engine", 20000);
    std::vector<uint8_t> altered = good;
    // Changes one byte and keeps the length, so the size still agrees with the catalogue and only
    // the hash can give the difference away.
    altered[altered.size() / 2] ^= 0x55;
    // This bundle is also what the catalogue records in its row, so length and hash agree and the
    // failure has to come from loading it.
    auto hostile = [] {
        BundleContents b;
        b.identity = "Engine";
        b.assetOrder = {"Engine"};
        b.templates["Engine"] = R"({"format": "velkira-template", "version": 1, "objects": [{"name": "Other"}]})";
        return writeBundle(b);
    }();

    // An empty reply leaves the address unscripted. The entry is made from recorded, which may
    // differ from what the server sends, and logged is a piece of text that the captured log must
    // contain.
    struct Case {
        const char* what;
        std::function<HeadlessWebService::Reply()> reply;
        std::vector<uint8_t> recorded;  // what the catalogue records
        BundleType type;
        bool toast;
        int isError;
        const char* logged;
    };
    // Refusal, HTTP error, cut connection and oversized body show the toast; stalls, short files,
    // a wrong hash and a bundle that does not load do not. In the oversized row the catalogue
    // records 1000 bytes fewer than are sent and no length is announced, so the excess can be
    // noticed only from the bytes received. The two short files differ in the same way: one ends
    // early without an announced length, the other announces its reduced length.
    std::vector<Case> cases = {
        {"refused (no such host)", nullptr, good, BundleType::Temporary, true, 1, "error while downloading:"},
        {"404", [&] { auto r = serve(good); r.status = 404; r.body = "not here"; return r; }, good,
         BundleType::Temporary, true, 1, "HTTP status 404"},
        {"stall of a Temporary download (12 s)",
         [&] { auto r = serve(good); r.stallAfterBytes = 8192; r.stallForever = true; return r; }, good,
         BundleType::Temporary, false, 2, "stalled: no bytes for 12 s"},
        {"stall of a Manual download (5 s)",
         [&] { auto r = serve(good); r.stallAfterBytes = 8192; r.stallForever = true; return r; }, good,
         BundleType::Manual, false, 2, "stalled: no bytes for 5 s"},
        {"cut connection", [&] { auto r = serve(good); r.failAfterBytes = 10000; return r; }, good,
         BundleType::Temporary, true, 1, "connection reset"},
        {"short file (no length, ends early)",
         [&] { auto r = serve(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)); r.announceLength = false; return r; },
         good, BundleType::Temporary, false, 0, "ended at progress"},
        {"short file (announced)",
         [&] { return serve(std::vector<uint8_t>(good.begin(), good.end() - 100)); }, good, BundleType::Temporary,
         false, 0, "received"},
        {"wrong hash", [&] { return serve(altered); }, good, BundleType::Temporary, false, 0, "SHA-256"},
        {"oversized body", [&] { auto r = serve(good); r.announceLength = false; return r; },
         std::vector<uint8_t>(good.begin(), good.end() - 1000), BundleType::Temporary, true, 1, "larger than"},
        {"hostile bundle", [&] { return serve(hostile); }, hostile, BundleType::Temporary, false, 0, "does not load"},
    };
    for (auto& k : cases) {
        ContentWorld c;
        c.world().time().timeScale = 0;  // a paused game still notices a stalled server
        auto& e = c.entry("Engine", k.recorded, 7);
        // Planted so that an overwritten or deleted file would show. Its text is no bundle, so it
        // cannot be mistaken for the downloaded bytes.
        writeBytes(c.storedFile(e), "older bundle");
        if (k.reply) c.headlessWeb().script(c.urlOf(e), k.reply());
        LogCapture logs;
        c.service().downloadAsset(e, k.type);
        // Taken right after the call, while the transfer is still listed.
        Ref<DownloadInstance> t = c.service().InstanceList[0];
        // The limit is 1200 frames, which is 20 s at 60 frames a second and so leaves room for the
        // stall of 12 s.
        ASSERT_TRUE(c.runUntil([&] { return !c.results.empty(); }, 60 * 20)) << k.what;
        EXPECT_FALSE(c.results[0].success) << k.what;
        EXPECT_FALSE(c.results[0].asset) << k.what;
        EXPECT_EQ(c.results[0].id, 7) << k.what;
        EXPECT_EQ(c.toasts().shown().size(), k.toast ? 1u : 0u) << k.what;
        if (k.toast) {
            EXPECT_EQ(c.toasts().shown()[0].text, "No Internet Connection");
        }
        EXPECT_TRUE(logs.contains(k.logged)) << k.what;
        EXPECT_EQ(readText(c.storedFile(e)), "older bundle") << k.what;
        // The older file must be the only one, so a partial download left under another name fails
        // here.
        EXPECT_EQ(c.storeListing(), (std::vector<std::string>{"engines/Engine.assetBundles"})) << k.what;
        // A failed transfer counts as ended, so completion is still announced, and just once.
        EXPECT_EQ(c.completed, 1) << k.what;
        EXPECT_FALSE(BundleRegistry::of(c.world()).isLoaded("Engine")) << k.what;
        (void)k.isError;
    }
}

// Measures the time to failure on the unscaled clock. Permanent is expected to share the limit of
// 5 s that the failure table checks for Manual.
TEST(BundleService, StallLimitsAreTwelveAndFiveSeconds) {
    for (auto [type, limit] : {std::pair{BundleType::Temporary, 12.0}, std::pair{BundleType::Permanent, 5.0}}) {
        ContentWorld c;
        auto bytes = testBundle("Engine");
        auto& e = c.entry("Engine", bytes, 7);
        // At 100 bytes a frame the 200 bytes before the stall arrive within the first frames. The
        // wait therefore lasts only slightly longer than the limit, which is why half a second of
        // slack is enough.
        auto r = serve(bytes, 100);
        r.stallAfterBytes = 200;
        r.stallForever = true;
        c.headlessWeb().script(c.urlOf(e), r);
        c.service().downloadAsset(e, type);
        Ref<DownloadInstance> t = c.service().InstanceList[0];
        double start = c.world().time().unscaledTime;
        // Starts at a value that is not expected from a transfer, so a result that never reaches
        // the handler cannot pass for the expected 2.
        int lastError = -1;
        c.service().downloadResultEvent.subscribe([&](const DownloadResultDataNew& res) {
            // The error code is read inside the handler, while the transfer may still exist. The
            // instance can be empty, as when its object was destroyed during the transfer, so it
            // is tested first.
            if (auto* d = res.instance ? res.instance->getComponent<DownloadInstance>() : nullptr) lastError = d->isError;
        });
        ASSERT_TRUE(c.runUntil([&] { return !c.results.empty(); }));
        double took = c.world().time().unscaledTime - start;
        EXPECT_GT(took, limit);
        EXPECT_LT(took, limit + 0.5);
        EXPECT_EQ(lastError, 2);
        EXPECT_TRUE(c.toasts().shown().empty());
    }
}

TEST(BundleService, StoredBundleLoadsAndManualBundlesAnswerFromTheCache) {
    ContentWorld c;
    auto bytes = testBundle("Engine");
    auto& e = c.entry("Engine", bytes, 7);
    // Puts the bundle straight into the store, so the load needs no scripted reply.
    writeBytes(c.storedFile(e), std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(c.service().checkIfLocal(e));

    c.service().loadFromLocal(e, BundleType::Manual);
    ASSERT_TRUE(c.runUntil([&] { return !c.results.empty(); }));
    ASSERT_TRUE(c.results[0].success);
    EXPECT_EQ(c.results[0].asset->name(), "Engineduplicatelocal");
    // A Manual load leaves its bundle in the cache, which the second load below depends on.
    ASSERT_EQ(c.service().assetsCache.size(), 1u);
    EXPECT_EQ(c.completed, 1);

    // From the cache: no file read (the file is gone), the name left as it is,
    // and the transfer listed for four more frames after the delivery.
    std::filesystem::remove(c.storedFile(e));
    c.service().loadFromLocal(e, BundleType::Manual);
    int frames = 0;
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 2; }));
    EXPECT_TRUE(c.results[1].success);
    // The very same bundle object is expected, not an equal one built again.
    EXPECT_EQ(c.results[1].ab, c.service().assetsCache[0]);
    EXPECT_EQ(c.results[1].asset->name(), "Engineduplicatelocal");
    // Counts the steps from the delivery until the list is empty; the result has already arrived
    // when the loop starts.
    while (!c.service().InstanceList.empty()) {
        c.world().step();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(c.completed, 2);

    // Copies outlive the release; the next load reads the store again.
    GameObject& copy = c.world().instantiate(*c.results[1].asset);
    c.service().removeFromMemory();
    EXPECT_FALSE(c.results[1].asset);
    EXPECT_NE(copy.findChild("Model"), nullptr);
    // With the cache emptied and the file removed earlier, neither source is left and the load has
    // to fail.
    c.service().loadFromLocal(e, BundleType::Manual);
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 3; }));
    EXPECT_FALSE(c.results[2].success);
    // The flag alone does not mean success: here it comes with a failure, while a download
    // answered from the cache sets it together with success.
    EXPECT_TRUE(c.results[2].alreadyExists);  // no file, no bundle
}

// The name eng1 is the beginning of eng10, so a lookup by prefix or by part of the name would
// return the wrong bundle. The order matters: eng10 has to be in the cache already when eng1 is
// asked for.
TEST(BundleService, CacheIsMatchedByTheExactName) {
    ContentWorld c;
    auto b10 = testBundle("eng10");
    auto& e10 = c.entry("eng10", b10, 10);
    auto b1 = testBundle("eng1");
    auto& e1 = c.entry("eng1", b1, 1);
    writeBytes(c.storedFile(e10), std::string(b10.begin(), b10.end()));
    writeBytes(c.storedFile(e1), std::string(b1.begin(), b1.end()));
    c.service().loadFromLocal(e10, BundleType::Manual);
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 1; }));
    c.service().loadFromLocal(e1, BundleType::Manual);
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 2; }));
    ASSERT_TRUE(c.results[1].success);
    EXPECT_EQ(c.results[1].ab->identity(), "eng1");
    // Two entries show that the second load added its own bundle and was not answered with the
    // first.
    EXPECT_EQ(c.service().assetsCache.size(), 2u);
}

TEST(BundleService, DownloadOfALoadedBundleIsAnsweredFromTheCacheAndStoresNothing) {
    ContentWorld c;
    auto bytes = testBundle("Engine");
    auto& e = c.entry("Engine", bytes, 7);
    writeBytes(c.storedFile(e), std::string(bytes.begin(), bytes.end()));
    c.service().loadFromLocal(e, BundleType::Manual);
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 1; }));
    // Replaces the stored bundle after it was loaded, so that any write by the download below
    // would be visible.
    writeBytes(c.storedFile(e), "marker");
    // A valid reply is scripted on purpose: a real transfer would succeed and overwrite the
    // marker, so the marker's survival proves that nothing was stored.
    c.headlessWeb().script(c.urlOf(e), serve(bytes));
    c.service().downloadAsset(e, BundleType::Temporary);
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 2; }));
    EXPECT_TRUE(c.results[1].success);
    EXPECT_TRUE(c.results[1].alreadyExists);  // no second bundle was built: answered from the cache
    EXPECT_EQ(c.results[1].ab, c.service().assetsCache[0]);
    EXPECT_EQ(readText(c.storedFile(e)), "marker");
    EXPECT_EQ(c.storeListing().size(), 1u);
}

// Two transfers of the same entry run side by side. Since they share id 7, the end of one must not
// be taken for the end of the other.
TEST(BundleService, CompletedFiresOnlyWhenEveryTransferEnded) {
    ContentWorld c;
    auto bytes = testBundle("Engine", 30000);
    auto& e = c.entry("Engine", bytes, 7);
    // At 2000 bytes a frame a body of 30000 bytes needs 15 frames, long enough for the load from
    // the store to finish first.
    c.headlessWeb().script(c.urlOf(e), serve(bytes, 2000));
    writeBytes(c.storedFile(e), std::string(bytes.begin(), bytes.end()));
    c.service().downloadAsset(e, BundleType::Temporary);  // slow
    c.service().loadFromLocal(e, BundleType::Permanent);  // same id, quick
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 1; }));
    EXPECT_EQ(c.completed, 0);  // the download still runs
    // The finished load has left the list and only the download remains.
    EXPECT_EQ(c.service().InstanceList.size(), 1u);
    ASSERT_TRUE(c.runUntil([&] { return c.results.size() == 2; }));
    // One completion covers both transfers; a count of 2 would mean that it fired for each.
    EXPECT_EQ(c.completed, 1);
}

TEST(BundleService, StoreOperationsAndBulkDeletion) {
    ContentWorld c;
    auto& a = c.entry("A", testBundle("A"), 1);
    auto& b = c.entry("B", testBundle("B"), 2, "other/");
    b.gameObject().setActive(false);
    // The stored path of this entry climbs out of its folder, so the service has to refuse it.
    auto& unsafe = c.entry("U", testBundle("U"), 3, "../../");
    writeBytes(c.storedFile(a), "a");
    writeBytes(c.storedFile(b), "b");
    EXPECT_EQ(c.service().checkIfExists(a), CheckResult::downloaded);
    EXPECT_FALSE(c.service().checkIfLocal(unsafe));
    LogCapture logs;
    // The refusal is reported in two ways, by the return value and in the log.
    EXPECT_FALSE(c.service().deleteLocalData(unsafe));
    EXPECT_TRUE(logs.contains("unsafe stored path"));
    // The two stored files lie in different folders and one entry is inactive, so the deletion has
    // to go by the entries and not by one folder or by what is active.
    c.registry().deleteAllAssets();
    EXPECT_FALSE(c.service().checkIfLocal(a));
    EXPECT_FALSE(c.service().checkIfLocal(b));  // inactive entries too
    EXPECT_TRUE(c.storeListing().empty());
}

TEST(BundleService, DownloadCounterPostsIdAndCount) {
    ContentWorld c;
    c.registry().webServiceBase = "http://maker.test";
    HeadlessWebService::Reply ok;
    // The answer to the post carries no count and must raise no event, which the comparison with a
    // single pair at the end confirms.
    ok.body = "ignored";
    c.headlessWeb().script("http://maker.test/ServerCom/TestApplication/DownloadCounterFeed.php", ok);
    c.headlessWeb().script("http://maker.test/ServerCom/TestApplication/DownloadCounter.php", [] {
        HeadlessWebService::Reply r;
        // The first two fields are the id and the count, giving the pair 42 and 1234; the third
        // must be ignored.
        r.body = "42,1234,x";
        return r;
    }());
    std::vector<std::pair<int, int>> counts;
    c.registry().DownloadCountEvent.subscribe([&](int32_t id, int32_t n) { counts.push_back({id, n}); });
    // The post is started first, so it is expected as the first request in the list.
    c.registry().startSequence(c.registry().SetDownloads(42));
    c.registry().startSequence(c.registry().GetDownloads(42));
    c.world().runFrames(5);
    ASSERT_EQ(c.headlessWeb().requests().size(), 2u);
    auto& post = *c.headlessWeb().requests()[0];
    EXPECT_EQ(post.method(), WebRequest::Method::PostForm);
    // The form sends a count of 1 with the id, not a total.
    EXPECT_EQ(post.form(), (std::vector<std::pair<std::string, std::string>>{{"id", "42"}, {"Count", "1"}}));
    EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{42, 1234}}));
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// Stopping drops the result and the completion but not the transfer itself: the bytes still arrive
// and the file is stored, and no bundle stays loaded.
TEST(BundleServiceEnds, StoppedTransfersDeliverNothingButStillStore) {
    test::ContentWorld c;
    auto bytes = test::testBundle("Engine", 20000);
    auto& e = c.entry("Engine", bytes, 7);
    HeadlessWebService::Reply r;
    r.body.assign(bytes.begin(), bytes.end());
    r.bytesPerFrame = 2000;
    c.headlessWeb().script(c.urlOf(e), r);
    c.service().downloadAsset(e, BundleType::Temporary);
    // Three frames at 2000 bytes bring at most 6000 bytes of the larger bundle, so the stop falls
    // in the middle of the transfer.
    c.world().runFrames(3);
    c.service().stopAllDownloads();
    EXPECT_TRUE(c.service().InstanceList.empty());
    // Long enough for the rest of the body to arrive, so a late result would have appeared by the
    // time the empty list is checked.
    c.world().runFrames(200);
    EXPECT_TRUE(c.results.empty());
    EXPECT_EQ(c.completed, 0);
    EXPECT_TRUE(std::filesystem::exists(c.storedFile(e)));  // the download completed and stored its file
    EXPECT_FALSE(BundleRegistry::of(c.world()).isLoaded("Engine"));
}

// The end of a transfer must not depend on its scene object. The result still arrives with its
// descriptor but with an empty instance, so handlers have to test the instance before using it.
TEST(BundleServiceEnds, ATransferWhoseSceneWentAwayStillEnds) {
    test::ContentWorld c;
    auto bytes = test::testBundle("Engine", 20000);
    auto& e = c.entry("Engine", bytes, 7);
    HeadlessWebService::Reply r;
    r.body.assign(bytes.begin(), bytes.end());
    r.bytesPerFrame = 2000;
    c.headlessWeb().script(c.urlOf(e), r);
    c.service().downloadAsset(e, BundleType::Temporary);
    c.world().runFrames(3);
    c.world().destroy(c.service().InstanceList[0]->gameObject());  // as a scene switch would
    ASSERT_TRUE(c.runUntil([&] { return !c.results.empty(); }));
    EXPECT_TRUE(c.results[0].success);
    EXPECT_FALSE(c.results[0].instance);
    EXPECT_EQ(c.results[0].descriptor.get(), &e);
    EXPECT_EQ(c.completed, 1);
    // The list entry has to be cleared even though the object it belonged to is gone; otherwise
    // later completions would be held back.
    EXPECT_TRUE(c.service().InstanceList.empty());
}

}  // namespace
}  // namespace vk
