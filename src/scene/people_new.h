#pragma once
// The in-coach passenger filler, on the scene object "PeopleManager" of the
// built-in route ("PeopleManager(Clone)" under "Assets_Parent" on a
// downloaded one). The spawning hands it the player's coach to fill. So far
// it places nobody; the passengers come with the world of a run.

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class PeopleNew : public Component {
    VK_COMPONENT(PeopleNew)
public:
    static void describe(Fields<PeopleNew>&) {}

    // Fills the coach part (its "Interior" or "Exterior") with passengers.
    void PeopleSpawn(GameObject* coachPart);
    int spawned = 0;  // calls so far
};

// The platform passengers, on the scene object "PeopleManager"; only above
// graphics level 0. No behaviour yet.
class PeopleManager : public Component {
    VK_COMPONENT(PeopleManager)
public:
    static void describe(Fields<PeopleManager>&) {}
};

}  // namespace vk
