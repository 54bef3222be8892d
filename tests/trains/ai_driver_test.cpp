// The AI driver on the shared network: speeds, signals, the station stop and
// re-routing with the turn in place, the turnout slowing, re-spacing, the
// sound switch and horn, the engine's lights.

#include <gtest/gtest.h>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/media/audio.h"
#include "platform/core/log.h"
#include "presentation/train_sound_manager.h"
#include "scene/game.h"
#include "support/train_fixture.h"
#include "track/platform_controller.h"
#include "track/signal_controller.h"
#include "track/spline_walker_distance.h"
#include "track/train_path_finder.h"
#include "trains/ai_train_manager.h"

namespace vk::testing {
namespace {

float walkerDistance(TrackItem* p) { return p->getComponent<SplineWalkerDistance>()->Distance(); }

// The train fixture with the platform walker, every platform's reachable
// stations, a two-station graph (1 then 2) and the game statics the driver
// reads; AI trains are built with the driver in place of the test driver.
class AiDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& script = net.world.create("GameScript");
        Game::pathfinder = &script.addComponent<PathFinder>();
        ASSERT_TRUE(net.settle());
        for (int i = 0; i < 120 && !net.manager->checkIfAllPlatformsInitialized(); ++i) net.world.step();
        ASSERT_TRUE(net.manager->checkIfAllPlatformsInitialized());
        net.manager->calculateTargetsForAllPlatforms();

        GameObject& info = net.world.create("RouteInfo");
        auto& route = info.addComponent<Routeinfo>();
        auto node = [&](const char* name, int id) -> CityClass& {
            GameObject& o = net.world.create(name, &info.transform());
            auto& c = o.addComponent<CityClass>();
            c.stationid = id;
            c.route_id = {0};
            route.cities.push_back(&o);
            return c;
        };
        CityClass& s1 = node("Station 1", 1);
        CityClass& s2 = node("Station 2", 2);
        s1.next_cities = {&s2};
        s2.previous_cities = {&s1};
        graph = &net.world.create("AllAssetManager").addComponent<AllAssetManager>();
        graph->Infos[4] = &info;
        MenuPLM::allAssetManager = graph;

        data = &net.world.create("GameData").addComponent<GameData>();
        Game::gameData = data;
        Game::trainManager = net.builder;
    }
    void TearDown() override {
        Game::isInitialised = false;
        Game::pathfinder = nullptr;
        Game::gameData = nullptr;
        Game::trainManager = nullptr;
        MenuPLM::allAssetManager = nullptr;
        AITrainManager::rounding = 0;
    }

    // An AI train of an engine and `coaches` coaches at a platform (0: 1A,
    // 1: 1B, 2: 2A, 3: 2B), heading for `target`, its driver started.
    AITrainManager& aiTrain(size_t platform, int target, int coaches = 2, int cityDirection = 1) {
        train = net.build(platform, coaches);
        train.driver->driving = false;
        train.mover->target_station = target;
        auto& ai = train.front->addComponent<AITrainManager>();
        ai.cityDirection = cityDirection;
        ai.current_station = net.platformSpecs[platform].station_id;
        net.world.step();
        // As the spawning does once its trains exist: the scene is initialised
        // and a re-pathing pass gets the pathless trains searched.
        Game::isInitialised = true;
        net.manager->refreshAllTrains(nullptr);
        return ai;
    }

    TrainFixture net;
    AllAssetManager* graph = nullptr;
    GameData* data = nullptr;
    BuiltTrain train;
};

TEST_F(AiDriverTest, SpeedApproachesItsTargetAtFixedRatesAndHaltsAtExactlyZero) {
    auto& ai = aiTrain(0, 2);
    train.mover->setEnabled(false);  // the rules alone
    struct Case {
        AIState state;
        float from, dt, expected;
    } cases[] = {
        {AIState::run, 100, 0.5f, 101},            // from below: 2 km/h per second
        {AIState::run, 120, 0.5f, 112},            // from above: 16 km/h per second
        {AIState::approachingStation, 41, 0.25f, 37},  // may pass the target by a step
        {AIState::signalStop, 8, 0.25f, 4},
        {AIState::signalStop, 1.5f, 0.05f, 0},     // below 1 snaps to 0
        {AIState::stop, 0.5f, 0.0f, 0},           // halting: below 1 is 0 even without a step
        {AIState::signalStop, 2, 1.0f / 3, 0},     // a long frame's step stops at 0, no creeping back
        {AIState::stop, 4, 1.0f / 3, 0},
    };
    for (const auto& c : cases) {
        ai.state = c.state;
        ai.speed = c.from;
        ai.ApplySpeeds(c.dt);
        EXPECT_NEAR(ai.speed, c.expected, 1e-4f) << static_cast<int>(c.state) << " from " << c.from;
        EXPECT_GE(ai.speed * train.mover->current_speed, 0.0f);  // the mover gets the same sign
    }
    ai.speed = 10;
    ai.state = AIState::run;
    train.mover->direction = Direction::backward;
    ai.ApplySpeeds(0);
    EXPECT_FLOAT_EQ(train.mover->current_speed, -10 * 0.205f);
}

TEST_F(AiDriverTest, RedSignalWithinOneHundredUnitsHalts) {
    auto& ai = aiTrain(0, 2);
    train.mover->setEnabled(false);
    bool found = net.runUntil([&] { return train.mover->pathFinder->selected_path != nullptr; }, 20);
    ASSERT_TRUE(found);
    auto& signal = *net.signalA1->getComponent<SignalController>();
    signal.changeSignalState(SignalState::Red, "test");
    ai.stored_track_item[3] = net.signalA1;
    for (auto [distance, expected] : {std::pair{99.0f, AIState::signalStop}, std::pair{100.0f, AIState::run}}) {
        ai.state = AIState::stop;
        ai.dist_to_trackitem[3] = distance;
        ai.CheckForsignal();
        EXPECT_EQ(ai.state, expected) << distance;
    }
    signal.changeSignalState(SignalState::Green, "test");
    ai.state = AIState::signalStop;
    ai.dist_to_trackitem[3] = 10;
    ai.CheckForsignal();
    EXPECT_EQ(ai.state, AIState::run);
}

// Built at 1A for station 1, the train runs through the swapped switch (set for
// it: slowing to 50 on the approach) round to 1B, stops there, and re-routes to
// station 2, which lies in the other sense of the graph: it is turned round in
// place and keeps its built spacing.
TEST_F(AiDriverTest, StopsAtItsDestinationAndTurnsRoundForTheNextOne) {
    auto& ai = aiTrain(0, 1, 2, /*cityDirection=*/0);
    auto points = train.points();
    bool slowed = false, onSwitch = false;
    ASSERT_TRUE(net.runUntil(
        [&] {
            slowed = slowed || ai.state == AIState::approchingTrackchanger;
            onSwitch = onSwitch || ai.state == AIState::inTrackchanger;
            return ai.isStation;
        },
        240))
        << "state " << static_cast<int>(ai.state) << " at " << train.mover->current_position;
    EXPECT_TRUE(slowed);
    EXPECT_TRUE(onSwitch);
    EXPECT_EQ(train.mover->current_track.get(), net.splineB);
    EXPECT_EQ(train.mover->direction, Direction::backward);
    float platform = NetworkFixture::kPlatform1B;
    EXPECT_LT(std::fabs(train.mover->current_position - platform), 30.0f);
    EXPECT_LT(std::fabs(train.mover->current_speed), 1.0f);

    const float lastBefore = walkerDistance(points.back());
    ASSERT_TRUE(net.runUntil([&] { return !ai.isStation; }, 30));
    EXPECT_EQ(train.mover->target_station, 2);
    EXPECT_EQ(ai.current_station, 1);
    EXPECT_EQ(ai.cityDirection, 1);
    EXPECT_EQ(train.mover->direction, Direction::forward);
    // It stood still to within the last creep below 1 unit per second.
    EXPECT_NEAR(walkerDistance(points.front()), lastBefore, 0.1f);
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(walkerDistance(points[i - 1]) - walkerDistance(points[i]), ai.Realignning_pos[i - 1], 1e-3f);
}

// A train left in stop with a full path, no signal ahead and its destination
// 30 to 200 units away closes up to the platform instead of standing for ever.
TEST_F(AiDriverTest, StopShortOfTheDestinationStartsAgain) {
    auto& ai = aiTrain(0, 2);
    ASSERT_TRUE(net.runUntil([&] { return train.mover->current_position > NetworkFixture::kPlatform2A - 150; }, 120));
    ASSERT_EQ(train.mover->pathFinder->state, PathFinderState::full_path);
    ai.state = AIState::stop;
    ai.speed = 0;
    ASSERT_TRUE(net.runUntil([&] { return ai.isStation; }, 60))
        << "state " << static_cast<int>(ai.state) << " at " << train.mover->current_position;
    EXPECT_NEAR(train.mover->current_position, NetworkFixture::kPlatform2A, 30.0f);
}

TEST_F(AiDriverTest, ReSpacingPutsEveryPointAtItsBuiltSpacing) {
    auto& ai = aiTrain(0, 2, 3);
    train.mover->setEnabled(false);
    auto points = train.points();
    ASSERT_EQ(ai.Realignning_pos.size(), points.size() - 1);
    points[2]->getComponent<SplineWalkerDistance>()->setDistance(0);
    points[4]->getComponent<SplineWalkerDistance>()->setDistance(999);
    EXPECT_EQ(ai.ReassigningPosition(points[0]), points.back());
    EXPECT_EQ(AITrainManager::rounding, 0);
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(walkerDistance(points[i - 1]) - walkerDistance(points[i]), ai.Realignning_pos[i - 1], 1e-4f);
    EXPECT_FLOAT_EQ(points[1]->getComponent<CompartmentController>()->current_position, walkerDistance(points[1]));
}

TEST_F(AiDriverTest, SoundSwitchSoundsTheHornFiveSecondsLaterWhileStillOn) {
    auto& ai = aiTrain(0, 2);
    train.mover->setEnabled(false);
    ASSERT_TRUE(ai.soundManager);
    AudioSource* horn = ai.soundManager->hornSound.get();
    ASSERT_NE(horn, nullptr);
    ai.soundActiveFunc(true);
    EXPECT_TRUE(ai.soundActive);
    EXPECT_TRUE(ai.soundManager->gameObject().activeSelf());
    net.runUntil([] { return false; }, 4.9f);
    EXPECT_FALSE(horn->isPlaying());
    net.runUntil([] { return false; }, 0.2f);
    EXPECT_TRUE(horn->isPlaying());
    horn->stop();

    ai.soundActiveFunc(true);  // already on: nothing, no horn
    net.runUntil([] { return false; }, 5.5f);
    EXPECT_FALSE(horn->isPlaying());

    ai.soundActiveFunc(false);
    EXPECT_FALSE(ai.soundManager->gameObject().activeSelf());
    ai.soundActiveFunc(true);
    net.runUntil([] { return false; }, 2);
    ai.soundActiveFunc(false);  // off again before the horn is due
    ai.soundActiveFunc(true);
    ai.soundActiveFunc(false);
    net.runUntil([] { return false; }, 6);
    EXPECT_FALSE(horn->isPlaying());
}

TEST_F(AiDriverTest, BeamOnlyAtNightHeadlightAlwaysOff) {
    for (TimeOfDay time : {TimeOfDay::Noon, TimeOfDay::Night}) {
        data->time = time;
        auto& ai = aiTrain(time == TimeOfDay::Night ? 0 : 3, 1);
        ASSERT_TRUE(ai.ai_BeamLight);
        ASSERT_TRUE(ai.ai_HeadLight);
        EXPECT_EQ(ai.ai_BeamLight->activeSelf(), time == TimeOfDay::Night);
        EXPECT_FALSE(ai.ai_HeadLight->activeSelf());
    }
}

}  // namespace
}  // namespace vk::testing

namespace vk::testing {
namespace {

// A train standing at a platform makes it occupied for every other train,
// not for itself when it asks where to leave from.
TEST_F(AiDriverTest, ItsOwnPointsDoNotOccupyThePlatformItLeavesFrom) {
    auto& ai = aiTrain(0, 2);
    train.mover->setEnabled(false);
    (void)ai;
    auto has1A = [&](const std::vector<TrackItem*>& found) {
        return std::find(found.begin(), found.end(), net.platforms[0]) != found.end();
    };
    EXPECT_FALSE(has1A(net.manager->getStation(1, 2, PlatformType::passenger)));
    EXPECT_TRUE(has1A(net.manager->getStation(1, 2, PlatformType::passenger, train.mover)));
    BuiltTrain other = train;
    train = net.build(2, 1);  // another train elsewhere does not change that
    EXPECT_TRUE(has1A(net.manager->getStation(1, 2, PlatformType::passenger, other.mover)));
}

}  // namespace
}  // namespace vk::testing

namespace vk::testing {
namespace {

// Re-routing at station 1 over a graph of two hops each way: 1 -> a -> b
// (next) and 1 -> c -> d (previous). Station ids the network lacks (90 and up)
// have no platform leading there, so each costs its 1 s; only station 2 is
// reachable (from 1A and from 1B). The train stands at 1A with its target 1.
struct ReRouteCase {
    const char* what;
    int cityDirection;
    int a, b, c, d;                 // station ids of the candidates
    bool otherTrainAt1B;            // a second train stands at 1B
    std::vector<double> noRouteAt;  // seconds after the start of each "NoRoute"
    double foundAfter;              // seconds until the new target is set; < 0: never (within 12 s)
    bool turned;                    // reversed in place
    int cityDirectionAfter;
};

void PrintTo(const ReRouteCase& c, std::ostream* os) { *os << c.what; }

class AiReRouteTest : public AiDriverTest, public ::testing::WithParamInterface<ReRouteCase> {};

TEST_P(AiReRouteTest, CandidatesInItsOwnSenseFirstOneSecondEachFourPerRoundItsOwnPointsNeverCount) {
    const ReRouteCase& k = GetParam();
    GameObject& info = net.world.create("RouteInfo");
    auto& route = info.addComponent<Routeinfo>();
    auto node = [&](int id) -> CityClass& {
        GameObject& o = net.world.create("Station " + std::to_string(id), &info.transform());
        auto& c = o.addComponent<CityClass>();
        c.stationid = id;
        c.route_id = {0};
        route.cities.push_back(&o);
        return c;
    };
    CityClass& s1 = node(1);
    CityClass& a = node(k.a);
    CityClass& b = node(k.b);
    CityClass& c = node(k.c);
    CityClass& d = node(k.d);
    s1.next_cities = {&a};
    a.next_cities = {&b};
    s1.previous_cities = {&c};
    c.previous_cities = {&d};
    graph->Infos[4] = &info;

    auto& ai = aiTrain(0, 1, 2, k.cityDirection);
    BuiltTrain self = train;
    self.mover->setEnabled(false);  // it stands at 1A
    if (k.otherTrainAt1B) {
        BuiltTrain other = net.build(1, 2);
        other.mover->setEnabled(false);
        ASSERT_TRUE(net.manager->getStation(1, 2, PlatformType::passenger).empty());
    }
    const Direction before = self.mover->direction;

    std::vector<double> noRoute;
    const int sink = log::addSink([&](const LogRecord& r) {
        if (r.text == "NoRoute") noRoute.push_back(net.world.time().time);
    });
    const double t0 = net.world.time().time;
    ai.isStation = true;
    ai.startSequence(ai.ReRoute());
    const bool found = net.runUntil([&] { return self.mover->target_station == 2; }, 12);
    const double foundAt = net.world.time().time;
    log::removeSink(sink);

    ASSERT_EQ(noRoute.size(), k.noRouteAt.size());
    for (size_t i = 0; i < noRoute.size(); ++i) EXPECT_NEAR(noRoute[i] - t0, k.noRouteAt[i], 0.1) << i;
    if (k.foundAfter < 0) {
        EXPECT_FALSE(found);
        EXPECT_EQ(self.mover->target_station, -1);
        EXPECT_TRUE(ai.isStation);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(foundAt - t0, k.foundAfter, 0.1);
    EXPECT_EQ(self.mover->direction != before, k.turned);
    EXPECT_EQ(ai.cityDirection, k.cityDirectionAfter);
    EXPECT_EQ(ai.current_station, 1);
    EXPECT_FALSE(ai.isStation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AiReRouteTest,
    ::testing::Values(
        ReRouteCase{"next side first", 1, 90, 2, 91, 92, false, {0}, 1, false, 1},
        ReRouteCase{"previous side first, then a turn", 0, 90, 2, 91, 92, false, {0, 1, 2}, 3, true, 1},
        ReRouteCase{"first candidate wins", 1, 2, 90, 91, 92, false, {}, 0, false, 1},
        ReRouteCase{"previous side second hop, a turn", 1, 90, 91, 92, 2, false, {0, 1, 2}, 3, true, 0},
        // 1A beside the train's own points, 1B beside another train's: the
        // train leaves by 1A at once instead of after a whole round.
        ReRouteCase{"own points never count", 1, 2, 90, 91, 92, true, {}, 0, false, 1},
        ReRouteCase{"nowhere to go: 1 s per candidate, 4 s per round", 1, 90, 91, 92, 93, false,
                    {0, 1, 2, 3, 8, 9, 10, 11}, -1, false, 1}),
    [](const ::testing::TestParamInfo<ReRouteCase>& i) { return "case" + std::to_string(i.index); });

}  // namespace
}  // namespace vk::testing
