// Scoring and selection of candidates, the re-pathing pass and the AI sound
// proximity check.

#include <gtest/gtest.h>

#include "platform/media/camera.h"
#include "platform/core/log.h"
#include "presentation/render_cam_script.h"
#include "scene/game.h"
#include "support/path_fixture.h"
#include "track/connecting_track.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "trains/ai_train_manager.h"

namespace vk::testing {
namespace {

// Checks on a small network how X's path finder ranks candidate paths and picks one while Y, Z and
// W hold items along the way. The fixture settles the network, then adds the trains; a test
// subscribes items, builds candidates by hand and passes them to shortListPaths, which scores and
// reorders the list in place, then to selectPath, which chooses from that order and may drop
// entries. Subscriptions stay in force until the test ends, so later steps count earlier holders
// too. The tests without the fixture run the track manager's re-pathing pass and the AI sound
// check against simulated time.
class PathSelection : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test goes on with trains that
        // were never added.
        ASSERT_TRUE(net.settle());
        x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
        y = net.addTrain("Y", *net.net.splineB, 950, Direction::backward, 1);
        z = net.addTrain("Z", *net.net.splineB, 960, Direction::backward, 1);
        w = net.addTrain("W", *net.net.splineB, 970, Direction::backward, 1);
    }
    // A candidate starting at X's own item.
    PathPtr candidate(std::initializer_list<TrackItem*> items, bool full = true) {
        auto p = std::make_shared<PathType>();
        // A path from a real search also begins with the train's own item, so hand-built
        // candidates keep that shape.
        p->Add(x.item, Direction::forward);
        for (TrackItem* it : items) p->Add(it, Direction::forward);
        p->isFullyFound = full;
        return p;
    }
    // e is 0 or 1, one for each end of the switch. The pointer is dereferenced unchecked, so the
    // switch must already be bound to its two items.
    TrackItem& end(ConnectingTrack* sw, int e) { return *sw->connectedTrackItems[e]; }

    // Declared before the trains, so it is built first and destroyed last; the trains point at
    // objects that live in it.
    PathNetwork net;
    TestTrain x, y, z, w;
};

TEST_F(PathSelection, ScoresOrderByHoldersThenHeldItemsThenTurnsStably) {
    net.item("Signal A1").subscribe(y.item, nullptr);
    net.item("Signal A1").subscribe(z.item, nullptr);
    net.item("Signal B1").subscribe(y.item, nullptr);
    net.net.crossover->SubscribeSwitch(y.item, false, &end(net.net.crossover, 0));

    std::vector<PathPtr> c = {
        candidate({&net.item("Signal A1")}),                                        // 2 holders on one item
        candidate({&net.item("Signal B1")}),                                        // 1 holder, 1 item
        candidate({&end(net.net.crossover, 0), &end(net.net.crossover, 1)}),        // 1 holder, 2 items, 1 turn
        candidate({&net.item("Speed Limit A")}),                                    // free
        candidate({&net.item("Buffer Stop B")}),                                    // free, found later
    };
    // Taken before the call, because shortListPaths reorders c itself: c[3] is the speed limit
    // candidate here and the crossover one after the sort. The raw pointers stay valid because c
    // goes on owning the paths.
    std::vector<PathType*> expected = {c[3].get(), c[4].get(), c[1].get(), c[2].get(), c[0].get()};
    x.finder->shortListPaths(c);
    ASSERT_EQ(c.size(), 5u);
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].get(), expected[i]) << i;
    // Y's one subscription to the crossover counts at both of its ends, giving a total of 2, while
    // no item has more than one holder.
    EXPECT_EQ(c[3]->path_details->total_subscription, 2);
    EXPECT_EQ(c[3]->path_details->max_subscriptions, 1);
    EXPECT_EQ(c[3]->path_details->track_changes, 1);
    EXPECT_EQ(c[4]->path_details->max_subscriptions, 2);
    EXPECT_EQ(c[4]->path_details->path_state, PathSelectState::subscription);
    EXPECT_FALSE(x.finder->shortListingPath);
    EXPECT_TRUE(x.finder->dependantTrain);

    // A free candidate wins wherever it stands.
    EXPECT_EQ(x.finder->selectPath(c).get(), expected[0]);
    // Scoring left this flag set; choosing a free path clears it, as X then waits for nobody.
    EXPECT_FALSE(x.finder->dependantTrain);
}

TEST_F(PathSelection, RulesOfTheAiAndThePlayer) {
    // Platform 1A held by Y: that candidate cannot be taken at all.
    net.item("Platform 1A").subscribe(y.item, nullptr);
    net.item("Signal B1").subscribe(y.item, nullptr);
    auto blocked = candidate({&net.item("Platform 1A")});
    auto held = candidate({&net.item("Signal B1")});
    struct Case {
        bool player;
        bool expectHeld;
    };
    for (Case k : {Case{false, false}, Case{true, true}}) {
        x.controller->isPlayer = k.player;
        // The list is built anew for each round, since scoring reorders it and selection may
        // remove entries.
        std::vector<PathPtr> c = {blocked, held};
        x.finder->shortListPaths(c);
        ASSERT_EQ(c[0], blocked);  // its counts stop at the blocked platform: ranked first
        EXPECT_EQ(c[0]->path_details->path_state, PathSelectState::no_way);
        // With a no_way candidate in front, the player still gets the held path behind it. The AI
        // does not, although it accepts a held path further down, where no blocked one stands
        // beside it.
        EXPECT_EQ(x.finder->selectPath(c) == held, k.expectHeld) << "player " << k.player;
    }

    // The AI takes a path held by two distinct trains and refuses three; a
    // train holding several items counts once.
    x.controller->isPlayer = false;
    net.item("Signal A1").subscribe(z.item, nullptr);
    net.item("Signal A1").subscribe(y.item, nullptr);
    auto two = candidate({&net.item("Signal A1"), &net.item("Signal B1")});
    std::vector<PathPtr> c = {two};
    x.finder->shortListPaths(c);
    // Three subscriptions but two trains: Z and Y on Signal A1, and Y again on Signal B1 from the
    // start of the test.
    EXPECT_EQ(x.finder->selectPath(c), two);
    net.item("Signal A1").subscribe(w.item, nullptr);
    c = {two};
    // Scored again after W has subscribed, so that selection judges the path by three distinct
    // holders.
    x.finder->shortListPaths(c);
    EXPECT_EQ(x.finder->selectPath(c), nullptr);
    x.controller->isPlayer = true;
    c = {two};
    x.finder->shortListPaths(c);
    EXPECT_EQ(x.finder->selectPath(c), two);
}

TEST_F(PathSelection, VehicleOfAnotherTrainNextToAPlatformBlocksIt) {
    addCarPoint(net.world, y, "Y car", *net.net.splineA, 510, Direction::forward);
    addCarPoint(net.world, x, "X car", *net.net.splineA, 890, Direction::forward);
    net.world.step();
    net.world.step();
    auto at1A = candidate({&net.item("Platform 1A")});
    auto at2A = candidate({&net.item("Platform 2A")});
    std::vector<PathPtr> c = {at1A, at2A};
    x.finder->shortListPaths(c);
    // Nobody subscribes to Platform 1A in this test, so its no_way comes from Y's car alone. The
    // states are read through the candidates' own pointers, as the sort may have moved them in c.
    EXPECT_EQ(at1A->path_details->path_state, PathSelectState::no_way);
    EXPECT_EQ(at2A->path_details->path_state, PathSelectState::free);  // its own car next to 2A does not count
    EXPECT_EQ(x.finder->selectPath(c), at2A);
}

TEST_F(PathSelection, PlatformTypeFilterDropsOnlyFullPathsAtForeignPlatforms) {
    net.platform("Platform 2A").platformType = PlatformType::goods;
    net.platform("Platform 2B").platformType = PlatformType::both;
    auto goods = candidate({&net.item("Platform 2A")});
    auto both = candidate({&net.item("Platform 2B")});
    auto partial = candidate({&net.item("Platform 2A")}, false);
    std::vector<PathPtr> c = {goods, both, partial};
    x.finder->shortListPaths(c);
    x.finder->selectPath(c);
    // selectPath erases from the caller's vector. The partial path ends at the same goods platform
    // as the dropped one and stays, because its last item is not yet its destination.
    EXPECT_EQ(c, (std::vector<PathPtr>{both, partial}));

    x.controller->platformType = PlatformType::both;
    // The candidates point at the platform itself, so this changes where the path named goods
    // leads: now to a passenger platform, which a train of type both does not accept either.
    net.platform("Platform 2A").platformType = PlatformType::passenger;
    c = {goods, both, partial};
    x.finder->selectPath(c);
    EXPECT_EQ(c, (std::vector<PathPtr>{both, partial}));
}

// ---------------------------------------------------------------- re-pathing pass

TEST(RepathingPass, WithoutTrainsEndsThreeFramesAfterTheRequestAndDropsOthers) {
    NetworkBuilder b;
    b.track("T", 0, 0, 100);
    ASSERT_TRUE(b.settle());
    b.manager->refreshAllTrains(nullptr);
    SequenceHandle first = b.manager->refresh;
    EXPECT_TRUE(b.manager->isRefreshing);
    b.manager->refreshAllTrains(nullptr);
    // An equal handle shows that the second request neither restarted the pass nor queued another.
    EXPECT_TRUE(b.manager->refresh == first);
    b.world.step();
    b.world.step();
    EXPECT_TRUE(b.manager->isRefreshing);
    b.world.step();
    EXPECT_FALSE(b.manager->isRefreshing);
    EXPECT_FALSE(b.manager->refresh);
}

TEST(RepathingPass, PathlessTrainsAreSearchedOrMarked) {
    PassingLoops loops(1);
    ASSERT_TRUE(loops.net.settle());
    TrainPathFinder& f = *loops.train.finder;
    World& world = loops.net.world;

    // Set by hand to start from a train that has just been searched: the pass then only marks it
    // and leaves it without a path. From not_refreshed, below, the same pass runs the search.
    f.refreshState = RefreshState::recently_refreshed;
    loops.net.manager->refreshAllTrains(nullptr);
    world.runSeconds(1.0f);
    EXPECT_EQ(f.refreshState, RefreshState::needs_refresh);
    EXPECT_FALSE(f.selected_path);

    f.refreshState = RefreshState::not_refreshed;
    loops.net.manager->refreshAllTrains(nullptr);
    world.runSeconds(1.0f);
    EXPECT_EQ(f.refreshState, RefreshState::recently_refreshed);
    EXPECT_TRUE(f.selected_path);
}

TEST(RepathingPass, FindPathForTrainsSearchesEveryPathlessTrainOnTheTrackManager) {
    PassingLoops loops(1);
    ASSERT_TRUE(loops.net.settle());
    loops.net.manager->FindPathForTrains();
    // The call only starts the search, so one is running at once; the path appears after runSearch
    // has stepped the world.
    EXPECT_EQ(loops.train.finder->runningSearches(), 1u);
    runSearch(loops.net.world, *loops.train.finder);
    EXPECT_TRUE(loops.train.finder->selected_path);
    loops.net.manager->FindPathForTrains();  // a train holding a path is left alone
    EXPECT_EQ(loops.train.finder->runningSearches(), 0u);
}

TEST(RepathingPass, SuperfastTrainExtendsItsHalfPathInEveryPass) {
    for (TrainType type : {TrainType::passenger, TrainType::superfast}) {
        // A new network for each type, so that the second train does not meet items held by the
        // first.
        PathNetwork net;
        ASSERT_TRUE(net.settle());
        TestTrain x = net.addTrain("X", *net.net.splineA, 50, Direction::forward, 2);
        x.controller->trainType = type;
        x.finder->findAllPaths();
        runSearch(net.world, *x.finder);
        // The pass can extend only a path that stops short, so the first search must end with half
        // a path for the comparison to mean anything.
        ASSERT_EQ(x.finder->state, PathFinderState::half_path);
        net.net.manager->refreshAllTrains(nullptr);
        net.world.runSeconds(1.0f);
        EXPECT_EQ(x.finder->state,
                  type == TrainType::superfast ? PathFinderState::full_path : PathFinderState::half_path);
    }
}

// ---------------------------------------------------------------- proximity

TEST(ProximityCheck, AiSoundFollowsTheCameraDistance) {
    NetworkBuilder b;
    Spline& t = b.track("T", 0, 0, 1000);
    TestTrain ai = b.train("AI", t, 0, Direction::forward, 1);
    TestTrain player = b.train("Player", t, 500, Direction::forward, 1, true);
    auto& driver = ai.item->gameObject().addComponent<AITrainManager>();
    auto& playerDriver = player.item->gameObject().addComponent<AITrainManager>();
    GameObject& cam = b.world.create("Main Camera(Clone)");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    auto& inset = b.world.create("RenderTrainCam").addComponent<RenderCamScript>();
    Game::renderCamScript = &inset;
    ASSERT_TRUE(b.settle());
    playerDriver.soundActive = true;  // after the driver's start, which switches it off
    const Vec3 at = ai.item->transform().position();

    struct Step {
        float distance;
        bool insetOpen;
        bool before;
        bool after;
    };
    // The two rows at 220 differ only in the state before, which shows that the band between the
    // limits keeps whatever was set, on or off.
    const Step steps[] = {
        {199, false, false, true},  // on within 200
        {220, false, true, true},   // between 200 and 250 nothing changes
        {220, false, false, false},
        {251, true, true, true},    // never off while the inset view is open
        {251, false, true, false},  // off beyond 250
    };
    for (const Step& s : steps) {
        driver.soundActive = s.before;
        inset.isRenderCamActive = s.insetOpen;
        cam.transform().setPosition(at + Vec3{s.distance, 0, 0});
        // Long enough for the check to have run at least once with the new camera position.
        b.world.runSeconds(2.05f);
        EXPECT_EQ(driver.soundActive, s.after) << s.distance << " inset " << s.insetOpen;
    }
    EXPECT_TRUE(player.item->getComponent<AITrainManager>()->soundActive);  // the player's train is left alone
}

}  // namespace
}  // namespace vk::testing
