/*
 * Keeps a path's item list and its PathInfo list matched index by index while entries are added,
 * copied or dropped, and keeps the train names of a candidate's score free of repeats.
 */
#include "track/path_records.h"

#include <algorithm>

#include "track/track_item.h"

namespace vk {

void PathDetails::makeDisticnt() {
    std::vector<std::string> out;
    out.reserve(trains.size());
    for (auto& t : trains)
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    trains = std::move(out);
}

void PathDetails::AddTrain(const std::string& train) {
    trains.push_back(train);
    makeDisticnt();
}

void PathType::Add(TrackItem* item, Direction d) {
    path.emplace_back(item);
    directions.push_back(std::make_shared<PathInfo>(d));
}

PathPtr PathType::Clone(const PathType& p1) {
    auto out = std::make_shared<PathType>();
    out->path = p1.path;
    out->directions = p1.directions;
    return out;
}

// Compacts both lists in place: r reads every entry, w marks the next slot to keep. With A,
// vehicle, B, entry B moves from 2 to 1 and both lists shrink to 2. A reference that reads null is
// kept. Both lists must have equal length on entry.
void PathType::removeTrains() {
    size_t w = 0;
    for (size_t r = 0; r < path.size(); ++r) {
        TrackItem* it = path[r].get();
        if (it && it->isVehicle()) continue;
        if (w != r) {
            path[w] = path[r];
            directions[w] = directions[r];
        }
        ++w;
    }
    path.resize(w);
    directions.resize(w);
}

void PathType::removeAt(size_t index) {
    if (index >= path.size()) return;
    path.erase(path.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < directions.size()) directions.erase(directions.begin() + static_cast<std::ptrdiff_t>(index));
}

int PathType::indexOf(const TrackItem* item) const {
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i].get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace vk
