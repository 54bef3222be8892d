#pragma once
// The data of a speed-limit board (on every speedlimit track item).

#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class SpeedLimitController : public Component {
    VK_COMPONENT(SpeedLimitController)
public:
    static void describe(Fields<SpeedLimitController>& f);
    // Marks a buffer stop: no limit, end of the line.
    static constexpr int32_t kBufferStop = -10;
    // [0]: km/h for a train travelling forward, [1]: backward.
    std::vector<int32_t> speedlimit{0, 0};
};

}  // namespace vk
