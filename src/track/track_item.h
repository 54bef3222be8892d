#pragma once
// A point of interest on a main track: a switch end, a speed-limit board, a
// platform, a signal, or a bogie point of a train. Every registered item sits
// in its track's list, kept sorted by distance, and links to its neighbours.

#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "shared/track_types.h"

namespace vk {

class Spline;
class TrainController;
class ConnectingTrack;

class TrackItem : public Component {
    VK_COMPONENT(TrackItem)
public:
    static void describe(Fields<TrackItem>& f);

    // Authored in the scene or in the train templates.
    TrackItemType trackItemType = TrackItemType::speedlimit;
    // The spline the item lies on and its distance along it (scene units);
    // set when the item registers, rewritten by moving bogie points.
    Ref<Spline> connected_track;
    float track_position = 0;
    // Neighbours on the same track in distance order: [backward] the previous
    // item, [forward] the next; none at the ends of the list.
    std::array<Ref<TrackItem>, 2> adjacent_track_items{};
    bool isInitialized = false;
    // Holders of a non-switch item, in reservation order; [0] is the holder.
    // Switch ends keep their reservations on their switch instead.
    std::vector<Ref<TrackItem>> subscribed;

    // Reserve for the train whose Train item is `train`; `next` is the item
    // after this one in the train's path (a switch end needs it).
    void subscribe(const Ref<TrackItem>& train, const Ref<TrackItem>& next);
    // Release; a Signal item left without holders turns red.
    void removeSubscription(const Ref<TrackItem>& train, const Ref<TrackItem>& next);
    int getSubscribedNumber() const;
    // The id-th holder (0: the holder), or nullptr.
    TrackItem* getSubscribedItem(int id) const;
    // The train of a Train or Compartment item; nullptr (and a log line) otherwise.
    TrainController* getTrainController() const;
    // A bogie point's direction of travel; `both` for fixed items.
    Direction getDirection() const;
    void SetSpline(const Ref<Spline>& spline) { connected_track = spline; }

    // The switch of a trackchange item (the ConnectingTrack on its parent
    // object), or nullptr.
    ConnectingTrack* parentSwitch() const;

    // True for the two kinds that are bogie points of a train.
    bool isVehicle() const {
        return trackItemType == TrackItemType::Train || trackItemType == TrackItemType::Compartment;
    }

    // Seconds an item waits for the network's binding before the wait is
    // reported in the log (it keeps waiting: a downloaded route can arrive late).
    static constexpr float kBindingWarnSeconds = 10.0f;

protected:
    void start() override;
    void onDestroy() override;

private:
    Co registerWithTrack();
};

}  // namespace vk
