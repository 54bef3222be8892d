#pragma once
// The selected run, a component on the process-wide object "GameData"
// (reached as Game::gameData). So far the fields the game scene and the
// trains read; the career fields come with the career screens.

#include <string>
#include <vector>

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
};

}  // namespace vk
