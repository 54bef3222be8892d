#pragma once
// Object layers and layer masks: each object is on one of 32 layers; a camera
// draws, and a ray cast hits, only the objects whose layer is in its mask.
//
// Every object starts on layer 0 ("Default") and every mask starts as
// `LayerMask::everything()`, so scenes that never mention layers behave as if
// layers did not exist. Layer names are a process-wide table; 0 "Default",
// 2 "Ignore Raycast" and 5 "UI" are named from the start, and data may name
// others before the scenes that use them load (`setLayerName`).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vk {

constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kUiLayer = 5;

struct LayerMask {
    uint32_t value = 0xFFFFFFFFu;

    static constexpr LayerMask everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask nothing() { return {0}; }
    // The mask of one layer (nothing for a number outside 0..31).
    static constexpr LayerMask of(int layer) {
        return {layer >= 0 && layer < kLayerCount ? (1u << static_cast<unsigned>(layer)) : 0u};
    }
    static LayerMask of(std::initializer_list<int> layers) {
        LayerMask m = nothing();
        for (int l : layers) m.value |= of(l).value;
        return m;
    }
    constexpr bool contains(int layer) const { return (value & of(layer).value) != 0; }
    constexpr LayerMask operator|(LayerMask o) const { return {value | o.value}; }
    constexpr LayerMask operator&(LayerMask o) const { return {value & o.value}; }
    constexpr LayerMask operator~() const { return {~value}; }
    constexpr bool operator==(const LayerMask&) const = default;

    // The layer of a name, -1 when no layer bears it.
    static int nameToLayer(std::string_view name);
    // The name of a layer, "" when unnamed or out of range.
    static std::string layerToName(int layer);
    // Names layer 0..31 (an empty name clears it); false when out of range.
    static bool setLayerName(int layer, std::string name);
};

}  // namespace vk
