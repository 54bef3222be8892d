// Reading a route description. Descriptions are edited by hand, so every
// fault names the JSON path where it sits and nothing is guessed.

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

#include "platform/core/file_read.h"

#include "track/route/route.h"
#include "track/route/route_scene.h"

namespace vk::route {

using nlohmann::json;

namespace {

// Does not return, which lets callers use the checked value straight after the test. The path
// comes first in the message, as in "$.route: expected an integer".
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw RouteError(path + ": " + what); }

// Looks up a required key. The result refers into j, so it is valid only as long as that document
// lives. A key holding null counts as present and is left to the type check that follows.
const json& member(const json& j, const std::string& path, const char* key) {
    if (!j.is_object()) fail(path, "expected an object");
    auto it = j.find(key);
    if (it == j.end()) fail(path, std::string("missing \"") + key + "\"");
    return *it;
}

// Used for messages only: a stream prints six significant digits by default, so 60000.5 reads as
// 60000.5 but 1234567 reads as 1.23457e+06.
std::string numberText(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Every number has a range: a value beyond it is refused, never clamped.
double number(const json& j, const std::string& path, double lo, double hi) {
    if (!j.is_number()) fail(path, "expected a number");
    double v = j.get<double>();
    // Must come before the range test, because both comparisons are false for NaN and it would
    // pass as in range.
    if (!std::isfinite(v)) fail(path, "expected a finite number");
    if (v < lo || v > hi) fail(path, numberText(v) + " is outside " + numberText(lo) + " to " + numberText(hi));
    return v;
}

// Integers are read at full width and range-checked, so 4294967305 is refused
// rather than wrapped to 9.
int integer(const json& j, const std::string& path, int lo, int hi) {
    if (!j.is_number_integer()) fail(path, "expected an integer");
    // The library stores an integer either as unsigned or as signed, and each form is compared in
    // its own type. For unsigned values a negative lo is raised to 0 first; cast directly, -1
    // would become a huge bound and refuse everything. The hi >= 0 test refuses unsigned values
    // when the whole range is negative.
    bool inRange = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(std::max(hi, 0)) && hi >= 0
                                                && j.get<uint64_t>() >= static_cast<uint64_t>(std::max(lo, 0))
                                          : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    if (!inRange) {
        std::string v = j.is_number_unsigned() ? std::to_string(j.get<uint64_t>()) : std::to_string(j.get<int64_t>());
        fail(path, v + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    // The value has already been shown to lie between two ints, so this narrowing cannot change
    // it.
    return static_cast<int>(j.get<int64_t>());
}

// Names end up in object names, logs and on screen: printable text of a sane length.
std::string text(const json& j, const std::string& path) {
    if (!j.is_string()) fail(path, "expected a string");
    // Borrows the stored string, so an overlong one is refused without being copied first.
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() > limits::kTextBytes) fail(path, "longer than " + std::to_string(limits::kTextBytes) + " bytes");
    // The unsigned type matters: where plain char is signed, UTF-8 bytes from 0x80 up would be
    // negative, fall below 0x20 and make every accented letter a fault.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) fail(path, "holds a control character");
    return s;
}

// Checks the container only and hands the same reference back; the entries are left to the caller.
// The size is tested before any entry is read, which bounds the work of the caller's loop.
const json& list(const json& j, const std::string& path, size_t maxEntries, bool nonEmpty = false) {
    if (!j.is_array() || (nonEmpty && j.empty())) fail(path, nonEmpty ? "expected a non-empty list" : "expected a list");
    if (j.size() > maxEntries) fail(path, "more than " + std::to_string(maxEntries) + " entries");
    return j;
}

// The opt readers leave out untouched when the key is absent, so the caller's default stands. A
// key that is present gets the same checks as a required one, and a fault throws before out is
// assigned.
void optNumber(const json& j, const std::string& path, const char* key, double& out, double lo, double hi) {
    if (auto it = j.find(key); it != j.end()) out = number(*it, path + "." + key, lo, hi);
}

void optInteger(const json& j, const std::string& path, const char* key, int& out, int lo, int hi) {
    if (auto it = j.find(key); it != j.end()) out = integer(*it, path + "." + key, lo, hi);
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

// Turns a name into an enum value through the same table that supplies the error text, so the
// listed choices follow the table when it changes.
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
    // Callers run this before they look up optional keys in a section, so those lookups can count
    // on having an object.
    if (!j.is_object()) fail(path, "expected an object");
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (auto* key : keys) known = known || k == key;
        if (!known) fail(path, "unknown key \"" + k + "\"");
    }
}

// Ranges may reach somewhat beyond the line (a zone covering a track's end).
constexpr double kChainageSlack = 10'000;

// Reads the part that two-way sections and speed zones share. "limit" is admitted because a speed
// zone passes its whole object here and then reads that key itself. The track name is not looked
// up here; the callers do that with checkTrackName.
ChainageRange range(const json& j, const std::string& path) {
    onlyKeys(j, path, {"track", "from", "to", "limit"});
    ChainageRange r;
    r.track = text(member(j, path, "track"), path + ".track");
    // Bounded by the largest line allowed, not by the length of this alignment.
    r.from = number(member(j, path, "from"), path + ".from", -kChainageSlack, limits::kLineLength + kChainageSlack);
    r.to = number(member(j, path, "to"), path + ".to", -kChainageSlack, limits::kLineLength + kChainageSlack);
    // Equal ends are refused too, so a range always has a positive length.
    if (r.to <= r.from) fail(path, "\"to\" must lie beyond \"from\"");
    return r;
}

// Looks in the tracks read so far, so it is of use only after the "tracks" section has been
// parsed. "*" is accepted only where the caller allows it.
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

// The pointer refers into the tracks vector and goes stale when a track is added. Null means that
// no track has exactly this name, case included.
const TrackDesc* Description::track(const std::string& n) const {
    for (auto& t : tracks)
        if (t.name == n) return &t;
    return nullptr;
}

// For example "North_Gate" becomes "North Gate".
std::string displayName(const std::string& e) {
    std::string s = e;
    for (auto& c : s)
        if (c == '_') c = ' ';
    return s;
}

json parseJson(std::string_view text, const std::string& source) {
    // Counted while parsing, so a document of millions of tiny values is
    // refused before it is built in memory.
    size_t values = 0;
    // Runs during parsing, so throwing here stops the work at once. Containers count as well as
    // plain values, keys do not: {"a":[1,2]} counts as 4, one object, one array and two numbers.
    json::parser_callback_t limit = [&](int depth, json::parse_event_t event, json&) {
        if (depth > limits::kJsonDepth)
            throw RouteError(source + ": not valid JSON: nested deeper than " + std::to_string(limits::kJsonDepth) +
                             " levels");
        if (event == json::parse_event_t::value || event == json::parse_event_t::object_start ||
            event == json::parse_event_t::array_start)
            if (++values > limits::kJsonValues)
                throw RouteError(source + ": more than " + std::to_string(limits::kJsonValues) + " JSON values");
        // Returning false would make the parser drop the value from the result.
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), limit);
    } catch (const json::exception& e) {
        // Also number overflow (1e400), which is not a parse_error.
        throw RouteError(source + ": not valid JSON: " + e.what());
    }
}

// The byte limit applies before any parsing. Read failures are turned into RouteError, the type
// the parsing faults use, with the path in front.
json readJsonFile(const std::string& path, size_t maxBytes) {
    std::string text;
    try {
        text = readBoundedFile(path, maxBytes);
    } catch (const FileReadError& e) {
        throw RouteError(path + ": " + e.what());
    }
    return parseJson(text, path);
}

// The order of sections matters. Settings come before tracks, which use the point spacing; the
// alignment comes before tracks, stations, switches and signals, which are bounded by its length;
// tracks come before everything that names one. The first fault throws, so a caller never receives
// a half-filled description.
Description parseDescription(const json& j) {
    const std::string root = "$";
    if (!j.is_object()) fail(root, "expected an object");
    // "comment" is listed so that authors may leave a note; its value is not read.
    onlyKeys(j, root, {"format", "version", "route", "name", "scene", "trackSet", "routeObject", "start", "alignment",
                       "profile", "tracks", "stations", "switches", "twoWay", "speedZones", "signals", "settings",
                       "scenery", "comment"});
    if (text(member(j, root, "format"), "$.format") != "velkira-route") fail("$.format", "expected \"velkira-route\"");
    // The full int range is allowed here so that a version such as 2 reaches the message about
    // versions instead of a range error. 1.0 is refused because it is not an integer.
    if (integer(member(j, root, "version"), "$.version", INT32_MIN, INT32_MAX) != 1)
        fail("$.version", "only version 1 is known");

    Description d;
    d.route = integer(member(j, root, "route"), "$.route", 0, 1000);
    d.name = text(member(j, root, "name"), "$.name");
    d.scene = text(member(j, root, "scene"), "$.scene");
    d.trackSet = text(member(j, root, "trackSet"), "$.trackSet");
    d.routeObject = text(member(j, root, "routeObject"), "$.routeObject");

    if (auto it = j.find("settings"); it != j.end()) {
        const std::string p = "$.settings";
        // A reference into d, so keys that are left out keep the defaults already there.
        auto& s = d.settings;
        onlyKeys(*it, p, {"lineSpeed", "crossoverSpeed", "terminusSpeed", "sidingSpeed", "carLength", "maxCars",
                          "platformLength", "stopMargin", "crossoverLength", "blockSpacing", "switchZoneMargin",
                          "controlPointSpacing", "curvePointSpacing"});
        optInteger(*it, p, "lineSpeed", s.lineSpeed, 1, 400);
        optInteger(*it, p, "crossoverSpeed", s.crossoverSpeed, 1, 400);
        optInteger(*it, p, "terminusSpeed", s.terminusSpeed, 1, 400);
        optInteger(*it, p, "sidingSpeed", s.sidingSpeed, 1, 400);
        optNumber(*it, p, "carLength", s.carLength, 1, 100);
        optInteger(*it, p, "maxCars", s.maxCars, 1, 40);
        optNumber(*it, p, "platformLength", s.platformLength, 1, 4'000);
        optNumber(*it, p, "stopMargin", s.stopMargin, 0, 500);
        optNumber(*it, p, "crossoverLength", s.crossoverLength, 10, 2'000);
        optNumber(*it, p, "blockSpacing", s.blockSpacing, 100, 20'000);
        optNumber(*it, p, "switchZoneMargin", s.switchZoneMargin, 0, 1'000);
        optNumber(*it, p, "controlPointSpacing", s.controlPointSpacing, 5, 1'000);
        optNumber(*it, p, "curvePointSpacing", s.curvePointSpacing, 5, 1'000);
        // Runs after all the settings are read, so it compares the merged values, given or
        // default. With a train of 400 units and a stop margin of 10, a platform needs 420: 419 is
        // refused and 420 passes.
        if (s.platformLength < s.trainLength() + 2 * s.stopMargin)
            fail(p + ".platformLength", "a platform must hold the longest train (" +
                                            std::to_string(static_cast<int>(s.trainLength())) +
                                            " units) and both stop margins");
    }

    if (auto it = j.find("start"); it != j.end()) {
        const std::string p = "$.start";
        onlyKeys(*it, p, {"x", "y", "z", "heading"});
        // Read as double for the range checks and narrowed to float only at the end. A coordinate
        // left out of a given "start" becomes 0, while a missing heading keeps its default.
        double x = 0, y = 0, z = 0;
        optNumber(*it, p, "x", x, -limits::kCoordinate, limits::kCoordinate);
        optNumber(*it, p, "y", y, -limits::kHeight, limits::kHeight);
        optNumber(*it, p, "z", z, -limits::kCoordinate, limits::kCoordinate);
        optNumber(*it, p, "heading", d.heading, -360, 360);
        d.start = Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }

    const json& al = list(member(j, root, "alignment"), "$.alignment", limits::kAlignmentElements, true);
    // Running length of the line. Once the loop ends it is the bound for the chainages in the
    // later sections.
    double len = 0;
    for (size_t i = 0; i < al.size(); ++i) {
        std::string p = "$.alignment[" + std::to_string(i) + "]";
        onlyKeys(al[i], p, {"straight", "curve", "radius", "turn"});
        AlignElement e;
        if (al[i].contains("straight")) {
            e.length = number(al[i]["straight"], p + ".straight", 0, limits::kLineLength);
        } else {
            // Without "straight" an element must be a full curve: length, radius and turn are all
            // required.
            e.length = number(member(al[i], p, "curve"), p + ".curve", 0, limits::kLineLength);
            e.radius = number(member(al[i], p, "radius"), p + ".radius", 0, 1e6);
            std::string t = text(member(al[i], p, "turn"), p + ".turn");
            // The side is stored as a sign, -1 for left and 1 for right.
            if (t == "left") e.turn = -1;
            else if (t == "right") e.turn = 1;
            else fail(p + ".turn", "expected \"left\" or \"right\"");
            // Kept apart from the range check above so the message gives the reason: 150 lies
            // within 0 to 1e6 and is refused here.
            if (e.radius < 200) fail(p + ".radius", "below 200 units: no train could run it");
        }
        // The range checks let 0 through, so a zero length is caught here, for straights and
        // curves alike.
        if (e.length <= 0) fail(p, "length must be positive");
        // Each element is bounded, so the running sum stays finite.
        len += e.length;
        // Tested inside the loop, so the path points at the element that takes the line over the
        // limit.
        if (len > limits::kLineLength)
            fail(p, "the alignment grows longer than " + numberText(limits::kLineLength) + " units");
        d.alignment.push_back(e);
    }

    if (auto it = j.find("profile"); it != j.end()) {
        const json& pr = list(*it, "$.profile", limits::kProfilePoints);
        // Far below the lowest chainage allowed, so the first point always passes the order test.
        double last = -1e300;
        for (size_t i = 0; i < pr.size(); ++i) {
            std::string p = "$.profile[" + std::to_string(i) + "]";
            auto& e = pr[i];
            if (!e.is_array() || e.size() != 2) fail(p, "expected [chainage, height]");
            ProfilePoint pp{number(e[0], p + "[0]", -kChainageSlack, limits::kLineLength + kChainageSlack),
                            number(e[1], p + "[1]", -limits::kHeight, limits::kHeight)};
            // Equal chainages are refused as well, which keeps the divisor in the gradient check
            // below above zero.
            if (pp.at <= last) fail(p, "chainages must increase");
            last = pp.at;
            d.profile.push_back(pp);
        }
        // Compares neighbours, so a profile with no points or one point has nothing to check. A
        // climb of 25 over 1000 units gives 0.025 and passes; 40 over 1000 gives 0.04 and is
        // refused at the later point. abs applies the same limit to falls.
        for (size_t i = 1; i < d.profile.size(); ++i) {
            double g = (d.profile[i].height - d.profile[i - 1].height) / (d.profile[i].at - d.profile[i - 1].at);
            if (std::abs(g) > 0.03)
                fail("$.profile[" + std::to_string(i) + "]", "gradient steeper than 1 in 33");
        }
    }

    const json& tr = list(member(j, root, "tracks"), "$.tracks", limits::kTracks, true);
    double controlPoints = 0;
    // The smaller spacing gives the larger count, so the estimate below covers a track laid wholly
    // at the denser setting.
    const double spacing = std::min(d.settings.controlPointSpacing, d.settings.curvePointSpacing);
    for (size_t i = 0; i < tr.size(); ++i) {
        std::string p = "$.tracks[" + std::to_string(i) + "]";
        onlyKeys(tr[i], p, {"name", "offset", "from", "to", "running", "speed"});
        TrackDesc t;
        t.name = text(member(tr[i], p, "name"), p + ".name");
        // The new track is not yet in d.tracks, so this finds only earlier ones. Names must be
        // unique because other sections refer to tracks by name.
        if (d.track(t.name)) fail(p + ".name", "track \"" + t.name + "\" named twice");
        optNumber(tr[i], p, "offset", t.offset, -limits::kOffset, limits::kOffset);
        // Set before the optional read, so a track without "to" runs to the end of the alignment.
        t.to = len;
        optNumber(tr[i], p, "from", t.from, -kChainageSlack, len + kChainageSlack);
        optNumber(tr[i], p, "to", t.to, -kChainageSlack, len + kChainageSlack);
        optInteger(tr[i], p, "speed", t.speed, 1, 400);
        if (auto r = tr[i].find("running"); r != tr[i].end()) t.running = enumValue<Direction>(*r, p + ".running");
        // The tighter check, after the optional reads allowed some slack, so a near miss gets this
        // clearer message. The 1e-6 absorbs rounding in the summed length. On a line of 1000
        // units, 960 to 1000 is only 40 long and is refused.
        if (t.from < 0 || t.to > len + 1e-6 || t.to - t.from < 50)
            fail(p, "range must lie within the alignment (0 to " + std::to_string(static_cast<int>(len)) +
                        ") and be at least 50 units long");
        // Summed over all tracks, since the limit is on the total: at a spacing of 25, a track of
        // 1000 units adds 40.
        controlPoints += (t.to - t.from) / spacing;
        if (controlPoints > static_cast<double>(limits::kControlPoints))
            fail(p, "the tracks would need more than " + std::to_string(limits::kControlPoints) +
                        " control points at the settings' spacing");
        d.tracks.push_back(t);
    }

    const json& st = list(member(j, root, "stations"), "$.stations", 64);
    if (st.size() < 2) fail("$.stations", "expected at least two stations");
    for (size_t i = 0; i < st.size(); ++i) {
        std::string p = "$.stations[" + std::to_string(i) + "]";
        onlyKeys(st[i], p, {"id", "name", "at", "depotOf", "platforms"});
        StationDesc s;
        s.id = integer(member(st[i], p, "id"), p + ".id", 1, INT32_MAX);
        s.name = text(member(st[i], p, "name"), p + ".name");
        s.at = number(member(st[i], p, "at"), p + ".at", -kChainageSlack, len + kChainageSlack);
        optInteger(st[i], p, "depotOf", s.depotOf, 0, INT32_MAX);
        // An empty result means the id is unknown. The id and the name must then agree exactly, so
        // a mistyped id is caught instead of quietly selecting another station.
        std::string known = stationEnumName(s.id);
        if (known.empty()) fail(p + ".id", "no station has id " + std::to_string(s.id));
        if (known != s.name) fail(p + ".name", "station " + std::to_string(s.id) + " is " + known + ", not " + s.name);
        for (auto& o : d.stations)
            if (o.id == s.id) fail(p + ".id", "station id " + std::to_string(s.id) + " used twice");
        const json& pl = list(member(st[i], p, "platforms"), p + ".platforms", limits::kPlatformsPerStation, true);
        for (size_t k = 0; k < pl.size(); ++k) {
            std::string q = p + ".platforms[" + std::to_string(k) + "]";
            onlyKeys(pl[k], q, {"number", "track", "side", "type", "directions", "length", "shift"});
            PlatformDesc pd;
            pd.number = integer(member(pl[k], q, "number"), q + ".number", 1, 99);
            pd.track = text(member(pl[k], q, "track"), q + ".track");
            // Platforms need one real track, so "*" is not accepted.
            checkTrackName(d, pd.track, q + ".track", false);
            if (auto v = pl[k].find("side"); v != pl[k].end()) pd.side = enumValue<PlatFormPosition>(*v, q + ".side");
            if (auto v = pl[k].find("type"); v != pl[k].end()) pd.type = enumValue<PlatformType>(*v, q + ".type");
            // One or two entries; an empty list is refused.
            const json& dirs = list(member(pl[k], q, "directions"), q + ".directions", 2, true);
            for (size_t m = 0; m < dirs.size(); ++m)
                pd.directions.push_back(enumValue<Direction>(dirs[m], q + ".directions[" + std::to_string(m) + "]"));
            // Absent means the settings' length; a length given must be a real one.
            if (auto v = pl[k].find("length"); v != pl[k].end()) {
                pd.length = number(*v, q + ".length", 0, 4'000);
                // Reached only by an exact 0, since negative lengths already fail the range check.
                if (pd.length <= 0) fail(q + ".length", "must be positive");
            }
            optNumber(pl[k], q, "shift", pd.shift, -4'000, 4'000);
            // Platform numbers need to be unique only within their station; another station may
            // use the same ones.
            for (auto& o : s.platforms)
                if (o.number == pd.number) fail(q + ".number", "platform number used twice");
            s.platforms.push_back(pd);
        }
        d.stations.push_back(s);
    }
    // A second pass, because a depot may name a station that comes later in the list.
    for (size_t i = 0; i < d.stations.size(); ++i) {
        auto& s = d.stations[i];
        if (!s.depotOf) continue;
        bool found = false;
        // The station named must not be a depot itself. That rules out chains of depots, and also
        // a depot naming itself, since its own depotOf is not 0.
        for (auto& o : d.stations) found = found || (o.id == s.depotOf && !o.depotOf);
        if (!found) fail("$.stations[" + std::to_string(i) + "].depotOf", "names no station on the line");
    }

    if (auto it = j.find("switches"); it != j.end()) {
        const json& sw = list(*it, "$.switches", limits::kSwitches);
        for (size_t i = 0; i < sw.size(); ++i) {
            std::string p = "$.switches[" + std::to_string(i) + "]";
            auto& e = sw[i];
            onlyKeys(e, p, {"name", "from", "to", "at", "length", "forceChange"});
            SwitchDesc s;
            optText(e, p, "name", s.name);
            s.from = text(member(e, p, "from"), p + ".from");
            s.to = text(member(e, p, "to"), p + ".to");
            checkTrackName(d, s.from, p + ".from", false);
            checkTrackName(d, s.to, p + ".to", false);
            if (s.from == s.to) fail(p, "a switch joins two different tracks");
            s.at = number(member(e, p, "at"), p + ".at", -kChainageSlack, len + kChainageSlack);
            if (auto v = e.find("length"); v != e.end()) {
                s.length = number(*v, p + ".length", 0, 2'000);
                // Negative lengths fail the range check; values from 0 up to just under 10 get
                // this message instead.
                if (s.length < 10) fail(p + ".length", "must be at least 10 units");
            }
            if (auto f = e.find("forceChange"); f != e.end()) {
                // The array and size tests come first because the entries are indexed in the same
                // condition.
                if (!f->is_array() || f->size() != 2 || !(*f)[0].is_boolean() || !(*f)[1].is_boolean())
                    fail(p + ".forceChange", "expected [bool, bool]");
                s.forceChange = {(*f)[0].get<bool>(), (*f)[1].get<bool>()};
            }
            d.switches.push_back(s);
        }
    }

    // Shared loop for the optional lists below. A missing key leaves its list empty, and each
    // entry is passed on with its own path, such as "$.signals[3]".
    auto ranges = [&](const char* key, auto&& each) {
        if (auto it = j.find(key); it != j.end()) {
            const json& l = list(*it, std::string("$.") + key, limits::kListEntries);
            for (size_t i = 0; i < l.size(); ++i) each(l[i], std::string("$.") + key + "[" + std::to_string(i) + "]");
        }
    };
    ranges("twoWay", [&](const json& e, const std::string& p) {
        ChainageRange r = range(e, p);
        // Here and for speed zones "*" may stand in place of a track name. It is stored as
        // written, so code using these ranges has to handle it.
        checkTrackName(d, r.track, p + ".track", true);
        d.twoWay.push_back(r);
    });
    ranges("speedZones", [&](const json& e, const std::string& p) {
        SpeedZone z;
        z.range = range(e, p);
        checkTrackName(d, z.range.track, p + ".track", true);
        // Required here, although range() accepts an entry without it.
        z.limit = integer(member(e, p, "limit"), p + ".limit", 1, 400);
        d.speedZones.push_back(z);
    });
    ranges("signals", [&](const json& e, const std::string& p) {
        onlyKeys(e, p, {"track", "at", "direction"});
        SignalDesc s;
        s.track = text(member(e, p, "track"), p + ".track");
        // Unlike the ranges above, a signal stands on one named track, so "*" is refused.
        checkTrackName(d, s.track, p + ".track", false);
        s.at = number(member(e, p, "at"), p + ".at", -kChainageSlack, len + kChainageSlack);
        s.direction = enumValue<Direction>(member(e, p, "direction"), p + ".direction");
        d.signals.push_back(s);
    });

    if (auto it = j.find("scenery"); it != j.end()) {
        const std::string p = "$.scenery";
        onlyKeys(*it, p, {"enabled", "seed", "treeSpacing", "buildingsPerStation", "groundMargin"});
        optBool(*it, p, "enabled", d.scenery.enabled);
        // optInteger writes to an int, so the unsigned seed goes through a local. It starts from
        // the current default, which is written back when the key is absent.
        int seed = static_cast<int>(d.scenery.seed);
        optInteger(*it, p, "seed", seed, 0, INT32_MAX);
        d.scenery.seed = static_cast<unsigned>(seed);
        optNumber(*it, p, "treeSpacing", d.scenery.treeSpacing, 10, 10'000);
        optInteger(*it, p, "buildingsPerStation", d.scenery.buildingsPerStation, 0, 50);
        optNumber(*it, p, "groundMargin", d.scenery.groundMargin, 0, 5'000);
    }
    return d;
}

Description loadDescription(const std::string& path) {
    // Outside the try because its errors already carry the path; inside, the path would appear
    // twice.
    json j = readJsonFile(path, limits::kDescriptionBytes);
    try {
        return parseDescription(j);
    } catch (const RouteError& e) {
        // Faults from parseDescription know only the JSON path. This puts the file in front, as in
        // "line.json: $.route: expected an integer".
        throw RouteError(path + ": " + e.what());
    }
}

}  // namespace vk::route
