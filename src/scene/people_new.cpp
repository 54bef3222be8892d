/*
 * Counts each request to fill a coach part, whichever part is passed.
 */
#include "scene/people_new.h"

namespace vk {

void PeopleNew::PeopleSpawn(GameObject*) { ++spawned; }

VK_REGISTER_COMPONENT(PeopleNew)
VK_REGISTER_COMPONENT(PeopleManager)

}  // namespace vk
