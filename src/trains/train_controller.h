#pragma once
// The mover of one train, on its front bogie point. The track network, the
// path finders, the drivers, the cameras and the sound read these fields
// directly; the field names are the contract.
//
// The owner (the player's supervisor or the AI driver) writes the signed
// spline speed into `current_speed` once a frame and then calls MyUpdate,
// which reacts to the items the front point passed in the previous frame's
// step, scans the items ahead, steps the front point and then every car point
// of the chain (CompartmentController).

#include <array>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "shared/track_types.h"
#include "track/track_item.h"

namespace vk {

class Spline;
class SplineWalkerDistance;
class ConnectingTrack;
class TrainPathFinder;
class CompartmentController;
class TrackManager;

using TrainControllerDelegate = std::function<void(TrackItem*)>;

class TrainController : public Component {
    VK_COMPONENT(TrainController)
public:
    static void describe(Fields<TrainController>& f);

    TrainType trainType = TrainType::passenger;         // authored (template)
    PlatformType platformType = PlatformType::passenger;
    // Slot k (TrackItemType 0..3): the nearest item of that kind ahead of the
    // front point on its current spline, valid where is_item_exist[k] is set.
    std::array<Ref<TrackItem>, 4> track_item{};
    std::array<bool, 4> is_item_exist{};
    // Direction of travel along the current main track; kept while on a
    // connecting spline.
    Direction direction = Direction::forward;
    Ref<Spline> current_track;
    float current_position = 0;
    // Signed spline speed (units/s): positive toward larger distances when
    // direction is forward.
    float current_speed = 0;
    bool is_connecting_spline = false;
    Direction connecting_spline_direction = Direction::backward;
    Ref<ConnectingTrack> connectingTrack;
    Ref<TrainPathFinder> pathFinder;
    Ref<SplineWalkerDistance> mysplinewalkerdistance;
    int32_t target_station = 0;  // station id; -1 while none
    bool isLog = false;          // authored: path finder and switch diagnostics
    bool isReverse = false;
    // [1]: the first car point of the chain; [0] unused.
    std::array<Ref<TrackItem>, 2> connected_items{};
    bool isPlayer = false;
    float diff = 0;
    float prev_value = 0;
    std::array<int32_t, 4> iterations{};
    bool is_front = false;
    Event<TrackItem*> trainDerail;
    Event<TrackItem*> trainSignalCrossed;
    int32_t changetrackcount = 0;
    float track_change_offset = 0;

    // Within this distance of the end it is heading for, a point leaves a
    // connecting spline (positions are compared truncated to hundredths).
    static constexpr float kLeaveMargin = 0.1f;
    // Smallest overshoot with which a point is placed on a connecting spline.
    static constexpr float kMinEntry = 0.01f;

    // One frame of movement. `active`: the train is shown in full (the player's
    // train, an AI train whose sound is on); otherwise its car points move by
    // distance only. A disabled mover does not move.
    void MyUpdate(bool active);
    // The front point or any car point is on a connecting spline.
    bool checkIfConnectingSpline() const;
    // Forget every next item, of the front point and of every car point.
    void FlushNextTrackItems();
    // Reverse the train's direction of travel (the driver's reverse).
    void reverseTrain();
    void changeDirection(bool isDynamic);
    void initCompartments();
    void fastInterpolation(bool on);

    // The front point's own track item.
    TrackItem* ownItem() const;
    // The first car point of the chain (the engine's rear point), or nullptr.
    CompartmentController* firstCompartment() const;

    // Steps of a frame, public for tests and the owners' diagnostics.
    void Drive();
    void reactToTrackItems();
    void detectNextTrackItems();
    void changeTrack(TrackItem& ti);
    void changedTrack(int d);
    void moveConnectedItems(TrackItem* first, bool active, float diff_);

protected:
    void start() override;

private:
    // Slots whose crossing this frame's visit did not reach (a switch end
    // ended it, or a further item of the slot's kind was passed too); the
    // scan keeps them for the next frame's visit although
    // their items already lie behind the front point.
    std::array<bool, 4> unvisited_{};

    // The next item of `t`'s kind after `t` on the current track that the
    // front point has also passed, or nullptr.
    TrackItem* passedAfter(const TrackItem& t) const;

    Co registerWhenBound();
    void addTo(TrackManager& manager);
};

}  // namespace vk
