/*
 * Binds the members of CityClass and Routeinfo to their data keys and registers both types as
 * components.
 */
#include "content/city_class.h"

namespace vk {

// Each key string is the name the field has in data, so spellings such as "isjuction" must change
// together with the data.
void CityClass::describe(Fields<CityClass>& f) {
    f.field("direction", &CityClass::direction)
        .field("stationid", &CityClass::stationid)
        .field("isjuction", &CityClass::isjuction)
        .field("route_id", &CityClass::route_id)
        .field("previous_cities", &CityClass::previous_cities)
        .field("next_cities", &CityClass::next_cities)
        .field("isAvailable", &CityClass::isAvailable)
        .field("isAISpawn", &CityClass::isAISpawn)
        .field("State", &CityClass::State);
}

void Routeinfo::describe(Fields<Routeinfo>& f) {
    f.field("cities", &Routeinfo::cities).field("routeClass", &Routeinfo::routeClass);
}

VK_REGISTER_COMPONENT(CityClass)
VK_REGISTER_COMPONENT(Routeinfo)

}  // namespace vk
