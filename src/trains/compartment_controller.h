#pragma once
// A bogie point of a train behind its front point (the engine's rear point and
// one per coach), chained through connected_items[1].

#include <array>

#include "platform/object.h"
#include "platform/registry.h"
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
};

}  // namespace vk
