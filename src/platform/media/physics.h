#pragma once
// Physics: box colliders, ray casts, contact and trigger callbacks, and rigid
// bodies stepped at the world's fixed time step.
//
// It is small on purpose: every shape is a box (oriented by its object's
// rotation and scaled by its lossy scale), contacts are found with the
// separating-axis test between boxes and against an optional ground plane, and
// rigid bodies are solved with impulses (no restitution, Coulomb friction),
// which is what falling and tumbling parts and touch areas need. The same
// simulation runs headless and on the desktop.
//
// Rules, chosen to match what scene code written for a common engine expects:
// - a moving body (kinematic ones too, moved from code) wakes the sleeping
//   bodies it touches, and removing or disabling a collider wakes what rests
//   on it;
// - a trigger crossed within one step (a fast body, or one placed from code
//   on its far side) is entered and left in that step; a fast body is
//   stopped at a thin wall instead of passing through it (its box is swept
//   along its motion when it moves more than a fraction of its size);
// - a ray cast reports the nearest collider along the ray (ties in the order
//   the colliders were enabled); colliders that contain the ray's origin are
//   not hit; triggers are hit unless the query says otherwise;
// - a ray cast from a screen point is refused (no hit) where a screen blocker
//   (an interface widget, see addScreenBlocker) covers the point;
// - trigger callbacks need a rigid body (kinematic or not) on one side,
//   collision callbacks a non-kinematic rigid body on one side; both sides'
//   objects get them (and the rigid body's object, when the collider sits on
//   a child of it), also disabled components, so that a callback can enable
//   a component; a pair that ends because one side was disabled gets its exit
//   callbacks as usual, one whose side was destroyed sends nothing more;
// - a rigid body moves its object in world space: parenting does not carry a
//   simulated child along with its parent, while placing a body's object from
//   code (a teleport) is taken over at the next step.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class Camera;
class Collider;
class Rigidbody;
class World;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Transform& transform() const;  // the hit collider's
};

struct ContactPoint {
    Vec3 point{};
    Vec3 normal{};  // from the other collider toward this one
    float separation = 0;  // negative while penetrating
};

// What a collision callback receives, seen from the receiving side.
struct Collision {
    Collider* collider = nullptr;      // the other side's collider
    Rigidbody* rigidbody = nullptr;    // the other side's body, if any
    Collider* thisCollider = nullptr;  // the receiving side's collider
    Vec3 relativeVelocity{};
    std::vector<ContactPoint> contacts;
    GameObject& gameObject() const;    // the other side's object
};

// Components that want contact and trigger callbacks derive from this as
// well as from Component. Exceptions thrown by a callback are logged and end
// only that callback.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void onCollisionEnter(const Collision& c) {}
    virtual void onCollisionStay(const Collision& c) {}
    virtual void onCollisionExit(const Collision& c) {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
};

// An oriented box in world space.
struct OrientedBox {
    Vec3 center{};
    Vec3 axes[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 halfSize{};
    bool contains(const Vec3& p, float margin = 0) const;
    // Distance along the ray to the first surface crossed from outside, and
    // the normal there; nothing when the ray misses or starts inside.
    std::optional<std::pair<float, Vec3>> raycast(const Ray& ray, float maxDistance) const;
    Bounds aabb() const;
    std::array<Vec3, 8> corners() const;
};

class Collider : public Component {
public:
    bool isTrigger = false;

    // World-space axis-aligned box around the collider.
    Bounds bounds() const { return worldBox().aabb(); }
    virtual OrientedBox worldBox() const = 0;
    // The rigid body on this object or the nearest parent, if any.
    Rigidbody* attachedRigidbody() const;
    // Casts against this collider alone.
    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity());

protected:
    void onEnable() override;
    void onDisable() override;
    template <class T>
    static void describeCollider(Fields<T>& f) {
        f.template field<bool>("isTrigger", &T::isTrigger);
    }
};

class BoxCollider : public Collider {
    VK_COMPONENT(BoxCollider)
public:
    static void describe(Fields<BoxCollider>& f) {
        describeCollider(f);
        f.field("size", &BoxCollider::size).field("center", &BoxCollider::center);
    }
    // Local size and centre; a box added in code to an object with a mesh
    // (while both are still at these defaults) takes the mesh's local box.
    Vec3 size{1, 1, 1};
    Vec3 center{};

    OrientedBox worldBox() const override;
    // Sets size and centre to the local box of the object's mesh; false when
    // the object has no mesh.
    bool fitToMesh();

protected:
    void awake() override;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags; combine with |.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool hasAll(RigidbodyConstraints set, RigidbodyConstraints flags) { return (set & flags) == flags; }

// A simulated body. Its shape (for its inertia) is the box of its first
// collider on the same object, else a unit box. Angular velocity is in
// radians per second about a world axis (turning like Quat::angleAxis).
// Constraints act on world axes.
class Rigidbody : public Component {
    VK_COMPONENT(Rigidbody)
public:
    static void describe(Fields<Rigidbody>& f) {
        f.field("mass", &Rigidbody::mass)
            .field("useGravity", &Rigidbody::useGravity)
            .field("isKinematic", &Rigidbody::isKinematic)
            .field("drag", &Rigidbody::drag)
            .field("angularDrag", &Rigidbody::angularDrag)
            .field("constraints", &Rigidbody::constraints);
    }

    float mass = 1.0f;  // at least 1e-7
    bool useGravity = true;
    bool isKinematic = false;  // moved by code only; pushes but is not pushed
    float drag = 0;
    float angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    Vec3 velocity() const { return velocity_; }
    void setVelocity(const Vec3& v) { velocity_ = v; wake(); }
    Vec3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(const Vec3& w) { angularVelocity_ = w; wake(); }
    bool freezeRotation() const { return hasAll(constraints, RigidbodyConstraints::FreezeRotation); }
    void setFreezeRotation(bool freeze);

    // Applied at the next fixed step (force and acceleration over that step,
    // impulse and velocity change at once in it).
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point also turns the body.
    void addForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode = ForceMode::Force);

    bool isSleeping() const { return sleeping_; }
    void wake() { sleeping_ = false; sleepTime_ = 0; }
    void sleep();

    Vec3 position() const;
    Quat rotation() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics;
    Vec3 velocity_{}, angularVelocity_{};
    Vec3 force_{}, torque_{};          // per unit time, to apply over the step
    Vec3 impulse_{}, angularImpulse_{}; // applied at once in the step
    Vec3 accel_{}, angularAccel_{}, velChange_{}, angularVelChange_{};
    bool sleeping_ = false;
    float sleepTime_ = 0;
    // Pose written at the last step, to tell a teleport from code.
    bool hasPose_ = false;
    Vec3 pose_{};
    Quat poseRot_{};
    // Where the body's triggers were last tested: the next step sweeps from
    // here, so a trigger crossed between two tests (fast, or moved by code)
    // is still entered and left.
    bool hasSweep_ = false;
    Vec3 sweepFrom_{};
};

// The physics service. Install one per world; it hooks the world's fixed
// step.
class Physics {
public:
    explicit Physics(World& world);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    static Physics& install(World& world);

    Vec3 gravity{0, -9.81f, 0};
    // An endless static floor at this height (none by default: scenes put
    // their ground colliders in data).
    std::optional<float> groundHeight;
    bool queriesHitTriggers = true;
    float friction = 0.6f;
    float maxDepenetrationSpeed = 10.0f;  // units per second
    int solverIterations = 8;

    enum class Triggers { UseGlobal, Ignore, Collide };

    // The layers a query hits unless told otherwise: all but "Ignore Raycast".
    static constexpr LayerMask kDefaultRaycastLayers = ~LayerMask::of(kIgnoreRaycastLayer);

    // Nearest hit along the ray within maxDistance, among colliders whose
    // object's layer is in `layers`.
    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                 Triggers triggers = Triggers::UseGlobal, LayerMask layers = kDefaultRaycastLayers) const;
    // Every hit, nearest first.
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                       Triggers triggers = Triggers::UseGlobal,
                                       LayerMask layers = kDefaultRaycastLayers) const;
    // The ray of `camera` through a screen point (pixels), hitting only the
    // layers in both `layers` and the camera's culling mask (what it draws);
    // no hit where a screen blocker covers the point for this camera.
    bool raycastFromScreen(const Camera& camera, Vec2 screenPoint, RaycastHit& hit,
                           float maxDistance = std::numeric_limits<float>::infinity(),
                           Triggers triggers = Triggers::UseGlobal, LayerMask layers = kDefaultRaycastLayers) const;

    // Screen blockers: a predicate that says whether something drawn over the
    // 3D view (interface widgets) covers a screen point. The widget service
    // registers one; `owner` removes it. The two-argument form is also told
    // the camera whose ray is cast (nullptr when the question is asked for no
    // camera), so widgets drawn in that camera's own space need not block it.
    using ScreenBlocker = std::function<bool(Vec2 screenPoint)>;
    using CameraScreenBlocker = std::function<bool(Vec2 screenPoint, const Camera* camera)>;
    void addScreenBlocker(ScreenBlocker blocker, const void* owner);
    void addScreenBlocker(CameraScreenBlocker blocker, const void* owner);
    void removeScreenBlockers(const void* owner);
    bool screenPointBlocked(Vec2 screenPoint, const Camera* camera = nullptr) const;

    // Colliders overlapping a world box.
    std::vector<Collider*> overlapBox(const OrientedBox& box, Triggers triggers = Triggers::UseGlobal) const;

    // One fixed step of `dt` seconds: integrate, resolve contacts, send the
    // callbacks. The world calls it after each fixed update.
    void step(float dt);

    // Live colliders and bodies, in the order they were enabled.
    std::vector<Collider*> colliders() const;
    std::vector<Rigidbody*> bodies() const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Pair;
    struct ContactInfo;
    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* b);
    void remove(Rigidbody* b);
    void prune();
    void dispatch(std::vector<Pair>& now, std::vector<Pair>& crossed);
    void wakeTouching(const Collider* c);

    World& world_;
    uint64_t subscription_ = 0;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<Rigidbody>> bodies_;
    struct Blocker {
        CameraScreenBlocker fn;
        const void* owner;
    };
    std::vector<Blocker> blockers_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vk

VK_ENUM_NAMES(vk::RigidbodyConstraints, {vk::RigidbodyConstraints::None, "None"},
              {vk::RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
              {vk::RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
              {vk::RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
              {vk::RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
              {vk::RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
              {vk::RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
              {vk::RigidbodyConstraints::FreezePosition, "FreezePosition"},
              {vk::RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
              {vk::RigidbodyConstraints::FreezeAll, "FreezeAll"})
VK_ENUM_NAMES(vk::ForceMode, {vk::ForceMode::Force, "Force"}, {vk::ForceMode::Acceleration, "Acceleration"},
              {vk::ForceMode::Impulse, "Impulse"}, {vk::ForceMode::VelocityChange, "VelocityChange"})
