#pragma once
// The registry of a driving run, and the component that starts it.
//
// The class-wide fields are the one place where every subsystem finds the
// run handed over by the menus, the running game scene's services, the
// player's train and the AI trains, and the run's progress from station to
// station. They live as long as the process: a scene switch never resets
// them; each game scene's start writes again what is written per run, and
// a reference into a destroyed scene reads none.
//
// The component sits on the game script object (template "GameScript") that
// the scene's bootstrap makes. Its start sequence applies time of day and
// weather, rebuilds the AI spawn stations, waits for the network and its
// platforms and spawns the player's train (SpawnPlayer), which spawns the AI
// trains (SpawnEnemy); its per-frame update drives the head-up input.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/run_types.h"

namespace vk {

class AssetBundleClass;
class ChapterExperience;
class ChapterExperienceMechanism;
class CityClass;
class CrashManager;
class GameData;
class InputController;
class MessagingSystem;
class PathFinder;
class PeopleManager;
class PeopleNew;
class PlayerTrainManager;
class RenderCamScript;
class Text;
class TextMesh;
class TierData;
class TrackItem;
class TrackSet;
class TrackSetData;
class TrainManager;
class WeatherInitialiser;
class World;
struct DownloadResultDataNew;

class Game : public Component {
    VK_COMPONENT(Game)
public:
    static void describe(Fields<Game>& f);

    // ---- Handed over by the menus

    // The selected run (the process-wide "GameData", or a career sub-level's record).
    inline static Ref<GameData> gameData;
    // How the run was chosen; only playnow and career_mode are ever assigned.
    inline static GameMode gamemode = GameMode::playnow;
    // A career sub-level is being played.
    inline static bool chapteravailable = false;
    // The selected career chapter (city) index, and a reserved level index.
    inline static int32_t chapter = 0;
    inline static int32_t chapter_Level = 0;
    // The train builder (the process-wide "TrainManager").
    inline static Ref<TrainManager> trainManager;
    // The menu canvas; nothing in a run reads it.
    inline static Ref<GameObject> mainCanvas;
    // The route's AI spawn stations, rebuilt by every start (the menus' values are never used).
    inline static std::vector<Ref<CityClass>> AI_Stations;

    // ---- The scene's services, written by the bootstrap

    inline static Ref<GameObject> GameScene;
    inline static Ref<TierData> tierData;
    inline static Ref<TrackSet> trackSet;
    inline static Ref<TrackSetData> trackSetData;
    inline static Ref<InputController> inputController;
    // The head-up read-outs ("MessagingSystem" of the head-up display).
    inline static Ref<MessagingSystem> messagingSystem;
    // The waiting-train inset rig (template "RenderTrainCam"), its target and caption.
    inline static Ref<GameObject> RenderTrainCamParent;
    inline static Ref<GameObject> RenderCamTarget;
    inline static Ref<TextMesh> RenderCamText;
    inline static Ref<RenderCamScript> renderCamScript;
    // The in-coach passenger filler.
    inline static Ref<PeopleNew> peopleManagerNew;
    // The scene's crash effect, made from the template "CrashManager".
    inline static Ref<CrashManager> crashManager;
    // Career runs only: the chapter's run-time logic.
    inline static Ref<ChapterExperienceMechanism> experience;

    // ---- Written by the start sequence and the spawning

    inline static Ref<WeatherInitialiser> weatherInitialiser;
    inline static ExperiencesType experience_type = ExperiencesType::None;
    inline static Ref<ChapterExperience> CareerLevel;
    // Divisor of the speed limits: 2 halves every limit (a career stretch).
    inline static int32_t chapterSpeedLimitChanges = 0;
    // Index into gameData->stationId of the station the player heads for.
    inline static int32_t next_station_index = 0;
    // Ids drawn per kind; no lists until the first start makes them.
    inline static std::array<std::optional<std::vector<int32_t>>, 2> usedIDs{};
    inline static int32_t uniqueID = 0;
    // The run's trains all exist; path finders start their timers once set.
    inline static bool isInitialised = false;
    // The platform-reachability search, published once the network is bound.
    inline static Ref<PathFinder> pathfinder;
    // The platform passengers; only above graphics level 0.
    inline static Ref<PeopleManager> peopleManager;
    inline static float masterVolume = 0;
    // The player's engine entry in the catalogue.
    inline static Ref<AssetBundleClass> engine_bundle;
    // The number of cars of the player's train.
    inline static int32_t compartment_count = 0;
    // The platform the player's train stands at or last stood at, and the one it heads for.
    inline static Ref<TrackItem> currentStation;
    inline static Ref<TrackItem> target_station;
    inline static int32_t total_target_stations = 0;
    // The player's front point (named "player") and its supervisor.
    inline static Ref<GameObject> player;
    inline static Ref<PlayerTrainManager> playerTrainManager;
    // Work field of the AI spawning, and every AI engine built in this process.
    inline static Ref<GameObject> tempAI;
    inline static std::vector<Ref<GameObject>> AITrains;

    // ---- Written by the player's train

    // The waiting-train caption (the pause menu's no-path message text).
    inline static Ref<Text> camTargetCount;

    // ---- Instance fields: the spawning's working data

    static const std::vector<std::string>& defaultTrainNames();
    std::vector<std::string> trainName = defaultTrainNames();
    std::vector<Ref<TrackItem>> stations_list;
    Ref<GameObject> engine_model, coach_model, engine_power;
    int32_t q = 0;
    int32_t row = 0;
    std::vector<Ref<GameObject>> expressclassList;
    std::vector<Ref<GameObject>> expressclassListFilter;
    std::vector<Ref<GameObject>> localclassListFilter;
    Ref<TrackItem> next_station_public;

    // ---- Operations

    Co SpawnPlayer();
    Co SpawnEnemy();
    void OnDownloadComplete(const DownloadResultDataNew& result);
    void OnDownloadComplete_AI(const DownloadResultDataNew& result);
    // Draws an id of `type` not drawn before in this run into uniqueID.
    void getUniqueID(int type, int length);
    std::vector<Ref<TrackItem>> PlatformSelection_Player() const;
    void SoundInit();

    // Why the run cannot start, when it cannot (empty while it can). A run
    // that cannot start is taken back to the menu scene through the loading
    // panel with a notice, never left waiting behind the panel.
    inline static std::string startFailure;
    // Gives the run up: the error line, an on-screen notice and the way back
    // to the menu scene through the loading panel (once per run).
    static void failRun(World& world, const std::string& why);

    // The seconds an engine load from a stored bundle may take before the
    // run is given up.
    static constexpr float kEngineLoadSeconds = 30.0f;

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    Co startSequence_();
    // The engine's three parts from a loaded or built-in engine template.
    bool takeEngineParts(const GameObject& engineTemplate, bool ai, bool express);
    // Starts loading the engine of `descriptor`; false with startFailure set
    // when it can be neither instantiated nor loaded.
    bool loadEngine(AssetBundleClass& descriptor, bool ai, bool express);
    Co waitForEngine(const char* whose);
    void fail(const std::string& why);

    uint64_t engineSubscription_ = 0;
    Ref<AssetBundleClass> pendingAiEngine_;
    bool engineLoadFailed_ = false;
    bool aiExpressModels_ = true;
};

}  // namespace vk
