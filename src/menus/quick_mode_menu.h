#pragma once
// The quick mode screen: a time of day and a weather picked from two rows
// of buttons, then a run begins with the rest of the selected-run record as
// the last selection left it. No screen opens it; it is shown through its
// own DrawScreen. Its choices persist under "gamedata_time" and
// "gamedata_weather".

#include <vector>

#include "menus/menu_screen.h"

namespace vk {

class BottomBar;

class QuickModeMenu : public MenuScreen {
    VK_COMPONENT(QuickModeMenu)
public:
    static void describe(Fields<QuickModeMenu>& f);

    // ---- Authored: button i stands for TimeOfDay (Weather) value i; a time
    // button has a child text "text".
    std::vector<Ref<GameObject>> time_btns;
    std::vector<Ref<GameObject>> weather_btns;
    // Shown while the record holds no journey to begin.
    Ref<Text> noJourney;

    // ---- Kept by the screen
    BottomBar* bottomBar = nullptr;
    int timeValue = 0;
    int weatherValue = 0;
    int currentBtn = 0;  // 1 once the keyboard key A opened the store

    void DrawScreen() override;
    // The same without showing the screen's object (nothing calls it).
    void Init();
    void ClearScreen() override;
    void BackAction() override { BackButton(); }

    void SelectTime(int i);
    void SelectWeather(int i);
    // Refused, with a notice, while Game::gameData holds no journey.
    void BeginBtn();
    void BackButton();
    void RouteDownload();

    static constexpr const char* kNoJourney = "Choose a journey first: no start and destination are set.";

protected:
    void update() override;

private:
    void TimeWeatherInit();
};

}  // namespace vk
