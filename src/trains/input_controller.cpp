// The head-up display's root: a run's initialisation, the screen-aspect
// layout, the per-frame input step and the cab buttons.
#include "trains/input_controller.h"

#include <stdexcept>
#include <string>

#include "menus/career_scenario.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/system/prefs.h"
#include "presentation/camera_controls.h"
#include "presentation/render_cam_script.h"
#include "presentation/train_sound_manager.h"
#include "scene/game.h"
#include "scene/pause_menu_manager.h"
#include "scene/report_menu_manager.h"
#include "content/game_data.h"
#include "services/ad_script.h"
#include "trains/acc_brake_controls.h"
#include "trains/message_system.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace vk {

void InputController::describe(Fields<InputController>& f) {
    f.field("camera_btn", &InputController::camera_btn)
        .field("horn_btn", &InputController::horn_btn)
        .field("brake_btn", &InputController::brake_btn)
        .field("cabinlight_btn", &InputController::cabinlight_btn)
        .field("headlight_btn", &InputController::headlight_btn)
        .field("fwd_btn", &InputController::fwd_btn)
        .field("rev_btn", &InputController::rev_btn)
        .field("fwd_rev_parent", &InputController::fwd_rev_parent)
        .field("accbrakecontrols", &InputController::accbrakecontrols)
        .field("cameracontrols", &InputController::cameracontrols)
        .field("CareerScenarioDB", &InputController::CareerScenarioDB)
        .field("pauseMenuManager", &InputController::pauseMenuManager)
        .field("reportMenuManager", &InputController::reportMenuManager)
        .field("stopper", &InputController::stopper)
        .field("SideButtonParent", &InputController::SideButtonParent)
        .field("loadingScreenGame", &InputController::loadingScreenGame)
        .field("loadingScreenGameBg", &InputController::loadingScreenGameBg)
        .field("signal_mat", &InputController::signal_mat)
        .field("lightbeam", &InputController::lightbeam)
        .field("lightetxture", &InputController::lightetxture)
        .field("Camera_HUD", &InputController::Camera_HUD);
}

// Rows stand in rising order of upperBound, which the search relies on. The row with bound 0 takes
// every remaining aspect and must stay last. The class numbers do not follow the row order, so a
// class is not an index into this table.
const std::array<AspectLayout, 7>& InputController::aspectLayouts() {
    static const std::array<AspectLayout, 7> rows = {{
        {6, 1.26f, 4.3f, 775, {5, 5, 1}, -170, {29.42697f, 16.42659f, 1.441804f}, 0.253f, 0.53f},
        {0, 1.34f, 4.0f, 793, {5, 5, 1}, -166, {28.42697f, 15.42659f, 1.441804f}, 0.25f, 0.5f},
        {1, 1.51f, 3.55f, 788, {5, 3, 1}, -149, {26.61737f, 14.44456f, 1.350022f}, 0.29f, 0.44f},
        {2, 1.61f, 3.33f, 801, {5, 3, 1}, -138, {22.94601f, 12.45221f, 1.163812f}, 0.3f, 0.42f},
        {5, 1.71f, 3.15f, 790, {5, 3, 1}, -125, {22.94601f, 12.45221f, 1.163812f}, 0.31f, 0.4f},
        {3, 1.78f, 3.0f, 793, {5, 3, 1}, -125, {22.94601f, 11.55485f, 1.163812f}, 0.33f, 0.375f},
        {4, 0, 3.0f, 746, {5, 3, 1}, -120.4f, {22.94601f, 12.45221f, 1.163812f}, 0.29f, 0.36f},
    }};
    return rows;
}

// The first row whose bound lies above the aspect wins, and the bound itself is excluded. A 4:3
// screen (1.333) is below 1.34 and gets class 0; 16:9 (1.778) is below 1.78 and gets class 3;
// exactly 1.78 or wider gets class 4.
int InputController::aspectClassOf(float aspect) {
    for (const AspectLayout& row : aspectLayouts())
        if (row.upperBound == 0 || aspect < row.upperBound) return row.aspectClass;
    // Reached only if the table has no row with bound 0.
    return 4;
}

void InputController::awake() {
    // A value left by an earlier run must not let the pause key act while
    // this scene's run is still starting.
    everythingInitialised = false;
}

// An exception at any step is logged and not passed on. The steps already done stay done, and
// everythingInitialised stays false, so that flag and not a normal return tells whether the run is
// ready.
void InputController::Init() {
    try {
        // Holds the state the next press will select, not the present one; 0 means the next press
        // lights the first beam.
        offHeadLight = 0;
        everythingInitialised = false;
        Preferences* prefs = world().service<Preferences>();
        if (prefs && prefs->getInt("showAd", 0) == 1) {
            (*UIManager::adObject);  // the advert object exists whenever adverts are on
            startSequence(AdScript::Init());
        }
        // Runs before the menus and levers are initialised; if it throws, none of them is, and no
        // button is connected.
        AspectRatioInit();
        (*cameracontrols).Init();
        (*accbrakecontrols).Init();
        (*pauseMenuManager).Init();
        (*reportMenuManager).Init();
        (*(*CareerScenarioDB).careerObject).setActive(false);

        (*camera_btn).onClick.subscribe([this] { CameraBtnFunc(); }, this);
        (*horn_btn).onClick.subscribe([this] { HornBtnFunc(); }, this);
        // A click alone cannot tell how long the horn is held, so this component takes the press
        // and the release. The check keeps a second Init from adding another one, which would
        // handle each press twice.
        if (!horn_btn->getComponent<HornButton>()) horn_btn->gameObject().addComponent<HornButton>();
        (*brake_btn).onClick.subscribe([this] { EmergencyBrakeBtnFunc(); }, this);
        (*cabinlight_btn).onClick.subscribe([this] { CabinlLightBtnFunc(); }, this);
        (*headlight_btn).onClick.subscribe([this] { HeadLightBtnFunc(); }, this);
        (*fwd_btn).onClick.subscribe([this] { FwdRevBtnFunc(); }, this);
        (*fwd_rev_parent).setActive(false);
        (*rev_btn).onClick.subscribe([this] { FwdRevBtnFunc(); }, this);

        // The same state showDirectionButtons gives for a forward train: only the reverse button
        // is offered. Their parent panel is hidden, so this takes effect when the panel is next
        // shown.
        fwd_btn->gameObject().setActive(false);
        rev_btn->gameObject().setActive(true);
        isReverse = false;

        GameObject* log = world().find("logtext");
        // Without the text the rest of Init is skipped, including the line that hides the loading
        // screen.
        if (!log || !log->getComponent<Text>()) throw std::runtime_error("no \"logtext\" text");
        logtext = log->getComponent<Text>();
        (*loadingScreenGame).setActive(false);

        if (Game::gameData && Game::gameData->route == Route::Chennai) {
            if (GameObject* parent = world().find("Assets_Parent")) {
                // The route loader names its copy "Stopper(Clone)"; either serves.
                GameObject* s = parent->findChild("Stopper");
                if (!s) s = parent->findChild("Stopper(Clone)");
                // If neither name is found, the stopper keeps its earlier value.
                if (s) stopper = s;
            }
        }
        // Must remain the last step, so that the flag is true only when everything above has
        // succeeded.
        everythingInitialised = true;
    } catch (...) {
        log::currentException("InputController.Init");
    }
}

void InputController::MyUpdate() {
    (*accbrakecontrols).MyUpdate();
    (*pauseMenuManager).MyUpdate();
}

// Fits the display to the main camera's aspect. A missing main camera or inset camera throws, and
// Init logs it. The main camera is checked before anything is moved, the inset camera only after
// the other layout values have been applied.
void InputController::AspectRatioInit() {
    Camera* main = Camera::main(world());
    if (!main) throw std::runtime_error("no main camera");
    int cls = aspectClassOf(main->aspect());
    // Looked up by class number, since class 6 is in the first row and class 0 in the second. A
    // row is found for whatever aspectClassOf returns, its fallback 4 included.
    const AspectLayout* row = nullptr;
    for (const AspectLayout& r : aspectLayouts())
        if (r.aspectClass == cls) row = &r;
    aspectRatio = cls;
    Camera& hud = *Camera_HUD;
    hud.orthographic = true;
    hud.orthographicSize = row->hudCameraSize;
    (*fwd_rev_parent).transform().setLocalPosition({row->fwdRevX, 341, 0});
    ReportMenuManager& report = *reportMenuManager;
    (*report.reportbg).transform().setLocalScale(row->reportBgScale);
    GameObject& title = *report.gametitle;
    // A title without a RectTransform keeps its place.
    if (auto* rt = title.getComponent<RectTransform>()) rt->setAnchoredPosition({-116.8f, row->reportTitleY});
    if (auto* rt = (*report.ReportMenu).getComponent<RectTransform>()) rt->setAnchoredPosition({-229, 222});
    (*loadingScreenGameBg).transform().setLocalScale(row->loadingBgScale);
    GameObject& inset = *Game::RenderTrainCamParent;
    GameObject* insetCamera = inset.findChild("Camera");
    if (!insetCamera || !insetCamera->getComponent<Camera>()) throw std::runtime_error("no inset \"Camera\"");
    insetCamera->getComponent<Camera>()->setRect({row->insetX, 0.31f, row->insetWidth, 0.45f});
    // Comes last, when the display camera already has its new size.
    if (AccBrakeControls* levers = accbrakecontrols.get()) levers->fitTouchAreas();
}

void InputController::CameraBtnFunc() {
    // Presses are ignored until the count of enabled cameras has reached 3.
    if (CameraControls::cameraEnabledCount >= 3) (*cameracontrols).NextCamera();
}

void InputController::HornBtnFunc() { (*(*Game::playerTrainManager).soundManager).AIsoundHorn(); }

void HornButton::onPointerDown(const PointerEvent&) { (*(*Game::playerTrainManager).soundManager).soundHorn(); }

void HornButton::onPointerUp(const PointerEvent&) { (*(*Game::playerTrainManager).soundManager).stopHorn(); }

void InputController::EmergencyBrakeBtnFunc() {
    AccBrakeControls& levers = *accbrakecontrols;
    // The press counts only with the accelerator counter off zero and a speed above 10; at exactly
    // 10 nothing happens, and no message is queued.
    if (levers.accCounter == 0 || PlayerTrainManager::speed <= 10) return;
    levers.accCounter = 0;
    if (PlayerTrainManager::Accelsimple != 0) levers.brakeCounter = 100;
    // Called once both counters hold their new values. The brake counter changes only if
    // Accelsimple is not 0.
    levers.autoShaftMovement();
    (*levers.accelindication).setFillAmount(0);
    (*(*Game::playerTrainManager).messageSystem).messageQueue(12);
}

bool InputController::CabinlLightBtnFunc() {
    // Flipped first, so the lamp, the button tint and the returned value all show the new state.
    cablightcheck = !cablightcheck;
    (*CameraControls::cabinLight).setActive(cablightcheck);
    if (Graphic* g = (*cabinlight_btn).targetGraphic.get()) g->setColor(cablightcheck ? kTintOn : kTintOff);
    return cablightcheck;
}

// Each press applies the state held in offHeadLight and then stores the one to follow. On the
// Mumbai route the cycle is first beam, second beam, off; on other routes it is first beam, off.
// Without game data the longer cycle is used.
void InputController::HeadLightBtnFunc() {
    GameObject& beam = *CameraControls::ultralightBeam;
    // The two beams are children of this object and stay dark while it is inactive, whatever their
    // own setting.
    if (!beam.activeInHierarchy()) beam.setActive(true);
    // Saved before the switch moves on, so the stored number is the state now being entered: 0
    // first beam, 1 second beam, 2 off.
    if (Preferences* prefs = world().service<Preferences>()) prefs->setInt("headLightOn", offHeadLight);
    Graphic* tint = (*headlight_btn).targetGraphic.get();
    auto child = [&beam](size_t i) -> GameObject& {
        // A throw here leaves offHeadLight unchanged, because each case sets it last; the next
        // press tries the same state again.
        if (beam.children().size() <= i) throw std::runtime_error("the light beam lacks its two beams");
        return *beam.children()[i];
    };
    switch (offHeadLight) {
    case 0:
        if (tint) tint->setColor(kTintOn);
        child(0).setActive(true);
        child(1).setActive(false);
        (*CameraControls::headLight).setActive(true);
        offHeadLight = (Game::gameData && Game::gameData->route != Route::Mumbai) ? 2 : 1;
        break;
    case 1:
        if (tint) tint->setColor(kTintSecond);
        child(0).setActive(false);
        child(1).setActive(true);
        (*CameraControls::headLight).setActive(true);
        offHeadLight = 2;
        break;
    // Takes state 2 and any unexpected value, and brings the cycle back to 0.
    default:
        if (tint) tint->setColor(kTintOff);
        child(0).setActive(false);
        child(1).setActive(false);
        (*CameraControls::headLight).setActive(false);
        offHeadLight = 0;
        break;
    }
}

// Offers only the direction the train is not set to: the forward button while reversed, otherwise
// the reverse button.
void InputController::showDirectionButtons() {
    (*fwd_btn).gameObject().setActive(isReverse);
    (*rev_btn).gameObject().setActive(!isReverse);
}

void InputController::FwdRevBtnFunc() {
    (*(*Game::playerTrainManager).trainController).reverseTrain();
    // The flag is flipped here rather than read from the train, so it follows the presses of these
    // buttons. It changes after reverseTrain, so an exception there leaves both flag and buttons
    // as they were.
    isReverse = !isReverse;
    showDirectionButtons();
}

// Shows the panel only if `check` is true, the train is not on a connecting spline, the inset view
// is closed and the game controls are visible. With `check` false it hides the panel without
// consulting the train.
void InputController::FwdRevBtnTrainHalt(bool check) {
    GameObject& panel = *fwd_rev_parent;
    bool show = false;
    if (check) {
        bool onConnecting = (*(*Game::playerTrainManager).trainController).checkIfConnectingSpline();
        // A missing inset counts as closed, while missing game controls count as hidden and keep
        // the panel away.
        GameObject* inset = Game::renderCamScript ? Game::renderCamScript->rendercam.get() : nullptr;
        bool insetOpen = inset && inset->activeInHierarchy();
        GameObject* controls = pauseMenuManager ? pauseMenuManager->gamemenu_Component.get() : nullptr;
        show = !onConnecting && !insetOpen && controls && controls->activeInHierarchy();
    }
    panel.setActive(show);
    // The buttons are refreshed on each showing, so a change of isReverse made while the panel was
    // hidden appears now.
    if (show) showDirectionButtons();
}

VK_REGISTER_COMPONENT(InputController)
VK_REGISTER_COMPONENT(HornButton)
VK_REGISTER_COMPONENT(HornManager)

}  // namespace vk
