// The path finder's start and its refresh timer.

#include "track/train_path_finder.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "scene/game.h"
#include "track/game_controller.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "trains/train_controller.h"

namespace vk {

void TrainPathFinder::start() {
    refreshState = RefreshState::recently_refreshed;
    train_state = PathFinderStatus::no_path;
    state = PathFinderState::no_path;
    trainController = Ref<TrainController>(getComponent<TrainController>());
    startSequence(startUp());
}

Co TrainPathFinder::startUp() {
    co_await nextFrame();
    while (!Game::isInitialised) co_await nextFrame();
    timer_ = startSequence(refreshTimer());
}

void TrainPathFinder::refreshTurn() {
    if (refreshState == RefreshState::recently_refreshed) return;
    switch (state) {
        case PathFinderState::full_path: refreshPath(); break;
        case PathFinderState::half_path: {
            refreshPath();
            TrainController* tc = trainController.get();
            const bool superfast = tc && tc->trainType == TrainType::superfast;
            if (superfast || (selected_path && selected_path->size() <= kShortHalfPath)) findAllPaths();
            break;
        }
        case PathFinderState::no_path: findAllPaths(); break;
    }
}

Co TrainPathFinder::refreshTimer() {
    for (;;) {
        // A failing turn must not end the timer: the train would never
        // search or refresh its signals again.
        try {
            refreshTurn();
        } catch (const std::exception& e) {
            log::info(std::string("refresh timer of ") + name() + ": " + e.what());
        } catch (...) {
            log::info("refresh timer of " + name() + ": unknown exception");
        }
        refreshState = RefreshState::recently_refreshed;
        co_await waitSeconds(kTurnWait);
        if (refreshState == RefreshState::recently_refreshed) refreshState = RefreshState::not_refreshed;
        float unmarked = 0;
        for (;;) {
            if (refreshState == RefreshState::not_refreshed) {
                if (selected_path) {
                    co_await waitSeconds(world().random().range(kHeldExtraMin, kHeldExtraMax));
                    co_await nextFrame();
                    break;
                }
                co_await waitSeconds(kPathlessPoll);
                // A pathless train searches again only when a re-pathing pass
                // reaches it, and passes are requested only by crossings and
                // releases. Once every train stands, none comes, and a train
                // whose way has since cleared would stand for ever. After a
                // long unmarked wait it asks for a pass itself; the pass then
                // finds it not_refreshed and starts its search, as for any
                // other pathless train, so the pass's order is kept.
                unmarked += kPathlessPoll;
                if (unmarked >= kPathlessRepass && refreshState == RefreshState::not_refreshed && !selected_path) {
                    unmarked = 0;
                    if (TrackManager* tm = GameController::trackManager.get()) tm->refreshAllTrains(nullptr);
                }
            } else {
                co_await nextFrame();
                break;
            }
        }
    }
}

VK_REGISTER_COMPONENT(TrainPathFinder)

}  // namespace vk
