#pragma once
// The station screen (the screen object of MenuType RouteSelectionMenu), the
// second step of a free drive: the start (FROM) among the route's stations,
// the destination (TO) among the stations reachable from it that share a
// route with it, the stops between them (a panel of toggles, all on at
// first), and the weather and time of day (two picture carousels). "Play"
// writes the journey, weather and time into Game::gameData and opens the
// loading screen.
//
// Kept across visits: "FromRoutes" and "ToRoutes" (list positions), "weather"
// and "time" (carousel values) in the preference store, and the last
// destination's name for the life of the process.

#include <string>
#include <vector>

#include "menus/menu_screen.h"
#include "menus/station_graph_search.h"

namespace vk {

class BottomBar;
class CityClass;
class Routeinfo;
class AssetBundleClass;

class RouteSelectionMenu : public MenuScreen {
    VK_COMPONENT(RouteSelectionMenu)
public:
    static void describe(Fields<RouteSelectionMenu>& f);

    // ---- Authored
    Ref<Dropdown> fromDropDown, toDropDown;
    Ref<GameObject> stopSampleListButton;  // one stop item: child text "Label", child toggle "angle0"
    Ref<GameObject> toggleParent;          // parent of the stop items
    Ref<GameObject> stop;                  // the stop area, shown once the items are built
    Ref<Button> stopButton, close;         // open and close the stop panel
    Ref<GameObject> stopList;              // flips at every opening and closing of the panel
    Ref<GameObject> betweenRoutes;         // the stop panel
    Ref<Text> stoptext;                    // the number of stops
    Ref<Button> weatherPrev, weatherNext, timeprev, timeNext;
    Ref<UiImage> weatherIcon, timeIcon;
    Ref<Text> weatherlabel, timeLabel;
    // One picture per Weather and per TimeOfDay value offered, by value; the
    // loading screen shows entry Game::gameData->weather and ->time.
    std::vector<AssetPath> weatherImages, timeImages;
    // Shown instead of the journey while there is none to choose.
    Ref<Text> noJourney;

    // ---- Kept by the screen
    BottomBar* bottomBar = nullptr;
    Ref<Routeinfo> routeinfo;
    std::vector<CityClass*> fromRoutes;         // the FROM list, parallel to its options
    std::vector<CityClass*> toRoutes;           // stations reachable from the origin
    std::vector<CityClass*> toRoutesAvailable;  // the TO list, parallel to its options
    CityClass* fromObject = nullptr;
    CityClass* toObject = nullptr;
    std::vector<RouteInfoMenu> CityList_Route;  // the last search's paths
    std::vector<Ref<GameObject>> toggleList;    // the stop items in path order
    std::vector<CityClass*> stopStations;       // the station of each stop item
    MenuType previousmenu = MenuType::MainMenu; // where back leads
    std::vector<Ref<AssetBundleClass>> routeDownload;  // emptied with the stop items; nothing fills it
    // The name of the destination chosen last (process lifetime).
    inline static std::string toRoute;

    void DrawScreen() override;
    void ClearScreen() override;
    void BackAction() override { BackButton(0); }

    void Init();
    void BottomBarItems();
    void ButtonArrangement();  // the FROM list
    void Forecasting();
    // m = 1: a FROM entry was chosen; m = 2: a TO entry.
    void DropDown(int m, int unused = 0);
    void Toggle();  // the stop items of the first path
    void DisplayBetweenRoute(int open);
    void WeatherSelection(int step);
    void TimeSelection(int step);
    // Play: refused, with a notice, while there is no journey to hand over.
    void SelectBtn();
    // 1: to the main menu; otherwise to previousmenu.
    void BackButton(int isMenu);
    // -1: the downloads list with routeDownload; otherwise the store.
    void DownloadBtn(int k);

    // The stop items whose toggle "angle0" is on.
    int stopsOn() const;
    // There is an origin and a destination to hand over.
    bool hasJourney() const { return fromObject && toObject; }

    // What the screen falls back on without pictures: the four values of
    // each enumeration before None.
    static constexpr int kWeatherValues = 4;
    static constexpr int kTimeValues = 4;
    static constexpr const char* kNoFrom = "No station of this route is installed: get the route in the store.";
    static constexpr const char* kNoTo = "No destination can be reached from this station.";

private:
    void carousel(int step, const char* key, const std::vector<AssetPath>& images, UiImage* icon, Text* label,
                  bool weather);
    void showJourneyState();
    std::string graphFault_;  // the last refused graph's notice, empty when it is sound
};

// A station node's shown name: its object name with "_" as a blank.
std::string stationDisplayName(const CityClass& c);

}  // namespace vk
