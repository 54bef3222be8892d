// Play-now on the real menu scene and the built-in catalogue: the seeded
// draws in their order, the journey and train it writes, and the refusals
// that leave the record alone and the player on the main menu.

#include <gtest/gtest.h>

#include <set>

#include "menus/main_menu.h"
#include "menus/play_now.h"
#include "menus/station_nodes.h"
#include "platform/core/random.h"
#include "screens_fixture.h"

namespace vk {
namespace {

using test::ScreensWorld;

std::vector<int> journey(const GameData& r) {
    std::vector<int> out;
    for (auto s : r.stationId) out.push_back(static_cast<int>(s));
    return out;
}

class PlayNowTest : public ::testing::Test {
protected:
    void SetUp() override { m.start(); }
    PlayNow& press(uint64_t seed) {
        m.world().random().seed(seed);
        m.switcher().DrawMenu(MenuType::Playnow);
        return m.screen<PlayNow>(MenuType::Playnow);
    }
    ScreensWorld m;
};

// The draws in the Part's order from a source seeded alike: start, then
// destination, then the skipped-stop draw and its inner index, then time
// and weather.
TEST_F(PlayNowTest, TheSeededDrawsComeInTheirOrder) {
    for (uint64_t seed : {1u, 2u, 3u, 7u, 11u, 42u, 99u}) {
        PlayNow& p = press(seed);
        ASSERT_TRUE(p.runChosen) << seed;
        Random r(0);
        r.seed(seed);
        std::vector<int> starts{1, 2, 3, 4, 6, 7, 8, 9};
        int start = starts[static_cast<size_t>(r.range(0, 8))];
        std::vector<int> dests;
        for (int s : {1, 2, 3, 4, 6, 7, 8, 9})
            if (s != start) dests.push_back(s);
        // The reachable list is in discovery order: forward first, then back.
        std::vector<int> order;
        for (int s = start + 1; s <= 9; ++s) order.push_back(s);
        for (int s = start - 1; s >= 1; --s) order.push_back(s);
        order.erase(std::remove(order.begin(), order.end(), 5), order.end());
        int dest = order[static_cast<size_t>(r.range(0, static_cast<int>(order.size())))];
        std::vector<int> path;
        for (int s = start;; s += dest > start ? 1 : -1) {
            path.push_back(s);
            if (s == dest) break;
        }
        if (path.size() >= 3 && r.range(0, 3) == 2) {
            int k = r.range(1, static_cast<int>(path.size()) - 1);
            path.erase(path.begin() + k);  // every Mumbai station lies on one route only
        }
        path.erase(std::remove(path.begin(), path.end(), 5), path.end());
        int time = r.range(0, 4);
        int weather = r.range(0, 4);
        EXPECT_EQ(journey(m.record()), path) << seed;
        EXPECT_EQ(static_cast<int>(m.record().time), time) << seed;
        EXPECT_EQ(static_cast<int>(m.record().weather), weather) << seed;
        EXPECT_EQ(m.record().route, Route::Mumbai);
        EXPECT_EQ(m.record().train.ID, 1);
    }
}

TEST_F(PlayNowTest, TheSameSeedRepeatsTheRunAndJourneysEndWhereTheyShould) {
    press(5);
    auto first = journey(m.record());
    auto time = m.record().time;
    press(5);
    EXPECT_EQ(journey(m.record()), first);
    EXPECT_EQ(m.record().time, time);
    std::set<int> starts;
    for (uint64_t seed = 100; seed < 160; ++seed) {
        press(seed);
        auto j = journey(m.record());
        ASSERT_GE(j.size(), 2u);
        EXPECT_NE(j.front(), j.back());
        // Only the built-in route's stations; never its depot.
        for (int s : j) {
            EXPECT_TRUE(s >= 1 && s <= 9 && s != 5) << s;
        }
        starts.insert(j.front());
    }
    EXPECT_GT(starts.size(), 4u);
}

TEST_F(PlayNowTest, ANameLeftAsItWasAndOnlyTheRunsFieldsWritten) {
    m.record().train.name = "kept";
    m.record().Experience_Type = ExperiencesType::Rush_Hour;
    press(3);
    EXPECT_EQ(m.record().train.name, "kept");
    EXPECT_EQ(m.record().Experience_Type, ExperiencesType::Rush_Hour);
    EXPECT_EQ(Game::gamemode, GameMode::playnow);
}

TEST_F(PlayNowTest, NoRunMeansANoticeAnUntouchedRecordAndTheMainMenu) {
    m.record().stationId = {StationEnum::Dadar, StationEnum::Thane};
    m.record().time = TimeOfDay::Noon;
    // The built-in route's entry made downloadable and not stored: no start.
    AssetBundleClass* mumbai = routeDescriptor(
        *m.registry().Infos[static_cast<size_t>(AssetBundleType::route)]->getComponent<Routeinfo>(), 0);
    ASSERT_NE(mumbai, nullptr);
    mumbai->downloadState = DownloadState::not_downloaded;
    m.step(40);  // the main menu binds its buttons after 0.5 s
    m.switcher().mainmenu->ButtonClicked(MainMenu::playnowmode);
    PlayNow& p = m.screen<PlayNow>(MenuType::Playnow);
    EXPECT_FALSE(p.runChosen);
    EXPECT_TRUE(m.told(PlayNow::kNoStart));
    EXPECT_EQ(m.switcher().currentMenu, MenuType::MainMenu);
    EXPECT_EQ(journey(m.record()), (std::vector<int>{3, 7}));
    EXPECT_EQ(m.record().time, TimeOfDay::Noon);
    mumbai->downloadState = DownloadState::built_in;

    // The route's own engine missing.
    AssetBundleClass* engine = m.registry().GetAssetFromID(1);
    ASSERT_NE(engine, nullptr);
    engine->downloadState = DownloadState::not_downloaded;
    press(9);
    EXPECT_FALSE(p.runChosen);
    EXPECT_TRUE(m.told(PlayNow::kNoEngine));
    EXPECT_EQ(journey(m.record()), (std::vector<int>{3, 7}));
    engine->downloadState = DownloadState::built_in;

    // Stations that reach no other.
    for (auto* c : m.registry().cities()) c->next_cities.clear(), c->previous_cities.clear();
    press(9);
    EXPECT_FALSE(p.runChosen);
    EXPECT_TRUE(m.told(PlayNow::kNoDestination));
}

}  // namespace
}  // namespace vk
