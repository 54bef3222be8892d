// The shipped route scenes, loaded headless as the game loads them: the track
// network binds, every fixed item registers on its track in distance order,
// every platform computes the stations it reaches, and every station of the
// route reaches every other (turning round at stops where it must). The route tool's own walk must agree with the
// game's platform walk on every platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "platform/core/log.h"
#include "platform/media/physics.h"
#include "platform/core/world.h"
#include "scene/game.h"
#include "support/path_fixture.h"
#include "track/spline_walker_distance.h"
#include "track/train_path_finder.h"
#include "trains/train_controller.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/route/route.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/track_type.h"

namespace vk {
namespace {

struct RouteCase {
    const char* scene;
    std::vector<int> stations;
};

class RouteSceneBinding : public ::testing::TestWithParam<RouteCase> {
protected:
    void TearDown() override {
        GameController::trackManager = {};
        Game::pathfinder = {};
    }
};

TEST_P(RouteSceneBinding, TheNetworkBindsAndEveryStationReachesEveryOther) {
    const RouteCase& rc = GetParam();
    World w;
    LogCapture logs;
    w.loadScene(rc.scene);
    ASSERT_EQ(w.activeScene().name(), rc.scene);
    // What the game scene adds around the route objects.
    w.create("Game Controller").addComponent<GameController>();
    Game::pathfinder = w.create("GameScript").addComponent<PathFinder>();

    w.runSeconds(1.2f);
    // The wreck of a crash needs something to land on.
    GameObject* ground = w.find("Ground Plane");
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->getComponent<BoxCollider>(), nullptr);
    TrackManager* manager = GameController::trackManager.get();
    ASSERT_NE(manager, nullptr);
    for (int frame = 0; frame < 60 && !manager->checkIfAllPlatformsInitialized(); ++frame) w.step();
    ASSERT_TRUE(manager->checkIfAllPlatformsInitialized());
    manager->calculateTargetsForAllPlatforms();
    EXPECT_EQ(logs.count(LogLevel::Error), 0u);

    // The tool's reading of the same file.
    std::ifstream in(w.assetsRoot() / "scenes" / (std::string(rc.scene) + ".json"));
    route::Network net = route::readScene(nlohmann::json::parse(in));
    ASSERT_EQ(net.tracks.size(), manager->tracks.size());

    // Every fixed item registered, on its track, sorted, linked to its neighbours,
    // in the order the tool expects.
    size_t registered = 0;
    for (size_t t = 0; t < manager->tracks.size(); ++t) {
        const TrackType& track = *manager->tracks[t];
        SCOPED_TRACE(track.name());
        EXPECT_EQ(track.name(), net.tracks[t].name);
        std::vector<std::string> names, expected;
        for (size_t i = 0; i < track.track_items.size(); ++i) {
            const TrackItem& it = *track.track_items[i];
            EXPECT_TRUE(it.isInitialized);
            EXPECT_EQ(it.connected_track.get(), track.track.get());
            if (i > 0) {
                EXPECT_LE(track.track_items[i - 1]->track_position, it.track_position);
                EXPECT_EQ(it.adjacent_track_items[0].get(), track.track_items[i - 1].get());
            }
            names.push_back(it.name());
        }
        for (int i : net.trackItems[t]) {
            // Switch ends are named by their switch in the tool's report.
            const std::string& n = net.items[i].name;
            expected.push_back(n.substr(n.rfind('/') == std::string::npos ? 0 : n.rfind('/') + 1));
        }
        EXPECT_EQ(names, expected);
        registered += names.size();
    }
    EXPECT_EQ(registered, net.items.size());

    // Every platform's reachable stations, as the game computes them, equal the tool's.
    std::map<int, std::set<int>> reachedFrom;  // station -> stations reached by its platforms
    ASSERT_FALSE(manager->platforms.empty());
    for (auto& ref : manager->platforms) {
        PlatformController& pc = *ref;
        ASSERT_TRUE(pc.IsPossible);
        int item = -1;
        for (size_t i = 0; i < net.items.size(); ++i)
            if (net.items[i].name == pc.name()) item = static_cast<int>(i);
        ASSERT_GE(item, 0) << pc.name();
        std::vector<int> game(pc.possible_targets_ids.begin(), pc.possible_targets_ids.end());
        std::vector<int> tool = route::reachableStations(net, item);
        std::sort(game.begin(), game.end());
        std::sort(tool.begin(), tool.end());
        EXPECT_EQ(game, tool) << pc.name();
        reachedFrom[pc.station_id].insert(game.begin(), game.end());
    }
    // A journey is a chain of stops, and at a stop a train may turn round
    // onto any platform of the station: a station reaches what any of its
    // platforms reaches, and what those stations reach in turn.
    for (int a : rc.stations) {
        std::set<int> seen{a};
        std::vector<int> queue{a};
        for (size_t q = 0; q < queue.size(); ++q)
            for (int b : reachedFrom[queue[q]])
                if (seen.insert(b).second) queue.push_back(b);
        for (int b : rc.stations) EXPECT_TRUE(seen.count(b)) << "station " << b << " from " << a;
    }
}

// A train standing at a platform of each station, heading for each neighbour,
// gets a full path from the game's own path search, ending at a platform of
// that neighbour.
TEST_P(RouteSceneBinding, TheSearchFindsAFullPathBetweenNeighbours) {
    const RouteCase& rc = GetParam();
    World w;
    w.loadScene(rc.scene);
    ASSERT_EQ(w.activeScene().name(), rc.scene);
    w.create("Game Controller").addComponent<GameController>();
    Game::pathfinder = w.create("GameScript").addComponent<PathFinder>();
    w.runSeconds(1.2f);
    TrackManager* manager = GameController::trackManager.get();
    ASSERT_NE(manager, nullptr);
    for (int frame = 0; frame < 60 && !manager->checkIfAllPlatformsInitialized(); ++frame) w.step();
    ASSERT_TRUE(manager->checkIfAllPlatformsInitialized());
    manager->calculateTargetsForAllPlatforms();

    std::ifstream in(w.assetsRoot() / "scenes" / (std::string(rc.scene) + ".json"));
    route::Network net = route::readScene(nlohmann::json::parse(in));
    int trainNo = 0;
    for (auto [a, b] : net.neighbours()) {
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
            PlatformController* start = nullptr;
            for (auto& ref : manager->platforms)
                if (ref->station_id == from && ref->platformType != PlatformType::goods && ref->reaches(to) && !start)
                    start = ref.get();
            ASSERT_NE(start, nullptr);
            TrackItem* at = start->trackItem();
            GameObject& obj = w.create("Train " + std::to_string(++trainNo));
            auto& walker = obj.addComponent<SplineWalkerDistance>();
            walker.Spline = at->connected_track;
            walker.InitialDistance = at->track_position;
            auto& item = obj.addComponent<TrackItem>();
            item.trackItemType = TrackItemType::Train;
            obj.addComponent<TrainController>().direction = start->direction;
            testing::TestTrain t = testing::equipTrain(item, *manager, to);
            for (int f = 0; f < 5 && !item.isInitialized; ++f) w.step();
            ASSERT_TRUE(item.isInitialized);
            t.finder->findAllPaths();
            testing::runSearch(w, *t.finder);
            ASSERT_TRUE(t.finder->selected_path && !t.finder->selected_path->path.empty()) << start->name();
            TrackItem* last = t.finder->selected_path->path.back().get();
            ASSERT_NE(last, nullptr);
            auto* pc = last->getComponent<PlatformController>();
            ASSERT_NE(pc, nullptr) << last->name();
            EXPECT_EQ(t.finder->state, PathFinderState::full_path) << start->name();
            EXPECT_EQ(pc->station_id, to) << last->name();
            // Free what it holds and take it off the network for the next one.
            manager->unsubscribeAll(*t.controller);
            manager->removeTrackItem(item);
            obj.setActive(false);
        }
    }
    testing::resetGameStatics();
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteSceneBinding,
                         ::testing::Values(RouteCase{"Trackset0", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                         RouteCase{"TrackSet_Server", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}),
                         [](const ::testing::TestParamInfo<RouteCase>& i) { return std::string(i.param.scene); });

}  // namespace
}  // namespace vk
