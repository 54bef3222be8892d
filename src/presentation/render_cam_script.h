#pragma once
// The inset view of the train the player waits for, on the root of the
// template "RenderTrainCam" (Game::renderCamScript). Every 2 s it decides
// whether the player's train stands waiting for another train (the path
// finder's dependantTrain, with a red signal near ahead or no path), follows
// the chain of trains that train waits for to its end and shows the last
// one in a framed inset camera over the driving view, from above ("aerial")
// or from its roof ("cabin", onboard), with the caption "waiting for " and
// the train's name. While the inset is open the driving controls are
// hidden. Taps on the inset's switch and minimise pieces are found by a ray
// from the inset camera; a restore button brings a minimised inset back.
//
// States: idle -> opening (controls hidden at the check) -> open 1.5 s
// later (aerial view of the chain's last train) <-> minimised; a check that
// no longer finds the player waiting closes it 1.5 s later.

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/media/physics.h"
#include "platform/media/ui.h"

namespace vk {

class Camera;
class SmoothFollow;

enum class RenderCamView : int32_t { aerial = 0, cabin = 1 };

class RenderCamScript : public Component {
    VK_COMPONENT(RenderCamScript)
public:
    static void describe(Fields<RenderCamScript>& f) {
        f.field("rendercam", &RenderCamScript::rendercam)
            .field("RenderCamButton", &RenderCamScript::RenderCamButton)
            .field("RenderCam_Btn", &RenderCamScript::RenderCam_Btn);
    }

    static constexpr float kCheckSeconds = 2;      // the waiting check's period
    static constexpr float kShowDelay = 1.5f;      // opening and closing lag
    static constexpr float kRedSignalRange = 300;  // a red signal counts below this path distance
    static constexpr int kFlightSteps = 25;        // marker frames per leg
    static constexpr float kFlightRise = 130;      // the marker's arc above the targets
    // The frames of the two views: the frame pieces' depth and the field of view.
    static constexpr float kAerialFrameZ = 4.063f, kAerialFov = 20;
    static constexpr float kCabinFrameZ = 1.59f, kCabinFov = 48;

    // The inset camera's object, "Camera" (camera, follow behaviour, frame
    // pieces "Right", "Left", "renderBottom", "renderTop"); active while
    // the inset is shown.
    Ref<GameObject> rendercam;
    Ref<GameObject> RenderCamButton;  // the restore control, shown while minimised
    Ref<Button> RenderCam_Btn;        // its button
    RenderCamView view_state = RenderCamView::aerial;
    bool isRenderCamActive = false;   // the inset is open (read by the network and the player's train)
    bool isRunning = false;           // the start-up sequence has finished
    Ref<GameObject> previousTarget, currentTarget;  // an AI train's engine point, or this root for none
    std::vector<Ref<GameObject>> dependantTrainsList;  // the chain the player waits for, in order
    Ray r{};                          // the last tap's ray
    RaycastHit hitinfo{};             // and what it hit

    void RenderCamInit();
    void CamFrameSet(float zPosition, float fieldOfView);
    Co RenderCamCoroutine();
    // One waiting check (what the coroutine does every 2 s).
    void waitingCheck();
    Co SetTarget(GameObject* mytarget, bool on_or_off);
    Co RenderCamDraw(bool isDraw);
    void RenderCamRefresh(RenderCamView viewState);
    void RenderCamButtonSwitch();
    void Rendercam_btns();
    // The per-frame step: the watched train kept shown, taps on the inset.
    void frameStep();

    // The player's train counts as waiting: stopped, with a train it waits
    // for, and no path or a red signal near ahead on it.
    static bool playerWaiting();
    Camera* insetCamera() const;
    SmoothFollow* insetFollow() const;

protected:
    void start() override;
    void update() override { frameStep(); }

private:
    Co startUp();
    void attachMarker(GameObject* to);
    bool closing_ = false;  // a closing SetTarget is waiting out its 1.5 s
};

}  // namespace vk

VK_ENUM_NAMES(vk::RenderCamView, {vk::RenderCamView::aerial, "aerial"}, {vk::RenderCamView::cabin, "cabin"})
