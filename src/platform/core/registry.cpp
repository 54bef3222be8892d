#include "platform/core/registry.h"

#include "platform/core/log.h"

namespace vk {

const FieldInfo* ComponentInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::add(ComponentInfo info) {
    if (auto it = byName_.find(info.name); it != byName_.end()) {
        // Data files name types, so two types under one name would be
        // ambiguous: the later registration replaces the earlier.
        log::warning("component type " + info.name + " registered twice; the later registration is used");
        *it->second = std::move(info);
        return;
    }
    infos_.push_back(std::move(info));
    byName_[infos_.back().name] = &infos_.back();
}

const ComponentInfo* ComponentRegistry::find(std::string_view typeName) const {
    auto it = byName_.find(typeName);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& i : infos_) out.push_back(i.name);
    return out;
}

}  // namespace vk
