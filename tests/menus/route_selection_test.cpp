// The station screen on the real menu scene and the built-in catalogue: the
// FROM and TO lists with their stored positions and the remembered
// destination, the stop panel, the carousels, the hand-over and back, and
// the refusals when there is no journey to choose.

#include <gtest/gtest.h>

#include "content/asset_bundle_download.h"
#include "menus/menu_bars.h"
#include "menus/route_selection_menu.h"
#include "screens_fixture.h"

namespace vk {
namespace {

using test::ScreensWorld;

std::vector<int> ids(const std::vector<CityClass*>& nodes) {
    std::vector<int> out;
    for (auto* n : nodes) out.push_back(n->stationid);
    return out;
}

std::vector<int> journey(const GameData& r) {
    std::vector<int> out;
    for (auto s : r.stationId) out.push_back(static_cast<int>(s));
    return out;
}

class StationScreen : public ::testing::Test {
protected:
    void SetUp() override {
        RouteSelectionMenu::toRoute.clear();
        m.start();
    }
    RouteSelectionMenu& draw(MenuType from = MenuType::MainMenu) {
        m.switcher().currentMenu = from;
        m.switcher().DrawMenu(MenuType::RouteSelectionMenu);
        return screen();
    }
    RouteSelectionMenu& screen() { return m.screen<RouteSelectionMenu>(MenuType::RouteSelectionMenu); }
    // Chooses list entry i as the player would (the change event fires).
    void choose(Dropdown& d, int i) {
        d.setValue(i);
        d.onValueChanged.raise(i);
    }

    ScreensWorld m;
};

TEST_F(StationScreen, TheFirstVisitStartsAtTheFirstEntriesWithClearAndMorning) {
    RouteSelectionMenu& s = draw();
    // The built-in route's stations less its depot, in line order.
    EXPECT_EQ(ids(s.fromRoutes), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(s.fromDropDown->options.front(), "Chhatrapati Shivaji Terminus");
    EXPECT_EQ(s.fromObject->stationid, 1);
    EXPECT_EQ(ids(s.toRoutesAvailable), (std::vector<int>{2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(s.toObject->stationid, 2);
    EXPECT_EQ(s.weatherlabel->value(), "Clear");
    EXPECT_EQ(s.timeLabel->value(), "Morning");
    EXPECT_EQ(m.prefs().getInt("weather"), 0);
    EXPECT_TRUE(s.stop->activeSelf());
    EXPECT_EQ(s.stoptext->value(), "0");
    BottomBar* bar = MenuScreen::bottomBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->bottomBarText->value(), "STATION");
    EXPECT_EQ(bar->select->findChild("select")->getComponent<Text>()->value(), "Play");
}

TEST_F(StationScreen, StoredPositionsAndTheRememberedDestination) {
    m.prefs().setInt("FromRoutes", 40);
    RouteSelectionMenu& s = draw();
    // Beyond a shorter list: its last entry; its TO list leads back down the line.
    EXPECT_EQ(s.fromObject->stationid, 9);
    ASSERT_EQ(s.toRoutesAvailable.size(), 7u);
    // "ToRoutes" absent and no remembered name: the first TO entry, in the
    // reachable set's discovery order.
    EXPECT_EQ(s.toObject->stationid, 8);
    choose(*s.toDropDown, 3);  // Kurla
    EXPECT_EQ(RouteSelectionMenu::toRoute, "Kurla");
    EXPECT_EQ(m.prefs().getInt("ToRoutes"), 3);
    // A new origin whose TO list holds Kurla keeps it.
    choose(*s.fromDropDown, 0);
    EXPECT_EQ(s.toObject->stationid, 4);
    // "ToRoutes" at the last index or beyond picks the last entry (from
    // Byculla: the stations ahead, then back to the terminus).
    m.prefs().setInt("ToRoutes", 6);
    choose(*s.fromDropDown, 1);
    EXPECT_EQ(s.toObject->stationid, 1);
    EXPECT_EQ(m.prefs().getInt("ToRoutes"), 6);
}

TEST_F(StationScreen, StopsBetweenAndTheHandOver) {
    RouteSelectionMenu& s = draw();
    choose(*s.toDropDown, 1);  // CST to Dadar: Byculla between
    ASSERT_EQ(s.toggleList.size(), 1u);
    EXPECT_EQ(s.toggleList[0]->findChild("Label")->getComponent<Text>()->value(), "Byculla");
    EXPECT_EQ(s.stoptext->value(), "1");
    s.DisplayBetweenRoute(1);
    EXPECT_TRUE(s.betweenRoutes->activeSelf());
    s.toggleList[0]->findChild("angle0")->getComponent<Toggle>()->setIsOn(false);
    s.DisplayBetweenRoute(0);
    EXPECT_FALSE(s.betweenRoutes->activeSelf());
    EXPECT_EQ(s.stoptext->value(), "0");
    m.prefs().setInt("weather", 2);
    m.prefs().setInt("time", 3);
    m.record().route = Route::Mumbai;
    m.record().train.ID = 1;
    s.SelectBtn();
    EXPECT_EQ(journey(m.record()), (std::vector<int>{1, 3}));
    EXPECT_EQ(m.record().weather, Weather::Rain);
    EXPECT_EQ(m.record().time, TimeOfDay::Night);
    EXPECT_EQ(m.switcher().currentMenu, MenuType::LoadingScreen);
    EXPECT_FALSE(s.gameObject().activeSelf());
}

TEST_F(StationScreen, TheDepotIsNeverAStopNorInTheJourney) {
    RouteSelectionMenu& s = draw();
    choose(*s.fromDropDown, 3);  // Kurla
    int ghatkopar = -1;
    for (size_t i = 0; i < s.toRoutesAvailable.size(); ++i)
        if (s.toRoutesAvailable[i]->stationid == 6) ghatkopar = static_cast<int>(i);
    ASSERT_GE(ghatkopar, 0);
    choose(*s.toDropDown, ghatkopar);
    // The path runs through Mumbai_Shed, which is offered as no stop.
    ASSERT_FALSE(s.CityList_Route.empty());
    EXPECT_EQ(ids(s.CityList_Route[0].cities), (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(s.toggleList.empty());
    s.SelectBtn();
    EXPECT_EQ(journey(m.record()), (std::vector<int>{4, 6}));
}

TEST_F(StationScreen, CarouselsStepRoundAndKeepWithinThePictures) {
    RouteSelectionMenu& s = draw();
    s.WeatherSelection(-1);
    EXPECT_EQ(m.prefs().getInt("weather"), 3);
    EXPECT_EQ(s.weatherlabel->value(), "Fog");
    s.WeatherSelection(1);
    EXPECT_EQ(m.prefs().getInt("weather"), 0);
    s.TimeSelection(1);
    s.TimeSelection(1);
    EXPECT_EQ(s.timeLabel->value(), "Evening");
    EXPECT_EQ(s.timeIcon->sprite().asset(), "ui/menu/time_evening.png");
    // A value stored by a build that offered more pictures comes back within them.
    m.prefs().setInt("time", 9);
    s.TimeSelection(0);
    EXPECT_EQ(m.prefs().getInt("time"), 3);
    EXPECT_EQ(s.timeLabel->value(), "Night");
}

TEST_F(StationScreen, BackLeadsWhereTheScreenWasEnteredFromAndEmptiesTheJourney) {
    RouteSelectionMenu& s = draw(MenuType::TrainSelectionMenu);
    m.record().stationId = {StationEnum::Dadar};
    s.BackButton(0);
    EXPECT_EQ(m.switcher().currentMenu, MenuType::TrainSelectionMenu);
    EXPECT_TRUE(m.record().stationId.empty());
    draw();
    m.record().stationId = {StationEnum::Dadar};
    s.BackButton(1);
    EXPECT_EQ(m.switcher().currentMenu, MenuType::MainMenu);
    EXPECT_TRUE(m.record().stationId.empty());
}

TEST_F(StationScreen, TheDownloadableRouteWithoutItsBundleOffersNothingAndPlayIsRefused) {
    m.prefs().setInt("Route", 1);
    m.record().route = Route::Chennai;
    m.record().stationId = {StationEnum::Tambaram};
    RouteSelectionMenu& s = draw();
    EXPECT_TRUE(s.fromRoutes.empty());
    EXPECT_TRUE(s.fromDropDown->options.empty());
    EXPECT_EQ(s.fromObject, nullptr);
    EXPECT_EQ(s.toObject, nullptr);
    EXPECT_TRUE(s.noJourney->gameObject().activeSelf());
    EXPECT_EQ(s.noJourney->value(), RouteSelectionMenu::kNoFrom);
    s.SelectBtn();
    EXPECT_TRUE(m.told(RouteSelectionMenu::kNoFrom));
    EXPECT_EQ(m.switcher().currentMenu, MenuType::RouteSelectionMenu);
    EXPECT_TRUE(s.gameObject().activeSelf());
}

TEST_F(StationScreen, AStationWithNoDestinationRefusesPlay) {
    // A route whose only available station reaches no other.
    RouteSelectionMenu& s = draw();
    for (auto* c : m.registry().cities()) c->next_cities.clear(), c->previous_cities.clear();
    s.ButtonArrangement();
    EXPECT_NE(s.fromObject, nullptr);
    EXPECT_EQ(s.toObject, nullptr);
    EXPECT_TRUE(s.toDropDown->options.empty());
    EXPECT_EQ(s.noJourney->value(), RouteSelectionMenu::kNoTo);
    s.SelectBtn();
    EXPECT_TRUE(m.told(RouteSelectionMenu::kNoTo));
    EXPECT_TRUE(m.record().stationId.empty());
}

}  // namespace
}  // namespace vk
