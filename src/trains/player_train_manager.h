#pragma once
// The supervisor of the player's run, on the player's engine point (the
// object named "player", which also carries the train's mover and its front
// track item). Every frame it turns the levers into the train's speed, lets
// the mover carry the train, watches the signals, turnouts, limit boards and
// the next station of the path and shows them on the head-up display. It
// reacts to the items the engine crosses (a red signal, a missed station, a
// buffer stop), stops the train at the platforms with the doors open, and
// ends the run with its end code.
//
// Frame order of one update:
//   1. the start and stop edge of the speed left by the last frame;
//   2. ApplySpeeds: power step, drag, automatic brake (simple controls),
//      brake, clamp, the mover's spline speed, the speed read-out;
//   3. the mover's MyUpdate (crossings call back into the handlers below);
//   4. the track-item watch while StationChangeActivitiesCheck is set;
//   5. the sound controller's speed, throttle and braking.
// Its other work runs as timed sequences: the station stops, the end of run,
// the path-found handling, the re-spacing of the cars and three periodic
// checks (overspeed colour, the 7 s limit check, the reversing buffer check).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/media/render.h"
#include "shared/track_types.h"

namespace vk {

class EnginePowerCalculation;
class MessageSystem;
class ScoreManager;
class Spline;
class TrackItem;
class TrainController;
class TrainSoundManager;
class TrainPathFinder;
class TrainPathFinder;

class PlayerTrainManager : public Component {
    VK_COMPONENT(PlayerTrainManager)
public:
    static void describe(Fields<PlayerTrainManager>& f);

    enum class PlayerState : int32_t { running = 0, stopping = 1 };
    // `neutral` is never assigned.
    enum class GameState : int32_t { playing = 0, gameover = 1, neutral = 2 };
    // The train's standing against its path to the next station.
    enum class PlayerPathStatus : int32_t { no_path = 0, in_path = 1, signal_missed = 2, station_missed = 3 };
    enum class DoorState : int32_t { open = 0, close = 1 };

    // ---- Constants of the model
    static constexpr float kSplineSpeed = 0.205f;  // scene units per second per km/h
    static constexpr float kMph = 0.6214f;
    static constexpr float kDrag = 0.02f;          // share of the speed lost per second
    static constexpr float kBrake = 7.0f;          // km/h per second at full brake
    static constexpr float kNone = 15000.0f;       // a slot's distance while it holds nothing
    static constexpr float kApproachRange = 200.0f;
    static constexpr float kMissedStationRange = 70.0f;
    static constexpr float kBufferCrashSpeed = 20.0f;

    // ---- Class-wide (one value per process; they outlive the scene)
    inline static float speed = 0;         // km/h, never negative
    inline static int32_t maxspeed = 200;  // the start-up sets 400
    inline static int32_t Accelsimple = 0;  // 0 simple controls, else both levers
    inline static int32_t rounding = 0;    // cursor of a re-spacing pass

    // ---- State and speed model
    PlayerState state = PlayerState::stopping;
    GameState gameState = GameState::playing;
    PlayerPathStatus playerPathStatus = PlayerPathStatus::no_path;
    // While set the per-frame track-item watch runs: from a path found for
    // the next station until the next station stop begins.
    bool StationChangeActivitiesCheck = true;
    // Message 9 has been given for the signal panel now shown.
    bool stoppedAtSignal = true;
    Ref<TrainController> trainController;
    Ref<EnginePowerCalculation> powerCalculator;
    Ref<MessageSystem> messageSystem;
    Ref<TrainSoundManager> soundManager;
    Ref<ScoreManager> scoremanager;
    bool is_kmph = false;
    float temp_speed = 0;
    float speed_dt = 0;
    Color gameUIyellow = color32(255, 209, 0, 255);
    Color gameUIgreen = color32(71, 216, 102, 255);
    Color gameUIred = color32(255, 0, 0, 255);
    // Filled by the spawning right after the component is added.
    std::vector<Ref<GameObject>> coachlist;
    Ref<GameObject> engine;
    Ref<GameObject> last;
    bool isPlayerOnly = false;
    bool isDoubleEngine = false;
    int32_t no_of_compartments = 0;

    // ---- Track-item watch: slots by TrackItemType 0..3 (turnout, limit
    // board, station, signal)
    std::array<Ref<TrackItem>, 4> stored_track_item{};
    std::array<float, 4> dist_to_trackitem{kNone, kNone, kNone, kNone};
    std::array<float, 4> stored_distance{};
    std::array<float, 4> stored_train_pos{};
    std::array<Ref<Spline>, 4> stored_train_track{};
    std::array<bool, 4> isSameTrack{};
    std::array<bool, 4> isShowing{};  // only [0]: the turnout read-out is shown
    float near_limit = 300;           // range of the signal, turnout and next-limit read-outs
    bool withinSignalRange = false;   // the signal panel is shown
    int32_t traincon_state = 6;
    int32_t stored_state = 5;
    float current_speedlimit = 0;     // km/h for the travel direction; 0 until a board is read
    float next_speedlimit = 0;
    Ref<TrackItem> speedlimit_item;
    float min_value = 15;             // stop window bounds
    float max_value = 30;
    Direction actualTrainDirection = Direction::forward;
    bool distToStationBlinker = false;

    // ---- Station stops, end of run
    std::vector<Ref<GameObject>> leftdoors;
    std::vector<Ref<GameObject>> rightdoors;
    DoorState doorState = DoorState::close;
    PlatFormPosition platFormPosition = PlatFormPosition::left;
    float limit = 0;  // travel since a missed station was noticed
    bool stationMissed = false;
    float trainCurrentPos = 0;

    // ---- Start-up and re-spacing
    std::vector<float> Realigning_pos;  // gaps between consecutive bogie points, front to back
    float relocateDist = 0;

    // ---- Crossings
    float train_length = 0;  // reach of the reversing buffer check

    // The end code of the run once its results are stored (11, 13, 22, 31,
    // 46), for whoever hands the run over; raised one frame after the end
    // message, with the score record complete.
    Event<int32_t> runEnded;
    int32_t endCode = 0;  // 0 while the run is on

    // ---- Speed model
    void ApplySpeeds();
    float simpleAccelation(float speed_dt_);
    void SpeedChangeFunc(bool zero);
    // Without callers in a run; what they do when invoked.
    float decelaration(float speed_) const;
    void DalvekAccelaration();

    // ---- Track-item watch
    void CheckForTrackItems();
    void getDistanceToItems();
    TrackItem* getNextIteminPath(TrackItemType _type) const;
    float getDistanceToItem(TrackItem* _item) const;
    void CheckForStation();
    void CheckForSignal();
    void CheckForTrackChange();
    void getDistanceToSpeedLimit();
    void refreshSignalLights();
    void setSignalActive(bool active);
    void DistToStationGreen(bool setgreen);
    Co DistToStationFlash();
    int32_t getDistanceToSignal() const;
    int32_t getDistanceToTrackChangeItem() const;

    // ---- Station stops
    Co StationChangeActivities(bool firsttime);
    void OpenDoor(bool firstTimeX);
    void CloseDoor();
    Co SenceReLOad();

    // ---- End of run
    Co EndGameRoutine(int32_t type);
    Co EndGame();

    // ---- Start-up, path events, re-spacing
    void pathFoundEventFired();
    Co pathFoundEventFiredCoroutine();
    Co RelocateRoutine();
    TrackItem* RetakingTrainPosition(TrackItem* player);
    TrackItem* ReassigningPosition(TrackItem* player);
    Co ReassigningPositionLoop();

    // ---- Crossings, buffer stops, overspeed checks
    void onTrackItemCrossed(TrackItem* _item);
    void onTrackItemCrossedInPath(TrackItem* _item);
    void SignalCrossed(TrackItem* t);
    void BufferCrash();
    void ReverseBufferCheck();
    void OverSpeedingRed(bool setred);
    Co SpeedLimitCheck();
    Co OverspeedingCheckRoutine();
    Co ReverseBufferCheckCoroutine();
    Co SpeedLimitLabelFlash();

    // The engine's own front track item.
    TrackItem* ownItem() const;

    // Queues an in-run message on the board, and raises messageRaised with
    // it (a run's hand-over may print them).
    void queueMessage(int32_t id);
    Event<int32_t> messageRaised;
    // In a career run, tells the chapter's logic of the stop just made (the
    // target station as set, the track the train is on, the engine).
    void careerStop(const TrainController& tc);
    // The signed distance from the stop mark at which the last stop began;
    // the stop-accuracy points are counted from it.
    float stopDistance = 0;
    // Slots emptied: nothing held, 15000, to be measured afresh.
    void emptySlots();
    // `v` exceeds the limit in force divided by `divisor`; false while no
    // limit is known (no board read yet, or a buffer stop's -10).
    bool overLimit(float v, int32_t divisor) const;
    // With a path whose boards all lie behind the train, the next board on
    // the track governs when the target platform lies on the train's track.
    bool boardAheadGoverns(const TrainController& tc) const;

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void collectDoorLeaves();
    void placePlatformPassengers(TrackItem* platform);
    Ref<TrainPathFinder> subscribedFinder_;
    // Switch ends the engine reported whose release by the last car is still
    // to come (that report repeats the crossing).
    std::vector<Ref<TrackItem>> awaitingRelease_;
};

}  // namespace vk

VK_ENUM_NAMES(vk::PlayerTrainManager::PlayerState, {vk::PlayerTrainManager::PlayerState::running, "running"},
              {vk::PlayerTrainManager::PlayerState::stopping, "stopping"})
VK_ENUM_NAMES(vk::PlayerTrainManager::GameState, {vk::PlayerTrainManager::GameState::playing, "playing"},
              {vk::PlayerTrainManager::GameState::gameover, "gameover"},
              {vk::PlayerTrainManager::GameState::neutral, "neutral"})
VK_ENUM_NAMES(vk::PlayerTrainManager::PlayerPathStatus,
              {vk::PlayerTrainManager::PlayerPathStatus::no_path, "no_path"},
              {vk::PlayerTrainManager::PlayerPathStatus::in_path, "in_path"},
              {vk::PlayerTrainManager::PlayerPathStatus::signal_missed, "signal_missed"},
              {vk::PlayerTrainManager::PlayerPathStatus::station_missed, "station_missed"})
VK_ENUM_NAMES(vk::PlayerTrainManager::DoorState, {vk::PlayerTrainManager::DoorState::open, "open"},
              {vk::PlayerTrainManager::DoorState::close, "close"})
