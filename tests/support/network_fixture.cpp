/*
 * Builds two parallel straight tracks with their signals, switches, platforms and controllers,
 * without loading a scene. The constructor only creates objects, and later parts rely on earlier
 * ones: items need their track, and signal heads need the lamp materials. makeItem() is the shared
 * path for fixed items and lists each one in fixedItems. settle() then steps the world until those
 * items and both switches report that they are initialised.
 */
#include "support/network_fixture.h"

#include "scene/game.h"
#include "track/changing_signal.h"
#include "track/spline_walker_distance.h"
#include "trains/speed_limit_controller.h"
#include "trains/train_controller.h"

namespace vk::testing {

// world refers to the object held by worldPtr, so worldPtr must stay declared before it in the
// class. The plain pointers kept by the fixture point into that world and are valid only as long
// as it lives.
NetworkFixture::NetworkFixture(PlatformHook platformHook)
    : worldPtr(std::make_unique<World>()), world(*worldPtr) {
    trackManagerObject = &world.create("TrackManager");
    manager = &trackManagerObject->addComponent<TrackManager>();

    // makeTrack() parents its tracks to this object, so it must exist first.
    mainSplines = &world.create("main Splines");
    splineA = &makeTrack("TrackA", 0);
    splineB = &makeTrack("TrackB", 10);
    trackA = splineA->getComponent<TrackType>();
    trackB = splineB->getComponent<TrackType>();

    speedBoard = &makeItem("Speed Limit A", TrackItemType::speedlimit, *splineA, kSpeedBoard);
    speedBoard->gameObject().addComponent<SpeedLimitController>().speedlimit = {60, 40};
    bufferStop = &makeItem("Buffer Stop B", TrackItemType::speedlimit, *splineB, kBufferStop);
    // A buffer stop is an ordinary speed limit item whose limit is a special value, set here for
    // both directions.
    bufferStop->gameObject().addComponent<SpeedLimitController>().speedlimit = {SpeedLimitController::kBufferStop,
                                                                               SpeedLimitController::kBufferStop};

    signalA1 = &makeItem("Signal A1", TrackItemType::Signal, *splineA, kSignalA1);
    signalA1->gameObject().addComponent<SignalController>().direction = Direction::forward;
    signalB1 = &makeItem("Signal B1", TrackItemType::Signal, *splineB, kSignalB1);
    signalB1->gameObject().addComponent<SignalController>().direction = Direction::both;
    GameObject& input = world.create("InputController");
    inputController = &input.addComponent<InputController>();
    // The order matters: lampMaterials and signal_mat are filled in step, and makeHead() takes
    // index 0 as red.
    const std::pair<const char*, Color> lamps[] = {
        {"Signal Lamp Red", Color::red()}, {"Signal Lamp Yellow", Color::yellow()}, {"Signal Lamp Green", Color::green()}};
    for (auto& [lampName, colour] : lamps) {
        auto& m = world.create(lampName, &input.transform()).addComponent<Material>();
        m.color = colour;
        lampMaterials.push_back(&m);
        inputController->signal_mat.emplace_back(&m);
    }
    Game::inputController = inputController;

    headA1 = &makeHead("Signal Head A1", signalA1->gameObject());
    headB1 = &makeHead("Signal Head B1", signalB1->gameObject());

    // The middle point lies halfway between the tracks: x 5, and z (200 + 260) / 2 = 230.
    crossover = &makeSwitch("Crossover", *splineA, kCrossoverA, Vec3{5, 0, (kCrossoverA + kCrossoverB) / 2},
                            *splineB, kCrossoverB, Direction::forward, Direction::backward);
    // The middle point, at z 760, lies beyond both ends, at 700 and 650. A train leaving A forward
    // therefore curves round and arrives on B heading towards lower z.
    swapped = &makeSwitch("Swapped Switch", *splineA, kSwappedA, Vec3{5, 0, kSwappedA + 60}, *splineB, kSwappedB,
                          Direction::forward, Direction::forward);

    platformSpecs = {
        {"Platform 1A", 1, 1, Direction::forward, true, kPlatform1A},
        {"Platform 1B", 1, 2, Direction::backward, false, kPlatform1B},
        {"Platform 2A", 2, 1, Direction::forward, true, kPlatform2A},
        {"Platform 2B", 2, 2, Direction::backward, false, kPlatform2B},
    };
    // The specs are complete before the loop, so the references handed to the hook are not moved
    // by a growing vector. The hook runs before any frame is stepped, so the data it adds is there
    // when the item starts.
    for (auto& spec : platformSpecs) {
        TrackItem& item = makeItem(spec.name, TrackItemType::station, spec.onA ? *splineA : *splineB, spec.distance);
        platforms.push_back(&item);
        if (platformHook) platformHook(item.gameObject(), spec);
    }

    GameObject& controller = world.create("GameController");
    gameController = &controller.addComponent<GameController>();
}

NetworkFixture::~NetworkFixture() = default;

Spline& NetworkFixture::makeTrack(const std::string& name, float x) {
    GameObject& obj = world.create(name, &mainSplines->transform());
    auto& spline = obj.addComponent<Spline>();
    // Five points, evenly spaced at z 0, 250, 500, 750 and 1000, make a straight track.
    for (int i = 0; i <= 4; ++i)
        world.create("Point" + std::to_string(i), &obj.transform())
            .transform()
            .setLocalPosition(Vec3{x, 0, kLength * static_cast<float>(i) / 4});
    obj.addComponent<TrackType>().track = &spline;
    obj.addComponent<MainTrack>();
    return spline;
}

// The item's place comes from its SplineAlign, not from a position set here. Each call extends
// fixedItems, so an item added after settle() needs another settle() before tests rely on it.
TrackItem& NetworkFixture::makeItem(const std::string& name, TrackItemType kind, Spline& on, float distance,
                                    Transform* parent) {
    GameObject& obj = world.create(name, parent);
    auto& align = obj.addComponent<SplineAlign>();
    align.spline = &on;
    align.distance = distance;
    auto& item = obj.addComponent<TrackItem>();
    item.trackItemType = kind;
    fixedItems.push_back(&item);
    return item;
}

ConnectingTrack& NetworkFixture::makeSwitch(const std::string& name, Spline& endTrack0, float at0, const Vec3& middle,
                                            Spline& endTrack1, float at1, Direction dir0, Direction dir1) {
    GameObject& obj = world.create(name);
    // The switch's "CP" children are the control points of its connecting
    // spline; the two ends are track items held on the main tracks.
    auto& sw = obj.addComponent<ConnectingTrack>();
    // Index 0 belongs to the CP000 end and index 1 to the CP002 end.
    sw.directionCompatible = {dir0, dir1};
    makeItem("CP000", TrackItemType::trackchange, endTrack0, at0, &obj.transform());
    // Only the middle point is placed by hand; the two ends take their positions from the main
    // tracks.
    world.create("CP001", &obj.transform()).transform().setLocalPosition(middle);
    makeItem("CP002", TrackItemType::trackchange, endTrack1, at1, &obj.transform());
    obj.addComponent<Spline>();
    return sw;
}

GameObject& NetworkFixture::makeHead(const std::string& name, GameObject& signal) {
    GameObject& head = world.create(name);
    // The lamp shows red as authored until its signal first broadcasts another state.
    GameObject& lamp = world.create("SignalRed", &head.transform());
    lamp.addComponent<MeshRenderer>().setMaterials({lampMaterials[0]});
    // The head is a separate top-level object, tied to its signal only by this reference.
    head.addComponent<ChangingSignal>().signalitem = &signal;
    return head;
}

bool NetworkFixture::settle(float maxSeconds) {
    // The added frame makes up for truncation and ensures at least one step: 3 seconds at a frame
    // time of 0.25 gives 13 frames, and 0 seconds gives 1.
    const int frames = static_cast<int>(maxSeconds / world.options().frameDelta) + 1;
    for (int i = 0; i < frames; ++i) {
        world.step();
        // Comparing with this fixture's own manager keeps a static left over from another world
        // from counting as bound.
        bool done = GameController::trackManager.get() == manager && crossover->initialised() && swapped->initialised();
        for (TrackItem* item : fixedItems) done = done && item->isInitialized;
        if (done) return true;
    }
    return false;
}

// A train point follows the track through a walker instead of a SplineAlign, and it is not added
// to fixedItems, so settle() does not wait for it.
TrackItem& NetworkFixture::addTrainPoint(const std::string& name, Spline& track, float distance, Direction direction) {
    GameObject& obj = world.create(name);
    auto& walker = obj.addComponent<SplineWalkerDistance>();
    walker.Spline = &track;
    walker.InitialDistance = distance;
    auto& item = obj.addComponent<TrackItem>();
    item.trackItemType = TrackItemType::Train;
    obj.addComponent<TrainController>().direction = direction;
    return item;
}

std::vector<std::string> NetworkFixture::namesOn(const TrackType& track) const {
    std::vector<std::string> out;
    // An emptied reference gets a placeholder, so positions in the result still match those in
    // track_items.
    for (auto& r : track.track_items) out.push_back(r ? r->name() : std::string("<destroyed>"));
    return out;
}

}  // namespace vk::testing
