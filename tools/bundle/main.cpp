// velkira-bundle: builds the content bundles of the catalogue's downloadable
// entries and checks bundles and the catalogue.
//
//   velkira-bundle build <assets> <out> [--sums <sums.json>]
//   velkira-bundle check <bundle.assetBundles>...
//   velkira-bundle check-catalogue <assets>
//
// build loads the built-in catalogue from <assets>/templates and, for every
// entry that is not built in, packs its template (assets/bundles/<name>/
// <name>.json, or for a route the route scene named by its bundle.json),
// every picture and sound the template names and the entry's thumbnail into
// <out>/<local_link><asset_name>.assetBundles, the path below the content
// server's base address. The same inputs give the same bytes. --sums writes
// each bundle's size and SHA-256, which scripts/make_catalogue.py records in
// the catalogue.
//
// check reads each bundle as the game does (the same reader and limits) and
// loads every template in it; it prints a summary per bundle and every
// problem, and exits 1 when there is any. check-catalogue judges the
// built-in catalogue.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/all_asset_manager.h"
#include "content/catalogue_check.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/system/bundle.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int usage() {
    std::cerr << "usage: velkira-bundle build <assets> <out> [--sums <sums.json>]\n"
                 "       velkira-bundle check <bundle.assetBundles>...\n"
                 "       velkira-bundle check-catalogue <assets>\n";
    return 2;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error(p.string() + ": cannot open");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::string t = readText(p);
    return {t.begin(), t.end()};
}

// Writes beside the target and renames, so a failed write leaves the old file whole.
void writeFile(const fs::path& p, const void* data, size_t size) {
    fs::create_directories(p.parent_path());
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        f.flush();
        if (!f) {
            fs::remove(tmp);
            throw std::runtime_error(p.string() + ": cannot write");
        }
    }
    fs::rename(tmp, p);
}

void collectAssets(const json& v, std::set<std::string>& out) {
    if (v.is_object()) {
        if (v.size() == 1 && v.contains("asset") && v["asset"].is_string()) out.insert(v["asset"].get<std::string>());
        for (auto& [k, x] : v.items()) collectAssets(x, out);
    } else if (v.is_array()) {
        for (auto& x : v) collectAssets(x, out);
    }
}

// The route template from its game scene: "VKR_Chennai" holds the route's
// eight chunks (the network first, then one chunk per scenery kind, each with
// an AssetDetail over its detail levels), beside the route's companion objects.
json routeTemplate(const std::string& name, const json& scene, const std::string& routeObject) {
    if (!scene.is_object() || scene.value("format", "") != "velkira-scene" || !scene.contains("objects"))
        throw std::runtime_error("the route scene is not a scene");
    json network = json::array();
    json scenery;
    json ambient = {{"name", "AmbientSound"}};
    for (auto& o : scene["objects"]) {
        if (o.value("name", "") == routeObject)
            scenery = o;
        else if (o.value("name", "") == "AmbientSound")
            ambient = o;  // the route's station ambience and nature sounds
        else
            network.push_back(o);
    }
    if (scenery.is_null()) throw std::runtime_error("the route scene has no \"" + routeObject + "\"");
    json chunks = json::array();
    auto chunk = [&](const std::string& chunkName, json children, json details) {
        json c = {{"name", chunkName},
                  {"components", json::array({{{"type", "AssetDetail"}, {"fields", {{"assets", details}}}}})},
                  {"children", std::move(children)}};
        chunks.push_back(std::move(c));
    };
    chunk("Network", network, json::array());
    int k = 0;
    for (auto& kind : scenery.value("children", json::array())) {
        json refs = json::array();
        json kindCopy = kind;
        int j = 0;
        for (auto& d : kindCopy["children"]) {
            if (!d.contains("id")) d["id"] = "chunk" + std::to_string(k) + "_detail" + std::to_string(j);
            refs.push_back({{"ref", d["id"]}});
            ++j;
        }
        chunk(kind.value("name", "Chunk"), json::array({kindCopy}), json::array({{{"details", refs}}}));
        ++k;
    }
    while (chunks.size() < 8) chunk("Chunk " + std::to_string(chunks.size()), json::array(), json::array());
    if (chunks.size() > 8) throw std::runtime_error("the route has more than seven scenery kinds");
    json root = {{"name", name},
                 {"children", json::array({{{"name", routeObject}, {"children", chunks}},
                                           ambient,
                                           {{"name", routeObject == "VKR_Chennai" ? "Chennai_People" : "People"}},
                                           {{"name", "PeopleManager"}},
                                           {{"name", "Stopper"}},
                                           {{"name", "CareerObject"}}})}};
    return {{"format", "velkira-template"}, {"version", 1}, {"objects", json::array({root})}};
}

int build(const fs::path& assets, const fs::path& out, const std::string& sumsFile) {
    vk::WorldOptions wo;
    wo.assetsRoot = assets;
    vk::World world(wo);
    auto& cat = world.create("AllAssetManager").addComponent<vk::AllAssetManager>();
    cat.loadBuiltInInfos();
    json sums = json::object();
    int problems = 0;
    for (auto& info : cat.Infos) {
        if (!info) continue;
        for (auto& ch : info->children()) {
            auto* abc = ch->getComponent<vk::AssetBundleClass>();
            if (!abc || abc->downloadState == vk::DownloadState::built_in) continue;
            const std::string& name = abc->asset_name;
            try {
                fs::path src = assets / "bundles" / name;
                json tmpl;
                fs::path spec = src / "bundle.json";
                if (fs::exists(spec)) {
                    json s = json::parse(readText(spec));
                    tmpl = routeTemplate(name, json::parse(readText(assets / s.at("routeScene").get<std::string>())),
                                         s.at("routeObject").get<std::string>());
                } else {
                    tmpl = json::parse(readText(src / (name + ".json")));
                }
                vk::BundleContents c;
                c.identity = name;
                c.assetOrder = {name};
                c.templates[name] = tmpl.dump(1) + "\n";
                std::set<std::string> files;
                collectAssets(tmpl, files);
                if (!abc->ThumbnailImage.empty()) files.insert(abc->ThumbnailImage.path);
                for (auto& f : files) c.files[f] = readBytes(assets / f);
                auto bytes = vk::writeBundle(c);
                fs::path target = out / (abc->local_link + name + ".assetBundles");
                writeFile(target, bytes.data(), bytes.size());
                sums[name] = {{"bytes", bytes.size()}, {"sha256", vk::sha256Hex(bytes)}};
                std::cout << target.string() << ": " << bytes.size() << " bytes, " << files.size() + 1 << " files\n";
            } catch (const std::exception& e) {
                std::cerr << name << ": " << e.what() << "\n";
                ++problems;
            }
        }
    }
    if (problems) return 1;
    if (!sumsFile.empty()) {
        std::string text = sums.dump(1) + "\n";
        writeFile(sumsFile, text.data(), text.size());
    }
    return 0;
}

int check(const std::vector<std::string>& files) {
    int problems = 0;
    for (auto& f : files) {
        vk::World world;
        try {
            auto b = vk::Bundle::openFile(world, f);
            std::cout << f << ": bundle \"" << b->identity() << "\", " << b->fileNames().size() << " files, assets";
            for (auto& a : b->assetNames()) std::cout << " " << a;
            std::cout << "\n";
            vk::LogCapture logs;
            for (auto& a : b->assetNames()) {
                if (!b->loadAsset(a)) {
                    for (auto& r : logs.records())
                        if (r.level >= vk::LogLevel::Error) std::cerr << f << ": " << r.text << "\n";
                    std::cerr << f << ": asset \"" << a << "\" does not load\n";
                    ++problems;
                }
                logs.clear();
            }
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            ++problems;
        }
    }
    return problems ? 1 : 0;
}

int checkCatalogueCmd(const fs::path& assets) {
    vk::WorldOptions wo;
    wo.assetsRoot = assets;
    vk::World world(wo);
    auto& cat = world.create("AllAssetManager").addComponent<vk::AllAssetManager>();
    cat.loadBuiltInInfos();
    vk::GameObject* own = world.instantiateTemplate(vk::AllAssetManager::kCatalogueDescriptorTemplate);
    auto problems = vk::checkCatalogue(cat, own ? own->getComponent<vk::AssetBundleClass>() : nullptr);
    for (auto& p : problems) std::cerr << "catalogue: " << p << "\n";
    std::cout << "catalogue: " << problems.size() << " problems\n";
    return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    vk::log::setLevel(vk::LogLevel::Warning);
    try {
        if (args[0] == "build") {
            if (args.size() != 3 && !(args.size() == 5 && args[3] == "--sums")) return usage();
            return build(args[1], args[2], args.size() == 5 ? args[4] : "");
        }
        if (args[0] == "check") {
            if (args.size() < 2) return usage();
            return check({args.begin() + 1, args.end()});
        }
        if (args[0] == "check-catalogue") {
            if (args.size() != 2) return usage();
            return checkCatalogueCmd(args[1]);
        }
    } catch (const std::exception& e) {
        std::cerr << "velkira-bundle: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
