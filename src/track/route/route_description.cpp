// Reading a route description. Descriptions are edited by hand, so every
// fault names the JSON path where it sits and nothing is guessed.

#include <fstream>
#include <sstream>

#include "track/route/route.h"
#include "track/route/route_scene.h"

namespace vk::route {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) { throw RouteError(path + ": " + what); }

const json& member(const json& j, const std::string& path, const char* key) {
    if (!j.is_object()) fail(path, "expected an object");
    auto it = j.find(key);
    if (it == j.end()) fail(path, std::string("missing \"") + key + "\"");
    return *it;
}

double number(const json& j, const std::string& path) {
    if (!j.is_number()) fail(path, "expected a number");
    double v = j.get<double>();
    if (!std::isfinite(v)) fail(path, "expected a finite number");
    return v;
}

int integer(const json& j, const std::string& path) {
    if (!j.is_number_integer()) fail(path, "expected an integer");
    return j.get<int>();
}

std::string text(const json& j, const std::string& path) {
    if (!j.is_string()) fail(path, "expected a string");
    return j.get<std::string>();
}

template <class T>
void optNumber(const json& j, const std::string& path, const char* key, T& out) {
    if (auto it = j.find(key); it != j.end()) {
        if constexpr (std::is_integral_v<T>) out = integer(*it, path + "." + key);
        else out = number(*it, path + "." + key);
    }
}

void optText(const json& j, const std::string& path, const char* key, std::string& out) {
    if (auto it = j.find(key); it != j.end()) out = text(*it, path + "." + key);
}

void optBool(const json& j, const std::string& path, const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end()) {
        if (!it->is_boolean()) fail(path + "." + key, "expected true or false");
        out = it->get<bool>();
    }
}

template <class E>
E enumValue(const json& j, const std::string& path) {
    E e{};
    std::string s = text(j, path);
    if (!enumFromName(s, e)) {
        std::string names;
        for (auto& [v, n] : EnumNames<E>::entries()) names += std::string(names.empty() ? "" : ", ") + n;
        fail(path, "\"" + s + "\" is not one of " + names);
    }
    return e;
}

// Rejects keys a section does not know, so a misspelt key is an error, not silently ignored.
void onlyKeys(const json& j, const std::string& path, std::initializer_list<const char*> keys) {
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (auto* key : keys) known = known || k == key;
        if (!known) fail(path, "unknown key \"" + k + "\"");
    }
}

ChainageRange range(const json& j, const std::string& path) {
    onlyKeys(j, path, {"track", "from", "to", "limit"});
    ChainageRange r;
    r.track = text(member(j, path, "track"), path + ".track");
    r.from = number(member(j, path, "from"), path + ".from");
    r.to = number(member(j, path, "to"), path + ".to");
    if (r.to <= r.from) fail(path, "\"to\" must lie beyond \"from\"");
    return r;
}

void checkTrackName(const Description& d, const std::string& name, const std::string& path, bool allowAll) {
    if (allowAll && name == "*") return;
    if (!d.track(name)) fail(path, "unknown track \"" + name + "\"");
}

}  // namespace

double Description::alignmentLength() const {
    double l = 0;
    for (auto& e : alignment) l += e.length;
    return l;
}

const TrackDesc* Description::track(const std::string& n) const {
    for (auto& t : tracks)
        if (t.name == n) return &t;
    return nullptr;
}

std::string displayName(const std::string& e) {
    std::string s = e;
    for (auto& c : s)
        if (c == '_') c = ' ';
    return s;
}

Description parseDescription(const json& j) {
    const std::string root = "$";
    if (!j.is_object()) fail(root, "expected an object");
    onlyKeys(j, root, {"format", "version", "route", "name", "scene", "trackSet", "routeObject", "start", "alignment",
                       "profile", "tracks", "stations", "switches", "twoWay", "speedZones", "signals", "settings",
                       "scenery", "comment"});
    if (text(member(j, root, "format"), "$.format") != "velkira-route") fail("$.format", "expected \"velkira-route\"");
    if (integer(member(j, root, "version"), "$.version") != 1) fail("$.version", "only version 1 is known");

    Description d;
    d.route = integer(member(j, root, "route"), "$.route");
    d.name = text(member(j, root, "name"), "$.name");
    d.scene = text(member(j, root, "scene"), "$.scene");
    d.trackSet = text(member(j, root, "trackSet"), "$.trackSet");
    d.routeObject = text(member(j, root, "routeObject"), "$.routeObject");

    if (auto it = j.find("settings"); it != j.end()) {
        const std::string p = "$.settings";
        auto& s = d.settings;
        onlyKeys(*it, p, {"lineSpeed", "crossoverSpeed", "terminusSpeed", "sidingSpeed", "carLength", "maxCars",
                          "platformLength", "stopMargin", "crossoverLength", "blockSpacing", "switchZoneMargin",
                          "controlPointSpacing", "curvePointSpacing"});
        optNumber(*it, p, "lineSpeed", s.lineSpeed);
        optNumber(*it, p, "crossoverSpeed", s.crossoverSpeed);
        optNumber(*it, p, "terminusSpeed", s.terminusSpeed);
        optNumber(*it, p, "sidingSpeed", s.sidingSpeed);
        optNumber(*it, p, "carLength", s.carLength);
        optNumber(*it, p, "maxCars", s.maxCars);
        optNumber(*it, p, "platformLength", s.platformLength);
        optNumber(*it, p, "stopMargin", s.stopMargin);
        optNumber(*it, p, "crossoverLength", s.crossoverLength);
        optNumber(*it, p, "blockSpacing", s.blockSpacing);
        optNumber(*it, p, "switchZoneMargin", s.switchZoneMargin);
        optNumber(*it, p, "controlPointSpacing", s.controlPointSpacing);
        optNumber(*it, p, "curvePointSpacing", s.curvePointSpacing);
        if (s.carLength <= 0 || s.maxCars <= 0) fail(p, "carLength and maxCars must be positive");
        if (s.platformLength < s.trainLength() + 2 * s.stopMargin)
            fail(p + ".platformLength", "a platform must hold the longest train (" +
                                            std::to_string(static_cast<int>(s.trainLength())) +
                                            " units) and both stop margins");
        if (s.controlPointSpacing < 5 || s.curvePointSpacing < 5) fail(p, "control point spacing below 5 units");
        if (s.blockSpacing < 100) fail(p + ".blockSpacing", "must be at least 100 units");
    }

    if (auto it = j.find("start"); it != j.end()) {
        const std::string p = "$.start";
        onlyKeys(*it, p, {"x", "y", "z", "heading"});
        double x = 0, y = 0, z = 0;
        optNumber(*it, p, "x", x);
        optNumber(*it, p, "y", y);
        optNumber(*it, p, "z", z);
        optNumber(*it, p, "heading", d.heading);
        d.start = Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }

    const json& al = member(j, root, "alignment");
    if (!al.is_array() || al.empty()) fail("$.alignment", "expected a non-empty list");
    for (size_t i = 0; i < al.size(); ++i) {
        std::string p = "$.alignment[" + std::to_string(i) + "]";
        onlyKeys(al[i], p, {"straight", "curve", "radius", "turn"});
        AlignElement e;
        if (al[i].contains("straight")) {
            e.length = number(al[i]["straight"], p + ".straight");
        } else {
            e.length = number(member(al[i], p, "curve"), p + ".curve");
            e.radius = number(member(al[i], p, "radius"), p + ".radius");
            std::string t = text(member(al[i], p, "turn"), p + ".turn");
            if (t == "left") e.turn = -1;
            else if (t == "right") e.turn = 1;
            else fail(p + ".turn", "expected \"left\" or \"right\"");
            if (e.radius < 200) fail(p + ".radius", "below 200 units: no train could run it");
        }
        if (e.length <= 0) fail(p, "length must be positive");
        d.alignment.push_back(e);
    }
    const double len = d.alignmentLength();

    if (auto it = j.find("profile"); it != j.end()) {
        if (!it->is_array()) fail("$.profile", "expected a list of [chainage, height]");
        double last = -1e300;
        for (size_t i = 0; i < it->size(); ++i) {
            std::string p = "$.profile[" + std::to_string(i) + "]";
            auto& e = (*it)[i];
            if (!e.is_array() || e.size() != 2) fail(p, "expected [chainage, height]");
            ProfilePoint pp{number(e[0], p + "[0]"), number(e[1], p + "[1]")};
            if (pp.at <= last) fail(p, "chainages must increase");
            last = pp.at;
            d.profile.push_back(pp);
        }
        for (size_t i = 1; i < d.profile.size(); ++i) {
            double g = (d.profile[i].height - d.profile[i - 1].height) / (d.profile[i].at - d.profile[i - 1].at);
            if (std::abs(g) > 0.03)
                fail("$.profile[" + std::to_string(i) + "]", "gradient steeper than 1 in 33");
        }
    }

    const json& tr = member(j, root, "tracks");
    if (!tr.is_array() || tr.empty()) fail("$.tracks", "expected a non-empty list");
    for (size_t i = 0; i < tr.size(); ++i) {
        std::string p = "$.tracks[" + std::to_string(i) + "]";
        onlyKeys(tr[i], p, {"name", "offset", "from", "to", "running", "speed"});
        TrackDesc t;
        t.name = text(member(tr[i], p, "name"), p + ".name");
        if (d.track(t.name)) fail(p + ".name", "track \"" + t.name + "\" named twice");
        optNumber(tr[i], p, "offset", t.offset);
        optNumber(tr[i], p, "from", t.from);
        optNumber(tr[i], p, "to", t.to);
        optNumber(tr[i], p, "speed", t.speed);
        if (t.to < 0) t.to = len;
        if (auto r = tr[i].find("running"); r != tr[i].end()) t.running = enumValue<Direction>(*r, p + ".running");
        if (t.from < 0 || t.to > len + 1e-6 || t.to - t.from < 50)
            fail(p, "range must lie within the alignment (0 to " + std::to_string(static_cast<int>(len)) +
                        ") and be at least 50 units long");
        d.tracks.push_back(t);
    }

    const json& st = member(j, root, "stations");
    if (!st.is_array() || st.size() < 2) fail("$.stations", "expected at least two stations");
    for (size_t i = 0; i < st.size(); ++i) {
        std::string p = "$.stations[" + std::to_string(i) + "]";
        onlyKeys(st[i], p, {"id", "name", "at", "depotOf", "platforms"});
        StationDesc s;
        s.id = integer(member(st[i], p, "id"), p + ".id");
        s.name = text(member(st[i], p, "name"), p + ".name");
        s.at = number(member(st[i], p, "at"), p + ".at");
        optNumber(st[i], p, "depotOf", s.depotOf);
        if (s.id <= 0) fail(p + ".id", "station ids start at 1");
        if (std::string known = stationEnumName(s.id); !known.empty() && known != s.name)
            fail(p + ".name", "station " + std::to_string(s.id) + " is " + known + ", not " + s.name);
        for (auto& o : d.stations)
            if (o.id == s.id) fail(p + ".id", "station id " + std::to_string(s.id) + " used twice");
        const json& pl = member(st[i], p, "platforms");
        if (!pl.is_array() || pl.empty()) fail(p + ".platforms", "expected a non-empty list");
        for (size_t k = 0; k < pl.size(); ++k) {
            std::string q = p + ".platforms[" + std::to_string(k) + "]";
            onlyKeys(pl[k], q, {"number", "track", "side", "type", "directions", "length", "shift"});
            PlatformDesc pd;
            pd.number = integer(member(pl[k], q, "number"), q + ".number");
            pd.track = text(member(pl[k], q, "track"), q + ".track");
            checkTrackName(d, pd.track, q + ".track", false);
            if (auto v = pl[k].find("side"); v != pl[k].end()) pd.side = enumValue<PlatFormPosition>(*v, q + ".side");
            if (auto v = pl[k].find("type"); v != pl[k].end()) pd.type = enumValue<PlatformType>(*v, q + ".type");
            const json& dirs = member(pl[k], q, "directions");
            if (!dirs.is_array() || dirs.empty()) fail(q + ".directions", "expected a non-empty list");
            for (size_t m = 0; m < dirs.size(); ++m)
                pd.directions.push_back(enumValue<Direction>(dirs[m], q + ".directions[" + std::to_string(m) + "]"));
            optNumber(pl[k], q, "length", pd.length);
            optNumber(pl[k], q, "shift", pd.shift);
            for (auto& o : s.platforms)
                if (o.number == pd.number) fail(q + ".number", "platform number used twice");
            s.platforms.push_back(pd);
        }
        d.stations.push_back(s);
    }
    for (size_t i = 0; i < d.stations.size(); ++i) {
        auto& s = d.stations[i];
        if (!s.depotOf) continue;
        bool found = false;
        for (auto& o : d.stations) found = found || (o.id == s.depotOf && !o.depotOf);
        if (!found) fail("$.stations[" + std::to_string(i) + "].depotOf", "names no station on the line");
    }

    if (auto it = j.find("switches"); it != j.end()) {
        if (!it->is_array()) fail("$.switches", "expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            std::string p = "$.switches[" + std::to_string(i) + "]";
            auto& e = (*it)[i];
            onlyKeys(e, p, {"name", "from", "to", "at", "length", "forceChange"});
            SwitchDesc s;
            optText(e, p, "name", s.name);
            s.from = text(member(e, p, "from"), p + ".from");
            s.to = text(member(e, p, "to"), p + ".to");
            checkTrackName(d, s.from, p + ".from", false);
            checkTrackName(d, s.to, p + ".to", false);
            if (s.from == s.to) fail(p, "a switch joins two different tracks");
            s.at = number(member(e, p, "at"), p + ".at");
            optNumber(e, p, "length", s.length);
            if (auto f = e.find("forceChange"); f != e.end()) {
                if (!f->is_array() || f->size() != 2 || !(*f)[0].is_boolean() || !(*f)[1].is_boolean())
                    fail(p + ".forceChange", "expected [bool, bool]");
                s.forceChange = {(*f)[0].get<bool>(), (*f)[1].get<bool>()};
            }
            d.switches.push_back(s);
        }
    }

    auto ranges = [&](const char* key, auto&& each) {
        if (auto it = j.find(key); it != j.end()) {
            if (!it->is_array()) fail(std::string("$.") + key, "expected a list");
            for (size_t i = 0; i < it->size(); ++i) each((*it)[i], std::string("$.") + key + "[" + std::to_string(i) + "]");
        }
    };
    ranges("twoWay", [&](const json& e, const std::string& p) {
        ChainageRange r = range(e, p);
        checkTrackName(d, r.track, p + ".track", true);
        d.twoWay.push_back(r);
    });
    ranges("speedZones", [&](const json& e, const std::string& p) {
        SpeedZone z;
        z.range = range(e, p);
        checkTrackName(d, z.range.track, p + ".track", true);
        z.limit = integer(member(e, p, "limit"), p + ".limit");
        if (z.limit <= 0 || z.limit > 400) fail(p + ".limit", "expected 1 to 400 km/h");
        d.speedZones.push_back(z);
    });
    ranges("signals", [&](const json& e, const std::string& p) {
        onlyKeys(e, p, {"track", "at", "direction"});
        SignalDesc s;
        s.track = text(member(e, p, "track"), p + ".track");
        checkTrackName(d, s.track, p + ".track", false);
        s.at = number(member(e, p, "at"), p + ".at");
        s.direction = enumValue<Direction>(member(e, p, "direction"), p + ".direction");
        d.signals.push_back(s);
    });

    if (auto it = j.find("scenery"); it != j.end()) {
        const std::string p = "$.scenery";
        onlyKeys(*it, p, {"enabled", "seed", "treeSpacing", "buildingsPerStation", "groundMargin"});
        optBool(*it, p, "enabled", d.scenery.enabled);
        optNumber(*it, p, "seed", d.scenery.seed);
        optNumber(*it, p, "treeSpacing", d.scenery.treeSpacing);
        optNumber(*it, p, "buildingsPerStation", d.scenery.buildingsPerStation);
        optNumber(*it, p, "groundMargin", d.scenery.groundMargin);
        if (d.scenery.treeSpacing < 10) fail(p + ".treeSpacing", "below 10 units");
    }
    return d;
}

Description loadDescription(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RouteError(path + ": cannot open");
    json j;
    try {
        j = json::parse(in);
    } catch (const json::parse_error& e) {
        throw RouteError(path + ": not valid JSON: " + e.what());
    }
    try {
        return parseDescription(j);
    } catch (const RouteError& e) {
        throw RouteError(path + ": " + e.what());
    }
}

}  // namespace vk::route
