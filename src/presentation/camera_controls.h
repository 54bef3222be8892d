#pragma once
// The camera rig of a run, on the head-up display's object "CameraControls"
// (InputController::cameracontrols). It puts the main camera into one of the
// twelve numbered views of the player's train (0 and 1 in the cab, 2, 3 and
// 5 following the engine or the last car, 4 at the signal ahead, 6 orbiting
// the train, 7 to 11 at and inside the coaches), cycles through the views the
// player enabled when the camera button is pressed, pinch-zooms the two cab
// views, swings into an orbit around the train at every stop and, in a
// career run, switches to a passenger view at the first stop with the
// experience's box and announcement. Because it decides what is seen it
// also decides which car bodies and interiors are drawn and how loud the
// passenger voices inside car 2 are.
//
// It does not move the camera from frame to frame itself: the main camera
// (template "Assets/Main Camera") carries the follow and look-at behaviours
// and the look-around and orbit (CamRotate, MouseOrbit), which the rig
// switches on, off and tunes per view.
//
// Views of a train with fewer cars than a view needs (an engine alone, or
// fewer than three coaches) find no anchor: the miss is logged once per
// anchor and the camera stays where it was.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/run_types.h"

namespace vk {

class AudioSource;
class Camera;
class CamRotate;
class MouseOrbit;
class Preferences;
class SmoothFollow;
class SmoothLookAt;
class TrackItem;

enum class SignalAssign : int32_t { NoSignalAssigned = 0, SignalAssigned = 1, NextSignalFound = 2 };

class CameraControls : public Component {
    VK_COMPONENT(CameraControls)
public:
    static void describe(Fields<CameraControls>& f) { f.field("perspectiveZoomSpeed", &CameraControls::perspectiveZoomSpeed); }

    // View flags: views 0 to kViews - 3 exist, keys "camera0" to
    // "camera<kViews - 2>" are read (key 12 counts though no view 12 exists),
    // the last flag is always off.
    static constexpr int kViews = 14;
    static constexpr int kNumberedViews = kViews - 2;  // the cycle wraps here
    static constexpr int kLastView = kViews - 3;
    static_assert(kLastView == 11, "the views are numbered 0 to 11");

    // ---- Per run
    Ref<Camera> mainCamera;       // set by Init and by the station camera
    int totalCams = kViews;
    int CamCount = -1;            // the current view; -1 before the first
    int prevCamCount = -1;        // the view NextCamera started from
    std::array<bool, kViews> isCameraEnabled{};
    // The player's train container "trainPlayer" (the parent of "player");
    // none before Init. Its first child is the engine model.
    Ref<GameObject> train_player;
    SignalAssign assign = SignalAssign::NoSignalAssigned;
    bool signalenabled = false;         // view 4 survived the start rules
    bool careerCameraChanged = false;   // a career switch is being applied
    float perspectiveZoomSpeed = 0.3f;  // field of view degrees per pixel of pinch
    Ref<GameObject> soundAtWindow;      // the passenger voices ("People/Sound")
    std::vector<Ref<AudioSource>> male_Female_Voice_1;  // its sources; 0 to 2 are used
    std::vector<Ref<GameObject>> Interior_Dispensible, Interior_Essential;  // per car, route 0

    // ---- Class-wide, shared with the cab buttons
    inline static Ref<GameObject> player_engine;   // "player"
    inline static Ref<GameObject> headLight;
    inline static Ref<GameObject> cabinLight;
    inline static Ref<GameObject> ultralightBeam;
    inline static Ref<GameObject> cabin;           // "TrainCabin"
    inline static Vec3 originalLightPos{};         // the head light's local position at Init
    inline static Ref<TrackItem> prev_signal, current_signal;
    inline static int cameraEnabledCount = 0;      // the camera button acts from 3

    // Pinch limits of the two cab views.
    static constexpr float kCabFovMin = 15, kCabFovMax = 50;
    static constexpr float kFrontFovMin = 30, kFrontFovMax = 60;
    static constexpr float kCareerBoxSeconds = 12;

    // The run's set-up, once the player's train exists: the passenger
    // voices, the train's lights, the night lights and the enabled views.
    // Failures are logged at error level and end it where they happened.
    void Init();
    // The next enabled view after the current one, applied. When no other
    // view can be chosen it goes once round and stays.
    void NextCamera();
    // Puts the main camera into view `camnumber` and, unless a career switch
    // is being applied, stores it in "lastCameraAngle" (only when it
    // differs: the player's train calls this every frame while the inset is
    // open and a limit board is due). A number outside 0 to 11 gets the
    // common steps only.
    void CameraScripts(int camnumber);
    // Every car's body shown, the interiors of cars 1 and 2 hidden.
    void CompartmentsOn();
    // Every car's body hidden except car `coachID` (-1: none); that car's
    // interior shown instead, except for cars 0 and 7, whose bodies stay.
    void compartmentHide(int coachID);
    // Keeps the camera at the signal the train last approached, jumping to
    // the next one once the train is nearer to it.
    void SignalCamera();
    // Two touches down in view 0 or 1: the field of view follows the pinch.
    void pinchZoom();
    // The station orbit (begun at every stop; the station is not used); at
    // a career run's first stop the scenario box and the passenger view.
    Co StationCamera(TrackItem* cameraStation, bool firstime);
    // Hides the career box 12 s later and shows the route-found bar.
    Co CareerScenarioDBHide();
    // Car k's interior parts (route 0), essential ones on and optional off
    // when `essential`; nothing calls it.
    void CoachInterior_Exterior(int k, bool Both, bool essential);

    // The first-run defaults of the view keys ("camera0" to "camera14" at 1)
    // where a key is absent: a run started without the menus (`--run`)
    // still has its views.
    static void writeDefaultViewKeys(Preferences& prefs);

    // The experience that counts for this run: career runs only. A free run
    // after a career run must not keep acting on the old experience.
    static ExperiencesType runExperience();

    // The anchor of view `view` on `owner` ("campos<view>"), logged once when
    // missing; nullptr then.
    GameObject* anchor(GameObject* owner, int view);
    GameObject* anchorNamed(GameObject* owner, const std::string& name);
    // Car `i` of the player's train (coachlist), nullptr when there is none.
    GameObject* car(int i) const;
    GameObject* engineModel() const;

protected:
    void update() override;

private:
    void behavioursOff();
    void place(GameObject* anchor, bool keepPose = false);
    void voices(float x);
    void setVoice(size_t i, float v);
    void announce(int view);
    void moveToSignal(TrackItem* signal);
    std::set<std::string> missing_;  // anchors already logged as missing
};

}  // namespace vk

VK_ENUM_NAMES(vk::SignalAssign, {vk::SignalAssign::NoSignalAssigned, "NoSignalAssigned"},
              {vk::SignalAssign::SignalAssigned, "SignalAssigned"}, {vk::SignalAssign::NextSignalFound, "NextSignalFound"})
