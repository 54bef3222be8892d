#pragma once
// Path-finding helpers over the shared network fixture: platforms with their
// platform data, the scene's platform walker, trains with a path finder, and
// a generated network of passing loops in series for the search's cost.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "support/network_fixture.h"
#include "track/platform_controller.h"
#include "track/train_path_finder.h"
#include "trains/train_controller.h"

namespace vk::testing {

// A train on the network: its front point with mover and path finder.
struct TestTrain {
    TrackItem* item = nullptr;
    TrainController* controller = nullptr;
    TrainPathFinder* finder = nullptr;
    // Names of the reserved path's items, in order (empty without a path).
    std::vector<std::string> pathNames() const;
};

// Adds the path finder (as the train's mover does when it starts) and
// registers the train with the track manager.
TestTrain equipTrain(TrackItem& frontPoint, TrackManager& manager, int target, bool isPlayer = false);

// Adds a car point of kind Compartment at `distance` on `track`, belonging
// to `train`, linked as the train's first car point.
TrackItem& addCarPoint(World& world, TestTrain& train, const std::string& name, Spline& track, float distance,
                       Direction direction);

// Runs frames until the train has no search running (at most `maxFrames`);
// returns the number of frames stepped.
int runSearch(World& world, TrainPathFinder& finder, int maxFrames = 600);

// Resets the class-wide state the path finders read (Game statics).
void resetGameStatics();

// The shared network with platform data and the platform walker, settled and
// with every platform's reachable stations computed.
class PathNetwork {
public:
    PathNetwork();
    ~PathNetwork();

    // Builds objects only; settle() runs the start-up.
    bool settle();

    TestTrain addTrain(const std::string& name, Spline& track, float distance, Direction direction, int target,
                       bool isPlayer = false);

    // An extra signal on the fixture's tracks; call before settle().
    TrackItem& addSignal(const std::string& name, Spline& track, float distance, Direction direction);

    PlatformController& platform(const std::string& name) const;
    TrackItem& item(const std::string& name) const;
    SignalController& signal(TrackItem& item) const { return *item.getComponent<SignalController>(); }

    NetworkFixture net;
    World& world;
    PathFinder* walker = nullptr;
    std::vector<TrackItem*> extra;
};

// A network built in code from scratch, for shapes the shared fixture does
// not have. Add tracks, items, switches, platforms and trains, then settle().
class NetworkBuilder {
public:
    NetworkBuilder();
    ~NetworkBuilder();
    NetworkBuilder(const NetworkBuilder&) = delete;
    NetworkBuilder& operator=(const NetworkBuilder&) = delete;

    // A straight main track along z at x, from z0 to z1 (its length).
    Spline& track(const std::string& name, float x, float z0, float z1);
    TrackItem& item(const std::string& name, TrackItemType kind, Spline& on, float distance,
                    Transform* parent = nullptr);
    ConnectingTrack& junction(const std::string& name, Spline& t0, float at0, Direction d0, Spline& t1, float at1,
                              Direction d1, const Vec3& middle);
    PlatformController& platform(const std::string& name, Spline& on, float at, int station, Direction dir,
                                 PlatformType type = PlatformType::passenger);
    SignalController& signal(const std::string& name, Spline& on, float at, Direction dir);
    TestTrain train(const std::string& name, Spline& on, float at, Direction dir, int target, bool isPlayer = false);

    // Runs the start-up: binding, registration, switch initialisation, the
    // platforms' walks and their reachable stations.
    bool settle(int maxFrames = 600);

    std::unique_ptr<World> worldPtr;
    World& world;
    TrackManager* manager = nullptr;
    PathFinder* walker = nullptr;

private:
    GameObject* mainSplines_ = nullptr;
    std::vector<TrackItem*> fixed_;
    std::vector<TrainController*> trains_;
    std::vector<ConnectingTrack*> switches_;
    std::vector<PlatformController*> platforms_;
};

// k passing loops in series on a main track between two stations:
//
//   main track "Main": platform "Start" (station 1) at 50, loop i diverging
//   at 200 i + 250 and rejoining 100 further on, platform "End" (station 2)
//   50 before the far end, all facing forward. Each loop is its own track.
//
// A train at 10 heading for station 2 has 2^k candidate paths.
//
// With `onlyLastLoopFree`, a signal on each of the first k - 1 loops ("Hold
// Loop i") and one on the main track beside the last loop ("Hold Main") are
// held by a train standing on a siding of its own ("Blocker") once hold() is
// called after settling: the only free candidate then runs straight past the
// first k - 1 loops and through the last one, the last route a search forks.
struct PassingLoops {
    explicit PassingLoops(int k, bool onlyLastLoopFree = false);
    void hold();
    int k;
    NetworkBuilder net;
    Spline* main = nullptr;
    TestTrain train;
    TestTrain blocker;
    std::vector<TrackItem*> holds;
};

}  // namespace vk::testing
