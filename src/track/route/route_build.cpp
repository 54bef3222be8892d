// Laying out a route from its description and writing the game scene's route
// objects. Everything here is deterministic: the same description gives the
// same document, and numbers are rounded to a thousandth of a unit so the
// written text does not depend on the last bits of a sine.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include "platform/media/render.h"
#include "track/route/route.h"
#include "track/route/route_scene.h"

namespace vk::route {

using nlohmann::json;

// Rounds to the nearest thousandth, so 12.34567 becomes 12.346. A value such as -0.0002 rounds to
// negative zero, which compares equal to 0 and is replaced, because it would otherwise be written
// with a minus sign.
double r3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}

json vec(const Vec3& v) { return json::array({r3(v.x), r3(v.y), r3(v.z)}); }
json refTo(const std::string& id) {
    json r = json::object();
    r["ref"] = id;
    return r;
}
// Nested values built by assignment: brace lists of one-key objects are read
// by the JSON library as arrays or pairs, depending on their shape.
json one(const std::string& key, json value) {
    json o = json::object();
    o[key] = std::move(value);
    return o;
}
// Null or empty fields leave the "fields" key out altogether, so component("MeshRenderer",
// nullptr) gives an object holding nothing but its type.
json component(const std::string& type, json fields) {
    json c{{"type", type}};
    if (!fields.is_null() && !fields.empty()) c["fields"] = std::move(fields);
    return c;
}
// Yaw is in degrees about y. The rotation is tested after rounding, so a yaw of 0.0004 writes no
// "rotation" key, just as a yaw of exactly 0 does.
json object(const std::string& id, const std::string& name, const Vec3& pos, double yaw) {
    json o{{"id", id}, {"name", name}, {"position", vec(pos)}};
    if (r3(yaw) != 0) o["rotation"] = json::array({0.0, r3(yaw), 0.0});
    return o;
}
// The children array is created with the first child, so an object without children has no empty
// list in the scene. The child is taken by value: changing the caller's copy afterwards has no
// effect on the parent.
void addChild(json& parent, json child) {
    if (!parent.contains("children")) parent["children"] = json::array();
    parent["children"].push_back(std::move(child));
}
void addComponent(json& o, json c) {
    if (!o.contains("components")) o["components"] = json::array();
    o["components"].push_back(std::move(c));
}

namespace {

// Prints whole units for the problem messages, with no decimals: 1234.6 becomes "1235".
std::string fmt1(double v) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(0) << v;
    return o.str();
}

// Fills with leading zeros up to the width and never cuts: pad(7, 3) gives "007" and pad(1234, 3)
// gives "1234". Ids and names built with it therefore sort as text in number order until the width
// is exceeded.
std::string pad(int v, int w) {
    std::ostringstream o;
    o << std::setw(w) << std::setfill('0') << v;
    return o.str();
}

// Direction::both gives 0, so a caller that scales a vector or an offset by this must decide what
// 0 means for it.
int sign(Direction d) { return d == Direction::forward ? 1 : d == Direction::backward ? -1 : 0; }

// The desc pointer refers into the Description's own track list, so the Description must outlive
// the builder. The buffer flags stay false until layBuffers has run; layBoards reads them to slow
// trains toward a dead end.
struct BTrack {
    const TrackDesc* desc;
    TrackLine line;
    std::string id;
    bool buffer[2] = {false, false};  // at distance 0, at the far end
};

// An item on a main track. `track` indexes Builder::tracks and `dist` is measured along that
// track's curve, not in chainage. For a speed board, limits[0] applies at smaller distances than
// the board and limits[1] at larger ones.
struct BItem {
    TrackItemType kind;
    std::string name, id;
    int track;
    double dist;
    Direction dir = Direction::both;
    int station = 0, platform = 0;
    PlatformType ptype = PlatformType::passenger;
    PlatFormPosition side = PlatFormPosition::left;
    std::array<int, 2> limits{0, 0};
};

// `a` and `b` index the tracks the switch leaves and joins, and dA and dB are distances along
// those two tracks respectively, so they can't be compared with each other. `pts` runs from the
// `a` end to the `b` end, an order that write relies on when it attaches the two ends.
struct BSwitch {
    std::string name, id;
    int a, b;
    double dA, dB;
    std::vector<Vec3> pts;
    std::array<bool, 2> force;
};

// The extent of one platform, kept once however many directions it serves, while the items in
// `platforms` exist once per direction. c0 and c1 are chainages and must go through distanceAt
// before they are used along a track.
struct BPlatform {
    const StationDesc* station;
    const PlatformDesc* desc;
    int track;
    double c0, c1;
};

// Collects the layout in vectors that later steps read, so the lay functions depend on their
// order. Switches and platforms need the tracks, buffer stops need the switch ends, boards need
// the buffer flags and platform extents, and signals need switch ends and stop points. write turns
// the finished vectors into the document. The builder holds references to the Description and its
// settings and changes neither.
struct Builder {
    const Description& d;
    const Settings& S;
    Centreline C;
    std::vector<BTrack> tracks;
    std::vector<BSwitch> switches;
    std::vector<BItem> platforms, signals, boards;
    std::vector<BPlatform> platformRuns;
    std::vector<std::string> problems;

    explicit Builder(const Description& desc) : d(desc), S(desc.settings), C(desc) {}

    // Gives -1 for an unknown name. laySwitches and layPlatforms index `tracks` with the result
    // directly, so their track names must match a described track before the builder runs.
    int trackIndex(const std::string& name) const {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].desc->name == name) return static_cast<int>(i);
        return -1;
    }
    // The small tolerance keeps a platform or switch that ends exactly at the track's end from
    // being refused over a rounding error. `to` is compared as a plain number, so a negative "end
    // of the alignment" marker has to be resolved beforehand.
    bool covers(const BTrack& t, double ch) const { return ch >= t.desc->from - 1e-6 && ch <= t.desc->to + 1e-6; }
    static bool matches(const std::string& rangeTrack, const BTrack& t) {
        return rangeTrack == "*" || rangeTrack == t.desc->name;
    }
    // The two-way ranges are authored in chainage, so the distance is converted first. Both ends
    // of a range count as inside, and a range for "*" applies to each track. Outside all ranges
    // the track's normal direction holds.
    Direction runningAt(const BTrack& t, double dist) const {
        double ch = t.line.chainageAt(dist);
        for (auto& r : d.twoWay)
            if (matches(r.track, t) && ch >= r.from && ch <= r.to) return Direction::both;
        return t.desc->running;
    }

    // Tracks are laid in description order without skipping any, so an index into `tracks` is also
    // an index into d.tracks. The loop must go by reference, since the address of `td` is kept.
    void layTracks() {
        for (auto& td : d.tracks) {
            BTrack t{&td, TrackLine(C, td.offset, td.from, td.to, S.controlPointSpacing, S.curvePointSpacing), "track." + td.name};
            tracks.push_back(std::move(t));
        }
    }

    void laySwitches() {
        for (size_t i = 0; i < d.switches.size(); ++i) {
            const SwitchDesc& sd = d.switches[i];
            // The default name and the id both take the position in the description, not the
            // number of switches laid. If the second of three is refused, the third is still
            // "Switch 03" and "switch.03".
            std::string name = sd.name.empty() ? "Switch " + pad(static_cast<int>(i + 1), 2) : sd.name;
            int a = trackIndex(sd.from), b = trackIndex(sd.to);
            // A length of 0 selects the default, and a negative length makes a switch that runs
            // toward smaller chainage: at 1000 with length -80 the far end lies at 920. Code that
            // needs the lower end must therefore take the minimum of the two.
            double len = sd.length != 0 ? sd.length : S.crossoverLength;
            double c0 = sd.at, c1 = sd.at + len;
            bool bad = false;
            // Both ends are tested before the switch is given up, so a description with two bad
            // ends gets two messages from one run.
            for (auto [ti, ch, e] : {std::tuple{a, c0, 0}, std::tuple{b, c1, 1}}) {
                const BTrack& t = tracks[ti];
                if (!covers(t, ch)) {
                    problems.push_back("switch \"" + name + "\": end " + std::to_string(e) + " at chainage " + fmt1(ch) +
                                       " lies off track \"" + t.desc->name + "\" (chainage " + fmt1(t.desc->from) +
                                       " to " + fmt1(t.desc->to) + ")");
                    bad = true;
                }
            }
            if (bad) continue;
            // Each end is converted on its own track, because on a curve tracks at different
            // offsets have different lengths between the same chainages.
            BSwitch s{name, "switch." + pad(static_cast<int>(i + 1), 2), a, b, tracks[a].line.distanceAt(c0),
                      tracks[b].line.distanceAt(c1), {}, sd.forceChange};
            // An S-curve between the two offsets, level with the main tracks at both ends.
            int n = std::max(4, static_cast<int>(std::lround(std::abs(len) / 10.0)));
            double oa = tracks[a].desc->offset, ob = tracks[b].desc->offset;
            // There is one piece per 10 units of length and at least four, so the default length
            // of 80 gives 8 pieces and 9 points, and even the shortest switch has distinct first
            // and last points.
            for (int k = 0; k <= n; ++k) {
                double t = double(k) / n;
                // The cosine has zero slope at t = 0 and t = 1, so the connecting track leaves and
                // joins parallel to the main tracks. Between offsets 0 and 4.5, a quarter of the
                // way along gives a blend of about 0.146 and an offset of about 0.66; halfway
                // gives 2.25.
                double blend = (1 - std::cos(3.14159265358979323846 * t)) / 2;
                s.pts.push_back(C.point(c0 + len * t, oa + (ob - oa) * blend));
            }
            // A dead-end track that begins at the switch: a train reaching that
            // end must take the switch whatever its setting.
            for (auto [ti, dist, e] : {std::tuple{a, s.dA, 0}, std::tuple{b, s.dB, 1}}) {
                // This only ever switches the flag on. An authored forceChange of true stays, and
                // an authored false is overridden when the switch end lies within one unit of
                // either end of its track.
                if (dist < 1.0 || dist > tracks[ti].line.length() - 1.0) s.force[e] = true;
            }
            switches.push_back(std::move(s));
        }
    }

    // The distances come in switch order, not sorted, and a switch refused by laySwitches is not
    // among them. Callers that need order must sort the result themselves.
    std::vector<double> switchEnds(int track) const {
        std::vector<double> v;
        for (auto& s : switches) {
            if (s.a == track) v.push_back(s.dA);
            if (s.b == track) v.push_back(s.dB);
        }
        return v;
    }

    void layPlatforms() {
        for (auto& st : d.stations) {
            for (auto& pd : st.platforms) {
                int ti = trackIndex(pd.track);
                const BTrack& t = tracks[ti];
                double L = pd.length > 0 ? pd.length : S.platformLength;
                // The platform is centred on the station's chainage plus its shift: a station at
                // 5000 with length 260 and no shift spans 4870 to 5130.
                double c0 = st.at + pd.shift - L / 2, c1 = st.at + pd.shift + L / 2;
                // A platform off its track is dropped entirely, since its stop points would have
                // no place on the curve. A platform that is merely too short is reported below but
                // still laid.
                if (!covers(t, c0) || !covers(t, c1)) {
                    problems.push_back("platform " + std::to_string(pd.number) + " of " + st.name + " (chainage " +
                                       fmt1(c0) + " to " + fmt1(c1) + ") lies off track \"" + pd.track + "\"");
                    continue;
                }
                // With the default settings the longest train takes 9 * 25 = 225 units, so a
                // platform needs at least 245 and the default 260 passes.
                if (L < S.trainLength() + 2 * S.stopMargin)
                    problems.push_back("platform " + std::to_string(pd.number) + " of " + st.name +
                                       " is shorter than the longest train and its stop margins");
                platformRuns.push_back({&st, &pd, ti, c0, c1});
                double d0 = t.line.distanceAt(c0), d1 = t.line.distanceAt(c1);
                // Each direction becomes its own item with its own stop point. For a platform from
                // distance 4870 to 5130 and a margin of 10, forward stops at 5120 and backward at
                // 4880; Direction::both uses the forward point.
                for (Direction dir : pd.directions) {
                    BItem it{TrackItemType::station, "", "", ti, 0};
                    it.dir = dir;
                    it.station = st.id;
                    it.platform = pd.number;
                    it.ptype = pd.type;
                    // The front of a stopping train stands at the far end in its direction.
                    it.dist = dir == Direction::backward ? d0 + S.stopMargin : d1 - S.stopMargin;
                    std::string dn = enumName(dir).data();
                    it.name = displayName(st.name) + " P" + std::to_string(pd.number) + " " + dn;
                    // The id is made of station, platform number and direction, for example
                    // "platform.3.1.forward". Other scene objects are derived from it and refer by
                    // id, so that combination must not occur twice.
                    it.id = "platform." + std::to_string(st.id) + "." + std::to_string(pd.number) + "." + dn;
                    // The side for the doors, seen in the direction of travel.
                    it.side = pd.side;
                    // The description gives the side as seen toward increasing chainage. A train
                    // running backward has it on its other hand, so left and right swap, while
                    // `both` has no mirror image and stays.
                    if (dir == Direction::backward && pd.side != PlatFormPosition::both)
                        it.side = pd.side == PlatFormPosition::left ? PlatFormPosition::right : PlatFormPosition::left;
                    platforms.push_back(it);
                }
            }
        }
    }

    // A track end with no switch end within 20 units is a dead end and gets a buffer stop. This
    // must run after laySwitches, because without the switch ends every track end would look dead.
    void layBuffers() {
        for (size_t ti = 0; ti < tracks.size(); ++ti) {
            BTrack& t = tracks[ti];
            double len = t.line.length();
            auto ends = switchEnds(static_cast<int>(ti));
            for (int e = 0; e < 2; ++e) {
                double at = e == 0 ? 0 : len;
                bool joined = false;
                for (double s : ends) joined = joined || std::abs(s - at) < 20;
                if (joined) continue;
                t.buffer[e] = true;
                BItem b{TrackItemType::speedlimit, t.desc->name + " buffer stop " + (e == 0 ? "start" : "end"),
                        t.id + ".buffer." + (e == 0 ? "start" : "end"), static_cast<int>(ti), e == 0 ? 2.0 : len - 2.0};
                // The buffer stop is stored as a speed limit item with equal entries and goes
                // straight into `boards`, so it precedes the boards added by layBoards and takes
                // no part in their numbering.
                b.limits = {-10, -10};
                boards.push_back(b);
            }
        }
    }

    // Speed limit along one track, by distance: the line speed (or the track's
    // own), lowered through switches, toward buffer stops and in authored zones.
    void layBoards() {
        // For each track the limits are first gathered as overlapping zones, then the zone edges
        // cut the track into sections, and a board is placed where the limit differs between
        // neighbouring sections.
        for (size_t ti = 0; ti < tracks.size(); ++ti) {
            const BTrack& t = tracks[ti];
            double len = t.line.length();
            // A speed of 0 on the track means it has none of its own, so the line speed is the
            // starting point. Zones can lower this value but never raise it.
            int base = t.desc->speed > 0 ? t.desc->speed : S.lineSpeed;
            struct Zone { double a, b; int limit; };
            std::vector<Zone> zones;
            // A switch slows both tracks it touches over its whole span, not only at its end on
            // that track. Both ends are taken to chainage and back to this track's distances. On a
            // straight track starting at 0, a switch from 1000 to 1080 with a margin of 40 gives a
            // zone from 960 to 1120.
            for (auto& s : switches) {
                if (s.a != static_cast<int>(ti) && s.b != static_cast<int>(ti)) continue;
                double cs0 = tracks[s.a].line.chainageAt(s.dA), cs1 = tracks[s.b].line.chainageAt(s.dB);
                double lo = t.line.distanceAt(std::min(cs0, cs1)), hi = t.line.distanceAt(std::max(cs0, cs1));
                zones.push_back({lo - S.switchZoneMargin, hi + S.switchZoneMargin, S.crossoverSpeed});
            }
            for (int e = 0; e < 2; ++e) {
                if (!t.buffer[e]) continue;
                // Without a platform nearby, the slow zone before a buffer stop is still 100 units
                // long.
                double reach = 100;
                for (auto& pr : platformRuns) {
                    if (pr.track != static_cast<int>(ti)) continue;
                    double p0 = t.line.distanceAt(pr.c0), p1 = t.line.distanceAt(pr.c1);
                    // `far` is the distance from the buffer stop to the remote end of the
                    // platform. A platform at 50 to 310 from the start begins within 1200, so the
                    // slow zone reaches 350 and covers the entire platform plus 40. The far end of
                    // the track mirrors this by measuring from len.
                    double far = e == 0 ? p1 : len - p0;
                    if ((e == 0 ? p0 : len - p1) < 1200) reach = std::max(reach, far + 40);
                }
                zones.push_back(e == 0 ? Zone{0, reach, S.terminusSpeed} : Zone{len - reach, len, S.terminusSpeed});
            }
            for (auto& z : d.speedZones) {
                if (!matches(z.range.track, t)) continue;
                // A zone is clipped to the track's own chainage range. One that lies wholly
                // outside ends up with b <= a and is skipped, which is common for zones given for
                // "*" when a track covers part of the line.
                double a = std::max(z.range.from, t.desc->from), b = std::min(z.range.to, t.desc->to);
                if (b <= a) continue;
                zones.push_back({t.line.distanceAt(a), t.line.distanceAt(b), z.limit});
            }
            // The two track ends are kept as cuts so that every section has two bounds. Zone edges
            // at or beyond the ends are left out, as no limit changes there.
            std::vector<double> cuts{0, len};
            for (auto& z : zones) {
                if (z.a > 0 && z.a < len) cuts.push_back(z.a);
                if (z.b > 0 && z.b < len) cuts.push_back(z.b);
            }
            std::sort(cuts.begin(), cuts.end());
            // Two zones sharing an edge would leave a section of almost no length, with a board on
            // each side of it. Removing near duplicates relies on the sort just above.
            cuts.erase(std::unique(cuts.begin(), cuts.end(), [](double x, double y) { return y - x < 1e-6; }), cuts.end());
            // Where zones overlap the lowest limit wins. Zones include both their edges, so a
            // lookup exactly on a shared edge sees both zones; the loop below asks at section
            // midpoints to avoid that.
            auto limitAt = [&](double x) {
                int l = base;
                for (auto& z : zones)
                    if (x >= z.a && x <= z.b) l = std::min(l, z.limit);
                return l;
            };
            std::vector<BItem> mine;
            // The first and last cuts are the track ends, so only those between them can carry a
            // board. An edge hidden inside a zone with the same or a lower limit shows equal
            // values on both sides and gets none.
            for (size_t i = 1; i + 1 < cuts.size(); ++i) {
                int below = limitAt((cuts[i - 1] + cuts[i]) / 2), above = limitAt((cuts[i] + cuts[i + 1]) / 2);
                if (below == above) continue;
                // Boundaries closer than the board spacing become one board
                // carrying the limit before the first and after the last.
                if (!mine.empty() && cuts[i] - mine.back().dist < 15) {
                    // A change from 80 to 30 at 960 and from 30 to 20 at 970 becomes one board
                    // [80, 20] at 960. The board keeps its first position, so the spacing is
                    // always measured from there.
                    mine.back().limits[1] = above;
                    // If the merged change cancels out, such as 80 to 30 and back to 80 within 15
                    // units, the board would announce no change and is removed.
                    if (mine.back().limits[0] == mine.back().limits[1]) mine.pop_back();
                    continue;
                }
                BItem b{TrackItemType::speedlimit, "", "", static_cast<int>(ti), cuts[i]};
                b.limits = {below, above};
                mine.push_back(b);
            }
            // A board between the buffer stop and the platform: a board ahead is
            // what a driver reads, and past the last one only the buffer remains.
            for (int e = 0; e < 2; ++e) {
                if (!t.buffer[e]) continue;
                // At 18 units in, the board stands ahead of the buffer stop item, which is 2 units
                // from the end. The zone laid above covers at least 100 units, so its limit is
                // never higher than the terminus speed.
                double at = e == 0 ? 18.0 : len - 18.0;
                int l = limitAt(at);
                BItem b{TrackItemType::speedlimit, "", "", static_cast<int>(ti), at};
                b.limits = {l, l};
                mine.push_back(b);
            }
            // The dead-end boards were appended last, so the list has to be put in distance order
            // before numbering. Only then do "board 001", "board 002" follow the track.
            std::stable_sort(mine.begin(), mine.end(), [](const BItem& x, const BItem& y) { return x.dist < y.dist; });
            int k = 0;
            for (auto& b : mine) {
                ++k;
                b.name = t.desc->name + " board " + pad(k, 3) + " [" + std::to_string(b.limits[0]) + ", " +
                         std::to_string(b.limits[1]) + "]";
                b.id = t.id + ".board." + pad(k, 3);
                boards.push_back(b);
            }
        }
    }

    // Signals are gathered per track in three passes: starters at the platforms, then home and
    // block signals on tracks with one normal direction, then the authored ones. A track whose
    // normal direction is `both` gets no home or block signals.
    void laySignals() {
        for (size_t ti = 0; ti < tracks.size(); ++ti) {
            const BTrack& t = tracks[ti];
            double len = t.line.length();
            std::vector<std::pair<double, Direction>> sig;
            // Generated signals within 30 units of a track end are silently dropped. This also
            // catches positions off the track, such as a home signal at -10 for a forward station
            // area that begins at 50.
            auto add = [&](double at, Direction dir) {
                if (at < 30 || at > len - 30) return;
                sig.push_back({at, dir});
            };
            // Starters just beyond each stop point.
            for (auto& p : platforms) {
                if (p.track != static_cast<int>(ti)) continue;
                // The room is the length of track left ahead of the stopped train in its own
                // direction, so it is measured to the far end for forward and back to 0 for
                // backward.
                double room = p.dir == Direction::forward ? len - p.dist : p.dist;
                if (room < 100) continue;  // facing the buffer stop: nothing to protect
                // A forward stop at 5120 gets its starter at 5140, and a backward stop at 4880
                // gets it at 4860.
                double at = p.dist + sign(p.dir) * 20;
                // On two-way track the starter governs both directions. On one-way track only
                // platforms facing the normal direction get one, so a stop point against the
                // traffic has no generated signal.
                Direction run = runningAt(t, at);
                if (run == Direction::both) add(at, Direction::both);
                else if (run == p.dir) add(at, p.dir);
            }
            // Home signals before each station area, block signals between.
            Direction run = t.desc->running;
            if (run != Direction::both) {
                std::vector<double> busy = switchEnds(static_cast<int>(ti));
                for (auto& p : platforms)
                    if (p.track == static_cast<int>(ti)) busy.push_back(p.dist);
                std::sort(busy.begin(), busy.end());
                std::vector<std::pair<double, double>> areas;
                // Switch ends and stop points no more than 600 apart count as one station area.
                // Points at 1000, 1400 and 2300 give the areas 1000 to 1400 and 2300 to 2300. The
                // sort above is what makes comparing with the last area enough.
                for (double x : busy) {
                    if (!areas.empty() && x - areas.back().second <= 600) areas.back().second = x;
                    else areas.push_back({x, x});
                }
                for (auto& [a, b] : areas) {
                    // The home signal stands 60 units before the area as a train meets it: for an
                    // area from 1000 to 1400 that is 940 when running forward and 1460 when
                    // running backward.
                    double at = run == Direction::forward ? a - 60 : b + 60;
                    Direction dir = runningAt(t, at) == Direction::both ? Direction::both : run;
                    add(at, dir);
                }
                // The gaps below are taken between neighbours in the list, so starters and home
                // signals must be in distance order first.
                std::sort(sig.begin(), sig.end());
                // The margin of 70 is wider than the 60 of the home signals, so no block signal
                // can land between a home signal and its station area.
                auto inArea = [&](double x) {
                    for (auto& [a, b] : areas)
                        if (x > a - 70 && x < b + 70) return true;
                    return false;
                };
                // New signals are held apart until the loop is done, so the gaps are measured
                // between the original neighbours only. The stretches before the first and after
                // the last signal are not filled.
                std::vector<std::pair<double, Direction>> more;
                for (size_t i = 1; i < sig.size(); ++i) {
                    double gap = sig[i].first - sig[i - 1].first;
                    if (gap <= S.blockSpacing) continue;
                    // The count is the fewest signals that bring each part down to the block
                    // spacing. A gap of 2000 with spacing 900 gives ceil(2.22) - 1 = 2 signals,
                    // splitting it into parts of about 667; a gap of exactly 1800 gives one.
                    int k = static_cast<int>(std::ceil(gap / S.blockSpacing)) - 1;
                    for (int j = 1; j <= k; ++j) {
                        double at = sig[i - 1].first + gap * j / (k + 1);
                        // A position inside a station area is left out and not moved, so the
                        // spacing across an area can exceed the block spacing.
                        if (inArea(at)) continue;
                        more.push_back({at, runningAt(t, at) == Direction::both ? Direction::both : run});
                    }
                }
                sig.insert(sig.end(), more.begin(), more.end());
            }
            // Authored signals skip the end-of-track test in `add` and come after the block
            // signals, so they neither get dropped near an end nor change where block signals are
            // placed.
            for (auto& s : d.signals)
                if (s.track == t.desc->name) sig.push_back({t.line.distanceAt(s.at), s.direction});
            // Comparing by distance alone in a stable sort keeps a generated signal ahead of an
            // authored one at the same place, which keeps the numbering below repeatable.
            std::stable_sort(sig.begin(), sig.end(), [](auto& x, auto& y) { return x.first < y.first; });
            int k = 0;
            for (auto& [at, dir] : sig) {
                ++k;
                BItem it{TrackItemType::Signal, t.desc->name + " signal " + pad(k, 3), t.id + ".signal." + pad(k, 3),
                         static_cast<int>(ti), at};
                it.dir = dir;
                signals.push_back(it);
            }
        }
    }

    // ---- Scenery: primitives only, grouped by detail level so the game can
    // drop what the graphics level does not keep (detail 0 stays always).

    struct Rng {  // a fixed generator, so scenery is the same on every machine
        uint32_t s;
        // The unsigned state wraps modulo 2^32, which the language defines, so the sequence is the
        // same everywhere. The low 8 bits are thrown away because in this kind of generator they
        // repeat after short periods.
        uint32_t next() {
            s = s * 1664525u + 1013904223u;
            return s >> 8;
        }
        // The draw has a million steps and divides by 999999, so both a and b can be returned.
        // Each call advances the state once: adding, removing or reordering a draw changes all
        // scenery placed after it.
        double uniform(double a, double b) { return a + (b - a) * (next() % 1000000) / 999999.0; }
    };

    static json box(const std::string& id, const std::string& name, const Vec3& pos, double yaw, const Vec3& size,
                    const Color& c, MeshShape shape = MeshShape::Box) {
        json o = object(id, name, pos, yaw);
        json f = json::object();
        f["shape"] = std::string(enumName(shape));
        f["size"] = vec(size);
        f["color"] = json::array({r3(c.r), r3(c.g), r3(c.b), r3(c.a)});
        addComponent(o, component("MeshFilter", f));
        addComponent(o, component("MeshRenderer", nullptr));
        return o;
    }

    // The object sits at the origin and the path points are world positions, so a strip must be
    // placed under parents that are themselves neither moved nor turned.
    static json strip(const std::string& id, const std::string& name, const std::vector<Vec3>& path,
                      const std::vector<Vec2>& profile, const Color& c) {
        json o = object(id, name, {}, 0);
        json f = json::object();
        f["shape"] = "Strip";
        f["color"] = json::array({r3(c.r), r3(c.g), r3(c.b), r3(c.a)});
        json pr = json::array();
        for (auto& p : profile) pr.push_back(json::array({r3(p.x), r3(p.y)}));
        json pa = json::array();
        for (auto& p : path) pa.push_back(vec(p));
        f["profile"] = pr;
        f["path"] = pa;
        addComponent(o, component("MeshFilter", f));
        addComponent(o, component("MeshRenderer", nullptr));
        return o;
    }

    // A point beside a track: `side` units to the right of the chainage sense.
    Vec3 beside(const BTrack& t, double dist, double side) const {
        // The tangent is turned a quarter to the right in plan: heading along +z gives a right
        // vector of +x. On a grade its flat part is shorter than 1, so it is scaled back to unit
        // length to keep `side` a true sideways distance; the length test avoids dividing by zero.
        Vec3 p = t.line.pointAt(dist), tan = t.line.tangentAt(dist);
        Vec3 right(tan.z, 0, -tan.x);
        float l = right.length();
        if (l > 0) right = right / l;
        return p + right * static_cast<float>(side);
    }

    json scenery() {
        const Color ballast = color32(120, 110, 100), rail = color32(70, 70, 75), ground = color32(96, 128, 72);
        const Color concrete = color32(190, 185, 175), edge = color32(230, 200, 40), board = color32(250, 210, 30);
        const Color black = color32(10, 10, 10);
        json root = object(d.routeObject, d.routeObject, {}, 0);
        // Each kind starts with three detail groups as its first children, in level order. `put`
        // finds a group by using the level as a child index, so nothing else may be inserted
        // before them.
        auto kind = [&](const std::string& key, const std::string& name) {
            json k = object("scenery." + key, name, {}, 0);
            for (int lvl = 0; lvl < 3; ++lvl)
                addChild(k, object("scenery." + key + ".detail" + std::to_string(lvl), "Detail " + std::to_string(lvl), {}, 0));
            return k;
        };
        auto put = [](json& k, int lvl, json o) { addChild(k["children"][lvl], std::move(o)); };

        // Ground and the track bed: the ground lies below the lowest rail;
        // embankments reach down into it where the line climbs.
        json groundKind = kind("ground", "Ground");
        // The extent is sampled on the centre line every 50 units, so the last sample can fall
        // short of the end of the line. The ground margin on each side has to make up for that and
        // for the offsets of the tracks.
        double minX = 1e18, maxX = -1e18, minZ = 1e18, maxZ = -1e18, minY = 1e18;
        for (double c = 0; c <= C.length(); c += 50) {
            Vec3 p = C.point(c);
            minX = std::min(minX, double(p.x)); maxX = std::max(maxX, double(p.x));
            minZ = std::min(minZ, double(p.z)); maxZ = std::max(maxZ, double(p.z));
            minY = std::min(minY, double(p.y));
        }
        double m = d.scenery.groundMargin;
        json plane = box("scenery.ground.plane", "Ground Plane",
                         Vec3(static_cast<float>((minX + maxX) / 2), static_cast<float>(minY - 0.8), static_cast<float>((minZ + maxZ) / 2)),
                         0, Vec3(static_cast<float>(maxX - minX + 2 * m), 0.2f, static_cast<float>(maxZ - minZ + 2 * m)), ground);
        // The wreck of a crashed train comes to rest on the ground; the
        // collider takes the plane's mesh box.
        addComponent(plane, component("BoxCollider", nullptr));
        // `put` moves the plane into the group, so its collider has to be attached before this.
        put(groundKind, 0, std::move(plane));
        for (auto& t : tracks) {
            const auto& pts = t.line.controlPoints();
            put(groundKind, 0, strip("scenery.bed." + t.desc->name, t.desc->name + " Bed", pts,
                                     {{-14, -12}, {-2.4f, -0.45f}, {-1.5f, -0.15f}, {1.5f, -0.15f}, {2.4f, -0.45f}, {14, -12}},
                                     ballast));
            // Bed and rails use the track's own control points, so they bend where the track does.
            // The profile is shifted 0.62 to either side to make the two rails.
            for (int r = 0; r < 2; ++r) {
                float x = r == 0 ? -0.62f : 0.62f;
                put(groundKind, 0, strip("scenery.rail." + t.desc->name + "." + std::to_string(r),
                                         t.desc->name + (r == 0 ? " Left Rail" : " Right Rail"), pts,
                                         {{x - 0.05f, 0}, {x - 0.05f, 0.12f}, {x + 0.05f, 0.12f}, {x + 0.05f, 0}}, rail));
            }
        }

        // Raised platforms with their edge line, name boards, canopies.
        json platKind = kind("platforms", "Platforms");
        json boardKind = kind("boards", "Station Boards");
        json buildKind = kind("buildings", "Buildings");
        int n = 0;
        for (auto& pr : platformRuns) {
            ++n;
            const BTrack& t = tracks[pr.track];
            // `beside` takes positive values to the right, so a left platform uses -1. A platform
            // with side `both` gets one slab, on the left.
            double side = pr.desc->side == PlatFormPosition::right ? 1 : -1;
            const double width = 4.5, height = 0.75, gap = 1.6;
            double d0 = t.line.distanceAt(pr.c0), d1 = t.line.distanceAt(pr.c1);
            std::string base = "scenery.platform." + std::to_string(pr.station->id) + "." + std::to_string(pr.desc->number);
            std::string label = displayName(pr.station->name) + " P" + std::to_string(pr.desc->number);
            // Long platforms are cut into straight boxes of at most 40 units so that they can
            // follow a curve. A 260 unit platform gives ceil(6.5) = 7 pieces of about 37 each.
            int pieces = std::max(1, static_cast<int>(std::ceil((d1 - d0) / 40.0)));
            for (int k = 0; k < pieces; ++k) {
                double a = d0 + (d1 - d0) * k / pieces, b = d0 + (d1 - d0) * (k + 1) / pieces, mid = (a + b) / 2;
                // Each piece is turned to the track's direction at its own middle. The slab is
                // made 0.05 longer than its share so that neighbours overlap slightly where the
                // direction changes.
                double yaw = yawDegrees(t.line.tangentAt(mid));
                Vec3 at = beside(t, mid, side * (gap + width / 2)) + Vec3(0, static_cast<float>(height / 2 - 0.1), 0);
                put(platKind, 0, box(base + ".slab" + pad(k, 2), label + " Slab " + pad(k, 2), at, yaw,
                                     Vec3(static_cast<float>(width), static_cast<float>(height + 0.2), static_cast<float>(b - a + 0.05)), concrete));
                Vec3 e = beside(t, mid, side * (gap + 0.2)) + Vec3(0, static_cast<float>(height + 0.11), 0);
                put(platKind, 0, box(base + ".edge" + pad(k, 2), label + " Edge " + pad(k, 2), e, yaw,
                                     Vec3(0.3f, 0.02f, static_cast<float>(b - a)), edge));
                if (k % 2 == 1) {  // canopy over every other piece, on two posts
                    Vec3 cpos = beside(t, mid, side * (gap + width / 2)) + Vec3(0, 4.6f, 0);
                    // Canopies and their posts go to the buildings kind at detail 1, so they can
                    // be dropped while the slabs, at detail 0, stay. Seven pieces give canopies on
                    // pieces 1, 3 and 5.
                    put(buildKind, 1, box(base + ".canopy" + pad(k, 2), label + " Canopy " + pad(k, 2), cpos, yaw,
                                          Vec3(static_cast<float>(width + 0.6), 0.2f, static_cast<float>(b - a)), color32(150, 60, 50)));
                    for (int q = 0; q < 2; ++q) {
                        double pd = q == 0 ? a + 2 : b - 2;
                        Vec3 post = beside(t, pd, side * (gap + width / 2)) + Vec3(0, 2.65f, 0);
                        put(buildKind, 1, box(base + ".post" + pad(k, 2) + "." + std::to_string(q), label + " Post", post, 0,
                                              Vec3(0.25f, 3.8f, 0.25f), color32(90, 90, 95), MeshShape::Cylinder));
                    }
                }
            }
            // Name boards a quarter in from each end, facing the track.
            for (int q = 0; q < 2; ++q) {
                double at = d0 + (d1 - d0) * (q == 0 ? 0.25 : 0.75);
                Vec3 tan = t.line.tangentAt(at);
                // This vector points from the track toward the platform, so the board's local +z
                // faces away from the track and the text, at negative z, is on the side the track
                // sees.
                Vec3 out = Vec3(tan.z, 0, -tan.x) * static_cast<float>(side);
                double yaw = yawDegrees(out);
                Vec3 pos = beside(t, at, side * (gap + width - 0.6)) + Vec3(0, static_cast<float>(height + 2.6), 0);
                json b = box(base + ".board" + std::to_string(q), label + " Name Board", pos, yaw, Vec3(7, 1.3f, 0.12f), board);
                json txt = object(base + ".board" + std::to_string(q) + ".text", "Name", pos - out * 0.08f, yaw);
                json tf = json::object();
                tf["text"] = displayName(pr.station->name);
                tf["color"] = json::array({r3(black.r), r3(black.g), r3(black.b), 1.0});
                tf["characterSize"] = 0.5;
                tf["anchor"] = "MiddleCenter";
                tf["alignment"] = "Center";
                addComponent(txt, component("TextMesh", tf));
                // The text hangs under the board so it moves with it.
                json local = txt;
                // The text was built with a world pose, but as a child of the board its position
                // is relative to it. The rotation is erased because the board already carries the
                // same yaw, and keeping it would turn the text twice.
                local["position"] = vec(Vec3(0, 0, -0.08f));
                local.erase("rotation");
                addChild(b, local);
                for (int leg = 0; leg < 2; ++leg) {
                    json l = box(base + ".board" + std::to_string(q) + ".leg" + std::to_string(leg), "Leg",
                                 Vec3(leg == 0 ? -3.0f : 3.0f, -1.6f, 0), 0, Vec3(0.15f, 2.0f, 0.15f), color32(60, 60, 60),
                                 MeshShape::Cylinder);
                    addChild(b, l);
                }
                put(boardKind, 0, b);
            }
        }

        // Station buildings behind the outermost platform and town blocks;
        // trees along the line away from the stations.
        Rng rng{d.scenery.seed * 2654435761u + 1u};
        for (auto& st : d.stations) {
            // Buildings have to clear the widest track passing this station. With an outermost
            // offset of 4.5 they stand between 18.5 and 48.5 units from the centre line,
            // alternating sides.
            double outer = 0;
            for (auto& t : tracks)
                if (t.desc->from <= st.at && t.desc->to >= st.at) outer = std::max(outer, std::abs(t.desc->offset));
            for (int k = 0; k < d.scenery.buildingsPerStation; ++k) {
                double side = k % 2 == 0 ? -1 : 1;
                double ch = st.at + rng.uniform(-260, 260);
                double off = side * (outer + 14 + rng.uniform(0, 30));
                Vec3 p = C.point(ch, off);
                // Declarators in one declaration are evaluated from left to right, so the height,
                // width and length draws have a fixed order here, unlike draws made inside one
                // call's arguments.
                double h = rng.uniform(6, 24), w = rng.uniform(8, 18), l = rng.uniform(10, 30);
                // One draw per statement: the order in which a call's arguments are
                // evaluated is unspecified (g++ and clang differ), and the scene must
                // be the same bytes whatever built the tool. Blue is drawn first, as
                // the committed scenes have it.
                int blue = 120 + static_cast<int>(rng.uniform(0, 70));
                int green = 140 + static_cast<int>(rng.uniform(0, 80));
                int red = 150 + static_cast<int>(rng.uniform(0, 90));
                Color c = color32(red, green, blue);
                // The first two buildings, one on each side, are at detail 1 and the rest at
                // detail 2, so a lower level keeps a sparse version of the station's surroundings.
                int lvl = k < 2 ? 1 : 2;
                put(buildKind, lvl,
                    box("scenery.building." + std::to_string(st.id) + "." + pad(k, 2),
                        displayName(st.name) + " Building " + pad(k, 2), p + Vec3(0, static_cast<float>(h / 2 - 0.8), 0),
                        C.heading(ch) * 180.0 / 3.14159265358979323846, Vec3(static_cast<float>(w), static_cast<float>(h), static_cast<float>(l)), c));
            }
        }
        json treeKind = kind("trees", "Trees");
        // Counts planted trees only, so the ids run without gaps past the stations where no trees
        // stand.
        int tn = 0;
        for (double ch = d.scenery.treeSpacing / 2; ch < C.length(); ch += d.scenery.treeSpacing) {
            bool nearStation = false;
            for (auto& st : d.stations) nearStation = nearStation || std::abs(st.at - ch) < 450;
            for (int side = -1; side <= 1; side += 2) {
                // Position and offset are drawn before the station test, so a skipped tree still
                // uses two draws. Moving this below the test would change every tree after the
                // first station.
                double c = ch + rng.uniform(-30, 30), off = side * rng.uniform(26, 70);
                if (nearStation) continue;
                Vec3 p = C.point(c, off);
                double h = rng.uniform(4, 9);
                std::string id = "scenery.tree." + pad(++tn, 4);
                json tr = box(id, "Tree " + pad(tn, 4), p + Vec3(0, static_cast<float>(h / 2 - 0.8), 0), 0,
                              Vec3(0.5f, static_cast<float>(h), 0.5f), color32(100, 70, 40), MeshShape::Cylinder);
                int crownGreen = 110 + static_cast<int>(rng.uniform(0, 50));  // drawn before the yaw, as above
                double crownYaw = rng.uniform(0, 90);
                addChild(tr, box(id + ".crown", "Crown", Vec3(0, static_cast<float>(h / 2 + 1.5), 0), crownYaw,
                                 Vec3(static_cast<float>(h * 0.7), static_cast<float>(h * 0.6), static_cast<float>(h * 0.7)),
                                 color32(40, crownGreen, 40)));
                put(treeKind, 2, tr);
            }
        }
        // The built-in route's scene carries its detail records itself; the
        // bundle tool gives a downloaded route's chunks their own.
        const bool builtIn = d.route == 0;
        // The detail references are attached to the kinds before the kinds go under the root,
        // because addChild copies them. They are listed in level order, so the index in "details"
        // is the detail level.
        json kindRefs = json::array();
        for (json* k : {&groundKind, &platKind, &boardKind, &buildKind, &treeKind}) {
            if (!builtIn) break;
            json details = json::array();
            for (auto& level : (*k)["children"]) details.push_back(refTo(level["id"].get<std::string>()));
            json set = json::array();
            set.push_back(one("details", details));
            addComponent(*k, component("AssetDetail", one("assets", set)));
            kindRefs.push_back(refTo((*k)["id"].get<std::string>()));
        }
        if (builtIn) addComponent(root, component("RouteAssetType", one("AssetTypeData", kindRefs)));
        addChild(root, groundKind);
        addChild(root, platKind);
        addChild(root, boardKind);
        addChild(root, buildKind);
        addChild(root, treeKind);
        (void)n;
        return root;
    }

    // ---- Writing

    json trackItemComponents(const BItem& it) const {
        // The track and distance tie the item to its spline; the object's own position only
        // mirrors them. Switch ends use this too, so it reads nothing from the item but its kind,
        // track and distance.
        json c = json::array();
        c.push_back(component(kTrackItem, {{"trackItemType", std::string(enumName(it.kind))}}));
        json align = one("spline", refTo(tracks[it.track].id));
        align["distance"] = r3(it.dist);
        c.push_back(component(kSplineAlign, align));
        return c;
    }

    // The components list is assigned, not extended, so controller components must be added after
    // this call. The rotation follows the track toward larger distances, whatever direction the
    // item faces.
    json itemObject(const BItem& it) const {
        const TrackLine& l = tracks[it.track].line;
        json o = object(it.id, it.name, l.pointAt(it.dist), yawDegrees(l.tangentAt(it.dist)));
        o["components"] = trackItemComponents(it);
        return o;
    }

    // The route's background sounds under "AmbientSound": at each station,
    // amid its platforms, the station ambience with its announcements, heard
    // on and beside the platforms only; and the time-of-day nature sounds,
    // everywhere.
    json ambience() const {
        auto source = [](const std::string& id, const std::string& clip, bool loop, double volume, double spatial,
                         double minDistance, double maxDistance) {
            json f = json::object();
            f["clip"] = one("asset", "sounds/world/" + clip);
            f["loop"] = loop;
            f["playOnAwake"] = false;
            f["volume"] = volume;
            f["spatialBlend"] = spatial;
            f["rolloffMode"] = "Linear";
            f["minDistance"] = minDistance;
            f["maxDistance"] = maxDistance;
            json c = component("AudioSource", f);
            // The id is set on the component itself, so that the station and noise components can
            // refer to one particular source on an object that has several.
            c["id"] = id;
            return c;
        };
        json root = object("ambient", "AmbientSound", {}, 0);
        for (auto& st : d.stations) {
            Vec3 sum{};
            int n = 0;
            // The sound is centred on the mean of the station's stop points. A platform served in
            // both directions adds one near each end, which brings the mean close to its middle.
            for (auto& it : platforms) {
                if (it.station != st.id) continue;
                sum = sum + tracks[it.track].line.pointAt(it.dist);
                ++n;
            }
            // A station whose platforms were all refused, or that has none, gets no ambience. The
            // test also keeps the division below from having a zero count.
            if (n == 0) continue;
            const std::string id = "ambient." + std::to_string(st.id);
            json o = object(id, "Ambient " + displayName(st.name), sum / static_cast<float>(n), 0);
            addComponent(o, source(id + ".announcement", "announcement.wav", false, 0.8, 1, 30, 260));
            addComponent(o, source(id + ".ambience", "station_ambience.wav", true, 0.6, 1, 60, 220));
            addComponent(o, component("AmbientStationSound",
                                      one("anouncement", json::array({refTo(id + ".announcement"),
                                                                      refTo(id + ".ambience")}))));
            addChild(root, o);
        }
        json noise = object("ambient.noise", "AmbientNoise", {}, 0);
        addComponent(noise, source("ambient.birds", "birds.wav", true, 0.5, 0, 1, 500));
        addComponent(noise, source("ambient.crickets", "crickets.wav", true, 1, 0, 1, 500));
        addComponent(noise, source("ambient.frog", "frog.wav", true, 0.6, 0, 1, 500));
        addComponent(noise, component("AmbientNoise", {{"birdsSound", refTo("ambient.birds")},
                                                      {"cricketsSound", refTo("ambient.crickets")},
                                                      {"frogSound", refTo("ambient.frog")}}));
        addChild(root, noise);
        return root;
    }

    // Objects are linked by id references, so the ids written here must match the ones given while
    // laying out. Group objects stay at the origin without rotation, which lets their children be
    // written with world positions.
    json write() {
        json objects = json::array();

        json tm = object("TrackManager", "TrackManager", {}, 0);
        addComponent(tm, component(kTrackManager, nullptr));
        objects.push_back(tm);

        json main = object("main Splines", "main Splines", {}, 0);
        for (auto& t : tracks) {
            json o = object(t.id, t.desc->name, {}, 0);
            addComponent(o, component(kSpline, nullptr));
            addComponent(o, component(kTrackType, one("track", refTo(t.id))));
            addComponent(o, component(kMainTrack, nullptr));
            const auto& cps = t.line.controlPoints();
            for (size_t i = 0; i < cps.size(); ++i)
                addChild(o, object(t.id + ".p" + pad(static_cast<int>(i), 4), "P" + pad(static_cast<int>(i), 4), cps[i], 0));
            addChild(main, o);
        }
        objects.push_back(main);

        json ts = object("TrackSet", "TrackSet", {}, 0);
        // The stations in line order; a depot's sector is the station it is
        // reached from, 0 on the line.
        std::vector<int> ids, sectors;
        // The two lists run in parallel: entry i of "sectors" belongs to entry i of "stations", so
        // both must be filled in the same loop and order.
        for (auto& s : d.stations) {
            ids.push_back(s.id);
            sectors.push_back(s.depotOf);
        }
        json tsf = json::object();
        tsf["high_terrains"] = json::array();
        tsf["sectors"] = sectors;
        tsf["stations"] = ids;
        addComponent(ts, component(kTrackSet, tsf));
        addComponent(ts, component(kTrackSetData, {{"stationIDs", json::array()}}));
        objects.push_back(ts);

        json set = object(d.trackSet, d.trackSet, {}, 0);

        json sws = object("switches", "Switches", {}, 0);
        for (auto& s : switches) {
            json o = object(s.id, s.name, {}, 0);
            addComponent(o, component(kSpline, nullptr));
            addComponent(o, component(kConnectingTrack,
                                      {{"directionCompatible", json::array({"forward", "backward"})},
                                       {"force_change", json::array({s.force[0], s.force[1]})}}));
            for (size_t k = 0; k < s.pts.size(); ++k) {
                std::string cp = "CP" + pad(static_cast<int>(k), 3);
                json c = object(s.id + "." + cp, cp, s.pts[k], 0);
                // Only the two end points are track items: the first lies on the track the switch
                // leaves, the last on the one it joins. The points between only shape the curve.
                bool first = k == 0, last = k + 1 == s.pts.size();
                if (first || last) {
                    // The id stays blank because the control point object already has its own and
                    // the components don't use it.
                    BItem it{TrackItemType::trackchange, cp, "", first ? s.a : s.b, first ? s.dA : s.dB};
                    c["components"] = trackItemComponents(it);
                }
                addChild(o, c);
            }
            addChild(sws, o);
        }
        addChild(set, sws);

        json pls = object("platforms", "Platforms", {}, 0);
        // Each station gets its group even when no platform could be laid, in line order.
        for (auto& st : d.stations) {
            json g = object("platforms." + std::to_string(st.id), displayName(st.name), {}, 0);
            for (auto& it : platforms) {
                if (it.station != st.id) continue;
                json o = itemObject(it);
                addComponent(o, component(kPlatformController,
                                          {{"direction", std::string(enumName(it.dir))},
                                           {"platformType", std::string(enumName(it.ptype))},
                                           {"station_id", it.station},
                                           {"platform_id", it.platform},
                                           {"platformPosition", std::string(enumName(it.side))}}));
                addChild(g, o);
            }
            addChild(pls, g);
        }
        addChild(set, pls);

        json sgs = object("signals", "Signals", {}, 0);
        for (auto& it : signals) {
            json o = itemObject(it);
            addComponent(o, component(kSignalController, {{"direction", std::string(enumName(it.dir))}}));
            // The signal view's camera point: beyond the signal in its direction,
            // on the head's side and above it, so the camera looking back at an
            // approaching train has the head in the picture.
            const float s = it.dir == Direction::backward ? -1.0f : 1.0f;
            // The signal object is turned along the track and not toward its direction, so the
            // offset is mirrored in x and z for a backward signal. A signal for both directions is
            // treated as forward.
            addChild(o, object(it.id + ".campos4", "campos4", Vec3(4.6f * s, 6.5f, 5.0f * s), 0));
            addChild(sgs, o);
        }
        addChild(set, sgs);

        // This group holds the buffer stops as well as the speed boards, since both are speed
        // limit items.
        json bds = object("boards", "Speed Boards", {}, 0);
        for (auto& it : boards) {
            json o = itemObject(it);
            addComponent(o, component(kSpeedLimitController, {{"speedlimit", json::array({it.limits[0], it.limits[1]})}}));
            addChild(bds, o);
        }
        addChild(set, bds);

        json others = object("others", "Others", {}, 0);
        json points = object("others.stationpoints", "station points", {}, 0);
        // The stop boards are grouped in order of station id, unlike the line order used for the
        // track set. Sorting pointers leaves the description's own order untouched.
        std::vector<const StationDesc*> byId;
        for (auto& s : d.stations) byId.push_back(&s);
        std::sort(byId.begin(), byId.end(), [](auto* a, auto* b) { return a->id < b->id; });
        for (auto* st : byId) {
            json g = object("stationpoints." + std::to_string(st->id), displayName(st->name), {}, 0);
            for (auto& it : platforms) {
                if (it.station != st->id) continue;
                const TrackLine& l = tracks[it.track].line;
                // A stop board beside the track where the front of the train
                // stops, on the driver's right, facing the driver.
                Vec3 tan = l.tangentAt(it.dist) * static_cast<float>(sign(it.dir) ? sign(it.dir) : 1);
                // `tan` already points in the train's direction, so this is the driver's right. A
                // forward train along +z gets its board 2.4 units toward +x, turned by 180 degrees
                // to face back at the driver.
                Vec3 right(tan.z, 0, -tan.x);
                json m = object("stop." + it.id, "Stop " + it.name, l.pointAt(it.dist) + right * 2.4f,
                                yawDegrees(tan) + 180.0);
                addChild(m, box("stop." + it.id + ".post", "Post", Vec3(0, 1.3f, 0), 0, Vec3(0.1f, 2.6f, 0.1f),
                                color32(40, 40, 40), MeshShape::Cylinder));
                addChild(m, box("stop." + it.id + ".board", "Board", Vec3(0, 2.8f, 0.06f), 0, Vec3(0.7f, 0.7f, 0.05f),
                                color32(245, 245, 245)));
                addChild(g, m);
            }
            addChild(points, g);
        }
        addChild(others, points);
        json heads = object("others.signal", "signal", {}, 0);
        for (auto& it : signals) {
            const TrackLine& l = tracks[it.track].line;
            Vec3 tan = l.tangentAt(it.dist);
            Vec3 right(tan.z, 0, -tan.x);
            int s = it.dir == Direction::backward ? -1 : 1;
            // For a backward signal the sign flips the side, so the head stands 3.2 units to the
            // right of the train it governs. The next line turns it by the same sign, and the
            // extra 180 degrees make it look back along the track.
            Vec3 at = l.pointAt(it.dist) + right * static_cast<float>(3.2 * s);
            json h = object("head." + it.id, "Head " + it.name, at, yawDegrees(tan * static_cast<float>(s)) + 180.0);
            // The head stands apart from the signal item, in another group; this reference is what
            // links the two.
            addComponent(h, component(kChangingSignal, one("signalitem", refTo(it.id))));
            // Children are placed relative to the head (which is turned to face the driver).
            addChild(h, box("head." + it.id + ".post", "Post", Vec3(0, 2.5f, 0), 0, Vec3(0.2f, 5, 0.2f), color32(40, 40, 40),
                            MeshShape::Cylinder));
            addChild(h, box("head." + it.id + ".case", "Case", Vec3(0, 5.3f, 0), 0, Vec3(0.6f, 1.6f, 0.4f), color32(20, 20, 20)));
            addChild(h, box("head." + it.id + ".lamp", "SignalRed", Vec3(0, 5.6f, 0.22f), 0, Vec3(0.35f, 0.35f, 0.05f),
                            color32(255, 255, 255)));
            addChild(heads, h);
        }
        addChild(others, heads);
        addChild(set, others);
        objects.push_back(set);
        objects.push_back(ambience());
        if (d.scenery.enabled) objects.push_back(scenery());
        if (d.route == 0) {
            // The game scene's own objects: its bootstrap and the time of day
            // and weather applier (a downloaded route's chunk brings its own).
            json boot = object("Gameinstantiator", "Gameinstantiator", {}, 0);
            addComponent(boot, component("Gameinstantiator", nullptr));
            objects.push_back(boot);
            json weather = object("WeatherInitialiser", "WeatherInitialiser", {}, 0);
            addComponent(weather, component("WeatherInitialiser", nullptr));
            objects.push_back(weather);
        }

        json doc = json::object();
        doc["format"] = "velkira-scene";
        doc["version"] = 1;
        doc["objects"] = std::move(objects);
        return doc;
    }
};

}  // namespace

// The call order matters, since each step reads what earlier ones stored. The scene is written
// even when problems were found, leaving out the pieces that could not be placed, so the caller
// has to look at `problems` before using it.
BuildResult buildScene(const Description& d) {
    Builder b(d);
    b.layTracks();
    b.laySwitches();
    b.layPlatforms();
    b.layBuffers();
    b.layBoards();
    b.laySignals();
    BuildResult r;
    r.scene = b.write();
    r.problems = b.problems;
    return r;
}

// The JSON library keeps object keys in a sorted map by default, which gives the fixed key order.
// The argument 1 indents by one blank per level.
std::string sceneText(const json& scene) { return scene.dump(1) + "\n"; }

// Layout problems go in front of the faults found while reading, because a piece that could not be
// placed can cause later faults, and the reader then sees the cause first.
Network networkFromDescription(const Description& d) {
    BuildResult b = buildScene(d);
    Network n = readScene(b.scene);
    n.structural.insert(n.structural.begin(), b.problems.begin(), b.problems.end());
    return n;
}

}  // namespace vk::route
