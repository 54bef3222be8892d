// The station graph's reachable set and path walk, on explicit stacks and
// checked against the graph's two properties as they go.

#include "menus/station_graph_search.h"

#include <algorithm>
#include <utility>

namespace vk {

namespace {

std::string nodeName(const CityClass& c) { return c.name(); }

CityClass* neighbourAt(const CityClass& owner, const std::vector<Ref<CityClass>>& list, size_t i) {
    CityClass* n = list[i].get();
    if (!n) throw StationGraphError(nodeName(owner), "lists a neighbour that does not exist");
    return n;
}

int labelAt(const CityClass& junction, size_t i) {
    if (i >= junction.route_id.size())
        throw StationGraphError(nodeName(junction), "has fewer route labels than neighbours");
    return junction.route_id[i];
}

// One walk of the path search: where it stands, its sense, the path so far
// and the sense in which each node of the path was entered from `own` on
// (the nodes before `own` came with the caller's path).
struct Walk {
    CityClass* root = nullptr;
    int direction = 1;
    StationPath path;
    std::vector<int> senses;
    size_t own = 0;
};

}  // namespace

StationGraphError::StationGraphError(std::string node, const std::string& why)
    : std::runtime_error("station graph node \"" + node + "\" " + why), node_(std::move(node)) {}

void Traverse(CityClass& root, std::vector<CityClass*>& toRoutes) {
    // A frame per node entered: the node and the position among its next,
    // then previous, neighbours that it goes on from.
    struct Frame {
        CityClass* node;
        size_t at;
    };
    std::vector<Frame> stack{{&root, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        CityClass& node = *f.node;
        size_t nNext = node.next_cities.size();
        size_t total = nNext + node.previous_cities.size();
        if (f.at >= total) {
            stack.pop_back();
            continue;
        }
        size_t i = f.at++;
        CityClass* n = i < nNext ? neighbourAt(node, node.next_cities, i)
                                 : neighbourAt(node, node.previous_cities, i - nNext);
        if (std::find(toRoutes.begin(), toRoutes.end(), n) != toRoutes.end()) continue;
        // A junction is entered again each time it is reached; only its
        // station neighbours stop that from going round for ever.
        if (node.isJunction() && n->isJunction())
            throw StationGraphError(nodeName(node), "is a junction linked directly to the junction \"" +
                                                        nodeName(*n) + "\"");
        if (!n->isJunction()) toRoutes.push_back(n);
        stack.push_back({n, 0});  // invalidates f
    }
}

void TraverseTravelCity(CityClass& root, CityClass& dest, int direction, const StationPath& path,
                        std::vector<StationPath>& paths) {
    if (root.isJunction()) throw StationGraphError(nodeName(root), "is a junction: a walk starts at a station");
    std::vector<Walk> stack;
    stack.push_back({&root, direction == 1 ? 1 : 0, path, {}, path.cities.size()});
    size_t walks = 1;
    std::vector<Walk> branches;
    while (!stack.empty()) {
        Walk w = std::move(stack.back());
        stack.pop_back();
        CityClass* node = w.root;
        int sense = w.direction;
        for (;;) {
            // Entering a node again in the same sense repeats this walk for ever.
            for (size_t k = w.own; k < w.path.cities.size(); ++k)
                if (w.path.cities[k] == node && w.senses[k - w.own] == sense)
                    throw StationGraphError(nodeName(*node), "is reached again by a walk that passed it");
            w.path.cities.push_back(node);
            w.senses.push_back(sense);
            if (node == &dest) paths.push_back(w.path);
            const auto& ahead = sense == 1 ? node->next_cities : node->previous_cities;
            if (ahead.empty()) break;
            CityClass* j = neighbourAt(*node, ahead, 0);
            if (!j->isJunction()) {
                node = j;
                continue;
            }
            // The label of the link we arrive by, read in the sense we walk.
            const auto& same = sense == 1 ? j->next_cities : j->previous_cities;
            int arriving = 0;
            for (size_t i = 0; i < same.size(); ++i)
                if (same[i].get() == node) arriving = labelAt(*j, i);
            branches.clear();
            for (size_t i = 0; i < j->next_cities.size(); ++i) {
                CityClass* m = neighbourAt(*j, j->next_cities, i);
                if (m == node) continue;
                if (m->isJunction())
                    throw StationGraphError(nodeName(*j), "is a junction linked directly to the junction \"" +
                                                              nodeName(*m) + "\"");
                if (++walks > kMaxStationWalks)
                    throw StationGraphError(nodeName(root), "starts more walks than the search allows");
                branches.push_back({m, directionAfterJunction(arriving, labelAt(*j, i)), w.path, w.senses, w.own});
            }
            // Depth first as in list order: the first branch (and all it
            // branches into) runs before the second.
            for (auto it = branches.rbegin(); it != branches.rend(); ++it) stack.push_back(std::move(*it));
            break;
        }
    }
}

void searchStationPath(CityClass& origin, CityClass& dest, std::vector<StationPath>& paths) {
    paths.clear();
    TraverseTravelCity(origin, dest, 1, StationPath{}, paths);
    if (paths.empty()) TraverseTravelCity(origin, dest, 0, StationPath{}, paths);
}

std::vector<CityClass*> reachableStations(CityClass& origin) {
    std::vector<CityClass*> out;
    Traverse(origin, out);
    out.erase(std::remove(out.begin(), out.end(), &origin), out.end());
    return out;
}

}  // namespace vk
