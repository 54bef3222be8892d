// Reading the track network out of a scene document, the way the game binds
// it: the children of "main Splines" are the main tracks, every object with a
// track item is an item held by its align component, every switch object
// collects its "CP000".."CPnnn" children. Faults are recorded, not thrown, so
// a check lists all of them.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <map>
#include <sstream>

#include "track/route/route.h"
#include "track/route/route_scene.h"

namespace vk::route {

using nlohmann::json;

namespace {

struct Obj {
    const json* j;
    std::string id, name;
    Vec3 world{};
    Quat rot{};
    Vec3 scale{1, 1, 1};
    const Obj* parent = nullptr;
    std::vector<const Obj*> children;
};

Vec3 readVec(const json& j, Vec3 def) {
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
        return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    if (j.is_object())
        return Vec3(j.value("x", def.x), j.value("y", def.y), j.value("z", def.z));
    return def;
}

const json* comp(const Obj& o, const char* type) {
    auto it = o.j->find("components");
    if (it == o.j->end() || !it->is_array()) return nullptr;
    for (auto& c : *it)
        if (c.is_object() && c.value("type", std::string()) == type) return &c;
    return nullptr;
}

const json& fields(const json& c) {
    static const json empty = json::object();
    auto it = c.find("fields");
    return it != c.end() && it->is_object() ? *it : empty;
}

template <class E>
bool enumField(const json& f, const char* key, E& out) {
    auto it = f.find(key);
    if (it == f.end()) return false;
    if (it->is_string()) return enumFromName(it->get<std::string>(), out);
    if (it->is_number_integer()) {
        int v = it->get<int>();
        for (auto& [e, n] : EnumNames<E>::entries())
            if (static_cast<int>(e) == v) { out = e; return true; }
    }
    return false;
}

std::string refId(const json& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end() || !it->is_object()) return {};
    auto r = it->find("ref");
    return r != it->end() && r->is_string() ? r->get<std::string>() : std::string();
}

std::string fmt(double v) {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(1);
    o << v;
    return o.str();
}

struct Reader {
    std::vector<std::unique_ptr<Obj>> all;
    std::map<std::string, const Obj*> byId;
    std::vector<const Obj*> roots;

    const Obj* add(const json& j, const Obj* parent) {
        auto o = std::make_unique<Obj>();
        o->j = &j;
        o->parent = parent;
        o->id = j.value("id", std::string());
        o->name = j.value("name", std::string());
        Vec3 lp = j.contains("position") ? readVec(j["position"], {}) : Vec3{};
        Quat lr = j.contains("rotation") ? Quat::euler(readVec(j["rotation"], {})) : Quat{};
        Vec3 ls = j.contains("scale") ? readVec(j["scale"], {1, 1, 1}) : Vec3{1, 1, 1};
        if (parent) {
            Vec3 scaled(lp.x * parent->scale.x, lp.y * parent->scale.y, lp.z * parent->scale.z);
            o->world = parent->world + parent->rot * scaled;
            o->rot = parent->rot * lr;
            o->scale = Vec3(parent->scale.x * ls.x, parent->scale.y * ls.y, parent->scale.z * ls.z);
        } else {
            o->world = lp;
            o->rot = lr;
            o->scale = ls;
        }
        const Obj* raw = o.get();
        all.push_back(std::move(o));
        if (!raw->id.empty()) byId[raw->id] = raw;
        if (auto it = j.find("children"); it != j.end() && it->is_array())
            for (auto& c : *it) const_cast<Obj*>(raw)->children.push_back(add(c, raw));
        return raw;
    }
};

}  // namespace

std::string stationEnumName(int id) {
    static const char* names[] = {"Dummy", "Chhatrapati_Shivaji_Terminus", "Byculla", "Dadar", "Kurla", "Mumbai_Shed",
                                  "Ghatkopar", "Thane", "Dombivli", "Kalyan_Junction", "Tambaram", "Tambaram_Shed",
                                  "Chrompet", "Tirusulam", "Guindy", "Mambalam", "Nungambakkam", "Egmor", "Park",
                                  "Harbor", "Chennai_Beach"};
    return id >= 0 && id < static_cast<int>(std::size(names)) ? names[id] : "";
}

Network readScene(const json& scene) {
    Network n;
    auto& S = n.structural;
    Reader rd;
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        S.push_back("not a scene document: no \"objects\" list");
        return n;
    }
    for (auto& o : scene["objects"]) rd.roots.push_back(rd.add(o, nullptr));

    // Stations in line order, each with its sector (for a depot, the station
    // it is reached from). The train dimensions are the documented defaults.
    {
        Settings defaults;
        n.carLength = defaults.carLength;
        n.trainLength = defaults.trainLength();
    }
    for (auto& o : rd.all) {
        if (o->name != "TrackSet") continue;
        const json* c = comp(*o, kTrackSet);
        if (!c) continue;
        auto ids = fields(*c).value("stations", json::array());
        auto sectors = fields(*c).value("sectors", json::array());
        for (size_t i = 0; i < ids.size(); ++i) {
            if (!ids[i].is_number_integer()) continue;
            int id = ids[i].get<int>();
            int depotOf = i < sectors.size() && sectors[i].is_number_integer() ? sectors[i].get<int>() : 0;
            std::string name = stationEnumName(id);
            n.stations.push_back({id, name.empty() ? "station " + std::to_string(id) : name, depotOf});
        }
    }
    if (n.stations.empty()) S.push_back("the scene names no stations (object \"TrackSet\" with a TrackSet listing them)");

    // Main tracks.
    std::map<std::string, int> trackOf;  // spline object id -> track index
    const Obj* mainSplines = nullptr;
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
            const Obj* so = rd.byId.count(spl) ? rd.byId[spl] : nullptr;
            if (!so || !comp(*so, kSpline)) {
                S.push_back("track \"" + c->name + "\": its TrackType names no spline");
                continue;
            }
            NetTrack t;
            t.name = c->name;
            t.id = so->id;
            for (auto* p : so->children) t.controlPoints.push_back(p->world);
            t.measure();
            if (t.controlPoints.size() < 2) S.push_back("track \"" + c->name + "\" has fewer than two control points");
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
        if (!enumField(fields(*ti), "trackItemType", it.kind)) it.kind = TrackItemType::speedlimit;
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
            it.dist = f.value("distance", 0.0);
            if (auto t = trackOf.find(spl); t != trackOf.end()) {
                it.track = t->second;
                const NetTrack& tr = n.tracks[it.track];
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
        if (it.kind == TrackItemType::station && (extra = comp(o, kPlatformController))) {
            const json& f = fields(*extra);
            enumField(f, "direction", it.direction);
            enumField(f, "platformType", it.platformType);
            enumField(f, "platformPosition", it.side);
            it.stationId = f.value("station_id", 0);
            it.platformId = f.value("platform_id", 0);
        } else if (it.kind == TrackItemType::station) {
            S.push_back("platform item \"" + o.name + "\" has no " + kPlatformController);
        }
        if (it.kind == TrackItemType::Signal) {
            if ((extra = comp(o, kSignalController))) enumField(fields(*extra), "direction", it.direction);
            else S.push_back("signal item \"" + o.name + "\" has no " + kSignalController);
        }
        if (it.kind == TrackItemType::speedlimit) {
            if ((extra = comp(o, kSpeedLimitController))) {
                auto sl = fields(*extra).value("speedlimit", json::array());
                if (sl.is_array() && sl.size() == 2 && sl[0].is_number_integer() && sl[1].is_number_integer())
                    it.limits = {sl[0].get<int>(), sl[1].get<int>()};
                else S.push_back("speed board \"" + o.name + "\" needs two integer limits");
            } else {
                S.push_back("speed board \"" + o.name + "\" has no " + kSpeedLimitController);
            }
        }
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
        auto dc = f.value("directionCompatible", json::array({"forward", "backward"}));
        if (!dc.is_array() || dc.size() != 2) S.push_back("switch \"" + o.name + "\" needs two directionCompatible entries");
        else
            for (int e = 0; e < 2; ++e) {
                json one{{"v", dc[e]}};
                if (!enumField(one, "v", s.directionCompatible[e]))
                    S.push_back("switch \"" + o.name + "\": directionCompatible entry " + std::to_string(e) + " is no direction");
            }
        auto fc = f.value("force_change", json::array({false, false}));
        if (fc.is_array() && fc.size() == 2 && fc[0].is_boolean() && fc[1].is_boolean())
            s.forceChange = {fc[0].get<bool>(), fc[1].get<bool>()};
        if (!comp(o, kSpline)) S.push_back("switch \"" + o.name + "\" has no connecting spline");
        std::vector<const Obj*> cps;
        for (int i = 0;; ++i) {
            std::ostringstream name;
            name << "CP" << std::setw(3) << std::setfill('0') << i;
            auto c = std::find_if(o.children.begin(), o.children.end(), [&](const Obj* x) { return x->name == name.str(); });
            if (c == o.children.end()) break;
            cps.push_back(*c);
        }
        s.cpCount = static_cast<int>(cps.size());
        if (cps.size() >= 2) {
            for (int e = 0; e < 2; ++e) {
                const Obj* cp = e == 0 ? cps.front() : cps.back();
                auto it = itemOf.find(cp);
                if (it == itemOf.end()) {
                    S.push_back("switch \"" + o.name + "\": " + cp->name + " carries no track item");
                    continue;
                }
                NetItem& item = n.items[it->second];
                if (item.kind != TrackItemType::trackchange) {
                    S.push_back("switch \"" + o.name + "\": " + cp->name + " is a " + std::string(enumName(item.kind)) +
                                " item, not a trackchange item");
                    continue;
                }
                item.name = o.name + "/" + cp->name;
                item.sw = static_cast<int>(n.switches.size());
                item.swEnd = e;
                s.end[e] = it->second;
            }
            std::vector<Vec3> pts;
            for (auto* c : cps) pts.push_back(c->world);
            SplineCurve curve = SplineCurve::through(pts);
            s.length = curve.length();
            // Admitted directions from the geometry: at CP000 a vehicle enters
            // travelling along the connecting spline, at the last end against it.
            for (int e = 0; e < 2; ++e) {
                if (s.end[e] < 0 || n.items[s.end[e]].track < 0) continue;
                Vec3 t = e == 0 ? curve.tangent(0) : -curve.tangent(1);
                Vec3 m = n.tracks[n.items[s.end[e]].track].tangentAt(n.items[s.end[e]].dist);
                float dot = t.x * m.x + t.y * m.y + t.z * m.z;
                if (std::abs(dot) > 1e-3f * t.length()) s.implied[e] = dot > 0 ? Direction::forward : Direction::backward;
            }
        }
        n.switches.push_back(s);
    }
    // Switch ends that no switch claims.
    for (auto& it : n.items)
        if (it.kind == TrackItemType::trackchange && it.sw < 0)
            S.push_back("switch end \"" + it.name + "\" belongs to no switch (it must be the first or last CP child of one)");

    n.index();
    return n;
}

}  // namespace vk::route
