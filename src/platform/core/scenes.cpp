// Scene table, synchronous and asynchronous scene loads.
#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/core/world_impl.h"

namespace vk {

// The file is held to the same path rules as a template but is later joined to the assets root as
// it stands, so it must include its extension. Registering an index again replaces its entry.
void World::registerScene(int index, std::string name, std::string file) {
    std::string why;
    if (!ResourceStore::validPath(file, &why)) {
        log::error("scene \"" + name + "\" not registered: unsafe file path: " + why);
        return;
    }
    impl_->sceneTable[index] = Impl::SceneEntry{std::move(name), std::move(file)};
}

// An unknown index gives an empty name and no error.
std::string World::sceneName(int index) const {
    auto it = impl_->sceneTable.find(index);
    return it == impl_->sceneTable.end() ? std::string() : it->second.name;
}

// Swaps in a scene that is already fully built. The steps run in a fixed order: tear down the old
// roots, install the new scene, make its objects live, then run the creation and enable hooks. A
// hook can thus already reach the other objects of the new scene.
void World::replaceScene(std::unique_ptr<Scene> scene, std::vector<std::unique_ptr<GameObject>> roots) {
    // Everything of the old scene goes with its hooks; kept objects stay.
    auto& old = impl_->scene->roots_;
    // Takes the first root afresh each time instead of iterating, because teardown changes this
    // list.
    for (int round = 0; round < 8 && !old.empty(); ++round)
        while (!old.empty()) teardown(*old.front());
    // Frees the old scene, and with it the list that old refers to, so old must not be used from
    // here on.
    impl_->scene = std::move(scene);
    std::vector<GameObject*> added;
    for (auto& r : roots) {
        GameObject& g = *r;
        g.parent_ = nullptr;
        impl_->scene->roots_.push_back(std::move(r));
        goLive(g, impl_->scene.get());
        added.push_back(&g);
    }
    // Creation hooks of the whole scene before any enable hook.
    std::vector<Ref<GameObject>> objs;
    // Collects the tree depth first, parents before children. Handles are stored, not pointers,
    // because a hook may destroy an object later in the list; its handle then reads null and it is
    // skipped. The lambda gets itself as an argument, since it cannot name itself.
    auto walk = [&](auto& self, GameObject& g) -> void {
        objs.emplace_back(&g);
        for (auto& ch : g.children_) self(self, *ch);
    };
    for (auto* g : added) walk(walk, *g);
    // Components are visited by index and the size is read again each time, so a hook that adds
    // one does not invalidate the loop.
    for (auto& r : objs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) wake(*g->components_[i]);
    for (auto& r : objs)
        if (GameObject* g = r.get())
            for (size_t i = 0; i < g->components_.size(); ++i) syncEnabled(*g->components_[i]);
}

// Reads and builds the scene before returning. Since this happens before the current scene is
// touched, an unknown name or a bad file is logged and leaves the current scene running.
void World::loadScene(std::string_view name) {
    const Impl::SceneEntry* entry = nullptr;
    int index = -1;
    // The search does not stop at a match, so if two indexes share a name, the last one visited is
    // used.
    for (auto& [i, e] : impl_->sceneTable)
        if (e.name == name) {
            entry = &e;
            index = i;
        }
    if (!entry) {
        log::error("no scene named \"" + std::string(name) + "\"");
        return;
    }
    auto file = assetsRoot() / entry->file;
    std::vector<std::unique_ptr<GameObject>> roots;
    try {
        roots = Loader::readScene(*this, Loader::readFile(file, file.string()), file.string());
    } catch (const LoadError& e) {
        log::error(std::string("scene \"") + std::string(name) + "\" not loaded: " + e.what());
        return;
    }
    auto scene = std::make_unique<Scene>(entry->name, index);
    // During a frame the old scene's code may still be on the call stack, so the swap is queued.
    // The null stands for the load state, as no SceneLoad follows this kind of load.
    if (impl_->inFrame)
        impl_->swaps.push_back({std::move(scene), std::move(roots), nullptr});
    else
        replaceScene(std::move(scene), std::move(roots));
}

// Only queues the load; advanceLoads does the work. The returned handle and the queued entry share
// one state, through which progress and errors are reported.
SceneLoad World::loadSceneAsync(int index) {
    auto state = std::make_shared<SceneLoad::State>();
    auto it = impl_->sceneTable.find(index);
    if (it == impl_->sceneTable.end()) {
        // An unknown index gives a handle that has already finished, so a caller waiting for done
        // does not hang. done alone does not mean success; failed has to be checked too.
        state->failed = true;
        state->done = true;
        state->error = "no scene with index " + std::to_string(index);
        log::error(state->error);
        return SceneLoad(state);
    }
    Impl::AsyncLoad load;
    load.index = index;
    load.state = state;
    impl_->loads.push_back(std::move(load));
    return SceneLoad(state);
}

// One stage per frame: read the file, then build the objects, then swap at
// the end of that frame. Progress stays below 1 until the swap.
void World::Impl::advanceLoads(World& w) {
    // The index moves on only when the entry stays, since erasing one shifts the next into its
    // place.
    for (size_t i = 0; i < loads.size();) {
        AsyncLoad& l = loads[i];
        // Looked up again at each stage, because the table may change between frames. A missing
        // entry throws so that it ends in the same failure handling as a bad file.
        auto entry = sceneTable.find(l.index);
        bool finished = false;
        try {
            if (entry == sceneTable.end()) throw LoadError("scene " + std::to_string(l.index), "", "not registered");
            auto file = w.assetsRoot() / entry->second.file;
            // A load queued before frame 1 reads its text in frame 1 (0.3), builds its objects in
            // frame 2 (0.9) and queues its swap in frame 3.
            if (l.stage == 0) {
                l.text = Loader::readFile(file, file.string());
                l.state->progress = 0.3f;
                l.stage = 1;
            } else if (l.stage == 1) {
                l.roots = Loader::readScene(w, l.text, file.string());
                l.text.clear();
                l.scene = std::make_unique<Scene>(entry->second.name, l.index);
                l.state->progress = 0.9f;
                l.stage = 2;
            } else {
                // The state travels with the swap and is not marked done here, because the new
                // scene is not in place yet.
                swaps.push_back({std::move(l.scene), std::move(l.roots), l.state});
                finished = true;
            }
        } catch (const LoadError& e) {
            l.state->failed = true;
            l.state->done = true;
            l.state->error = e.what();
            log::error(std::string("scene not loaded: ") + e.what());
            finished = true;
        }
        if (finished)
            loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

}  // namespace vk
