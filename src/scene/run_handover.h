#pragma once
// A run chosen on the command line, handed over to the game scene as the
// menus hand over one chosen on their screens:
//
//     velkira --run route=R,from=S,to=D[,time=T,weather=W,train=ID,stops=A+B,
//                   graphics=G,control=C,mode=career,chapter=C,experience=E,
//                   sublevel=S]
//
// Values are numbers or names (stations and times as their enumerators,
// "Chhatrapati_Shivaji_Terminus", "Night"). Defaults: Morning, Clear, the
// route's own engine (route + 1) as play-now does, and a stop at every
// station between the two (depots left out); `stops` gives the stops
// instead, in order. `graphics` and `control` set the preferences
// "graphics" and "gameplay0". A career run names its chapter, experience and
// sub-level, whose own record then is the run.
//
// The hand-over makes the menu start-up's lasting objects (the run record,
// the catalogue, the bundle service, the train builder, the secondary canvas
// with the loading panel), writes Game's hand-over fields, the selection
// preferences and the screen the run came from, and draws the loading
// screen, which loads the game scene. Headless, the run's messages, its end
// code and its score lines are printed, and the run goes back to the menu
// scene through the loading panel when it has ended or cannot start.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/run_types.h"

namespace vk {

struct AppHooks;
class World;

// A refused run: the key at fault and what is wrong with it.
class RunRefused : public std::runtime_error {
public:
    RunRefused(std::string key, const std::string& why)
        : std::runtime_error("--run " + key + ": " + why), key_(std::move(key)) {}
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

struct RunRequest {
    std::string route, from, to;  // as given; resolved against the catalogue
    std::optional<std::string> time, weather, train, graphics, control, mode, chapter, experience, sublevel;
    std::vector<std::string> stops;
    bool stopsGiven = false;
};

// The text's keys and values, not yet checked against the catalogue.
// Throws RunRefused for an unknown, repeated or missing key or a key without a value.
RunRequest parseRunText(const std::string& text);

// The menu start-up's lasting objects, made once per process (again only
// when they are gone): "GameData", "AllAssetManager" with the built-in
// catalogue, "assetBundleDownload", "TrainManager" and "secondaryCanvas"
// with the loading panel. Returns false when a template is missing.
bool makeLastingObjects(World& world);

// Checks the request against the catalogue and writes the run: Game's
// hand-over fields, the preferences and the screen it came from. Throws
// RunRefused naming the key at fault; nothing is written then.
void handOver(World& world, const RunRequest& request);

// Draws the loading screen, which starts the load of the game scene.
void drawLoadingScreen(World& world);

// The stations of a route between two, in the order a train meets them,
// depots left out, both ends included; empty when no line joins them.
std::vector<StationEnum> stationsBetween(World& world, Route route, StationEnum from, StationEnum to);

// The program's --run and --stats options and their steps.
AppHooks runHooks();

}  // namespace vk
