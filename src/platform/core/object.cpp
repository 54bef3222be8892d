/*
 * Implements the object tree's poses, active state and component handling. Transforms store only
 * local position, rotation and scale; world values are worked out on each call by walking the
 * parent links, and world setters convert into the parent's space before storing. Activation and
 * component changes stay within an object until it is live, after which they are also passed to
 * its World. Sequences run in the world's scheduler, while each component keeps a list of its own
 * so that its destructor can stop them.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scheduler.h"
#include "platform/core/world.h"

namespace vk {

// The range is checked before the write, so a throw leaves the old layer in place.
void GameObject::setLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount)
        throw std::out_of_range("layer " + std::to_string(layer) + " is not between 0 and " +
                                std::to_string(kLayerCount - 1));
    layer_ = layer;
}

// ---- Transform

namespace {
// One counter for every transform, so a stamp taken anywhere is later than
// every change before it (the engine's objects live on one thread).
uint64_t g_poseChanges = 0;
}  // namespace

// Each change to a local pose value must end here, or callers comparing poseStamp would miss it.
void Transform::touch() { stamp_ = ++g_poseChanges; }

// Taking the latest stamp among this object and its ancestors lets a parent move without visiting
// its children. If the child was last stamped 3 and its parent 7, the child reports 7.
uint64_t Transform::poseStamp() const {
    uint64_t s = stamp_;
    for (const GameObject* g = owner_.parent_; g; g = g->parent_) s = std::max(s, g->transform_.stamp_);
    return s;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(const Quat& q) {
    // World rotations are products of these values, so they are kept at unit length; a zero
    // quaternion becomes the identity.
    localRotation_ = q.normalized();
    touch();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    touch();
}

Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

// Applies scale, then rotation, then translation, and repeats in each parent. With position (0, 0,
// 5), no rotation and scale 2, the point (1, 0, 0) becomes (2, 0, 5) in the parent's space.
Vec3 Transform::transformPoint(const Vec3& p) const {
    Vec3 local = localPosition_ + localRotation_ * scale(localScale_, p);
    return owner_.parent_ ? owner_.parent_->transform_.transformPoint(local) : local;
}

namespace {
// An axis scaled to zero has no inverse; 0 is returned there to keep infinities and NaN out of
// poses.
float safeDiv(float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; }
Vec3 divide(const Vec3& a, const Vec3& b) { return {safeDiv(a.x, b.x), safeDiv(a.y, b.y), safeDiv(a.z, b.z)}; }
}  // namespace

// Undoes transformPoint in reverse: the recursion removes the ancestors' maps from the root down,
// then this object's translation, rotation and scale come off in that order.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    Vec3 inParent = owner_.parent_ ? owner_.parent_->transform_.inverseTransformPoint(world) : world;
    return divide(localRotation_.inverse() * (inParent - localPosition_), localScale_);
}

Vec3 Transform::position() const {
    // The object's own rotation and scale do not move its origin, so only the parent's map is
    // applied.
    return owner_.parent_ ? owner_.parent_->transform_.transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = owner_.parent_ ? owner_.parent_->transform_.inverseTransformPoint(p) : p;
    touch();
}

Quat Transform::rotation() const {
    return owner_.parent_ ? (owner_.parent_->transform_.rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(const Quat& q) {
    // World rotation is parent * local, so multiplying by the parent's inverse on the left gives
    // the local part.
    localRotation_ =
        owner_.parent_ ? (owner_.parent_->transform_.rotation().inverse() * q).normalized() : q.normalized();
    touch();
}

Vec3 Transform::lossyScale() const {
    // While every parent scales uniformly, rotations cannot move a parent's
    // stretch onto another of this object's axes: the product is exact.
    bool uniform = true;
    Vec3 product = localScale_;
    for (const GameObject* p = owner_.parent_; p; p = p->parent_) {
        const Vec3& s = p->transform_.localScale_;
        if (s.x != s.y || s.y != s.z) {
            uniform = false;
            break;
        }
        // The three components are equal here, so one stands for all: a local scale of (1, 2, 3)
        // under a parent scaled by 2 gives (2, 4, 6).
        product = product * s.x;
    }
    if (uniform) return product;
    // A rotated child under a non-uniformly scaled parent: measure how far
    // the world map stretches each of this object's own axes (signed, so a
    // mirrored axis stays mirrored).
    Quat world = rotation();
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        Vec3 axis{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
        // The axis is carried up as a direction, leaving out translations, so that only stretch
        // and rotation affect it.
        Vec3 v = localRotation_ * scale(localScale_, axis);
        for (const GameObject* p = owner_.parent_; p; p = p->parent_)
            v = p->transform_.localRotation_ * scale(p->transform_.localScale_, v);
        // Projecting onto the axis as rotation alone would turn it gives the signed stretch;
        // sideways shear is dropped.
        float s = dot(world * axis, v);
        (i == 0 ? out.x : i == 1 ? out.y : out.z) = s;
    }
    return out;
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return rotation().inverse() * d; }

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is left as it was.
    if (dir.lengthSquared() < 1e-12f) return;
    setRotation(lookRotation(dir, up));
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
    // A local delta is turned by the world rotation but not scaled, so its length is the distance
    // moved in world units.
    setPosition(position() + (worldSpace ? delta : transformDirection(delta)));
}

void Transform::rotate(const Vec3& e, bool worldSpace) {
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace)
        setRotation(Quat::euler(e) * rotation());
    else
        setLocalRotation(localRotation_ * Quat::euler(e));
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    owner_.world_.reparent(owner_, parent ? &parent->owner_ : nullptr, keepWorldPose);
}

size_t Transform::childCount() const { return owner_.children_.size(); }

Transform& Transform::child(size_t index) const {
    if (index >= owner_.children_.size()) throw std::out_of_range("child index out of range");
    return owner_.children_[index]->transform_;
}

// Looks at direct children only and returns the first match in sibling order, passing over those
// already waiting to be destroyed.
Transform* Transform::findChild(std::string_view name) const {
    for (auto& c : owner_.children_)
        if (!c->pendingDestroy_ && c->name_ == name) return &c->transform_;
    return nullptr;
}

// Walks one name per slash, so "Arm/Hand" finds the child Arm and then Hand below it. A missing
// part makes t null and ends the walk with null. There is no special meaning for an empty part: it
// is looked up as an empty name.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    size_t pos = 0;
    while (t) {
        size_t slash = path.find('/', pos);
        std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        t = t->findChild(part);
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
    const auto& list = owner_.world_.containerOf(owner_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &owner_) return static_cast<int>(i);
    // An object absent from its container also reports 0, so 0 alone does not prove that it comes
    // first.
    return 0;
}

// The index counts positions after the object has been taken out: moving A to 2 in A, B, C, D
// gives B, C, A, D. Negative values go to the front and large ones to the end.
void Transform::setSiblingIndex(int index) {
    auto& list = owner_.world_.containerOf(owner_);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &owner_; });
    if (it == list.end()) return;
    // Ownership is moved out before the erase; otherwise erasing the entry would destroy this
    // object.
    auto self = std::move(*it);
    list.erase(it);
    size_t i = index < 0 ? 0 : std::min(static_cast<size_t>(index), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::move(self));
    owner_.world_.structureChanged();
}

// The walk starts at the object itself, so a transform counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const GameObject* g = &owner_; g; g = g->parent_)
        if (&g->transform_ == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    GameObject* g = &owner_;
    while (g->parent_) g = g->parent_;
    return g->transform_;
}

// ---- GameObject

GameObject::GameObject(std::string name, World& world) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    markDestroyed();
    // Children go before components, so handles into the subtree are all
    // cleared before any destructor of ours runs.
    children_.clear();
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    // The cached flag is used only for live objects; for others the answer comes from the
    // activeSelf_ flags up the chain.
    if (live_) return activeInHierarchy_;
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::setName(std::string n) {
    name_ = std::move(n);
    world_.structureChanged();
}

void GameObject::setTag(std::string t) {
    tag_ = std::move(t);
    world_.structureChanged();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (live_) world_.refreshActive(*this);
}

// The owner is set and the component stored before the world hears of it, so calls made during
// waking can already reach both. For a live object, registration, waking and the enabled state
// follow in that order; otherwise none of them happens here.
void GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.owner_ = this;
    components_.push_back(std::move(c));
    if (live_) {
        world_.registerComponent(ref);
        world_.wake(ref);
        world_.syncEnabled(ref);
    }
}

// An unknown type name yields null and changes nothing. Otherwise the object owns the component
// and the returned pointer is only a borrowed one.
Component* GameObject::addComponentByName(std::string_view typeName) {
    const ComponentInfo* info = ComponentRegistry::global().find(typeName);
    if (!info) return nullptr;
    auto c = info->make();
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

GameObject* GameObject::findChild(std::string_view name) const {
    Transform* t = transform_.findChild(name);
    return t ? &t->gameObject() : nullptr;
}

GameObject* GameObject::findPath(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->gameObject() : nullptr;
}

void GameObject::propagateActive(bool) { world_.refreshActive(*this); }

// ---- Component

Component::~Component() {
    markDestroyed();
    // Sequences are stopped while the component's members still exist, since the list and its
    // states are needed for it.
    stopAllSequences();
    if (registered_ && owner_) owner_->world_.unregisterComponent(*this);
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Without a live owner only the flag changes, and the world is not told.
    if (owner_ && owner_->live_) {
        owner_->world_.structureChanged();
        owner_->world_.syncEnabled(*this);
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->live_ && owner_->activeInHierarchy_; }

// Refusal logs a warning and returns an empty handle, so callers need not expect an exception. The
// component's own enabled flag is not tested: a disabled component on an active object may still
// start one.
SequenceHandle Component::startSequence(Co co) {
    if (!owner_ || !owner_->live_ || !owner_->activeInHierarchy_ || pendingDestroy_) {
        log::warning(std::string("a sequence of ") + typeName() + " on \"" + (owner_ ? owner_->name_ : "") +
                     "\" was not started: its object is inactive");
        return {};
    }
    return owner_->world_.scheduler().start(*this, std::move(co));
}

void Component::stopSequence(const SequenceHandle& h) {
    // An empty handle, or one whose state has no scheduler, is ignored.
    if (h.state() && h.state()->scheduler) h.state()->scheduler->stop(h.state());
}

void Component::stopAllSequences() {
    if (sequences_.empty()) return;
    // The list is moved aside first, so changes to sequences_ during a stop cannot disturb this
    // loop.
    auto list = std::move(sequences_);
    sequences_.clear();
    for (auto& s : list) {
        // The link back is cut before stopping, so the scheduler no longer finds this component
        // through the state, which matters when the call comes from the destructor.
        s->owner = nullptr;
        s->scheduler->stop(s);
    }
}

}  // namespace vk
