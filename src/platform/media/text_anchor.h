#pragma once
// Where a text sits against its point or box; shared by the interface texts
// and the 3D text labels.

#include "platform/core/registry.h"

namespace vk {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

}  // namespace vk

VK_ENUM_NAMES(vk::TextAnchor, {vk::TextAnchor::UpperLeft, "UpperLeft"}, {vk::TextAnchor::UpperCenter, "UpperCenter"},
              {vk::TextAnchor::UpperRight, "UpperRight"}, {vk::TextAnchor::MiddleLeft, "MiddleLeft"},
              {vk::TextAnchor::MiddleCenter, "MiddleCenter"}, {vk::TextAnchor::MiddleRight, "MiddleRight"},
              {vk::TextAnchor::LowerLeft, "LowerLeft"}, {vk::TextAnchor::LowerCenter, "LowerCenter"},
              {vk::TextAnchor::LowerRight, "LowerRight"})
