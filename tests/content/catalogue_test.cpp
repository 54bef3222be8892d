// The catalogue records and the built-in catalogue: lookups by id, the
// validator on broken catalogues, the stored-file path rule and the sizes
// the catalogue records for its bundles.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "content/all_asset_manager.h"
#include "content/catalogue_check.h"
#include "content/game_data.h"
#include "content/local_store.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"

namespace vk {
namespace {

// Serves two ways: as a base of the fixture below, and as a plain local in the refusal test, where
// each case builds a fresh one to break. Every instance owns its own World, so a change made to
// one catalogue can't show up in another.
struct Catalogue {
    // The member initialisers have run by the time this body does, so registry is already bound.
    // Loading here fills Infos before info() can dereference a slot.
    Catalogue() { registry.loadBuiltInInfos(); }
    GameObject& info(AssetBundleType t) { return *registry.Infos[static_cast<size_t>(t)]; }
    // Runs the validator anew at each call, so edits made to the records after construction are
    // seen.
    std::vector<std::string> problems() { return checkCatalogue(registry, nullptr); }
    // Matches a substring, so a case needs to give only the telling part of a message, and other
    // problems reported beside it do no harm.
    bool mentions(const std::string& fragment) {
        for (auto& p : problems())
            if (p.find(fragment) != std::string::npos) return true;
        return false;
    }

    // Must stay declared before registry: members are initialised in declaration order, and
    // registry's initialiser creates its object in this world.
    World world;
    AllAssetManager& registry = world.create("AllAssetManager").addComponent<AllAssetManager>();
};

class BuiltInCatalogue : public ::testing::Test, public Catalogue {};

TEST_F(BuiltInCatalogue, ShapeAndCareerPack) {
    ASSERT_TRUE(registry.gameInfo);
    // Fatal rather than EXPECT, because the loop below indexes children 0 to 5 without checking
    // again.
    ASSERT_EQ(registry.gameInfo->children().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(registry.Infos[i]) << i;
        // Child position, slot in Infos and enum value must be the same number; info() casts the
        // enum straight to an index and relies on it.
        EXPECT_EQ(registry.gameInfo->children()[i]->getComponent<AssetBundleClass>()->assetType,
                  static_cast<AssetBundleType>(i));
    }
    EXPECT_TRUE(problems().empty()) << ::testing::PrintToString(problems());

    // Engine index = Route, engine id = route + 1; element 1 of engines, chapters and routes is the career pack.
    auto& engines = info(AssetBundleType::engine).getComponent<EngineInfo>()->engineClass;
    ASSERT_GE(engines.size(), 3u);
    EXPECT_EQ(engines[0]->getComponent<AssetBundleClass>()->id, 1);
    EXPECT_EQ(engines[0]->getComponent<AssetBundleClass>()->downloadState, DownloadState::built_in);
    EXPECT_EQ(engines[1]->getComponent<AssetBundleClass>()->id, 2);
    EXPECT_EQ(engines[1]->nameValue, "Chennai EMU");
    auto& chapters = info(AssetBundleType::chapter).getComponent<CareerInfo>()->chapterClass;
    ASSERT_GE(chapters.size(), 3u);
    EXPECT_EQ(chapters[0]->chapter_name, "Mumbai");
    EXPECT_EQ(chapters[1]->chapter_name, "Chennai");
    auto& routes = info(AssetBundleType::route).getComponent<Routeinfo>()->routeClass;
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[1]->name, "Chennai");
    // Ids are shared by all kinds of entry, so a route's id does not follow from its index:
    // element 1 has id 42, while engine element 1 has id 2.
    EXPECT_EQ(routes[1]->getComponent<AssetBundleClass>()->id, 42);
    for (auto* abc : {engines[1]->getComponent<AssetBundleClass>(), chapters[1]->getComponent<AssetBundleClass>(),
                      routes[1]->getComponent<AssetBundleClass>()})
        EXPECT_EQ(abc->downloadState, DownloadState::not_downloaded) << abc->asset_name;

    // A built-in entry's template is where its local_link says.
    EXPECT_NE(world.instantiateTemplate(engines[0]->getComponent<AssetBundleClass>()->local_link), nullptr);
    // Follows the same rule as the engine above, then looks inside the copy: a built-in chapter
    // must bring a ChapterData with at least one level.
    auto* chapter = world.instantiateTemplate(chapters[0]->getComponent<AssetBundleClass>()->local_link);
    ASSERT_NE(chapter, nullptr);
    EXPECT_FALSE(chapter->getComponent<ChapterData>()->levels.empty());

    // Every station but the depots is offered as a start or destination.
    for (CityClass* n : registry.cities())
        EXPECT_EQ(n->isjuction, n->stationid != 5 && n->stationid != 11) << n->gameObject().name();
}

TEST_F(BuiltInCatalogue, EntryById) {
    GameObject& engines = info(AssetBundleType::engine);
    // Child 2 is the engine with id 3. Switching it off first makes the id 3 case show that the
    // lookup doesn't pass over inactive objects.
    engines.children()[2]->setActive(false);
    struct Case {
        int32_t id;
        const char* name;  // nullptr: no entry
    };
    for (const Case& c : {Case{1, "Mumbai EMU"}, Case{2, "Chennai EMU"}, Case{3, "Mumbai AC EMU"},  // inactive too
                          Case{42, "Chennai"}, Case{55, "Chennai Local"}, Case{100, nullptr},      // the catalogue's own
                          Case{101, nullptr}, Case{105, nullptr},                                 // infos' descriptors
                          Case{999, nullptr}, Case{-1, nullptr}}) {
        // Ids 1 to 3 are engines, 42 is a route and 55 comes from another info, so one call has to
        // search across kinds. Unknown and negative ids give null instead of failing.
        AssetBundleClass* abc = registry.GetAssetFromID(c.id);
        if (!c.name) {
            EXPECT_EQ(abc, nullptr) << c.id;
        } else {
            // Stops the test before the next line dereferences a null entry.
            ASSERT_NE(abc, nullptr) << c.id;
            EXPECT_EQ(abc->gameObject().name(), c.name);
        }
    }
}

// Each case spoils one thing in a catalogue that was valid a moment before, then looks for a
// fragment of the message that names the fault. To cover a new validator rule, add a case with its
// own breakIt and fragment.
TEST(CatalogueCheck, RefusesBrokenCatalogues) {
    struct Case {
        const char* what;
        // Takes the catalogue as a parameter because the list is built before the loop creates the
        // one to be broken.
        std::function<void(Catalogue&)> breakIt;
        const char* expected;
    };
    // Picks an entry by child position, not by its place in the info's own list. The case lambdas
    // capture this helper by reference, which holds because cases lives in the same scope and is
    // destroyed first.
    auto entry = [](Catalogue& t, AssetBundleType k, size_t i) -> AssetBundleClass& {
        return *t.info(k).children()[i]->getComponent<AssetBundleClass>();
    };
    // In the first case the coach takes id 2, which engine element 1 already holds, so the clash
    // is between two kinds. The second takes 101, an id held by an info's own descriptor, which
    // shows that those ids count as used too.
    std::vector<Case> cases = {
        {"duplicate id", [&](Catalogue& t) { entry(t, AssetBundleType::coach, 0).id = 2; }, "asset id 2"},
        {"root descriptor id reused", [&](Catalogue& t) { entry(t, AssetBundleType::route, 0).id = 101; },
         "asset id 101"},
        {"wrong child order",
         [](Catalogue& t) { t.registry.gameInfo->children()[3]->transform().setSiblingIndex(0); },
         "describes the sound info, not the engine info"},
        {"info list out of child order",
         [](Catalogue& t) {
             auto& list = t.info(AssetBundleType::coach).getComponent<CoachInfo>()->coachClass;
             // Only the list is swapped; the child objects keep their order. The two then
             // disagree, although both still hold the same coaches.
             std::swap(list[0], list[1]);
         },
         "coachClass does not list"},
        {"unsafe local_link", [&](Catalogue& t) { entry(t, AssetBundleType::engine, 1).local_link = "../../"; },
         "unsafe stored path"},
        {"local_link without its final slash",
         [&](Catalogue& t) { entry(t, AssetBundleType::engine, 1).local_link = "engines"; },
         "does not end with \"/\""},
        {"unsafe server_link",
         [&](Catalogue& t) { entry(t, AssetBundleType::route, 1).server_link = "/etc/passwd"; },
         "unsafe server_link"},
        {"career pack built in",
         [&](Catalogue& t) { entry(t, AssetBundleType::chapter, 1).downloadState = DownloadState::built_in; },
         "chapterClass element 1"},
        {"unparallel junction",
         [](Catalogue& t) {
             GameObject& j = t.world.create("J", &t.info(AssetBundleType::route).transform());
             auto& c = j.addComponent<CityClass>();
             // A station id of -1 makes this node a junction, so the junction rules apply to it.
             c.stationid = -1;
             auto nodes = t.registry.cities();
             // Both lists hold the same two nodes and there are two labels, so the lengths agree.
             // Only the order differs: place 0 is nodes[0] in one list and nodes[1] in the other,
             // and a label is matched to a neighbour by place.
             c.next_cities = {nodes[0], nodes[1]};
             c.previous_cities = {nodes[1], nodes[0]};
             c.route_id = {0, 0};
             t.info(AssetBundleType::route).getComponent<Routeinfo>()->cities.push_back(&j);
         },
         "node \"J\": a junction must list"},
        {"express of an unknown engine",
         [](Catalogue& t) { t.info(AssetBundleType::express).getComponent<ExpressInfo>()->expressClass[0]->engine_id = 77; },
         "names engine id 77"},
    };
    for (auto& c : cases) {
        Catalogue t;
        // The clean start matters: if the fragment were already reported before breakIt ran, the
        // check below would pass without proving anything.
        ASSERT_TRUE(t.problems().empty()) << c.what;
        c.breakIt(t);
        EXPECT_TRUE(t.mentions(c.expected)) << c.what << ": " << ::testing::PrintToString(t.problems());
    }
}

// Ties the catalogue to the build in both directions: each downloadable entry must have a sum, and
// the final count leaves no sum without an entry. Rebuilding a bundle with different bytes means
// updating its recorded size and hash too.
TEST_F(BuiltInCatalogue, RecordedBundleSizesAreTheBuildsSums) {
    std::ifstream in(world.assetsRoot() / "bundles" / "sums.json");
    ASSERT_TRUE(in) << "assets/bundles/sums.json";
    auto sums = nlohmann::json::parse(in);
    size_t downloadable = 0;
    for (auto& i : registry.Infos)
        for (auto& ch : i->children()) {
            auto* abc = ch->getComponent<AssetBundleClass>();
            // Children without a descriptor and built-in entries have no bundle to compare, so
            // they are left out of the count as well.
            if (!abc || abc->downloadState == DownloadState::built_in) continue;
            ++downloadable;
            // Must come before the indexing below: operator[] on a non-const json object inserts a
            // null for a missing key, which would also change the sums.size() compared at the end.
            ASSERT_TRUE(sums.contains(abc->asset_name)) << abc->asset_name;
            EXPECT_EQ(abc->bundle_bytes, sums[abc->asset_name]["bytes"].get<int64_t>()) << abc->asset_name;
            EXPECT_EQ(abc->bundle_sha256, sums[abc->asset_name]["sha256"].get<std::string>()) << abc->asset_name;
            // The address on the server mirrors the stored path. With local_link "routes/" and
            // asset_name "Chennai" it is "routes/Chennai.assetBundles".
            EXPECT_EQ(abc->server_link, abc->local_link + abc->asset_name + ".assetBundles");
        }
    EXPECT_EQ(downloadable, sums.size());
}

// The link and the name are checked separately and then joined as they stand, so a link without
// its slash is accepted here and runs into the name. The catalogue validator is what insists on
// the slash.
TEST(StoredBundlePath, ExactConcatenationWithEveryPartChecked) {
    struct Case {
        const char* link;
        const char* name;
        const char* path;  // nullptr: refused
    };
    // An empty link is allowed and puts the file directly under assets/, but an empty name is
    // refused. The "x/../../y" case shows that the name gets the same checks as the link.
    for (const Case& c : {Case{"engines/", "ChennaiEMU", "assets/engines/ChennaiEMU.assetBundles"},
                          Case{"", "gameinfo", "assets/gameinfo.assetBundles"},
                          Case{"engines", "X", "assets/enginesX.assetBundles"},  // joined with nothing between
                          Case{"a/b/", "X", "assets/a/b/X.assetBundles"},
                          Case{"../", "X", nullptr}, Case{"/etc/", "X", nullptr}, Case{"a//", "X", nullptr},
                          Case{"a\\b/", "X", nullptr}, Case{"a/", "x/../../y", nullptr}, Case{"a/", "", nullptr},
                          Case{"a\n/", "X", nullptr}, Case{"./", "X", nullptr}}) {
        World world;
        auto& abc = world.create("e").addComponent<AssetBundleClass>();
        abc.local_link = c.link;
        abc.asset_name = c.name;
        std::string why;
        // Gives an empty result when refused and writes the reason to why, which callers can log;
        // the refusal branch below requires that text to be present.
        auto p = storedBundlePath(abc, &why);
        if (c.path) {
            ASSERT_TRUE(p) << c.link << c.name << ": " << why;
            EXPECT_EQ(p->text(), c.path);
        } else {
            EXPECT_FALSE(p) << c.link << c.name;
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(Records, DefaultsAndTierTable) {
    World world;
    auto& g = world.create("GameData").addComponent<GameData>();
    EXPECT_EQ(g.train.ID, 0);
    EXPECT_TRUE(g.stationId.empty());
    EXPECT_EQ(g.route, Route::Mumbai);
    EXPECT_EQ(g.Experience_Type, ExperiencesType::None);
    EXPECT_EQ(g.completionState, CompletionState::Playable);
    EXPECT_FALSE(g.chapterLevel_Object);
    EXPECT_TRUE(world.create("c").addComponent<CityClass>().isAISpawn);

    auto& t = world.create("TierData").addComponent<TierData>();
    // The tier table is read only after one frame has been stepped, not straight after
    // addComponent.
    world.step();
    ASSERT_EQ(t.cities.size(), 4u);
    EXPECT_EQ(t.cities[0], (std::vector<std::string>{"CHENNAI CENTRAL", "ARAKKONAM JUNCTION", "VAANIYAMBADI",
                                                    "BENGALURU CITY"}));
    EXPECT_EQ(t.max_cars, 6);
    // The extra name makes five in the first tier. After the second Init() there must be four
    // again, so Init() has to rebuild the table and not append to it.
    t.cities[0].push_back("X");
    t.Init();  // the menu's binding runs it again
    EXPECT_EQ(t.cities[0].size(), 4u);
}

TEST(Records, SubLevelRecordsReadFromData) {
    World world;
    // Enum fields are written as their names, and object references as the id of another object in
    // the same template. The "c" reference points at the object that holds the component, and d0
    // and d1 at its children.
    world.resources().registerTemplate("T", R"({"format": "velkira-template", "version": 1, "objects": [
        {"id": "c", "name": "Chapter", "components": [{"type": "GameData", "fields": {
            "train": {"ID": 2, "name": "Chennai EMU"}, "route": "Chennai", "stationId": ["Tambaram", "Guindy"],
            "Experience_Type": "Pongal", "completionState": "Unlock", "chapterLevel_Object": {"ref": "c"}}},
          {"type": "AssetDetail", "fields": {"assets": [{"details": [{"ref": "d0"}, {"ref": "d1"}]}]}}],
         "children": [{"id": "d0", "name": "Detail 0"}, {"id": "d1", "name": "Detail 1"}]}]})");
    GameObject* o = world.instantiateTemplate("T");
    ASSERT_NE(o, nullptr);
    auto* g = o->getComponent<GameData>();
    EXPECT_EQ(g->train.ID, 2);
    EXPECT_EQ(g->train.name, "Chennai EMU");
    EXPECT_EQ(g->stationId, (std::vector<StationEnum>{StationEnum::Tambaram, StationEnum::Guindy}));
    EXPECT_EQ(g->Experience_Type, ExperiencesType::Pongal);
    EXPECT_EQ(g->chapterLevel_Object.get(), o);  // remapped to the copy
    auto* d = o->getComponent<AssetDetail>();
    ASSERT_EQ(d->assets.size(), 1u);
    // Compared with the child found under the copy, so a reference nested in a list inside a list
    // must be remapped as well, not just a top-level field.
    EXPECT_EQ(d->assets[0].details[1].get(), o->findChild("Detail 1"));

    // The train record has no "nick" field. The error is expected at registration, so a misspelt
    // field shows up before anything is instantiated.
    EXPECT_THROW(world.resources().registerTemplate("Bad", R"({"format": "velkira-template", "version": 1,
        "objects": [{"name": "x", "components": [{"type": "GameData", "fields": {"train": {"ID": 1, "nick": 2}}}]}]})"),
                 LoadError);
}

}  // namespace
}  // namespace vk
