/*
 * Drives one computer train: each frame it turns what lies ahead on the path into an AIState,
 * moves the speed toward that state's target and hands the signed speed to the TrainController,
 * which does the moving. Distances to the next station and signal are kept in slots that are
 * measured once and then updated from the train's position; the signal and station checks read
 * these slots, so they must be refreshed first. Stopping at the target platform sets isStation,
 * which suspends both checks until the ReRoute sequence has picked another station. A second
 * sequence keeps restoring the gaps between the train's points.
 */
#include "trains/ai_train_manager.h"

#include <cmath>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "presentation/train_sound_manager.h"
#include "scene/game.h"
#include "services/feature_manager.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/signal_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/compartment_controller.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

namespace vk {

namespace {
// These values index the slot arrays and are also passed to getNextIteminPath, whose cases are
// plain numbers, so those cases must stay in step with TrackItemType.
constexpr int kStation = index(TrackItemType::station);
constexpr int kSignal = index(TrackItemType::Signal);
constexpr int kSwitch = index(TrackItemType::trackchange);

// The next bogie point of a train's chain after `p`, or null.
TrackItem* nextPoint(const TrackItem* p) {
    if (!p) return nullptr;
    if (auto* tc = p->getComponent<TrainController>()) return tc->connected_items[1].get();
    if (auto* cc = p->getComponent<CompartmentController>()) return cc->connected_items[1].get();
    return nullptr;
}

SplineWalkerDistance& walkerOf(const TrackItem& p) { return deref(p.getComponent<SplineWalkerDistance>()); }

bool halting(AIState s) { return s == AIState::stop || s == AIState::signalStop; }
}  // namespace

void AITrainManager::describe(Fields<AITrainManager>& f) {
    f.field("cityDirection", &AITrainManager::cityDirection)
        .field("no_of_compartments", &AITrainManager::no_of_compartments)
        .field("current_station", &AITrainManager::current_station)
        .field("ai_train_id", &AITrainManager::ai_train_id)
        .field("isLog", &AITrainManager::isLog)
        .field("expressName", &AITrainManager::expressName)
        .field("last_AI_Compart", &AITrainManager::last_AI_Compart);
}

int32_t AITrainManager::targetOf(AIState s) {
    switch (s) {
        case AIState::run: return 110;
        case AIState::approachingStation: return 40;
        case AIState::approchingTrackchanger: return 50;
        case AIState::inTrackchanger: return 40;
        case AIState::stop:
        case AIState::signalStop: return 0;
    }
    return 0;
}

TrackItem* AITrainManager::frontItem() const { return getComponent<TrackItem>(); }

// ---- Set-up and frame

void AITrainManager::start() {
    soundActive = false;
    if (GameObject* sound = world().instantiateTemplate("trainsoundmanager", &transform())) {
        sound->transform().setLocalPosition({0, 0, 0});
        sound->transform().setLocalRotation(Quat::identity());
        soundManager = sound->getComponent<TrainSoundManager>();
    }
    trainController = getComponent<TrainController>();
    isStation = false;
    // The gaps must be recorded before the loop starts, because the loop only reapplies them.
    RetakingAITrainPosition(frontItem());
    startSequence(ReassingLoop());

    // The engine model is the first child of the train's container.
    Transform* container = transform().parent();
    GameObject* engine = container && container->childCount() > 0 ? &container->child(0).gameObject() : nullptr;
    // Only the lamps depend on the engine model. Without it the lamp references stay empty, and
    // the sequence started above still runs.
    if (!engine) {
        log::info("AI train without its engine model: " + name());
        return;
    }
    GameObject* beam = engine->findChild("UltralightBeam");
    if (beam && beam->transform().childCount() > 0) ai_BeamLight = &beam->transform().child(0).gameObject();
    ai_HeadLight = engine->findChild("headlight");
    if (ai_HeadLight) ai_HeadLight->setActive(false);
    bool night = Game::gameData && Game::gameData->time == TimeOfDay::Night;
    if (ai_BeamLight) ai_BeamLight->setActive(night);
}

void AITrainManager::update() {
    // A mover still waiting for the network's binding has no walker yet;
    // there is nothing to drive until it has.
    if (TrainController* tc = trainController.get(); tc && !tc->mysplinewalkerdistance) return;
    if (!GameController::trackManager) return;
    try {
        // State comes first, then speed, then movement, so a signal turning red already affects
        // this frame's step. The sound gets the speed as a fraction of 200, which is 0.55 at 110
        // km/h.
        CheckForTrackItems();
        ApplySpeeds(world().time().deltaTime);
        deref(trainController.get()).MyUpdate(soundActive);
        if (soundActive && soundManager) soundManager->speed = speed / 200.0f;
    } catch (...) {
        FeatureManager::handleCurrentException("AITrainManager frame");
    }
}

void AITrainManager::CheckForTrackItems() {
    try {
        TrainController& tc = deref(trainController.get());
        deref(frontItem()).track_position = tc.current_position;
        getDistanceToItems();
        if (state != AIState::stop) SlowSpeeds();
        // While ReRoute is choosing, the state has to stay at stop; CheckForsignal would otherwise
        // set it to run as soon as a signal ahead is not red.
        if (isStation) return;
        CheckForsignal();
        TrainPathFinder* pf = tc.pathFinder.get();
        if (isStation || !pf || pf->state != PathFinderState::full_path) return;
        if (state == AIState::stop || state == AIState::approachingStation)
            checkForStationNear();
        else
            checkForStation();
    } catch (...) {
        FeatureManager::handleCurrentException("AITrainManager track items");
    }
}

// ---- Speeds

void AITrainManager::SlowSpeeds() {
    TrainController& tc = deref(trainController.get());
    pastTrackChanger = true;
    // The approach lasts until the mover is on the connecting spline, so leaving the range of the
    // switch does not end it here.
    if (state == AIState::approchingTrackchanger) {
        if (tc.checkIfConnectingSpline()) {
            state = AIState::inTrackchanger;
            pastTrackChanger = false;
        }
        return;
    }
    TrackItem* sw = tc.is_item_exist[kSwitch] ? tc.track_item[kSwitch].get() : nullptr;
    ConnectingTrack* ct = sw ? sw->parentSwitch() : nullptr;
    // The range counts on both sides of the switch. Only run is slowed; approachingStation is
    // kept, and inTrackchanger holds its 40 km/h until no such switch is within range.
    if (ct && ct->switchTracks && std::fabs(tc.current_position - sw->track_position) < kSwitchRange) {
        if (state == AIState::run) state = AIState::approchingTrackchanger;
        pastTrackChanger = false;
        return;
    }
    if (state == AIState::inTrackchanger) state = AIState::run;
}

void AITrainManager::ApplySpeeds(float dt) {
    TrainController& tc = deref(trainController.get());
    target_speed = targetOf(state);
    const float target = static_cast<float>(target_speed);
    // The rates are fixed and a target above 0 is not clamped to, so the speed hovers around it by
    // about one frame's step. Braking from 110 km/h to a stand takes about 6.9 seconds, and
    // reaching 110 from rest takes 55.
    if (speed > target) {
        speed -= kBrake * dt;
        if (halting(state)) {
            // A long frame's braking step must not carry the speed below
            // zero: the train would creep backward at a red signal.
            if (speed < 0) speed = 0;
            if (std::fabs(speed) < 1) speed = 0;
        }
    } else if (speed < target) {
        speed += kAccelerate * dt;
    }
    // At 110 km/h this gives 22.55 units per second, negative when the direction is not forward.
    tc.current_speed = speed * (tc.direction == Direction::forward ? kSplineSpeed : -kSplineSpeed);
}

// ---- Path look-ahead

TrackItem* AITrainManager::getNextIteminPath(int type) const {
    TrainPathFinder& pf = deref(deref(trainController.get()).pathFinder.get());
    switch (type) {
        case 0: return pf.getNextTrackChangeItem();
        case 1: return pf.getNextSpeedLimitItem();
        case 2: return pf.getNextStationItem();
        case 3: return pf.getNextSignalItem();
        default: return nullptr;
    }
}

float AITrainManager::getDistanceToItem(TrackItem* item) const {
    return deref(deref(trainController.get()).pathFinder.get()).getDistanceToTrackChangeItem(item);
}

// A slot's distance means something only while the slot holds an item, since it starts at 0 and
// not at kNone; the checks therefore test the item first. Without a selected path the slots keep
// their old contents, and CheckForsignal stops the train.
void AITrainManager::getDistanceToItems() {
    TrainController& tc = deref(trainController.get());
    TrainPathFinder* pf = tc.pathFinder.get();
    if (!pf || !pf->selected_path) return;
    const bool pathHasItems = !pf->selected_path->empty();
    for (int k : {kStation, kSignal}) {
        // Each pass either settles the slot or fills/resets it and looks again;
        // a slot settles within three passes.
        for (int pass = 0; pass < 4; ++pass) {
            // For an empty slot the first pass finds and measures the item and the second works
            // out the distance. After a change of track one more pass comes first, to empty the
            // slot.
            if (!stored_track_item[k]) {
                stored_track_item[k] = getNextIteminPath(k);
                isSameTrack[k] = false;
            }
            if (isSameTrack[k]) {
                if (stored_train_track[k] == tc.current_track) {
                    // Running forward, an item measured 300 units ahead at position 50 is 230
                    // units ahead at position 120.
                    float a = std::fabs(stored_train_pos[k] - tc.current_position);
                    if (pathHasItems)
                        dist_to_trackitem[k] = tc.isReverse ? stored_distance[k] + a : stored_distance[k] - a;
                    else if (!tc.isReverse)
                        dist_to_trackitem[k] = stored_distance[k] + a;
                    // Below zero the item has been passed; the emptied slot is filled again on the
                    // next frame.
                    if (dist_to_trackitem[k] < 0) {
                        stored_track_item[k].reset();
                        dist_to_trackitem[k] = kNone;
                    }
                    break;
                }
                // Positions on different tracks cannot be subtracted from each other, so a new
                // track forces a fresh measurement.
                stored_distance[k] = dist_to_trackitem[k];
                isSameTrack[k] = false;
                stored_track_item[k].reset();
                dist_to_trackitem[k] = kNone;
                continue;
            }
            if (TrackItem* item = stored_track_item[k].get()) {
                stored_distance[k] = std::fabs(getDistanceToItem(item));
                stored_train_pos[k] = tc.current_position;
                stored_train_track[k] = tc.current_track;
                isSameTrack[k] = true;
                continue;
            }
            break;
        }
    }
}

// ---- Signals and stations

void AITrainManager::CheckForsignal() {
    TrainController& tc = deref(trainController.get());
    TrainPathFinder* pf = tc.pathFinder.get();
    if (!pf || !pf->selected_path) {
        state = AIState::stop;
        return;
    }
    auto isRed = [](const TrackItem* item) {
        const SignalController* s = item ? item->getComponent<SignalController>() : nullptr;
        return s && s->state() == SignalState::Red;
    };
    if (TrackItem* sig = stored_track_item[kSignal].get()) {
        // Braking at 16 km/h per second is 3.28 units per second squared, so a stop from 110 km/h
        // takes about 78 units and fits into the range of 100. A red signal farther off does not
        // hold the train: a halted one is set running again.
        if (isRed(sig) && dist_to_trackitem[kSignal] < kSignalRange)
            state = AIState::signalStop;
        else if (halting(state))
            state = AIState::run;
        return;
    }
    // The halt is lifted first and imposed again below if its reason still holds, so the train
    // restarts once that reason is gone. The state stop is not lifted on this branch.
    if (state == AIState::signalStop) state = AIState::run;
    const size_t n = pf->selected_path->size();
    const bool full = pf->state == PathFinderState::full_path;
    TrackItem* own = tc.is_item_exist[kSignal] ? tc.track_item[kSignal].get() : nullptr;
    if (n <= 1 && own && std::fabs(tc.current_position - own->track_position) < kSignalRange && isRed(own) && !full)
        state = AIState::signalStop;
    if (n == 0 && !full) state = AIState::signalStop;
}

void AITrainManager::checkForStation() {
    TrainController& tc = deref(trainController.get());
    TrainPathFinder* pf = tc.pathFinder.get();
    if (!pf || !pf->selected_path || !stored_track_item[kStation]) return;
    if (dist_to_trackitem[kStation] < kStationRange) {
        // A train left in stop with a full path and no signal ahead (its path
        // came back while it stood, or it stands near the platform it just
        // re-routed from) would otherwise never start again: it runs on at
        // the approach speed.
        if (state != AIState::signalStop) state = AIState::approachingStation;
    } else if (state == AIState::stop) {
        // Here signalStop is a stepping stone: with no signal ahead, the next frame's
        // CheckForsignal lifts it to run, which it would not do for stop.
        state = AIState::signalStop;
    }
}

void AITrainManager::checkForStationNear() {
    TrainController& tc = deref(trainController.get());
    stationNear = false;
    TrackItem* item = tc.is_item_exist[kStation] ? tc.track_item[kStation].get() : nullptr;
    const PlatformController* platform = item ? item->getComponent<PlatformController>() : nullptr;
    if (platform && platform->direction == tc.direction && platform->station_id == tc.target_station) {
        stationNear = true;
        if (std::fabs(item->track_position - tc.current_position) < kStopRange) {
            state = AIState::stop;
            // current_speed is in scene units per second, so 1 is about 4.9 km/h. The re-route is
            // therefore started slightly before the standstill while the state goes on braking,
            // and isStation keeps it from being started twice for one halt.
            if (std::fabs(tc.current_speed) < 1 && !isStation) {
                isStation = true;
                reroute_ = startSequence(ReRoute());
            }
        } else if (state == AIState::stop) {
            // Short of the stopping point the train closes up at the approach
            // speed instead of standing for ever.
            state = AIState::approachingStation;
        }
    }
    if (!stationNear) checkForStation();
}

// ---- Re-routing

Co AITrainManager::ReRoute() {
    // Waiting a frame lets the current update finish its speed and movement steps before the path
    // is given up.
    co_await nextFrame();
    TrainController& tc = deref(trainController.get());
    TrackManager& tm = deref(GameController::trackManager.get());
    tm.unsubscribeAll(tc);
    tc.FlushNextTrackItems();

    struct Candidate {
        CityClass* node;
        int sense;
    };
    std::vector<Candidate> candidates;
    AllAssetManager* graph = MenuPLM::allAssetManager.get();
    CityClass* current = graph ? graph->GetCityClassFromID(tc.target_station) : nullptr;
    Random& random = world().random();
    // Adds at most two candidates for one sense: a random neighbour of the current station, and a
    // random neighbour beyond that one.
    auto side = [&](bool next) {
        if (!current) return;
        auto first = next ? graph->GetNextCities(*current) : graph->GetPreviousCities(*current);
        if (first.empty()) return;
        CityClass* a = first[static_cast<size_t>(random.range(0, static_cast<int>(first.size())))];
        candidates.push_back({a, next ? 1 : 0});
        auto second = next ? graph->GetNextCities(*a) : graph->GetPreviousCities(*a);
        if (second.empty()) return;
        CityClass* b = second[static_cast<size_t>(random.range(0, static_cast<int>(second.size())))];
        candidates.push_back({b, next ? 1 : 0});
    };
    // The present sense goes first because the search below takes the first candidate that has a
    // platform. With cityDirection 1 the order is next, the one after it, previous, the one before
    // it.
    side(cityDirection == 1);
    side(cityDirection != 1);
    // The graph queries overwrite the nodes' directions: what counts is the
    // value each candidate holds once the whole list is built.
    std::vector<int> noted;
    for (auto& c : candidates) noted.push_back(c.node->direction);
    if (!current) log::info("AI train " + name() + ": station " + std::to_string(tc.target_station) + " is not in the station graph");

    current_station = tc.target_station;
    tc.target_station = -1;

    const Candidate* chosen = nullptr;
    size_t chosenIndex = 0;
    // The train's own points never count as occupying a platform of the
    // station it stands at: otherwise two trains shuttling between a pair of
    // stations in opposite phase each stand on the other's only way out, and
    // a train in a depot covers every platform end it could leave by. So a
    // train goes on in its own sense wherever a platform leads on, and turns
    // only when the new destination lies the other way.
    const TrainController* self = &tc;
    // Each candidate without a platform costs one second and a fruitless round four more, so four
    // failing candidates are tried again after 8 seconds. With an empty list the sequence keeps
    // waiting here. The chosen pointer refers into candidates, so that list must not grow any
    // more.
    for (;;) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            auto platforms = tm.getStation(current_station, candidates[i].node->stationid, PlatformType::passenger, self);
            if (platforms.empty()) {
                log::info("NoRoute");
                co_await waitSeconds(1.0f);
                continue;
            }
            (void)random.range(0, static_cast<int>(platforms.size()));  // the platform drawn is not used further
            chosen = &candidates[i];
            chosenIndex = i;
            break;
        }
        if (chosen) break;
        co_await waitSeconds(4.0f);
    }

    // The side a candidate was drawn from decides whether to turn, while cityDirection takes the
    // noted graph value.
    if (chosen->sense != cityDirection) deref(Game::trainManager.get()).SwappingTrainOnepoint(deref(frontItem()));
    cityDirection = noted[chosenIndex];
    tc.target_station = chosen->node->stationid;
    // The slots were measured along the path to the old target, so both are emptied.
    for (int k : {kStation, kSignal}) {
        isSameTrack[k] = false;
        stored_track_item[k].reset();
        dist_to_trackitem[k] = kNone;
    }
    // Clearing this lets CheckForTrackItems resume its signal and station checks, so the new
    // target and the empty slots have to be in place by now.
    isStation = false;
    // A path may have been selected during the waits above, before the new target was known, so
    // the subscriptions are dropped once more.
    if (tc.pathFinder && tc.pathFinder->selected_path) tm.unsubscribeAll(tc);
}

// ---- Re-spacing

TrackItem* AITrainManager::RetakingAITrainPosition(TrackItem* t) {
    // A chain of 4 points gives 3 gaps. They come from the starting distances, so later drift does
    // not enter them.
    Realignning_pos.clear();
    TrackItem* p = t;
    while (TrackItem* n = nextPoint(p)) {
        Realignning_pos.push_back(std::fabs(walkerOf(*p).InitialDistance - walkerOf(*n).InitialDistance));
        p = n;
    }
    return p;
}

TrackItem* AITrainManager::ReassigningPosition(TrackItem* t) {
    TrainController& tc = deref(trainController.get());
    const float a = tc.direction == Direction::forward ? 1.0f : tc.direction == Direction::backward ? -1.0f : 0.0f;
    const auto count = static_cast<int32_t>(Realignning_pos.size());
    TrackItem* p = t;
    for (;;) {
        // A finished walk has moved the shared cursor to the number of gaps. Wrapping it here,
        // before the end of the chain returns, leaves 0 for the next driver's walk. With no gaps
        // recorded the next line returns null.
        if (rounding == count) rounding = 0;
        if (rounding >= count) return nullptr;
        TrackItem* n = nextPoint(p);
        if (!n) return p;
        auto& w = walkerOf(*n);
        // With gaps of 10 and 8 and the front at 500, the points go to 490 and 482 running
        // forward, or 510 and 518 running backward. Each is placed from its already corrected
        // predecessor, so the walk must go from front to rear.
        w.setDistance(walkerOf(*p).Distance() - a * Realignning_pos[static_cast<size_t>(rounding)]);
        if (auto* cc = n->getComponent<CompartmentController>()) cc->current_position = w.Distance();
        ++rounding;
        p = n;
    }
}

Co AITrainManager::ReassingLoop() {
    for (;;) {
        co_await waitSeconds(world().random().range(3.1f, 5.0f));
        try {
            TrainController& tc = deref(trainController.get());
            // Re-spacing subtracts lengths along a spline, so it is skipped while the mover
            // reports a connecting spline. An error is caught inside the loop, so one failed round
            // does not end it.
            if (!tc.checkIfConnectingSpline()) ReassigningPosition(frontItem());
        } catch (...) {
            FeatureManager::handleCurrentException("AITrainManager re-spacing");
        }
        co_await nextFrame();
        co_await nextFrame();
    }
}

// ---- Sound

void AITrainManager::soundActiveFunc(bool active) {
    // Without a sound controller the flag stays false, and update goes on passing false to the
    // mover.
    if (!soundManager || active == soundActive) return;
    if (active) {
        soundManager->gameObject().setActive(true);
        startSequence(hornLater());
    } else {
        soundManager->gameObject().setActive(false);
    }
    soundActive = active;
}

Co AITrainManager::hornLater() {
    co_await waitSeconds(kHornDelay);
    soundHorn();
}

void AITrainManager::soundHorn() {
    // The flag is tested again because the sound may have been switched off during the horn's
    // delay.
    if (soundActive && soundManager) soundManager->AIsoundHorn();
}

VK_REGISTER_COMPONENT(AITrainManager)

}  // namespace vk
