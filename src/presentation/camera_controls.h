#pragma once
// The camera rig of a run. So far only what the trains and the cab buttons
// rely on: Init finds the player's train container and its engine's lights,
// and counts the enabled views; the numbered views, the station camera and
// the look-around come with the cameras.

#include <array>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class TrackItem;

class CameraControls : public Component {
    VK_COMPONENT(CameraControls)
public:
    static void describe(Fields<CameraControls>&) {}

    static constexpr int kViews = 14;

    // The player's train container "trainPlayer" (the parent of "player");
    // none before Init.
    Ref<GameObject> train_player;
    inline static Ref<GameObject> cabinLight;
    inline static Ref<GameObject> headLight;
    inline static Ref<GameObject> ultralightBeam;
    inline static int cameraEnabledCount = 0;
    std::array<bool, kViews> isCameraEnabled{};
    int CamCount = 0;

    // Binds the player's train: the container, the engine model's (its first
    // child's) "cabinlight", "headlight" and "UltralightBeam", with the cab
    // and head lights switched off; counts the views enabled by the
    // preferences "camera0".."camera13" (enabled when absent). Returns false,
    // logged as an error, when there is no player's train yet.
    bool Init();
    // Moves to the next enabled numbered view after the current one (from
    // the first after the last). Until the cameras are built only CamCount
    // follows; no camera moves.
    void NextCamera();
    static constexpr int kNumberedViews = 12;

    // Puts the main camera into numbered view `view` (0 to 11) and stores it
    // in "lastCameraAngle". Until the cameras are built only CamCount and the
    // preference follow.
    void CameraScripts(int view);
    // The station view around the player's train at a stop (begun by the
    // player's train; the station is not used). In the Chennai_Port
    // experience it queues message 49; at a career run's first stop it shows
    // the career box and hides it 12 s later. The view itself comes with the
    // cameras.
    Co StationCamera(TrackItem* station, bool firsttime);
    // Waits 12 s, hides the career box and shows the route-found bar.
    Co CareerScenarioDBHide();
    static constexpr float kCareerBoxSeconds = 12;
};

}  // namespace vk
