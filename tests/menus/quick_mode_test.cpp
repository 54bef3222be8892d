// The quick mode screen on the real menu scene: the stored choices, the
// highlights, the hand-over of time and weather only, and Begin refused
// while the record holds no journey.

#include <gtest/gtest.h>

#include "menus/menu_bars.h"
#include "menus/quick_mode_menu.h"
#include "menus/screen_helpers.h"
#include "screens_fixture.h"

namespace vk {
namespace {

using test::ScreensWorld;

QuickModeMenu& quick(ScreensWorld& m) {
    for (auto& root : m.world().activeScene().roots())
        if (auto* q = root->getComponentInChildren<QuickModeMenu>(true)) return *q;
    throw std::runtime_error("no quick mode screen");
}

Color timeColour(QuickModeMenu& q, size_t i) {
    return q.time_btns[i]->findChild("text")->getComponent<Text>()->colorValue();
}

TEST(QuickMode, StoredChoicesHighlightsAndTheHandOver) {
    ScreensWorld m;
    m.start();
    QuickModeMenu& q = quick(m);
    q.DrawScreen();
    EXPECT_TRUE(q.gameObject().activeSelf());
    EXPECT_EQ(timeColour(q, 0), colorBytes(255, 214, 90));
    EXPECT_EQ(timeColour(q, 1), Color::white());
    EXPECT_EQ(q.weather_btns[0]->getComponent<UiImage>()->colorValue(), colorBytes(255, 214, 90));
    EXPECT_EQ(MenuScreen::bottomBar()->select->findChild("select")->getComponent<Text>()->value(), "Begin");
    q.SelectTime(2);
    q.SelectWeather(3);
    q.ClearScreen();
    q.DrawScreen();
    EXPECT_EQ(q.timeValue, 2);
    EXPECT_EQ(timeColour(q, 2), colorBytes(255, 214, 90));
    EXPECT_EQ(timeColour(q, 0), Color::white());

    // No journey yet: Begin is refused and nothing is written.
    q.BeginBtn();
    EXPECT_TRUE(m.told(QuickModeMenu::kNoJourney));
    EXPECT_EQ(m.record().time, TimeOfDay::Morning);
    EXPECT_TRUE(q.gameObject().activeSelf());

    m.record().stationId = {StationEnum::Dadar, StationEnum::Thane};
    m.record().route = Route::Mumbai;
    q.BeginBtn();
    EXPECT_EQ(m.record().time, TimeOfDay::Evening);
    EXPECT_EQ(m.record().weather, Weather::Fog);
    EXPECT_EQ(m.record().stationId.size(), 2u);
    EXPECT_EQ(m.switcher().currentMenu, MenuType::LoadingScreen);
}

TEST(QuickMode, StoredValuesBeyondTheButtonsComeBackWithinThem) {
    ScreensWorld m;
    m.prefs().setInt("initPref1", 1);  // no first-run defaults over these
    m.prefs().setInt("gamedata_time", 12);
    m.prefs().setInt("gamedata_weather", -4);
    m.start();
    QuickModeMenu& q = quick(m);
    q.DrawScreen();
    EXPECT_EQ(q.timeValue, 3);
    EXPECT_EQ(q.weatherValue, 0);
}

}  // namespace
}  // namespace vk
