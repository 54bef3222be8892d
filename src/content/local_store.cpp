#include "content/local_store.h"

#include "content/catalogue.h"
#include "platform/core/world.h"

namespace vk {

// Every refusal goes through `no`, so a caller that passes `why` gets a reason with each empty
// result.
std::optional<SafePath> storedBundlePath(const AssetBundleClass& abc, std::string* why) {
    auto no = [&](std::string reason) -> std::optional<SafePath> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (abc.asset_name.empty()) return no("the asset name is empty");
    // SafePath takes "/" as a separator, so a name holding one has to be refused before the parts
    // are joined.
    if (abc.asset_name.find('/') != std::string::npos) return no("the asset name \"" + abc.asset_name + "\" holds a \"/\"");
    std::string text = std::string(kStoreFolder) + "/" + abc.local_link + abc.asset_name + kBundleSuffix;
    try {
        SafePath p(text);
        if (p.parts().empty() || p.parts().front() != kStoreFolder) return no("\"" + text + "\" is not below assets/");
        return p;
    } catch (const UnsafePathError& e) {
        return no("unsafe stored path \"" + text + "\": " + e.what());
    }
}

DataFiles& dataFiles(World& world) {
    // An installed service wins, so later calls return the same object. The reference outlives
    // `made` because the world shares its ownership.
    if (auto* f = world.service<DataFiles>()) return *f;
    auto made = std::make_shared<DataFiles>(world.dataDir());
    world.setService<DataFiles>(made);
    return *made;
}

}  // namespace vk
