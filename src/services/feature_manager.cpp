#include "services/feature_manager.h"

#include <string>

#include "platform/core/log.h"

namespace vk {

void FeatureManager::handleException(std::string_view text) noexcept {
    try {
        log::exception(text, "FeatureManager.handleException");
        // With the flag clear the player would be shown a toast asking for a
        // report mail; there is no toast service yet and the flag is never
        // cleared during play.
    } catch (...) {
    }
}

void FeatureManager::handleCurrentException(std::string_view where) noexcept {
    try {
        std::string text;
        try {
            throw;
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "unknown exception";
        }
        text += " (in ";
        text += where;
        text += ")";
        handleException(text);
    } catch (...) {
    }
}

VK_REGISTER_COMPONENT(FeatureManager)

}  // namespace vk
