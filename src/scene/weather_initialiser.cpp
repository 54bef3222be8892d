/*
 * Initialize counts its calls and logs the run's time of day and weather by name; without a run
 * record it only counts.
 */
#include "scene/weather_initialiser.h"

#include <string>

#include "content/game_data.h"
#include "platform/core/log.h"
#include "scene/game.h"

namespace vk {

void WeatherInitialiser::Initialize() {
    ++initialised;
    if (GameData* gd = Game::gameData.get())
        log::info("time of day " + std::string(enumName(gd->time)) + ", weather " + std::string(enumName(gd->weather)));
}

VK_REGISTER_COMPONENT(WeatherInitialiser)

}  // namespace vk
