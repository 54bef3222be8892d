#pragma once
// The world: loaded scenes, objects kept across loads, the frame loop, time,
// random draws, the resource store and the engine services.
//
// Frame order (documented in docs/architecture.md and tested as a table):
//   0. frame-start hooks (input, then widget pointer events)
//   1. start hooks of components that became active since the last start phase
//      (objects instantiated during a frame start here, in the next frame)
//   2. fixed updates and the physics step, as many fixed steps as time owes
//   3. updates
//   4. sequences resumed after frame, seconds and until waits
//   5. late updates
//   6. render (the backend draws; headless does nothing)
//   7. sequences resumed after end-of-frame waits
//   8. deferred destruction (destroy hooks, then the objects go)

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace vk {

class Scheduler;
class ResourceStore;

struct Time {
    float deltaTime = 0;          // scaled; 0 while timeScale is 0
    float unscaledDeltaTime = 0;
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;
};

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Progress of an asynchronous scene load.
class SceneLoad {
public:
    float progress() const { return state_ ? state_->progress : 1.0f; }
    bool done() const { return !state_ || state_->done; }
    bool failed() const { return state_ && state_->failed; }
    const std::string& error() const;
    struct State {
        float progress = 0;
        bool done = false;
        bool failed = false;
        std::string error;
    };
    explicit SceneLoad(std::shared_ptr<State> s = nullptr) : state_(std::move(s)) {}

private:
    std::shared_ptr<State> state_;
};

struct WorldOptions {
    float frameDelta = 1.0f / 60.0f;  // headless fixed delta
    uint64_t seed = 0x5eed;
    std::filesystem::path assetsRoot{};  // empty: VELKIRA_ASSETS, else the source tree's assets/
    std::filesystem::path dataDir{};   // empty: $XDG_DATA_HOME/velkira (or ~/.local/share/velkira)
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that game code runs in; throws NullReferenceError if none.
    static World& current();
    static World* currentOrNull();

    const WorldOptions& options() const { return options_; }
    // Where authored data lives: options().assetsRoot, else $VELKIRA_ASSETS,
    // else the source tree's assets/.
    std::filesystem::path assetsRoot() const;
    // The user data folder: options().dataDir, else $XDG_DATA_HOME/velkira,
    // else ~/.local/share/velkira.
    std::filesystem::path dataDir() const;

    // ---- Objects
    // New active object at the root of the active scene (or under `parent`).
    GameObject& create(std::string name, Transform* parent = nullptr);
    // First active object of that name in the loaded scenes and kept objects.
    GameObject* find(std::string_view name) const;
    std::vector<GameObject*> findAll(std::string_view name) const;
    // Active objects with that tag, in the same order as find.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // First active, enabled component of that type (in hierarchy order).
    template <class T>
    T* findComponent() const {
        T* found = nullptr;
        forEachActive([&](GameObject& g) {
            if (!found)
                for (auto* c : g.getComponents<T>())
                    if (c->enabled()) { found = c; break; }
        });
        return found;
    }
    template <class T>
    std::vector<T*> findComponents() const {
        std::vector<T*> out;
        forEachActive([&](GameObject& g) {
            for (auto* c : g.getComponents<T>())
                if (c->enabled()) out.push_back(c);
        });
        return out;
    }
    void forEachActive(const std::function<void(GameObject&)>& fn) const;

    // Copies an object (a template or a live one): the copy is named with
    // "(Clone)" appended, keeps the original's local pose, and every authored
    // reference that pointed inside the original points at the copy.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // Instantiates a template of the resource store by path; logs and returns
    // nullptr when it does not exist or fails to load.
    GameObject* instantiateTemplate(std::string_view path, Transform* parent = nullptr);

    // Destruction is deferred to the end of the frame (or `delay` seconds).
    void destroy(GameObject& obj, float delay = 0);
    void destroy(Component& c, float delay = 0);
    // Destroys at once; for loaders and tests.
    void destroyImmediate(GameObject& obj);
    // Moves a root object out of its scene so it survives scene loads.
    void keepAcrossLoads(GameObject& obj);

    // ---- Scenes
    // Scene 0 menu, 1 "Trackset0", 2 "TrackSet_Server"; files under assets/scenes/.
    void registerScene(int index, std::string name, std::string file);
    // The registered name of a scene index ("" when none).
    std::string sceneName(int index) const;
    // Loads over the next frames, replacing the current scene when done.
    SceneLoad loadSceneAsync(int index);
    // Replaces the current scene now (by registered name).
    void loadScene(std::string_view name);
    Scene& activeScene();
    const std::vector<std::unique_ptr<GameObject>>& keptObjects() const { return kept_; }

    // ---- Frame loop
    void step();                 // one frame of options().frameDelta
    void step(float realDelta);  // one frame of the given real time
    void runFrames(int frames);
    void runSeconds(float simulatedSeconds);
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    Random& random() { return random_; }
    Scheduler& scheduler() { return *scheduler_; }
    ResourceStore& resources() { return *resources_; }

    // ---- Services (rendering, audio, input, physics, widgets, device, files...)
    template <class S>
    S* service() const {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
    }
    template <class S>
    S& require() const {
        S* s = service<S>();
        if (!s) throw NullReferenceError(std::string("service not installed: ") + typeid(S).name());
        return *s;
    }
    template <class S>
    void setService(std::shared_ptr<S> s) {
        services_[std::type_index(typeid(S))] = std::shared_ptr<void>(s, s.get());
        structureChanged();
    }

    // ---- Cached lookups
    // Changes whenever an answer of the finders (find, findComponents, the
    // services) may have changed: objects or components coming or going,
    // activated, deactivated, enabled, disabled, renamed, retagged or moved
    // in the hierarchy, a service installed. Moving an object does not
    // change it. Per-frame lookups (the main camera) keep their answer
    // against it instead of walking the tree every frame.
    uint64_t structureRevision() const { return revision_; }
    // One T per world, made on first use: where such a lookup keeps its answer.
    template <class T>
    T& lookupCache() const {
        auto& slot = caches_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Hooks the backends use to run their own steps in the frame order.
    // frameStarted is raised when a frame begins, after time has advanced and
    // before the start hooks: input takes the frame's events there, then the
    // widget system delivers pointer events.
    Event<>& frameStarted();
    Event<>& beforeRender();
    Event<>& afterFixedStep();

    // True between the start and the end of step().
    bool inFrame() const;

    // Makes a tree that a loader built (not live) part of the active scene (or
    // of `parent`): its objects become live, creation hooks run for the
    // objects that are active, then enable hooks; start hooks follow at the
    // next start phase.
    GameObject& adopt(std::unique_ptr<GameObject> root, Transform* parent = nullptr);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Scheduler;
    friend class Loader;
    struct Impl;
    // Object model internals (world.cpp).
    void reparent(GameObject& obj, GameObject* parent, bool keepWorldPose);
    std::vector<std::unique_ptr<GameObject>>& containerOf(GameObject& obj);
    void refreshActive(GameObject& obj);
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    void wake(Component& c);
    void syncEnabled(Component& c);
    void goLive(GameObject& root, Scene* scene);
    std::unique_ptr<GameObject> copyTree(const GameObject& original);
    void runCreationHooks(GameObject& root);
    void teardown(GameObject& obj);
    void teardown(Component& c);
    void runDeferredDestruction();
    void runStarts();
    void structureChanged() { ++revision_; }
    void setActiveScene(std::unique_ptr<Scene> scene);
    void replaceScene(std::unique_ptr<Scene> scene, std::vector<std::unique_ptr<GameObject>> roots);
    WorldOptions options_;
    Time time_;
    Random random_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ResourceStore> resources_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<GameObject>> kept_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    uint64_t revision_ = 1;
    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> caches_;
};

// Short forms for game code, on the current world.
inline GameObject* find(std::string_view name) { return World::current().find(name); }
inline void destroy(GameObject& o, float delay = 0) { World::current().destroy(o, delay); }
inline void destroy(Component& c, float delay = 0) { World::current().destroy(c, delay); }
inline const Time& time() { return World::current().time(); }
inline Random& random() { return World::current().random(); }

}  // namespace vk
