#pragma once
// The computer driver of one AI train, on the train's front point. Every
// frame it derives a driving state from the train's reserved path (the next
// signal and its aspect, the distance to the path's next station, a switch
// ahead set for a turn, the destination platform), brings its speed toward
// that state's target at fixed rates and lets the train mover carry the
// train. Stopped at its destination it picks a new one from the station
// graph, turning the train round in place when the new destination lies the
// other way. It owns the train's sound controller, which the track registry's
// proximity check switches; while the sound is off the train is moved by
// distance only and its bodies are parked out of sight.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/track_types.h"

namespace vk {

class Spline;
class TrackItem;
class TrainController;
class TrainSoundManager;

enum class AIState : int32_t {
    run = 0,                     // free running, 110 km/h
    stop = 1,                    // no path, or at the destination platform
    signalStop = 2,              // at a red signal, or for want of a usable path
    approachingStation = 3,      // within 200 units of the path's next station, 40 km/h
    approchingTrackchanger = 4,  // within 100 units of a switch set for a turn, 50 km/h
    inTrackchanger = 5,          // on a connecting spline after such an approach, 40 km/h
};

class AITrainManager : public Component {
    VK_COMPONENT(AITrainManager)
public:
    static void describe(Fields<AITrainManager>& f);

    // Target speed of each state, km/h.
    static int32_t targetOf(AIState s);
    static constexpr float kBrake = 16;         // km/h per second
    static constexpr float kAccelerate = 2;     // km/h per second
    static constexpr float kSplineSpeed = 0.205f;  // scene units per second per km/h
    static constexpr float kSignalRange = 100;
    static constexpr float kStationRange = 200;
    static constexpr float kSwitchRange = 100;
    static constexpr float kStopRange = 30;
    static constexpr float kNone = 15000;       // a slot's distance while it holds nothing
    static constexpr float kHornDelay = 5;

    float speed = 0;  // km/h
    Ref<TrainController> trainController;
    AIState state = AIState::stop;
    bool isStation = false;
    int32_t cityDirection = 0;  // 1 toward the graph's next stations, 0 toward the previous ones
    int32_t train_id = 0;
    std::vector<int32_t> compartment_id;
    int32_t no_of_compartments = 0;
    int32_t target_speed = 0;
    int32_t current_station = 0;
    std::vector<float> Realignning_pos;
    // The link cursor of the re-spacing walk, shared by every AI driver.
    inline static int32_t rounding = 0;
    Ref<TrainSoundManager> soundManager;
    // The train is audible and shown in full.
    bool soundActive = false;
    Ref<GameObject> cabin;
    int32_t ai_train_id = 0;
    bool isLog = false;
    Ref<GameObject> last_AI_Compart;
    std::string expressName;
    Ref<GameObject> ai_BeamLight;
    Ref<GameObject> ai_HeadLight;
    std::vector<Ref<GameObject>> ai_Coachlist;
    bool pastTrackChanger = false;
    bool stationNear = false;
    std::array<Ref<TrackItem>, 4> stored_track_item{};
    std::array<float, 4> stored_train_pos{};
    std::array<Ref<Spline>, 4> stored_train_track{};
    std::array<float, 4> dist_to_trackitem{};
    std::array<float, 4> stored_distance{};
    std::array<bool, 4> isSameTrack{};

    // Switches the train's sound (and its full display).
    void soundActiveFunc(bool active);
    void soundHorn();

    // Steps of a frame (public for tests).
    void CheckForTrackItems();
    void ApplySpeeds(float dt);
    void SlowSpeeds();
    void CheckForsignal();
    void checkForStation();
    void checkForStationNear();
    void getDistanceToItems();
    TrackItem* getNextIteminPath(int type) const;
    float getDistanceToItem(TrackItem* item) const;

    // Re-routing at the destination platform (a timed sequence).
    Co ReRoute();
    // Re-spacing of the bogie points.
    Co ReassingLoop();
    TrackItem* ReassigningPosition(TrackItem* t);
    TrackItem* RetakingAITrainPosition(TrackItem* t);

    // ReRoute is running (the train stands at its destination choosing a new one).
    bool reRouting() const { return reroute_.running(); }

protected:
    void start() override;
    void update() override;

private:
    Co hornLater();
    TrackItem* frontItem() const;
    SequenceHandle reroute_;
};

}  // namespace vk

VK_ENUM_NAMES(vk::AIState, {vk::AIState::run, "run"}, {vk::AIState::stop, "stop"},
              {vk::AIState::signalStop, "signalStop"}, {vk::AIState::approachingStation, "approachingStation"},
              {vk::AIState::approchingTrackchanger, "approchingTrackchanger"},
              {vk::AIState::inTrackchanger, "inTrackchanger"})
