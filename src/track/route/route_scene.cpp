// Reading the track network out of a scene document, the way the game binds
// it: the children of "main Splines" are the main tracks, every object with a
// track item is an item held by its align component, every switch object
// collects its "CP000".."CPnnn" children. Faults are recorded, not thrown, so
// a check lists all of them.

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <iomanip>
#include <memory>
#include <map>
#include <sstream>

#include "track/route/route.h"
#include "track/route/route_scene.h"

namespace vk::route {

using nlohmann::json;

namespace {

// Flattens the scene's object tree into a list with world transforms, then builds the network from
// it in passes: stations, main tracks, track items, switches. The order matters, because items
// look up track indices by spline id and switches look up item indices by object. Each pass adds
// its faults to the same list and mostly carries on with defaults, so a returned network may be
// incomplete and the fault list has to be read along with it.
struct Obj {
    // Borrowed from the scene document, which has to outlive the object.
    const json* j;
    std::string path;  // JSON path of the object, for messages
    std::string id, name;
    Vec3 world{};
    Quat rot{};
    Vec3 scale{1, 1, 1};
    const Obj* parent = nullptr;
    std::vector<const Obj*> children;
};

// A key of an object, or null when the object has no such key (or is no object).
const json& at(const json& j, const char* key) {
    // A static null lets callers chain lookups by reference: at(at(j, "a"), "b") is null when
    // either key is absent.
    static const json none;
    if (!j.is_object()) return none;
    auto it = j.find(key);
    return it != j.end() ? *it : none;
}

std::string textAt(const json& j, const char* key) {
    const json& v = at(j, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

bool finiteNumber(const json& v, double bound) {
    // The type is tested before the conversion, since get<double>() throws on a string or an
    // object.
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && std::abs(d) <= bound;
}

const json* comp(const Obj& o, const char* type) {
    const json& list = at(*o.j, "components");
    if (!list.is_array()) return nullptr;
    // The first component of the type wins if an object carries several.
    for (auto& c : list)
        if (textAt(c, "type") == type) return &c;
    return nullptr;
}

const json& fields(const json& c) {
    // Always hands back an object, so callers may look up keys in the result without checking its
    // type.
    static const json empty = json::object();
    const json& f = at(c, "fields");
    return f.is_object() ? f : empty;
}

// A JSON integer at full width (positive ones are stored unsigned), or nothing.
std::optional<int64_t> int64Of(const json& v) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        // Anything above INT64_MAX would turn negative in the cast, so it reads as no integer.
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
}

template <class E>
bool enumField(const json& f, const char* key, E& out) {
    // Accepts the enum either by name or by number; a number that matches no entry leaves out as
    // it was, so the caller's default survives.
    const json& v = at(f, key);
    if (v.is_string()) return enumFromName(v.get<std::string>(), out);
    if (auto n64 = int64Of(v)) {
        int64_t n = *n64;
        for (auto& [e, name] : EnumNames<E>::entries())
            if (static_cast<int64_t>(e) == n) { out = e; return true; }
    }
    return false;
}

// An integer field that must fit an int; anything else reads as `fallback`
// and is reported, never wrapped.
int intField(const json& f, const char* key, int fallback, const std::string& where, std::vector<std::string>& faults) {
    const json& v = at(f, key);
    // An absent key and an explicit null both take the fallback without a fault; only a value of
    // the wrong kind or size is reported.
    if (v.is_null()) return fallback;
    if (auto n = int64Of(v); n && *n >= INT32_MIN && *n <= INT32_MAX) return static_cast<int>(*n);
    faults.push_back(where + "." + key + ": expected an integer of at most 10 digits");
    return fallback;
}

double numberField(const json& f, const char* key, double fallback, double bound, const std::string& where,
                   std::vector<std::string>& faults) {
    const json& v = at(f, key);
    if (v.is_null()) return fallback;
    if (finiteNumber(v, bound)) return v.get<double>();
    // The bound is printed as a whole number, so it should be one.
    faults.push_back(where + "." + key + ": expected a number within " + std::to_string(static_cast<long long>(bound)));
    return fallback;
}

// A reference is stored as an object with a "ref" key; any other shape gives an empty id.
std::string refId(const json& f, const char* key) { return textAt(at(f, key), "ref"); }

std::string fmt(double v) {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(1);
    o << v;
    return o.str();
}

struct Reader {
    // Held by unique_ptr so that an Obj keeps its address while the list grows; parent, children,
    // byId and itemOf all hold raw pointers to these.
    std::vector<std::unique_ptr<Obj>> all;
    // When two objects share an id, the one read last is found.
    std::map<std::string, const Obj*> byId;
    std::vector<const Obj*> roots;
    std::vector<std::string>& faults;

    explicit Reader(std::vector<std::string>& f) : faults(f) {}

    // [x, y, z] (or {"x":..}); a position must be finite and within the
    // coordinate limit, so the curve code never sees an infinity.
    Vec3 vec(const json& j, Vec3 def, const std::string& where, double bound) {
        // An absent vector is not a fault; it takes the default.
        if (j.is_null()) return def;
        if (j.is_array() && j.size() == 3 && finiteNumber(j[0], bound) && finiteNumber(j[1], bound) &&
            finiteNumber(j[2], bound))
            return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        if (j.is_object()) {
            // In the object form each missing component keeps its own default, so {"y": 5} as a
            // scale reads as (1, 5, 1).
            Vec3 v = def;
            v.x = static_cast<float>(numberField(j, "x", def.x, bound, where, faults));
            v.y = static_cast<float>(numberField(j, "y", def.y, bound, where, faults));
            v.z = static_cast<float>(numberField(j, "z", def.z, bound, where, faults));
            return v;
        }
        faults.push_back(where + ": expected three numbers within " + std::to_string(static_cast<long long>(bound)));
        return def;
    }

    // Reads one object and then its subtree, depth first. Roots come in at depth 1, and path grows
    // with each level so that messages can name the exact place.
    const Obj* add(const json& j, const Obj* parent, const std::string& path, int depth) {
        auto o = std::make_unique<Obj>();
        o->j = &j;
        o->path = path;
        o->parent = parent;
        if (!j.is_object()) faults.push_back(path + ": expected an object");
        const json& id = at(j, "id");
        if (id.is_string()) o->id = id.get<std::string>();
        else if (!id.is_null()) faults.push_back(path + ".id: expected a string");
        const json& name = at(j, "name");
        if (name.is_string()) o->name = name.get<std::string>();
        else if (!name.is_null()) faults.push_back(path + ".name: expected a string");
        // A bad id, name or vector is recorded and replaced by its default, so the children are
        // still read and checked.
        Vec3 lp = vec(at(j, "position"), {}, path + ".position", limits::kCoordinate);
        Quat lr = Quat::euler(vec(at(j, "rotation"), {}, path + ".rotation", 360'000));
        Vec3 ls = vec(at(j, "scale"), {1, 1, 1}, path + ".scale", 1'000);
        if (parent) {
            // The parent's scale acts on the local position before its rotation. With an unrotated
            // parent at x = 10 and scale 2, a child at local x = 3 stands at 16.
            Vec3 scaled(lp.x * parent->scale.x, lp.y * parent->scale.y, lp.z * parent->scale.z);
            o->world = parent->world + parent->rot * scaled;
            o->rot = parent->rot * lr;
            o->scale = Vec3(parent->scale.x * ls.x, parent->scale.y * ls.y, parent->scale.z * ls.z);
        } else {
            o->world = lp;
            o->rot = lr;
            o->scale = ls;
        }
        // Taken before the move, because o is empty afterwards.
        const Obj* raw = o.get();
        // Stored before the children are read, so a parent always precedes its descendants in the
        // list.
        all.push_back(std::move(o));
        if (!raw->id.empty()) byId[raw->id] = raw;
        const json& children = at(j, "children");
        if (children.is_array()) {
            // Bounds the recursion, so a deeply nested document gives a fault instead of
            // exhausting the stack. The object itself is kept, without its children.
            if (depth >= limits::kObjectDepth) {
                faults.push_back(path + ": objects nested deeper than " + std::to_string(limits::kObjectDepth) +
                                 " levels");
                return raw;
            }
            for (size_t i = 0; i < children.size(); ++i)
                const_cast<Obj*>(raw)->children.push_back(
                    add(children[i], raw, path + ".children[" + std::to_string(i) + "]", depth + 1));
        }
        return raw;
    }
};

}  // namespace

std::string stationEnumName(int id) {
    // The position in the list is the station id: 0 is "Dummy", 7 is "Thane" and 20 is
    // "Chennai_Beach". Inserting a name in the middle would renumber all that follow.
    static const char* names[] = {"Dummy", "Chhatrapati_Shivaji_Terminus", "Byculla", "Dadar", "Kurla", "Mumbai_Shed",
                                  "Ghatkopar", "Thane", "Dombivli", "Kalyan_Junction", "Tambaram", "Tambaram_Shed",
                                  "Chrompet", "Tirusulam", "Guindy", "Mambalam", "Nungambakkam", "Egmor", "Park",
                                  "Harbor", "Chennai_Beach"};
    return id >= 0 && id < static_cast<int>(std::size(names)) ? names[id] : "";
}

Network readScene(const json& scene) {
    Network n;
    auto& S = n.structural;
    Reader rd(S);
    if (!at(scene, "objects").is_array()) {
        // Without an object list nothing else can be checked, so this is the one fault that ends
        // the reading early, before the index is built.
        S.push_back("not a scene document: no \"objects\" list");
        return n;
    }
    const json& objects = scene["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        rd.roots.push_back(rd.add(objects[i], nullptr, "objects[" + std::to_string(i) + "]", 1));

    // Stations in line order, each with its sector (for a depot, the station
    // it is reached from). The train dimensions are the documented defaults.
    {
        Settings defaults;
        n.carLength = defaults.carLength;
        n.trainLength = defaults.trainLength();
    }
    for (auto& o : rd.all) {
        // Both the name and the component are required; an object with just one of them is passed
        // over.
        if (o->name != "TrackSet") continue;
        const json* c = comp(*o, kTrackSet);
        if (!c) continue;
        const json& ids = at(fields(*c), "stations");
        const json& sectors = at(fields(*c), "sectors");
        const std::string where = o->path + ".components." + kTrackSet + ".fields";
        if (!ids.is_array()) {
            S.push_back(where + ".stations: expected a list of station ids");
            continue;
        }
        // Station ids are StationEnum values: an id the game does not know
        // could never be chosen or reached.
        for (size_t i = 0; i < ids.size(); ++i) {
            // Wrapped in a one-key object so that intField can do the range check and the
            // reporting.
            json one{{"id", ids[i]}};
            std::string at_i = where + ".stations[" + std::to_string(i) + "]";
            int id = intField(one, "id", 0, at_i, S);
            std::string name = stationEnumName(id);
            // Id 0 has the name "Dummy", so the name test alone would let it through; it is also
            // what an unreadable id reads as.
            if (id <= 0 || name.empty()) {
                S.push_back(at_i + ": no station has id " + ids[i].dump());
                continue;
            }
            int depotOf = 0;
            // sectors runs parallel to stations by position; where it is absent or shorter, the
            // value stays 0.
            if (sectors.is_array() && i < sectors.size()) {
                json sec{{"id", sectors[i]}};
                depotOf = intField(sec, "id", 0, where + ".sectors[" + std::to_string(i) + "]", S);
            }
            // Rejected ids are skipped, so an index here can differ from the index in the scene's
            // list.
            n.stations.push_back({id, name, depotOf});
        }
    }
    if (n.stations.empty()) S.push_back("the scene names no stations (object \"TrackSet\" with a TrackSet listing them)");

    // Main tracks.
    std::map<std::string, int> trackOf;  // spline object id -> track index
    const Obj* mainSplines = nullptr;
    // If several roots carry the name, the last one is used.
    for (auto* r : rd.roots)
        if (r->name == "main Splines") mainSplines = r;
    if (!mainSplines) S.push_back("no scene object \"main Splines\"");
    else {
        for (auto* c : mainSplines->children) {
            const json* tt = comp(*c, kTrackType);
            if (!tt) {
                S.push_back("child \"" + c->name + "\" of \"main Splines\" has no " + kTrackType);
                continue;
            }
            std::string spl = refId(fields(*tt), "track");
            // The track's points are not under this child; its TrackType refers to a separate
            // spline object, whose children are the control points.
            const Obj* so = rd.byId.count(spl) ? rd.byId[spl] : nullptr;
            if (!so || !comp(*so, kSpline)) {
                S.push_back("track \"" + c->name + "\": its TrackType names no spline");
                continue;
            }
            NetTrack t;
            t.name = c->name;
            t.id = so->id;
            double along = 0;
            for (auto* p : so->children) {
                // Sums the straight distances between neighbouring points, which is cheap and
                // needs no curve.
                if (!t.controlPoints.empty()) along += (p->world - t.controlPoints.back()).length();
                t.controlPoints.push_back(p->world);
            }
            // The curve's table takes memory by length: refuse absurd tracks before measuring them.
            if (t.controlPoints.size() > limits::kTrackPoints || !(along <= limits::kTrackLength)) {
                S.push_back("track \"" + c->name + "\" (" + so->path + ") has " +
                            std::to_string(t.controlPoints.size()) + " control points over " + fmt(along) +
                            " units, beyond the limits of " + std::to_string(limits::kTrackPoints) + " points and " +
                            fmt(limits::kTrackLength) + " units");
                // The emptied track still enters the list, so items aligned to it are not also
                // reported as being on no main track.
                t.controlPoints.clear();
            }
            t.measure();
            if (t.controlPoints.size() < 2) S.push_back("track \"" + c->name + "\" has fewer than two control points");
            // The size before the push is the index the track is about to get.
            trackOf[so->id] = static_cast<int>(n.tracks.size());
            n.tracks.push_back(std::move(t));
        }
    }
    bool haveManager = false;
    for (auto* r : rd.roots) haveManager = haveManager || (r->name == "TrackManager" && comp(*r, kTrackManager));
    if (!haveManager) S.push_back("no scene object \"TrackManager\" with a TrackManager");

    // Fixed items.
    std::map<const Obj*, int> itemOf;
    for (auto& up : rd.all) {
        const Obj& o = *up;
        const json* ti = comp(o, kTrackItem);
        if (!ti) continue;
        NetItem it;
        // An unreadable type is taken as a speed limit and then goes through the speed board
        // checks below.
        if (!enumField(fields(*ti), "trackItemType", it.kind)) it.kind = TrackItemType::speedlimit;
        // Trains and their compartments are not part of the fixed network.
        if (it.kind == TrackItemType::Train || it.kind == TrackItemType::Compartment) continue;
        it.name = o.name;
        it.id = o.id;
        it.position = o.world;
        const json* al = comp(o, kSplineAlign);
        if (!al) {
            S.push_back("track item \"" + o.name + "\" has no " + kSplineAlign + " to hold it on a track");
        } else {
            const json& f = fields(*al);
            std::string spl = refId(f, "spline");
            it.dist = numberField(f, "distance", 0.0, limits::kTrackLength, o.path + ".components.SplineAlign.fields", S);
            // Only splines of main tracks are in trackOf, so an item aligned to any other spline
            // keeps its unset track.
            if (auto t = trackOf.find(spl); t != trackOf.end()) {
                it.track = t->second;
                const NetTrack& tr = n.tracks[it.track];
                // The item's place is stored twice, as a world position and as a distance along
                // the track. The distance decides where it is; this compares the two and tolerates
                // half a unit.
                Vec3 on = tr.pointAt(it.dist);
                double off = (on - o.world).length();
                if (off > 0.5)
                    S.push_back("track item \"" + o.name + "\" stands " + fmt(off) + " units from its place on track \"" +
                                tr.name + "\"");
            } else if (!spl.empty()) {
                S.push_back("track item \"" + o.name + "\" is aligned to \"" + spl + "\", which is no main track");
            }
        }
        const json* extra = nullptr;
        // The component is looked up inside the condition, so a station without one falls through
        // to the branch that reports it.
        if (it.kind == TrackItemType::station && (extra = comp(o, kPlatformController))) {
            const json& f = fields(*extra);
            // The results are ignored on purpose of the defaults: a field that cannot be read
            // leaves the item's initial value.
            enumField(f, "direction", it.direction);
            enumField(f, "platformType", it.platformType);
            enumField(f, "platformPosition", it.side);
            const std::string where = o.path + ".components." + kPlatformController + ".fields";
            it.stationId = intField(f, "station_id", 0, where, S);
            it.platformId = intField(f, "platform_id", 0, where, S);
            // A missing station_id reads as 0, which has the name "Dummy" and therefore needs the
            // separate test.
            if (stationEnumName(it.stationId).empty() || it.stationId <= 0)
                S.push_back(where + ".station_id: no station has id " + std::to_string(it.stationId));
        } else if (it.kind == TrackItemType::station) {
            S.push_back("platform item \"" + o.name + "\" has no " + kPlatformController);
        }
        if (it.kind == TrackItemType::Signal) {
            if ((extra = comp(o, kSignalController))) enumField(fields(*extra), "direction", it.direction);
            else S.push_back("signal item \"" + o.name + "\" has no " + kSignalController);
        }
        if (it.kind == TrackItemType::speedlimit) {
            if ((extra = comp(o, kSpeedLimitController))) {
                const json& sl = at(fields(*extra), "speedlimit");
                auto kmh = [](const json& v) {
                    auto n = int64Of(v);
                    // Only whole numbers within 1000 either way pass, so the get<int>() below
                    // cannot overflow; 60.5 or "60" is refused.
                    return n && *n >= -1000 && *n <= 1000;
                };
                if (sl.is_array() && sl.size() == 2 && kmh(sl[0]) && kmh(sl[1]))
                    it.limits = {sl[0].get<int>(), sl[1].get<int>()};
                else S.push_back("speed board \"" + o.name + "\" needs two integer limits");
            } else {
                S.push_back("speed board \"" + o.name + "\" has no " + kSpeedLimitController);
            }
        }
        // Recorded just before the push, so the value is the item's final index. Skipped objects
        // have no entry.
        itemOf[&o] = static_cast<int>(n.items.size());
        n.items.push_back(std::move(it));
    }

    // Switches.
    for (auto& up : rd.all) {
        const Obj& o = *up;
        const json* ct = comp(o, kConnectingTrack);
        if (!ct) continue;
        NetSwitch s;
        s.name = o.name;
        const json& f = fields(*ct);
        // An absent key means forward at the first end and backward at the last.
        json dc = f.contains("directionCompatible") ? f["directionCompatible"] : json::array({"forward", "backward"});
        if (!dc.is_array() || dc.size() != 2) S.push_back("switch \"" + o.name + "\" needs two directionCompatible entries");
        else
            for (int e = 0; e < 2; ++e) {
                json one{{"v", dc[e]}};
                if (!enumField(one, "v", s.directionCompatible[e]))
                    S.push_back("switch \"" + o.name + "\": directionCompatible entry " + std::to_string(e) + " is no direction");
            }
        const json& fc = at(f, "force_change");
        // Used only as a pair of booleans; any other shape keeps the defaults and is not reported.
        if (fc.is_array() && fc.size() == 2 && fc[0].is_boolean() && fc[1].is_boolean())
            s.forceChange = {fc[0].get<bool>(), fc[1].get<bool>()};
        if (!comp(o, kSpline)) S.push_back("switch \"" + o.name + "\" has no connecting spline");
        std::vector<const Obj*> cps;
        // Collects by name, whatever the order of the children, and stops at the first gap: CP000,
        // CP001 and CP003 give two points.
        for (int i = 0;; ++i) {
            std::ostringstream name;
            name << "CP" << std::setw(3) << std::setfill('0') << i;
            auto c = std::find_if(o.children.begin(), o.children.end(), [&](const Obj* x) { return x->name == name.str(); });
            if (c == o.children.end()) break;
            cps.push_back(*c);
        }
        s.cpCount = static_cast<int>(cps.size());
        // With fewer than two points the switch is still listed, but its ends stay unclaimed, and
        // the last loop reports a trackchange item left that way.
        if (cps.size() >= 2) {
            for (int e = 0; e < 2; ++e) {
                const Obj* cp = e == 0 ? cps.front() : cps.back();
                auto it = itemOf.find(cp);
                if (it == itemOf.end()) {
                    S.push_back("switch \"" + o.name + "\": " + cp->name + " carries no track item");
                    continue;
                }
                // The reference stays valid because no items are added during this pass.
                NetItem& item = n.items[it->second];
                if (item.kind != TrackItemType::trackchange) {
                    S.push_back("switch \"" + o.name + "\": " + cp->name + " is a " + std::string(enumName(item.kind)) +
                                " item, not a trackchange item");
                    continue;
                }
                // CP names repeat from switch to switch, so the switch's name is put in front to
                // tell the ends apart in messages.
                item.name = o.name + "/" + cp->name;
                // The switch is pushed once, at the end of this iteration, so the current size is
                // its index.
                item.sw = static_cast<int>(n.switches.size());
                item.swEnd = e;
                s.end[e] = it->second;
            }
            std::vector<Vec3> pts;
            for (auto* c : cps) pts.push_back(c->world);
            // The curve runs through all the CP points, while only the first and last of them are
            // tied to track items.
            SplineCurve curve = SplineCurve::through(pts);
            s.length = curve.length();
            // Admitted directions from the geometry: at CP000 a vehicle enters
            // travelling along the connecting spline, at the last end against it.
            for (int e = 0; e < 2; ++e) {
                // An end without a claimed item or without a main track has no tangent to compare
                // with.
                if (s.end[e] < 0 || n.items[s.end[e]].track < 0) continue;
                // Where both the connecting spline and the main track run along +z, the first end
                // gives a positive dot product and forward; the last end is negated and gives
                // backward.
                Vec3 t = e == 0 ? curve.tangent(0) : -curve.tangent(1);
                Vec3 m = n.tracks[n.items[s.end[e]].track].tangentAt(n.items[s.end[e]].dist);
                float dot = t.x * m.x + t.y * m.y + t.z * m.z;
                // Nearly perpendicular tangents say nothing about direction, so implied stays
                // unset. Scaling by t's length keeps the test independent of how long that tangent
                // is.
                if (std::abs(dot) > 1e-3f * t.length()) s.implied[e] = dot > 0 ? Direction::forward : Direction::backward;
            }
        }
        n.switches.push_back(s);
    }
    // Switch ends that no switch claims.
    for (auto& it : n.items)
        if (it.kind == TrackItemType::trackchange && it.sw < 0)
            S.push_back("switch end \"" + it.name + "\" belongs to no switch (it must be the first or last CP child of one)");

    // Comes last, when tracks, items, switches and their links are complete.
    n.index();
    return n;
}

}  // namespace vk::route
