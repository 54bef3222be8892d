#pragma once
// A world with physics installed and a helper that places box colliders,
// shared by the physics tests.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "platform/media/physics.h"

namespace vk::test {

struct PhysicsFixture : ::testing::Test {
    World world;
    Physics* physics = nullptr;
    void SetUp() override { physics = &Physics::install(world); }

    BoxCollider& box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, bool trigger = false) {
        auto& g = world.create(name);
        g.transform().setPosition(pos);
        auto& c = g.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    // Runs whole fixed steps (the frame delta is smaller than the step).
    void runSeconds(float s) { world.runSeconds(s); }
};

}  // namespace vk::test
