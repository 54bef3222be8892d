#pragma once
// A switch: a short connecting spline between two main tracks, its two end
// items ("CP000" and the last "CP" child, both trackchange items) and the
// ordered reservations of the trains whose paths run over it. The first
// reservation sets the switch.

#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/track_types.h"
#include "track/track_item.h"

namespace vk {

class Spline;

struct TrackSubscription {
    TrackSubscription(Ref<TrackItem> train_, bool switched_, Ref<TrackItem> checkPoint_)
        : switched(switched_), train(std::move(train_)), checkPoint(std::move(checkPoint_)) {}
    bool switched = false;      // this train's path takes the connecting spline
    Ref<TrackItem> train;       // the train's Train item
    Ref<TrackItem> checkPoint;  // the end item through which the path meets the switch
};

class ConnectingTrack : public Component {
    VK_COMPONENT(ConnectingTrack)
public:
    static void describe(Fields<ConnectingTrack>& f);

    Ref<Spline> spline;  // the connecting spline on this object; taken by Init
    // true: a vehicle meeting an end in its admitted direction is led onto the
    // connecting spline; false: it passes straight on.
    bool switchTracks = false;
    bool isSwappedDirection = false;
    std::array<Ref<Spline>, 2> tracks{};  // main track of end 0 and of end 1
    // Authored per end: the direction of travel in which a vehicle can enter
    // the connecting spline at that end.
    std::vector<Direction> directionCompatible{Direction::forward, Direction::backward};
    std::array<Ref<TrackItem>, 2> connectedTrackItems{};
    // Authored per end: entering even while switchTracks is false.
    std::vector<bool> force_change{false, false};
    std::vector<TrackSubscription> subscription;

    void Subscribe(const Ref<TrackItem>& current, const Ref<TrackItem>& next, const Ref<TrackItem>& train);
    void SubscribeSwitch(const Ref<TrackItem>& train, bool isSwitch, const Ref<TrackItem>& callingItem);
    void removeSubscription(const Ref<TrackItem>& train, const Ref<TrackItem>& next);
    int getSubscribedNumber() const { return static_cast<int>(subscription.size()); }
    TrackItem* getSubscribedItem(int id) const;
    // True when `train` may pass although another train holds the switch: it is
    // the second holder, both pass straight, through different end items.
    bool compareWithFirstElement(const Ref<TrackItem>& train, const Ref<TrackItem>& subscribed_checkpoint) const;
    // `switched` of the train's first reservation; false without one.
    bool getSwitchState(const Ref<TrackItem>& train) const;
    // Finds the "CP" children, the two end items and their main tracks.
    // Returns false (logged) when the switch has no usable ends.
    bool Init();

    // The end index of one of this switch's end items: 0 for "CP000", 1 for
    // the other end; -1 for an item of another switch.
    int endIndexOf(const TrackItem& item) const;
    // The movers' entering rule at end `e` for a vehicle travelling `d`.
    bool canEnter(int e, Direction d) const;
    bool initialised() const { return initialised_; }

protected:
    void onEnable() override;

private:
    Co prepare();
    bool initialised_ = false;
};

}  // namespace vk
