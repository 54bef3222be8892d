#include "track/game_controller.h"

#include <memory>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vk {

namespace {
// One report per unbound scene: many items wait at once and the log needs one
// line. Kept on the world, so a new world starts unreported; cleared by a
// binding and by the start of a network controller (a new scene).
struct BindingWaitReport {
    bool reported = false;
};

BindingWaitReport& waitReport(World& world) {
    if (auto* r = world.service<BindingWaitReport>()) return *r;
    auto r = std::make_shared<BindingWaitReport>();
    world.setService<BindingWaitReport>(r);
    return *r;
}
}  // namespace

void GameController::start() {
    waitReport(world()).reported = false;
    startSequence(bindAfterStart());
}

bool GameController::bindNetwork() { return tryBind(nullptr); }

bool GameController::tryBind(std::string* missing) {
    GameObject* managerObject = world().find("TrackManager");
    TrackManager* manager = managerObject ? managerObject->getComponent<TrackManager>() : nullptr;
    GameObject* splines = world().find("main Splines");
    if (!manager || !splines) {
        if (missing)
            *missing = !managerObject ? "no scene object \"TrackManager\""
                       : !manager     ? "\"TrackManager\" carries no TrackManager"
                                      : "no scene object \"main Splines\"";
        return false;
    }
    // The static and the whole track list are set in one step: whoever sees
    // the manager also finds every track.
    trackManager = manager;
    manager->tracks.clear();
    mainspline = splines;
    for (auto& child : splines->children()) {
        if (auto* track = child->getComponent<TrackType>())
            manager->tracks.emplace_back(track);
        else
            log::warning("Child \"" + child->name() + "\" of \"main Splines\" has no TrackType; it is not a main track");
    }
    waitReport(world()).reported = false;
    return true;
}

Co GameController::bindAfterStart() {
    co_await waitSeconds(1.0f);
    // The binding normally succeeds at once. A downloaded route builds its
    // objects over several frames, so a missing network is retried every
    // frame, and reported instead of leaving the run waiting in silence.
    const double since = world().time().time;
    bool warned = false, failed = false;
    std::string missing;
    while (!tryBind(&missing)) {
        const double waited = world().time().time - since;
        if (!warned) {
            log::warning("Track network not bound yet (" + missing + "); retrying every frame");
            warned = true;
        } else if (!failed && waited >= kBindingErrorSeconds) {
            log::error("Track network still not bound after " + std::to_string(static_cast<int>(waited)) + " s (" +
                       missing + "): trains, platforms and track items cannot start");
            failed = true;
        }
        co_await nextFrame();
    }
    if (warned) log::info("Track network bound");
}

void GameController::reportUnboundWait(const Component& item, float seconds) {
    BindingWaitReport& report = waitReport(item.world());
    if (report.reported) return;
    report.reported = true;
    const std::string& itemName = item.name();
    log::error("Track item \"" + itemName + "\" has waited " + std::to_string(static_cast<int>(seconds)) +
               " s for the track network: no GameController has bound \"TrackManager\" and \"main Splines\"");
}

VK_REGISTER_COMPONENT(GameController)

}  // namespace vk
