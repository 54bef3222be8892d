// The station graph searches: paths and reachable sets on both authored
// routes, a generated graph with junctions, the junction direction table
// and graphs that break the two properties the walks rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "content/all_asset_manager.h"
#include "menus/station_graph_search.h"
#include "platform/core/world.h"

namespace vk {
namespace {

std::vector<int> ids(const std::vector<CityClass*>& nodes) {
    std::vector<int> out;
    for (auto* n : nodes) out.push_back(n->stationid);
    return out;
}

TEST(StationGraphDirection, TheJunctionTable) {
    struct Row {
        int arriving, departing, direction;
    };
    for (Row r : {Row{0, 0, 1}, Row{0, 1, 0}, Row{0, 2, 0}, Row{1, 1, 0}, Row{1, 0, 1}, Row{1, 2, 1}, Row{2, 2, 0},
                  Row{2, 0, 1}})
        EXPECT_EQ(directionAfterJunction(r.arriving, r.departing), r.direction) << r.arriving << " " << r.departing;
}

// Every ordered pair of stations of each authored line: the path is the
// stretch of the line between them in travel order (the depot in its place),
// and the reachable set is the rest of the route, each station once.
TEST(StationGraphSearch, EveryPairOfBothAuthoredRoutes) {
    World world;
    auto& registry = world.create("AllAssetManager").addComponent<AllAssetManager>();
    registry.loadBuiltInInfos();
    ASSERT_TRUE(registry.Infos[4]);
    for (auto [first, last] : {std::pair{1, 9}, std::pair{10, 20}}) {
        std::vector<int> line(last - first + 1);
        std::iota(line.begin(), line.end(), first);
        for (int o = first; o <= last; ++o) {
            CityClass* origin = registry.GetCityClassFromID(o);
            ASSERT_NE(origin, nullptr);
            std::vector<int> rest;
            for (int s : line)
                if (s != o) rest.push_back(s);
            std::vector<int> reach = ids(reachableStations(*origin));
            std::vector<int> sorted = reach;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, rest) << "from " << o;

            for (int d = first; d <= last; ++d) {
                if (d == o) continue;
                std::vector<StationPath> paths;
                searchStationPath(*origin, *registry.GetCityClassFromID(d), paths);
                ASSERT_EQ(paths.size(), 1u) << o << " to " << d;
                std::vector<int> want;
                for (int s = o;; s += d > o ? 1 : -1) {
                    want.push_back(s);
                    if (s == d) break;
                }
                EXPECT_EQ(ids(paths[0].cities), want) << o << " to " << d;
            }
        }
    }
}

// A, B and F, D run forward into the junction J; C, E leave it forward.
//
//   A - B -.
//           J - C - E
//   F - D -'
//
// J lists C, B, D with the labels 0, 1, 1: a label-0 neighbour continues
// forward away from J, a label-1 neighbour backward.
class JunctionGraph : public ::testing::Test {
protected:
    CityClass& node(const std::string& name, int id) {
        auto& c = world.create(name).addComponent<CityClass>();
        c.stationid = id;
        c.route_id = {0};
        c.isjuction = id != -1;
        return c;
    }
    void SetUp() override {
        a.next_cities = {&b};
        b.previous_cities = {&a};
        b.next_cities = {&j};
        f.next_cities = {&d};
        d.previous_cities = {&f};
        d.next_cities = {&j};
        c.previous_cities = {&j};
        c.next_cities = {&e};
        e.previous_cities = {&c};
        j.next_cities = {&c, &b, &d};
        j.previous_cities = {&c, &b, &d};
        j.route_id = {0, 1, 1};
    }
    std::vector<int> path(CityClass& from, CityClass& to) {
        std::vector<StationPath> paths;
        searchStationPath(from, to, paths);
        return paths.empty() ? std::vector<int>{} : ids(paths[0].cities);
    }

    World world;
    CityClass& a = node("A", 1);
    CityClass& b = node("B", 2);
    CityClass& c = node("C", 3);
    CityClass& d = node("D", 4);
    CityClass& e = node("E", 5);
    CityClass& f = node("F", 6);
    CityClass& j = node("J", -1);
};

TEST_F(JunctionGraph, PathsAcrossTheJunctionInEitherSense) {
    // Arriving on label 1: label 0 goes on forward, label 1 turns backward.
    EXPECT_EQ(path(a, e), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(path(a, f), (std::vector<int>{1, 2, 4, 6}));
    // Forward finds nothing from E; the backward walk arrives on label 0
    // and both label-1 branches go backward.
    EXPECT_EQ(path(e, a), (std::vector<int>{5, 3, 2, 1}));
    EXPECT_EQ(path(e, f), (std::vector<int>{5, 3, 4, 6}));
    EXPECT_EQ(path(f, a), (std::vector<int>{6, 4, 2, 1}));
    // Junction nodes never stand in a path.
    EXPECT_EQ(path(c, b), (std::vector<int>{3, 2}));
}

TEST_F(JunctionGraph, TheWalkGoesOnPastTheDestinationAndLaterPathsFollow) {
    // X is reached from C going forward and from D going backward; going on
    // backward from X leads to Z, not back to C.
    CityClass& x = node("X", 7);
    CityClass& y = node("Y", 8);
    CityClass& z = node("Z", 9);
    e.previous_cities.clear();
    c.next_cities = {&x};
    x.previous_cities = {&z};
    x.next_cities = {&y};
    y.previous_cities = {&x};
    z.next_cities = {&x};
    d.previous_cities = {&x};
    std::vector<StationPath> paths;
    searchStationPath(a, x, paths);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(ids(paths[0].cities), (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(ids(paths[1].cities), (std::vector<int>{1, 2, 4, 7}));
    // A path once recorded keeps its length although the walk went on to Y.
    std::vector<StationPath> toY;
    searchStationPath(a, y, toY);
    ASSERT_EQ(toY.size(), 1u);
    EXPECT_EQ(ids(toY[0].cities), (std::vector<int>{1, 2, 3, 7, 8}));
}

TEST_F(JunctionGraph, TheReachableSetInDiscoveryOrder) {
    std::vector<CityClass*> list;
    Traverse(a, list);
    // The origin comes in when B leads back to it.
    EXPECT_EQ(ids(list), (std::vector<int>{2, 3, 5, 4, 6, 1}));
    EXPECT_EQ(ids(reachableStations(a)), (std::vector<int>{2, 3, 5, 4, 6}));
    EXPECT_EQ(ids(reachableStations(e)).size(), 5u);
}

TEST_F(JunctionGraph, NoPathLeavesTheListEmpty) {
    CityClass& lone = node("Lone", 9);
    std::vector<StationPath> paths{StationPath{{&a}}};
    searchStationPath(a, lone, paths);
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(reachableStations(lone).empty());
}

// Graphs outside the data model come with bundles: each is refused naming
// the node, in bounded time.
TEST_F(JunctionGraph, BrokenGraphsAreRefusedNamingTheNode) {
    auto refused = [](auto&& run) -> std::string {
        try {
            run();
        } catch (const StationGraphError& err) {
            return err.node();
        }
        return "(accepted)";
    };
    std::vector<StationPath> paths;
    {
        // Two junctions linked directly.
        CityClass& k = node("K", -1);
        k.next_cities = k.previous_cities = {&j};
        k.route_id = {0};
        j.next_cities.push_back(&k);
        j.previous_cities.push_back(&k);
        j.route_id.push_back(0);
        EXPECT_EQ(refused([&] { reachableStations(a); }), "J");
        EXPECT_EQ(refused([&] { searchStationPath(a, f, paths); }), "J");
        j.next_cities.pop_back();
        j.previous_cities.pop_back();
        j.route_id.pop_back();
    }
    {
        // A walk that comes back: E leads forward to A again.
        e.next_cities = {&a};
        EXPECT_EQ(refused([&] { searchStationPath(a, f, paths); }), "A");
        // The reachable set needs no property of the senses and still ends.
        EXPECT_EQ(reachableStations(a).size(), 5u);
        e.next_cities.clear();
    }
    {
        // A junction with fewer labels than neighbours.
        j.route_id = {0, 1};
        EXPECT_EQ(refused([&] { searchStationPath(a, f, paths); }), "J");
        j.route_id = {0, 1, 1};
    }
    {
        // A neighbour whose object is gone.
        GameObject& gone = world.create("Gone");
        c.next_cities = {&gone.addComponent<CityClass>()};
        world.destroyImmediate(gone);
        EXPECT_EQ(refused([&] { searchStationPath(a, e, paths); }), "C");
        EXPECT_EQ(refused([&] { reachableStations(a); }), "C");
    }
    EXPECT_EQ(refused([&] { searchStationPath(j, a, paths); }), "J");
}

}  // namespace
}  // namespace vk
