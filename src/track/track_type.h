#pragma once
// A main track: one spline and the registered items on it, sorted by
// distance. Also the small scene records that sit beside the network.

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "track/track_item.h"

namespace vk {

class Spline;

// A component on each child of the scene object "main Splines".
class TrackType : public Component {
    VK_COMPONENT(TrackType)
public:
    static void describe(Fields<TrackType>& f);

    Ref<Spline> track;  // authored
    // Every registered item whose connected_track is `track`, by ascending
    // track_position; equal distances keep their insertion order.
    std::vector<Ref<TrackItem>> track_items;

    void AddTrackItem(TrackItem& item) { sortAndInsertTrackItems(item); }
    void sortAndInsertTrackItems(TrackItem& item);
    void removeItem(TrackItem& item);
    // Recomputes both neighbour links of the item at list index i.
    void setReference(int i);
};

// Marker on main track objects.
class MainTrack : public Component {
    VK_COMPONENT(MainTrack)
public:
    static void describe(Fields<MainTrack>&) {}
};

// Keeps the rendered width of its object along x; nothing reads it.
class meshlength : public Component {
    VK_COMPONENT(meshlength)
public:
    static void describe(Fields<meshlength>& f);
    float mylength = 0;

protected:
    void start() override;
};

// Scene records bound by the game scene's start-up; no operation reads them.
class TrackSet : public Component {
    VK_COMPONENT(TrackSet)
public:
    static void describe(Fields<TrackSet>& f);
    std::vector<Ref<GameObject>> high_terrains;
    std::vector<int> sectors;
    std::vector<int> stations;
};

class TrackSetData : public Component {
    VK_COMPONENT(TrackSetData)
public:
    static void describe(Fields<TrackSetData>& f);
    std::vector<int> stationIDs;
};

struct TrackChangeDetails {
    TrackChangeDetails(Ref<TrackItem> changer_, bool isSwitch_) : changer(std::move(changer_)), isSwitch(isSwitch_) {}
    Ref<TrackItem> changer;
    bool isSwitch = false;
};

}  // namespace vk
