/*
 * Simulates oriented boxes once per fixed step and answers ray, overlap and screen-point queries
 * against them. Colliders and bodies enrol with the world's Physics service when enabled and leave
 * when disabled. Each step copies the bodies into working records, turns queued forces into
 * velocities, finds touching pairs, solves contact impulses, moves the bodies, writes the poses
 * back and only then runs callbacks. Velocities, queued forces, the last pose and the sleep timer
 * stay on the body between steps. The pair map kept from the step before is what turns present
 * contacts into enter, stay and exit.
 */
#include "platform/media/physics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/media/camera.h"
#include "platform/core/log.h"
#include "platform/media/render.h"
#include "platform/core/world.h"

namespace vk {

VK_REGISTER_COMPONENT(BoxCollider)
VK_REGISTER_COMPONENT(Rigidbody)

namespace {

constexpr float kContactMargin = 0.01f;  // boxes closer than this touch
constexpr float kSlop = 0.005f;          // penetration left alone, against jitter
constexpr float kSleepSpeed2 = 0.0025f;  // (0.05 units or radians per second)²
// Seconds a body must stay under the sleep speed without a break; one faster step resets its
// timer.
constexpr float kSleepAfter = 0.5f;

Vec3 absv(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The part of a vector a body may change along its free axes.
Vec3 mask(const Vec3& v, const Vec3& m) { return {v.x * m.x, v.y * m.y, v.z * m.z}; }

// The factors belong to world axes: a velocity, impulse or position push multiplied by them loses
// its frozen part.
Vec3 linearMask(RigidbodyConstraints c) {
    return {hasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
// These also act on world axes, since they multiply world-space angular velocity, not the turn
// about the body's own axes.
Vec3 angularMask(RigidbodyConstraints c) {
    return {hasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

bool contains(const std::vector<Vec3>& v, const Vec3& p) {
    return std::find(v.begin(), v.end(), p) != v.end();
}

// Separating-axis test between two boxes, each grown by `margin`. On overlap
// gives the normal from a toward b and the depth along it.
bool boxesOverlap(const OrientedBox& a, const OrientedBox& b, float margin, Vec3& normal, float& depth) {
    Vec3 d = b.center - a.center;
    float best = std::numeric_limits<float>::infinity();
    Vec3 bestAxis{0, 1, 0};
    // Returns false as soon as an axis separates the boxes, which ends the whole test; otherwise
    // it remembers the axis of least overlap, the shortest way out.
    auto test = [&](Vec3 axis, bool edge) {
        float len = axis.length();
        if (len < 1e-5f) return true;  // parallel edges: covered by the face axes
        axis = axis / len;
        // The reach of a box along an axis is the sum of its half sizes, each weighted by how far
        // its own axis leans that way.
        float ra = a.halfSize.x * std::fabs(dot(a.axes[0], axis)) + a.halfSize.y * std::fabs(dot(a.axes[1], axis)) +
                   a.halfSize.z * std::fabs(dot(a.axes[2], axis)) + margin;
        float rb = b.halfSize.x * std::fabs(dot(b.axes[0], axis)) + b.halfSize.y * std::fabs(dot(b.axes[1], axis)) +
                   b.halfSize.z * std::fabs(dot(b.axes[2], axis)) + margin;
        float dist = dot(d, axis);
        float overlap = ra + rb - std::fabs(dist);
        if (overlap < 0) return false;
        // Prefer face axes: an edge axis must be clearly better.
        float score = edge ? overlap * 1.05f + 1e-4f : overlap;
        // With a face overlap of 0.100, an edge overlap of 0.096 scores 0.1009 and loses, while
        // 0.095 scores 0.09985 and wins. The strict comparison lets the earlier axis win ties, so
        // a's faces go before b's.
        if (score < best) {
            best = score;
            bestAxis = dist < 0 ? -axis : axis;
            // Stores the plain overlap, not the weighted score, and it still contains both
            // margins.
            depth = overlap;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(a.axes[i], false)) return false;
    for (int i = 0; i < 3; ++i)
        if (!test(b.axes[i], false)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(cross(a.axes[i], b.axes[j]), true)) return false;
    // The normal is written on success only, while depth may have changed even when false is
    // returned, so callers must not read either after a false.
    normal = bestAxis;
    return true;
}

// Multiplies a world-space vector without building a matrix: turn it into body axes, scale each
// axis, turn it back, then zero the frozen world axes. It holds a copy of the rotation, so it has
// to be fetched anew once the body has turned.
struct Mat3Inv {
    // Inverse inertia in body axes, carried through the body's rotation.
    Quat rot;
    Vec3 invLocal;
    Vec3 angMask;
    Vec3 operator*(const Vec3& v) const {
        Vec3 l = rot.conjugate() * v;
        return mask(rot * Vec3(l.x * invLocal.x, l.y * invLocal.y, l.z * invLocal.z), angMask);
    }
};

}  // namespace

// ---------------------------------------------------------------- Boxes

bool OrientedBox::contains(const Vec3& p, float margin) const {
    // Measures the offset along the box's own axes, which must have unit length for the comparison
    // with the half sizes to hold.
    Vec3 d = p - center;
    return std::fabs(dot(d, axes[0])) <= halfSize.x + margin && std::fabs(dot(d, axes[1])) <= halfSize.y + margin &&
           std::fabs(dot(d, axes[2])) <= halfSize.z + margin;
}

// Cuts the ray with the three pairs of parallel faces. The ray is inside the box between the
// latest entry and the earliest exit; the result is the entry distance in world units and the
// normal of the face entered.
std::optional<std::pair<float, Vec3>> OrientedBox::raycast(const Ray& ray, float maxDistance) const {
    Vec3 dir = ray.direction.normalized();
    // A normalised direction has a squared length of about 1, so anything under 0.5 means there
    // was no direction to follow.
    if (dir.lengthSquared() < 0.5f) return std::nullopt;
    Vec3 o = ray.origin - center;
    float h[3] = {halfSize.x, halfSize.y, halfSize.z};
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    Vec3 n{};
    for (int i = 0; i < 3; ++i) {
        float oi = dot(o, axes[i]), di = dot(dir, axes[i]);
        // A ray parallel to a pair of faces never crosses them: it misses if it starts outside
        // them, and otherwise they set no limit. This also keeps di from being a zero divisor.
        if (std::fabs(di) < 1e-9f) {
            if (std::fabs(oi) > h[i]) return std::nullopt;
            continue;
        }
        float t1 = (-h[i] - oi) / di, t2 = (h[i] - oi) / di;
        // Going along the positive axis, the face at -h is met first and its normal points back.
        // With h 1, oi -5 and di 1 the crossings are 4 and 6, and the entry normal is -axis; a
        // negative di swaps both.
        Vec3 n1 = -axes[i];
        if (t1 > t2) {
            std::swap(t1, t2);
            n1 = axes[i];
        }
        if (t1 > tmin) {
            tmin = t1;
            n = n1;
        }
        tmax = std::min(tmax, t2);
        // Entering one pair of faces after having left another means the ray passes beside the
        // box.
        if (tmin > tmax) return std::nullopt;
    }
    if (tmin < 0 || tmin > maxDistance) return std::nullopt;  // behind, inside, or too far
    return std::make_pair(tmin, n);
}

// The bits of the index pick the sides: 1 for x, 2 for y, 4 for z. Index 5 is therefore +x, -y,
// +z.
std::array<Vec3, 8> OrientedBox::corners() const {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i)
        c[i] = center + axes[0] * ((i & 1) ? halfSize.x : -halfSize.x) + axes[1] * ((i & 2) ? halfSize.y : -halfSize.y) +
               axes[2] * ((i & 4) ? halfSize.z : -halfSize.z);
    return c;
}

Bounds OrientedBox::aabb() const {
    // Each world axis gets the summed reach of the three box axes. A box with half sizes of 1,
    // turned 45 degrees about y, reaches 0.707 + 0.707 = 1.414 along x. Bounds takes the full
    // size, hence the doubling on return.
    Vec3 e = absv(axes[0]) * halfSize.x + absv(axes[1]) * halfSize.y + absv(axes[2]) * halfSize.z;
    return {center, e * 2.0f};
}

// ---------------------------------------------------------------- Colliders

GameObject& Collision::gameObject() const { return deref(collider).gameObject(); }
Transform& RaycastHit::transform() const { return deref(collider).transform(); }

// Climbs from the collider's own object to the root and takes the nearest enabled body, so a
// disabled body is passed over in favour of one further up.
Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* rb = g->getComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

// Fills the hit only on success; on a miss the caller's value stays as it was.
bool Collider::raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    auto r = worldBox().raycast(ray, maxDistance);
    if (!r) return false;
    hit.collider = this;
    hit.rigidbody = attachedRigidbody();
    hit.distance = r->first;
    // The distance was measured along the normalised direction, so the point must be rebuilt with
    // that and not with the raw one.
    hit.point = ray.origin + ray.direction.normalized() * r->first;
    hit.normal = r->second;
    return true;
}

void Collider::onEnable() {
    // Does nothing while the world has no Physics service; the service's constructor gathers the
    // colliders it finds in the world.
    if (auto* p = world().service<Physics>()) p->add(this);
}

void Collider::onDisable() {
    if (auto* p = world().service<Physics>()) p->remove(this);
}

// Works from the transform at the moment of the call and caches nothing, so a box fetched before a
// move is stale after it.
OrientedBox BoxCollider::worldBox() const {
    const Transform& t = transform();
    Quat q = t.rotation().normalized();
    OrientedBox b;
    b.center = t.transformPoint(center);
    b.axes[0] = q * Vec3::right();
    b.axes[1] = q * Vec3::up();
    b.axes[2] = q * Vec3::forward();
    // A mirrored scale would give negative half sizes, which break the interval tests, so the sign
    // is dropped: size (1, 2, 1) under scale (-2, 1, 1) gives half sizes (1, 1, 0.5).
    b.halfSize = absv(scale(size, t.lossyScale())) * 0.5f;
    return b;
}

// Takes the mesh bounds in local space, which is what size and center are measured in; without a
// MeshFilter both keep their values.
bool BoxCollider::fitToMesh() {
    auto* f = getComponent<MeshFilter>();
    if (!f) return false;
    Bounds b = f->localBounds();
    size = b.size;
    center = b.center;
    return true;
}

void BoxCollider::awake() {
    // A unit box at the origin counts as not set. Changing either value beforehand keeps the mesh
    // from overriding them.
    if (size == Vec3::one() && center == Vec3::zero()) fitToMesh();
}

// ---------------------------------------------------------------- Rigid bodies

void Rigidbody::setFreezeRotation(bool freeze) {
    int c = static_cast<int>(constraints);
    int rot = static_cast<int>(RigidbodyConstraints::FreezeRotation);
    // Only the rotation bits are set or cleared, so the other constraints survive a call in either
    // direction.
    constraints = static_cast<RigidbodyConstraints>(freeze ? (c | rot) : (c & ~rot));
}

// Only queues the push; the next step() turns the sums into velocity and clears them. For an
// amount of 10 on mass 2 with a step of 0.02, Force adds 0.1, Acceleration 0.2, Impulse 5 and
// VelocityChange 10.
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        case ForceMode::Acceleration: accel_ += f; break;
        case ForceMode::Impulse: impulse_ += f; break;
        case ForceMode::VelocityChange: velChange_ += f; break;
    }
    // step() clears the queue of a sleeping body without using it, so the push would be lost if
    // the body were not woken here.
    wake();
}

// Queued like forces, but Force and Impulse are divided by the inertia of the box where addForce
// divides by the mass; the other two modes ignore inertia.
void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Acceleration: angularAccel_ += t; break;
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::VelocityChange: angularVelChange_ += t; break;
    }
    wake();
}

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& point, ForceMode mode) {
    addForce(f, mode);
    // The arm is measured from the transform's position, which serves as the centre of mass
    // throughout. An arm of (1, 0, 0) and a force of (0, 2, 0) give a torque of (0, 0, 2).
    addTorque(cross(point - position(), f), mode);
}

// Clears the motion too, so a body that is woken later starts from rest. While it sleeps, step()
// gives it neither gravity nor impulses.
void Rigidbody::sleep() {
    sleeping_ = true;
    velocity_ = angularVelocity_ = {};
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::onEnable() {
    // Forgets the old place, so a move made while disabled neither gives a kinematic body speed
    // nor sweeps it through the triggers in between.
    hasPose_ = false;
    hasSweep_ = false;
    if (auto* p = world().service<Physics>()) p->add(this);
}

void Rigidbody::onDisable() {
    if (auto* p = world().service<Physics>()) p->remove(this);
}

// ---------------------------------------------------------------- The service

struct Physics::Pair {
    // These are Refs because a pair is kept until the next step, and either collider may be
    // destroyed before its exit is sent.
    Ref<Collider> a, b;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // seen from a (normals from b toward a)
    Vec3 relativeVelocity{};             // b's velocity minus a's
};

struct Physics::State {
    // Keyed by the two instance ids, lower one first, so a pair is found again whichever side was
    // a in that step.
    std::map<std::pair<uintptr_t, uintptr_t>, Pair> previous;
    // The live colliders with their bodies, kept while nothing in the world's
    // structure changed (most scenery never changes after load).
    struct Live {
        Collider* c;
        Rigidbody* rb;
    };
    // Holds raw pointers, so it must be refilled whenever the revision or the edit count below has
    // moved on.
    std::vector<Live> live;
    uint64_t liveRevision = ~0ull;
    // Starts unequal to edits, which begins at 0, so the first step always builds the list.
    uint64_t liveEdits = ~0ull;
    uint64_t edits = 0;  // colliders added or removed here
};

Physics::Physics(World& world) : world_(world), state_(std::make_unique<State>()) {
    // Components enabled before the service existed had nowhere to enrol, so they are collected
    // here; add() ignores one it already holds.
    for (Collider* c : world.findComponents<Collider>()) add(c);
    for (Rigidbody* b : world.findComponents<Rigidbody>()) add(b);
    subscription_ = world_.afterFixedStep().subscribe([this] { step(world_.time().fixedDeltaTime); }, this);
}

// The subscribed callback captures this object, so it must be gone before the object is.
Physics::~Physics() { world_.afterFixedStep().unsubscribe(subscription_); }

Physics& Physics::install(World& world) {
    auto p = std::make_shared<Physics>(world);
    // The local pointer ends with this function; the world's hold on the service is what keeps the
    // returned reference valid.
    world.setService<Physics>(p);
    return *p;
}

void Physics::add(Collider* c) {
    // Counted even for a collider already listed; the only cost is one more rebuild of the live
    // list.
    ++state_->edits;
    for (auto& r : colliders_)
        if (r.get() == c) return;
    colliders_.emplace_back(c);
}
void Physics::remove(Collider* c) {
    wakeTouching(c);
    // Makes the next step drop its cached list, which may still hold this raw pointer.
    ++state_->edits;
    // Empty references left by destroyed colliders are swept out on the same pass.
    std::erase_if(colliders_, [c](const Ref<Collider>& r) { return !r || r.get() == c; });
}

void Physics::wakeTouching(const Collider* c) {
    // What rested on the collider would otherwise sleep on in mid-air.
    for (auto& [key, p] : state_->previous) {
        // A trigger holds nothing up, so losing it need not wake anyone.
        if (p.trigger) continue;
        // Picks the opposite side of the pair, or null when the collider has no part in it.
        Collider* other = p.a.get() == c ? p.b.get() : p.b.get() == c ? p.a.get() : nullptr;
        if (!other || other->pendingDestroy()) continue;
        if (Rigidbody* rb = other->attachedRigidbody(); rb && rb->isSleeping()) rb->wake();
    }
}
void Physics::add(Rigidbody* b) {
    for (auto& r : bodies_)
        if (r.get() == b) return;
    bodies_.emplace_back(b);
}
void Physics::remove(Rigidbody* b) {
    std::erase_if(bodies_, [b](const Ref<Rigidbody>& r) { return !r || r.get() == b; });
}
// Runs at the start of each step so that the rest of the step meets no dead or dying entry in
// either list.
void Physics::prune() {
    std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r || r->pendingDestroy(); });
    std::erase_if(bodies_, [](const Ref<Rigidbody>& r) { return !r || r->pendingDestroy(); });
}

// Being enrolled is not enough: entries that are dying or inactive at this moment are left out.
// The raw pointers are meant for immediate use.
std::vector<Collider*> Physics::colliders() const {
    std::vector<Collider*> out;
    for (auto& r : colliders_)
        if (Collider* c = r.get(); c && !c->pendingDestroy() && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

std::vector<Rigidbody*> Physics::bodies() const {
    std::vector<Rigidbody*> out;
    for (auto& r : bodies_)
        if (Rigidbody* b = r.get(); b && !b->pendingDestroy() && b->isActiveAndEnabled()) out.push_back(b);
    return out;
}

// ---- Queries

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, float maxDistance, Triggers triggers,
                                            LayerMask layers) const {
    // An explicit Collide includes triggers whatever the global switch says; UseGlobal follows the
    // switch, and otherwise they are skipped.
    bool hitTriggers = triggers == Triggers::Collide || (triggers == Triggers::UseGlobal && queriesHitTriggers);
    std::vector<RaycastHit> hits;
    for (Collider* c : colliders()) {
        if (c->isTrigger && !hitTriggers) continue;
        if (!layers.contains(c->gameObject().layer())) continue;
        RaycastHit h;
        if (c->raycast(ray, h, maxDistance)) hits.push_back(h);
    }
    // A stable sort leaves hits at equal distance in the order of enrolment, so the first hit is
    // repeatable.
    std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, Triggers triggers, LayerMask layers) const {
    auto hits = raycastAll(ray, maxDistance, triggers, layers);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool Physics::raycastFromScreen(const Camera& camera, Vec2 screenPoint, RaycastHit& hit, float maxDistance,
                                Triggers triggers, LayerMask layers) const {
    // Blockers are asked before a ray is built, so a covered point hits nothing however close an
    // object is.
    if (screenPointBlocked(screenPoint, &camera)) return false;
    // A layer must be in both the caller's mask and the camera's, so what the camera does not draw
    // cannot be picked through it.
    return raycast(camera.screenPointToRay(screenPoint), hit, maxDistance, triggers, layers & camera.cullingMask);
}

void Physics::addScreenBlocker(ScreenBlocker blocker, const void* owner) {
    if (!blocker) return;
    // Wrapped to accept and ignore the camera, so both kinds of blocker share one list.
    blockers_.push_back({[fn = std::move(blocker)](Vec2 p, const Camera*) { return fn(p); }, owner});
}

void Physics::addScreenBlocker(CameraScreenBlocker blocker, const void* owner) {
    if (!blocker) return;
    blockers_.push_back({std::move(blocker), owner});
}

// The owner is only compared as an address, never followed. One call removes each blocker added
// under it.
void Physics::removeScreenBlockers(const void* owner) {
    std::erase_if(blockers_, [owner](const Blocker& b) { return b.owner == owner; });
}

bool Physics::screenPointBlocked(Vec2 p, const Camera* camera) const {
    // Works on a copy because a blocker may add or remove blockers while it runs, which would
    // upset the loop over the real list.
    auto copy = blockers_;
    for (auto& b : copy)
        if (b.fn && b.fn(p, camera)) return true;
    return false;
}

std::vector<Collider*> Physics::overlapBox(const OrientedBox& box, Triggers triggers) const {
    bool hitTriggers = triggers == Triggers::Collide || (triggers == Triggers::UseGlobal && queriesHitTriggers);
    std::vector<Collider*> out;
    for (Collider* c : colliders()) {
        if (c->isTrigger && !hitTriggers) continue;
        Vec3 n;
        float d;
        // Uses no margin, yet boxes whose faces exactly meet still count, since only a negative
        // overlap separates them.
        if (boxesOverlap(box, c->worldBox(), 0, n, d)) out.push_back(c);
    }
    return out;
}

// ---- Simulation

namespace {

// A working copy for one step. The solver changes only this, and transforms are written once at
// the end.
struct Body {
    Rigidbody* rb = nullptr;
    bool dynamic = false;  // simulated this step (not kinematic, not asleep)
    // Set for kinematic and sleeping bodies as well, so check `dynamic` before using it as a sign
    // that the body can move.
    float invMass = 0;
    Vec3 invInertia{};  // body axes
    Vec3 linMask{1, 1, 1}, angMask{1, 1, 1};
    Vec3 pos{};
    Quat rot{};
    Vec3 v{}, w{};
    Vec3 start{};       // position at the start of the step
    Vec3 sweepFrom{};   // position where its triggers were last tested
    bool hasSweep = false;
    int depth = 0;
    Mat3Inv invI() const { return {rot, invInertia, angMask}; }
    // The spin adds to the speed away from the centre: w (0, 0, 2) at an arm of (1, 0, 0) adds (0,
    // 2, 0).
    Vec3 velocityAt(const Vec3& p) const { return v + cross(w, p - pos); }
};

struct SolverContact {
    Body* a;  // may be null: static
    Body* b;  // may be null: static
    Vec3 n;   // from a toward b
    Vec3 p;
    float gap;  // negative while penetrating
    // Impulse totals over all iterations so far. The limits apply to these totals, not to the
    // single corrections.
    float jn = 0, jt = 0;
};

struct ColliderEntry {
    Collider* c;
    OrientedBox box;
    Bounds aabb;   // grown by the contact margin, and over the sweep of a moving body
    // May be set while body is null, when the attached body is not among this step's active ones;
    // the solver then treats the collider as immovable.
    Rigidbody* rb;
    Body* body;
    Vec3 swept{};  // the body's motion since its triggers were last tested
};

// Counts the parents, 0 for a root, so sorting by it puts parents ahead of their children.
int hierarchyDepth(const GameObject& g) {
    int d = 0;
    for (const GameObject* p = g.parent(); p; p = p->parent()) ++d;
    return d;
}

// Corner points of `inner` inside `outer`; the contact points of a pair.
void cornersInside(const OrientedBox& inner, const OrientedBox& outer, std::vector<Vec3>& out) {
    for (const Vec3& c : inner.corners())
        if (outer.contains(c, kContactMargin) && !contains(out, c)) out.push_back(c);
}

std::vector<Vec3> contactPoints(const OrientedBox& a, const OrientedBox& b, const Vec3& n, float depth) {
    std::vector<Vec3> pts;
    cornersInside(a, b, pts);
    cornersInside(b, a, pts);
    // Crossing edges can overlap without either box holding a corner of the other.
    if (pts.empty()) {
        // Edge against edge: one point midway in the overlap along the normal.
        float ra = a.halfSize.x * std::fabs(dot(a.axes[0], n)) + a.halfSize.y * std::fabs(dot(a.axes[1], n)) +
                   a.halfSize.z * std::fabs(dot(a.axes[2], n));
        // The overlap runs from ra - depth to ra as seen from a's centre. With a reach of 1 and a
        // depth of 0.2 the point lies 0.9 along the normal.
        pts.push_back(a.center + n * (ra - depth * 0.5f));
    }
    // Bounds the solver's work per pair; a's corners were added first, so they are the ones kept.
    if (pts.size() > 8) pts.resize(8);
    return pts;
}

// The box `target` grown by how far `moving` reaches along each of its axes:
// the centre of `moving` lies inside it wherever the two boxes overlap
// (a little more, near corners), so a box sweep becomes a ray cast.
OrientedBox grownBy(const OrientedBox& target, const OrientedBox& moving) {
    OrientedBox g = target;
    float h[3] = {target.halfSize.x, target.halfSize.y, target.halfSize.z};
    // With aligned boxes of half size 1 and 0.5 the grown half size is 1.5, the distance between
    // centres at which their faces meet.
    for (int i = 0; i < 3; ++i)
        h[i] += moving.halfSize.x * std::fabs(dot(moving.axes[0], target.axes[i])) +
                moving.halfSize.y * std::fabs(dot(moving.axes[1], target.axes[i])) +
                moving.halfSize.z * std::fabs(dot(moving.axes[2], target.axes[i]));
    g.halfSize = {h[0], h[1], h[2]};
    return g;
}

// Where along `motion` (0 to 1) `moving`, starting at its place, first
// touches `target`, with the surface normal there; nothing when it does not
// or when the two overlap at the start.
std::optional<std::pair<float, Vec3>> sweep(const OrientedBox& moving, const Vec3& motion, const OrientedBox& target) {
    float len = motion.length();
    // Too short a motion has no usable direction, and the division below needs a length.
    if (len < 1e-7f) return std::nullopt;
    auto hit = grownBy(target, moving).raycast(Ray{moving.center, motion / len}, len);
    if (!hit) return std::nullopt;
    // Turns distance into a share of the motion: a hit after 1 unit of a motion 4 long gives 0.25.
    return std::make_pair(hit->first / len, hit->second);
}

float smallestHalf(const OrientedBox& b) { return std::min({b.halfSize.x, b.halfSize.y, b.halfSize.z}); }

void applyImpulse(Body* body, const Vec3& impulse, const Vec3& at, float sign) {
    // Static, kinematic and sleeping sides take no impulse, so to the solver they have infinite
    // mass.
    if (!body || !body->dynamic) return;
    body->v += mask(impulse * (sign * body->invMass), body->linMask);
    // An impulse off the centre also turns the body, in proportion to its arm.
    body->w += body->invI() * cross(at - body->pos, impulse * sign);
}

// Returns an inverse mass: the speed gained at p along dir for a unit impulse along dir. A free
// body of mass 2 pushed through its centre gives 0.5. An immovable side gives 0, so the values of
// both sides simply add up.
float effectiveMass(const Body* body, const Vec3& p, const Vec3& dir) {
    if (!body || !body->dynamic) return 0;
    Vec3 r = p - body->pos;
    float lin = body->invMass * dot(dir, mask(dir, body->linMask));
    Vec3 ang = cross(body->invI() * cross(r, dir), r);
    return lin + dot(dir, ang);
}

}  // namespace

void Physics::step(float dt) {
    // Written this way round, the test also rejects a NaN; a zero step would divide by zero
    // further down.
    if (!(dt > 0)) return;
    prune();

    // Bodies: take over poses placed by code, then add forces and gravity.
    std::vector<Body> bodyList;
    std::vector<Rigidbody*> rbs = bodies();
    bodyList.reserve(rbs.size());
    std::unordered_map<Rigidbody*, Body*> byRb;
    for (Rigidbody* rb : rbs) {
        Transform& t = rb->transform();
        Vec3 p = t.position();
        Quat q = t.rotation().normalized();
        Body b;
        // A kinematic body moved from code pushes with the speed it moved at.
        if (rb->isKinematic && rb->hasPose_) b.v = (p - rb->pose_) * (1.0f / dt);
        // A pose unlike the one saved at the end of the last step was set from outside, so the
        // body wakes to react to it. The rotation is normalised before comparing because the saved
        // one was too.
        if (!rb->hasPose_ || !(p == rb->pose_) || !(q == rb->poseRot_)) {
            if (rb->hasPose_) rb->wake();
            rb->pose_ = p;
            rb->poseRot_ = q;
            rb->hasPose_ = true;
        }
        b.start = p;
        // Triggers are tested over the way from the last step's start to this one's, covering both
        // simulated motion and moves by code. A body that went from 0 to 3 in the last step is
        // tested over those 3 units now.
        b.hasSweep = rb->hasSweep_;
        b.sweepFrom = rb->hasSweep_ ? rb->sweepFrom_ : p;
        rb->sweepFrom_ = p;
        rb->hasSweep_ = true;
        b.rb = rb;
        b.pos = rb->pose_;
        b.rot = rb->poseRot_;
        b.depth = hierarchyDepth(rb->gameObject());
        b.dynamic = !rb->isKinematic && !rb->sleeping_;
        b.linMask = linearMask(rb->constraints);
        b.angMask = angularMask(rb->constraints);
        // A zero or negative mass would break the division below.
        float m = std::max(rb->mass, 1e-7f);
        b.invMass = 1.0f / m;
        Vec3 s{1, 1, 1};
        // The inertia follows the box on the body's own object; a body without one turns like a
        // unit cube.
        if (auto* box = rb->getComponent<BoxCollider>()) s = absv(scale(box->size, t.lossyScale()));
        // The inertia of a solid box about one axis, from the two sides across it: mass 1 and
        // sides of 1 give 1/6, so the inverse is 6. The floor keeps a box with no thickness from
        // dividing by zero.
        auto inertia = [&](float a, float c) { return std::max(m / 12.0f * (a * a + c * c), m * 1e-6f); };
        b.invInertia = {1.0f / inertia(s.y, s.z), 1.0f / inertia(s.x, s.z), 1.0f / inertia(s.x, s.y)};
        if (b.dynamic) {
            Mat3Inv ii = b.invI();
            // Velocity changes and impulses act at once, forces and accelerations over the length
            // of the step; only forces and impulses depend on the mass.
            Vec3 dv = rb->velChange_ + rb->impulse_ * b.invMass + (rb->force_ * b.invMass + rb->accel_) * dt;
            if (rb->useGravity) dv += gravity * dt;
            Vec3 dw = rb->angularVelChange_ + ii * rb->angularImpulse_ + (ii * rb->torque_ + rb->angularAccel_) * dt;
            // The mask covers the old velocity too, so speed left along an axis frozen since the
            // last step is dropped.
            b.v = mask(rb->velocity_ + dv, b.linMask);
            b.w = mask(rb->angularVelocity_ + mask(dw, b.angMask), b.angMask);
            // Dividing by 1 + drag * dt slows the body but cannot reverse it, however large the
            // drag: drag 100 at a step of 0.02 leaves a third of the speed.
            b.v = b.v * (1.0f / (1.0f + std::max(rb->drag, 0.0f) * dt));
            b.w = b.w * (1.0f / (1.0f + std::max(rb->angularDrag, 0.0f) * dt));
        }
        // Cleared for kinematic and sleeping bodies as well, so forces they could not use do not
        // burst out later.
        rb->force_ = rb->torque_ = rb->impulse_ = rb->angularImpulse_ = {};
        rb->accel_ = rb->angularAccel_ = rb->velChange_ = rb->angularVelChange_ = {};
        bodyList.push_back(b);
    }
    // Pointers are taken only now that the vector has its final length; nothing may be appended to
    // it after this.
    for (auto& b : bodyList) byRb[b.rb] = &b;

    // Colliders with their world boxes (a body's colliders at its current pose).
    State& st = *state_;
    // Rebuilding climbs the hierarchy once per collider to find its body, so it is done only when
    // something changed.
    if (st.liveRevision != world_.structureRevision() || st.liveEdits != st.edits) {
        st.live.clear();
        for (Collider* c : colliders()) st.live.push_back({c, c->attachedRigidbody()});
        st.liveRevision = world_.structureRevision();
        st.liveEdits = st.edits;
    }
    std::vector<ColliderEntry> entries;
    entries.reserve(st.live.size());
    for (auto [c, rb] : st.live) {
        if (c->pendingDestroy()) continue;
        ColliderEntry e{c, c->worldBox(), {}, rb, nullptr};
        if (e.rb) {
            auto it = byRb.find(e.rb);
            e.body = it == byRb.end() ? nullptr : it->second;
        }
        e.aabb = e.box.aabb();
        // Each side grows by the same margin as in boxesOverlap, so no pair which that test would
        // accept is lost here.
        e.aabb.size += Vec3::one() * (2 * kContactMargin);
        if (e.body && e.body->hasSweep) {
            e.swept = e.body->start - e.body->sweepFrom;
            if (e.swept.lengthSquared() > 0) {
                Bounds from = e.aabb;
                // Stretches the bounds back to where the body was last tested, so a trigger it has
                // jumped over still becomes a candidate.
                from.center = from.center - e.swept;
                e.aabb.encapsulate(from);
            }
        }
        entries.push_back(e);
    }

    // Broad phase: sweep the boxes along x, keeping bodied and static
    // colliders apart (static ones never pair with each other). The pairs
    // are then put in the order a walk over every pair would visit them, so
    // the solver sees its contacts in the same order whatever the layout.
    std::vector<std::pair<uint32_t, uint32_t>> candidates;
    {
        std::vector<uint32_t> order(entries.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        auto minX = [&](uint32_t i) { return entries[i].aabb.center.x - entries[i].aabb.size.x * 0.5f; };
        auto maxX = [&](uint32_t i) { return entries[i].aabb.center.x + entries[i].aabb.size.x * 0.5f; };
        // Equal left edges fall back to the index, which gives a strict and repeatable order.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            float ma = minX(a), mb = minX(b);
            return ma < mb || (ma == mb && a < b);
        });
        std::vector<uint32_t> activeBodied, activeStatic;
        // Boxes arrive by rising left edge, so one that ends before x cannot meet this box or a
        // later one.
        auto retire = [&](std::vector<uint32_t>& active, float x) {
            std::erase_if(active, [&](uint32_t k) { return maxX(k) < x; });
        };
        for (uint32_t i : order) {
            float x = minX(i);
            retire(activeBodied, x);
            bool bodied = entries[i].rb != nullptr;
            // Puts each pair in a fixed form. A bodied 5 with a static 2 gives (5, 2) whichever
            // was reached first, and two bodied boxes 5 and 2 give (2, 5).
            auto consider = [&](uint32_t k) {
                if (!entries[i].aabb.intersects(entries[k].aabb)) return;
                bool kb = entries[k].rb != nullptr;
                // The first of a pair is the bodied side; of two bodied ones, the earlier.
                if (bodied && (!kb || i < k)) candidates.emplace_back(i, k);
                else candidates.emplace_back(k, i);
            };
            for (uint32_t k : activeBodied) consider(k);
            if (bodied) {
                // Only a bodied box reads the static list, so it is trimmed only when one arrives.
                retire(activeStatic, x);
                for (uint32_t k : activeStatic) consider(k);
                activeBodied.push_back(i);
            } else {
                activeStatic.push_back(i);
            }
        }
        std::sort(candidates.begin(), candidates.end());
    }

    // Pairs: contacts for the solver and overlaps for the callbacks.
    std::vector<SolverContact> contacts;
    struct Correction {
        Body* a;
        Body* b;
        Vec3 n;
        float depth;
    };
    std::vector<Correction> corrections;
    std::vector<Pair> pairsNow;
    std::vector<Pair> crossed;  // triggers entered and left within this step
    for (auto [i, j] : candidates) {
        {
            ColliderEntry& A = entries[i];
            ColliderEntry& B = entries[j];
            if (A.rb && A.rb == B.rb) continue;  // one body's own colliders
            bool trigger = A.c->isTrigger || B.c->isTrigger;
            Vec3 n;
            float depth;
            bool overlap = boxesOverlap(A.box, B.box, kContactMargin, n, depth);
            // A true gap of 0.005 comes back as an overlap of 0.015 and becomes -0.005 here.
            if (overlap) depth -= 2 * kContactMargin;  // real penetration (negative: a gap)
            // Triggers need real penetration; being within the contact margin does not count as
            // inside.
            if (trigger && (!overlap || depth < 0)) {
                // Not inside now: was the trigger passed through since the last test?
                Vec3 motion = A.swept - B.swept;
                if (motion.lengthSquared() > 0) {
                    OrientedBox from = A.box;
                    // Takes B as standing still and puts A back by their relative motion, so one
                    // sweep covers both moving at once.
                    from.center = from.center - motion;
                    // A box that overlapped the trigger at the start of the motion gives no hit;
                    // its exit comes from the previous pairs in dispatch().
                    if (sweep(from, motion, B.box)) crossed.push_back({Ref<Collider>(A.c), Ref<Collider>(B.c), true, {}, {}});
                }
                continue;
            }
            if (!overlap) continue;
            // Asks for kinematic and not for sleep, so a resting pair stays on record when its
            // body dozes off and gets no false exit.
            bool dynA = A.rb && !A.rb->isKinematic, dynB = B.rb && !B.rb->isKinematic;
            if (!trigger && !dynA && !dynB) continue;
            Pair pair{Ref<Collider>(A.c), Ref<Collider>(B.c), trigger, {}, {}};
            if (!trigger) {
                // With a gap the depth is negative and would put the edge point beyond a's
                // surface, so it is held at zero.
                auto pts = contactPoints(A.box, B.box, n, std::max(depth, 0.0f));
                Body* ba = A.body;
                Body* bb = B.body;
                // A fast neighbour wakes a sleeping body.
                auto wakeIfHit = [&](Body* sleeper, Body* other) {
                    if (!sleeper || sleeper->dynamic || !sleeper->rb->sleeping_ || sleeper->rb->isKinematic) return;
                    bool moves = other && (other->dynamic || other->rb->isKinematic);
                    // The factor 4 on squared speeds means twice the sleep speed, so a neighbour
                    // that is merely settling does not keep waking the other.
                    if (moves && (other->v.lengthSquared() > kSleepSpeed2 * 4 ||
                                  other->w.lengthSquared() > kSleepSpeed2 * 4)) {
                        sleeper->rb->wake();
                        // Lets the solver move the body in this same step, though it joins too
                        // late to receive gravity.
                        sleeper->dynamic = true;
                        sleeper->v = sleeper->rb->velocity_;
                        sleeper->w = sleeper->rb->angularVelocity_;
                    }
                };
                wakeIfHit(ba, bb);
                wakeIfHit(bb, ba);
                for (const Vec3& p : pts) {
                    contacts.push_back({ba, bb, n, p, -depth});
                    pair.contacts.push_back({p, -n, -depth});
                }
                corrections.push_back({ba, bb, n, depth});
                // Read before the solver runs, so callbacks see the speed of the impact and not
                // what is left after it.
                Vec3 va = ba ? ba->v : Vec3{}, vb = bb ? bb->v : Vec3{};
                pair.relativeVelocity = vb - va;
            }
            pairsNow.push_back(std::move(pair));
        }
    }
    // The ground plane.
    if (groundHeight) {
        for (auto& e : entries) {
            if (!e.body || !e.body->dynamic || e.c->isTrigger) continue;
            float lowest = std::numeric_limits<float>::infinity();
            std::vector<Vec3> pts;
            for (const Vec3& c : e.box.corners()) {
                lowest = std::min(lowest, c.y);
                if (c.y <= *groundHeight + kContactMargin) pts.push_back(c);
            }
            if (pts.empty()) continue;
            // Positive when the lowest corner is under the plane: ground 0 and lowest -0.03 give
            // 0.03. The same depth is used for all the corners that touch.
            float depth = *groundHeight - lowest;
            for (const Vec3& p : pts) contacts.push_back({nullptr, e.body, Vec3::up(), p, -depth});
            corrections.push_back({nullptr, e.body, Vec3::up(), depth});
        }
    }

    // Velocity solve: no restitution, Coulomb friction.
    for (int it = 0; it < std::max(solverIterations, 1); ++it) {
        // Each contact sees the velocities left by the one before it, so solving one disturbs its
        // neighbours; repeated passes let them settle together.
        for (auto& c : contacts) {
            Vec3 va = c.a ? c.a->velocityAt(c.p) : Vec3{};
            Vec3 vb = c.b ? c.b->velocityAt(c.p) : Vec3{};
            Vec3 rel = vb - va;
            float vn = dot(rel, c.n);
            // A gap may close within the step, not more.
            float target = c.gap > 0 ? -c.gap / dt : 0.0f;
            // The speed change a unit impulse causes between the two sides. It is 0 when neither
            // can move, and then there is nothing to solve.
            float k = effectiveMass(c.a, c.p, c.n) + effectiveMass(c.b, c.p, c.n);
            if (k <= 0) continue;
            float j = (target - vn) / k;
            // Contacts push but never pull, so the total is held at zero or above, while a single
            // correction may take back earlier push: a total of 3 with j -5 ends at 0, and only -3
            // is applied.
            float acc = std::max(c.jn + j, 0.0f);
            j = acc - c.jn;
            c.jn = acc;
            applyImpulse(c.a, c.n * j, c.p, -1);
            applyImpulse(c.b, c.n * j, c.p, +1);
            // Friction against the sliding direction, bounded by the normal push.
            va = c.a ? c.a->velocityAt(c.p) : Vec3{};
            vb = c.b ? c.b->velocityAt(c.p) : Vec3{};
            rel = vb - va;
            Vec3 vt = rel - c.n * dot(rel, c.n);
            float speed = vt.length();
            // Without sliding there is no direction to oppose, and the division below would fail.
            if (speed < 1e-6f) continue;
            Vec3 t = vt / speed;
            float kt = effectiveMass(c.a, c.p, t) + effectiveMass(c.b, c.p, t);
            if (kt <= 0) continue;
            float jt = -speed / kt;
            float limit = friction * c.jn;
            // The bound is on the total: a normal total of 2 with a friction of 0.5 allows between
            // -1 and 1.
            float accT = std::clamp(c.jt + jt, -limit, limit);
            jt = accT - c.jt;
            c.jt = accT;
            applyImpulse(c.a, t * jt, c.p, -1);
            applyImpulse(c.b, t * jt, c.p, +1);
        }
    }

    // Integrate and push out of penetration (at most the depenetration speed).
    for (auto& b : bodyList) {
        if (!b.dynamic) continue;
        // Moves with the velocity already solved, so a body stopped by a contact does not first
        // sink into it.
        b.pos += b.v * dt;
        float speed = b.w.length();
        // The spin is in radians and angleAxis is given degrees: 2 radians per second over 0.02 s
        // is about 2.29 degrees. Multiplying from the left turns about a world axis, and
        // normalising stops drift.
        if (speed > 1e-9f) b.rot = (Quat::angleAxis(speed * dt * kRad2Deg, b.w / speed) * b.rot).normalized();
    }
    // A body that moves further than a fraction of its size in one step is
    // swept along its motion and stopped where it first meets a solid
    // collider, so it cannot pass through a thin wall.
    for (auto& e : entries) {
        Body* b = e.body;
        if (!b || !b->dynamic || e.c->isTrigger) continue;
        // Measured anew for each collider, so when a body has several, a later one can shorten the
        // motion further but not restore it.
        Vec3 motion = b->pos - b->start;
        // A cube with sides of 1 has half sizes of 0.5 and is swept once it moves more than 0.25
        // in a step.
        if (motion.length() <= 0.5f * smallestHalf(e.box)) continue;
        OrientedBox moving = e.box;  // at the start of the step
        Bounds reach = moving.aabb();
        Bounds to = reach;
        to.center = to.center + motion;
        reach.encapsulate(to);
        // Any value above 1 means no hit, since hits lie between 0 and 1.
        float first = 2;
        Vec3 normal{};
        for (auto& o : entries) {
            if (&o == &e || o.c->isTrigger || (o.rb && o.rb == e.rb)) continue;
            if (!reach.intersects(o.aabb)) continue;
            if (auto hit = sweep(moving, motion, o.box); hit && hit->first < first) {
                first = hit->first;
                normal = hit->second;
            }
        }
        if (first > 1) continue;
        float len = motion.length();
        // Stops one margin short of the surface: a motion of 2 with a hit at 0.5 ends at 0.495.
        // The floor keeps a very near hit from moving the body backwards.
        float t = std::max(first - kContactMargin / len, 0.0f);
        b->pos = b->start + motion * t;
        float into = dot(b->v, normal);
        // Removes only the speed into the surface, so the body can still slide along it.
        if (into < 0) b->v -= normal * into;
    }
    for (auto& c : corrections) {
        // A depth of 0.015 gives a push of 0.008 before the cap. Correcting only a part each step
        // keeps stacks from jittering.
        float push = std::min(std::max(c.depth - kSlop, 0.0f) * 0.8f, maxDepenetrationSpeed * dt);
        if (push <= 0) continue;
        // The lighter side moves more: masses 1 and 3 split the push into 0.75 and 0.25. Only
        // positions change, so the push leaves no speed behind.
        float wa = c.a && c.a->dynamic ? c.a->invMass : 0, wb = c.b && c.b->dynamic ? c.b->invMass : 0;
        if (wa + wb <= 0) continue;
        if (c.a && wa > 0) c.a->pos -= mask(c.n * (push * wa / (wa + wb)), c.a->linMask);
        if (c.b && wb > 0) c.b->pos += mask(c.n * (push * wb / (wa + wb)), c.b->linMask);
    }

    // Write back, parents before children, so each body keeps its own pose.
    std::vector<Body*> order;
    for (auto& b : bodyList) order.push_back(&b);
    std::stable_sort(order.begin(), order.end(), [](Body* x, Body* y) { return x->depth < y->depth; });
    for (Body* b : order) {
        if (!b->dynamic) continue;
        Rigidbody* rb = b->rb;
        rb->velocity_ = b->v;
        rb->angularVelocity_ = b->w;
        // Moving a parent carries its children along, so a child written first would be displaced
        // afterwards.
        rb->transform().setPositionAndRotation(b->pos, b->rot);
        if (b->v.lengthSquared() < kSleepSpeed2 && b->w.lengthSquared() < kSleepSpeed2) {
            rb->sleepTime_ += dt;
            if (rb->sleepTime_ >= kSleepAfter) rb->sleep();
        } else {
            rb->sleepTime_ = 0;
        }
    }
    for (Body* b : order) {
        // Read back from the transforms after all writes, for kinematic and sleeping bodies too. A
        // child carried by its parent would otherwise look moved by code at the next step.
        b->rb->pose_ = b->rb->transform().position();
        b->rb->poseRot_ = b->rb->transform().rotation().normalized();
    }

    // Comes last because callbacks may move or destroy anything; the poses are already saved, so a
    // move made there is noticed in the next step.
    dispatch(pairsNow, crossed);
}

void Physics::dispatch(std::vector<Pair>& now, std::vector<Pair>& crossed) {
    std::map<std::pair<uintptr_t, uintptr_t>, Pair> current;
    for (auto& p : now) {
        uintptr_t ia = p.a->instanceId(), ib = p.b->instanceId();
        current.emplace(std::make_pair(std::min(ia, ib), std::max(ia, ib)), std::move(p));
    }

    // The objects that hear about a collider: its own, and its body's when
    // the body sits on a parent.
    auto receivers = [](Collider& c) {
        // Collected before the first call, because a callback may change the component list or
        // destroy a listener; each reference is checked again just before use.
        std::vector<Ref<Component>> out;
        auto collect = [&](GameObject& g) {
            for (auto& comp : g.components())
                if (!comp->pendingDestroy() && dynamic_cast<PhysicsListener*>(comp.get()))
                    out.emplace_back(comp.get());
        };
        collect(c.gameObject());
        if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
            collect(rb->gameObject());
        return out;
    };
    enum class Phase { Enter, Stay, Exit };
    auto sendTrigger = [&](Collider& self, Collider& other, Phase ph) {
        for (auto& r : receivers(self)) {
            Component* comp = r.get();
            if (!comp) continue;
            auto* l = dynamic_cast<PhysicsListener*>(comp);
            // A listener that throws is logged and the others still hear, so the pair bookkeeping
            // at the end is always reached.
            try {
                if (ph == Phase::Enter) l->onTriggerEnter(other);
                else if (ph == Phase::Stay) l->onTriggerStay(other);
                else l->onTriggerExit(other);
            } catch (...) {
                log::currentException("trigger callback");
            }
        }
    };
    auto sendCollision = [&](Collider& self, Collider& other, const Pair& p, bool selfIsA, Phase ph) {
        Collision col;
        col.collider = &other;
        col.rigidbody = other.attachedRigidbody();
        col.thisCollider = &self;
        // The pair stores b's velocity minus a's, which is the other's minus one's own only when
        // self is a. For b both this and the contact normals are reversed.
        col.relativeVelocity = selfIsA ? p.relativeVelocity : -p.relativeVelocity;
        col.contacts = p.contacts;
        if (!selfIsA)
            for (auto& c : col.contacts) c.normal = -c.normal;
        for (auto& r : receivers(self)) {
            Component* comp = r.get();
            if (!comp) continue;
            auto* l = dynamic_cast<PhysicsListener*>(comp);
            try {
                if (ph == Phase::Enter) l->onCollisionEnter(col);
                else if (ph == Phase::Stay) l->onCollisionStay(col);
                else l->onCollisionExit(col);
            } catch (...) {
                log::currentException("collision callback");
            }
        }
    };
    auto send = [&](Pair& p, Phase ph) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) return;  // a side was destroyed: nothing more to say
        if (p.trigger) {
            sendTrigger(*a, *b, ph);
            // The first side's callback may have destroyed either collider, so both are checked
            // again.
            if (p.b.get() && p.a.get()) sendTrigger(*b, *a, ph);
        } else {
            sendCollision(*a, *b, p, true, ph);
            if (p.b.get() && p.a.get()) sendCollision(*b, *a, p, false, ph);
        }
    };

    auto& previous = state_->previous;
    for (auto& [key, p] : current) {
        auto it = previous.find(key);
        // A pair that switched between solid and trigger since the last step counts as new and
        // gets an enter of the new kind.
        send(p, it == previous.end() || it->second.trigger != p.trigger ? Phase::Enter : Phase::Stay);
    }
    // Exits are sent with the old pair, so a collision exit reports the contacts of the last step
    // in which the two touched.
    for (auto& [key, p] : previous)
        if (!current.count(key)) send(p, Phase::Exit);
    for (auto& p : crossed) {
        if (!p.a || !p.b) continue;
        uintptr_t ia = p.a->instanceId(), ib = p.b->instanceId();
        auto key = std::make_pair(std::min(ia, ib), std::max(ia, ib));
        if (current.count(key) || previous.count(key)) continue;  // inside now, or left this step already
        // Both go out in the same step, and the pair is not stored, so no stay or second exit
        // follows.
        send(p, Phase::Enter);
        send(p, Phase::Exit);
    }
    // Replaced only after all callbacks, since the phases above are decided against the old map.
    previous = std::move(current);
}

}  // namespace vk
