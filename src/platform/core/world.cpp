/*
 * Drives a world of game objects: it creates, copies, reparents and destroys them, runs their
 * components' hooks, and advances everything one frame at a time. New trees are first made live
 * and registered in per-hook lists, then woken and enabled; start waits for the next pass over the
 * start queue, and the frame loop then calls the listed components. Destroying marks a tree at
 * once but leaves the hooks and the freeing to the end of the frame. Hooks may change the tree
 * while it is being walked, so the walks hold Ref handles and index loops, and state flags are set
 * before the hook they describe runs.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/scheduler.h"
#include "platform/core/world_impl.h"

namespace vk {

namespace {
World* g_current = nullptr;

// Runs one hook and logs whatever it throws with the component type, hook and object name, so a
// failing hook does not stop the walk that called it.
template <class F>
void guarded(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (...) {
        log::currentException(std::string(c.typeName()) + "." + hook + " on \"" + c.gameObject().name() + "\"");
    }
}

// Lists the tree parents first, in child order. The pointers are raw, so callers that go on to run
// hooks turn them into Ref handles first.
void collect(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (auto& c : g.children()) collect(*c, out);
}

// Bounds the catch-up after a slow frame. A scaled delta of 0.333 s with 0.02 s steps would need
// 16 steps; the loop stops after 8 and the remaining time is dropped.
constexpr int kMaxFixedStepsPerFrame = 8;
// Limits scaled time only. A real delta of 1 s adds 1 s to the unscaled clock but 0.333 s to game
// time at time scale 1.
constexpr float kMaxFrameDelta = 1.0f / 3.0f;
}  // namespace

const std::string& SceneLoad::error() const {
    // The result is a reference, so a handle without state needs a string that outlives the call.
    static const std::string none;
    return state_ ? state_->error : none;
}

World::World(WorldOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      scheduler_(std::make_unique<Scheduler>(*this)),
      resources_(std::make_unique<ResourceStore>(*this)),
      impl_(std::make_unique<Impl>()) {
    time_.fixedDeltaTime = 0.02f;
    impl_->scene = std::make_unique<Scene>("", -1);
    registerScene(0, "menu", "scenes/menu.json");
    registerScene(1, "Trackset0", "scenes/Trackset0.json");
    registerScene(2, "TrackSet_Server", "scenes/TrackSet_Server.json");
    // The world built last becomes the current one, even if another is still alive.
    g_current = this;
}

World::~World() {
    impl_->tearingDown = true;
    World* previous = g_current;
    g_current = this;  // destroy hooks may still reach the world
    // Loads and queued scene replacements go first, so neither can bring in new objects during the
    // teardown.
    impl_->loads.clear();
    impl_->swaps.clear();
    // Everything live goes with its hooks; repeat while hooks create more.
    for (int round = 0; round < 8; ++round) {
        // Hooks may add objects to either list, so a round that found something is followed by
        // another look at both. Eight rounds bound hooks that keep creating.
        bool any = false;
        while (!impl_->scene->roots_.empty()) {
            teardown(*impl_->scene->roots_.back());
            any = true;
        }
        while (!kept_.empty()) {
            teardown(*kept_.back());
            any = true;
        }
        if (!any) break;
    }
    // Released after the objects, because onDisable and onDestroy hooks may still use resources,
    // sequences and services.
    resources_.reset();
    scheduler_.reset();
    services_.clear();
    // Another world that was current before stays current; if it was this one, there is none
    // afterwards.
    g_current = previous == this ? nullptr : previous;
}

World& World::current() {
    if (!g_current) throw NullReferenceError("no world is running");
    return *g_current;
}
World* World::currentOrNull() { return g_current; }

std::filesystem::path World::assetsRoot() const {
    // The first match wins: the option, then a non-empty environment variable, then the folder
    // compiled in, or "assets" relative to the working directory.
    if (!options_.assetsRoot.empty()) return options_.assetsRoot;
    if (const char* env = std::getenv("VELKIRA_ASSETS"); env && *env) return env;
#ifdef VELKIRA_SOURCE_ASSETS
    return VELKIRA_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

std::filesystem::path World::dataDir() const { return userDataFolder(options_.dataDir); }

bool World::inFrame() const { return impl_->inFrame; }
Event<>& World::frameStarted() { return impl_->frameStarted; }
Event<>& World::beforeRender() { return impl_->beforeRender; }
Event<>& World::afterFixedStep() { return impl_->afterFixedStep; }
Scene& World::activeScene() { return *impl_->scene; }

// ---- Live components and hooks

void World::registerComponent(Component& c) {
    if (c.registered_) return;
    c.registered_ = true;
    structureChanged();
    const unsigned hooks = c.frameHooks();
    for (unsigned h = 0; h < kFrameHookCount; ++h)
        if (hooks & (1u << h)) {
            // Remembering the index lets unregisterComponent clear the entry without searching the
            // list.
            c.hookSlots_[h] = impl_->hooked[h].size();
            impl_->hooked[h].push_back(&c);
        }
}

void World::unregisterComponent(Component& c) {
    if (!c.registered_) return;
    structureChanged();
    for (unsigned h = 0; h < kFrameHookCount; ++h) {
        auto& list = impl_->hooked[h];
        size_t slot = c.hookSlots_[h];
        if (slot < list.size() && list[slot] == &c) {
            // The entry is emptied, not erased: step may be walking this list by index, and
            // erasing would shift the slots stored in other components. runDeferredDestruction
            // closes the holes later.
            list[slot] = nullptr;
            ++impl_->holes[h];
        }
        c.hookSlots_[h] = SIZE_MAX;
    }
    c.registered_ = false;
}

void World::wake(Component& c) {
    GameObject* g = c.owner_;
    if (c.awoken_ || !g || !g->live_ || !g->activeInHierarchy_ || c.dying_) return;
    // Set before the call, so a hook that leads back here does not run awake twice. A component
    // whose awake throws still counts as awoken and gets its onDestroy.
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
}

void World::syncEnabled(Component& c) {
    GameObject* g = c.owner_;
    // Compares the state the component should be in with the last enable hook it was given, so
    // repeated calls do nothing and onEnable and onDisable alternate. A dying component should not
    // be enabled, which is how teardown gets its onDisable.
    bool should = c.enabled_ && c.awoken_ && g && g->live_ && g->activeInHierarchy_ && !c.dying_;
    if (should && !c.enableCalled_) {
        c.enableCalled_ = true;
        // Switching a component off and on before its first start must not queue it twice.
        // runStarts clears startQueued_, so one that was skipped while inactive is queued again by
        // its next onEnable.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            impl_->startQueue.emplace_back(&c);
        }
        guarded(c, "onEnable", [&] { c.onEnable(); });
        // Services track what is enabled from these hooks (the render
        // service's cameras), so cached lookups start again after them.
        structureChanged();
    } else if (!should && c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
        structureChanged();
    }
}

// Makes a tree part of the world without running any hook. The walk goes from parent to child
// because each object's activity depends on its parent's result: an object with activeSelf_ set
// under an inactive parent ends up inactive.
void World::goLive(GameObject& g, Scene* scene) {
    structureChanged();
    g.live_ = true;
    g.scene_ = scene;
    g.activeInHierarchy_ = g.activeSelf_ && (!g.parent_ || g.parent_->activeInHierarchy_);
    for (auto& c : g.components_) registerComponent(*c);
    for (auto& ch : g.children_) goLive(*ch, scene);
}

void World::runCreationHooks(GameObject& root) {
    std::vector<Ref<GameObject>> objs;
    std::vector<GameObject*> raw;
    collect(root, raw);
    // A hook may destroy objects further down the list; their handles then give null and are
    // passed over.
    for (auto* g : raw) objs.emplace_back(g);
    // Every creation hook of the tree first, so enable hooks can rely on their neighbours being set up.
    for (auto& r : objs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) wake(*g->components_[i]);
    for (auto& r : objs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) syncEnabled(*g->components_[i]);
}

void World::refreshActive(GameObject& obj) {
    std::vector<Ref<GameObject>> on, off;
    auto walk = [&](auto& self, GameObject& g) -> void {
        bool now = g.live_ && g.activeSelf_ && (!g.parent_ || g.parent_->activeInHierarchy_);
        if (now != g.activeInHierarchy_) {
            // Written before the children are visited, since they read it. Hooks wait until the
            // whole tree has its new flags, so none of them sees a half-updated hierarchy.
            g.activeInHierarchy_ = now;
            (now ? on : off).emplace_back(&g);
        }
        for (auto& ch : g.children_) self(self, *ch);
    };
    walk(walk, obj);
    if (!on.empty() || !off.empty()) structureChanged();
    for (auto& r : on)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) wake(*g->components_[i]);
    for (auto& r : on)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) syncEnabled(*g->components_[i]);
    for (auto& r : off)
        if (GameObject* g = r.get()) {
            // onDisable runs while the sequences still exist. Activity is then read again, because
            // a hook may have switched the object back on, and in that case its sequences go on.
            for (size_t i = 0; i < g->components_.size(); ++i) syncEnabled(*g->components_[i]);
            // Sequences end with their object's activity (not with the component's enabled flag).
            if (!g->activeInHierarchy_)
                for (size_t i = 0; i < g->components_.size(); ++i) g->components_[i]->stopAllSequences();
        }
}

// ---- Containers and hierarchy

std::vector<std::unique_ptr<GameObject>>& World::containerOf(GameObject& obj) {
    // The owning list follows from the object's links: the parent's children, the scene's roots,
    // or the kept list when a live root has no scene.
    if (obj.parent_) return obj.parent_->children_;
    if (!obj.live_) {
        // A template root is owned by no list of the world, so the caller gets an empty one in
        // which take finds nothing. It is shared between calls and therefore cleared each time.
        static std::vector<std::unique_ptr<GameObject>> none;
        none.clear();
        return none;
    }
    return obj.scene_ ? obj.scene_->roots_ : kept_;
}

namespace {
// Moves ownership out of the list and keeps the order of the rest. Gives null if the object is not
// in it.
std::unique_ptr<GameObject> take(std::vector<std::unique_ptr<GameObject>>& list, GameObject& g) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &g; });
    if (it == list.end()) return nullptr;
    auto own = std::move(*it);
    list.erase(it);
    return own;
}
}  // namespace

void World::reparent(GameObject& obj, GameObject* parent, bool keepWorldPose) {
    if (parent == obj.parent_) return;
    // Each parent owns its children, so a move below itself would cut the tree loose in a cycle.
    if (parent && parent->transform_.isChildOf(obj.transform_)) {
        log::error("cannot move \"" + obj.name_ + "\" under itself or one of its children");
        return;
    }
    if (!obj.live_ || (parent && !parent->live_)) {
        log::error("cannot move \"" + obj.name_ + "\": templates and objects being loaded cannot be reparented");
        return;
    }
    // The world pose must be read before the parent link changes, as it depends on the old parent.
    Vec3 pos = obj.transform_.position();
    Quat rot = obj.transform_.rotation();
    Vec3 scl = obj.transform_.lossyScale();
    // A missing scene marks a kept object. A child detached from a kept tree therefore becomes a
    // kept root and still survives scene loads, while others return to their scene's roots.
    bool wasKept = !obj.scene_;
    auto own = take(containerOf(obj), obj);
    if (!own) return;
    Scene* scene = nullptr;
    if (parent) {
        obj.parent_ = parent;
        scene = parent->scene_;
        parent->children_.push_back(std::move(own));
    } else {
        obj.parent_ = nullptr;
        scene = wasKept ? nullptr : obj.scene_;
        (scene ? scene->roots_ : kept_).push_back(std::move(own));
    }
    auto assign = [&](auto& self, GameObject& g) -> void {
        g.scene_ = scene;
        for (auto& ch : g.children_) self(self, *ch);
    };
    assign(assign, obj);
    structureChanged();
    obj.transform_.touch();
    if (keepWorldPose) {
        obj.transform_.setPosition(pos);
        obj.transform_.setRotation(rot);
        Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3::one();
        // Local scale is world scale divided by the parent's: 6 under a parent of 3 gives 2. An
        // axis on which the parent's scale is nearly zero gets 0 instead of infinity.
        auto d = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
        obj.transform_.setLocalScale({d(scl.x, ps.x), d(scl.y, ps.y), d(scl.z, ps.z)});
    }
    // The new parent may differ in activity, so enable and disable hooks can run here. It comes
    // last so that they see the final place and pose.
    refreshActive(obj);
}

// ---- Creation and finding

GameObject& World::create(std::string name, Transform* parent) {
    auto own = std::make_unique<GameObject>(std::move(name), *this);
    GameObject& g = *own;
    if (parent) {
        GameObject& p = parent->gameObject();
        g.parent_ = &p;
        p.children_.push_back(std::move(own));
        // Under a parent that is not live, the new object stays out of the world too; goLive
        // reaches it when that parent's tree is adopted.
        if (p.live_) goLive(g, p.scene_);
    } else {
        impl_->scene->roots_.push_back(std::move(own));
        goLive(g, impl_->scene.get());
    }
    return g;
}

GameObject& World::adopt(std::unique_ptr<GameObject> root, Transform* parent) {
    GameObject& g = *root;
    Scene* scene = impl_->scene.get();
    // Only a live parent is used. With none, or with a template as parent, the tree becomes a root
    // of the active scene.
    if (parent && parent->gameObject().live_) {
        GameObject& p = parent->gameObject();
        g.parent_ = &p;
        scene = p.scene_;
        p.children_.push_back(std::move(root));
    } else {
        g.parent_ = nullptr;
        impl_->scene->roots_.push_back(std::move(root));
    }
    // The tree is linked and registered before its hooks run, so awake can already find it and its
    // neighbours.
    goLive(g, scene);
    runCreationHooks(g);
    return g;
}

// Visits parents before children and scene roots before kept ones. An inactive or pending object
// hides its whole subtree. The walk cannot be stopped early, so single-result searches ignore
// matches after the first.
void World::forEachActive(const std::function<void(GameObject&)>& fn) const {
    auto walk = [&](auto& self, GameObject& g) -> void {
        if (!g.activeInHierarchy_ || g.pendingDestroy_) return;
        fn(g);
        for (size_t i = 0; i < g.children_.size(); ++i) self(self, *g.children_[i]);
    };
    for (size_t i = 0; i < impl_->scene->roots_.size(); ++i) walk(walk, *impl_->scene->roots_[i]);
    for (size_t i = 0; i < kept_.size(); ++i) walk(walk, *kept_[i]);
}

GameObject* World::find(std::string_view name) const {
    size_t slash = name.find('/');
    // For "Car/Wheel" the head is "Car" and the path "Wheel". Each active object named "Car" is
    // tried until one has a usable child at that path. Without a slash the head is the whole name.
    std::string_view head = name.substr(0, slash);
    GameObject* found = nullptr;
    forEachActive([&](GameObject& g) {
        if (found || g.name_ != head) return;
        if (slash == std::string_view::npos) {
            found = &g;
            return;
        }
        GameObject* t = g.findPath(name.substr(slash + 1));
        // The path lookup goes past the walk's own filter, so activity and pending destruction are
        // checked again for its result.
        if (t && t->activeInHierarchy_ && !t->pendingDestroy_) found = t;
    });
    return found;
}

std::vector<GameObject*> World::findAll(std::string_view name) const {
    std::vector<GameObject*> out;
    forEachActive([&](GameObject& g) {
        if (g.name_ == name) out.push_back(&g);
    });
    return out;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachActive([&](GameObject& g) {
        if (!found && g.tag_ == tag) found = &g;
    });
    return found;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachActive([&](GameObject& g) {
        if (g.tag_ == tag) out.push_back(&g);
    });
    return out;
}

// ---- Instantiation

namespace {
// Links originals to their copies. The map redirects references inside the tree; the list gives
// the pairs whose fields are still to be copied.
struct CloneMap {
    std::unordered_map<Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> components;
};

// Copies this one object with its tag, layer and local pose and notes it in the map. Components,
// children and the active flag are filled in by copyTree.
std::unique_ptr<GameObject> cloneTree(const GameObject& src, World& world, CloneMap& m) {
    auto g = std::make_unique<GameObject>(src.name(), world);
    g->setTag(src.tag());
    g->setLayer(src.layer());
    g->transform().setLocalPosition(src.transform().localPosition());
    g->transform().setLocalRotation(src.transform().localRotation());
    g->transform().setLocalScale(src.transform().localScale());
    m.map[const_cast<GameObject*>(&src)] = g.get();
    return g;
}
}  // namespace

// Works in two passes: first all objects and components are made, then the fields are copied. A
// field may refer to something further down the tree, which has no copy until the first pass is
// over. The result is not live and has run no hooks.
std::unique_ptr<GameObject> World::copyTree(const GameObject& original) {
    CloneMap m;
    auto build = [&](auto& self, const GameObject& src) -> std::unique_ptr<GameObject> {
        auto g = cloneTree(src, *this, m);
        g->activeSelf_ = src.activeSelf_;
        for (auto& c : src.components_) {
            if (c->dying_) continue;
            const ComponentInfo* info = ComponentRegistry::global().find(c->typeName());
            if (!info) {
                log::error(std::string("cannot copy component ") + c->typeName() + " of \"" + src.name_ +
                           "\": the type is not registered");
                continue;
            }
            auto nc = info->make();
            nc->enabled_ = c->enabled_;
            nc->owner_ = g.get();
            m.map[c.get()] = nc.get();
            m.components.emplace_back(c.get(), nc.get());
            g->components_.push_back(std::move(nc));
        }
        for (auto& ch : src.children_) {
            if (ch->dying_) continue;
            auto cc = self(self, *ch);
            cc->parent_ = g.get();
            g->children_.push_back(std::move(cc));
        }
        return g;
    };
    auto root = build(build, original);
    // Only the root is renamed: "Coin" becomes "Coin(Clone)", and a copy of that copy gets the
    // suffix again. Children keep their names, so paths below the root still work.
    root->name_ += "(Clone)";
    std::function<Object*(Object*)> remap = [&](Object* o) -> Object* {
        if (!o) return nullptr;
        auto it = m.map.find(o);
        // References within the copied tree move to the copies; those to anything outside it stay
        // shared with the original.
        return it == m.map.end() ? o : it->second;
    };
    for (auto& [src, dst] : m.components) {
        const ComponentInfo* info = ComponentRegistry::global().find(src->typeName());
        for (auto& f : info->fields) {
            try {
                // Errors are caught per field, so one that fails is logged and the others are
                // still copied.
                f.copy(*src, *dst, remap);
            } catch (...) {
                log::currentException(std::string("copying ") + info->name + "." + f.name);
            }
        }
    }
    return root;
}

GameObject& World::instantiate(const GameObject& original, Transform* parent) {
    return adopt(copyTree(original), parent);
}

GameObject& World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    // The pose is set before the hooks run, so they see where the copy stands.
    auto root = copyTree(original);
    // The parent is linked only for a moment, so that the world pose is turned into a local one
    // relative to it. adopt makes the real link and adds the copy to the parent's children.
    root->parent_ = parent ? &parent->gameObject() : nullptr;
    root->transform_.setPosition(position);
    root->transform_.setRotation(rotation);
    root->parent_ = nullptr;
    return adopt(std::move(root), parent);
}

GameObject* World::instantiateTemplate(std::string_view path, Transform* parent) {
    const GameObject* proto = resources_->tryGet(path);
    if (!proto) return nullptr;
    return &instantiate(*proto, parent);
}

// ---- Destruction

void World::destroy(GameObject& obj, float delay) {
    if (!obj.live_) {
        log::error("cannot destroy \"" + obj.name_ + "\": templates are not destroyed by game code");
        return;
    }
    // Due times use scaled time: a delay of 2 at time 10 falls due at 12, and does not get nearer
    // while the time scale is 0. Until then the object works as usual.
    if (delay > 0) {
        impl_->delayed.push_back({Ref<GameObject>(&obj), {}, time_.time + delay});
        return;
    }
    if (obj.pendingDestroy_) return;
    // From now on the tree is not found and gets no more updates; its hooks run at the frame's end.
    std::vector<GameObject*> tree;
    collect(obj, tree);
    // The whole tree is marked, but only its root is queued, because teardown takes the
    // descendants with it.
    for (auto* g : tree) g->pendingDestroy_ = true;
    structureChanged();
    impl_->pending.push_back({Ref<GameObject>(&obj), {}, 0});
}

void World::destroy(Component& c, float delay) {
    if (!c.owner_ || !c.owner_->live_) {
        log::error(std::string("cannot destroy a component of a template (") + c.typeName() + ")");
        return;
    }
    if (delay > 0) {
        impl_->delayed.push_back({{}, Ref<Component>(&c), time_.time + delay});
        return;
    }
    if (c.pendingDestroy_) return;
    c.pendingDestroy_ = true;
    structureChanged();
    impl_->pending.push_back({{}, Ref<Component>(&c), 0});
}

// Runs the hooks and frees the tree before returning, so the caller must not use the object, its
// children or its components afterwards.
void World::destroyImmediate(GameObject& obj) {
    if (!obj.live_) {
        log::error("cannot destroy \"" + obj.name_ + "\": templates are not destroyed by game code");
        return;
    }
    teardown(obj);
}

// Ends a tree in separate passes: disable everything, stop sequences and run onDestroy, mark and
// unregister, then free. Each pass covers the whole tree before the next, so an onDestroy hook can
// still reach neighbours whose own onDestroy has already run.
void World::teardown(GameObject& root) {
    if (root.dying_) return;
    structureChanged();
    std::vector<GameObject*> raw;
    collect(root, raw);
    std::vector<Ref<GameObject>> objs;
    for (auto* g : raw) {
        // A hook of a child already being torn down can destroy its parent; that child's hooks
        // must not run a second time.
        if (g->dying_) continue;
        g->dying_ = true;
        g->pendingDestroy_ = true;
        objs.emplace_back(g);
    }
    for (auto& r : objs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                c.pendingDestroy_ = true;
                c.dying_ = true;
                syncEnabled(c);  // onDisable for those that were enabled
            }
    for (auto& r : objs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                c.stopAllSequences();
                // Components that were never awoken, such as those on an object that was inactive
                // all along, get no onDestroy either.
                if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
            }
    for (auto& r : objs)
        if (GameObject* g = r.get()) {
            g->activeInHierarchy_ = false;
            g->markDestroyed();
            for (auto& c : g->components_) {
                c->markDestroyed();
                unregisterComponent(*c);
            }
        }
    // The hooks may have moved the root; take it from wherever it is now.
    auto own = take(containerOf(root), root);
    // Frees the root and, through the ownership of children and components, the entire tree.
    own.reset();
    structureChanged();
}

// The same order as for a tree, but for one component; its object and the other components stay.
void World::teardown(Component& c) {
    if (c.dying_) return;
    GameObject* g = c.owner_;
    c.pendingDestroy_ = true;
    c.dying_ = true;
    syncEnabled(c);
    c.stopAllSequences();
    if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    c.markDestroyed();
    unregisterComponent(c);
    auto& list = g->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        auto own = std::move(*it);
        list.erase(it);
    }
}

void World::runDeferredDestruction() {
    auto& delayed = impl_->delayed;
    for (size_t i = 0; i < delayed.size();) {
        if (delayed[i].due <= time_.time) {
            auto p = std::move(delayed[i]);
            // Erasing moves the next entry to this index, so i advances only when an entry is
            // kept. The entry is gone before destroy runs, and its target joins the pending list
            // handled just below.
            delayed.erase(delayed.begin() + static_cast<std::ptrdiff_t>(i));
            if (GameObject* g = p.object.get())
                destroy(*g);
            else if (Component* c = p.component.get())
                destroy(*c);
        } else {
            ++i;
        }
    }
    for (int round = 0; round < 16 && !impl_->pending.empty(); ++round) {
        // Hooks can queue more destruction, so each round works on a batch of its own. Whatever is
        // left after 16 rounds waits for the next call.
        auto batch = std::move(impl_->pending);
        impl_->pending.clear();
        for (auto& p : batch) {
            if (Component* c = p.component.get()) teardown(*c);
            if (GameObject* g = p.object.get()) teardown(*g);
        }
    }
    for (unsigned h = 0; h < kFrameHookCount; ++h) {
        auto& list = impl_->hooked[h];
        // Closes holes only when there are more than 64 and they exceed a quarter of the list: 200
        // entries need 65 holes, 400 need 101. Smaller numbers cost less to skip over than to
        // compact.
        if (impl_->holes[h] <= 64 || impl_->holes[h] * 4 <= list.size()) continue;
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) {
                // The stored slot must follow the move, or unregisterComponent would no longer
                // find the entry.
                list[i]->hookSlots_[h] = out;
                list[out++] = list[i];
            }
        list.resize(out);
        impl_->holes[h] = 0;
    }
}

void World::keepAcrossLoads(GameObject& obj) {
    // Only roots are held by the kept list, so asking for a child keeps its whole tree.
    GameObject& root = obj.transform_.root().gameObject();
    if (!root.live_) {
        log::error("cannot keep \"" + root.name_ + "\" across loads: it is not in the world");
        return;
    }
    if (!root.scene_) return;
    auto own = take(root.scene_->roots_, root);
    if (!own) return;
    kept_.push_back(std::move(own));
    structureChanged();
    auto assign = [&](auto& self, GameObject& g) -> void {
        g.scene_ = nullptr;
        for (auto& ch : g.children_) self(self, *ch);
    };
    assign(assign, root);
}

// ---- Frame loop

void World::runStarts() {
    // A start hook may enable or create components; they are started in a further pass of the same
    // frame. After 64 passes the rest stay queued for the next one.
    for (int pass = 0; pass < 64 && !impl_->startQueue.empty(); ++pass) {
        auto batch = std::move(impl_->startQueue);
        impl_->startQueue.clear();
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the checks, so a component skipped here for being disabled can be
            // queued again when it is enabled.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled() || c->pendingDestroy_ || c->owner_->pendingDestroy_) continue;
            c->started_ = true;
            guarded(*c, "start", [&] { c->start(); });
        }
    }
}

void World::step() { step(options_.frameDelta); }

void World::step(float realDelta) {
    if (impl_->inFrame) {
        log::error("World::step called from inside a frame; ignored");
        return;
    }
    impl_->inFrame = true;
    World* previous = g_current;
    g_current = this;
    // Written as a negation so that NaN is turned into 0 along with negative values.
    if (!(realDelta >= 0)) realDelta = 0;
    float clamped = std::min(realDelta, kMaxFrameDelta);
    time_.frameCount += 1;
    time_.unscaledDeltaTime = realDelta;
    time_.unscaledTime += realDelta;
    time_.deltaTime = clamped * std::max(time_.timeScale, 0.0f);
    time_.time += time_.deltaTime;

    impl_->advanceLoads(*this);

    // 0. frame-start hooks: input and widget events
    impl_->frameStarted.raise();

    // 1. starts
    runStarts();

    // Components that became live during the phase are not started yet, so
    // stopping at the phase's starting length loses nothing.
    auto each = [&](FrameHook which, const char* hook, auto call) {
        auto& list = impl_->hooked[which];
        size_t n = list.size();
        for (size_t i = 0; i < n && i < list.size(); ++i) {
            Component* c = list[i];
            // Checked at the moment of each call, so a component that an earlier one in this phase
            // disabled or destroyed is skipped at once.
            if (!c || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_ || c->pendingDestroy_ ||
                c->owner_->pendingDestroy_)
                continue;
            try {
                call(*c);
            } catch (...) {
                log::currentException(std::string(c->typeName()) + "." + hook + " on \"" + c->owner_->name_ + "\"");
            }
        }
    };

    // 2. fixed steps and the physics hook
    if (time_.fixedDeltaTime > 0) {
        // Time that does not fill a step carries over: 0.05 s with steps of 0.02 s runs two and
        // leaves 0.01 s for the next frame.
        impl_->fixedAccumulator += time_.deltaTime;
        int steps = 0;
        // The small tolerance lets a step run when rounding leaves the sum just short of it.
        while (impl_->fixedAccumulator + 1e-7 >= time_.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
            each(kFixedUpdateHook, "fixedUpdate", [](Component& c) { c.fixedUpdate(); });
            impl_->afterFixedStep.raise();
            impl_->fixedAccumulator -= time_.fixedDeltaTime;
            ++steps;
        }
        // More than a full step is left only when the step limit was hit. Dropping it keeps one
        // slow frame from burdening the following ones.
        if (impl_->fixedAccumulator > time_.fixedDeltaTime) impl_->fixedAccumulator = 0;
        // The tolerance above can leave the sum slightly below zero.
        if (impl_->fixedAccumulator < 0) impl_->fixedAccumulator = 0;
    }

    // 3. updates
    each(kUpdateHook, "update", [](Component& c) { c.update(); });
    // 4. frame, seconds and until waits
    scheduler_->resumeAfterUpdates();
    // 5. late updates
    each(kLateUpdateHook, "lateUpdate", [](Component& c) { c.lateUpdate(); });
    // 6. render
    impl_->beforeRender.raise();
    // 7. end-of-frame waits
    scheduler_->resumeEndOfFrame();
    // 8. deferred destruction, then scene replacements asked for during the frame
    runDeferredDestruction();
    // Cleared before the scene replacements, so inFrame() already reports false to code they run.
    impl_->inFrame = false;
    while (!impl_->swaps.empty()) {
        auto swap = std::move(impl_->swaps.front());
        // Taken off the queue before it runs, because a replacement may queue another, which this
        // loop then also handles.
        impl_->swaps.erase(impl_->swaps.begin());
        replaceScene(std::move(swap.scene), std::move(swap.roots));
        if (swap.progress) {
            // Reported only once the new scene is in place, so whoever watches the load does not
            // see it done too early.
            swap.progress->progress = 1;
            swap.progress->done = true;
        }
    }
    g_current = previous ? previous : this;
}

void World::runFrames(int frames) {
    for (int i = 0; i < frames; ++i) step();
}

void World::runSeconds(float simulatedSeconds) {
    // Without a positive frame time the clock would not advance and the loop below would not end.
    if (options_.frameDelta <= 0) return;
    // Measured in unscaled time, so a time scale of 0 does not stall the loop. One second at 0.02
    // s a frame makes 50 frames.
    double target = time_.unscaledTime + simulatedSeconds;
    // A tolerance keeps float steps from adding a frame for rounding alone.
    while (time_.unscaledTime + options_.frameDelta * 1e-3 < target) step();
}

}  // namespace vk
