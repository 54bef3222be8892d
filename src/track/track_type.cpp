/*
 * Keeps a track's items in a list sorted by position and mirrors that order in two neighbour links
 * on each item. Inserting or removing changes the list first, then recomputes the links around the
 * changed index through setReference. The rest describes the components' fields, registers the
 * components and measures a rendered width at start.
 */
#include "track/track_type.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/media/render.h"
#include "platform/spline/spline.h"

namespace vk {

void TrackType::describe(Fields<TrackType>& f) { f.field("track", &TrackType::track); }

void TrackType::sortAndInsertTrackItems(TrackItem& item) {
    if (track_items.empty()) {
        track_items.emplace_back(&item);
        item.adjacent_track_items = {};
        return;
    }
    // The first item strictly beyond the newcomer: equal distances keep the
    // order in which they were inserted.
    const float at = item.track_position;
    // With items at 10, 20, 20 and 30, a newcomer at 20 gets index 3. Null entries are passed
    // over, and a newcomer beyond them all is appended.
    auto it = std::find_if(track_items.begin(), track_items.end(), [at](const Ref<TrackItem>& t) {
        const TrackItem* p = t.get();
        return p && p->track_position > at;
    });
    // Taken before emplace, which may invalidate the iterator.
    const int i = static_cast<int>(it - track_items.begin());
    track_items.emplace(it, &item);
    setReference(i);
    if (i > 0) setReference(i - 1);
    if (i + 1 < static_cast<int>(track_items.size())) setReference(i + 1);
}

void TrackType::removeItem(TrackItem& item) {
    auto it = std::find_if(track_items.begin(), track_items.end(),
                           [&item](const Ref<TrackItem>& t) { return t.rawUnchecked() == &item; });
    if (it == track_items.end()) return;
    const int i = static_cast<int>(it - track_items.begin());
    track_items.erase(it);
    // After the erase, i names the former successor: removing index 1 of three relinks indexes 1
    // and 0 to each other.
    if (i < static_cast<int>(track_items.size())) setReference(i);
    if (i > 0) setReference(i - 1);
}

void TrackType::setReference(int i) {
    try {
        const int n = static_cast<int>(track_items.size());
        // Caught below in this same method, so a bad index ends as a log entry and the caller
        // carries on.
        if (i < 0 || i >= n) throw std::out_of_range("track item index " + std::to_string(i) + " of " + std::to_string(n));
        TrackItem& item = *track_items[static_cast<size_t>(i)];
        item.adjacent_track_items[index(Direction::backward)] = i > 0 ? track_items[static_cast<size_t>(i - 1)] : nullptr;
        item.adjacent_track_items[index(Direction::forward)] = i + 1 < n ? track_items[static_cast<size_t>(i + 1)] : nullptr;
    } catch (const std::exception&) {
        log::currentException("TrackType.setReference");
    }
}

void meshlength::describe(Fields<meshlength>& f) { f.field("mylength", &meshlength::mylength); }

void meshlength::start() {
    if (const Renderer* r = getComponent<Renderer>()) mylength = r->bounds().size.x;
}

void TrackSet::describe(Fields<TrackSet>& f) {
    f.field("high_terrains", &TrackSet::high_terrains).field("sectors", &TrackSet::sectors).field("stations", &TrackSet::stations);
}

void TrackSetData::describe(Fields<TrackSetData>& f) { f.field("stationIDs", &TrackSetData::stationIDs); }

VK_REGISTER_COMPONENT(TrackType)
VK_REGISTER_COMPONENT(MainTrack)
VK_REGISTER_COMPONENT(meshlength)
VK_REGISTER_COMPONENT(TrackSet)
VK_REGISTER_COMPONENT(TrackSetData)

}  // namespace vk
