#pragma once
// The game scene's bootstrap, on the object "Gameinstantiator" of both game
// scenes. When it starts it mutes the sound, makes the root "GameScene" and,
// mostly one per frame, the scene's services (tier table, head-up display at
// zero scale, read-outs, inset rig, the game script that carries Game, the
// passenger filler, crash effect, interface cues and main camera), publishes
// them in Game, trims the built-in route's detail objects by graphics level
// and time of day and, in a career run, initialises the chapter's logic once
// the camera rig holds the player's train.
//
// Without a run handed over (no Game::gameData: a tool or test that loads a
// route scene for its network) it does nothing. A template or scene object
// it needs that is missing gives the run up with an error and a notice and
// goes back to the menu scene, instead of a run that never starts.

#include <string>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/run_types.h"

namespace vk {

class AssetDetail;
class Routeinfo;
class World;

class Gameinstantiator : public Component {
    VK_COMPONENT(Gameinstantiator)
public:
    static void describe(Fields<Gameinstantiator>&) {}

    Ref<Routeinfo> routeinfo;
    Ref<GameObject> AllRouteAsset;

    // The detail-keep rule: the detail at index j goes when (j > graphics by
    // day) or (j != 0 at night).
    static bool destroysDetail(size_t j, int graphics, TimeOfDay time);
    // Destroys the details of every TrackSetDetail of `detail` that the rule
    // drops; returns how many went.
    static int trim(World& world, AssetDetail& detail, int graphics, TimeOfDay time);
    // The graphics level of the preferences, clamped to 0..2 with a warning.
    static int graphicsLevel(World& world);
    // The selected route is a downloaded one (its descriptor is not built in).
    static bool downloadedRoute();

    // Seconds the bootstrap waits for a downloaded route's passenger object.
    static constexpr float kRouteObjectSeconds = 60.0f;

protected:
    void start() override;

private:
    Co bootstrap();
    GameObject* make(const char* templatePath);
};

}  // namespace vk
