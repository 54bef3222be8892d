#pragma once
// The two searches of the station graph that the station screen and play-now
// run to choose a journey: the stations reachable from an origin, and the
// path walk from an origin to a destination across junction nodes. One
// implementation serves both screens (each names its path record after
// itself).
//
// The walks rely on two properties of the graph: a junction's neighbours
// are all stations, and no walk comes back to a node it has passed in the
// same sense. The graph arrives with downloaded bundles, so both are
// checked as the searches go: a graph breaking either is refused with a
// StationGraphError naming the node, never looped on. Both searches keep
// their own stacks, so a long line cannot exhaust the call stack.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/city_class.h"

namespace vk {

// One journey: the ordered station nodes from the origin to the destination.
// Copies share the nodes, never the list.
struct StationPath {
    std::vector<CityClass*> cities;
};
// The station screen's and play-now's path records.
using RouteInfoMenu = StationPath;
using RouteInfoMainMenu = StationPath;

class StationGraphError : public std::runtime_error {
public:
    StationGraphError(std::string node, const std::string& why);
    const std::string& node() const { return node_; }

private:
    std::string node_;
};

// Walks that a single search may start before it gives up on the graph
// (each junction passed starts one per departing branch); far beyond what
// an authored network of a few junctions needs.
inline constexpr size_t kMaxStationWalks = 1u << 16;

// Appends to `toRoutes` every station reachable from `root` through any
// chain of neighbours and junctions, in discovery order: for each node its
// next_cities, then its previous_cities, depth first. A node already in the
// list is not entered again; junctions are never listed. The origin is
// listed too once a neighbour leads back to it (callers remove it).
void Traverse(CityClass& root, std::vector<CityClass*>& toRoutes);

// Walks from `root` in `direction` (1 forward along next_cities, any other
// value backward) and appends to `paths` every path, `path` followed by the
// nodes walked, that reaches `dest`, in the order they are found. The walk
// goes on past the destination; at a junction it branches into every other
// neighbour with the sense the route labels give.
void TraverseTravelCity(CityClass& root, CityClass& dest, int direction, const StationPath& path,
                        std::vector<StationPath>& paths);

// The driver both screens run: clears `paths`, walks forward from the
// origin and, when that finds nothing, backward. The journey is paths[0]
// (empty when neither walk reaches the destination).
void searchStationPath(CityClass& origin, CityClass& dest, std::vector<StationPath>& paths);

// The new walking sense after a junction, from the arriving and departing
// route labels: 1 exactly when "arriving is 0" and "departing differs from
// arriving" have different truth values.
inline int directionAfterJunction(int arriving, int departing) {
    return ((arriving == 0) != (departing != arriving)) ? 1 : 0;
}

// The reachable set as the screens use it: Traverse from the origin with
// the origin taken out.
std::vector<CityClass*> reachableStations(CityClass& origin);

}  // namespace vk
