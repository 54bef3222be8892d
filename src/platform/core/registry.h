#pragma once
// The component registry: every component type registers its type name and
// its authored fields. The data loader builds objects from JSON through it,
// and instantiate copies authored fields through it (remapping references
// that point inside the copied hierarchy).
//
//     class Signal : public vk::Component {
//         VK_COMPONENT(Signal)
//     public:
//         static void describe(vk::Fields<Signal>& f) {
//             f.field("isLog", &Signal::isLog).field("heads", &Signal::heads);
//         }
//         bool isLog = false;
//         std::vector<vk::Ref<SignalHead>> heads;
//     };
//     VK_REGISTER_COMPONENT(Signal);   // in the .cpp
//
// Field types: bool, int, int64_t, float, double, std::string, registered
// enums (by name, or by number), Vec2, Vec3, Quat (Euler degrees in data),
// Color, AssetPath, Ref<GameObject>, Ref<SomeComponent>, and std::vector of
// any of these. In data a reference is {"ref": "<id>"} (an object or
// component id in the same file; a component reference given an object id
// takes that object's first component of the type) or {"template": "<path>"}
// (a template of the resource store) or null.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/object.h"

namespace vk {

// A path of an asset under assets/ (a sound clip, a sprite...). In data: {"asset": "sounds/horn.wav"}.
struct AssetPath {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetPath&) const = default;
};

// ---- Enumeration names
template <class E>
struct EnumNames;  // specialise with VK_ENUM_NAMES

template <class E>
concept NamedEnum = requires { EnumNames<E>::entries(); };

template <NamedEnum E>
std::string_view enumName(E v) {
    for (auto& [e, n] : EnumNames<E>::entries())
        if (e == v) return n;
    return {};
}
template <NamedEnum E>
bool enumFromName(std::string_view name, E& out) {
    for (auto& [e, n] : EnumNames<E>::entries())
        if (name == n) { out = e; return true; }
    return false;
}

class LoadContext;  // the loader's view: reference resolution, error paths

struct FieldInfo {
    std::string name;
    // Reads the JSON value into the field of `c`; throws LoadError (with the JSON path) on bad data.
    std::function<void(Component& c, const nlohmann::json& value, LoadContext& ctx)> read;
    // Copies the field from `src` to `dst`; object references go through `remap`.
    std::function<void(const Component& src, Component& dst, const std::function<Object*(Object*)>& remap)> copy;
};

// An argument authored with a call: nothing, or one value of a kind.
struct CallArgument {
    enum class Kind { None, Bool, Int, Float, String };
    Kind kind = Kind::None;
    bool b = false;
    int64_t i = 0;
    double f = 0;
    std::string s;
};

// A method that data may bind to an event (a button's click): by name, with
// the kind of argument it takes.
struct MethodInfo {
    std::string name;
    CallArgument::Kind argument = CallArgument::Kind::None;
    std::function<void(Component& c, const CallArgument& a)> call;
};

struct ComponentInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

// A call bound in data: a method of a component, with its argument.
//     "onClick": [{"target": {"ref": "gallery"}, "method": "ScreenShoptAutoSave"},
//                 {"target": {"ref": "pause"}, "method": "PauseBtn", "argument": false}]
// The target is a component id, or an object id (its first component that
// has the method). A target without the method, or an argument of the wrong
// kind, is a load error.
struct PersistentCall {
    Ref<Component> target;
    std::string method;
    CallArgument argument;
    // Runs the call; a target since destroyed is skipped, an exception is
    // logged. Returns whether the method ran.
    bool invoke() const;
};

class ComponentRegistry {
public:
    static ComponentRegistry& global();
    void add(ComponentInfo info);
    const ComponentInfo* find(std::string_view typeName) const;
    template <class T>
    void add();
    std::vector<std::string> names() const;

private:
    // A deque keeps the infos in place as types are added, so pointers from find() stay valid.
    std::deque<ComponentInfo> infos_;
    std::map<std::string, ComponentInfo*, std::less<>> byName_;
};

template <class T>
class Fields {
public:
    explicit Fields(ComponentInfo& info) : info_(info) {}
    template <class F>
    Fields& field(const char* name, F T::*member);
    // Methods data may bind to events: no argument, or a bool, int, float or string.
    Fields& method(const char* name, void (T::*m)());
    Fields& method(const char* name, void (T::*m)(bool));
    Fields& method(const char* name, void (T::*m)(int));
    Fields& method(const char* name, void (T::*m)(float));
    Fields& method(const char* name, void (T::*m)(const std::string&));

private:
    ComponentInfo& info_;
};

}  // namespace vk

#include "platform/core/registry_impl.h"

// Registers a component type from a .cpp file (the libraries are linked whole,
// so the static registrar always runs).
#define VK_REGISTER_COMPONENT(Type)                                         \
    namespace {                                                             \
    const bool vk_registered_##Type = [] {                                  \
        ::vk::ComponentRegistry::global().add<Type>();                      \
        return true;                                                        \
    }();                                                                    \
    }

// Names an enumeration's values for data files:
//     VK_ENUM_NAMES(TrackItemType, {TrackItemType::Signal, "Signal"}, ...)
#define VK_ENUM_NAMES(E, ...)                                                      \
    template <>                                                                    \
    struct vk::EnumNames<E> {                                                      \
        static const std::vector<std::pair<E, const char*>>& entries() {          \
            static const std::vector<std::pair<E, const char*>> v{__VA_ARGS__};   \
            return v;                                                              \
        }                                                                          \
    };
