/*
 * Finds the container above the given train object, gathers the active components below it, stops
 * whatever drives them and then hands each mesh object to the physics. The key check passes null,
 * which CrashEffect resolves to the player's train. All the lists are filled before anything is
 * changed, so the later steps work on the train as it stood when the crash began.
 */
#include "trains/crash_manager.h"

#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/core/world.h"
#include "scene/game.h"
#include "track/spline_walker_distance.h"
#include "track/track_item.h"
#include "trains/compartment_controller.h"
#include "trains/train_controller.h"

namespace vk {

namespace {
// Collects active and enabled components only, so a hidden mesh gets no body and stays out of the
// crash.
template <class T>
std::vector<T*> activeIn(GameObject& root) {
    std::vector<T*> out;
    for (T* c : root.getComponentsInChildren<T>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}
}  // namespace

void CrashManager::update() {
    Input* input = world().service<Input>();
    if (input && input->keyPressed(Key::C)) CrashEffect(nullptr);
}

void CrashManager::CrashEffect(GameObject* go) {
    if (!go) go = Game::player.get();
    if (!go) {
        log::info("crash: no player's train yet");
        return;
    }
    Transform* parent = go->transform().parent();
    if (!parent) {
        log::info("crash: the train has no container: " + go->name());
        return;
    }
    GameObject& root = parent->gameObject();

    auto renderers = activeIn<MeshRenderer>(root);
    auto walkers = activeIn<SplineWalkerDistance>(root);
    auto items = activeIn<TrackItem>(root);
    auto trains = activeIn<TrainController>(root);
    auto coaches = activeIn<CompartmentController>(root);
    auto bodies = activeIn<Rigidbody>(root);

    // The list predates the bodies added below, so only the train's earlier bodies are destroyed.
    for (Rigidbody* b : bodies) world().destroy(*b);
    // Drive and MyUpdate return at once on a disabled point, so calls from the train mover no
    // longer move the coaches.
    for (auto* c : coaches) c->setEnabled(false);
    for (auto* t : trains) t->setEnabled(false);
    for (auto* i : items) i->setEnabled(false);
    for (auto* w : walkers) w->setEnabled(false);

    Random& random = world().random();
    for (MeshRenderer* r : renderers) {
        GameObject& part = r->gameObject();
        part.addComponent<BoxCollider>();
        auto& body = part.addComponent<Rigidbody>();
        body.addForce(kUpForce * Vec3::up());
        // One draw serves both the push and the spin of a part, so the two share a vector.
        Vec3 side = random.range(1, 3) == 1 ? Vec3::right() : Vec3::left();
        body.addForce(kSideForce * side);
        body.addTorque(kSideTorque * side);
    }
}

VK_REGISTER_COMPONENT(CrashManager)

}  // namespace vk
