#pragma once
// Play-now (the screen object of MenuType Playnow): one press draws a whole
// run. It shows nothing of its own: the main menu draws it and, when it has
// chosen a run, the loading screen. The draws come from the world's seeded
// source in a fixed order (start, destination, the skipped-stop draw and its
// inner index, time, weather), so a seed repeats the run.

#include <string>
#include <vector>

#include "menus/menu_screen.h"
#include "menus/station_graph_search.h"

namespace vk {

class CityClass;
class Routeinfo;

class PlayNow : public MenuScreen {
    VK_COMPONENT(PlayNow)
public:
    static void describe(Fields<PlayNow>&) {}

    Ref<Routeinfo> routeinfo;
    std::vector<CityClass*> fromRoutes;  // the start candidates
    std::vector<CityClass*> toRoutes;    // stations reachable from the start
    CityClass* fromObject = nullptr;
    CityClass* toObject = nullptr;
    std::vector<RouteInfoMainMenu> CityList_Route;

    // Set by DrawScreen when it wrote a run into Game::gameData; clear when
    // it could not (the player was told why and the record is untouched),
    // in which case the caller stays on the main menu.
    bool runChosen = false;
    // Why the last press chose no run (empty when it did).
    std::string refusal;

    // Makes the whole random choice.
    void DrawScreen() override;
    // Forgets the catalogue info, the two stations and both lists.
    void ClearScrean();
    void ClearScreen() override {}

    // The start candidates of the station graph: selectable stations whose
    // route labels name a built-in route or a stored downloadable one; sets
    // their isAvailable. Shared with nothing else: the station screen has
    // its own rule.
    void FromToRoutes();

    static constexpr const char* kNoStart = "No station to start from: the routes are not installed.";
    static constexpr const char* kNoDestination = "No destination can be reached from the drawn station.";
    static constexpr const char* kNoEngine = "The engine of this route is not installed.";
    static constexpr const char* kNoCatalogue = "The catalogue is not loaded yet.";
};

// Tells the player something in the menus: a toast where a toast service is
// installed, and the log either way.
void menuNotice(World& world, const std::string& text);

}  // namespace vk
