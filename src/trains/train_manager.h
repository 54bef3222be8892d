#pragma once
// The train builder (on the process-wide object "TrainManager", reached as
// Game::trainManager) and the records it reads on car models and
// composition templates.
//
// A built train: the front point ("Engine and Compartments/EnginePoint":
// TrainController, Train item, walker, and from its start a path finder), the
// engine's rear point and one point per coach ("Engine and
// Compartments/CompartmentPoint", coach points named "compartment1",
// "compartment2", ...), chained through connected_items[1]; each car model
// carries a PhysicalPosition between its two points.

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "shared/track_types.h"
#include "track/track_item.h"

namespace vk {

class TrackSet;
class LevelItem;

// On every car model, engine models included.
class TrainLength : public Component {
    VK_COMPONENT(TrainLength)
public:
    static void describe(Fields<TrainLength>& f);
    float length = 0;  // along the track, scene units (authored)
    int32_t category = 0;
    float wheel_pos1 = 0;  // written by the builder: 0.1 × length
    float wheel_pos2 = 0;  // written by the builder: 0.9 × length
    float offset = 0;      // written by the builder: wheel_pos1
    CoachModel CoachType = CoachModel::Enginemodel;
};

// On a composition template (the coach model of an engine).
class CoachData : public Component {
    VK_COMPONENT(CoachData)
public:
    static void describe(Fields<CoachData>& f);
    std::vector<int32_t> percentage;
    // Only its length matters: empty makes every coach point's type Mail.
    std::vector<CoachModel> coachmodel;
    // The car templates of the train, from the engine backward.
    std::vector<Ref<GameObject>> TrainOrder;
};

// Display data of engine and coach templates.
class TrainData : public Component {
    VK_COMPONENT(TrainData)
public:
    static void describe(Fields<TrainData>& f);
    int32_t id = 0;
    int32_t tier = 0;
    AssetPath TrainImage;
    bool isLocked = false;
    bool isDownloaded = false;
    std::string speedValue, powerValue, serviceValue, operatorValue, nameValue;
    int32_t maxspeed = 0;
};

class TrainManagerTemp : public Component {
    VK_COMPONENT(TrainManagerTemp)
public:
    static void describe(Fields<TrainManagerTemp>& f);
    std::vector<Ref<GameObject>> EngineList;
    std::vector<Ref<GameObject>> CompartmentList;
    std::vector<GameObject*> GetEngines(int tier) const;
    std::vector<GameObject*> GetCompartments(int tier) const;
};

// A build that cannot be made (missing engine fitting or template, a
// platform without its spline); thrown before anything of the train exists.
class TrainBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TrainManager : public Component {
    VK_COMPONENT(TrainManager)
public:
    static void describe(Fields<TrainManager>& f);

    static constexpr const char* kEnginePoint = "Engine and Compartments/EnginePoint";
    static constexpr const char* kCompartmentPoint = "Engine and Compartments/CompartmentPoint";
    // The engine model's fittings that every build looks up.
    static constexpr const char* kFittings[4] = {"cabinlight", "headlight", "outviewlight", "UltralightBeam"};
    // How far beyond the platform item the front point stands.
    static constexpr float kFrontOffset = 2.0f;

    std::vector<float> value_difference;        // spacings recorded by the latest reversal
    std::vector<Ref<GameObject>> coachlength;   // car templates of the latest build
    inline static Ref<TrackSet> trackSet;       // not used
    inline static Ref<LevelItem> lvl_item;      // not used
    inline static Ref<TrackItem> selectStation; // not used
    std::vector<Ref<TrackItem>> position;       // car points of the train being reversed
    bool isEngineonly = false;                  // authored; handed on by the player's spawning
    bool doubleEngineOnly = false;              // authored; handed on by the player's spawning
    std::vector<Ref<GameObject>> num_car;       // car models of the latest build, in order
    inline static Ref<GameObject> last_compart; // last car model of the latest build

    // Builds a train standing at platform item `tempstation` and returns its
    // front point (at the scene root; the caller puts it under
    // `train_parents`). `coachModel` (a copy of the composition template) is
    // destroyed. Throws TrainBuildError when the train cannot be built; then
    // nothing has been made. `isPlayer` is not used.
    GameObject& indianTrainGeneratingOnpoint(TrackItem& tempstation, GameObject& train_parents,
                                             GameObject& engine_model, GameObject& coachModel,
                                             GameObject& engine_power, bool isPlayer);
    // Reverses the standing train whose front point's item is `t` in place.
    void SwappingTrainOnepoint(TrackItem& t);
    // Walks the chain from `t`, recording spacings and car points; returns
    // the last point (`t` without cars), nullptr for a fixed item.
    TrackItem* FindlastItem(TrackItem& t);
    // Trigger boxes and frozen bodies on the two objects; nothing calls it.
    void AddCrashCollider(GameObject& player, GameObject& total_car);
};

}  // namespace vk
