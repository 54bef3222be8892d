// The process-wide table of layer names.
#include "platform/core/layers.h"

#include <mutex>

namespace vk {

namespace {
struct NameTable {
    std::mutex mutex;
    std::array<std::string, kLayerCount> names{};
    NameTable() {
        names[kDefaultLayer] = "Default";
        names[kIgnoreRaycastLayer] = "Ignore Raycast";
        names[kUiLayer] = "UI";
    }
};
// Built on first use, which C++ makes happen once even when threads race, so the built-in names
// are present before the first lookup.
NameTable& table() {
    static NameTable t;
    return t;
}
}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match one of them.
    if (name.empty()) return -1;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Names need not be unique; the lowest layer wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (t.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::layerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // The copy is made under the lock, so a later rename cannot change it.
    return t.names[static_cast<size_t>(layer)];
}

bool LayerMask::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) return false;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.names[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

}  // namespace vk
