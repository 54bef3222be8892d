#pragma once
// The station graph of the route catalogue: one CityClass node per station
// (its object is named after the station) plus junction nodes (stationid -1)
// where a line branches. A junction lists all its neighbours in the same
// order in next_cities and previous_cities, with one route label per link in
// route_id, index-parallel with both; a station's route_id holds the routes
// it lies on.

#include <cstdint>
#include <vector>

#include "content/catalogue.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

enum class States : int32_t { AllStates = 0, Chennai = 1, Mumbai = 2 };

class CityClass : public Component {
    VK_COMPONENT(CityClass)
public:
    static void describe(Fields<CityClass>& f);

    // Written by the neighbour queries on the nodes they return; the AI
    // trains read it as their new sense along the graph (1 next, 0 previous).
    int32_t direction = 0;
    int32_t stationid = 0;  // a StationEnum value; -1 for a junction
    bool isjuction = false;
    std::vector<int32_t> route_id;
    std::vector<Ref<CityClass>> previous_cities;
    std::vector<Ref<CityClass>> next_cities;
    bool isAvailable = false;
    bool isAISpawn = true;
    States State = States::AllStates;

    bool isJunction() const { return stationid == -1; }
};

// The route catalogue info (the built-in template "RouteInfo"): the route
// entries (index = Route value) and the station graph's nodes for the
// registry's queries (also the children of its child "cities").
class Routeinfo : public Component {
    VK_COMPONENT(Routeinfo)
public:
    static void describe(Fields<Routeinfo>& f);
    std::vector<Ref<GameObject>> cities;
    std::vector<Ref<RouteClass>> routeClass;
};

}  // namespace vk

VK_ENUM_NAMES(vk::States, {vk::States::AllStates, "AllStates"}, {vk::States::Chennai, "Chennai"},
              {vk::States::Mumbai, "Mumbai"})
