/*
 * Builds small rail networks and trains for path-search tests. PathNetwork extends the shared
 * fixture, NetworkBuilder assembles a network piece by piece, and PassingLoops uses the builder
 * for a shape whose route count doubles with each loop. In all of them objects are created first,
 * then settle() steps frames until they are initialised and computes the platforms' targets.
 * Networks publish their walker through the Game statics and clear these when destroyed, so only
 * one network should be alive at a time.
 */
#include "support/path_fixture.h"

#include <stdexcept>

#include "platform/spline/spline.h"
#include "scene/game.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/signal_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/track_type.h"
#include "trains/compartment_controller.h"

namespace vk::testing {

// Gives an empty list without a finder or a selected path. An item that no longer exists shows as
// "<gone>" instead of being dropped, so the other names keep their positions.
std::vector<std::string> TestTrain::pathNames() const {
    std::vector<std::string> out;
    if (finder && finder->selected_path)
        for (auto& r : finder->selected_path->path) out.push_back(r ? r->name() : "<gone>");
    return out;
}

// The front point must already carry a TrainController, which is used without a check. An existing
// path finder is reused, so a point never gets a second one here. Target, player flag and finder
// are all set before AddTrain, so the manager receives a complete controller.
TestTrain equipTrain(TrackItem& frontPoint, TrackManager& manager, int target, bool isPlayer) {
    TestTrain t;
    t.item = &frontPoint;
    t.controller = frontPoint.getComponent<TrainController>();
    t.controller->target_station = target;
    t.controller->isPlayer = isPlayer;
    t.finder = frontPoint.getComponent<TrainPathFinder>();
    if (!t.finder) t.finder = &frontPoint.gameObject().addComponent<TrainPathFinder>();
    t.controller->pathFinder = t.finder;
    manager.AddTrain(*t.controller);
    return t;
}

TrackItem& addCarPoint(World& world, TestTrain& train, const std::string& name, Spline& track, float distance,
                       Direction direction) {
    GameObject& obj = world.create(name);
    auto& walker = obj.addComponent<SplineWalkerDistance>();
    walker.Spline = &track;
    walker.InitialDistance = distance;
    auto& item = obj.addComponent<TrackItem>();
    item.trackItemType = TrackItemType::Compartment;
    auto& car = obj.addComponent<CompartmentController>();
    car.trainController = train.controller;
    car.direction = direction;
    // There is one slot for this link, so a second call for the same train replaces the car point
    // stored by the first.
    train.controller->connected_items[1] = &item;
    return item;
}

// A result equal to maxFrames can mean that the search was cut off, so check runningSearches() in
// that case. With no search running it returns 0 and steps nothing.
int runSearch(World& world, TrainPathFinder& finder, int maxFrames) {
    int frames = 0;
    while (finder.runningSearches() > 0 && frames < maxFrames) {
        world.step();
        ++frames;
    }
    return frames;
}

// Statics outlive a World, so without this the next test would start with pointers to destroyed
// objects or with a branch cap set by an earlier test.
void resetGameStatics() {
    Game::isInitialised = false;
    Game::pathfinder = nullptr;
    Game::renderCamScript = nullptr;
    TrainPathFinder::branchCap = TrainPathFinder::kDefaultBranchCap;
}

// ---------------------------------------------------------------- PathNetwork

namespace {
// The hook handed to NetworkFixture, which gives a platform object its PlatformController with the
// station, number and direction from its spec.
NetworkFixture::PlatformHook platformData() {
    return [](GameObject& obj, const PlatformSpec& spec) {
        auto& pc = obj.addComponent<PlatformController>();
        pc.station_id = spec.station_id;
        pc.platform_id = spec.platform_id;
        pc.direction = spec.direction;
    };
}

// The count comes first because the manager can only judge platforms that have registered with it;
// a late one would otherwise go unnoticed.
bool platformsReady(TrackManager& tm, size_t expected) {
    return tm.platforms.size() == expected && tm.checkIfAllPlatformsInitialized();
}
}  // namespace

PathNetwork::PathNetwork() : net(platformData()), world(net.world) {
    // Has to come before Game::pathfinder is assigned below, since it clears that pointer.
    resetGameStatics();
    GameObject& script = world.create("GameScript");
    walker = &script.addComponent<PathFinder>();
    Game::pathfinder = walker;
}

PathNetwork::~PathNetwork() { resetGameStatics(); }

TrackItem& PathNetwork::addSignal(const std::string& name, Spline& track, float distance, Direction direction) {
    GameObject& obj = world.create(name);
    auto& align = obj.addComponent<SplineAlign>();
    align.spline = &track;
    align.distance = distance;
    auto& it = obj.addComponent<TrackItem>();
    it.trackItemType = TrackItemType::Signal;
    obj.addComponent<SignalController>().direction = direction;
    // settle() waits for the items in this list and item() searches it.
    extra.push_back(&it);
    return it;
}

// Runs the fixture's own start-up, then allows up to 120 more frames for the added signals and the
// platforms. Targets are calculated only after every platform is initialised; on failure they are
// left uncalculated.
bool PathNetwork::settle() {
    if (!net.settle()) return false;
    auto ready = [&] {
        for (TrackItem* it : extra)
            if (!it->isInitialized) return false;
        return platformsReady(*net.manager, net.platforms.size());
    };
    // The test comes before each step, so a network that is ready costs no extra frame. The check
    // after the loop tells success from running out of frames.
    for (int i = 0; i < 120 && !ready(); ++i) world.step();
    if (!ready()) return false;
    net.manager->calculateTargetsForAllPlatforms();
    return true;
}

TestTrain PathNetwork::addTrain(const std::string& name, Spline& track, float distance, Direction direction,
                                int target, bool isPlayer) {
    TrackItem& point = net.addTrainPoint(name, track, distance, direction);
    TestTrain t = equipTrain(point, *net.manager, target, isPlayer);
    // Start hooks run in the next frame: registration, path finder start.
    world.step();
    world.step();
    return t;
}

// The named item must be a platform: the component is dereferenced without a check. An unknown
// name throws from item().
PlatformController& PathNetwork::platform(const std::string& name) const {
    return *item(name).getComponent<PlatformController>();
}

// Fixture items are searched before added signals, so on equal names the fixture's item wins.
TrackItem& PathNetwork::item(const std::string& name) const {
    for (TrackItem* it : net.fixedItems)
        if (it->name() == name) return *it;
    for (TrackItem* it : extra)
        if (it->name() == name) return *it;
    throw std::out_of_range("no item " + name);
}

// ---------------------------------------------------------------- NetworkBuilder

NetworkBuilder::NetworkBuilder() : worldPtr(std::make_unique<World>()), world(*worldPtr) {
    // Clears the statics first, because Game::pathfinder is set a few lines below.
    resetGameStatics();
    manager = &world.create("TrackManager").addComponent<TrackManager>();
    mainSplines_ = &world.create("main Splines");
    walker = &world.create("GameScript").addComponent<PathFinder>();
    Game::pathfinder = walker;
    // settle() waits until GameController::trackManager refers to this builder's manager, so the
    // scene needs a controller object.
    world.create("GameController").addComponent<GameController>();
}

NetworkBuilder::~NetworkBuilder() { resetGameStatics(); }

Spline& NetworkBuilder::track(const std::string& name, float x, float z0, float z1) {
    GameObject& obj = world.create(name, &mainSplines_->transform());
    auto& spline = obj.addComponent<Spline>();
    // Places the start, middle and end points at equal spacing: z0 = 0 and z1 = 200 give 0, 100
    // and 200.
    for (int i = 0; i <= 2; ++i)
        world.create("Point" + std::to_string(i), &obj.transform())
            .transform()
            .setLocalPosition(Vec3{x, 0, z0 + (z1 - z0) * static_cast<float>(i) / 2});
    obj.addComponent<TrackType>().track = &spline;
    return spline;
}

TrackItem& NetworkBuilder::item(const std::string& name, TrackItemType kind, Spline& on, float distance,
                                Transform* parent) {
    GameObject& obj = world.create(name, parent);
    auto& align = obj.addComponent<SplineAlign>();
    align.spline = &on;
    align.distance = distance;
    auto& it = obj.addComponent<TrackItem>();
    it.trackItemType = kind;
    // Whatever is created through item(), including platforms, signals and the ends of junctions,
    // is recorded here so that settle() waits for it.
    fixed_.push_back(&it);
    return it;
}

// Joins t0 at distance at0 to t1 at distance at1 through a middle point. The points are children
// of the switch object, created in the order end, middle, end, and the spline is added after them.
// The switch goes into switches_ because settle() waits for it separately from its two end items.
ConnectingTrack& NetworkBuilder::junction(const std::string& name, Spline& t0, float at0, Direction d0, Spline& t1,
                                          float at1, Direction d1, const Vec3& middle) {
    GameObject& obj = world.create(name);
    auto& sw = obj.addComponent<ConnectingTrack>();
    sw.directionCompatible = {d0, d1};
    item("CP000", TrackItemType::trackchange, t0, at0, &obj.transform());
    world.create("CP001", &obj.transform()).transform().setLocalPosition(middle);
    item("CP002", TrackItemType::trackchange, t1, at1, &obj.transform());
    obj.addComponent<Spline>();
    switches_.push_back(&sw);
    return sw;
}

PlatformController& NetworkBuilder::platform(const std::string& name, Spline& on, float at, int station,
                                             Direction dir, PlatformType type) {
    TrackItem& it = item(name, TrackItemType::station, on, at);
    auto& pc = it.gameObject().addComponent<PlatformController>();
    pc.station_id = station;
    // The platform number is fixed at 1, so two platforms built for one station differ only in
    // their other data.
    pc.platform_id = 1;
    pc.direction = dir;
    pc.platformType = type;
    platforms_.push_back(&pc);
    return pc;
}

SignalController& NetworkBuilder::signal(const std::string& name, Spline& on, float at, Direction dir) {
    TrackItem& it = item(name, TrackItemType::Signal, on, at);
    auto& sc = it.gameObject().addComponent<SignalController>();
    sc.direction = dir;
    return sc;
}

// A train rides on a SplineWalkerDistance where fixed items use SplineAlign. The TrainController
// has to be added before equipTrain(), which looks it up on the point. Trains are kept in trains_
// rather than fixed_, and settle() checks both.
TestTrain NetworkBuilder::train(const std::string& name, Spline& on, float at, Direction dir, int target,
                                bool isPlayer) {
    GameObject& obj = world.create(name);
    auto& w = obj.addComponent<SplineWalkerDistance>();
    w.Spline = &on;
    w.InitialDistance = at;
    auto& it = obj.addComponent<TrackItem>();
    it.trackItemType = TrackItemType::Train;
    obj.addComponent<TrainController>().direction = dir;
    TestTrain t = equipTrain(it, *manager, target, isPlayer);
    trains_.push_back(t.controller);
    return t;
}

// Steps at least one frame before checking, and all conditions must hold after the same frame.
// Platforms are also compared by count, so one that has not registered yet delays success. Returns
// false after maxFrames without calculating targets.
bool NetworkBuilder::settle(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        world.step();
        bool done = GameController::trackManager.get() == manager;
        for (TrackItem* it : fixed_) done = done && it->isInitialized;
        for (TrainController* tc : trains_) done = done && tc->getComponent<TrackItem>()->isInitialized;
        for (ConnectingTrack* sw : switches_) done = done && sw->initialised();
        done = done && manager->platforms.size() == platforms_.size() &&
               (platforms_.empty() || manager->checkIfAllPlatformsInitialized());
        if (done) {
            manager->calculateTargetsForAllPlatforms();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- PassingLoops

PassingLoops::PassingLoops(int k_, bool onlyLastLoopFree) : k(k_) {
    // For k = 3 the main track is 1000 long, the loops leave it at 250, 450 and 650, the last one
    // rejoins at 750 and "End" lies at 950.
    const float length = 200.0f * static_cast<float>(k) + 400.0f;
    main = &net.track("Main", 0, 0, length);
    for (int i = 0; i < k; ++i) {
        const float z0 = 200.0f * static_cast<float>(i) + 250.0f;
        // The loop's track starts 10 before the junction and ends 10 after the second one.
        // Distances 10 and 110 along it therefore lie beside z0 and z0 + 100 on the main track,
        // where the junctions connect.
        Spline& loop = net.track("Loop" + std::to_string(i + 1), 10, z0 - 10, z0 + 110);
        // In from the main track (forward) onto the loop, out of the loop
        // (forward) back onto the main track.
        net.junction("In" + std::to_string(i + 1), *main, z0, Direction::forward, loop, 10, Direction::backward,
                     Vec3{5, 0, z0 + 5});
        net.junction("Out" + std::to_string(i + 1), loop, 110, Direction::forward, *main, z0 + 100,
                     Direction::backward, Vec3{5, 0, z0 + 95});
        if (!onlyLastLoopFree) continue;
        // Every loop but the last gets a signal halfway along it. At the last loop the signal
        // stands on the main track instead, which leaves the loop as the way past.
        if (i + 1 < k) {
            holds.push_back(net.signal("Hold Loop" + std::to_string(i + 1), loop, 60, Direction::forward)
                                .getComponent<TrackItem>());
        } else {
            holds.push_back(net.signal("Hold Main", *main, z0 + 50, Direction::forward).getComponent<TrackItem>());
        }
    }
    if (onlyLastLoopFree) {
        // No junction leads to the siding, so the blocker standing there is on none of the
        // candidate routes itself.
        Spline& siding = net.track("Siding", -50, 0, 100);
        blocker = net.train("Blocker", siding, 50, Direction::forward, -1);
    }
    PlatformController& start = net.platform("Start", *main, 50, 1, Direction::forward);
    net.platform("End", *main, length - 50, 2, Direction::forward);
    train = net.train("Train", *main, 10, Direction::forward, 2);
    // What the train's mover would know: the platform ahead.
    train.controller->track_item[index(TrackItemType::station)] = start.getComponent<TrackItem>();
    train.controller->is_item_exist[index(TrackItemType::station)] = true;
}

// Subscribes the blocker to each hold signal. Without onlyLastLoopFree the list is empty and this
// does nothing, so the unset blocker is never used.
void PassingLoops::hold() {
    for (TrackItem* h : holds) h->subscribe(blocker.item, nullptr);
}

}  // namespace vk::testing
