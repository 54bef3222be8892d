// Content bundles: the writer's bytes, the reader's checks on hostile
// archives, one bundle per identity, and what a release leaves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/bundle.h"

namespace vk {
namespace {

// The root object has the same name as the asset it is stored under; a template whose root is
// named otherwise does not load.
const char* kTemplate = R"({"format": "velkira-template", "version": 1, "objects": [
    {"name": "Engine", "children": [{"name": "EngineModel"}, {"name": "EnginePower"}]}]})";

// The smallest useful bundle: one asset with its template and one extra file of seven bytes. The
// writer stores the template as templates/Engine.json.
BundleContents engineBundle() {
    BundleContents c;
    c.identity = "Engine";
    c.assetOrder = {"Engine"};
    c.templates["Engine"] = kTemplate;
    c.files["sounds/horn.wav"] = {'R', 'I', 'F', 'F', 1, 2, 3};
    return c;
}

// One archive entry as the tests want it, valid or not. With link set, the entry is marked as a
// symbolic link and bytes holds its target.
struct RawEntry {
    std::string name;
    std::string bytes;
    bool compress = true;
    bool link = false;
};

// A zip made entry by entry, with a manifest listing `listed` (name, bytes) unless one is given.
std::vector<uint8_t> rawZip(const std::vector<RawEntry>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_close drops the archive's own reference to the buffer. This extra one keeps the finished
    // bytes readable until zip_source_free below.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    for (auto& e : entries) {
        // The final 0 leaves ownership with the caller, and libzip reads the data only in
        // zip_close, so entries must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(i, 0) << e.name;
        zip_set_file_compression(z, i, e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
        // The upper 16 bits hold the Unix mode: 0120777 is a symbolic link, 0100644 a regular
        // file.
        zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (e.link ? 0120777u : 0100644u) << 16);
    }
    // The archive is written here, so its size can be asked for only after this call.
    zip_close(z);
    std::vector<uint8_t> bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(out, &st);
    zip_source_open(out);
    bytes.resize(st.size);
    zip_source_read(out, bytes.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

// Computes size and SHA-256 from the entries passed in, which need not be those in the archive.
// Tests pass different ones to make the manifest disagree with the contents.
std::string manifestFor(const std::vector<RawEntry>& files, const std::vector<std::string>& assets = {"Engine"}) {
    nlohmann::json m = {{"format", "velkira-bundle"}, {"version", 1}, {"identity", "Engine"}, {"assets", assets}};
    m["files"] = nlohmann::json::array();
    for (auto& f : files) m["files"].push_back({{"name", f.name}, {"size", f.bytes.size()}, {"sha256", sha256Hex(f.bytes)}});
    return m.dump();
}

// Entries in files go into both manifest and archive; those in unlisted go into the archive alone.
std::vector<uint8_t> zipWith(std::vector<RawEntry> files, std::vector<RawEntry> unlisted = {}) {
    std::vector<RawEntry> all{{"manifest.json", manifestFor(files)}};
    all.insert(all.end(), files.begin(), files.end());
    all.insert(all.end(), unlisted.begin(), unlisted.end());
    return rawZip(all);
}

// Both strings must have the same length, or the offsets and name lengths stored in the zip would
// no longer fit. Every occurrence is changed because a zip keeps an entry's name in its local
// header and again in the central directory.
void replaceAll(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    for (size_t i = 0; i + from.size() <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, from.data(), from.size()) == 0) std::memcpy(bytes.data() + i, to.data(), to.size());
}

TEST(Bundle, WrittenBundleReadsBackAndIsReproducible) {
    World world;
    auto bytes = writeBundle(engineBundle());
    // Two separate writes of equal contents must give identical bytes.
    EXPECT_EQ(bytes, writeBundle(engineBundle()));
    auto b = Bundle::open(world, bytes, "engine");
    EXPECT_EQ(b->identity(), "Engine");
    EXPECT_EQ(b->assetNames(), (std::vector<std::string>{"Engine"}));
    // The manifest is not reported among the files, while the template is.
    EXPECT_EQ(b->fileNames(), (std::vector<std::string>{"sounds/horn.wav", "templates/Engine.json"}));
    GameObject* t = b->loadAsset("Engine");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->live());
    EXPECT_NE(t->findChild("EnginePower"), nullptr);
    EXPECT_EQ(b->loadAsset("Engine"), t);  // read once
    EXPECT_EQ(b->loadAsset("Other"), nullptr);
    ASSERT_TRUE(b->file("sounds/horn.wav"));
    EXPECT_EQ(b->file("sounds/horn.wav")->size(), 7u);
}

// Opening a second bundle of a loaded identity throws from open, but gives null and a log line
// from tryOpen. The identity is freed by unload, even though first still holds the bundle object.
TEST(Bundle, OneBundleOfAnIdentityAtATime) {
    World world;
    auto bytes = writeBundle(engineBundle());
    auto first = Bundle::open(world, bytes, "first");
    EXPECT_THROW(Bundle::open(world, bytes, "second"), Bundle::AlreadyLoaded);
    LogCapture logs;
    EXPECT_EQ(Bundle::tryOpen(world, bytes, "second"), nullptr);
    EXPECT_TRUE(logs.contains("already loaded"));
    first->unload(true);
    EXPECT_NE(Bundle::open(world, bytes, "third"), nullptr);
}

TEST(Bundle, ReleaseKeepsCopiesAndTheirFiles) {
    World world;
    auto bytes = writeBundle(engineBundle());
    {
        auto b = Bundle::open(world, bytes, "b");
        // Held through a Ref, which turns false once its object is destroyed, so it can be tested
        // after the unload where a raw pointer would dangle.
        Ref<GameObject> t = b->loadAsset("Engine");
        GameObject& copy = world.instantiate(*t);
        b->unload(true);
        EXPECT_FALSE(t);                            // the template went with the bundle
        EXPECT_NE(copy.findChild("EngineModel"), nullptr);  // the copy stays
        // The copy may still need the bundle's files, so they stay reachable through the world's
        // registry after the release.
        EXPECT_TRUE(BundleRegistry::of(world).file("sounds/horn.wav"));
        EXPECT_EQ(b->loadAsset("Engine"), nullptr);  // released
    }
    {
        auto b = Bundle::open(world, bytes, "b");
        Ref<GameObject> t = b->loadAsset("Engine");
        // With false the template survives, yet the identity is freed just as with true.
        b->unload(false);
        EXPECT_TRUE(t);  // kept for the world's life
        EXPECT_FALSE(BundleRegistry::of(world).isLoaded("Engine"));
    }
}

// Each case pairs an archive with text its error must contain, so an archive refused for some
// other reason fails the test. Apart from the planted fault, the cases are kept valid where
// possible.
TEST(Bundle, HostileArchivesAreRefusedWithTheirFault) {
    World world;
    std::string tmpl = kTemplate;
    RawEntry t{"templates/Engine.json", tmpl};
    // 8 MiB of zeros deflate to a few kilobytes, a ratio far beyond that of ordinary content.
    std::string zeros(8 << 20, '\0');

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    std::vector<Case> cases;
    cases.push_back({"not a zip", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'}, "not a bundle"});
    {
        auto good = zipWith({t});
        // A zip's directory sits at its end, so the first half alone has none.
        good.resize(good.size() / 2);
        cases.push_back({"cut short", good, "not a bundle"});
    }
    cases.push_back({"dot-dot entry", zipWith({t, {"../evil.json", "x"}}), "unsafe entry name \"../evil.json\""});
    cases.push_back({"absolute entry", zipWith({t, {"/etc/evil", "x"}}), "unsafe entry name"});
    cases.push_back({"backslash entry", zipWith({t, {"a\\..\\b", "x"}}), "unsafe entry name"});
    cases.push_back({"unlisted entry", zipWith({t}, {{"extra.bin", "x"}}), "\"extra.bin\" is not listed"});
    // The entry is listed with its right size and hash, which leaves the link mode as its only
    // fault.
    cases.push_back({"link entry", zipWith({t, {"sounds/link", "/etc/passwd", true, true}}), "is a link"});
    cases.push_back({"folder entry", zipWith({t}, {{"sounds/", ""}}), "is a folder"});
    cases.push_back({"zip bomb", zipWith({t, {"sounds/zeros.wav", zeros}}), "expands more than"});
    cases.push_back({"no manifest", rawZip({t}), "no manifest.json"});
    cases.push_back({"listed but missing", rawZip({{"manifest.json", manifestFor({t, {"sounds/x.wav", "x"}})}, t}),
                     "is listed but not in the bundle"});
    {
        // The manifest describes a text one byte longer than the stored one.
        std::string m = manifestFor({{"templates/Engine.json", tmpl + " "}});
        cases.push_back({"size differs", rawZip({{"manifest.json", m}, t}), "the manifest says"});
    }
    {
        std::string other = tmpl;
        // Swaps one character and keeps the length, so the size check passes and only the hash can
        // differ.
        other[other.size() - 3] = ' ';
        std::string m = manifestFor({{"templates/Engine.json", other}});
        cases.push_back({"hash differs", rawZip({{"manifest.json", m}, t}), "does not match its SHA-256"});
    }
    {
        // Adding one name twice would already fail in zip_file_add, so two names of equal length
        // are written and the second is then patched into the first.
        auto bytes = zipWith({t, {"sounds/aaa.wav", "1"}, {"sounds/aab.wav", "2"}});
        replaceAll(bytes, "sounds/aab.wav", "sounds/aaa.wav");
        // libzip itself refuses an archive naming one entry twice.
        cases.push_back({"duplicate entry", bytes, "already exists"});
    }
    {
        // One manifest is reused for four cases. Each field is put back before the next is broken,
        // so every archive has a single fault.
        nlohmann::json m = nlohmann::json::parse(manifestFor({t}));
        m["format"] = "other";
        cases.push_back({"wrong format", rawZip({{"manifest.json", m.dump()}, t}), "format"});
        m["format"] = "velkira-bundle";
        m["version"] = 2;
        cases.push_back({"wrong version", rawZip({{"manifest.json", m.dump()}, t}), "version 2"});
        m["version"] = 1;
        m["identity"] = "../x";
        cases.push_back({"unsafe identity", rawZip({{"manifest.json", m.dump()}, t}), "identity"});
        m["identity"] = "Engine";
        m["assets"] = {"Missing"};
        cases.push_back({"asset without template", rawZip({{"manifest.json", m.dump()}, t}), "has no file"});
    }
    for (auto& c : cases) {
        try {
            Bundle::open(world, c.bytes, c.what);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const BundleError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.what << ": " << e.what();
        }
        // A refused archive must not leave its identity registered, or later cases would meet an
        // already loaded bundle instead of their own fault.
        EXPECT_FALSE(BundleRegistry::of(world).isLoaded("Engine")) << c.what;
    }

    // Limits are the caller's: fewer entries than the bundle has.
    BundleLimits few;
    // The archive below has two entries, the manifest and the template, so a limit of one is
    // exceeded.
    few.maxEntries = 1;
    EXPECT_THROW(Bundle::open(world, zipWith({t}), "few", few), BundleError);
}

// A faulty template does not stop the bundle from opening. It shows up at loadAsset, which returns
// null and logs the reason.
TEST(Bundle, BadTemplatesDoNotLoad) {
    World world;
    BundleContents c = engineBundle();
    c.templates["Engine"] = R"({"format": "velkira-template", "version": 1, "objects": [{"name": "NotEngine"}]})";
    auto b = Bundle::open(world, writeBundle(c), "renamed");
    LogCapture logs;
    EXPECT_EQ(b->loadAsset("Engine"), nullptr);
    EXPECT_TRUE(logs.contains("not \"Engine\""));
    // Both bundles have the identity Engine, so the first must be released before the second can
    // open.
    b->unload(true);

    c.templates["Engine"] = R"({"format": "velkira-template", "version": 1, "objects": [{"name": "Engine",
        "components": [{"type": "NoSuchComponent"}]}]})";
    b = Bundle::open(world, writeBundle(c), "unknown type");
    EXPECT_EQ(b->loadAsset("Engine"), nullptr);
    EXPECT_TRUE(logs.contains("NoSuchComponent"));
}

}  // namespace
}  // namespace vk
