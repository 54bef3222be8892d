#pragma once
// Routes as authored data: the route description (assets/routes/*.json), the
// geometry and layout built from it, the scene file written from that layout,
// and the checks that a route's track network must pass before a game scene
// can use it. The route tool (tools/route) is a thin command line over this.
//
// Pipeline:
//   parseDescription(json)  -> Description      (errors name the JSON path)
//   layoutRoute(Description)-> Layout           (tracks, switches, items, scenery)
//   writeScene(Layout)      -> scene JSON        (canonical: same input, same bytes)
//   readScene(scene JSON)   -> Network           (what the game will bind)
//   checkNetwork(Network)   -> Report            (summary and every problem)
// `check` on a description builds it and reads the result back, so a
// description and a built scene are judged by exactly the same code.

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/spline/spline_curve.h"
#include "shared/track_types.h"

namespace vk::route {

// ---------------------------------------------------------------- description

struct RouteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the route tool reads. Descriptions and scenes come from other people
// (and later inside downloaded bundles), so sizes and counts are bounded
// before any work is done. The limits leave a wide margin over real routes
// (about 17,000 units, five tracks, 6 KB descriptions, 1.5 MB scenes).
namespace limits {
inline constexpr size_t kDescriptionBytes = 1u << 20;  // a description file
inline constexpr size_t kSceneBytes = 32u << 20;       // a scene file
inline constexpr size_t kJsonValues = 4'000'000;       // values in one document
inline constexpr int kJsonDepth = 400;                 // nesting of arrays and objects
inline constexpr int kObjectDepth = 64;                // nesting of scene objects (as the game's loader)
inline constexpr double kLineLength = 60'000;          // the whole alignment, units
inline constexpr size_t kAlignmentElements = 2'000;
inline constexpr size_t kProfilePoints = 10'000;
inline constexpr size_t kTracks = 32;
inline constexpr size_t kPlatformsPerStation = 16;
inline constexpr size_t kSwitches = 1'000;
inline constexpr size_t kListEntries = 2'000;          // twoWay, speedZones, signals each
inline constexpr size_t kControlPoints = 200'000;      // all main tracks together
inline constexpr double kCoordinate = 1'000'000;       // any position, units from the origin
inline constexpr double kOffset = 1'000;               // a track from the centre line
inline constexpr double kHeight = 10'000;
inline constexpr double kTrackLength = 200'000;        // one track of a scene, along its points
inline constexpr size_t kTrackPoints = 100'000;        // control points of one track of a scene
inline constexpr size_t kTextBytes = 200;              // a name
}  // namespace limits

// A JSON document from text, refusing more values or deeper nesting than the
// limits above. Throws RouteError "<source>: not valid JSON: ...".
nlohmann::json parseJson(std::string_view text, const std::string& source);
// Reads and parses a file of at most `maxBytes` (a regular file only). Throws
// RouteError naming the file.
nlohmann::json readJsonFile(const std::string& path, size_t maxBytes);

// Defaults that a description may override in its "settings".
struct Settings {
    int lineSpeed = 80;          // km/h between stations
    int crossoverSpeed = 30;     // km/h through station throats (every switch)
    int terminusSpeed = 30;      // km/h from a buffer-stop end to its platforms
    int sidingSpeed = 20;        // km/h on tracks whose own "speed" says so
    double carLength = 25;       // the longest car of any train template, units
    int maxCars = 9;             // engine + 8 coaches: the longest train we plan for
    double platformLength = 260; // units; must hold maxCars * carLength plus stop margins
    double stopMargin = 10;      // stop point inside each platform end
    double crossoverLength = 80; // default connecting length along the line, units
    double blockSpacing = 900;   // longest gap between two signals of one line
    double switchZoneMargin = 40;// the low-speed zone reaches this far beyond a switch end
    double controlPointSpacing = 100;  // main-track control points on straights
    double curvePointSpacing = 25;     // and on curves
    double trainLength() const { return carLength * maxCars; }
};

struct AlignElement {
    double length = 0;  // along the centre line
    double radius = 0;  // 0: straight
    int turn = 0;       // -1 left, +1 right (seen toward increasing chainage)
};

struct ProfilePoint {
    double at = 0;
    double height = 0;
};

struct TrackDesc {
    std::string name;
    double offset = 0;  // to the right of the centre line, looking toward increasing chainage
    double from = 0, to = -1;  // chainage range; to < 0: the end of the alignment
    Direction running = Direction::both;  // the normal direction of travel
    int speed = 0;      // km/h on this track; 0: the line speed
};

struct ChainageRange {
    std::string track;  // "*" for every track
    double from = 0, to = 0;
};

struct SpeedZone {
    ChainageRange range;
    int limit = 0;
};

struct PlatformDesc {
    int number = 1;
    std::string track;
    PlatFormPosition side = PlatFormPosition::left;  // seen toward increasing chainage
    PlatformType type = PlatformType::passenger;
    std::vector<Direction> directions;  // one station item per entry
    double length = 0;  // 0: settings.platformLength
    double shift = 0;   // centre relative to the station's chainage
};

struct StationDesc {
    int id = 0;
    std::string name;
    double at = 0;  // chainage of the platforms' centre
    int depotOf = 0;  // a depot: the station it is reached from (0: on the line)
    std::vector<PlatformDesc> platforms;
};

struct SwitchDesc {
    std::string name;
    std::string from, to;  // CP000 on `from` at `at`; the last CP on `to` at `at + length`
    double at = 0;
    double length = 0;  // 0: settings.crossoverLength
    std::array<bool, 2> forceChange{false, false};
};

struct SignalDesc {
    std::string track;
    double at = 0;
    Direction direction = Direction::both;
};

struct SceneryDesc {
    bool enabled = true;
    unsigned seed = 1;
    double treeSpacing = 120;     // along the line, each side (detail 2)
    int buildingsPerStation = 6;  // detail 1
    double groundMargin = 400;
};

struct Description {
    int route = 0;
    std::string name;        // "Mumbai"
    std::string scene;       // scene name, "Trackset0"
    std::string trackSet;    // "TrackSet0"
    std::string routeObject; // "VKR_MK3"
    Vec3 start{};
    double heading = 0;  // degrees, 0 = +z, 90 = +x
    std::vector<AlignElement> alignment;
    std::vector<ProfilePoint> profile;
    std::vector<TrackDesc> tracks;
    std::vector<StationDesc> stations;  // in line order (depots where they branch off)
    std::vector<SwitchDesc> switches;
    std::vector<ChainageRange> twoWay;  // generated signals there govern both directions
    std::vector<SpeedZone> speedZones;
    std::vector<SignalDesc> signals;    // besides the generated ones
    Settings settings;
    SceneryDesc scenery;

    double alignmentLength() const;
    const TrackDesc* track(const std::string& name) const;
};

// Throws RouteError naming the JSON path of the first fault.
Description parseDescription(const nlohmann::json& j);
Description loadDescription(const std::string& path);

// A station's display name: the enumerator with "_" as a blank.
std::string displayName(const std::string& enumerator);

// ---------------------------------------------------------------- geometry

// The centre line: a start pose, straights and circular curves in plan, a
// height profile interpolated linearly between its points.
class Centreline {
public:
    explicit Centreline(const Description& d);
    double length() const { return length_; }
    // Plan position and heading (radians, 0 = +z) at a chainage (clamped).
    Vec3 point(double chainage, double offset = 0) const;
    double heading(double chainage) const;
    double height(double chainage) const;
    double grade(double chainage) const;  // rise per unit length
    // Chainages where the alignment changes between straight and curve.
    std::vector<double> breaks() const;
    bool onCurve(double chainage) const;

private:
    struct Piece {
        double c0, length, radius;
        int turn;
        double x0, z0, yaw0;  // start pose (yaw in radians, 0 = +z)
    };
    std::vector<Piece> pieces_;
    std::vector<ProfilePoint> profile_;
    double length_ = 0;
    double y0_ = 0;
    const Piece& piece(double c) const;
};

// A track laid along the centre line at an offset: its control points (denser
// on curves, always at the ends and where the alignment changes) and the
// curve the game's spline package makes of them, with the map between chainage
// and distance along that curve.
class TrackLine {
public:
    TrackLine(const Centreline& c, double offset, double from, double to, double straightSpacing, double curveSpacing);
    double length() const { return curve_.length(); }
    double from() const { return chain_.front(); }
    double to() const { return chain_.back(); }
    double distanceAt(double chainage) const;
    double chainageAt(double distance) const;
    Vec3 pointAt(double distance) const;
    Vec3 tangentAt(double distance) const;  // unit, toward larger distances
    double offset() const { return offset_; }
    const std::vector<Vec3>& controlPoints() const { return pts_; }

private:
    std::vector<double> chain_, dist_;  // per control point
    std::vector<Vec3> pts_;
    SplineCurve curve_;
    double offset_;
};

// Heading of a direction in degrees about y (0 = +z), for Euler rotations.
double yawDegrees(const Vec3& dir);

// ---------------------------------------------------------------- network

// What the game will bind from a scene, reduced to what the checks need.
struct NetTrack {
    std::string name;
    std::string id;  // the spline object's id
    double length = 0;
    std::vector<Vec3> controlPoints;  // world positions
    SplineCurve curve;                // as the game's spline package builds it
    Vec3 pointAt(double d) const { return curve.point(curve.distanceToTF(d)); }
    Vec3 tangentAt(double d) const { return curve.tangent(curve.distanceToTF(d)); }
    void measure();
};

struct NetItem {
    TrackItemType kind = TrackItemType::speedlimit;
    std::string name;
    std::string id;
    int track = -1;     // index into tracks, -1: not on a main track
    double dist = 0;
    Vec3 position{};
    Direction direction = Direction::both;  // platform or signal
    int stationId = 0, platformId = 0;
    PlatformType platformType = PlatformType::passenger;
    PlatFormPosition side = PlatFormPosition::left;
    std::array<int, 2> limits{0, 0};
    int sw = -1, swEnd = -1;  // switch ends
};

struct NetSwitch {
    std::string name;
    std::array<int, 2> end{-1, -1};  // item indices of CP000 and the last CP
    std::array<Direction, 2> directionCompatible{Direction::forward, Direction::backward};
    std::array<Direction, 2> implied{Direction::both, Direction::both};  // from geometry
    std::array<bool, 2> forceChange{false, false};
    double length = 0;
    int cpCount = 0;
    bool swapped() const { return directionCompatible[0] == directionCompatible[1]; }
};

struct NetStation {
    int id = 0;
    std::string name;
    int depotOf = 0;
};

struct Network {
    std::vector<NetTrack> tracks;
    std::vector<NetItem> items;
    std::vector<NetSwitch> switches;
    std::vector<NetStation> stations;  // line order, depots where they branch off
    double carLength = 25;
    double trainLength = 225;
    std::vector<std::string> structural;  // faults found while reading the scene

    // Items of each track in distance order (ties keep file order), filled by index().
    std::vector<std::vector<int>> trackItems;
    void index();
    // Pairs of neighbouring stations (line neighbours and depot links).
    std::vector<std::pair<int, int>> neighbours() const;
    const NetStation* station(int id) const;
};

// The platforms that directly follow a position in a direction: the first
// platform facing that direction on each branch, crossing every switch whose
// end admits the direction, cut by opposing signals and track ends.
std::vector<int> directTargets(const Network& n, int track, double position, Direction dir, int startItem = -1);
// Stations reachable from a platform item (the closure over direct targets).
std::vector<int> reachableStations(const Network& n, int platformItem);

struct Report {
    std::vector<std::string> problems;
    std::string summary;
    bool ok() const { return problems.empty(); }
};
Report checkNetwork(const Network& n);

// ---------------------------------------------------------------- layout and scene

struct BuildResult {
    nlohmann::json scene;  // the scene file's document
    std::vector<std::string> problems;  // what the layout could not place; a scene with problems is not written
};
BuildResult buildScene(const Description& d);
// Canonical text of a scene document: sorted keys, numbers rounded when built, one
// trailing newline.
std::string sceneText(const nlohmann::json& scene);

// Reads a scene document (as written by buildScene, or authored by hand).
Network readScene(const nlohmann::json& scene);

// Builds a description and reads it back: what `check` judges for a description.
Network networkFromDescription(const Description& d);

}  // namespace vk::route

namespace vk::route {

// The train templates' dimensions, so a route can be held against the trains
// that will run on it: every car's `TrainLength.length`, and each engine
// template's train (its engine model and the coaches its `CoachData.TrainOrder`
// names, for the player's and the AI variants).
struct TemplateTrains {
    int templates = 0;
    double longestCar = 0;
    std::string longestCarName;
    double longestTrain = 0;
    std::string longestTrainName;
    std::vector<std::string> problems;  // unreadable files, missing coach templates
};
TemplateTrains readTrainTemplates(const std::string& folder);
// Problems when the templates need more room than the network was laid out for.
std::vector<std::string> checkAgainstTemplates(const Network& n, const TemplateTrains& t);

}  // namespace vk::route
