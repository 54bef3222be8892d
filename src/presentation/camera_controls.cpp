// The camera rig: the run's set-up, the view cycle, the numbered views,
// coach bodies, the signal view, pinch zoom and the station camera.
#include "presentation/camera_controls.h"

#include <algorithm>
#include <stdexcept>

#include "content/game_data.h"
#include "menus/career_scenario.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/camera.h"
#include "platform/media/camera_follow.h"
#include "platform/media/input.h"
#include "platform/system/prefs.h"
#include "presentation/camera_behaviours.h"
#include "presentation/ui_sound_manager.h"
#include "scene/game.h"
#include "track/track_item.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace vk {

namespace {

// Field of view per wheel notch in the cab views, as pixels of pinch: a
// notch narrows the view by 4.5 degrees, so the cab view's whole range of
// 35 degrees takes about eight notches.
constexpr float kWheelPinchPixels = 15;

// Accepts null so that the result of findChild or childAt can be passed straight in; a part the
// model lacks is skipped.
void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Null when the owner is null or has too few children, so calls can be nested:
// childAt(childAt(car, 0), 1) gives null if either level is missing.
GameObject* childAt(GameObject* o, size_t i) {
    return o && o->children().size() > i ? o->children()[i].get() : nullptr;
}

// Without game data the run counts as day.
bool night() { return Game::gameData && Game::gameData->time == TimeOfDay::Night; }

bool inList(ExperiencesType e, std::initializer_list<ExperiencesType> list) {
    return std::find(list.begin(), list.end(), e) != list.end();
}

}  // namespace

ExperiencesType CameraControls::runExperience() {
    return Game::gamemode == GameMode::career_mode ? Game::experience_type : ExperiencesType::None;
}

// The loop includes kViews itself, so it covers 15 keys. A value already stored, including 0 for a
// view the player switched off, is kept. Init reads an absent key as 0, so without these defaults
// a fresh store would leave every view off.
void CameraControls::writeDefaultViewKeys(Preferences& prefs) {
    for (int n = 0; n <= kViews; ++n) {
        const std::string key = "camera" + std::to_string(n);
        if (!prefs.hasKey(key)) prefs.setInt(key, 1);
    }
}

// Null covers three cases: no train manager yet, an index outside coachlist, and a slot whose
// object is gone. Callers pass fixed car numbers and rely on this for short trains.
GameObject* CameraControls::car(int i) const {
    PlayerTrainManager* p = Game::playerTrainManager.get();
    if (!p || i < 0 || static_cast<size_t>(i) >= p->coachlist.size()) return nullptr;
    return p->coachlist[static_cast<size_t>(i)].get();
}

GameObject* CameraControls::engineModel() const { return childAt(train_player.get(), 0); }

// insert().second is true only the first time a key such as "(no car)/campos10" is added, which
// limits the warning to once per owner name and anchor name. Two cars with the same name share one
// entry. The set belongs to the rig, so a new rig warns again.
GameObject* CameraControls::anchorNamed(GameObject* owner, const std::string& name) {
    GameObject* a = owner ? owner->findChild(name) : nullptr;
    if (!a && missing_.insert((owner ? owner->name() : std::string("(no car)")) + "/" + name).second)
        log::warning("camera rig: no anchor \"" + name + "\" on " +
                     (owner ? "\"" + owner->name() + "\"" : std::string("a car this train does not have")) +
                     "; the camera stays where it is");
    return a;
}

GameObject* CameraControls::anchor(GameObject* owner, int view) {
    return anchorNamed(owner, "campos" + std::to_string(view));
}

// ---- Set-up

void CameraControls::Init() {
    // A failure part-way leaves everything set before it in force and the rest untouched. The
    // steps that the others depend on, such as finding the player and the engine model, therefore
    // come early.
    try {
        PlayerTrainManager* ptm = Game::playerTrainManager.get();
        // The voices sit in car 2. A shorter train has them in its last car,
        // so the rest of the set-up (lights, the view count the camera
        // button and the career set-up wait for) still runs.
        GameObject* voiceCar = car(2);
        if (!voiceCar && ptm) voiceCar = ptm->last.get();
        soundAtWindow = world().instantiateTemplate("People/Sound", voiceCar ? &voiceCar->transform() : nullptr);
        // Emptied first because a second Init would otherwise append the new sources behind the
        // old ones, and indices 0 to 2 would still address the old voices.
        male_Female_Voice_1.clear();
        if (GameObject* s = soundAtWindow.get()) {
            s->transform().setLocalPosition({0, 0, 1.37f});
            for (AudioSource* a : s->getComponentsInChildren<AudioSource>(true)) male_Female_Voice_1.emplace_back(a);
        }
        // The voices start silent; the passenger views raise them through setVoice, which ignores
        // an index that has no source.
        for (size_t i = 0; i < 3; ++i) setVoice(i, 0);

        GameObject* player = world().find("player");
        // Without a player the view flags, lights and car parts keep their previous values,
        // because all of them are set further down.
        if (!player) return;
        train_player = player->parent();
        player_engine = player;
        GameObject& engine = deref(engineModel());
        cabinLight = engine.findChild("cabinlight");
        headLight = engine.findChild("headlight");
        ultralightBeam = engine.findChild("UltralightBeam");
        cabin = engine.findChild("TrainCabin");
        mainCamera = Camera::main(world());
        // With -1 the first NextCamera starts its search at view 0.
        CamCount = -1;
        careerCameraChanged = false;

        const size_t cars = ptm ? ptm->coachlist.size() : 0;
        // Both lists get one entry per car on any route, empty where nothing is found, so that an
        // index here is the same as in coachlist.
        Interior_Dispensible.assign(cars, Ref<GameObject>());
        Interior_Essential.assign(cars, Ref<GameObject>());
        if (Game::gameData && Game::gameData->route == Route::Mumbai)
            for (size_t i = 0; i < cars; ++i) {
                // The parts hang under the second child of the car's first child. A car built
                // differently gives null and keeps its empty entries.
                GameObject* parts = childAt(childAt(car(static_cast<int>(i)), 0), 1);
                if (!parts) continue;
                Interior_Dispensible[i] = parts->findChild("Interior_Dispensible");
                Interior_Essential[i] = parts->findChild("Interior_Essential");
            }

        // At night the second child of both the interior and the exterior of cars 1 and 2 is
        // switched on. The parent objects themselves are not touched here; CompartmentsOn and
        // compartmentHide decide whether they show.
        if (night())
            for (int i : {1, 2})
                if (GameObject* c = car(i)) {
                    setActive(childAt(c->findChild("Interior"), 1), true);
                    setActive(childAt(c->findChild("Exterior"), 1), true);
                }

        GameObject& head = deref(headLight.get());
        // Remembered before anything moves the light, because the cab views put it back to this
        // position each time they are applied.
        originalLightPos = head.transform().localPosition();
        head.setActive(false);
        deref(cabinLight.get()).setActive(false);

        totalCams = kViews;
        isCameraEnabled.fill(false);
        cameraEnabledCount = 0;
        Preferences* prefs = world().service<Preferences>();
        for (int n = 0; n <= kViews - 2; ++n) {
            // A missing preference store or key counts as off, and so does any stored value other
            // than 1.
            const bool on = prefs && prefs->getInt("camera" + std::to_string(n), 0) == 1;
            isCameraEnabled[static_cast<size_t>(n)] = on;
            if (on) ++cameraEnabledCount;
        }
        // With exactly three views enabled, the signal view is dropped if it is one of them: 0, 1
        // and 4 become 0 and 1, and the count falls from 3 to 2. With four or more it stays.
        if (cameraEnabledCount == 3 && isCameraEnabled[4]) {
            isCameraEnabled[4] = false;
            --cameraEnabledCount;
        }
        // View 11 is kept only for the five experiences that StationCamera sends to it. A free run
        // has experience None and therefore loses it. The count is lowered together with the flag
        // so that the two agree.
        if (isCameraEnabled[11] && !inList(runExperience(), {ExperiencesType::Dabbawala, ExperiencesType::Vendors,
                                                              ExperiencesType::Visarjan, ExperiencesType::Pongal,
                                                              ExperiencesType::Jallikattu})) {
            isCameraEnabled[11] = false;
            --cameraEnabledCount;
        }
        // Kept separately because NextCamera rewrites isCameraEnabled[4] according to the
        // direction of travel, which would otherwise lose the result of the rules above.
        signalenabled = isCameraEnabled[4];

        // Comes last, once the lights have been looked up and switched off, so that the button
        // handler starts from that state.
        if (night()) deref(Game::inputController.get()).HeadLightBtnFunc();
    } catch (...) {
        log::currentException("CameraControls.Init");
    }
}

// ---- View cycle

void CameraControls::NextCamera() {
    // The loop below compares CamCount with this value to see whether a new view has been found.
    prevCamCount = CamCount;
    int candidate = CamCount;
    // One round over the views at most: when no other view can be chosen
    // (view 12 counted, view 4 off while reversing) the camera stays.
    for (int tries = 0; tries < kNumberedViews && CamCount == prevCamCount; ++tries) {
        // Wraps within 0 to 11: from view 11 the candidate 12 becomes 0. Twelve tries lead back to
        // the starting view, so every other view has been tested by then, and flags 12 and 13 are
        // never reached.
        candidate = candidate + 1 >= kNumberedViews ? 0 : candidate + 1;
        // The flag is worked out anew each time view 4 comes up: off while reversing, on again
        // when running forward. The signalenabled test keeps a view that was ruled out at the
        // start from coming back. A missing train controller counts as not reversing.
        if (candidate == 4 && signalenabled) {
            auto* tc = player_engine ? player_engine->getComponent<TrainController>() : nullptr;
            isCameraEnabled[4] = !(tc && tc->isReverse);
        }
        if (candidate >= 0 && isCameraEnabled[static_cast<size_t>(candidate)]) CamCount = candidate;
    }
    // If the search came back to the same view nothing is applied again, so a zoom set by the
    // player is kept.
    if (CamCount != prevCamCount) CameraScripts(CamCount);
}

// Each of these behaviours acts on the camera while enabled, so a view first stops them all and
// then starts only its own. Behaviours missing from the camera are skipped.
void CameraControls::behavioursOff() {
    Camera* cam = mainCamera.get();
    if (!cam) return;
    GameObject& o = cam->gameObject();
    if (auto* b = o.getComponent<SmoothFollow>()) b->setEnabled(false);
    if (auto* b = o.getComponent<SmoothLookAt>()) b->setEnabled(false);
    if (auto* b = o.getComponent<MouseOrbit>()) b->setEnabled(false);
    if (auto* b = o.getComponent<CamRotate>()) b->setEnabled(false);
}

// A null anchor changes nothing, which lets callers pass the result of anchor() unchecked. Unless
// keepPose is set, the local pose is zeroed after the parent is set, so the camera sits exactly on
// the anchor and travels with it.
void CameraControls::place(GameObject* a, bool keepPose) {
    Camera* cam = mainCamera.get();
    if (!cam || !a) return;
    Transform& t = cam->transform();
    t.setParent(&a->transform(), true);
    if (!keepPose) {
        t.setLocalPosition(Vec3::zero());
        t.setLocalRotation(Quat::identity());
    }
}

// Does nothing for an index without a source or a source that no longer exists, so callers need
// not know how many voices the template holds.
void CameraControls::setVoice(size_t i, float v) {
    if (i < male_Female_Voice_1.size())
        if (AudioSource* a = male_Female_Voice_1[i].get()) a->volume = v;
}

// At night x is ignored and voices 0 and 1 keep the volume they have, which is 0 after Init unless
// a view sets them directly. The two experiences below are muted afterwards, so they stay silent
// by day and by night.
void CameraControls::voices(float x) {
    if (!night()) {
        setVoice(0, x);
        setVoice(1, x);
    }
    const ExperiencesType e = runExperience();
    if (e == ExperiencesType::EMU_Shed || e == ExperiencesType::Chennai_Port) {
        setVoice(0, 0);
        setVoice(1, 0);
        if (GameObject* c = car(2)) setActive(c->findChild("Sound(Clone)"), false);
    }
}

// The message number is 31 plus the value of the experience, so a value of 4 gives 35. View 11 in
// Chennai has its own numbers for Pongal and Jallikattu; on routes other than Mumbai any other
// case in view 11 queues nothing. The first-time flag is cleared on every call that has a board,
// even one that queued no message, so a first visit by the camera button uses it up too.
void CameraControls::announce(int view) {
    PlayerTrainManager* ptm = Game::playerTrainManager.get();
    MessageSystem* board = ptm ? ptm->messageSystem.get() : nullptr;
    if (!board) return;
    if (board->is_firsttimeDisplay && Game::gamemode == GameMode::career_mode && careerCameraChanged) {
        const ExperiencesType e = runExperience();
        const int byType = 31 + static_cast<int>(e);
        const Route route = Game::gameData ? Game::gameData->route : Route::Mumbai;
        int id = -1;
        if (view == 10 || route == Route::Mumbai) id = byType;
        else if (route == Route::Chennai && e == ExperiencesType::Pongal) id = 47;
        else if (route == Route::Chennai && e == ExperiencesType::Jallikattu) id = 48;
        if (id >= 0) ptm->queueMessage(id);
    }
    board->is_firsttimeDisplay = false;
}

void CameraControls::CameraScripts(int camnumber) {
    Preferences* prefs = world().service<Preferences>();
    // The stored key makes this happen once per preference store rather than once per run.
    if (prefs && !prefs->hasKey("checkFrame")) {
        GameObject& probe = world().create("Checkframerate");
        probe.addComponentByName("CheckFrameRate");
        prefs->setInt("checkFrame", 1);
    }
    // Undoes what the previous view hid. The cases below only hide bodies and open interiors, so
    // each of them has to start from this state.
    CompartmentsOn();
    // Set before the switch because SignalCamera, called from view 4, uses CamCount to build the
    // anchor name.
    CamCount = camnumber;

    Camera& cam = deref(mainCamera.get());
    // Detached from the previous anchor, so that a view whose anchor is missing leaves the camera
    // standing in the world and a following view is not carried along by a coach.
    cam.transform().setParent(nullptr, true);
    behavioursOff();
    SmoothFollow* follow = cam.getComponent<SmoothFollow>();
    if (follow) {
        follow->heightDamping = 4;
        follow->rotationDamping = 3;
    }
    // The common lens settings, which also remove any zoom left from a cab view. View 0 overrides
    // the field of view and the far plane below.
    cam.nearClipPlane = 0.07f;
    cam.fieldOfView = 60;
    cam.farClipPlane = 200;

    GameObject* engine = engineModel();
    GameObject* body = engine ? engine->findChild("WAP_new") : nullptr;
    setActive(body, true);
    if (UISoundManager::AS.size() > 5)
        if (AudioSource* cue = UISoundManager::AS[5].get(); cue && cue->isPlaying()) cue->stop();
    // Written only on a change: while the inset is open the player's train
    // re-applies the saved view every frame, and each write is a commit.
    if (!careerCameraChanged && prefs &&
        (!prefs->hasKey("lastCameraAngle") || prefs->getInt("lastCameraAngle", 0) != camnumber))
        prefs->setInt("lastCameraAngle", camnumber);

    const ExperiencesType e = runExperience();
    // Without a target the behaviour stays disabled, as behavioursOff left it, and the camera does
    // not move.
    auto startFollow = [&](GameObject* target, float distance) {
        if (!follow || !target) return;
        follow->target = target;
        follow->distance = distance;
        follow->height = 0;
        follow->setEnabled(true);
    };
    // Shared by the two cab views: the engine's outer body and every car body go off and the cabin
    // goes on. The next call of CameraScripts turns the bodies back on.
    auto cabObjects = [&] {
        setActive(body, false);
        compartmentHide(-1);
        setActive(cabin.get(), true);
        if (GameObject* h = headLight.get()) h->transform().setLocalPosition(originalLightPos);
    };

    switch (camnumber) {
    case 0: {
        GameObject* a = anchor(engine, 0);
        // The camera sits on a child of the anchor, "pos0" under "campos0". The child is looked up
        // only if the anchor exists, so a missing anchor is logged once and not twice.
        place(a ? anchorNamed(a, "pos0") : nullptr);
        cabObjects();
        if (auto* look = cam.getComponent<CamRotate>()) {
            look->xMinLimit = 0;
            look->xMaxLimit = 60;
            const bool rain = Game::gameData && Game::gameData->weather == Weather::Rain;
            // In rain both limits are 0, which leaves no range on this axis; otherwise it runs
            // from -5 to 25.
            look->yMinLimit = rain ? 0 : -5;
            look->yMaxLimit = rain ? 0 : 25;
            look->setEnabled(true);
        }
        // Equal to kCabFovMax, so the view opens at its widest and a pinch can only narrow it,
        // down to 15. View 1 likewise opens at its maximum with the common 60.
        cam.fieldOfView = 50;
        cam.farClipPlane = 230;
        break;
    }
    case 1:
        place(anchor(engine, 1));
        cabObjects();
        break;
    case 2:
        compartmentHide(-1);
        startFollow(anchor(engine, 2), 0.1f);
        break;
    case 3: {
        // Car 7 keeps its body and all others lose theirs.
        compartmentHide(7);
        PlayerTrainManager* ptm = Game::playerTrainManager.get();
        if (ptm && !ptm->isPlayerOnly) startFollow(anchor(ptm->last.get(), 3), 0.1f);
        break;
    }
    case 4: {
        auto* tc = player_engine ? player_engine->getComponent<TrainController>() : nullptr;
        if (tc && !tc->isReverse) {
            // Starting over makes SignalCamera attach the camera at once. If the state stayed at
            // SignalAssigned with the same signal still ahead, no branch would run and the camera,
            // detached above, would stay where it was.
            assign = SignalAssign::NoSignalAssigned;
            if (auto* look = cam.getComponent<SmoothLookAt>()) {
                look->target = player_engine.get();
                look->setEnabled(true);
            }
            SignalCamera();
        }
        break;
    }
    case 5:
        startFollow(anchor(engine, 5), 0.5f);
        break;
    case 6:
        if (auto* orbit = cam.getComponent<MouseOrbit>()) {
            // The orbit shares the "campos10" anchor of car 2 with view 10; there is no lookup of
            // a "campos6".
            orbit->Target = anchor(car(2), 10);
            orbit->Distance = 5;
            orbit->yMinLimit = 10;
            orbit->yMaxLimit = 60;
            orbit->xMinLimit = -360;
            orbit->xMaxLimit = 360;
            orbit->setEnabled(true);
        }
        break;
    case 7:
        place(anchor(engine, 7));
        setActive(cabin.get(), true);
        break;
    case 8:
        place(anchor(car(2), 8));
        setActive(cabin.get(), false);
        voices(0.5f);
        if (e == ExperiencesType::Ladies_Only) setVoice(1, 0);
        // Set after voices(), which would otherwise overwrite these volumes. Since setVoice does
        // not test for night, they apply then as well.
        if (e == ExperiencesType::Match_Day) {
            setVoice(0, 0.4f);
            setVoice(1, 0.4f);
            setVoice(2, 1);
        }
        break;
    case 9:
        place(anchor(car(2), 9));
        compartmentHide(2);
        voices(1);
        if (e == ExperiencesType::Ladies_Only) setVoice(0, 0);
        if (e == ExperiencesType::Match_Day) {
            setVoice(0, 0.4f);
            setVoice(1, 0.4f);
            setVoice(2, 1);
        }
        break;
    case 10: {
        GameObject* a = anchor(car(2), 10);
        place(a);
        if (a) {
            // Applied after place(), which has just zeroed the local pose. Only done with an
            // anchor: a detached camera has no parent, and these small offsets would put it near
            // the world's origin.
            cam.transform().setLocalPosition({-0.15f, 0.083f, 0.271f});
            cam.transform().setLocalEulerAngles({0, -183.48f, 0});
        }
        compartmentHide(2);
        // Has to run before careerCameraChanged is cleared at the end, because the message depends
        // on it.
        announce(10);
        voices(1);
        if (e == ExperiencesType::Ladies_Only) setVoice(0, 0);
        if (e == ExperiencesType::Match_Day) setVoice(2, 1);
        break;
    }
    case 11: {
        GameObject* a = anchor(car(1), 11);
        place(a);
        if (a) cam.transform().setLocalEulerAngles({0, -180, 0});
        compartmentHide(1);
        announce(11);
        break;
    }
    default:
        break;
    }
    // The flag covers one application. From the next view change on, the view is stored again in
    // "lastCameraAngle".
    careerCameraChanged = false;
}

// ---- Coach bodies

void CameraControls::CompartmentsOn() {
    PlayerTrainManager* ptm = Game::playerTrainManager.get();
    if (!ptm) return;
    for (size_t i = 0; i < ptm->coachlist.size(); ++i) {
        GameObject* c = ptm->coachlist[i].get();
        if (!c) continue;
        setActive(c->findChild("Exterior"), true);
        // Cars 1 and 2 are the only ones whose interiors CameraScripts opens, so only these need
        // closing.
        if (i == 1 || i == 2) setActive(c->findChild("Interior"), false);
    }
}

// Builds on the state left by CompartmentsOn: it does not show other cars' bodies or close
// interiors. With coachID 2 and four cars, the bodies of 0, 1, 2 and 3 go off and the interior of
// 2 goes on.
void CameraControls::compartmentHide(int coachID) {
    PlayerTrainManager* ptm = Game::playerTrainManager.get();
    if (!ptm) return;
    for (size_t i = 0; i < ptm->coachlist.size(); ++i) {
        GameObject* c = ptm->coachlist[i].get();
        if (!c) continue;
        const int id = static_cast<int>(i);
        if (coachID == -1 || id != coachID) setActive(c->findChild("Exterior"), false);
        if (id == coachID) {
            if (coachID == 0 || coachID == 7) {
                setActive(c->findChild("Exterior"), true);
            } else {
                setActive(c->findChild("Exterior"), false);
                setActive(c->findChild("Interior"), true);
            }
        }
    }
}

void CameraControls::CoachInterior_Exterior(int k, bool Both, bool essential) {
    if (k < 0 || static_cast<size_t>(k) >= Interior_Essential.size()) return;
    setActive(Interior_Essential[static_cast<size_t>(k)].get(), Both);
    setActive(Interior_Dispensible[static_cast<size_t>(k)].get(), Both);
    if (essential) {
        setActive(Interior_Essential[static_cast<size_t>(k)].get(), true);
        setActive(Interior_Dispensible[static_cast<size_t>(k)].get(), false);
    }
}

// ---- Signal view

void CameraControls::moveToSignal(TrackItem* signal) {
    // Only the position is taken from the anchor; the direction is left to the look-at behaviour
    // that view 4 enables. The anchor name follows CamCount, so in view 4 it is "campos4" on the
    // signal.
    Camera* cam = mainCamera.get();
    GameObject* a = signal ? anchor(&signal->gameObject(), CamCount) : nullptr;
    if (!cam || !a) return;
    cam->transform().setParent(&a->transform(), true);
    cam->transform().setPosition(a->transform().position());
}

void CameraControls::SignalCamera() {
    auto* tc = player_engine ? player_engine->getComponent<TrainController>() : nullptr;
    if (!tc) return;
    // The slot is read only when its flag says an item exists; otherwise no signal counts as ahead
    // and the camera stays with the one it has.
    TrackItem* ahead = tc->is_item_exist[3] ? tc->track_item[3].get() : nullptr;
    if (assign == SignalAssign::NoSignalAssigned && ahead) {
        prev_signal = current_signal = ahead;
        moveToSignal(ahead);
        assign = SignalAssign::SignalAssigned;
    }
    // These are separate tests and not an else chain, so a newly found signal goes on to the
    // distance comparison in the same call.
    if (assign == SignalAssign::SignalAssigned && ahead && ahead != prev_signal.get()) {
        current_signal = ahead;
        assign = SignalAssign::NextSignalFound;
    }
    if (assign == SignalAssign::NextSignalFound) {
        TrackItem* prev = prev_signal.get();
        TrackItem* cur = current_signal.get();
        if (!prev || !cur) {
            // A signal that went with its route: start again from the next one.
            assign = SignalAssign::NoSignalAssigned;
            return;
        }
        const float toPrev = std::fabs(tc->current_position - prev->track_position);
        const float toCur = std::fabs(tc->current_position - cur->track_position);
        // With signals at 1000 and 1500, a train at 1100 is 100 from the first and 400 from the
        // second, so the camera stays. At 1250 the distances are equal, the strict comparison
        // fails and the camera moves on.
        if (toPrev < toCur) {
            moveToSignal(prev);
        } else {
            // The new signal becomes the reference for the next change; without this the same
            // signal would be found as new on the next call.
            prev_signal = cur;
            moveToSignal(cur);
            assign = SignalAssign::SignalAssigned;
        }
    }
}

// ---- Pinch zoom

void CameraControls::pinchZoom() {
    Camera* cam = mainCamera.get();
    const Input* input = world().service<Input>();
    if (!cam || !input || input->touchCount() < 2) return;
    const Touch& t0 = input->touch(0);
    const Touch& t1 = input->touch(1);
    // The spread one frame ago is rebuilt from each touch's position less its movement. Fingers
    // going from 100 to 120 pixels apart give (100 - 120) * 0.3, or 6 degrees narrower, which
    // zooms in.
    const float before = ((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition)).length();
    const float now = (t0.position - t1.position).length();
    cam->fieldOfView += (before - now) * perspectiveZoomSpeed;
    // Limits depend on the view: 15 to 50 in view 0 and 30 to 60 in view 1. Elsewhere nothing is
    // clamped here, and update only calls this for the two cab views.
    if (CamCount == 0) cam->fieldOfView = clamp(cam->fieldOfView, kCabFovMin, kCabFovMax);
    if (CamCount == 1) cam->fieldOfView = clamp(cam->fieldOfView, kFrontFovMin, kFrontFovMax);
}

void CameraControls::update() {
    // No train is known until Init or StationCamera has found the player.
    if (!train_player) return;
    const Input* input = world().service<Input>();
    InputController* ic = Game::inputController.get();
    // The rig registered with the input controller decides whether a cab view is showing. This
    // object stands in only when there is no input controller; a controller without a rig means no
    // zoom.
    CameraControls* rig = ic ? ic->cameracontrols.get() : this;
    const bool cabView = rig && (rig->CamCount == 0 || rig->CamCount == 1);
    if (input && cabView) {
        if (input->touchCount() == 2) {
            pinchZoom();
        } else if (input->wheelDelta() != 0 && input->touchCount() == 0) {
            // The desktop's pinch: a notch up zooms in as spreading the fingers would.
            if (Camera* cam = mainCamera.get()) {
                cam->fieldOfView -= input->wheelDelta() * kWheelPinchPixels * perspectiveZoomSpeed;
                if (CamCount == 0) cam->fieldOfView = clamp(cam->fieldOfView, kCabFovMin, kCabFovMax);
                if (CamCount == 1) cam->fieldOfView = clamp(cam->fieldOfView, kFrontFovMin, kFrontFovMax);
            }
        }
    }
    // Checked every frame, because the choice between two signals depends on how far the train has
    // moved.
    if (CamCount == 4) SignalCamera();
}

// ---- Station camera

Co CameraControls::StationCamera(TrackItem*, bool firstime) {
    co_await nextFrame();
    while (!world().find("player")) co_await nextFrame();
    // Looked up again after the wait. The train and the main camera are set here as well as in
    // Init, so the orbit does not depend on Init having run.
    GameObject* player = world().find("player");
    train_player = player->parent();
    if (PlayerTrainManager* ptm = Game::playerTrainManager.get())
        for (auto& c : ptm->coachlist)
            if (GameObject* o = c.get()) setActive(o->findChild("Exterior"), true);
    mainCamera = Camera::main(world());
    GameObject* engine = engineModel();
    setActive(engine ? engine->findChild("WAP_new") : nullptr, true);
    // Stops whatever the last view was using, so that follow or look-at does not work against the
    // orbit enabled below.
    behavioursOff();
    const ExperiencesType e = runExperience();
    if (e == ExperiencesType::Chennai_Port)
        if (PlayerTrainManager* p = Game::playerTrainManager.get()) p->queueMessage(49);

    Camera& cam = deref(mainCamera.get());
    if (auto* orbit = cam.getComponent<MouseOrbit>()) {
        orbit->setEnabled(true);
        const Route route = Game::gameData ? Game::gameData->route : Route::Mumbai;
        // On other routes the orbit keeps the target it already has.
        if (route == Route::Mumbai || route == Route::Chennai) orbit->Target = anchor(car(2), 10);
        orbit->Distance = 5;
        orbit->yMinLimit = 15;
        orbit->yMaxLimit = 60;
        orbit->xMinLimit = -360;
        orbit->xMaxLimit = 360;
    }

    if (Game::gamemode == GameMode::career_mode && firstime) {
        InputController* ic = Game::inputController.get();
        if (ic && ic->CareerScenarioDB) {
            CareerScenario& box = *ic->CareerScenarioDB;
            if (box.careerText) {
                std::string title(enumName(e));
                // Turns an enumerator into a title: "Match_Day" is shown as "Match Day".
                std::replace(title.begin(), title.end(), '_', ' ');
                box.careerText->text = title;
            }
            setActive(box.careerObject.get(), true);
            // Started as its own sequence so that the switch to the passenger view below does not
            // wait until the box is hidden.
            startSequence(CareerScenarioDBHide());
        }
        if (inList(e, {ExperiencesType::Dabbawala, ExperiencesType::Visarjan, ExperiencesType::Vendors,
                       ExperiencesType::Pongal, ExperiencesType::Jallikattu})) {
            // Set before CameraScripts is called: it keeps this automatic view from being stored
            // as the player's last choice and lets announce() queue its message.
            careerCameraChanged = true;
            CamCount = 11;
        } else if (inList(e, {ExperiencesType::Ladies_Only, ExperiencesType::Match_Day, ExperiencesType::Rush_Hour})) {
            careerCameraChanged = true;
            CamCount = 10;
        }
    }
    // A view that is not enabled is not forced on the player; the orbit stays instead. The range
    // test comes first because CamCount can still be -1.
    if (careerCameraChanged && CamCount >= 0 && CamCount < kViews && isCameraEnabled[static_cast<size_t>(CamCount)])
        CameraScripts(CamCount);
}

Co CameraControls::CareerScenarioDBHide() {
    co_await waitSeconds(kCareerBoxSeconds);
    // Fetched after the wait, not before, because the run may have ended in the meantime; each
    // object is tested before use.
    InputController* ic = Game::inputController.get();
    if (ic && ic->CareerScenarioDB) setActive(ic->CareerScenarioDB->careerObject.get(), false);
    if (MessagingSystem* ms = Game::messagingSystem.get()) setActive(ms->textBottom.get(), true);
}

VK_REGISTER_COMPONENT(CameraControls)

}  // namespace vk
