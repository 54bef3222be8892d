#pragma once
// The driving head-up display's root component, on the root of the template
// "InputController" (Game::inputController). It owns the cab buttons
// (camera, horn, emergency brake, cab light, head light, forward and
// reverse), holds the references through which the run reaches the levers,
// the camera rig, the pause menu, the report and the shared lamp materials,
// lays the display out for the screen's aspect class once per run, and
// drives the per-frame input of the levers and the pause keys.

#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/audio.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"

namespace vk {

class AccBrakeControls;
class CameraControls;
class CareerScenario;
class PauseMenuManager;
class ReportMenuManager;
class Camera;
class CheckFrameRate;

// One row of the screen-aspect layout.
struct AspectLayout {
    int aspectClass;
    float upperBound;           // the class holds aspects strictly below it (the last: any)
    float hudCameraSize;        // orthographic size of Camera_HUD
    float fwdRevX;              // the forward/reverse panel at (x, 341, 0)
    Vec3 reportBgScale;
    float reportTitleY;         // the report title at (-116.8, y)
    Vec3 loadingBgScale;
    float insetX, insetWidth;   // the inset camera's viewport (x, 0.31, width, 0.45)
};

class InputController : public Component {
    VK_COMPONENT(InputController)
public:
    static void describe(Fields<InputController>& f);

    // Set once this run's Init has finished; cleared when a game scene starts.
    inline static bool everythingInitialised = false;
    // The screen-aspect class 0 to 6 chosen at a run's start.
    inline static int aspectRatio = 0;

    Ref<Button> camera_btn, horn_btn, brake_btn, cabinlight_btn, headlight_btn, fwd_btn, rev_btn;
    Ref<GameObject> fwd_rev_parent;
    Ref<AccBrakeControls> accbrakecontrols;
    Ref<CameraControls> cameracontrols;
    Ref<CareerScenario> CareerScenarioDB;
    Ref<PauseMenuManager> pauseMenuManager;
    Ref<ReportMenuManager> reportMenuManager;
    bool isReverse = false;            // the forward/reverse buttons pressed an odd number of times
    Ref<GameObject> stopper;           // the stop marker placed at the target station
    Ref<GameObject> SideButtonParent;  // the side group of cab buttons
    bool cablightcheck = false;        // the cab light is on
    int32_t offHeadLight = 0;          // head-light state 0 (off), 1, 2
    Ref<GameObject> loadingScreenGame;
    Ref<GameObject> loadingScreenGameBg;
    Ref<Text> logtext;                 // "logtext"
    Ref<CheckFrameRate> checkframerate;
    // Signal lamp materials indexed by SignalState (Red, Yellow, Green).
    std::vector<Ref<Material>> signal_mat;
    Ref<Material> lightbeam, lightetxture;
    Ref<Camera> Camera_HUD;

    // The layout rows in the order their bounds are tested.
    static const std::array<AspectLayout, 7>& aspectLayouts();
    // The class of an aspect ratio (width over height).
    static int aspectClassOf(float aspect);

    void Init();
    void MyUpdate();
    void AspectRatioInit();

    void CameraBtnFunc();
    void HornBtnFunc();
    void EmergencyBrakeBtnFunc();
    bool CabinlLightBtnFunc();
    void HeadLightBtnFunc();
    void FwdRevBtnFunc();
    void FwdRevBtnTrainHalt(bool check);

    // Button tints of the light buttons.
    static constexpr Color kTintOn = color32(29, 206, 59, 255);
    static constexpr Color kTintSecond = color32(29, 140, 206, 255);
    static constexpr Color kTintOff = color32(255, 255, 255, 255);

protected:
    void awake() override;

private:
    void showDirectionButtons();
};

// Receives the horn button's press and release (added by Init).
class HornButton : public Component, public PointerDownHandler, public PointerUpHandler {
    VK_COMPONENT(HornButton)
public:
    static void describe(Fields<HornButton>&) {}
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
};

// Horn sources of a train's sound controller; nothing plays them.
class HornManager : public Component {
    VK_COMPONENT(HornManager)
public:
    static void describe(Fields<HornManager>& f) { f.field("hornSounds", &HornManager::hornSounds); }
    std::vector<Ref<AudioSource>> hornSounds;
};

}  // namespace vk
