#pragma once
// A small track network built in code, shared by the track, path-finding and
// train tests:
//
//   track A "TrackA" (x = 0, z 0..1000, forward = +z):
//     100 speed board "Speed Limit A" (60 forward, 40 backward)
//     150 signal "Signal A1" (governs forward)
//     200 crossover "Crossover" end CP000 (entered forward)
//     500 platform "Platform 1A" of station 1 (faces forward)
//     700 swapped switch "Swapped Switch" end CP000 (entered forward)
//     900 platform "Platform 2A" of station 2 (faces forward)
//   track B "TrackB" (x = 10, z 0..1000):
//     100 platform "Platform 2B" of station 2 (faces backward)
//     260 crossover end CP002 (entered backward)
//     400 signal "Signal B1" (governs both directions)
//     500 platform "Platform 1B" of station 1 (faces backward)
//     650 swapped switch end CP002 (entered forward)
//     990 buffer stop "Buffer Stop B"
//
// The crossover leads from A forward onto B forward (and from B backward back
// onto A backward). The swapped switch admits forward travel at both ends, so
// a train crossing it continues in the opposite sense. Each signal has a head
// ("Signal Head A1", "Signal Head B1") with its lamp child "SignalRed".
//
// Construction only builds the objects; settle() runs the world until the
// network is bound, every fixed item is registered and both switches are
// initialised.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/render.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "shared/track_types.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/track_type.h"
#include "trains/input_controller.h"

namespace vk::testing {

struct PlatformSpec {
    std::string name;
    int station_id = 0;
    int platform_id = 0;
    Direction direction = Direction::forward;
    bool onA = true;
    float distance = 0;
};

class NetworkFixture {
public:
    // Positions along the tracks (scene units).
    static constexpr float kLength = 1000;
    static constexpr float kSpeedBoard = 100, kSignalA1 = 150, kCrossoverA = 200, kPlatform1A = 500,
                           kSwappedA = 700, kPlatform2A = 900;
    static constexpr float kPlatform2B = 100, kCrossoverB = 260, kSignalB1 = 400, kPlatform1B = 500,
                           kSwappedB = 650, kBufferStop = 990;

    // Called for every platform's station item object while the network is
    // built, so path-finding tests can give it its platform data.
    using PlatformHook = std::function<void(GameObject& item, const PlatformSpec& spec)>;

    explicit NetworkFixture(PlatformHook platformHook = {});
    ~NetworkFixture();
    NetworkFixture(const NetworkFixture&) = delete;
    NetworkFixture& operator=(const NetworkFixture&) = delete;

    // Runs frames until the binding is done and every fixed item has
    // registered and both switches are initialised (at most `maxSeconds`).
    // Returns whether it got there.
    bool settle(float maxSeconds = 3.0f);

    // A train's front point (kind Train, with a TrainController and a spline
    // walker) standing at `distance` on a main track; registers at its start.
    TrackItem& addTrainPoint(const std::string& name, Spline& track, float distance,
                             Direction direction = Direction::forward);

    // A further fixed item (aligned on `on` at `distance`), registered like the others.
    TrackItem& addItem(const std::string& name, TrackItemType kind, Spline& on, float distance) {
        return makeItem(name, kind, on, distance);
    }

    // Every registered item of a track, in list order, by name.
    std::vector<std::string> namesOn(const TrackType& track) const;

    std::unique_ptr<World> worldPtr;
    World& world;

    GameObject* trackManagerObject = nullptr;
    TrackManager* manager = nullptr;
    GameObject* mainSplines = nullptr;
    GameController* gameController = nullptr;
    Spline* splineA = nullptr;
    Spline* splineB = nullptr;
    TrackType* trackA = nullptr;
    TrackType* trackB = nullptr;

    ConnectingTrack* crossover = nullptr;
    ConnectingTrack* swapped = nullptr;
    TrackItem* speedBoard = nullptr;
    TrackItem* bufferStop = nullptr;
    TrackItem* signalA1 = nullptr;
    TrackItem* signalB1 = nullptr;
    GameObject* headA1 = nullptr;
    GameObject* headB1 = nullptr;
    // The signal lamp materials (red, yellow, green) on an input controller
    // published as Game::inputController.
    InputController* inputController = nullptr;
    std::vector<Material*> lampMaterials;
    std::vector<TrackItem*> platforms;  // 1A, 1B, 2A, 2B
    std::vector<PlatformSpec> platformSpecs;

    // Every fixed item, for settle().
    std::vector<TrackItem*> fixedItems;

private:
    Spline& makeTrack(const std::string& name, float x);
    TrackItem& makeItem(const std::string& name, TrackItemType kind, Spline& on, float distance,
                        Transform* parent = nullptr);
    ConnectingTrack& makeSwitch(const std::string& name, Spline& endTrack0, float at0, const Vec3& middle,
                                Spline& endTrack1, float at1, Direction dir0, Direction dir1);
    GameObject& makeHead(const std::string& name, GameObject& signal);
};

}  // namespace vk::testing
