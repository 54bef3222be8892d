// The player's train: start-up, the frame, the speed model, path events and
// the re-spacing of the cars. The watch, the stops, the end of run and the
// crossings are in player_train_watch.cpp, player_train_stops.cpp and
// player_train_crossings.cpp.

#include "trains/player_train_manager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "content/game_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/prefs.h"
#include "presentation/render_cam_script.h"
#include "presentation/train_sound_manager.h"
#include "scene/game.h"
#include "scene/pause_menu_manager.h"
#include "services/feature_manager.h"
#include "track/spline_walker_distance.h"
#include "track/track_item.h"
#include "track/train_path_finder.h"
#include "trains/acc_brake_controls.h"
#include "trains/compartment_controller.h"
#include "trains/door_script.h"
#include "trains/engine_power_calculation.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"
#include "trains/player_train_detail.h"
#include "trains/score_manager.h"
#include "trains/train_controller.h"

namespace vk {

// Drives the player's train from start-up to removal. start binds the helpers, subscribes to the
// path finder's events, records the car spacing and starts the recurring checks. Once the train
// has a walker, update turns the levers into a speed through ApplySpeeds, hands it signed to the
// train controller and lets that move the train, then refreshes the watched items and the sound. A
// found path leads to a sequence that sets the target station and, a second later, the in_path
// status on which several messages depend. The recorded spacing is reapplied every three seconds.
VK_REGISTER_COMPONENT(PlayerTrainManager)

void PlayerTrainManager::describe(Fields<PlayerTrainManager>& f) {
    f.field("train_length", &PlayerTrainManager::train_length);
}

namespace player_detail {

int preference(const Component& c, std::string_view key, int fallback) {
    Preferences* p = c.world().service<Preferences>();
    return p ? p->getInt(key, fallback) : fallback;
}

Text* alertText(int slot) {
    MessagingSystem* ms = Game::messagingSystem.get();
    // A negative slot is rejected before the cast, which would otherwise turn it into a huge
    // index.
    if (!ms || slot < 0 || static_cast<size_t>(slot) >= ms->alertText.size()) return nullptr;
    return ms->alertText[static_cast<size_t>(slot)].get();
}

void setText(int slot, const std::string& text) {
    if (Text* t = alertText(slot)) t->text = text;
}

AccBrakeControls* levers() {
    InputController* ic = Game::inputController.get();
    return ic ? ic->accbrakecontrols.get() : nullptr;
}

bool insetOpen() { return Game::renderCamScript && Game::renderCamScript->isRenderCamActive; }

void setActive(GameObject* o, bool on) {
    // Objects already in the wanted state are skipped, so callers may repeat the call every frame
    // without switching anything.
    if (o && o->activeSelf() != on) o->setActive(on);
}

std::string decimal(float v) { return std::to_string(roundHalfEven(v)); }

std::string general(float v) {
    // Seven significant digits with sign, point and exponent, such as -1.234567e+38, take 13
    // characters, so 32 are ample.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

}  // namespace player_detail

using namespace player_detail;

TrackItem* PlayerTrainManager::ownItem() const { return getComponent<TrackItem>(); }

void PlayerTrainManager::queueMessage(int32_t id) {
    // The event is raised even when no message board is bound, so its listeners do not depend on
    // the board.
    messageRaised.raise(id);
    if (MessageSystem* m = messageSystem.get()) m->messageQueue(id);
}

// ---- Start-up

void PlayerTrainManager::start() {
    // An exception at one step is reported below and skips all the steps after it, including the
    // sequences not yet started.
    try {
        trainCurrentPos = 0;
        limit = 0;
        stationMissed = false;

        GameObject& scoreObject = world().create("ScoreManager", &transform());
        scoremanager = &scoreObject.addComponent<ScoreManager>();
        scoremanager->Init();

        speed = 0;
        state = PlayerState::stopping;
        playerPathStatus = PlayerPathStatus::no_path;

        // Value 0, also the fallback, selects the simple mode: the brake handle is scaled to
        // nothing here, and ApplySpeeds works out the brake itself.
        Accelsimple = preference(*this, "gameplay0", 0);
        if (Accelsimple == 0)
            if (AccBrakeControls* ab = levers(); ab && ab->brakeHandle)
                ab->brakeHandle->transform().setLocalScale({0, 0, 0});

        is_kmph = preference(*this, "gameplay4", 0) == 0;
        if (!is_kmph) {
            if (MessagingSystem* ms = Game::messagingSystem.get()) {
                if (Text* t = ms->alertUnit[3].get()) t->text = "\tMPH";
                if (Text* t = ms->alertUnit[2].get()) t->text = "\tMPH";
            }
        }
        gameState = GameState::playing;
        near_limit = preference(*this, "gameplay5", 0) == 0 ? 300.0f : 10000.0f;

        if (GameObject* sound = world().instantiateTemplate("trainsoundmanager", &transform())) {
            sound->transform().setLocalPosition({0, 0, 0});
            sound->transform().setLocalRotation(Quat::identity());
            soundManager = sound->getComponent<TrainSoundManager>();
        }

        if (InputController* ic = Game::inputController.get())
            if (PauseMenuManager* pm = ic->pauseMenuManager.get(); pm && pm->no_path_message)
                Game::camTargetCount = pm->no_path_message->getComponent<Text>();

        collectDoorLeaves();

        for (size_t i = 0; i < 4; ++i) {
            stored_train_pos[i] = 0;
            stored_train_track[i] = nullptr;
            dist_to_trackitem[i] = kNone;
            stored_distance[i] = 0;
            isSameTrack[i] = false;
            isShowing[i] = true;
        }
        stored_state = 5;

        trainController = getComponent<TrainController>();
        TrainController& tc = deref(trainController.get());
        tc.isPlayer = true;

        TrainPathFinder& pf = deref(tc.pathFinder.get());
        // The lambdas capture this, so each subscription is registered with this as its owner and
        // onDestroy can remove it. Without that, an event raised later would call into a destroyed
        // component.
        pf.pathFoundEvent.subscribe([this] { pathFoundEventFired(); }, this);
        tc.trainSignalCrossed.subscribe([this](TrackItem* t) { SignalCrossed(t); }, this);
        pf.trackItemCrossed.subscribe([this](TrackItem* t) { onTrackItemCrossed(t); }, this);
        pf.trackItemCrossedInPath.subscribe([this](TrackItem* t) { onTrackItemCrossedInPath(t); }, this);
        // Remembered separately so that onDestroy unsubscribes from this very finder, even if the
        // controller refers to another by then.
        subscribedFinder_ = &pf;

        StationChangeActivitiesCheck = true;
        startSequence(OverspeedingCheckRoutine());
        // The gaps must be recorded while the walkers still have their initial distances to
        // compare, and before the re-spacing loop started below needs them.
        RetakingTrainPosition(ownItem());

        GameObject* first = transform().childCount() > 0 ? &transform().child(0).gameObject() : nullptr;
        // The engine's power model is looked for on the first child only; ApplySpeeds needs it in
        // every frame in which the speed is not above maxspeed.
        powerCalculator = first ? first->getComponent<EnginePowerCalculation>() : nullptr;

        if (GameObject* board = world().find("MessageMenu")) messageSystem = board->getComponent<MessageSystem>();
        deref(messageSystem.get()).init();

        startSequence(StationChangeActivities(true));
        startSequence(SpeedLimitCheck());
        maxspeed = 400;
        startSequence(ReassigningPositionLoop());
        startSequence(ReverseBufferCheckCoroutine());
        if (Text* t = alertText(4)) t->color = gameUIyellow;
    } catch (...) {
        FeatureManager::handleCurrentException("PlayerTrainManager start-up");
    }
}

// Starts at the parent, because the cars' doors are not below this object. Both lists are cleared
// first, so a repeated call does not enter a leaf twice.
void PlayerTrainManager::collectDoorLeaves() {
    leftdoors.clear();
    rightdoors.clear();
    Transform* container = transform().parent();
    if (!container) return;
    struct Leaf { const char* name; bool clockwise, right; };
    static constexpr Leaf kLeaves[] = {{"left_door_clockwise", true, false},
                                       {"left_door_anticlockwise", false, false},
                                       {"right_door_clockwise", true, true},
                                       {"right_door_anticlockwise", false, true}};
    // Depth first in the container's child order, active objects only.
    std::vector<GameObject*> stack{&container->gameObject()};
    std::vector<GameObject*> order;
    auto walk = [&](auto& self, GameObject& o) -> void {
        // An inactive object is skipped together with everything below it.
        if (!o.activeInHierarchy()) return;
        order.push_back(&o);
        for (auto& ch : o.children()) self(self, *ch);
    };
    for (auto& ch : container->gameObject().children()) walk(walk, *ch);
    for (GameObject* o : order) {
        for (const Leaf& leaf : kLeaves) {
            // The whole name must match. "right_door_clockwise", for example, goes into rightdoors
            // with clockwise and right both true.
            if (o->name() != leaf.name) continue;
            DoorScript* d = o->getComponent<DoorScript>();
            // A leaf that already has a DoorScript keeps it; in either case the two flags are set
            // from the table.
            if (!d) d = &o->addComponent<DoorScript>();
            d->clockwise = leaf.clockwise;
            d->right = leaf.right;
            (leaf.right ? rightdoors : leftdoors).push_back(o);
        }
    }
}

void PlayerTrainManager::onDestroy() {
    if (TrainPathFinder* pf = subscribedFinder_.get()) {
        pf->pathFoundEvent.unsubscribeOwner(this);
        pf->trackItemCrossed.unsubscribeOwner(this);
        pf->trackItemCrossedInPath.unsubscribeOwner(this);
    }
    if (TrainController* tc = trainController.get()) tc->trainSignalCrossed.unsubscribeOwner(this);
}

// ---- The frame

void PlayerTrainManager::update() {
    TrainController* tc = trainController.get();
    // A mover still waiting for the network's binding has no walker yet.
    if (!tc || !tc->mysplinewalkerdistance) return;
    // These tests see the speed left by the previous frame. Changing state along with the call
    // makes SpeedChangeFunc run once per start or halt and not in every frame.
    if (state == PlayerState::stopping && speed > 0) {
        state = PlayerState::running;
        SpeedChangeFunc(false);
    } else if (state == PlayerState::running && speed == 0) {
        state = PlayerState::stopping;
        SpeedChangeFunc(true);
    }
    // The speed must be settled before MyUpdate, which otherwise would move the train with last
    // frame's value.
    ApplySpeeds();
    tc->MyUpdate(true);
    if (StationChangeActivitiesCheck) CheckForTrackItems();
    if (TrainSoundManager* s = soundManager.get()) {
        AccBrakeControls* ab = levers();
        // Scaled for the sound: a speed of 100 gives 0.5.
        s->speed = speed / 200.0f;
        s->throttle = ab ? ab->accCounterTranslation : 0.0f;
        s->braking = ab ? ab->brakeCounterTranslation : 0.0f;
    }
}

// ---- Speed model

void PlayerTrainManager::ApplySpeeds() {
    const float dt = world().time().deltaTime;
    AccBrakeControls& ab = deref(levers());
    const float throttle = ab.accCounterTranslation;
    // Engine power is added only up to maxspeed. speed_dt starts here as the gain from the engine
    // alone.
    if (speed <= static_cast<float>(maxspeed)) {
        temp_speed = speed;
        speed = deref(powerCalculator.get()).calculateSpeed(speed, throttle, dt);
        speed_dt = speed - temp_speed;
    }
    temp_speed = speed;
    speed = speed + speed * -kDrag * dt;
    // Drag is added to the change, so speed_dt now holds engine and drag together but not the
    // brake. The simple mode relies on this to choose a brake that does not feed back on itself
    // within the frame.
    speed_dt = speed_dt + (speed - temp_speed);
    // In simple mode this overwrites the brake value, so it has to come before the brake is
    // applied on the next line.
    if (Accelsimple == 0) ab.brakeCounterTranslation = simpleAccelation(speed_dt);
    speed = speed + ab.brakeCounterTranslation * -kBrake * dt;
    // Drag only takes a fraction of the speed and the brake can overshoot below zero. Pinning the
    // result to exactly 0 is what lets update recognise a halt with speed == 0.
    if (speed <= 0) speed = 0;
    if (speed > static_cast<float>(maxspeed)) speed = static_cast<float>(maxspeed);

    TrainController& tc = deref(trainController.get());
    // speed itself is never negative here; the direction of travel enters only as the sign passed
    // to the controller.
    tc.current_speed = tc.direction == Direction::forward ? speed * kSplineSpeed : speed * -kSplineSpeed;
    setText(3, decimal(is_kmph ? std::fabs(speed) : std::fabs(speed * kMph)));
}

// Derives a brake value from 0 to 1 from the throttle and the rate of speed change. A closed
// throttle, 0.01 or less, brakes fully.
float PlayerTrainManager::simpleAccelation(float speed_dt_) {
    AccBrakeControls* ab = levers();
    const float throttle = ab ? ab->accCounterTranslation : 0.0f;
    if (throttle <= 0.01f) return 1;
    const float dt = world().time().deltaTime;
    // Paused (no time passes): nothing moves, so the brake stays as it was;
    // the rate would be 0 / 0 and poison the speed for the rest of the run.
    if (!(dt > 0)) return ab ? ab->brakeCounterTranslation : 0.0f;
    const float rate = speed_dt_ / dt;
    if (rate >= 0.1f) return 0;
    // The brake grows as the rate falls below 0.1: a rate of -1 gives 1.1 / 2.2 = 0.5, and -2.1 or
    // lower gives the full 1.
    return std::min(0.1f - rate, 2.2f) / 2.2f;
}

void PlayerTrainManager::SpeedChangeFunc(bool zero) {
    InputController* ic = Game::inputController.get();
    if (ic) ic->FwdRevBtnTrainHalt(zero);
    if (!zero) return;
    MessagingSystem* ms = Game::messagingSystem.get();
    // stoppedAtSignal keeps the reminder from being queued again at later halts while it is set.
    // The signal panel must also be visible, since a hidden lamp may still carry an old colour.
    if (stoppedAtSignal || !ms || !ms->SignalDisplay || !ms->SignalDisplay->activeInHierarchy()) return;
    UiImage* lamp = ms->signalLamp();
    if (lamp && lamp->color == gameUIred) {
        if (playerPathStatus == PlayerPathStatus::in_path) queueMessage(9);
        // Set even when the train is not in its path and no message was queued.
        stoppedAtSignal = true;
    }
}

// Returns what one frame of drag would leave of the given speed, without touching the train's own.
float PlayerTrainManager::decelaration(float speed_) const {
    return speed_ - kDrag * speed_ * world().time().deltaTime;
}

void PlayerTrainManager::DalvekAccelaration() {
    AccBrakeControls& ab = deref(levers());
    // The brake weighs three times the throttle: with throttle 1 and brake 0 the speed gains 60
    // per second, with both at 1 it loses 120.
    speed += world().time().deltaTime * (ab.accCounterTranslation - 3 * ab.brakeCounterTranslation) * 60;
}

// ---- Path events

void PlayerTrainManager::pathFoundEventFired() {
    try {
        TrainController& tc = deref(trainController.get());
        const auto& journey = deref(Game::gameData.get()).stationId;
        const size_t at = checkedIndex(journey, Game::next_station_index);
        // Only a path to the journey's next station is taken up; paths to other stations are
        // ignored. An index outside the journey throws and is reported below.
        if (static_cast<int32_t>(journey[at]) == tc.target_station) startSequence(pathFoundEventFiredCoroutine());
    } catch (...) {
        FeatureManager::handleCurrentException("PlayerTrainManager.pathFoundEventFired");
    }
}

Co PlayerTrainManager::pathFoundEventFiredCoroutine() {
    TrainController& tc = deref(trainController.get());
    TrainPathFinder& pf = deref(tc.pathFinder.get());
    Ref<TrackItem> previous = Game::target_station;
    if (pf.selected_path && !pf.selected_path->empty()) Game::target_station = pf.selected_path->last();
    // currentStation follows only when the target really changes, so finding a path to the same
    // station again leaves it as it was.
    if (!(previous == Game::target_station)) Game::currentStation = Game::target_station;
    // Measured along the path from the first item the train has not yet
    // cleared: counted from the path's first item (a switch end the head has
    // passed but the coaches still hold) it takes in the whole connecting
    // spline again.
    relocateDist = std::fabs(getDistanceToItem(Game::target_station.get()));
    // Distances stored for the old path no longer apply, so the slots are emptied and filled again
    // at once instead of waiting for the next frame.
    emptySlots();
    CheckForTrackItems();
    StationChangeActivitiesCheck = true;
    co_await waitSeconds(1);
    startSequence(RelocateRoutine());
    // The status changes only after the one-second wait, so until then messages that require
    // in_path stay silent.
    playerPathStatus = PlayerPathStatus::in_path;
    InputController* ic = Game::inputController.get();
    if (ic && ic->stopper && Game::target_station) {
        Transform& marker = ic->stopper->transform();
        // The marker is moved under the new target first; the local position and angles set next
        // are then relative to that station.
        marker.setParent(&Game::target_station->transform(), false);
        marker.setLocalPosition({0, 0.142f, 0});
        marker.setLocalEulerAngles({0, 90, 0});
    }
    // The accelerator is offered only with the doors closed and the inset view off.
    if (!insetOpen() && doorState == DoorState::close)
        if (AccBrakeControls* ab = levers()) ab->HideorShowAccelerator(true);
}

Co PlayerTrainManager::RelocateRoutine() {
    for (;;) {
        // Waits until the distance in slot 2 differs from the one measured when the path was found
        // by more than 300. Starting from 1200, that means below 900 or above 1500.
        if (std::fabs(relocateDist - dist_to_trackitem[2]) > 300) {
            if (Game::target_station) {
                co_await waitSeconds(2);
                // The platform passengers come with the world of a run; until
                // then there is no manager to place them.
                placePlatformPassengers(Game::target_station.get());
            } else {
                co_await nextFrame();
            }
            co_return;
        }
        co_await waitSeconds(1);
    }
}

// Clears only what describes the watched items; isShowing and stored_distance keep their values.
void PlayerTrainManager::emptySlots() {
    for (size_t i = 0; i < 4; ++i) {
        isSameTrack[i] = false;
        stored_track_item[i] = nullptr;
        dist_to_trackitem[i] = kNone;
    }
}

// ---- Re-spacing

namespace {
// Follows the link to the car behind, which engine and compartments both keep in
// connected_items[1]. Null marks the end of the train or an item that is not part of one.
TrackItem* nextPoint(const TrackItem& p) {
    if (p.trackItemType == TrackItemType::Train)
        if (auto* tc = p.getComponent<TrainController>()) return tc->connected_items[1].get();
    if (p.trackItemType == TrackItemType::Compartment)
        if (auto* cc = p.getComponent<CompartmentController>()) return cc->connected_items[1].get();
    return nullptr;
}
}  // namespace

TrackItem* PlayerTrainManager::RetakingTrainPosition(TrackItem* player) {
    TrackItem* cur = player;
    while (cur && cur->isVehicle()) {
        TrackItem* next = nextPoint(*cur);
        if (!next) return cur;
        auto& a = deref(cur->getComponent<SplineWalkerDistance>());
        auto& b = deref(next->getComponent<SplineWalkerDistance>());
        // One gap is stored per pair, front to back: initial distances of 100, 88 and 76 give 12
        // and 12. Gaps are appended, so a second call would add to the list and not replace it.
        Realigning_pos.push_back(std::fabs(a.InitialDistance - b.InitialDistance));
        cur = next;
    }
    return nullptr;
}

TrackItem* PlayerTrainManager::ReassigningPosition(TrackItem* player) {
    TrainController& tc = deref(trainController.get());
    float s = 0;
    // The sign tells on which side the next car lies: behind the engine is a smaller distance
    // going forward and a larger one going backward, and reversing swaps the two.
    if (tc.direction == Direction::forward) s = tc.isReverse ? -1.0f : 1.0f;
    else if (tc.direction == Direction::backward) s = tc.isReverse ? 1.0f : -1.0f;
    rounding = 0;
    TrackItem* cur = player;
    while (cur && cur->isVehicle()) {
        // rounding counts the pairs and indexes the gaps; a train with more pairs than recorded
        // gaps ends the pass here.
        if (static_cast<size_t>(rounding) >= Realigning_pos.size()) return nullptr;
        TrackItem* next = nextPoint(*cur);
        if (!next) return cur;
        auto& a = deref(cur->getComponent<SplineWalkerDistance>());
        auto& b = deref(next->getComponent<SplineWalkerDistance>());
        // Works from the front car back, each car being placed from the one just corrected. With
        // the engine at 500 and gaps of 12 and 12, the cars go to 488 and 476 when s is 1.
        b.setDistance(a.Distance() - s * Realigning_pos[static_cast<size_t>(rounding)]);
        // The compartment keeps its own copy of the position, which must follow the walker.
        if (auto* cc = next->getComponent<CompartmentController>()) cc->current_position = b.Distance();
        cur = next;
        ++rounding;
    }
    return nullptr;
}

Co PlayerTrainManager::ReassigningPositionLoop() {
    co_await waitSeconds(3);
    for (;;) {
        TrainController* tc = trainController.get();
        // Skipped while checkIfConnectingSpline is true, because subtracting a gap from the
        // distance of the car in front presumes that both are measured along the same spline.
        if (tc && !tc->checkIfConnectingSpline()) ReassigningPosition(ownItem());
        co_await waitSeconds(3);
    }
}

}  // namespace vk
