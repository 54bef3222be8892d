/*
 * Binds GameData's members to their data keys, registers the component, and supplies the reader
 * for the nested Train record behind its "train" field.
 */
#include "content/game_data.h"

#include "content/catalogue.h"

namespace vk {

void GameData::describe(Fields<GameData>& f) {
    f.field("train", &GameData::train)
        .field("route", &GameData::route)
        .field("time", &GameData::time)
        .field("weather", &GameData::weather)
        .field("stationId", &GameData::stationId)
        .field("Experience_Type", &GameData::Experience_Type)
        .field("chapterLevel_Object", &GameData::chapterLevel_Object)
        .field("completionState", &GameData::completionState);
}

namespace detail {
// Both readers write straight into the caller's Train, each through the codec of its member's
// type, and pass on the same load context.
void Codec<Train>::read(Train& d, const nlohmann::json& v, LoadContext& c) {
    readRecord(v, c,
               {{"ID", [&](const nlohmann::json& x) { Codec<int32_t>::read(d.ID, x, c); }},
                {"name", [&](const nlohmann::json& x) { Codec<std::string>::read(d.name, x, c); }}});
}
}  // namespace detail

VK_REGISTER_COMPONENT(GameData)

}  // namespace vk
