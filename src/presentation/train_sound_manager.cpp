// The train sound controller: set-up on the train, engine and brake per
// frame, the compartment choice and the junction watch.
#include "presentation/train_sound_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/spline/spline.h"
#include "presentation/camera_controls.h"
#include "presentation/compartment_sound_manager.h"
#include "scene/game.h"
#include "track/connecting_track.h"
#include "track/track_item.h"
#include "trains/compartment_controller.h"
#include "trains/input_controller.h"
#include "trains/train_controller.h"

namespace vk {

namespace {

using State = TrainSoundManager::TrackChangeSoundState;

// Per-frame fall of the three clatter sources and of the squeal while the
// train still rolls.
constexpr std::array<float, 3> kClatterFall{0.01f, 0.03f, 0.06f};
constexpr float kSquealFall = 0.01f;

// The rail-sound object's name on its compartment point.
constexpr const char* kRailObject = "CompartmentSoundManager(Clone)";

// Length of the connecting spline's segment that starts at control point `cp`.
float segmentLength(const GameObject& cp) {
    // The point's place among its siblings serves as its index on the parent's spline, so the
    // children must stand in spline order. With control-point distances 0, 12.5 and 30, the child
    // at index 1 gives 30 - 12.5 = 17.5.
    GameObject* sw = cp.parent();
    Spline* spline = sw ? sw->getComponent<Spline>() : nullptr;
    if (!spline) throw std::runtime_error("\"" + cp.name() + "\" is not a control point of a connecting spline");
    const int k = cp.transform().siblingIndex();
    // The last control point has no next one to measure to: with three points, k = 2 is refused.
    // The test for a negative k comes first because the cast would turn it into a huge index.
    if (k < 0 || static_cast<size_t>(k) + 1 >= spline->controlPointCount())
        throw std::runtime_error("\"" + cp.name() + "\" starts no segment of \"" + sw->name() + "\"");
    return spline->controlPointDistance(static_cast<size_t>(k) + 1) - spline->controlPointDistance(static_cast<size_t>(k));
}

}  // namespace

void EngineSoundInfo::describe(Fields<EngineSoundInfo>& f) {
    f.field("engineClip", &EngineSoundInfo::engineClip)
        .field("hornClip", &EngineSoundInfo::hornClip)
        .field("min_pitch", &EngineSoundInfo::min_pitch)
        .field("min_volume", &EngineSoundInfo::min_volume)
        .field("pitch_factor", &EngineSoundInfo::pitch_factor)
        .field("volume_factor", &EngineSoundInfo::volume_factor);
}

// Lists the authored fields alone; the other references and the state of the junction watch are
// filled in at run time, by start and the sequences.
void TrainSoundManager::describe(Fields<TrainSoundManager>& f) {
    f.field("isMute", &TrainSoundManager::isMute)
        .field("brake_sound", &TrainSoundManager::brake_sound)
        .field("trackChange_Sound", &TrainSoundManager::trackChange_Sound)
        .field("trackinteraction_EngineSound", &TrainSoundManager::trackinteraction_EngineSound);
}

// ---- Set-up

void TrainSoundManager::start() {
    // Resolves the references the other methods rely on, then starts the sequences. The
    // compartment list has to be complete before the first choice runs, and the engine set has to
    // be found before its sources are taken from it.
    GameObject* owner = gameObject().parent();
    PlayerDistance = owner;
    // Without an owner no sequence starts and the engine, horn and compartment references are not
    // filled in; update and the horn methods test for that.
    if (!owner) {
        log::warning("trainsoundmanager \"" + gameObject().name() + "\" is not under a train");
        return;
    }
    if (GameObject* power = owner->findChild("EnginePower(Clone)"))
        if (GameObject* set = power->findChild("EngineSoundObject")) engineSoundInfo = set->getComponent<EngineSoundInfo>();
    trainController = owner->getComponent<TrainController>();

    // The compartment points, front to rear. The chain is the builder's; a
    // point met twice would be a broken chain, not a longer train.
    compartments.clear();
    std::unordered_set<const TrackItem*> seen;
    TrackItem* point = trainController ? trainController->connected_items[1].get() : nullptr;
    // The insert fails on a point already in the set, which ends the walk on a looped chain. The
    // walk also ends at the first point without a CompartmentController, so a train without
    // compartments leaves the list empty.
    while (point && seen.insert(point).second) {
        CompartmentController* cc = point->getComponent<CompartmentController>();
        if (!cc) break;
        compartments.emplace_back(cc);
        point = cc->connected_items[1].get();
    }
    for (size_t i = 0; i < compartments.size(); ++i) {
        Transform& at = compartments[i]->transform();
        GameObject* rail = world().instantiateTemplate(kRailTemplate, &at);
        if (!rail) {
            log::error(std::string("template \"") + kRailTemplate + "\" is missing: train \"" + owner->name() +
                       "\" has no rail sounds");
            // One missing template would fail for every compartment alike, so the loop ends after
            // a single log entry.
            break;
        }
        rail->transform().setLocalPosition(Vec3::zero());
        // Only the rear compartment gets its track interaction and track change sources switched
        // on here.
        if (i + 1 == compartments.size()) {
            if (auto* c = rail->getComponent<CompartmentSoundManager>()) {
                for (auto& s : c->TrackInteractionCompSound)
                    if (AudioSource* a = s.get()) a->setEnabled(true);
                if (AudioSource* a = c->trackChange_CompartmentSound.get()) a->setEnabled(true);
            }
        }
    }
    // Both lists are sized to the compartments; findNearbyObject resizes and rewrites them at each
    // choice.
    distance.assign(compartments.size(), 0.0f);
    duplicateDistacne.assign(compartments.size(), 0.0f);

    if (EngineSoundInfo* info = engineSoundInfo.get()) {
        // The sound set dies with the controller.
        info->transform().setParent(&transform(), false);
        // The offset is cleared after the move to the new parent, so the engine and horn sound
        // from the controller's own position.
        info->transform().setLocalPosition(Vec3::zero());
        engine = info->engineClip;
        hornSound = info->hornClip;
        if (AudioSource* horn = hornSound.get()) {
            horn->setVolume(1);
            horn->rolloffMode = AudioRolloff::Linear;
            horn->maxDistance = kHornMaxDistance;
        }
    } else {
        log::warning("train \"" + owner->name() + "\" has no engine sound set (EnginePower(Clone)/EngineSoundObject): "
                     "it runs without engine sound and horn");
    }
    if (GameObject* root = owner->parent()) findCompartmentPoint = root->findChild("CompartmentPoint(Clone)");

    startSequence(refreshSoundManagers());
    // The watch depends on the owner's object name: a train not named "player" gets no clatter or
    // squeal from it. It also dereferences trainController without a test, hence the check here.
    if (owner->name() == "player" && trainController) startSequence(IntersectSound());
}

// ---- Per frame

void TrainSoundManager::update() {
    // Muting skips the engine and brake writes but not the fades below. With the default set, full
    // throttle gives a volume of 0.1 + 0.1 / 3, about 0.133, and a pitch of 0.9 + 0.05 = 0.95.
    if (!isMute) {
        EngineSoundInfo* info = engineSoundInfo.get();
        if (AudioSource* e = engine.get(); e && info) {
            e->setVolume(info->min_volume + throttle * info->volume_factor / 3.0f);
            e->setPitch(info->min_pitch + throttle * info->pitch_factor * 0.05f);
        }
        if (AudioSource* b = brake_sound.get()) b->setVolume(speed > 0.01f ? braking / 40.0f : 0.0f);
    }

    AudioSource* squeal = trackChange_Sound.get();
    // Looks for anything still audible first, so that the fades write no volumes on the many
    // frames when clatter and squeal are already at zero.
    bool sounding = squeal && squeal->volume > 0;
    for (auto& c : trackinteraction_EngineSound)
        if (AudioSource* a = c.get(); a && a->volume > 0) sounding = true;
    if (!sounding) return;
    const TrainController* tc = trainController.get();
    const bool rolling = tc && std::fabs(tc->current_speed) >= kSilentBelow;
    // From full volume the three sources fade out in about 100, 34 and 17 frames. A source beyond
    // the third would use the last rate, since the index is capped. Below kSilentBelow, or without
    // a mover, the volume is cut to 0 at once.
    for (size_t i = 0; i < trackinteraction_EngineSound.size(); ++i)
        if (AudioSource* a = trackinteraction_EngineSound[i].get())
            a->setVolume(rolling ? a->volume - kClatterFall[std::min(i, kClatterFall.size() - 1)] : 0.0f);
    if (squeal) squeal->setVolume(rolling ? squeal->volume - kSquealFall : 0.0f);
}

// ---- Horn

void TrainSoundManager::soundHorn() {
    AudioSource* horn = hornSound.get();
    if (horn && !horn->isPlaying()) horn->play();
}

void TrainSoundManager::stopHorn() {
    if (AudioSource* horn = hornSound.get()) horn->stop();
}

// Goes through soundHorn, so a horn that is already playing carries on and is not restarted.
void TrainSoundManager::AIsoundHorn() { startSequence(hornOnce()); }

Co TrainSoundManager::hornOnce() {
    soundHorn();
    co_await nextFrame();
}

void TrainSoundManager::stop() {
    for (auto& c : trackinteraction_EngineSound)
        if (AudioSource* a = c.get()) a->stop();
}

// ---- Compartment choice

const Transform* TrainSoundManager::listeningCamera() const {
    // Each link of the rig may be absent, and any gap falls through to the main camera. The result
    // is null when there is neither, and findNearbyObject then skips that choice.
    if (InputController* ic = Game::inputController.get())
        if (CameraControls* rig = ic->cameracontrols.get())
            if (Camera* cam = rig->mainCamera.get()) return &cam->transform();
    Camera* cam = Camera::main(world());
    return cam ? &cam->transform() : nullptr;
}

CompartmentSoundManager* TrainSoundManager::railSoundOf(size_t i, bool includeInactive) const {
    if (i >= compartments.size()) return nullptr;
    CompartmentController* cc = compartments[i].get();
    if (!cc) return nullptr;
    if (includeInactive) {
        // The rail object is looked up by the name that an instance of kRailTemplate carries, so a
        // renamed template must be changed in kRailObject too. Going by name also reaches an
        // object that turnOffSound has deactivated, which findNearbyObject needs to switch it on
        // again.
        GameObject* rail = cc->gameObject().findChild(kRailObject);
        return rail ? rail->getComponent<CompartmentSoundManager>() : nullptr;
    }
    return cc->getComponentInChildren<CompartmentSoundManager>();
}

Co TrainSoundManager::refreshSoundManagers() {
    co_await waitSeconds(kFirstChoiceDelay);
    for (;;) {
        // The choice is repeated for as long as the sequence runs, because both the camera and the
        // train move.
        findNearbyObject();
        co_await waitSeconds(kChoiceInterval);
    }
}

void TrainSoundManager::findNearbyObject() {
    const Transform* cam = listeningCamera();
    const size_t n = compartments.size();
    if (!cam || n == 0) return;
    const Vec3 at = cam->position();
    distance.resize(n);
    for (size_t k = 0; k < n; ++k) {
        CompartmentController* cc = compartments[k].get();
        // A destroyed compartment counts as infinitely far away. It keeps its slot, so index k
        // means the same compartment in both lists.
        distance[k] = cc ? vk::distance(at, cc->transform().position()) : std::numeric_limits<float>::infinity();
    }
    duplicateDistacne = distance;
    // Only the copy is sorted, since `distance` must stay in compartment order for the loop below.
    std::sort(duplicateDistacne.begin(), duplicateDistacne.end());
    min1 = duplicateDistacne[0];
    // A single compartment is both nearest and second nearest.
    min2 = n > 1 ? duplicateDistacne[1] : duplicateDistacne[0];
    for (size_t k = 0; k < n; ++k) {
        // Exact comparison works because min1 and min2 are copies of values in this list. Ties are
        // all kept: distances 30, 12, 5 and 12 give min1 = 5 and min2 = 12, so three compartments
        // stay on.
        if (distance[k] == min1 || distance[k] == min2) {
            if (CompartmentSoundManager* rail = railSoundOf(k)) {
                rail->gameObject().setActive(true);
                rail->IsMute = false;
            }
        } else {
            startSequence(turnOffSound(k));
        }
    }
}

Co TrainSoundManager::turnOffSound(size_t i) {
    CompartmentSoundManager* active = railSoundOf(i, false);
    // A compartment that is already off has no active rail sound, so the repeated choices end here
    // for it.
    if (!active) co_return;
    // The object is held by reference across the wait because the train may be destroyed
    // meanwhile. Choices come faster than the turn-off delay, so several of these sequences can
    // overlap; the activeSelf test lets the later ones do nothing.
    Ref<GameObject> rail = &active->gameObject();
    active->IsMute = true;
    co_await waitSeconds(kTurnOffDelay);
    if (GameObject* g = rail.get(); g && g->activeSelf()) g->setActive(false);
}

// ---- Junction watch (player's train)

int TrainSoundManager::findDistance(const TrackItem& endItem) {
    const std::string& name = endItem.name();
    const GameObject* segmentPoint = nullptr;
    if (name == "CP000") {
        segmentPoint = &endItem.gameObject();
        index = 0;
    } else {
        // The last end's segment is the one of the control point before it:
        // CP012 is measured on CP011.
        const size_t digits = name.size() > 2 ? name.size() - 2 : 0;
        // Up to nine digits are accepted, which keeps the number within the range of long and the
        // rebuilt name within its 16 characters.
        if (name.rfind("CP", 0) != 0 || digits == 0 || digits > 9 ||
            !std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw std::runtime_error("turnout end \"" + name + "\" is not named CP followed by digits");
        const long n = std::stol(name.substr(2));
        if (n < 1) throw std::runtime_error("turnout end \"" + name + "\" has no control point before it");
        char previous[16];
        // Padding to the original number of digits keeps the names matching: "CP010" leads to
        // "CP009", not "CP9".
        std::snprintf(previous, sizeof previous, "CP%0*ld", static_cast<int>(digits), n - 1);
        GameObject* parent = endItem.gameObject().parent();
        segmentPoint = parent ? parent->findChild(previous) : nullptr;
        if (!segmentPoint) throw std::runtime_error(std::string("turnout end \"") + name + "\" has no \"" + previous + "\"");
        index = 1;
    }
    // The fraction is dropped, so a segment of 7.9 units is reported as 7.
    return static_cast<int>(std::trunc(segmentLength(*segmentPoint)));
}

// Alternates between two phases. While trainDistancecheck is set it looks for a turnout item ahead
// and measures it; after that it calls junctionStep once a frame until that sets the flag again.
Co TrainSoundManager::IntersectSound() {
    for (;;) {
        try {
            while (trainDistancecheck) {
                co_await nextFrame();
                co_await nextFrame();
                TrainController& tc = *trainController;
                // The position is taken together with the item it belongs to, as junctionStep
                // measures the distance travelled from this point.
                traininitialDistance = tc.current_position;
                TrackItem* item = tc.is_item_exist[0] ? tc.track_item[0].get() : nullptr;
                if (item) {
                    distancetoconnecting = static_cast<float>(findDistance(*item));
                    trainDistancecheck = false;
                    break;
                }
                co_await nextFrame();
            }
            junctionStep();
        } catch (const std::exception& e) {
            // A turnout that cannot be measured costs its own sounds, not the
            // junction sounds of the rest of the run.
            if (!watchFailureLogged_) log::exception(e, "junction sounds of \"" + gameObject().name() + "\"");
            watchFailureLogged_ = true;
            trackchangesoundstate = State::out_of_range;
            trainDistancecheck = true;
        }
        // C++ allows no co_await inside a catch handler, so this one wait serves both the normal
        // and the failed pass and keeps a lasting failure from spinning within a frame.
        co_await nextFrame();
    }
}

// Moves the watch one step. A train staying on its line goes from in_range back to out_of_range
// with one clatter; a train taking the connecting spline passes through both in_track_change
// states, with a clatter at each end.
void TrainSoundManager::junctionStep() {
    TrainController& tc = *trainController;
    TrackItem* item = tc.is_item_exist[0] ? tc.track_item[0].get() : nullptr;
    const float d = distancetoconnecting;
    if (item && !tc.is_connecting_spline && trackchangesoundstate == State::out_of_range &&
        std::fabs(tc.current_position - item->track_position) < 3 * d) {
        GameObject* sw = item->gameObject().parent();
        ConnectingTrack* turnout = sw ? sw->getComponent<ConnectingTrack>() : nullptr;
        SplineAlign* align = item->getComponent<SplineAlign>();
        if (!turnout || !align)
            throw std::runtime_error("turnout end \"" + item->name() + "\" is not on a switch");
        const size_t end = static_cast<size_t>(index);
        if (end >= turnout->directionCompatible.size())
            throw std::runtime_error("switch \"" + sw->name() + "\" has no direction for its end");
        // With a measured position of 100, an end at 150 and d = 10, base is 50 and the limit is
        // 60 when the directions match, else 40.
        const float base = std::fabs(traininitialDistance - align->distance);
        maximumDistance = turnout->directionCompatible[end] == tc.direction ? base + d : base - d;
        trackchangesoundstate = State::in_range;
    }

    // A train that leaves the connecting spline before the watch saw it
    // through (reversing back off it, or a frame too long) is done with this
    // turnout.
    const bool crossing =
        trackchangesoundstate == State::in_track_change_1 || trackchangesoundstate == State::in_track_change_2;
    if (crossing && !tc.is_connecting_spline) {
        trackchangesoundstate = State::out_of_range;
        trainDistancecheck = true;
        return;
    }

    const Spline* track = tc.current_track.get();
    const float length = track ? track->length() : 0.0f;
    switch (trackchangesoundstate) {
        case State::in_range:
            if (tc.is_connecting_spline) {
                trackchangesoundstate = State::in_track_change_1;
            } else if (maximumDistance - std::fabs(traininitialDistance - tc.current_position) < 0.3f * d) {
                startSequence(interactionSound());
                trainDistancecheck = true;
                trackchangesoundstate = State::out_of_range;
            }
            break;
        case State::in_track_change_1:
            // The end met sets the direction of travel along the spline. With length 80 and d =
            // 10, a train from end 0 triggers at 10 and onwards, one from end 1 at 70 and below.
            if ((index == 0 && tc.current_position >= d) || (index == 1 && tc.current_position <= length - d)) {
                startSequence(interactionSound());
                trackchangesoundstate = State::in_track_change_2;
                if (std::fabs(tc.current_speed) < kSquealBelow) startSequence(trackChangeSoundOff());
            }
            break;
        case State::in_track_change_2:
            // The far end mirrors the first: on the same spline, end 0 triggers beyond 70 and end
            // 1 below 10. Setting trainDistancecheck then sends the watch back to measuring.
            if ((index == 1 && tc.current_position < d) || (index == 0 && tc.current_position > length - d)) {
                startSequence(interactionSound());
                trainDistancecheck = true;
                trackchangesoundstate = State::out_of_range;
            }
            break;
        case State::out_of_range:
        case State::next_track_change:
            break;
    }
}

Co TrainSoundManager::interactionSound() {
    // One source still playing blocks a new clatter, so strikes close together do not overlap.
    for (auto& c : trackinteraction_EngineSound)
        if (AudioSource* a = c.get(); a && a->isPlaying()) co_return;
    const TrainController* tc = trainController.get();
    // The mover's speed v picks the band and with it the source, while the owner's input `speed`
    // shapes the pitch.
    const float v = tc ? std::fabs(tc->current_speed) : 0.0f;
    const float s = speed;
    auto clatter = [&](size_t i, float pitch) {
        AudioSource* a = i < trackinteraction_EngineSound.size() ? trackinteraction_EngineSound[i].get() : nullptr;
        if (!a) return;
        // The volume has to be raised again for each strike, because update has faded it since the
        // last one.
        a->setVolume(1);
        a->setPitch(pitch);
        a->play();
    };
    if (v < 2) {
        for (auto& c : trackinteraction_EngineSound)
            if (AudioSource* a = c.get()) a->setVolume(0);
    } else if (v > 2 && v <= 6) {
        clatter(0, std::fabs((s - 0.1f) / 4.9f) * (1.3f - 0.8f) + 0.8f);
    } else if (v >= 6.1f && v <= 14) {
        clatter(0, std::fabs((s - 5) / 8) * 0.5f + 1);
    } else if (v >= 14.1f && v <= 22) {
        clatter(1, std::fabs((s - 13) / 8) * 0.5f + 0.5f);
    } else if (v >= 22.1f && v <= 40) {
        clatter(2, std::fabs((s - 21) / 19) * 0.4f + 0.4f);
    }
    co_await nextFrame();
}

Co TrainSoundManager::trackChangeSoundOff() {
    // The squeal's pitch runs from 0.5 at a standstill to 1.5 at 200 km/h,
    // worked out here rather than through a compartment's rail-sound object,
    // which may be switched off.
    if (AudioSource* squeal = trackChange_Sound.get()) {
        // getValue interpolates between the two pitches: a speed of 0.1, or 20 km/h, gives 0.6.
        // The source loops already, so raising its volume is enough to make it heard, and update
        // fades it again.
        squeal->setPitch(getValue(speed, 0.5f, 1.5f));
        squeal->setVolume(1);
    }
    co_await nextFrame();
}

VK_REGISTER_COMPONENT(EngineSoundInfo)
VK_REGISTER_COMPONENT(TrainSoundManager)

}  // namespace vk
