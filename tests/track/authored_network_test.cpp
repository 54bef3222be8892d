// The track network's components as the route data authors them: type and
// field names are the contract with the route files.

#include <gtest/gtest.h>

#include "platform/core/loader.h"
#include "platform/core/world.h"
#include "track/changing_signal.h"
#include "track/connecting_track.h"
#include "track/game_controller.h"
#include "track/signal_controller.h"
#include "track/track_manager.h"
#include "trains/speed_limit_controller.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

// Loads one small scene from text, lets the network bind, then checks two things: that the values
// written in the file arrived in the components' fields, and that the objects found each other as
// a working network.
TEST(AuthoredNetwork, SceneFileBuildsABoundNetwork) {
    World w;
    // An id names either a component ("sa", "sb") or a whole object ("sig"), and a ref takes
    // whichever its field needs. TrackB has no MainTrack component, unlike TrackA, yet is expected
    // among the bound tracks all the same.
    const char* text = R"({"format": "velkira-scene", "version": 1, "objects": [
      {"name": "TrackManager", "components": [{"type": "TrackManager"}]},
      {"name": "GameController", "components": [{"type": "GameController"}]},
      {"name": "main Splines", "children": [
        {"id": "a", "name": "TrackA", "components": [{"type": "Spline", "id": "sa"},
                                                     {"type": "TrackType", "fields": {"track": {"ref": "sa"}}},
                                                     {"type": "MainTrack"}],
         "children": [{"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [0, 0, 500]}]},
        {"id": "b", "name": "TrackB", "components": [{"type": "Spline", "id": "sb"},
                                                     {"type": "TrackType", "fields": {"track": {"ref": "sb"}}}],
         "children": [{"name": "P0", "position": [10, 0, 0]}, {"name": "P1", "position": [10, 0, 500]}]}]},
      {"name": "Switch 1", "components": [
         {"type": "Spline"},
         {"type": "ConnectingTrack", "fields": {"switchTracks": true, "directionCompatible": ["forward", "backward"],
                                                "force_change": [false, true]}}],
       "children": [
         {"name": "CP000", "components": [{"type": "SplineAlign", "fields": {"spline": {"ref": "sa"}, "distance": 100}},
                                          {"type": "TrackItem", "fields": {"trackItemType": "trackchange"}}]},
         {"name": "CP001", "position": [5, 0, 130]},
         {"name": "CP002", "components": [{"type": "SplineAlign", "fields": {"spline": {"ref": "sb"}, "distance": 160}},
                                          {"type": "TrackItem", "fields": {"trackItemType": "trackchange"}}]}]},
      {"id": "sig", "name": "Signal 1", "components": [
         {"type": "SplineAlign", "fields": {"spline": {"ref": "sa"}, "distance": 50}},
         {"type": "TrackItem", "fields": {"trackItemType": "Signal"}},
         {"type": "SignalController", "fields": {"isLog": true, "direction": "forward"}}]},
      {"name": "Signal Head 1", "components": [{"type": "ChangingSignal", "fields": {"signalitem": {"ref": "sig"}}}],
       "children": [{"name": "SignalRed", "components": [{"type": "MeshRenderer"}]}]},
      {"name": "Board 1", "components": [
         {"type": "SplineAlign", "fields": {"spline": {"ref": "sb"}, "distance": 480}},
         {"type": "TrackItem", "fields": {"trackItemType": "speedlimit"}},
         {"type": "SpeedLimitController", "fields": {"speedlimit": [-10, -10]}}]},
      {"name": "EnginePoint", "components": [
         {"type": "SplineWalkerDistance", "fields": {"Spline": {"ref": "sa"}, "InitialDistance": 20}},
         {"type": "TrackItem", "fields": {"trackItemType": "Train"}},
         {"type": "TrainController", "fields": {"trainType": "superfast", "platformType": "both",
                                                "direction": "backward", "isLog": true}}]}]})";
    // The checks below pick objects by their place in the file's top-level list: 0 TrackManager, 1
    // GameController, 2 main Splines, 3 Switch 1, 4 Signal 1, 5 Signal Head 1, 6 Board 1, 7
    // EnginePoint. Adding or moving a top-level object shifts these indices.
    std::vector<GameObject*> roots;
    for (auto& r : Loader::readScene(w, text, "inline")) roots.push_back(&w.adopt(std::move(r)));
    // Binding comes one second after the start, and the items register after it, so the run has to
    // go somewhat past that second.
    w.runSeconds(1.3f);

    TrackManager* m = roots[0]->getComponent<TrackManager>();
    ASSERT_EQ(GameController::trackManager.get(), m);
    // Has to stop the test on failure, since tracks[0] and tracks[1] are read next.
    ASSERT_EQ(m->tracks.size(), 2u);
    std::vector<std::string> onA;
    for (auto& r : m->tracks[0]->track_items) onA.push_back(r->name());
    // The order is by distance along the spline, not by place in the file: EnginePoint at 20,
    // Signal 1 at 50 and CP000 at 100, although the file lists the switch first and the train
    // last.
    EXPECT_EQ(onA, (std::vector<std::string>{"EnginePoint", "Signal 1", "CP000"}));
    // CP002 at 160 and Board 1 at 480.
    EXPECT_EQ(m->tracks[1]->track_items.size(), 2u);

    auto* sw = roots[3]->getComponent<ConnectingTrack>();
    EXPECT_TRUE(sw->initialised());
    EXPECT_TRUE(sw->switchTracks);
    EXPECT_EQ(sw->directionCompatible, (std::vector<Direction>{Direction::forward, Direction::backward}));
    EXPECT_EQ(sw->force_change, (std::vector<bool>{false, true}));
    // CP001 between the two ends carries no TrackItem, so it is not counted and index 1 is the far
    // end on TrackB.
    EXPECT_EQ(sw->connectedTrackItems[1]->name(), "CP002");

    auto* sig = roots[4]->getComponent<SignalController>();
    EXPECT_TRUE(sig->isLog);
    EXPECT_EQ(sig->direction, Direction::forward);
    // The reference was given by object id and has to resolve to that very object, not to a copy
    // of it.
    EXPECT_EQ(roots[5]->getComponent<ChangingSignal>()->signalitem.get(), roots[4]);
    // Negative limits have to come through the loader with their sign.
    EXPECT_EQ(roots[6]->getComponent<SpeedLimitController>()->speedlimit, (std::vector<int32_t>{-10, -10}));

    auto* tc = roots[7]->getComponent<TrainController>();
    // The file gives enum values as names, so these lines also pin the spelling that route files
    // use.
    EXPECT_EQ(tc->trainType, TrainType::superfast);
    EXPECT_EQ(tc->platformType, PlatformType::both);
    EXPECT_EQ(tc->direction, Direction::backward);
    EXPECT_TRUE(tc->isLog);
}

}  // namespace
}  // namespace vk
