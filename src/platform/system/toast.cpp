/*
 * Logs each toast's text and appends a copy, with its length, to shown_.
 */
#include "platform/system/toast.h"

#include "platform/core/log.h"

namespace vk {

void HeadlessToasts::show(std::string_view text, ToastLength length) {
    log::info("toast: " + std::string(text));
    shown_.push_back({std::string(text), length});
}

}  // namespace vk
