#pragma once
// What the station screen and play-now read of the route catalogue: the
// station graph's nodes in child order, a route entry's descriptor by its
// Route value, and whether a downloadable entry's bundle is stored.

#include <string>
#include <vector>

namespace vk {

class AssetBundleClass;
class CityClass;
class Routeinfo;
class StationGraphError;
class World;

// The CityClass of every child of the route info's child "cities", in child
// order (children without one are skipped).
std::vector<CityClass*> stationNodes(const Routeinfo& routeinfo);

// The descriptor of route entry `r` (Routeinfo::routeClass), or nullptr when
// there is no such entry.
AssetBundleClass* routeDescriptor(const Routeinfo& routeinfo, int r);

// The bundle of a downloadable entry is in the local store.
bool isStored(const AssetBundleClass& d);

// A station the player may choose as a start or destination (the depots
// are not): a station node with isjuction set.
bool isSelectable(const CityClass& c);

// The message a refused station graph shows the player.
std::string graphNotice(const StationGraphError& e);

}  // namespace vk
