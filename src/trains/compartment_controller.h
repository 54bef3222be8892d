#pragma once
// A bogie point of a train behind its front point (the engine's rear point and
// one per coach), chained through connected_items[1]. It has no timing of its
// own: the train mover calls Drive and MyUpdate for each point in chain order
// every frame. A point follows the train at the train's speed in its own
// sense, follows the switches the front point took and, as the last point,
// releases the switches the train has cleared.

#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "shared/track_types.h"
#include "track/track_item.h"

namespace vk {

class Spline;
class SplineWalkerDistance;
class ConnectingTrack;
class TrainController;

class CompartmentController : public Component {
    VK_COMPONENT(CompartmentController)
public:
    static void describe(Fields<CompartmentController>& f);

    Ref<TrainController> trainController;  // the train this point belongs to
    Ref<SplineWalkerDistance> mysplinewalkerdistance;
    Ref<Spline> current_track;
    Direction direction = Direction::forward;
    float current_speed = 0;
    bool is_connecting_spline = false;
    Direction connecting_spline_direction = Direction::backward;
    Ref<ConnectingTrack> connectingTrack;
    // [1]: the next car point (none for the last); [0] unused.
    std::array<Ref<TrackItem>, 2> connected_items{};
    Ref<TrackItem> nextTrackItem;
    bool isTrackItemExists = false;
    float current_position = 0;
    CoachModel coachmodeltype = CoachModel::Enginemodel;
    float track_change_offset = 0;

    // Gives this point and every following one its train.
    void init(TrainController* train);
    // Sets the point's speed from the train's and leaves a connecting spline
    // at its end. Runs before MyUpdate.
    void Drive(float speed);
    // One frame: crossing reaction, next-item scan, then a walker step
    // (isActive) or a move by |diff| along the point's own sense.
    void MyUpdate(bool isActive, float diff);
    void swapDirection();
    void flushValues();
    bool checkIfConnectingSpline() const;
    void fastInterpolation(bool on);
    void changeDirection(bool isDynamic);

    void reactToTrackChanger();
    void detectNextTrackItems();
    void changeTrack(TrackItem& ti);
    void changedTrack(int d);

    bool isLast() const { return !connected_items[1]; }
    // The next car point's mover, or nullptr.
    CompartmentController* next() const;
    TrackItem* ownItem() const;

protected:
    void start() override;

private:
    void bind();
    // The next fixed item after `t` in the point's sense on its current
    // track's list, or nullptr.
    TrackItem* itemAfter(const TrackItem& t) const;

public:
    // Index in `items` (a track's list) of the nearest fixed item strictly
    // ahead of distance `at` in sense `d`, or items.size() for none; the
    // same item a walk of the whole list would choose. `from` is where to
    // start looking (any index is correct; one near the answer is fast).
    static size_t nearestFixedAhead(const std::vector<Ref<TrackItem>>& items, size_t from, float at, Direction d);

private:
    // Where the last scan found the next item in the list.
    size_t scan_hint_ = 0;
};

}  // namespace vk
