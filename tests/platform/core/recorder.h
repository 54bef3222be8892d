#pragma once
// A component that writes every hook it receives into a shared journal.
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace vk::test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
    VK_COMPONENT(Recorder)
public:
    static void describe(Fields<Recorder>& f) {
        f.field("label", &Recorder::label).field("target", &Recorder::target).field("peer", &Recorder::peer)
            .field("speed", &Recorder::speed);
    }
    std::string label = "r";
    Ref<GameObject> target;
    Ref<Recorder> peer;
    float speed = 0;
    int runtimeCounter = 0;  // not authored: copies start from the default

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void note(const std::string& what) { journal().push_back(label + "." + what); }
};

// Only the journal entries that start with a prefix.
inline std::vector<std::string> entries(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : journal())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

}  // namespace vk::test
