#pragma once
// The selection of a run, a component on the process-wide object "GameData"
// (reached as Game::gameData). Every career sub-level is a GameData too,
// authored in its chapter template; a career start puts the chosen one in
// place of Game::gameData.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "shared/run_types.h"

namespace vk {

// The chosen train.
struct Train {
    int32_t ID = 0;    // the engine's catalogue asset id
    std::string name;  // the engine's display name
};

class GameData : public Component {
    VK_COMPONENT(GameData)
public:
    static void describe(Fields<GameData>& f);

    Train train;
    Route route = Route::Mumbai;
    TimeOfDay time = TimeOfDay::Morning;
    Weather weather = Weather::Clear;
    // The journey: the start first, the destination last, the stops between in order.
    std::vector<StationEnum> stationId;
    ExperiencesType Experience_Type = ExperiencesType::None;
    // The career chapter template (its ChapterData lists the experiences).
    Ref<GameObject> chapterLevel_Object;
    CompletionState completionState = CompletionState::Playable;
};

namespace detail {
// A Train in data: {"ID": 2, "name": "Chennai EMU"}.
template <>
struct Codec<Train> {
    static void read(Train& d, const nlohmann::json& v, LoadContext& c);
    static void copy(const Train& s, Train& d, const std::function<Object*(Object*)>&) { d = s; }
};
}  // namespace detail

}  // namespace vk
