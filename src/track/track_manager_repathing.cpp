// The track manager's work over all trains: the re-pathing pass, the release
// of everything one train holds, and the AI trains' sound proximity check.

#include <exception>
#include <string>

#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "presentation/render_cam_script.h"
#include "scene/game.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/ai_train_manager.h"
#include "trains/train_controller.h"

namespace vk {

namespace {

// Call it from inside a catch handler: the bare throw rethrows the exception being handled to find
// its type, and with none active it would terminate the program.
void logCurrentException(std::string_view where) {
    try {
        throw;
    } catch (const std::exception& e) {
        log::info(std::string(where) + ": " + e.what());
    } catch (...) {
        log::info(std::string(where) + ": unknown exception");
    }
}

}  // namespace

void TrackManager::start() { startSequence(checkProximity()); }

void TrackManager::update() {
    Input* input = world().service<Input>();
    if (!input) return;
    if (input->keyPressed(Key::O)) (void)getStationData(1);
    if (input->keyPressed(Key::P)) refreshAllTrains(nullptr);
}

void TrackManager::unsubscribeAll(TrainController& train) {
    // Reservations are stored under the train's own Train item, so this is the key that every
    // release below needs.
    Ref<TrackItem> own(train.getComponent<TrackItem>());
    for (auto& t : tracks) {
        TrackType* track = t.get();
        if (!track) continue;
        // A release may turn a signal red and move nothing, but keep the walk
        // independent of the list all the same.
        const std::vector<Ref<TrackItem>> items = track->track_items;
        for (auto& r : items) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType == TrackItemType::Train) continue;
            item->removeSubscription(own, Ref<TrackItem>());
        }
    }
    if (TrainPathFinder* pf = train.pathFinder.get()) {
        pf->setNextSignalToRed(false);
        pf->dropPath();
    }
    // Lets other trains look for paths over what was just released. If a pass is already running,
    // this request is dropped and that pass goes on.
    refreshAllTrains(nullptr);
}

// Searches for all pathless trains at once within the call, unlike refreshTrains, which spreads
// the work over frames. It reaches trains through the Train items on main tracks, so one whose
// Train item is in no track list is passed over.
void TrackManager::FindPathForTrains() {
    for (auto& t : tracks) {
        TrackType* track = t.get();
        if (!track) continue;
        const std::vector<Ref<TrackItem>> items = track->track_items;
        for (auto& r : items) {
            TrackItem* item = r.get();
            if (!item || item->trackItemType != TrackItemType::Train) continue;
            TrainController* tc = item->getTrainController();
            TrainPathFinder* pf = tc ? tc->pathFinder.get() : nullptr;
            if (pf && !pf->selected_path) pf->findAllPaths(this);
        }
    }
}

void TrackManager::refreshAllTrains(TrackItem* except) {
    // A request made during a pass is ignored, not queued, and its except is lost with it.
    if (isRefreshing) return;
    refresh = startSequence(refreshTrains(Ref<TrackItem>(except)));
}

Co TrackManager::refreshTrains(Ref<TrackItem> except) {
    isRefreshing = true;
    co_await nextFrame();
    co_await nextFrame();

    // First sweep: re-check held paths, stop pathless trains at their next signal.
    for (size_t i = 0; i < train_list.size(); ++i) {
        TrainController* tc = train_list[i].get();
        TrainPathFinder* pf = tc ? tc->pathFinder.get() : nullptr;
        if (pf) {
            // One train's failure must not end the pass: an exception leaving the sequence would
            // skip the reset of isRefreshing, and every later request would be refused.
            try {
                if (pf->selected_path) pf->refreshPath();
                else pf->setNextSignalToRed(false);
            } catch (...) {
                logCurrentException("re-pathing pass, refreshing " + tc->name());
            }
        }
        co_await nextFrame();
    }
    co_await nextFrame();

    // Second sweep: get pathless trains searched.
    for (size_t i = 0; i < train_list.size(); ++i) {
        TrainController* tc = train_list[i].get();
        TrainPathFinder* pf = tc ? tc->pathFinder.get() : nullptr;
        // The excepted train is left out of this sweep alone; the first one has already handled it
        // like the others.
        if (pf && !(except && tc->getComponent<TrackItem>() == except.get())) {
            try {
                if (!pf->selected_path) {
                    // A train in any other refresh state is only marked needs_refresh and not
                    // searched in this pass. The state changes after the search, so a search that
                    // throws leaves not_refreshed and the next pass tries again.
                    if (pf->refreshState == RefreshState::not_refreshed) {
                        pf->findAllPaths(this);
                        pf->refreshState = RefreshState::recently_refreshed;
                    } else {
                        pf->refreshState = RefreshState::needs_refresh;
                    }
                } else if (pf->state == PathFinderState::half_path && tc->trainType == TrainType::superfast) {
                    pf->findAllPaths(this);
                }
            } catch (...) {
                logCurrentException("re-pathing pass, searching for " + tc->name());
            }
        }
        // Spreads the costly searches out, and applies to skipped trains too: 10 trains make this
        // sweep last about 3 s.
        co_await waitSeconds(0.3f);
    }
    refresh = {};
    // From here on refreshAllTrains can start a new pass.
    isRefreshing = false;
    co_await nextFrame();
}

Co TrackManager::checkProximity() {
    for (;;) {
        co_await waitSeconds(2.0f);
        // Fetched anew in every round, so no camera pointer is kept across the wait, and only once
        // an AI train needs it.
        Camera* cam = nullptr;
        for (size_t i = 0; i < train_list.size(); ++i) {
            TrainController* tc = train_list[i].get();
            if (!tc || tc->isPlayer) continue;
            AITrainManager* ai = tc->getComponent<AITrainManager>();
            if (!ai) continue;
            if (!cam) cam = Camera::main(world());
            // Without a main camera no distance can be measured; all sounds keep their state until
            // the next round, 2 s later.
            if (!cam) break;
            const float d = distance(tc->transform().position(), cam->transform().position());
            // Two limits keep a train near the edge from switching on and off: at 220 a silent
            // train stays silent and a sounding one keeps sounding.
            if (!ai->soundActive && d < 200.0f) {
                ai->soundActiveFunc(true);
            } else if (ai->soundActive) {
                RenderCamScript* inset = Game::renderCamScript.get();
                // While the inset camera is active no sound is switched off, however far the train
                // is from the main camera.
                if (!(inset && inset->isRenderCamActive) && d > 250.0f) ai->soundActiveFunc(false);
            }
        }
    }
}

}  // namespace vk
