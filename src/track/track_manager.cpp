/*
 * Finds tracks by the identity of their spline and hands item changes to them; the matching track
 * does the sorted insertion or the removal itself. The search for the next item relies on that
 * order, as it stops at the first hit.
 */
#include "track/track_manager.h"

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "trains/train_controller.h"

namespace vk {

std::string StationStatusData::ToString() const {
    return "Total Platforms :" + std::to_string(total_platforms) + "  available platforms:" +
           std::to_string(available_platforms);
}

void TrackManager::AddTrackItem(TrackItem& item) {
    // An item on no main track (a bogie point on a connecting spline) is
    // registered nowhere; an empty spline matches no track.
    const Spline* spline = item.connected_track.get();
    if (!spline) return;
    for (auto& t : tracks)
        if (TrackType* track = t.get(); track && track->track.get() == spline) track->sortAndInsertTrackItems(item);
}

void TrackManager::removeTrackItem(TrackItem& item) {
    const Spline* spline = item.connected_track.get();
    if (!spline) return;
    for (auto& t : tracks)
        if (TrackType* track = t.get(); track && track->track.get() == spline) track->removeItem(item);
}

// Returns the first match, whereas AddTrackItem and removeTrackItem act on every track with that
// spline.
TrackType* TrackManager::trackOf(const Spline* spline) const {
    if (!spline) return nullptr;
    for (auto& t : tracks)
        if (TrackType* track = t.get(); track && track->track.get() == spline) return track;
    return nullptr;
}

// Duplicates are not checked for: a train added twice is handled twice by each pass over
// train_list.
void TrackManager::AddTrain(TrainController& train) { train_list.emplace_back(&train); }

TrackItem* TrackManager::getNextItem(const Spline* spline, float position, Direction direction) const {
    TrackType* track = trackOf(spline);
    if (!track) return nullptr;
    if (direction == Direction::forward) {
        // With fixed items at 10, 50 and 90, position 50 gives 90 here and 10 in the backward scan
        // below. The comparisons are strict, so a search from an item's own position does not
        // return that item.
        for (auto& r : track->track_items)
            if (TrackItem* t = r.get(); t && !t->isVehicle() && t->track_position > position) return t;
        return nullptr;
    }
    for (auto it = track->track_items.rbegin(); it != track->track_items.rend(); ++it)
        if (TrackItem* t = it->get(); t && !t->isVehicle() && t->track_position < position) return t;
    return nullptr;
}

VK_REGISTER_COMPONENT(TrackManager)

}  // namespace vk
