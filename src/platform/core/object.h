#pragma once
// The scene object model: game objects with a transform, ordered children and
// components. A World owns the loaded scenes and runs the frame loop.
//
// Ownership: a Scene owns its root objects, an object owns its children and
// components. Everything else refers to objects through vk::Ref handles (or
// raw pointers that do not outlive the current call).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/sequence.h"

namespace vk {

class GameObject;
class Component;
class Scene;
class World;
template <class T>
T* componentAs(Component* c);

// The per-frame hooks a component type may override. The frame loop keeps one
// list per hook and visits a component in a phase only when its type has that
// hook, so a scene of thousands of components without one costs nothing there.
enum FrameHook : unsigned { kFixedUpdateHook = 0, kUpdateHook = 1, kLateUpdateHook = 2, kFrameHookCount = 3 };
constexpr unsigned kAllFrameHooks = (1u << kFrameHookCount) - 1;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }

    // World space.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
    Vec3 lossyScale() const;
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const;
    Vec3 inverseTransformDirection(const Vec3& world) const;
    void lookAt(const Vec3& target, const Vec3& up = Vec3::up());
    void translate(const Vec3& delta, bool worldSpace = false);
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);

    // Hierarchy.
    Transform* parent() const;
    // Moves this object under `parent` (nullptr: scene root). With
    // keepWorldPose the world position, rotation and scale stay; otherwise
    // the local values stay.
    void setParent(Transform* parent, bool keepWorldPose = true);
    size_t childCount() const;
    Transform& child(size_t index) const;  // throws std::out_of_range
    // Direct child by name, active or not.
    Transform* findChild(std::string_view name) const;
    // Descendant by '/' path of child names ("Others/station points"), active or not.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const Transform& ancestor) const;
    Transform& root();

    // Rises whenever the world pose may have changed: a local position,
    // rotation or scale set here or on any parent, or a new parent. Equal
    // stamps mean an unchanged pose, so a renderer keeps what it derived
    // from it (matrices, bounds, merged static scenery).
    uint64_t poseStamp() const;

private:
    friend class GameObject;
    friend class World;
    void touch();
    GameObject& owner_;
    uint64_t stamp_ = 0;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

class GameObject : public Object {
public:
    GameObject(std::string name, World& world);
    ~GameObject() override;

    World& world() const { return world_; }
    Scene* scene() const { return scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string n);
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }
    // The layer (0 to 31) that cameras' culling masks and ray casts' layer
    // masks select by; 0 unless set. Children keep their own layers.
    int layer() const { return layer_; }
    // Throws std::out_of_range outside 0..31.
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activating runs enable hooks (and, next start phase, start hooks) of the
    // components that become active; deactivating runs disable hooks and ends
    // their sequences.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component; its creation hook runs at once and, if the object is
    // active, its enable hook too.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Adds a registered component type by its type name; nullptr if unknown.
    Component* addComponentByName(std::string_view typeName);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get()); t && !t->pendingDestroy()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get()); t && !t->pendingDestroy()) out.push_back(t);
        return out;
    }
    // Self first, then children depth first in order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then each parent up to the root.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->getComponent<T>()) return t;
        return nullptr;
    }

    // Convenience for transform().findChild / find, returning the object.
    GameObject* findChild(std::string_view name) const;
    GameObject* findPath(std::string_view path) const;

    bool pendingDestroy() const { return pendingDestroy_; }
    // True once the object is part of the world (a scene or the kept objects).
    // Templates held by the resource store and objects a loader is still
    // building are not live: their components get no hooks and they are never found.
    bool live() const { return live_; }

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class Loader;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> c);
    void propagateActive(bool wasActive);

    World& world_;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // cached; kept true only while live
    bool live_ = false;
    bool pendingDestroy_ = false;
    bool dying_ = false;  // its destroy hooks are running or have run
    Transform transform_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // The registered type name (VK_COMPONENT declares it).
    virtual const char* typeName() const = 0;
    // Bits (1 << FrameHook) of the per-frame hooks the dynamic type overrides.
    // VK_COMPONENT reads them off the class; a type that does not declare its
    // own (a subclass of a registered type without the macro) gets every hook.
    virtual unsigned frameHooks() const { return kAllFrameHooks; }

    GameObject& gameObject() const { return deref(owner_); }
    Transform& transform() const { return gameObject().transform(); }
    World& world() const { return gameObject().world(); }
    const std::string& name() const { return gameObject().name(); }

    bool enabled() const { return enabled_; }
    // Enabling/disabling runs the enable/disable hooks while the object is
    // active. Disabling does not end the component's sequences.
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool pendingDestroy() const { return pendingDestroy_; }

    template <class T>
    T* getComponent() const { return gameObject().getComponent<T>(); }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const { return gameObject().getComponentInChildren<T>(includeInactive); }
    template <class T>
    T* getComponentInParent() const { return gameObject().getComponentInParent<T>(); }

    // Starts a sequence owned by this component: it runs at once up to its
    // first wait. Starting on an inactive object logs and returns an empty handle.
    SequenceHandle startSequence(Co co);
    void stopSequence(const SequenceHandle& h);
    void stopAllSequences();

protected:
    // Lifecycle hooks; see docs/architecture.md for when each runs.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class World;
    friend class Scheduler;
    friend class Loader;
    GameObject* owner_ = nullptr;
    bool registered_ = false;  // in the world's per-hook lists
    size_t hookSlots_[kFrameHookCount] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};  // index in each hook's list
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    bool enableCalled_ = false;  // onEnable ran without a matching onDisable
    bool startQueued_ = false;
    bool pendingDestroy_ = false;
    bool dying_ = false;
    std::vector<std::shared_ptr<SequenceState>> sequences_;
};

// `c` as a T, or nullptr: dynamic_cast, with the answer remembered per
// dynamic type. A failing dynamic_cast walks the class hierarchy comparing
// type names, and component lookups run in per-frame paths. (The engine's
// objects live on one thread; thread-local storage here upset the leak
// checker's stop of the process at exit.)
template <class T>
T* componentAs(Component* c) {
    if (!c) return nullptr;
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(*c);
    for (auto& [k, isA] : known)
        if (k == type) {
            if (!isA) return nullptr;
            if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
            else return dynamic_cast<T*>(c);
        }
    T* t = dynamic_cast<T*>(c);
    known.emplace_back(type, t != nullptr);
    return t;
}

}  // namespace vk

namespace vk::detail {
// A hook's member pointer still has Component's type when no class between
// Component and the named type overrides it.
template <class Fixed, class Update, class Late>
constexpr unsigned frameHooksOf(Fixed, Update, Late) {
    using Base = void (Component::*)();
    return (std::is_same_v<Fixed, Base> ? 0u : 1u << kFixedUpdateHook) |
           (std::is_same_v<Update, Base> ? 0u : 1u << kUpdateHook) |
           (std::is_same_v<Late, Base> ? 0u : 1u << kLateUpdateHook);
}
}  // namespace vk::detail

// Declares the registered type name of a component class and which
// per-frame hooks it overrides.
#define VK_COMPONENT(Type)                                                                         \
public:                                                                                            \
    static constexpr const char* kTypeName = #Type;                                                \
    const char* typeName() const override { return kTypeName; }                                    \
    unsigned frameHooks() const override {                                                         \
        if (typeid(*this) != typeid(Type)) return ::vk::kAllFrameHooks;                            \
        return ::vk::detail::frameHooksOf(&Type::fixedUpdate, &Type::update, &Type::lateUpdate);   \
    }                                                                                              \
                                                                                                   \
private:
