// The station graph: the neighbour queries with their sense, route lookups,
// and the authored graph of both routes.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/all_asset_manager.h"
#include "platform/core/world.h"

namespace vk {
namespace {

std::vector<int> ids(const std::vector<CityClass*>& nodes) {
    std::vector<int> out;
    for (auto* n : nodes) out.push_back(n->stationid);
    return out;
}
std::vector<int> senses(const std::vector<CityClass*>& nodes) {
    std::vector<int> out;
    for (auto* n : nodes) out.push_back(n->direction);
    return out;
}

// A small graph built in code: 1 - 2 - J - {3, 4}, with J's labels given per test,
// and a route info holding the nodes.
class GraphTest : public ::testing::Test {
protected:
    CityClass& node(const std::string& name, int id, std::vector<int> routes = {0}) {
        GameObject& o = world.create(name, &info.transform());
        auto& c = o.addComponent<CityClass>();
        c.stationid = id;
        c.route_id = std::move(routes);
        routeinfo.cities.push_back(&o);
        return c;
    }
    static void link(CityClass& a, CityClass& b) {
        a.next_cities.push_back(&b);
        b.previous_cities.push_back(&a);
    }
    void SetUp() override {
        routeinfo.cities.clear();
        registry.Infos[static_cast<size_t>(AssetBundleType::route)] = &info;
    }

    World world;
    GameObject& info = world.create("RouteInfo");
    Routeinfo& routeinfo = info.addComponent<Routeinfo>();
    AllAssetManager& registry = world.create("AllAssetManager").addComponent<AllAssetManager>();
};

TEST_F(GraphTest, StationNeighbourIsAnsweredAloneWithItsSense) {
    auto& a = node("A", 1);
    auto& b = node("B", 2);
    auto& c = node("C", 3);
    link(a, b);
    a.next_cities.push_back(&c);  // only the first neighbour is looked at
    auto next = registry.GetNextCities(a);
    EXPECT_EQ(ids(next), (std::vector<int>{2}));
    EXPECT_EQ(b.direction, 1);
    auto prev = registry.GetPreviousCities(b);
    EXPECT_EQ(ids(prev), (std::vector<int>{1}));
    EXPECT_EQ(a.direction, 0);
    EXPECT_TRUE(registry.GetNextCities(b).empty());
    EXPECT_TRUE(registry.GetPreviousCities(a).empty());
}

TEST_F(GraphTest, PastAJunctionEveryOtherNeighbourWithItsLabelSense) {
    auto& a = node("A", 1);
    auto& j = node("J", -1);
    auto& b = node("B", 2);
    auto& d = node("Depot", 3);
    j.route_id = {0, 1, 2};
    j.next_cities = {&a, &b, &d};
    j.previous_cities = {&a, &b, &d};
    a.next_cities = {&j};
    b.previous_cities = {&j};
    d.previous_cities = {&j};
    // From A (label 0): both others differ -> forward sense 1.
    auto next = registry.GetNextCities(a);
    EXPECT_EQ(ids(next), (std::vector<int>{2, 3}));
    EXPECT_EQ(senses(next), (std::vector<int>{1, 1}));
    // Backward from B (label 1): A differs -> 0, the depot differs -> 0.
    auto prev = registry.GetPreviousCities(b);
    EXPECT_EQ(ids(prev), (std::vector<int>{1, 3}));
    EXPECT_EQ(senses(prev), (std::vector<int>{0, 0}));
    // Equal labels flip the answer: give the depot B's label.
    j.route_id = {0, 1, 1};
    prev = registry.GetPreviousCities(b);
    EXPECT_EQ(senses(prev), (std::vector<int>{0, 1}));
    next = registry.GetNextCities(b);  // B has no next neighbour
    EXPECT_TRUE(next.empty());
}

TEST_F(GraphTest, JunctionEdgeCases) {
    auto& a = node("A", 1);
    auto& j = node("J", -1);
    auto& b = node("B", 2);
    auto& stranger = node("S", 5);
    // A listed twice: the label of its first place counts and neither place is answered.
    j.route_id = {3, 3, 4};
    j.next_cities = {&a, &a, &b};
    a.next_cities = {&j};
    auto next = registry.GetNextCities(a);
    EXPECT_EQ(ids(next), (std::vector<int>{2}));
    EXPECT_EQ(b.direction, 1);  // 4 differs from 3
    // Asked from a node the junction does not list: label 0 is compared, all are answered.
    stranger.next_cities = {&j};
    j.route_id = {0, 5, 0};
    next = registry.GetNextCities(stranger);
    EXPECT_EQ(ids(next), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(senses(next), (std::vector<int>{1, 1, 0}));
    // Labels missing from a short route_id read 0 rather than overrunning.
    j.route_id = {};
    next = registry.GetNextCities(stranger);
    EXPECT_EQ(senses(next), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(registry.GetCityClassFromID(-1), &j);
    EXPECT_EQ(registry.GetCityClassFromID(99), nullptr);
}

TEST_F(GraphTest, StationsOfARouteOnceInNodeOrder) {
    auto& a = node("A", 1, {0, 0});
    node("J", -1, {0, 0, 0});
    auto& b = node("B", 2, {1, 0});
    auto& c = node("C", 3, {0});
    node("D", 4, {1});
    c.isAISpawn = false;
    EXPECT_EQ(ids(registry.GetCityClassesFromRouteId(0, false)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ids(registry.GetCityClassesFromRouteId(0, true)), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(registry.GetCityClassesFromRouteId(1, true)), (std::vector<int>{2, 4}));
    (void)a;
    (void)b;
}

TEST(RouteInfoData, TheAuthoredGraphOfBothRoutes) {
    World world;
    auto& registry = world.create("AllAssetManager").addComponent<AllAssetManager>();
    registry.loadBuiltInInfos();
    ASSERT_TRUE(registry.Infos[4]);
    // Every station of both routes, once.
    for (int id = 1; id <= 20; ++id) {
        CityClass* n = registry.GetCityClassFromID(id);
        ASSERT_NE(n, nullptr) << id;
        EXPECT_EQ(n->route_id, (std::vector<int>{id <= 9 ? 0 : 1})) << id;
    }
    EXPECT_EQ(registry.GetCityClassFromID(5)->gameObject().name(), "Mumbai_Shed");
    EXPECT_EQ(registry.GetCityClassFromID(11)->gameObject().name(), "Tambaram_Shed");
    EXPECT_EQ(ids(registry.GetCityClassesFromRouteId(0, true)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ids(registry.GetCityClassesFromRouteId(1, true)).size(), 11u);

    // Each line forward from its start terminus and back from its far end,
    // the depots in their places, with the sense the queries give.
    auto walk = [&](int from, bool forward) {
        std::vector<int> seen{from};
        CityClass* n = registry.GetCityClassFromID(from);
        for (;;) {
            auto nb = forward ? registry.GetNextCities(*n) : registry.GetPreviousCities(*n);
            if (nb.empty()) break;
            EXPECT_EQ(nb.size(), 1u);
            EXPECT_EQ(nb[0]->direction, forward ? 1 : 0) << nb[0]->stationid;
            n = nb[0];
            seen.push_back(n->stationid);
        }
        return seen;
    };
    EXPECT_EQ(walk(1, true), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(walk(9, false), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(walk(10, true), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(walk(20, false), (std::vector<int>{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10}));
}

}  // namespace
}  // namespace vk
