// The route description, its geometry, the built scene and the network checks.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "track/route/route.h"
#include "track/route/route_scene.h"

using nlohmann::json;
using namespace vk;
using namespace vk::route;

namespace {

// A short double-track line: two termini (platforms served both ways, two
// crossovers in each throat) and one station between them (a crossover at
// each end so trains can turn back).
json fixture() {
    // The alignment adds up to 1500 + 400 + 2420 = 4320, which is also where the profile and the
    // last two-way ranges end, so a changed length has to be carried through to them. The tests
    // edit stations, tracks and switches by index: stations[1] is Byculla, switches[1] is "A
    // departure" and switches[2] is "B lower", so the order of the entries matters as well.
    return json::parse(R"({
      "format": "velkira-route", "version": 1, "route": 0, "name": "Fixture", "scene": "Trackset0",
      "trackSet": "TrackSet0", "routeObject": "VKR_MK3",
      "alignment": [{"straight": 1500}, {"curve": 400, "radius": 1500, "turn": "right"}, {"straight": 2420}],
      "profile": [[0, 0], [1000, 0], [2000, 10], [4320, 10]],
      "tracks": [
        {"name": "Down", "offset": -2, "running": "forward"},
        {"name": "Up", "offset": 2, "running": "backward"}
      ],
      "stations": [
        {"id": 1, "name": "Chhatrapati_Shivaji_Terminus", "at": 160, "platforms": [
          {"number": 1, "track": "Down", "side": "left", "directions": ["backward", "forward"]},
          {"number": 2, "track": "Up", "side": "right", "directions": ["backward", "forward"]}]},
        {"id": 2, "name": "Byculla", "at": 2160, "platforms": [
          {"number": 1, "track": "Down", "side": "left", "directions": ["forward"]},
          {"number": 2, "track": "Up", "side": "right", "directions": ["backward"]}]},
        {"id": 3, "name": "Dadar", "at": 4160, "platforms": [
          {"number": 1, "track": "Down", "side": "left", "directions": ["forward", "backward"]},
          {"number": 2, "track": "Up", "side": "right", "directions": ["forward", "backward"]}]}
      ],
      "switches": [
        {"name": "A arrival", "from": "Down", "to": "Up", "at": 660},
        {"name": "A departure", "from": "Up", "to": "Down", "at": 800},
        {"name": "B lower", "from": "Up", "to": "Down", "at": 1730},
        {"name": "B upper", "from": "Up", "to": "Down", "at": 2460},
        {"name": "C departure", "from": "Up", "to": "Down", "at": 3440},
        {"name": "C arrival", "from": "Down", "to": "Up", "at": 3580}
      ],
      "twoWay": [
        {"track": "Down", "from": 0, "to": 900}, {"track": "Up", "from": 0, "to": 820},
        {"track": "Down", "from": 3480, "to": 4320}, {"track": "Up", "from": 3620, "to": 4320}
      ],
      "scenery": {"enabled": false}
    })");
}

// Goes straight from description to network without building a scene. The tests of edited scenes
// take the longer way through buildScene and readScene instead.
Report checkDescription(const json& j) { return checkNetwork(networkFromDescription(parseDescription(j))); }

// One edit can cause several problems, so the tests look for their message anywhere in the joined
// text and print all of it on failure.
std::string joined(const Report& r) {
    std::string s;
    for (auto& p : r.problems) s += p + "\n";
    return s;
}

// Gives the first match, or -1, which must not be used as an index. Platform items are named by
// station, number and direction, as in "Byculla P1 forward", with the underscores of the station
// name turned into spaces.
int itemNamed(const Network& n, const std::string& name) {
    for (size_t i = 0; i < n.items.size(); ++i)
        if (n.items[i].name == name) return static_cast<int>(i);
    return -1;
}

// Searches depth first and tries an object before its children, so an outer object wins over an
// inner one of the same name. The pointer leads into the caller's tree: edits through it change
// the scene, and it can dangle once an array that holds the object grows.
json* findObject(json& objects, const std::string& name) {
    for (auto& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (json* f = findObject(o["children"], name)) return f;
    }
    return nullptr;
}

}  // namespace

TEST(RouteGeometry, CurvesTurnAndOffsetTracksFollowThem) {
    json j = fixture();
    // The arc length is a quarter of a circle: 1000 times pi / 2 is 1570.796.
    j["alignment"] = json::parse(R"([{"straight": 100}, {"curve": 1570.796327, "radius": 1000, "turn": "right"}])");
    j["profile"] = json::array();
    Description d = parseDescription(j);
    Centreline c(d);
    // A quarter circle turning right from +z ends heading +x, R to the right and R ahead.
    Vec3 end = c.point(c.length());
    // The quarter circle moves the end by one radius both ways: x = 1000, and z = 100 of straight
    // + 1000 = 1100.
    EXPECT_NEAR(end.x, 1000, 0.01);
    EXPECT_NEAR(end.z, 1100, 0.01);
    EXPECT_NEAR(c.heading(c.length()), 3.14159265 / 2, 1e-6);
    // A track 5 units to the right lies on the inside of a right-hand curve.
    TrackLine inner(c, 5, 0, c.length(), 100, 25);
    TrackLine outer(c, -5, 0, c.length(), 100, 25);
    // The straight keeps its 100 units on both sides, while the arc scales with its own radius:
    // 995 inside gives about 1662.9 in all, 1005 outside about 1678.7.
    EXPECT_NEAR(inner.length(), 100 + 1570.796 * 995 / 1000, 0.05);
    EXPECT_NEAR(outer.length(), 100 + 1570.796 * 1005 / 1000, 0.05);
    // Distance and chainage map onto each other, and the point at a distance
    // is the centre line's point at that chainage, offset.
    double dist = inner.distanceAt(900);
    // Chainage 900 lies 800 into the curve, so on the inner track the distance is about 100 + 800
    // * 0.995 = 896. The two scales differ, and a mix-up of them would show here.
    EXPECT_NEAR(inner.chainageAt(dist), 900, 1e-6);
    Vec3 p = inner.pointAt(dist), q = c.point(900, 5);
    EXPECT_NEAR((p - q).length(), 0, 0.01);
}

TEST(RouteDescription, FaultsNameTheirPlace) {
    // edit spoils one thing in a fresh copy of the fixture, and message is a part of the error
    // text that must result.
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    // A misspelt key is refused and not ignored. The steep profile climbs 10 over 100, which is 1
    // in 10, and the 200-unit platform falls short of the 225-unit train. A station's id and name
    // must agree, so changing the name alone is already a fault.
    const Case cases[] = {
        {"unknown key", [](json& j) { j["stations"][0]["platfroms"] = 1; }, "$.stations[0]: unknown key \"platfroms\""},
        {"unknown track", [](json& j) { j["stations"][1]["platforms"][0]["track"] = "Dwn"; },
         "$.stations[1].platforms[0].track: unknown track \"Dwn\""},
        {"station name and id disagree", [](json& j) { j["stations"][1]["name"] = "Dadar"; },
         "$.stations[1].name: station 2 is Byculla, not Dadar"},
        {"bad direction", [](json& j) { j["stations"][1]["platforms"][0]["directions"][0] = "up"; },
         "is not one of backward, forward, both"},
        {"platform shorter than a train", [](json& j) { j["settings"] = {{"platformLength", 200}}; },
         "$.settings.platformLength: a platform must hold the longest train (225 units)"},
        {"steep gradient", [](json& j) { j["profile"] = json::parse("[[0, 0], [100, 10]]"); },
         "$.profile[1]: gradient steeper than 1 in 33"},
        {"track beyond the alignment", [](json& j) { j["tracks"][1]["to"] = 5000; }, "$.tracks[1]: range must lie within"},
        {"depot of nothing", [](json& j) { j["stations"][1]["depotOf"] = 9; }, "$.stations[1].depotOf: names no station"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json j = fixture();
        c.edit(j);
        try {
            parseDescription(j);
            // Reached only when nothing was thrown. ADD_FAILURE records that and lets the
            // remaining cases run, where a fatal assertion would leave the test.
            ADD_FAILURE() << "accepted";
        } catch (const RouteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Descriptions arrive from other people: numbers too large, integers that
// would wrap, sizes that would exhaust memory and odd text are each refused
// with the JSON path, before any work is done.
TEST(RouteDescription, UntrustedValuesAreRefusedNotWrappedOrClamped) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    // 4294967305 is 2^32 + 9 and 4294967298 is 2^32 + 2, so cut to 32 bits they would pass as a
    // valid car count and as Byculla's id. The name with a NUL is given its length of 8, since the
    // literal would otherwise end after "Fix". The two straights of 40000 are each within the
    // limit; only their sum of 80000 is too long, so the error names the second.
    const Case cases[] = {
        {"format a number", [](json& j) { j["format"] = 1; }, "$.format: expected a string"},
        {"maxCars that would wrap to 9", [](json& j) { j["settings"] = {{"maxCars", 4294967305ull}}; },
         "$.settings.maxCars: 4294967305 is outside 1 to 40"},
        {"station id that would wrap to Byculla", [](json& j) { j["stations"][1]["id"] = 4294967298ull; },
         "$.stations[1].id: 4294967298 is outside"},
        {"integer below the int range", [](json& j) { j["route"] = -2147483649ll; }, "$.route: -2147483649 is outside"},
        {"unknown station id", [](json& j) { j["stations"][1]["id"] = 999; }, "$.stations[1].id: no station has id 999"},
        {"negative platform length", [](json& j) { j["stations"][1]["platforms"][0]["length"] = -5; },
         "$.stations[1].platforms[0].length: -5 is outside"},
        {"zero platform length", [](json& j) { j["stations"][1]["platforms"][0]["length"] = 0; },
         "$.stations[1].platforms[0].length: must be positive"},
        {"NUL inside a name", [](json& j) { j["name"] = std::string("Fix\0ture", 8); }, "$.name: holds a control character"},
        {"a very long name", [](json& j) { j["tracks"][0]["name"] = std::string(5000, 'x'); },
         "$.tracks[0].name: longer than 200 bytes"},
        {"straight of 1e12", [](json& j) { j["alignment"][0]["straight"] = 1e12; },
         "$.alignment[0].straight: 1e+12 is outside 0 to 60000"},
        {"an alignment summing beyond the limit",
         [](json& j) { j["alignment"] = json::parse(R"([{"straight": 40000}, {"straight": 40000}])"); },
         "$.alignment[1]: the alignment grows longer than 60000 units"},
        {"two straights of 1.7e308", [](json& j) { j["alignment"] = json::parse("[{\"straight\": 1.7e308}, {\"straight\": 1.7e308}]"); },
         "$.alignment[0].straight: 1.7e+308 is outside"},
        {"buildingsPerStation 2e9", [](json& j) { j["scenery"] = {{"buildingsPerStation", 2000000000}}; },
         "$.scenery.buildingsPerStation: 2000000000 is outside 0 to 50"},
        {"dense control points over a long line",
         [](json& j) {
             // One point every 5 units over 50000 makes about 10000 points per track, and 32
             // tracks make about 320000, over the limit of 200000.
             j["settings"] = {{"controlPointSpacing", 5}, {"curvePointSpacing", 5}};
             j["alignment"] = json::parse(R"([{"straight": 50000}])");
             // Thirty more tracks with the fixture's two make 32, just within the track limit, so
             // that the limit on control points is the one that trips.
             for (int i = 0; i < 30; ++i) j["tracks"].push_back({{"name", "T" + std::to_string(i)}, {"offset", 10 + i}});
         },
         "more than 200000 control points"},
        {"too many tracks",
         [](json& j) {
             // Forty more make 42, over the limit of 32.
             for (int i = 0; i < 40; ++i) j["tracks"].push_back({{"name", "T" + std::to_string(i)}, {"offset", 10 + i}});
         },
         "$.tracks: more than 32 entries"},
        {"a start far out", [](json& j) { j["start"] = {{"x", 5.2e41}}; }, "$.start.x: 5.2e+41 is outside"},
        {"a station far beyond the line", [](json& j) { j["stations"][1]["at"] = 99999; }, "$.stations[1].at: 99999 is outside"},
        {"a sections of the wrong type", [](json& j) { j["settings"] = json::array(); }, "$.settings: expected an object"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json j = fixture();
        c.edit(j);
        try {
            parseDescription(j);
            ADD_FAILURE() << "accepted";
        } catch (const RouteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(RouteDescription, JsonTextBeyondTheLimitsIsAnError) {
    // 1e400 and 1e381 are both beyond the largest double, about 1.8e308, and are refused as
    // invalid JSON. The 500 nested arrays go past the limit of 400 levels.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"format": "velkira-route", "version": 1e400})", "x.json: not valid JSON: "},
        {R"({"a": 1e381})", "x.json: not valid JSON: "},
        {std::string(500, '[') + std::string(500, ']'), "x.json: not valid JSON: nested deeper than 400 levels"},
        {"[" + [] {
             std::string s;
             // With the closing zero the array holds 4100001 elements. The text is about 8.2 MB
             // and still gets as far as the count of values: the 1 MiB limit belongs to
             // loadDescription, tested on files below.
             for (int i = 0; i < 4'100'000; ++i) s += "0,";
             return s;
         }() + "0]",
         "x.json: more than 4000000 JSON values"},
    };
    for (auto& [text, message] : cases) {
        // Cut to 40 characters, as the last text would otherwise put megabytes into a failure
        // message.
        SCOPED_TRACE(text.substr(0, 40));
        try {
            parseJson(text, "x.json");
            ADD_FAILURE() << "accepted";
        } catch (const RouteError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // Files: too large (sparse, so nothing is written), a folder, or missing.
    namespace fs = std::filesystem;
    // The process id keeps test runs that share the temporary folder apart.
    fs::path dir = fs::temp_directory_path() / ("velkira-route-json-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    { std::ofstream(dir / "big.json"); }
    // Grows the empty file to 200 MiB, far over the limit of 1 MiB. resize_file needs a file that
    // exists, which is why it is created and closed first.
    fs::resize_file(dir / "big.json", 200u << 20);
    const std::pair<fs::path, const char*> files[] = {
        {dir / "big.json", "big.json: is larger than 1 MiB"},
        {dir, ": is a folder, not a file"},
        {dir / "none.json", "none.json: does not exist"},
    };
    for (auto& [file, message] : files) {
        try {
            loadDescription(file.string());
            ADD_FAILURE() << file << " accepted";
        } catch (const RouteError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The checks in the loop are all non-fatal, so a failed one does not skip this cleanup.
    fs::remove_all(dir);
}

TEST(RouteCheck, TheFixturePassesAndBindsItsPlatforms) {
    Network n = networkFromDescription(parseDescription(fixture()));
    Report r = checkNetwork(n);
    EXPECT_TRUE(r.ok()) << joined(r);
    EXPECT_NE(r.summary.find("6 switches"), std::string::npos) << r.summary;
    ASSERT_EQ(n.tracks.size(), 2u);

    // Departing a terminus platform toward the line reaches the next station's
    // platform facing that way, through the throat's crossovers.
    int cstUp = itemNamed(n, "Chhatrapati Shivaji Terminus P2 forward");
    // Fatal, because -1 would index outside the items in the next statement.
    ASSERT_GE(cstUp, 0);
    auto targets = directTargets(n, n.items[cstUp].track, n.items[cstUp].dist, Direction::forward, cstUp);
    // P2 lies on Up, where Byculla's platform faces backward and so is no target. The way leads
    // over "A departure", from Up to Down at 800, to P1, the one that faces forward.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(n.items[targets[0]].name, "Byculla P1 forward");
    // The stations come in the order they are reached, here 2 and then 3 beyond it, and the
    // comparison depends on that order.
    EXPECT_EQ(reachableStations(n, cstUp), (std::vector<int>{2, 3}));
    // The other way: from Dadar's departure platforms back to the first terminus.
    int dadar = itemNamed(n, "Dadar P2 backward");
    EXPECT_EQ(reachableStations(n, dadar), (std::vector<int>{2, 1}));

    // Doors: a platform left of the line is on a backward train's right.
    EXPECT_EQ(n.items[itemNamed(n, "Chhatrapati Shivaji Terminus P1 forward")].side, PlatFormPosition::left);
    // A platform served both ways becomes one item per direction. The description gives P1 a
    // single side, left, which is mirrored for the backward item.
    EXPECT_EQ(n.items[itemNamed(n, "Chhatrapati Shivaji Terminus P1 backward")].side, PlatFormPosition::right);

    // Buffer stops at all four track ends, and no board nearer than 15 to another.
    int buffers = 0;
    for (auto& it : n.items)
        if (it.kind == TrackItemType::speedlimit && it.limits[0] == -10) ++buffers;
    EXPECT_EQ(buffers, 4);
}

TEST(RouteCheck, BrokenDescriptionsAreReportedClearly) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    // The switch at 4300 ends 80 further on, at 4380, past the track's 4320. The one at 2200
    // likewise comes down on Down at 2280, right at Byculla's platform. The forward signal at 3000
    // faces trains that run backward on Up from Dadar and closes that way. A length of 20 along,
    // with 4 across between the tracks, gives a spline of only 20.5. Without "A departure" nothing
    // leads from Up to Down past the first terminus, so a train that arrived on Up cannot leave
    // toward Byculla.
    const Case cases[] = {
        {"a switch end off track", [](json& j) { j["switches"].push_back({{"from", "Up"}, {"to", "Down"}, {"at", 4300}}); },
         "end 1 at chainage 4380 lies off track \"Down\" (chainage 0 to 4320)"},
        {"a platform too close to a switch",
         [](json& j) { j["switches"].push_back({{"name", "Close"}, {"from", "Up"}, {"to", "Down"}, {"at", 2200}}); },
         "platform \"Byculla P1 forward\" is 0.0 units from switch end \"Close/CP008\" on track \"Down\" (at least one train length, 225.0)"},
        {"an unreachable station",
         [](json& j) { j["signals"] = json::parse(R"([{"track": "Up", "at": 3000, "direction": "forward"}])"); },
         "station Byculla cannot be reached from a passenger platform of Dadar"},
        {"items too close",
         [](json& j) { j["signals"] = json::parse(R"([{"track": "Down", "at": 1000, "direction": "forward"}, {"track": "Down", "at": 1010, "direction": "forward"}])"); },
         "are 10.0 units apart (at least 15)"},
        {"a connecting spline shorter than a car",
         [](json& j) { j["switches"][2]["length"] = 20; },
         "switch \"B lower\": connecting spline of 20.5 units is not longer than the longest car (25.0)"},
        {"a terminus that cannot turn trains round",
         [](json& j) { j["switches"].erase(1); },
         "a train arriving at \"Chhatrapati Shivaji Terminus P2 backward\" cannot be turned round toward Byculla"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json j = fixture();
        c.edit(j);
        // No try block here: these descriptions parse without error, and their faults show only
        // when the network is checked.
        Report r = checkDescription(j);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(joined(r).find(c.message), std::string::npos) << joined(r);
    }
}

TEST(RouteCheck, EditedScenesAreJudgedByWhatTheGameWouldBind) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    // Renaming a control point in the middle ends the run of CP names early, so CP002 is taken for
    // the far end of the switch, where a track item is required. The other edits set a component
    // field or a position against what the geometry says.
    const Case cases[] = {
        {"direction entries against the geometry",
         [](json& objects) {
             // The edits reach components[1] by position, so they depend on the order in which
             // buildScene writes an object's components.
             json* s = findObject(objects, "B lower");
             (*s)["components"][1]["fields"]["directionCompatible"] = json::array({"backward", "backward"});
         },
         "switch \"B lower\" end 0 (B lower/CP000) admits backward but its geometry implies forward"},
        {"a gap in the CP children",
         [](json& objects) { (*findObject(objects, "B upper"))["children"][3]["name"] = "CP103"; },
         "switch \"B upper\": CP002 carries no track item"},
        {"an item aligned to no main track",
         [](json& objects) {
             json* p = findObject(objects, "Byculla P1 forward");
             (*p)["components"][1]["fields"]["spline"]["ref"] = "switch.01";
         },
         "track item \"Byculla P1 forward\" is aligned to \"switch.01\", which is no main track"},
        {"an item moved off its place",
         [](json& objects) { (*findObject(objects, "Byculla P2 backward"))["position"][0] = 40.0; },
         "track item \"Byculla P2 backward\" stands"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, as the edit changes the scene in place.
        json scene = buildScene(parseDescription(fixture())).scene;
        c.edit(scene["objects"]);
        Report r = checkNetwork(readScene(scene));
        EXPECT_NE(joined(r).find(c.message), std::string::npos) << joined(r);
    }
}

// A scene from elsewhere: values of the wrong type, ids beyond the station
// table and absurd coordinates are faults with the JSON path, never a crash
// and never a curve through infinity.
TEST(RouteCheck, UntrustedScenesAreFaultsWithTheirPath) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    // 5.2e41 is more than a float can hold, about 3.4e38, and would turn into infinity if it were
    // merely converted. With a number as its component type, the TrackManager object is no longer
    // recognised, so that fault names the missing manager and not the field.
    const Case cases[] = {
        {"an integer object id", [](json& objects) { objects[0]["id"] = 7; }, "objects[0].id: expected a string"},
        {"an object that is a number", [](json& objects) { objects.push_back(3); }, ": expected an object"},
        {"a name that is a list", [](json& objects) { objects[1]["name"] = json::array(); }, "objects[1].name: expected a string"},
        {"a control point at 5.2e41",
         [](json& objects) { (*findObject(objects, "main Splines"))["children"][0]["position"][0] = 5.2e41; },
         ".position: expected three numbers within 1000000"},
        {"a platform of station 4294967298",
         [](json& objects) {
             json* p = findObject(objects, "Byculla P1 forward");
             for (auto& c : (*p)["components"])
                 if (c["type"] == "PlatformController") c["fields"]["station_id"] = 4294967298ull;
         },
         ".fields.station_id: expected an integer of at most 10 digits"},
        {"a platform of an unknown station",
         [](json& objects) {
             json* p = findObject(objects, "Byculla P1 forward");
             // Looks the component up by its type, so the edit does not depend on the order of
             // components.
             for (auto& c : (*p)["components"])
                 if (c["type"] == "PlatformController") c["fields"]["station_id"] = 999;
         },
         ".fields.station_id: no station has id 999"},
        {"a distance that is text",
         [](json& objects) {
             json* p = findObject(objects, "Byculla P1 forward");
             for (auto& c : (*p)["components"])
                 if (c["type"] == "SplineAlign") c["fields"]["distance"] = "far";
         },
         ".fields.distance: expected a number"},
        {"a component type that is a number",
         [](json& objects) { (*findObject(objects, "TrackManager"))["components"][0]["type"] = 12; },
         "no scene object \"TrackManager\" with a TrackManager"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json scene = buildScene(parseDescription(fixture())).scene;
        c.edit(scene["objects"]);
        // Unlike parseDescription, which throws, readScene keeps the faults it meets in the
        // network, and checkNetwork puts them into the report.
        Report r = checkNetwork(readScene(scene));
        EXPECT_FALSE(r.ok());
        EXPECT_NE(joined(r).find(c.message), std::string::npos) << joined(r);
    }
}

// Swapped switches can close a loop that a search branch would follow for
// ever: the check names it, and the walks still end.
TEST(RouteCheck, LoopsThroughSwappedSwitchesAreFoundAndSurvived) {
    // Built by hand, since the loop needs switches whose two ends lie on tracks followed in
    // opposite directions. Nothing is derived here: the links from items to switches and the index
    // have to be set below.
    Network n;
    for (int t = 0; t < 2; ++t) {
        NetTrack tr;
        tr.name = t == 0 ? "Main" : "Loop";
        tr.controlPoints = {Vec3(t * 10.0f, 0, 0), Vec3(t * 10.0f, 0, 1000)};
        // Has to come before the items are added, as add reads their positions along the track
        // with pointAt.
        tr.measure();
        n.tracks.push_back(tr);
    }
    // Returns an index and not a reference, because the next push_back may move the items. An
    // added item takes part in the walks only after n.index() has run again.
    auto add = [&](TrackItemType k, const std::string& name, int track, double dist) {
        NetItem it;
        it.kind = k;
        it.name = name;
        it.track = track;
        it.dist = dist;
        it.position = n.tracks[track].pointAt(dist);
        n.items.push_back(it);
        return static_cast<int>(n.items.size()) - 1;
    };
    // S1 leads Main forward onto Loop backward; S2 leads Loop backward onto Main forward.
    NetSwitch s1, s2;
    s1.name = "S1";
    s1.directionCompatible = {Direction::forward, Direction::forward};
    // Braced lists are evaluated from left to right, so the items get fixed numbers: 0 and 1 for
    // S1, 2 and 3 for S2. The loop runs forward on Main from 50 to 500, over S1 to Loop at 600,
    // backward to 100, and over S2 to Main at 50 again.
    s1.end = {add(TrackItemType::trackchange, "S1/CP000", 0, 500), add(TrackItemType::trackchange, "S1/CP004", 1, 600)};
    s2.name = "S2";
    s2.directionCompatible = {Direction::backward, Direction::backward};
    s2.end = {add(TrackItemType::trackchange, "S2/CP000", 1, 100), add(TrackItemType::trackchange, "S2/CP004", 0, 50)};
    // Five points match the end names, CP000 for the first and CP004 for the last.
    s1.cpCount = s2.cpCount = 5;
    s1.length = s2.length = 120;
    n.switches = {s1, s2};
    for (int sw = 0; sw < 2; ++sw)
        for (int e = 0; e < 2; ++e) {
            // The link back from an item to its switch and end lets a walk that meets the item
            // branch off there.
            n.items[n.switches[sw].end[e]].sw = sw;
            n.items[n.switches[sw].end[e]].swEnd = e;
        }
    n.index();
    Report r = checkNetwork(n);
    EXPECT_NE(joined(r).find("loop without a platform or an opposing signal"), std::string::npos) << joined(r);
    // There is no platform to find yet, so the result is empty; that the call returns at all shows
    // that the walk gives up on the loop.
    EXPECT_TRUE(directTargets(n, 0, 0, Direction::forward).empty());

    // The loop runs both ways round; a platform facing each way breaks it.
    int p = add(TrackItemType::station, "Loop platform backward", 1, 300);
    n.items[p].direction = Direction::backward;
    n.index();
    // The platform at 300 stops trains that run backward on Loop. The other way round, forward on
    // Loop from 100 to 600 and backward on Main from 500 to 50, is still open, so the loop is
    // still reported.
    EXPECT_NE(joined(checkNetwork(n)).find("loop without"), std::string::npos);
    int q = add(TrackItemType::station, "Loop platform forward", 1, 310);
    n.items[q].direction = Direction::forward;
    n.index();
    EXPECT_EQ(joined(checkNetwork(n)).find("loop without"), std::string::npos);
    auto t = directTargets(n, 0, 0, Direction::forward);
    ASSERT_EQ(t.size(), 1u);
    // From Main at 0 the walk goes over S1 to Loop at 600 and then backward. It passes the
    // platform at 310, which faces forward, and ends at the one at 300.
    EXPECT_EQ(t[0], p);
}

TEST(RouteBuild, SameDescriptionSameBytes) {
    json j = fixture();
    // The fixture has scenery switched off; with it on, the comparison covers the placing of
    // scenery as well.
    j["scenery"]["enabled"] = true;
    Description d = parseDescription(j);
    std::string a = sceneText(buildScene(d).scene), b = sceneText(buildScene(d).scene);
    EXPECT_EQ(a, b);
    // Numbers are written to a thousandth of a unit.
    EXPECT_EQ(a.find("e-"), std::string::npos);
    // A negative zero would be the same place written with other bytes.
    EXPECT_EQ(a.find("-0.0,"), std::string::npos);
}

TEST(RouteBuild, TheSceneCarriesWhatTheGameLooksUpByName) {
    json scene = buildScene(parseDescription(fixture())).scene;
    json& o = scene["objects"];
    ASSERT_NE(findObject(o, "TrackManager"), nullptr);
    ASSERT_NE(findObject(o, "main Splines"), nullptr);
    ASSERT_NE(findObject(o, "TrackSet"), nullptr);
    json* set = findObject(o, "TrackSet0");
    ASSERT_NE(set, nullptr);
    // Searched below TrackSet0 and not from the top, so an object of that name elsewhere in the
    // scene cannot satisfy the test.
    json* points = findObject((*set)["children"], "station points");
    ASSERT_NE(points, nullptr);
    // One child per station, in id order: the game switches off child 4 (route 0) by index.
    ASSERT_EQ((*points)["children"].size(), 3u);
    EXPECT_EQ((*points)["children"][1]["name"], "Byculla");
    ASSERT_NE(findObject((*set)["children"], "signal"), nullptr);
    // Every signal head names its signal item and has a "SignalRed" lamp.
    json* heads = findObject((*set)["children"], "signal");
    // The fixture lists no signals, so the heads come from the builder itself. Without this check
    // an empty list would pass, as the loop below would test nothing.
    ASSERT_FALSE((*heads)["children"].empty());
    for (auto& h : (*heads)["children"]) {
        EXPECT_EQ(h["components"][0]["type"], kChangingSignal);
        bool lamp = false;
        for (auto& c : h["children"]) lamp = lamp || c["name"] == "SignalRed";
        EXPECT_TRUE(lamp) << h["name"];
    }
}

TEST(RouteTemplates, TrainsLongerThanTheLayoutAreReported) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("velkira-route-templates-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Engines");
    fs::create_directories(dir / "Coaches");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // templates are read.
    auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(dir / p) << text; };
    write("Coaches/Long.json", R"({"format": "velkira-template", "version": 1, "objects": [
        {"name": "Long", "components": [{"type": "TrainLength", "fields": {"length": 30}}]}]})");
    write("Engines/Loco.json", R"({"format": "velkira-template", "version": 1, "objects": [
        {"name": "Loco", "children": [
          {"name": "EngineModel", "components": [{"type": "TrainLength", "fields": {"length": 20}}]},
          {"name": "Coach", "components": [{"type": "CoachData", "fields": {"TrainOrder": [
            {"template": "Coaches/Long"}, {"template": "Coaches/Long"}, {"template": "Coaches/Missing"}]}}]}]}]})");
    TemplateTrains t = readTrainTemplates(dir.string());
    // The folder can go now: the results are held in t, and the checks below no longer read the
    // files.
    fs::remove_all(dir);
    // Long and Loco; the missing coach does not count as a template.
    EXPECT_EQ(t.templates, 2);
    EXPECT_DOUBLE_EQ(t.longestCar, 30);
    // The engine's 20 and two coaches of 30 make 80. The third coach has no file and adds nothing
    // to the length.
    EXPECT_DOUBLE_EQ(t.longestTrain, 80);
    Network n;  // laid out for 25-unit cars and 225-unit trains
    std::string all;
    for (auto& p : checkAgainstTemplates(n, t)) all += p + "\n";
    EXPECT_NE(all.find("a car of 30.0 units (Coaches/Long (Long)), longer than the 25.0"), std::string::npos) << all;
    EXPECT_NE(all.find("names coach template \"Coaches/Missing\", which is not there"), std::string::npos) << all;
    // The train of 80 units is well within 225, so only the car length and the missing template
    // are reported.
    EXPECT_EQ(all.find("make a train of"), std::string::npos) << all;
}
