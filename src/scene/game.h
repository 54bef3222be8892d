#pragma once
// The registry of a driving run. Only the class-wide fields that the track
// network reads are here so far; the run's start-up and spawning come with
// the game scene.

#include <cstdint>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "shared/run_types.h"

namespace vk {

class ChapterExperienceMechanism;
class CrashManager;
class GameData;
class InputController;
class MessagingSystem;
class PathFinder;
class PeopleManager;
class PlayerTrainManager;
class RenderCamScript;
class Text;
class TextMesh;
class TrackItem;
class TrainManager;

class Game : public Component {
    VK_COMPONENT(Game)
public:
    static void describe(Fields<Game>&) {}

    // The run's trains all exist; path finders start their timers once set.
    inline static bool isInitialised = false;
    // The platform-reachability search, published once the network is bound.
    inline static Ref<PathFinder> pathfinder;
    inline static Ref<InputController> inputController;
    inline static Ref<RenderCamScript> renderCamScript;
    // The waiting-train inset rig (template "RenderTrainCam"), whose child
    // "Camera" the head-up layout gives its viewport.
    inline static Ref<GameObject> RenderTrainCamParent;
    // The selected run (the process-wide "GameData").
    inline static Ref<GameData> gameData;
    // The train builder (the process-wide "TrainManager").
    inline static Ref<TrainManager> trainManager;
    // The player's front point (its object is named "player"); none before it is built.
    inline static Ref<GameObject> player;
    // The scene's crash effect, made from the template "CrashManager".
    inline static Ref<CrashManager> crashManager;

    // How the run was chosen, and whether a career sub-level is played.
    inline static GameMode gamemode = GameMode::playnow;
    inline static bool chapteravailable = false;
    // The supervisor of the player's run, on "player"; none before it is built.
    inline static Ref<PlayerTrainManager> playerTrainManager;
    // The head-up read-outs ("MessagingSystem" of the head-up display).
    inline static Ref<MessagingSystem> messagingSystem;
    // The platform passengers; only above graphics level 0.
    inline static Ref<PeopleManager> peopleManager;
    // Career runs only: the chapter's run-time logic and experience.
    inline static Ref<ChapterExperienceMechanism> experience;
    inline static ExperiencesType experience_type = ExperiencesType::None;
    // The platform the player's train heads for, and the one it stands at
    // or last stood at.
    inline static Ref<TrackItem> target_station;
    inline static Ref<TrackItem> currentStation;
    // Index into gameData->stationId of the station the player heads for.
    inline static int32_t next_station_index = 0;
    inline static int32_t total_target_stations = 0;
    // Divisor of the speed limits: 2 halves every limit (a career stretch).
    inline static int32_t chapterSpeedLimitChanges = 0;
    // The number of cars of the player's train.
    inline static int32_t compartment_count = 0;
    // The waiting-train caption (the pause menu's no-path message text).
    inline static Ref<Text> camTargetCount;
    // The inset rig's marker "Camera/RenderCamTarget" (moved under each
    // watched train) and its 3D label "Camera/renderTop/RenderCamText".
    inline static Ref<GameObject> RenderCamTarget;
    inline static Ref<TextMesh> RenderCamText;
};

}  // namespace vk
