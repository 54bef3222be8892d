/*
 * Sets up a throwaway world around the bundle download service, and makes the bundles that tests
 * feed it. The constructor installs the services, creates the registry and downloader objects,
 * publishes both through MenuPLM, and records what the download events deliver. A test describes a
 * bundle with entry(), steps frames with runUntil(), then compares the recorded results and
 * storeListing() with what it expected. testBundle() goes through writeBundle(), while
 * hostileBundle() writes its zip directly so that the archive can differ from a normal one.
 */
#include "support/content_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include <zip.h>

#include <nlohmann/json.hpp>

#include "menus/menu_plm.h"

namespace vk::test {

namespace fs = std::filesystem;

ContentWorld::ContentWorld(std::shared_ptr<WebService> web, std::string serverBase) : serverBase_(std::move(serverBase)) {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which
    // afterwards holds the path of the new folder.
    std::string pattern = (fs::temp_directory_path() / "velkira-content-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    WorldOptions wo;
    wo.dataDir = folder_;
    world_ = std::make_unique<World>(wo);
    files_ = std::make_shared<DataFiles>(folder_);
    world_->setService<DataFiles>(files_);
    toasts_ = std::make_shared<HeadlessToasts>();
    world_->setService<Toasts>(toasts_);
    // headless_ stays null when a service is passed in, so headlessWeb() may be called only on a
    // world built without one.
    if (!web) {
        headless_ = std::make_shared<HeadlessWebService>();
        web = headless_;
    }
    installWeb(*world_, web);
    GameObject& reg = world_->create("AllAssetManager");
    registry_ = &reg.addComponent<AllAssetManager>();
    registry_->serverLinks = {serverBase_, "http://unused.test/"};
    world_->keepAcrossLoads(reg);
    GameObject& svc = world_->create("assetBundleDownload");
    service_ = &svc.addComponent<AssetBundleDownload>();
    world_->keepAcrossLoads(svc);
    MenuPLM::allAssetManager = registry_;
    MenuPLM::assetBundleDownload = service_;
    GameObject& info = world_->create("EngineInfo");
    world_->keepAcrossLoads(info);
    info_ = &info;
    registry_->Infos[0] = &info;
    // Both handlers capture this and write to members, so the fixture must stay at one address.
    // The name is copied at delivery and stays readable whatever later becomes of the asset.
    service_->downloadResultEvent.subscribe([this](const DownloadResultDataNew& r) {
        results.push_back(r);
        assetNames.push_back(r.asset ? r.asset->name() : "");
    });
    service_->DownloadResultCompletedEvent.subscribe([this] { ++completed; });
}

ContentWorld::~ContentWorld() {
    // Results can refer to assets, so they are dropped while the world still exists. The folder
    // goes last, and the error_code overload keeps a failed removal from throwing out of the
    // destructor.
    results.clear();
    world_.reset();
    MenuPLM::allAssetManager = nullptr;
    MenuPLM::assetBundleDownload = nullptr;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// Only the size and hash of the bundle are recorded; the bytes are neither stored nor served here.
// The link is joined to the name as it stands, so it needs its trailing slash: "engines/" and "e1"
// give "engines/e1.assetBundles".
AssetBundleClass& ContentWorld::entry(const std::string& name, const std::vector<uint8_t>& bundle, int32_t id,
                                      const std::string& link) {
    GameObject& o = world_->create(name, &info_->transform());
    auto& abc = o.addComponent<AssetBundleClass>();
    abc.downloadState = DownloadState::not_downloaded;
    abc.assetType = AssetBundleType::engine;
    abc.id = id;
    abc.asset_name = name;
    abc.local_link = link;
    abc.server_link = link + name + ".assetBundles";
    abc.bundle_bytes = static_cast<int64_t>(bundle.size());
    abc.bundle_sha256 = sha256Hex(bundle);
    return abc;
}

fs::path ContentWorld::storedFile(const AssetBundleClass& e) const {
    return folder_ / "assets" / (e.local_link + e.asset_name + ".assetBundles");
}

std::vector<std::string> ContentWorld::storeListing() const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path root = folder_ / "assets";
    if (!fs::exists(root, ec)) return out;
    // An error ends the walk and leaves the names found so far.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).string());
    // Directory order is unspecified, so sorting lets tests compare whole listings.
    std::sort(out.begin(), out.end());
    return out;
}

// The condition is tested before each frame, so one that already holds costs no step, and once
// more after the last, so success on the final frame counts.
bool ContentWorld::runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        world_->step();
    }
    return done();
}

std::vector<uint8_t> testBundle(const std::string& name, size_t padding, bool compress) {
    BundleContents c;
    c.identity = name;
    c.assetOrder = {name};
    // The name is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    c.templates[name] = R"({"format": "velkira-template", "version": 1, "objects": [{"name": ")" + name +
                        R"(", "children": [{"name": "Model"}]}]})";
    c.files["sounds/" + name + ".wav"] = std::vector<uint8_t>(64, 7);
    // Incompressible padding in files of at most 32 MiB (a bundle file may hold 64).
    std::mt19937_64 random(42);
    // A padding of 40 MiB gives part 0 of 32 MiB and part 1 of 8 MiB; zero gives no file. The
    // fixed seed makes repeated calls produce the same bytes.
    for (size_t done = 0, part = 0; done < padding; ++part) {
        size_t n = std::min<size_t>(padding - done, 32u << 20);
        std::vector<uint8_t> pad(n);
        // Whole 8-byte words are filled; a remainder of up to 7 bytes stays zero.
        for (size_t i = 0; i + 8 <= n; i += 8) {
            uint64_t r = random();
            std::memcpy(pad.data() + i, &r, 8);
        }
        c.files["padding/" + std::to_string(part) + ".bin"] = std::move(pad);
        done += n;
    }
    c.compress = compress;
    return writeBundle(c);
}

std::vector<uint8_t> hostileBundle(const std::string& name, Hostile kind) {
    std::string tmpl = R"({"format": "velkira-template", "version": 1, "objects": [{"name": ")" + name + R"("}]})";
    // Entries in listed go into both the manifest and the archive, with matching size and hash, so
    // each kind is wrong in just one respect. Entries in extra go into the archive alone.
    std::vector<std::pair<std::string, std::string>> listed = {{"templates/" + name + ".json", tmpl}};
    std::vector<std::pair<std::string, std::string>> extra;
    if (kind == Hostile::DotDot) listed.push_back({"../" + name + ".json", "escaped"});
    // 16 MiB of zeros deflates to roughly 16 KiB, close to the format's limit of about 1032 to 1.
    if (kind == Hostile::Bomb) listed.push_back({"sounds/zeros.wav", std::string(16 << 20, '\0')});
    if (kind == Hostile::Unlisted) extra.push_back({"sounds/unlisted.wav", "not in the manifest"});
    nlohmann::json m = {{"format", "velkira-bundle"}, {"version", 1}, {"identity", name}, {"assets", {name}}};
    m["files"] = nlohmann::json::array();
    for (auto& [n, b] : listed) m["files"].push_back({{"name", n}, {"size", b.size()}, {"sha256", sha256Hex(b)}});
    std::string manifest = m.dump();
    std::vector<std::pair<std::string, std::string>> all = {{"manifest.json", manifest}};
    all.insert(all.end(), listed.begin(), listed.end());
    all.insert(all.end(), extra.begin(), extra.end());

    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    // Closing the archive releases its reference to the source; this extra one keeps the buffer
    // alive for reading back, until zip_source_free below.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    for (auto& [n, b] : all) {
        // The final 0 leaves ownership with the caller, and libzip reads the data only in
        // zip_close, so the strings in all must live until then.
        zip_source_t* src = zip_source_buffer(z, b.data(), b.size(), 0);
        zip_int64_t i = zip_file_add(z, n.c_str(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
    }
    zip_close(z);
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(out, &st);
    std::vector<uint8_t> bytes(st.size);
    zip_source_open(out);
    zip_source_read(out, bytes.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

}  // namespace vk::test
