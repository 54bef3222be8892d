#pragma once
// The exception hook in which the game's catch-all blocks end, and the
// flag that keeps its toast away during play. Only the hook is here so far;
// the toasts, message boxes and support mail come with the online services.

#include <exception>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class FeatureManager : public Component {
    VK_COMPONENT(FeatureManager)
public:
    static void describe(Fields<FeatureManager>&) {}

    // Set: the exception toast is suppressed. Set from the start and never
    // cleared, so failures stay silent in play.
    inline static bool exceptionFlag = true;

    // Takes the text of a caught exception; returns nothing and never throws.
    // The text also goes to the debug log as an exception record, so a
    // maintainer (and the soak tests) can see what was swallowed.
    static void handleException(std::string_view text) noexcept;
    // Convenience for catch blocks: the exception being handled, with the
    // place that caught it.
    static void handleCurrentException(std::string_view where) noexcept;
};

}  // namespace vk
