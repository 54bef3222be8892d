/*
 * Walks a loaded catalogue in three passes and gathers its problems as text lines instead of
 * stopping at the first, so an empty result means that no check failed. The first pass takes the
 * caller's own descriptor and the root's children, the second each info's entries and its typed
 * list, the third the nodes of the station graph. The first two passes share one id map, so a
 * clash is found across them as well as within one info. The catalogue is only read.
 */
#include "content/catalogue_check.h"

#include <map>
#include <set>

#include "content/all_asset_manager.h"
#include "content/local_store.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/system/bundle.h"

namespace vk {

namespace {

std::string named(const GameObject& o) { return "\"" + o.name() + "\""; }

// Rebuilds the expected list from the children that carry a Record, in child order, and compares
// it with the authored one by pointer. Children without a Record don't count, so helper objects
// may stand between entries.
template <class Record>
void checkList(std::vector<std::string>& out, const GameObject& info, const std::vector<Ref<Record>>& listed,
               const char* field) {
    std::vector<const Record*> records;
    for (auto& ch : info.children())
        if (auto* r = ch->getComponent<Record>()) records.push_back(r);
    // The sizes are compared first, which keeps records[i] in range below. With children A, B, C
    // listed as A, C, B the sizes agree, the loop stops at index 1, and one line covers the whole
    // list. An empty reference in the list also counts as a mismatch, because records never holds
    // null.
    bool same = listed.size() == records.size();
    for (size_t i = 0; same && i < listed.size(); ++i) same = listed[i].get() == records[i];
    if (!same)
        out.push_back("info " + named(info) + ": " + field + " does not list its " + std::to_string(records.size()) +
                      " entries in child order");
}

// Accepts 64 lower-case hex digits, the text form of a 32-byte SHA-256; a digest written in upper
// case is reported as missing.
bool isHex64(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::vector<std::string> checkCatalogue(const AllAssetManager& cat, const AssetBundleClass* own) {
    std::vector<std::string> out;
    std::map<int32_t, std::string> ids;
    // emplace leaves an existing holder in place, so the first object to claim an id keeps it and
    // each later one is reported against that first holder. If A, B and C all use id 7, the lines
    // are "B is also A's" and "C is also A's".
    auto claim = [&](const AssetBundleClass& abc) {
        std::string who = named(abc.gameObject());
        auto [it, fresh] = ids.emplace(abc.id, who);
        if (!fresh) out.push_back("asset id " + std::to_string(abc.id) + " of " + who + " is also " + it->second + "'s");
    };
    // Applies one of two rule sets by download state. A built-in entry is judged only by its
    // template path, and an empty local_link is accepted there; any other state has to satisfy the
    // stored path, server name, size and hash rules, each reported separately.
    auto checkDescriptor = [&](const AssetBundleClass& abc) {
        std::string who = named(abc.gameObject());
        std::string why;
        if (abc.downloadState == DownloadState::built_in) {
            if (!abc.local_link.empty()) {
                if (!ResourceStore::validPath(abc.local_link, &why))
                    out.push_back(who + ": unsafe local_link \"" + abc.local_link + "\": " + why);
                else if (!cat.world().resources().exists(abc.local_link))
                    out.push_back(who + ": no built-in template \"" + abc.local_link + "\"");
            }
            // Leaves before the download rules, which would otherwise report a built-in entry for
            // having no bundle size or hash.
            return;
        }
        // The stored path joins local_link and asset_name directly, so "packs" with "x" would give
        // "packsx" instead of "packs/x". An empty local_link passes, since the file then lies
        // directly in the store folder.
        if (!abc.local_link.empty() && abc.local_link.back() != '/')
            out.push_back(who + ": local_link \"" + abc.local_link + "\" does not end with \"/\"");
        if (!storedBundlePath(abc, &why)) out.push_back(who + ": " + why);
        if (!validBundleName(abc.server_link, &why))
            out.push_back(who + ": unsafe server_link \"" + abc.server_link + "\": " + why);
        if (abc.bundle_bytes <= 0) out.push_back(who + ": no recorded bundle size");
        if (!isHex64(abc.bundle_sha256)) out.push_back(who + ": no recorded bundle SHA-256");
    };

    // The own descriptor claims its id first, so a clash with it is reported on the catalogue's
    // object.
    if (own) {
        claim(*own);
        checkDescriptor(*own);
    }
    // A missing root is reported but doesn't end the check, as the infos and cities are reached
    // through the catalogue itself.
    GameObject* root = cat.gameInfo.get();
    if (!root) {
        out.push_back("no catalogue root");
    } else {
        if (root->children().size() != 6)
            out.push_back("the catalogue root has " + std::to_string(root->children().size()) + " children, not 6");
        // The position is the expected kind: child 2 must have the assetType whose value is 2. A
        // child of the wrong kind still has its id and descriptor checked.
        for (size_t i = 0; i < root->children().size(); ++i) {
            auto* abc = root->children()[i]->getComponent<AssetBundleClass>();
            if (!abc) {
                out.push_back("root child " + named(*root->children()[i]) + " has no descriptor");
                continue;
            }
            if (static_cast<size_t>(abc->assetType) != i)
                out.push_back("root child " + std::to_string(i) + " " + named(abc->gameObject()) + " describes the " +
                              std::string(enumName(abc->assetType)) + " info, not the " +
                              std::string(enumName(static_cast<AssetBundleType>(i))) + " info");
            claim(*abc);
            checkDescriptor(*abc);
        }
    }

    // Here too the index into Infos gives the kind, which picks both the name in the messages and
    // the typed list checked by the switch.
    for (size_t i = 0; i < cat.Infos.size(); ++i) {
        GameObject* info = cat.Infos[i].get();
        auto kind = static_cast<AssetBundleType>(i);
        if (!info) {
            out.push_back("no " + std::string(enumName(kind)) + " info");
            continue;
        }
        for (auto& ch : info->children()) {
            auto* abc = ch->getComponent<AssetBundleClass>();
            if (!abc) continue;  // "cities" and the like
            if (abc->assetType != kind)
                out.push_back("entry " + named(*ch) + " of the " + std::string(enumName(kind)) + " info is of kind " +
                              std::string(enumName(abc->assetType)));
            claim(*abc);
            checkDescriptor(*abc);
        }
        // Generic because the lists hold references to different record types. The size test has
        // to come first, since it guards the access to element 1. An element without a descriptor
        // is reported as not downloadable, just like a built-in one.
        auto careerPack = [&](const auto& list, const char* field) {
            if (list.size() < 2 || !list[1])
                out.push_back(std::string(field) + " has no element 1 (the career pack)");
            else if (auto* abc = list[1]->template getComponent<AssetBundleClass>();
                     !abc || abc->downloadState == DownloadState::built_in)
                out.push_back(std::string(field) + " element 1 (the career pack) is not downloadable");
        };
        switch (kind) {
            case AssetBundleType::engine:
                if (auto* e = info->getComponent<EngineInfo>()) {
                    checkList(out, *info, e->engineClass, "engineClass");
                    careerPack(e->engineClass, "engineClass");
                    // Only elements 0 and 1 are tied to fixed ids, 1 and 2. An empty reference is
                    // passed over here because checkList has already reported it.
                    for (size_t r = 0; r < e->engineClass.size() && r < 2; ++r)
                        if (auto* abc = e->engineClass[r] ? e->engineClass[r]->getComponent<AssetBundleClass>() : nullptr;
                            abc && abc->id != static_cast<int32_t>(r) + 1)
                            out.push_back("engine of route " + std::to_string(r) + " has id " + std::to_string(abc->id) +
                                          ", play-now needs " + std::to_string(r + 1));
                } else {
                    out.push_back("the engine info has no EngineInfo");
                }
                break;
            case AssetBundleType::coach:
                if (auto* c = info->getComponent<CoachInfo>()) checkList(out, *info, c->coachClass, "coachClass");
                else out.push_back("the coach info has no CoachInfo");
                break;
            case AssetBundleType::chapter:
                if (auto* c = info->getComponent<CareerInfo>()) {
                    checkList(out, *info, c->chapterClass, "chapterClass");
                    careerPack(c->chapterClass, "chapterClass");
                } else {
                    out.push_back("the chapter info has no CareerInfo");
                }
                break;
            case AssetBundleType::sound:
                if (auto* c = info->getComponent<SoundInfo>()) checkList(out, *info, c->soundClass, "soundClass");
                else out.push_back("the sound info has no SoundInfo");
                break;
            case AssetBundleType::route:
                if (auto* c = info->getComponent<Routeinfo>()) {
                    checkList(out, *info, c->routeClass, "routeClass");
                    careerPack(c->routeClass, "routeClass");
                } else {
                    out.push_back("the route info has no Routeinfo");
                }
                break;
            case AssetBundleType::express:
                if (auto* c = info->getComponent<ExpressInfo>()) {
                    checkList(out, *info, c->expressClass, "expressClass");
                    // Express entries point to their engine by asset id, not by reference, so a
                    // changed engine id shows up here as a dangling number.
                    for (auto& x : c->expressClass)
                        if (x && !cat.GetAssetFromID(x->engine_id))
                            out.push_back("express " + named(x->gameObject()) + " names engine id " +
                                          std::to_string(x->engine_id) + ", which no entry has");
                } else {
                    out.push_back("the express info has no ExpressInfo");
                }
                break;
            default: break;
        }
    }

    for (CityClass* n : cat.cities()) {
        std::string who = "node " + named(n->gameObject());
        if (n->stationid == -1) {
            // Equal lengths of all three lists are established before the loop indexes two of them
            // with the same k. Neighbours A, B in one list and B, A in the other fail at k = 0.
            bool parallel = n->next_cities.size() == n->previous_cities.size() &&
                            n->route_id.size() == n->next_cities.size();
            for (size_t k = 0; parallel && k < n->next_cities.size(); ++k)
                parallel = n->next_cities[k] == n->previous_cities[k];
            if (!parallel)
                out.push_back(who + ": a junction must list its neighbours in the same order in next_cities and "
                                    "previous_cities, with one route_id label per link");
        } else if (n->route_id.empty()) {
            out.push_back(who + ": a station lies on no route");
        }
    }
    return out;
}

}  // namespace vk
