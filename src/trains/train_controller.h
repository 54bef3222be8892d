#pragma once
// The mover of one train, on its front bogie point. The track network, the
// path finders, the drivers, the cameras and the sound read these fields
// directly; the field names are the contract.

#include <array>

#include "platform/event.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "shared/track_types.h"
#include "track/track_item.h"

namespace vk {

class Spline;
class SplineWalkerDistance;
class ConnectingTrack;
class TrainPathFinder;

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
};

}  // namespace vk
