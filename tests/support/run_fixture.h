#pragma once
// A run of the player's train on the built-in route (scene 1, "Trackset0"),
// started as the program's --run starts one: the menu start-up's lasting
// objects, the hand-over of the journey and the loading screen, which loads
// the game scene; its bootstrap and the game script build everything and
// spawn the player's train (and, when asked, the AI trains of the first five
// spawn stations). start() returns once the player's first path is found.
//
// The run is driven through the accelerator lever: by a script of lever
// moves ("at <seconds> throttle <0..1>" lines, "#" comments) or by the
// autopilot, which keeps under the limit in force, stops at red signals and
// stops in the window of every platform, and records the moves it made as
// such a script. Every message the player's train queues, the end code and
// the score totals are kept as printable lines.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/run_types.h"

namespace vk {
class AccBrakeControls;
class GameObject;
class MemoryPreferences;
class PlayerTrainManager;
class TrackItem;
class TrainController;
class World;
}  // namespace vk

namespace vk::testing {

struct RunOptions {
    uint64_t seed = 1;
    std::vector<StationEnum> journey{StationEnum::Dadar, StationEnum::Thane};
    float step = 1.0f / 30.0f;
    bool aiTrains = false;
    int controlMode = 0;     // "gameplay0"
    int speedUnit = 0;       // "gameplay4"
    int graphics = 1;        // "graphics"
    // Kept for callers written before the real start-up: the head-up display
    // always comes from its template now, and the start-up draws the start
    // platform with the run's seed (a given index is not applied).
    bool hudFromTemplate = true;
    std::optional<int> startPlatform;
    TimeOfDay time = TimeOfDay::Morning;
    // Called on the new world before anything else: a window test installs
    // the desktop frontend and the render, input and widget services here
    // (the headless ones are installed where it leaves them out).
    std::function<void(World&)> installServices;
    // The tests set the lever's value themselves: the game script's
    // per-frame input (the levers' touch handling) is switched off.
    bool directLever = true;
    // Runs one frame; a window test draws it. World::step when empty.
    std::function<void(World&)> stepFrame;
};

struct LeverMove {
    float at = 0;        // seconds of run time
    float throttle = 0;  // 0 to 1
};

// "at 12.5 throttle 0.8" lines; throws std::runtime_error naming the line.
std::vector<LeverMove> parseLeverScript(const std::string& text);
std::string writeLeverScript(const std::vector<LeverMove>& moves);

class RunFixture {
public:
    explicit RunFixture(RunOptions options = {});
    ~RunFixture();

    // Starts the run and waits for the player's first path; false (with
    // `failure` set) when the run could not start.
    bool start();
    std::string failure;

    // Frames of options.step until `done` holds or `maxSeconds` pass.
    bool runUntil(const std::function<bool()>& done, float maxSeconds);
    // Runs to the end of the run (its end code) or `maxSeconds`; drives with
    // the script when one is given, else with the autopilot.
    int drive(float maxSeconds, const std::vector<LeverMove>* script = nullptr);

    // The autopilot's decision for this frame (public for the planning
    // tool): the throttle it wants.
    float autopilotThrottle();
    // Autopilot knobs for the scripted faults of the checks.
    bool stopAtStations = true;
    bool obeySignals = true;
    float cruiseMargin = 3;      // km/h under the limit in force
    float overspeedBy = 0;       // km/h over the limit in force
    float aimOffset = 0;         // units past the stop mark to aim at
    std::optional<float> fixedSpeed;  // cruise at this speed, whatever the limit

    // The signed distance to the target platform along the train's travel
    // (positive ahead), when it lies on the train's track.
    std::optional<float> distanceToTarget() const;

    World& world() { return *world_; }
    MemoryPreferences& prefs() { return *prefs_; }
    PlayerTrainManager& player() const { return *player_; }
    TrainController& mover() const { return *mover_; }
    AccBrakeControls& levers() const { return *levers_; }

    std::vector<LeverMove> recorded;  // the lever moves made by drive()
    std::vector<std::string> lines;   // messages, end code, score totals
    std::vector<int> messages;        // ids, in order
    int endCode = 0;
    float now() const;
    // Puts the accelerator lever at t (0 to 1) and records the move.
    void setThrottle(float t);

private:

    RunOptions options_;
    std::unique_ptr<World> world_;
    std::shared_ptr<MemoryPreferences> prefs_;
    PlayerTrainManager* player_ = nullptr;
    TrainController* mover_ = nullptr;
    AccBrakeControls* levers_ = nullptr;
    float lastThrottle_ = -1;
};

}  // namespace vk::testing
