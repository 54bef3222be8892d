#include "content/game_data.h"

namespace vk {

void GameData::describe(Fields<GameData>& f) {
    f.field("route", &GameData::route)
        .field("time", &GameData::time)
        .field("weather", &GameData::weather)
        .field("stationId", &GameData::stationId);
}

VK_REGISTER_COMPONENT(GameData)

}  // namespace vk
