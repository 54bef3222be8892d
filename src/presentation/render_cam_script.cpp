// The waiting-train inset: the 2 s waiting check with its chain walk, the
// opening, re-targeting and closing with the marker's flight, the two
// views and the taps on the inset's pieces.
#include "presentation/render_cam_script.h"

#include <algorithm>

#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/camera_follow.h"
#include "platform/media/input.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "presentation/camera_controls.h"
#include "scene/game.h"
#include "services/ad_script.h"
#include "track/path_records.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/train_path_finder.h"
#include "trains/acc_brake_controls.h"
#include "trains/ai_train_manager.h"
#include "trains/input_controller.h"
#include "trains/messaging_system.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace vk {

namespace {

// Decides periodically which train holds the player up and runs the inset that shows it. startUp
// waits for the player and the input controller, then starts the checking loop; waitingCheck walks
// the chain of waiting trains and hands its end to SetTarget, which opens, moves or closes the
// inset through RenderCamDraw and RenderCamRefresh. Meanwhile frameStep handles taps on the
// inset's pieces. The sequences overlap across frames and share currentTarget, where this
// component's own object stands for no train.
void setCaption(const std::string& s) {
    if (Text* t = Game::camTargetCount.get()) t->text = s;
}

// Null when the manager, its train or the path finder is missing, so callers must test it or rely
// on an earlier test.
TrainPathFinder* playerPathFinder() {
    PlayerTrainManager* ptm = Game::playerTrainManager.get();
    TrainController* tc = ptm ? ptm->trainController.get() : nullptr;
    return tc ? tc->pathFinder.get() : nullptr;
}

}  // namespace

Camera* RenderCamScript::insetCamera() const {
    GameObject* o = rendercam.get();
    return o ? o->getComponent<Camera>() : nullptr;
}

SmoothFollow* RenderCamScript::insetFollow() const {
    GameObject* o = rendercam.get();
    return o ? o->getComponent<SmoothFollow>() : nullptr;
}

void RenderCamScript::start() { startSequence(startUp()); }

Co RenderCamScript::startUp() {
    // frameStep does nothing until this turns true at the end of the set-up below.
    isRunning = false;
    if (GameObject* b = RenderCamButton.get()) b->setActive(false);
    if (Camera* c = insetCamera()) c->setEnabled(false);
    isRenderCamActive = false;
    previousTarget = nullptr;
    currentTarget = nullptr;
    while (!Game::player) co_await nextFrame();
    while (!Game::inputController) co_await nextFrame();
    co_await nextFrame();
    co_await nextFrame();
    RenderCamInit();
    isRunning = true;
    if (Button* b = RenderCam_Btn.get()) b->onClick.subscribe([this] { Rendercam_btns(); }, this);
    // currentTarget is still null, so this takes SetTarget's first-target branch: it records this
    // object as the no-train target and switches the inset off.
    startSequence(SetTarget(&gameObject(), false));
    startSequence(RenderCamCoroutine());
}

void RenderCamScript::RenderCamInit() {
    CamFrameSet(kAerialFrameZ, kAerialFov);
    if (GameObject* cam = rendercam.get())
        if (GameObject* s = cam->findPath("renderTop/RenderCamSwitch")) s->transform().setLocalPosition({0.813f, -1.091f, -0.08f});
}

// The frame pieces are children of the camera, so their depth has to change with the field of
// view. Taking the field of view as a vertical angle in degrees, half the visible height is about
// 0.72 at depth 4.063 with 20, and about 0.71 at depth 1.59 with 48. The same x and y positions
// therefore frame both views.
void RenderCamScript::CamFrameSet(float zPosition, float fieldOfView) {
    GameObject* cam = rendercam.get();
    if (!cam) return;
    if (Camera* c = cam->getComponent<Camera>()) c->fieldOfView = fieldOfView;
    auto put = [&](const char* name, Vec3 p) {
        if (GameObject* piece = cam->findChild(name)) piece->transform().setLocalPosition(p);
    };
    // findChild looks the pieces up by name; a piece missing from the template is skipped and the
    // others are still placed.
    put("Right", {1.032f, -0.042f, zPosition});
    put("Left", {-1.038f, -0.042f, zPosition});
    put("renderBottom", {0, -0.7f, zPosition});
    put("renderTop", {0, 0.564f, zPosition});
}

bool RenderCamScript::playerWaiting() {
    PlayerTrainManager* ptm = Game::playerTrainManager.get();
    TrainPathFinder* p = playerPathFinder();
    if (!ptm || !p) return false;
    bool redNear = false;
    if (p->selected_path) {
        // Slot 3 holds the signal ahead and the same slot of dist_to_trackitem its distance. The
        // signal matters only when a path is selected.
        TrackItem* signal = ptm->stored_track_item[3].get();
        SignalController* sc = signal ? signal->getComponent<SignalController>() : nullptr;
        // The distance must be above 0 and below 300: a red signal at 250 counts, one at exactly
        // 300 does not.
        const float d = ptm->dist_to_trackitem[3];
        redNear = sc && sc->state() == SignalState::Red && d > 0 && d < kRedSignalRange;
    }
    // With a train to wait for and speed exactly 0, no path is enough to count as waiting, while a
    // selected path also needs the red signal near. Any other speed means not waiting.
    const bool notWaiting = !p->dependantTrain || (p->selected_path && !redNear) || PlayerTrainManager::speed != 0;
    return !notWaiting;
}

Co RenderCamScript::RenderCamCoroutine() {
    // The first check also comes only after a full period.
    co_await waitSeconds(kCheckSeconds);
    for (;;) {
        waitingCheck();
        co_await waitSeconds(kCheckSeconds);
    }
}

void RenderCamScript::waitingCheck() {
    GameObject* inset = rendercam.get();
    if (!playerWaiting()) {
        // A minimised inset still has an active object, so it is closed here too. Once it is
        // inactive, later checks only blank the caption.
        if (inset && inset->activeSelf()) startSequence(SetTarget(&gameObject(), false));
        else setCaption(" ");
        return;
    }
    // Rebuilt on each check, because any train in the chain may have started moving or found a
    // path since the last one.
    dependantTrainsList.clear();
    GameObject* player = Game::player.get();
    // playerWaiting has just confirmed both the path finder and its dependantTrain, which makes
    // the dereference valid here.
    TrainController* next = deref(playerPathFinder()).dependantTrain.get();
    // The chain ends at a train that waits for no one, at the first train met
    // again, and before the player's own train: the inset never shows it.
    while (next) {
        GameObject* o = &next->gameObject();
        if (o == player) break;
        if (std::find_if(dependantTrainsList.begin(), dependantTrainsList.end(),
                         [o](const Ref<GameObject>& r) { return r.get() == o; }) != dependantTrainsList.end())
            break;
        // If the player waits for A, A for B and B for A again, the list becomes A, B and the walk
        // stops, so B is shown.
        dependantTrainsList.emplace_back(o);
        TrainPathFinder* pf = o->getComponent<TrainPathFinder>();
        next = pf ? pf->dependantTrain.get() : nullptr;
    }
    // Empty when the train the player waits for is the player's own; the inset and caption then
    // stay as they are.
    if (dependantTrainsList.empty()) return;
    for (size_t i = 0; i < dependantTrainsList.size(); ++i)
        log::info("dependantTrainsList" + std::to_string(i) + "\t" + dependantTrainsList[i]->name());
    GameObject* last = dependantTrainsList.back().get();
    setCaption("waiting for " + last->name());
    // Only a change of the last train starts a sequence; while it stays the same, a check just
    // rewrites the caption.
    if (currentTarget.get() != last) startSequence(SetTarget(last, true));
}

// Parenting without keeping the world pose and then clearing the local position and rotation puts
// the marker exactly on the target, and it moves with it from then on.
void RenderCamScript::attachMarker(GameObject* to) {
    GameObject* marker = Game::RenderCamTarget.get();
    if (!marker || !to) return;
    marker->transform().setParent(&to->transform(), false);
    marker->transform().setLocalPosition(Vec3::zero());
    marker->transform().setLocalRotation(Quat::identity());
}

Co RenderCamScript::SetTarget(GameObject* mytargetRaw, bool on_or_off) {
    // Held as a Ref because the sequence waits below and the train may be gone when it resumes;
    // the null test after the wait depends on this.
    Ref<GameObject> mytarget = mytargetRaw;
    GameObject* inset = rendercam.get();
    // The very first target has nothing to fly from, so the marker is attached at once and the
    // inset simply takes the requested state.
    if (!currentTarget) {
        startSequence(RenderCamDraw(true));
        currentTarget = mytarget;
        attachMarker(mytarget.get());
        if (inset) inset->setActive(on_or_off);
        isRenderCamActive = on_or_off;
        co_return;
    }
    // Asking for the current target again does nothing, so repeated requests do not restart the
    // flight or the closing.
    if (currentTarget.get() == mytarget.get()) co_return;
    // A hidden inset is opened first and given 1.5 seconds before the view is set.
    // RenderCamRefresh returns early while the camera is off, so the opening must come before it.
    if (inset && !inset->activeSelf()) {
        startSequence(RenderCamDraw(true));
        co_await waitSeconds(kShowDelay);
    }
    RenderCamRefresh(RenderCamView::aerial);
    previousTarget = currentTarget;
    // This must follow the refresh, which can itself set currentTarget to the chain's last train.
    // In the other order a closing inset would keep that train as current, and the next check
    // would not reopen it.
    currentTarget = mytarget;
    GameObject* prev = previousTarget.get();
    GameObject* cur = currentTarget.get();
    if (!prev || !cur) co_return;  // a train that went meanwhile
    const Vec3 from = prev->transform().position();
    const Vec3 to = cur->transform().position();
    // The top of the arc lies halfway in x and z, and 130 above the destination: from (0, 0, 0) to
    // (100, 10, 40) it is (50, 140, 20).
    const Vec3 mid((from.x + to.x) / 2, to.y + kFlightRise, (from.z + to.z) / 2);
    // Closing targets this component's own object and skips the flight.
    if (cur != &gameObject()) {
        GameObject* marker = Game::RenderCamTarget.get();
        // Detached with its world pose kept, so the flight can set world positions without the old
        // train dragging the marker along.
        if (marker) marker->transform().setParent(nullptr, true);
        for (int leg = 0; leg < 2; ++leg)
            for (int i = 0; i < kFlightSteps; ++i) {
                // t runs from 0 to 0.96 in each leg and does not reach 1; attachMarker after the
                // loops puts the marker on the target. The two legs take 50 frames together.
                const float t = static_cast<float>(i) / kFlightSteps;
                // Fetched again on each step, since the marker may have gone during the wait for
                // the next frame.
                if ((marker = Game::RenderCamTarget.get()))
                    marker->transform().setPosition(leg == 0 ? lerp(from, mid, t) : lerp(mid, to, t));
                co_await nextFrame();
            }
    }
    attachMarker(currentTarget.get());
    if (!on_or_off) {
        // Set for the whole closing delay so that RenderCamButtonSwitch refuses to refresh the
        // view in that time.
        closing_ = true;
        co_await waitSeconds(kShowDelay);
        closing_ = false;
        startSequence(RenderCamDraw(false));
    }
    co_await nextFrame();
}

Co RenderCamScript::RenderCamDraw(bool isDraw) {
    InputController* ic = Game::inputController.get();
    AccBrakeControls* levers = ic ? ic->accbrakecontrols.get() : nullptr;
    MessagingSystem* hud = Game::messagingSystem.get();
    GameObject* inset = rendercam.get();
    if (isDraw) {
        if (inset) inset->setActive(true);
        if (levers) levers->HideorShowAccelerator(false);
        isRenderCamActive = true;
        // Start-up and minimising both leave the camera disabled, and both RenderCamRefresh and
        // the tap handling need it enabled.
        if (Camera* c = insetCamera()) c->setEnabled(true);
        if (hud) hud->PathFound(false);
        if (AdScript* ad = UIManager::adObject.get()) ad->bannerShow();
    } else {
        if (inset) inset->setActive(false);
        if (levers) levers->HideorShowAccelerator(true);
        isRenderCamActive = false;
        // A close can come while the inset is minimised, and the restore button must not outlive
        // it.
        if (GameObject* b = RenderCamButton.get()) b->setActive(false);
        if (hud) hud->PathFound(true);
        setCaption("");
    }
    // Opening and closing alike bring the player's train to a stop: the speed is zeroed, the state
    // set to stopping, and SpeedChangeFunc called after both.
    PlayerTrainManager::speed = 0;
    if (PlayerTrainManager* ptm = Game::playerTrainManager.get()) {
        ptm->state = PlayerTrainManager::PlayerState::stopping;
        ptm->SpeedChangeFunc(true);
    }
    co_await nextFrame();
}

void RenderCamScript::RenderCamRefresh(RenderCamView viewState) {
    InputController* ic = Game::inputController.get();
    // Happens before the camera test, so the compartments are switched on even when the inset view
    // itself is not refreshed.
    if (ic && ic->cameracontrols) ic->cameracontrols->CompartmentsOn();
    Camera* cam = insetCamera();
    if (!cam || !cam->enabled()) return;
    // The end of the chain wins over the target set earlier, so a view switch also picks up the
    // train found by the latest check.
    if (!dependantTrainsList.empty()) currentTarget = dependantTrainsList.back();
    GameObject* target = currentTarget.get();
    SmoothFollow* follow = insetFollow();
    std::string prefix;
    if (viewState == RenderCamView::cabin) {
        CamFrameSet(kCabinFrameZ, kCabinFov);
        GameObject* container = target ? target->parent() : nullptr;
        // The onboard mount is searched on the first child of the target's parent. If the parent,
        // the model or the mount is missing, the follow behaviour is left without a target.
        GameObject* model = container && !container->children().empty() ? container->children().front().get() : nullptr;
        if (follow) follow->target = model ? model->findChild("camposOnBoard") : nullptr;
        const Vec3 root = transform().localPosition();
        cam->transform().setLocalPosition({root.x, 102.08f, root.z});
        if (follow) {
            follow->distance = 3;
            follow->height = 0.7f;
        }
        prefix = "Onboard view - ";
    } else {
        if (follow) follow->target = target;
        CamFrameSet(kAerialFrameZ, kAerialFov);
        if (follow) {
            // Fifty up and only 0.1 back makes the camera look almost straight down on the train.
            follow->height = 50;
            follow->distance = 0.1f;
        }
        prefix = "Aerial view - ";
    }
    AITrainManager* ai = target ? target->getComponent<AITrainManager>() : nullptr;
    // The last character of expressName is left off the label, so "Local7" would show as "Aerial
    // view - Local". The empty test keeps size() - 1 from wrapping around; without a name the
    // label keeps its old text.
    if (ai && !ai->expressName.empty())
        if (TextMesh* label = Game::RenderCamText.get()) label->text = prefix + ai->expressName.substr(0, ai->expressName.size() - 1);
    view_state = viewState;
}

void RenderCamScript::RenderCamButtonSwitch() {
    Camera* cam = insetCamera();
    // While closing the view stays: a refresh now would make the train
    // current again after the close, and the inset would never reopen for it.
    if (!cam || !cam->enabled() || closing_) return;
    // Flipped only past the guard above; otherwise view_state would change while the refresh,
    // returning early for a disabled camera, left the picture as it was.
    view_state = view_state == RenderCamView::aerial ? RenderCamView::cabin : RenderCamView::aerial;
    RenderCamRefresh(view_state);
}

// Undoes a minimise by turning the camera back on and hiding the button; the target and the view
// are not touched.
void RenderCamScript::Rendercam_btns() {
    if (Camera* c = insetCamera()) c->setEnabled(true);
    if (GameObject* b = RenderCamButton.get()) b->setActive(false);
}

void RenderCamScript::frameStep() {
    if (!isRunning) return;
    // An exception from the sound switch or the tap handling is logged here and does not leave the
    // update; the next frame tries again.
    try {
        GameObject* inset = rendercam.get();
        // Taps are examined only while the inset's object is active in the scene.
        if (!Game::RenderTrainCamParent || !inset || !inset->activeInHierarchy()) return;
        GameObject* target = currentTarget.get();
        // The player's own train is excluded, so its sound is not touched from here.
        if (target && target != Game::player.get())
            if (AITrainManager* ai = target->getComponent<AITrainManager>(); ai && !ai->soundActive) {
                // Through the switch, so the train's sound controller comes on
                // with its display: the proximity check will not turn on
                // again what it finds already on.
                ai->soundActiveFunc(true);
                ai->soundActive = true;
            }
        const Input* input = world().service<Input>();
        Camera* cam = insetCamera();
        Physics* physics = world().service<Physics>();
        if (input && input->pointerPressed() && cam && cam->enabled() && physics) {
            // The ray is kept in r as a record of the tap; the cast itself works from the pointer
            // position.
            r = cam->screenPointToRay(input->pointerPosition());
            if (physics->raycastFromScreen(*cam, input->pointerPosition(), hitinfo) && hitinfo.collider) {
                const std::string& name = hitinfo.collider->gameObject().name();
                if (name == "RenderCamSwitch") {
                    RenderCamButtonSwitch();
                } else if (name == "minimize") {
                    // Only the camera goes off. The inset's object stays active and
                    // isRenderCamActive stays true, so the waiting check goes on and can still
                    // close a minimised inset.
                    cam->setEnabled(false);
                    if (GameObject* b = RenderCamButton.get()) b->setActive(true);
                }
            }
        }
    } catch (...) {
        log::currentException("RenderCamScript update");
    }
}

VK_REGISTER_COMPONENT(RenderCamScript)

}  // namespace vk
