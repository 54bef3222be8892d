// The checks a route's network must pass. The walks follow the rules the
// game's platform walk and path search use (first platform facing the
// direction ends a branch, an opposing signal or a track end cuts it, a switch
// is crossed only from an end that admits the direction, a swapped switch
// reverses it), but remember what they crossed, so a faulty network is
// reported instead of walked forever.

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "track/route/route.h"

namespace vk::route {

namespace {

// Names for the messages below; any kind without a case of its own reads as "vehicle".
const char* kindName(TrackItemType k) {
    switch (k) {
        case TrackItemType::trackchange: return "switch end";
        case TrackItemType::speedlimit: return "speed board";
        case TrackItemType::station: return "platform";
        case TrackItemType::Signal: return "signal";
        default: return "vehicle";
    }
}

// One fixed decimal for messages. The checks compare the raw doubles, so a gap of 14.96 is
// reported as too small although it prints as 15.0.
std::string fmt(double v) {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(1);
    o << v;
    return o.str();
}

// Step through a list sorted by distance: +1 forward, -1 backward, 0 for anything else. Callers
// must treat 0 as "cannot walk", since a loop stepping by 0 would not end.
int dirSign(Direction d) { return d == Direction::forward ? 1 : d == Direction::backward ? -1 : 0; }

bool passenger(const NetItem& it) {
    return it.platformType == PlatformType::passenger || it.platformType == PlatformType::both;
}

// State of one search. `crossed` and `found` build up over the whole recursion, so each query
// needs a fresh Walker. It keeps a reference to the network, which must outlive it and must not be
// re-indexed meanwhile.
struct Walker {
    const Network& n;
    std::vector<int> posInTrack;
    // The direction need not be in the key: an end is entered only in the one direction it admits,
    // so switch and end already fix it.
    std::set<std::pair<int, int>> crossed;  // (switch, end entered)
    std::vector<int> found;

    // Inverts trackItems, so Network::index() must have run before. An item that is in no track
    // list keeps -1.
    explicit Walker(const Network& net) : n(net), posInTrack(net.items.size(), -1) {
        for (auto& list : n.trackItems)
            for (size_t i = 0; i < list.size(); ++i) posInTrack[list[i]] = static_cast<int>(i);
    }

    // Walks `track` from list index `start` (exclusive) in `dir`.
    void walk(int track, int start, Direction dir) {
        // Each return ends this branch alone; the walk that crossed the switch carries on along
        // its own track. The depth is bounded because `crossed` lets each switch end be entered
        // once.
        const auto& list = n.trackItems[track];
        int step = dirSign(dir);
        if (!step) return;
        for (int i = start + step; i >= 0 && i < static_cast<int>(list.size()); i += step) {
            const NetItem& it = n.items[list[i]];
            if (it.kind == TrackItemType::station) {
                // A platform facing the other way, or marked both, does not equal `dir` and is
                // passed as if it were not there.
                if (it.direction == dir) {
                    // Two branches can arrive at the same platform; it is listed once, in order of
                    // discovery.
                    if (std::find(found.begin(), found.end(), list[i]) == found.end()) found.push_back(list[i]);
                    return;
                }
            } else if (it.kind == TrackItemType::Signal) {
                // A signal for both directions or for the walking direction lets the walk pass;
                // one for the other direction ends it.
                if (it.direction != Direction::both && it.direction != dir) return;
            } else if (it.kind == TrackItemType::trackchange && it.sw >= 0) {
                const NetSwitch& s = n.switches[it.sw];
                // `continue`, not `return`: a train may also run straight past a switch end, so
                // the rest of this track must still be searched.
                if (s.directionCompatible[it.swEnd] != dir) continue;
                // Marks the entry before recursing, so a ring that leads back here stops instead
                // of recursing without end.
                if (!crossed.insert({it.sw, it.swEnd}).second) continue;
                int other = s.end[1 - it.swEnd];
                if (other < 0 || n.items[other].track < 0) continue;
                Direction nd = s.swapped() ? opposite(dir) : dir;
                // The start index is exclusive, so the walk begins beyond the far end and does not
                // enter that same end again at once.
                walk(n.items[other].track, posInTrack[other], nd);
            }
        }
    }

    // Turns a distance into an exclusive start index; the list must be sorted by distance. Items
    // exactly at `pos` are skipped both ways: with items at 10, 50 and 90 and pos 50, forward
    // first meets 90 and backward first meets 10.
    void walkFrom(int track, double pos, Direction dir) {
        const auto& list = n.trackItems[track];
        int start;
        if (dir == Direction::forward) {
            start = -1;
            while (start + 1 < static_cast<int>(list.size()) && n.items[list[start + 1]].dist <= pos) ++start;
        } else {
            start = static_cast<int>(list.size());
            while (start - 1 >= 0 && n.items[list[start - 1]].dist >= pos) --start;
        }
        walk(track, start, dir);
    }
};

}  // namespace

// `length` is derived from the control points and kept, so this must run again whenever they
// change; the checks read the stored length.
void NetTrack::measure() {
    curve = SplineCurve::through(controlPoints);
    length = curve.length();
}

// Rebuilds the per-track lists that the walks depend on. Run it again after items are added, moved
// or given another track. Items whose track number is out of range enter no list, so no walk meets
// them.
void Network::index() {
    trackItems.assign(tracks.size(), {});
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].track >= 0 && items[i].track < static_cast<int>(tracks.size()))
            trackItems[items[i].track].push_back(static_cast<int>(i));
    // Stable, so items at the same distance keep their order in `items` and walks give the same
    // result every time.
    for (auto& list : trackItems)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return items[a].dist < items[b].dist; });
}

// As the station graph has it: a depot hangs off a junction between its
// station and the next station of the line, so it neighbours both.
std::vector<std::pair<int, int>> Network::neighbours() const {
    std::vector<std::pair<int, int>> out;
    // The ordinary stations in the order they are listed; a nonzero depotOf marks a depot and
    // keeps it out.
    std::vector<int> line;
    for (auto& s : stations)
        if (!s.depotOf) line.push_back(s.id);
    for (size_t i = 1; i < line.size(); ++i) out.push_back({line[i - 1], line[i]});
    for (auto& s : stations) {
        if (!s.depotOf) continue;
        out.push_back({s.depotOf, s.id});
        auto at = std::find(line.begin(), line.end(), s.depotOf);
        if (at != line.end() && at + 1 != line.end()) out.push_back({s.id, *(at + 1)});
    }
    return out;
}

// Returns null for an unknown id. The pointer leads into `stations` and is lost if that vector
// grows.
const NetStation* Network::station(int id) const {
    for (auto& s : stations)
        if (s.id == id) return &s;
    return nullptr;
}

// Platforms met first on each branch, without passing through any of them. A bad track number or a
// direction of both gives an empty result.
std::vector<int> directTargets(const Network& n, int track, double position, Direction dir, int startItem) {
    Walker w(n);
    if (track < 0 || track >= static_cast<int>(n.trackItems.size()) || dirSign(dir) == 0) return {};
    // A start item must lie on `track`, as its list index is used there. It takes precedence over
    // `position`, so another item at the very same distance but later in walking order is still
    // met, which a start by distance would skip.
    if (startItem >= 0 && w.posInTrack[startItem] >= 0) w.walk(track, w.posInTrack[startItem], dir);
    else w.walkFrom(track, position, dir);
    return w.found;
}

// Breadth-first search from platform to platform, each left in its own direction, so no train is
// turned round on the way. The starting platform's own station is listed only if some walk leads
// back to it.
std::vector<int> reachableStations(const Network& n, int platformItem) {
    std::vector<int> stations;
    std::set<int> seen{platformItem};
    std::vector<int> queue{platformItem};
    // Goes by index because the vector grows inside the loop, which could invalidate iterators.
    for (size_t q = 0; q < queue.size(); ++q) {
        const NetItem& it = n.items[queue[q]];
        for (int t : directTargets(n, it.track, it.dist, it.direction, queue[q])) {
            int id = n.items[t].stationId;
            if (std::find(stations.begin(), stations.end(), id) == stations.end()) stations.push_back(id);
            if (seen.insert(t).second) queue.push_back(t);
        }
    }
    return stations;
}

namespace {

// Falls back to the number, as in "station 7", because a depot may name a station that is not in
// the list.
std::string stationName(const Network& n, int id) {
    if (auto* s = n.station(id)) return s->name;
    return "station " + std::to_string(id);
}

// Cycles that a search branch could follow for ever: switch entries linked by
// walks that meet no platform facing their direction and no opposing signal.
void checkLoops(const Network& n, std::vector<std::string>& problems) {
    // Used just for its item positions; the walks here are written out because they must record
    // links between switch entries, not platforms.
    Walker base(n);
    const int S = static_cast<int>(n.switches.size());
    // Numbers each switch entry: switch 3 end 1 becomes 7, and 7 / 2 gives switch 3 back further
    // down.
    auto node = [](int sw, int e) { return sw * 2 + e; };
    std::vector<std::vector<int>> next(S * 2);
    for (int sw = 0; sw < S; ++sw) {
        for (int e = 0; e < 2; ++e) {
            const NetSwitch& s = n.switches[sw];
            int other = s.end[1 - e];
            if (s.end[e] < 0 || other < 0 || n.items[other].track < 0) continue;
            // Direction of travel after the crossing, on the track of the far end.
            Direction d = s.swapped() ? opposite(s.directionCompatible[e]) : s.directionCompatible[e];
            const auto& list = n.trackItems[n.items[other].track];
            int step = dirSign(d);
            // Starts beyond the far end; testing `step` keeps a direction of both from looping in
            // place. The walk does not stop at a switch, since a train can run straight on, so
            // every admitting end up to the first platform or opposing signal becomes a link.
            for (int i = base.posInTrack[other] + step; step && i >= 0 && i < static_cast<int>(list.size()); i += step) {
                const NetItem& it = n.items[list[i]];
                if (it.kind == TrackItemType::station && it.direction == d) break;
                if (it.kind == TrackItemType::Signal && it.direction != Direction::both && it.direction != d) break;
                if (it.kind == TrackItemType::trackchange && it.sw >= 0 &&
                    n.switches[it.sw].directionCompatible[it.swEnd] == d)
                    next[node(sw, e)].push_back(node(it.sw, it.swEnd));
            }
        }
    }
    // 0 is unvisited, 1 is on the current path, 2 is finished. A link to an entry coloured 1
    // closes a cycle.
    std::vector<int> colour(S * 2, 0), stack;
    std::set<std::set<int>> reported;
    std::function<void(int)> dfs = [&](int v) {
        colour[v] = 1;
        stack.push_back(v);
        for (int w : next[v]) {
            if (colour[w] == 0) dfs(w);
            else if (colour[w] == 1) {
                // The cycle is the part of the path from `w` onward: with A, B, C on the stack and
                // a link from C to B, the message reads B -> C -> B.
                auto from = std::find(stack.begin(), stack.end(), w);
                std::set<int> key;
                std::string names;
                for (auto it = from; it != stack.end(); ++it) {
                    key.insert(*it / 2);
                    names += (names.empty() ? "" : " -> ") + n.switches[*it / 2].name;
                }
                // Keyed by the set of switches, so the same ring found again through other ends is
                // reported once.
                if (reported.insert(key).second)
                    problems.push_back("loop without a platform or an opposing signal, which a path search would follow for ever: " +
                                       names + " -> " + n.switches[w / 2].name);
            }
        }
        stack.pop_back();
        colour[v] = 2;
    };
    for (int v = 0; v < S * 2; ++v)
        if (colour[v] == 0) dfs(v);
}

}  // namespace

// Collects every problem instead of stopping at the first, beginning with those found while
// reading. Needs index() and the track lengths in place.
Report checkNetwork(const Network& n) {
    Report r;
    auto& P = r.problems;
    P = n.structural;

    // Fixed items on main tracks.
    for (auto& it : n.items) {
        // Must come before the lookup below, which would index `tracks` with a negative number.
        if (it.track < 0) {
            P.push_back(std::string(kindName(it.kind)) + " \"" + it.name + "\" does not lie on a main track");
            continue;
        }
        const NetTrack& t = n.tracks[it.track];
        // The 0.01 absorbs rounding: on a track of length 500, an item at 500.005 passes and one
        // at 500.02 is reported.
        if (it.dist < -0.01 || it.dist > t.length + 0.01)
            P.push_back(std::string(kindName(it.kind)) + " \"" + it.name + "\" at " + fmt(it.dist) + " lies off track \"" +
                        t.name + "\" (length " + fmt(t.length) + ")");
    }

    // Switches.
    for (auto& s : n.switches) {
        if (s.cpCount < 2) {
            P.push_back("switch \"" + s.name + "\" needs children CP000 to CPnnn with at least two ends; it has " +
                        std::to_string(s.cpCount));
            continue;
        }
        for (int e = 0; e < 2; ++e) {
            if (s.end[e] < 0) continue;  // reported while reading
            const NetItem& it = n.items[s.end[e]];
            if (it.track < 0) continue;  // reported above
            // A geometry that implies both directions agrees with either setting, so it is no
            // mismatch.
            if (s.implied[e] != Direction::both && s.implied[e] != s.directionCompatible[e])
                P.push_back("switch \"" + s.name + "\" end " + std::to_string(e) + " (" + it.name + ") admits " +
                            std::string(enumName(s.directionCompatible[e])) + " but its geometry implies " +
                            std::string(enumName(s.implied[e])));
        }
        if (s.end[0] >= 0 && s.end[1] >= 0 && n.items[s.end[0]].track >= 0 &&
            n.items[s.end[0]].track == n.items[s.end[1]].track)
            P.push_back("switch \"" + s.name + "\" has both ends on track \"" + n.tracks[n.items[s.end[0]].track].name + "\"");
        // Equal length fails as well: a spline of 20 with a longest car of 20 is reported.
        if (s.length <= n.carLength)
            P.push_back("switch \"" + s.name + "\": connecting spline of " + fmt(s.length) +
                        " units is not longer than the longest car (" + fmt(n.carLength) + ")");
    }
    // A loop found here does not hold up the reachability checks below, since their walks remember
    // what they crossed.
    checkLoops(n, P);

    // Spacing of items of one kind on a track.
    for (size_t t = 0; t < n.trackItems.size(); ++t) {
        // Compares the kinds whose enum values are 0 to 3; a kind numbered outside that range
        // would go unchecked.
        for (int k = 0; k < 4; ++k) {
            const NetItem* last = nullptr;
            for (int i : n.trackItems[t]) {
                const NetItem& it = n.items[i];
                if (static_cast<int>(it.kind) != k) continue;
                // The list is sorted, so comparing with the previous item of the kind is enough.
                // Boards at 10, 20 and 40 give one report, for the first pair; a gap of exactly 15
                // passes. Direction plays no part.
                if (last && it.dist - last->dist < 15.0)
                    P.push_back(std::string(kindName(it.kind)) + "s \"" + last->name + "\" and \"" + it.name +
                                "\" on track \"" + n.tracks[t].name + "\" are " + fmt(it.dist - last->dist) +
                                " units apart (at least 15)");
                last = &it;
            }
        }
    }

    // Platforms clear of switches by a train length.
    for (size_t t = 0; t < n.trackItems.size(); ++t) {
        for (int i : n.trackItems[t]) {
            const NetItem& p = n.items[i];
            if (p.kind != TrackItemType::station) continue;
            // Looks at switch ends on both sides of the platform, whichever way it faces.
            for (int j : n.trackItems[t]) {
                const NetItem& s = n.items[j];
                if (s.kind != TrackItemType::trackchange) continue;
                double gap = std::abs(s.dist - p.dist);
                if (gap < n.trainLength)
                    P.push_back("platform \"" + p.name + "\" is " + fmt(gap) + " units from switch end \"" + s.name +
                                "\" on track \"" + n.tracks[t].name + "\" (at least one train length, " +
                                fmt(n.trainLength) + ")");
            }
        }
    }

    // Stations.
    std::map<int, std::vector<int>> platformsOf;
    for (size_t i = 0; i < n.items.size(); ++i) {
        const NetItem& it = n.items[i];
        if (it.kind != TrackItemType::station || it.track < 0) continue;
        if (!n.station(it.stationId))
            P.push_back("platform \"" + it.name + "\" belongs to station " + std::to_string(it.stationId) +
                        ", which the route does not list");
        // Such a platform is still filed under its station, so the station does not count as
        // empty, but no walk can start from it and it reaches nothing.
        if (it.direction == Direction::both)
            P.push_back("platform \"" + it.name + "\" serves direction both, which counts for neither");
        platformsOf[it.stationId].push_back(static_cast<int>(i));
    }
    // Each platform's search is run once and kept, as the checks below ask for the same answers
    // repeatedly.
    std::map<int, std::vector<int>> reach;
    for (auto& [id, list] : platformsOf)
        for (int i : list) reach[i] = reachableStations(n, i);
    auto reaches = [&](int item, int station) {
        auto& v = reach[item];
        return std::find(v.begin(), v.end(), station) != v.end();
    };
    // Number of neighbour pairs a station appears in; the turning check further down picks the
    // stations with exactly one.
    std::map<int, int> degree;
    for (auto& s : n.stations) {
        if (platformsOf[s.id].empty()) P.push_back("station " + s.name + " has no platform");
    }
    for (auto [a, b] : n.neighbours()) {
        ++degree[a];
        ++degree[b];
        // Each pair is checked both ways, since platforms and switches admit one direction and a
        // way out proves no way back.
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            bool reached = false, spawn = false;
            for (int i : platformsOf[from]) {
                const NetItem& it = n.items[i];
                // The neighbour may be reached by way of other platforms, not just as the first
                // one met.
                if (!passenger(it) || !reaches(i, to)) continue;
                reached = true;
                // The train is built behind the platform's stop point, on the same track.
                double room = it.direction == Direction::forward ? it.dist : n.tracks[it.track].length - it.dist;
                // Tested on a platform that also reaches the neighbour; room at some other
                // platform does not help.
                if (room >= n.trainLength) spawn = true;
            }
            if (!reached)
                P.push_back("station " + stationName(n, to) + " cannot be reached from a passenger platform of " +
                            stationName(n, from));
            else if (!spawn)
                P.push_back("no passenger platform of " + stationName(n, from) + " toward " + stationName(n, to) +
                            " has room behind it to build a train");
        }
    }
    // End stations (line ends and depots) must turn an arriving train round:
    // reversed in place, its front stands where its last car stood.
    for (auto& s : n.stations) {
        if (degree[s.id] != 1) continue;
        int nb = 0;
        for (auto [a, b] : n.neighbours()) {
            if (a == s.id) nb = b;
            if (b == s.id) nb = a;
        }
        int arrivals = 0;
        for (int i : platformsOf[s.id]) {
            const NetItem& it = n.items[i];
            // A platform that already leads to the neighbour is a departure side and needs no
            // turning; the others count as arrivals.
            if (it.direction == Direction::both || reaches(i, nb)) continue;
            ++arrivals;
            Direction back = opposite(it.direction);
            // A forward platform at 300 and a train of 120 put the new front at 180, heading
            // backward. If the front falls before the start of the track, the walk back finds
            // nothing and the platform is reported.
            double front = it.dist - dirSign(it.direction) * n.trainLength;
            bool ok = false;
            for (int t : directTargets(n, it.track, front, back)) {
                // The turned train may come to the neighbour directly or first stop at another
                // platform, such as a departure platform of its own station, that leads there.
                if (n.items[t].stationId == nb || reaches(t, nb)) ok = true;
            }
            if (!ok)
                P.push_back("a train arriving at \"" + it.name + "\" cannot be turned round toward " + stationName(n, nb));
        }
        // A station without platforms was reported above and is not reported twice.
        if (arrivals == 0 && !platformsOf[s.id].empty())
            P.push_back("end station " + s.name + " has no platform on which trains from " + stationName(n, nb) +
                        " arrive");
    }

    // Summary.
    std::ostringstream o;
    int signals = 0, boards = 0, buffers = 0, platforms = 0;
    for (auto& it : n.items) {
        if (it.kind == TrackItemType::Signal) ++signals;
        if (it.kind == TrackItemType::speedlimit) {
            ++boards;
            // A limit of -10 in either direction makes the board a buffer stop; it is still
            // counted among the boards too.
            if (it.limits[0] == -10 || it.limits[1] == -10) ++buffers;
        }
        if (it.kind == TrackItemType::station) ++platforms;
    }
    // The length given in the summary is that of the longest track, not the sum.
    double longest = 0;
    o << n.tracks.size() << " tracks:";
    for (auto& t : n.tracks) {
        o << " " << t.name << " " << fmt(t.length);
        longest = std::max(longest, t.length);
    }
    o << "\n" << n.switches.size() << " switches, " << signals << " signals, " << boards << " speed boards (" << buffers
      << " buffer stops), " << platforms << " platform stops\n";
    o << "length " << fmt(longest) << " units; longest car " << fmt(n.carLength) << ", longest train "
      << fmt(n.trainLength) << "\n";
    o << "stations:\n";
    for (auto& s : n.stations) {
        // Stops sharing a platformId count as one platform: two stops with the same id give "1
        // platforms, 2 stops".
        std::set<int> numbers;
        for (int i : platformsOf[s.id]) numbers.insert(n.items[i].platformId);
        o << "  " << s.id << " " << s.name << (s.depotOf ? " (depot)" : "") << ": " << numbers.size() << " platforms, "
          << platformsOf[s.id].size() << " stops\n";
    }
    // The summary is filled in even when problems were found; an empty problem list means that the
    // network passed.
    r.summary = o.str();
    return r;
}

}  // namespace vk::route
