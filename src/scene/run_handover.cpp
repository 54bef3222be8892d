/*
 * Turns the --run text into a started run and reports how it ended. The begin hook checks only the
 * form of the text. The afterFrame hook waits for the menu scene's start-up, then calls
 * makeLastingObjects, handOver and drawLoadingScreen in that order, since each relies on what the
 * one before left behind. What the hooks share between frames lives in the single RunWatch behind
 * watch(), which begin resets. A refusal travels as RunRefused and becomes exit code 1 in the hook
 * that catches it.
 */
#include "scene/run_handover.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "content/all_asset_manager.h"
#include "content/asset_bundle_download.h"
#include "content/catalogue.h"
#include "content/city_class.h"
#include "content/game_data.h"
#include "menus/menu_instantiator.h"
#include "menus/menu_plm.h"
#include "platform/app.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/files.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"
#include "platform/system/web.h"
#include "scene/chapter_experience.h"
#include "scene/game.h"
#include "scene/loading_screen.h"
#include "trains/player_train_manager.h"
#include "trains/score_manager.h"
#include "trains/train_manager.h"

namespace vk {

namespace {

const std::set<std::string>& knownKeys() {
    // Each key here also needs its branch in parseRunText. Without one it would pass the
    // unknown-key test and its value would be dropped silently.
    static const std::set<std::string> keys = {"route", "from",    "to",   "time",    "weather",    "train",   "stops",
                                               "graphics", "control", "mode", "chapter", "experience", "sublevel"};
    return keys;
}

// Accepts the text only when all of it is one decimal number: "12" gives 12, while "", "+12",
// "12a" and a value past 64 bits give nothing.
std::optional<int64_t> number(const std::string& s) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// An enumerator by name (any case) or number, within [lo, hi].
template <class E>
E enumValue(const std::string& key, const std::string& text, int lo, int hi) {
    // A number is tried first and never falls through to the names: with bounds 0 to 3, "4" is
    // refused as out of range.
    if (auto n = number(text)) {
        if (*n < lo || *n > hi)
            throw RunRefused(key, "\"" + text + "\" is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return static_cast<E>(*n);
    }
    // Walks the values from lo to hi and compares their names, so "night" finds Night, and a name
    // outside the bounds counts as unknown.
    for (int v = lo; v <= hi; ++v) {
        std::string name(enumName(static_cast<E>(v)));
        // The lengths must match before std::equal runs, because it reads as many characters from
        // text as name has.
        if (name.size() == text.size() &&
            std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return static_cast<E>(v);
    }
    throw RunRefused(key, "\"" + text + "\" is not a known name");
}

int intValue(const std::string& key, const std::string& text) {
    auto n = number(text);
    // The range is tested on the 64-bit value, before the narrowing cast: 3000000000 parses but is
    // refused here instead of wrapping to a negative number.
    if (!n || *n < INT32_MIN || *n > INT32_MAX) throw RunRefused(key, "expects a whole number, not \"" + text + "\"");
    return static_cast<int>(*n);
}

// Gives the live catalogue or refuses the run, so callers need no null check of their own.
// makeLastingObjects has to have run, or the menu scene must have made one.
AllAssetManager& catalogue() {
    AllAssetManager* am = MenuPLM::allAssetManager.get();
    if (!am) throw RunRefused("route", "no catalogue");
    return *am;
}

// The Infos list is indexed by asset bundle type; the route entry's Routeinfo also supplies the
// upper bound for route numbers in handOver.
Routeinfo& routeInfo() {
    GameObject* o = catalogue().Infos[static_cast<size_t>(AssetBundleType::route)].get();
    Routeinfo* ri = o ? o->getComponent<Routeinfo>() : nullptr;
    if (!ri) throw RunRefused("route", "the catalogue has no routes");
    return *ri;
}

// A station of the route, by name or id.
StationEnum stationOf(const std::string& key, const std::string& text, Route route) {
    // Being a known enumerator is not enough: the station must also be in the catalogue and list
    // this route among its route ids. The lower bound of 1 refuses id 0.
    const StationEnum s = enumValue<StationEnum>(key, text, 1, static_cast<int>(StationEnum::Chennai_Beach));
    CityClass* c = catalogue().GetCityClassFromID(static_cast<int32_t>(s));
    if (!c || std::find(c->route_id.begin(), c->route_id.end(), static_cast<int32_t>(route)) == c->route_id.end())
        throw RunRefused(key, std::string(enumName(s)) + " is not a station of route " + std::string(enumName(route)));
    return s;
}

// The pictures the loading screen shows per time of day and weather: four of each.
constexpr int kPictures = 4;

}  // namespace

// Splits at commas, then at the first "=" of each item. Values stay text here, because names and
// ranges can be checked only once the catalogue exists.
RunRequest parseRunText(const std::string& text) {
    RunRequest r;
    std::set<std::string> seen;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        auto eq = item.find('=');
        // Without an "=" the position is npos and the whole item becomes the key, so "route" alone
        // is reported below as a key without a value.
        std::string key = item.substr(0, eq);
        if (key.empty()) throw RunRefused("(empty)", "a key is missing in \"" + text + "\"");
        if (!knownKeys().count(key)) throw RunRefused(key, "unknown key");
        // The second test catches "route=", where the "=" is the item's last character.
        if (eq == std::string::npos || eq + 1 == item.size()) throw RunRefused(key, "has no value");
        // insert reports false in its second member when the key is already in the set, which
        // makes a repeat an error instead of letting the last value win.
        if (!seen.insert(key).second) throw RunRefused(key, "given twice");
        std::string value = item.substr(eq + 1);
        if (key == "route") r.route = value;
        else if (key == "from") r.from = value;
        else if (key == "to") r.to = value;
        else if (key == "time") r.time = value;
        else if (key == "weather") r.weather = value;
        else if (key == "train") r.train = value;
        else if (key == "graphics") r.graphics = value;
        else if (key == "control") r.control = value;
        else if (key == "mode") r.mode = value;
        else if (key == "chapter") r.chapter = value;
        else if (key == "experience") r.experience = value;
        else if (key == "sublevel") r.sublevel = value;
        else if (key == "stops") {
            // Recorded apart from the list, since handOver chooses between given stops and
            // computed ones by this flag.
            r.stopsGiven = true;
            std::stringstream s(value);
            std::string stop;
            while (std::getline(s, stop, '+')) {
                if (stop.empty()) throw RunRefused("stops", "has an empty stop in \"" + value + "\"");
                r.stops.push_back(stop);
            }
        }
    }
    // getline yields no empty item after a final comma, so the loop cannot see this case. An empty
    // item in the middle, as in "a=1,,b=2", is caught by the empty-key test.
    if (!text.empty() && text.back() == ',') throw RunRefused("(empty)", "a key is missing after the last \",\"");
    // These three are required of a career run as well. Empty text also ends up here, refused for
    // the missing route.
    for (const char* k : {"route", "from", "to"})
        if (!seen.count(k)) throw RunRefused(k, "missing");
    return r;
}

// Finds the path with the fewest links, then lists its stations from start to goal. When both ends
// are the same station the result is that one station.
std::vector<StationEnum> stationsBetween(World&, Route route, StationEnum from, StationEnum to) {
    AllAssetManager& am = catalogue();
    CityClass* start = am.GetCityClassFromID(static_cast<int32_t>(from));
    CityClass* goal = am.GetCityClassFromID(static_cast<int32_t>(to));
    // An empty result stands for "no line" here too, and handOver turns it into a refusal.
    if (!start || !goal) return {};
    // Breadth first over the graph's links in both senses, on the route only.
    auto onRoute = [&](const CityClass& c) {
        // Junctions are let through whatever their route ids say, so that a path can cross them;
        // they are dropped again when the list is built.
        return c.isJunction() ||
               std::find(c.route_id.begin(), c.route_id.end(), static_cast<int32_t>(route)) != c.route_id.end();
    };
    // Maps each reached node to the one it was reached from, and doubles as the visited set, which
    // keeps the search from looping over links that run both ways.
    std::map<CityClass*, CityClass*> from_;
    std::deque<CityClass*> open{start};
    // The null predecessor marks the start and ends the walk back from the goal.
    from_[start] = nullptr;
    while (!open.empty()) {
        CityClass* c = open.front();
        open.pop_front();
        // In a breadth-first search the goal's predecessor is settled by the time it is taken from
        // the queue, so the rest need not be explored.
        if (c == goal) break;
        for (auto* list : {&c->next_cities, &c->previous_cities})
            for (auto& n : *list)
                if (CityClass* nc = n.get(); nc && onRoute(*nc) && !from_.count(nc)) {
                    from_[nc] = c;
                    open.push_back(nc);
                }
    }
    if (!from_.count(goal)) return {};
    std::vector<StationEnum> out;
    // Follows the predecessors from the goal. For a path A, junction, B this visits B, the
    // junction and A, keeps B and A, and the reverse below gives A, B.
    for (CityClass* c = goal; c; c = from_[c])
        // Depots are not offered as stops (nor as start or destination).
        if (!c->isJunction() && (c == start || c == goal || c->isjuction)) out.push_back(static_cast<StationEnum>(c->stationid));
    std::reverse(out.begin(), out.end());
    return out;
}

// Each object is made only when its global reference is empty, so a second call keeps what exists.
// On a false return, the objects made before the failing step remain.
bool makeLastingObjects(World& w) {
    // Marks an object to survive scene loads and returns its address, so that creation and marking
    // fit in one expression.
    auto keep = [&](GameObject& o) {
        w.keepAcrossLoads(o);
        return &o;
    };
    if (!MenuPLM::allAssetManager) {
        auto& am = keep(w.create("AllAssetManager"))->addComponent<AllAssetManager>();
        // The built-in entries are loaded before the catalogue is published, because stationOf and
        // routeInfo look things up in it straight away.
        am.loadBuiltInInfos();
        MenuPLM::allAssetManager = &am;
    }
    if (!MenuPLM::assetBundleDownload)
        MenuPLM::assetBundleDownload = &keep(w.create("assetBundleDownload"))->addComponent<AssetBundleDownload>();
    if (!Game::gameData) Game::gameData = &keep(w.create("GameData"))->addComponent<GameData>();
    if (!Game::trainManager) {
        GameObject* builder = w.instantiateTemplate("TrainManager");
        // A template without the TrainManager component counts as missing, since the reference set
        // below would otherwise be null.
        if (!builder || !builder->getComponent<TrainManager>()) return false;
        keep(*builder);
        Game::trainManager = builder->getComponent<TrainManager>();
    }
    // The menu scene's own canvas when it has one, else one of ours.
    if (!MenuInstantiator::secondaryMenu)
        if (GameObject* canvas = w.find("secondaryCanvas")) MenuInstantiator::secondaryMenu = canvas;
    // Still empty only when the scene has no object of that name. The new canvas takes the same
    // name, so a later search by name can find it.
    if (!MenuInstantiator::secondaryMenu) {
        GameObject* canvas = w.instantiateTemplate("secondaryCanvas");
        if (!canvas) return false;
        canvas->setName("secondaryCanvas");
        keep(*canvas);
        MenuInstantiator::secondaryMenu = canvas;
    }
    if (!LoadingScreen::instance) {
        // The panel is created under the secondary canvas, which is why the canvas has to be
        // settled first. Both loading components are required: one draws the screen, the other
        // takes a run back to the menu.
        GameObject* panel = w.instantiateTemplate("LoadingPanel", &MenuInstantiator::secondaryMenu->transform());
        if (!panel || !panel->getComponent<LoadingScreen>() || !panel->getComponent<LoadingScreenController>()) return false;
        // Kept hidden until a loading screen is wanted.
        panel->setActive(false);
    }
    return true;
}

// Resolves every text value into locals first and writes the globals and preferences at the end,
// so that a refused value leaves the previous selection as it was. New checks belong above the
// writing part.
void handOver(World& w, const RunRequest& r) {
    Routeinfo& ri = routeInfo();
    // The upper bound comes from the catalogue: two routes allow 0 and 1, and an empty list gives
    // -1, which refuses any value.
    const Route route = enumValue<Route>("route", r.route, 0, static_cast<int>(ri.routeClass.size()) - 1);
    // Unlike the enumerators, the mode is compared with exact case, and only these spellings are
    // taken.
    const bool career = r.mode && (*r.mode == "career" || *r.mode == "3" || *r.mode == "career_mode");
    if (r.mode && !career && *r.mode != "playnow" && *r.mode != "0")
        throw RunRefused("mode", "\"" + *r.mode + "\" is neither career nor playnow");
    const StationEnum from = stationOf("from", r.from, route);
    const StationEnum to = stationOf("to", r.to, route);
    // With stops given, a journey may return to its start, as the stops in between still make it a
    // run.
    if (from == to && !r.stopsGiven) throw RunRefused("to", "is the start station");
    std::vector<StationEnum> journey;
    if (r.stopsGiven) {
        // The two ends are added around the given stops, so from=A, stops=B+C, to=D becomes A, B,
        // C, D. Their order is kept as typed.
        journey.push_back(from);
        for (auto& s : r.stops) journey.push_back(stationOf("stops", s, route));
        journey.push_back(to);
    } else {
        journey = stationsBetween(w, route, from, to);
        if (journey.empty()) throw RunRefused("to", "no line joins it to the start station");
    }
    // The loading screen shows a picture per time of day and weather; a value
    // past them ("None") has none.
    const TimeOfDay time = r.time ? enumValue<TimeOfDay>("time", *r.time, 0, kPictures - 1) : TimeOfDay::Morning;
    const Weather weather = r.weather ? enumValue<Weather>("weather", *r.weather, 0, kPictures - 1) : Weather::Clear;
    // Route 0 gets engine 1 and route 1 gets engine 2 unless the request names another.
    const int train = r.train ? intValue("train", *r.train) : static_cast<int>(route) + 1;
    std::optional<int> graphics, control;
    if (r.graphics) graphics = intValue("graphics", *r.graphics);
    if (r.control) {
        control = intValue("control", *r.control);
        if (*control != 0 && *control != 1) throw RunRefused("control", "is 0 (lever) or 1 (lever and brake)");
    }
    Preferences& prefs = deref(w.service<Preferences>());

    int c = 0, e = 0, s = 0;
    GameData* level = nullptr;
    if (career) {
        // The key is compared as a std::string, so its characters are compared and not the
        // pointers. The check comes before the dereferences below.
        for (const char* k : {"chapter", "experience", "sublevel"})
            if (!(k == std::string("chapter") ? r.chapter : k == std::string("experience") ? r.experience : r.sublevel))
                throw RunRefused(k, "missing in a career run");
        c = intValue("chapter", *r.chapter);
        e = intValue("experience", *r.experience);
        s = intValue("sublevel", *r.sublevel);
        GameObject* chapters = catalogue().Infos[static_cast<size_t>(AssetBundleType::chapter)].get();
        // The chapter index is the position among the entry's children. Negative values are tested
        // before the cast to size_t, which would turn them into huge ones.
        if (!chapters || c < 0 || static_cast<size_t>(c) >= chapters->children().size())
            throw RunRefused("chapter", "no chapter " + std::to_string(c));
        AssetBundleClass* entry = chapters->children()[static_cast<size_t>(c)]->getComponent<AssetBundleClass>();
        if (!entry || entry->downloadState != DownloadState::built_in)
            throw RunRefused("chapter", "chapter " + std::to_string(c) + " is not built in");
        // The experiences and sub-levels can be checked only on an instance of the chapter's
        // template, hence its creation in the middle of the checks.
        GameObject* chapterObject = w.instantiateTemplate(entry->local_link);
        ChapterData* data = chapterObject ? chapterObject->getComponent<ChapterData>() : nullptr;
        if (!data) throw RunRefused("chapter", "chapter " + std::to_string(c) + " has no chapter data");
        // The run record chosen below is reached through this object, which must therefore outlive
        // the load of the game scene.
        w.keepAcrossLoads(*chapterObject);
        if (e < 0 || static_cast<size_t>(e) >= data->levels.size() || !data->levels[static_cast<size_t>(e)])
            throw RunRefused("experience", "chapter " + std::to_string(c) + " has no experience " + std::to_string(e));
        ChapterExperience* exp = data->levels[static_cast<size_t>(e)]->getComponent<ChapterExperience>();
        if (!exp) throw RunRefused("experience", "experience " + std::to_string(e) + " carries no sub-levels yet");
        if (s < 0 || static_cast<size_t>(s) >= exp->levels.size() || !exp->levels[static_cast<size_t>(s)])
            throw RunRefused("sublevel", "experience " + std::to_string(e) + " has no sub-level " + std::to_string(s));
        level = exp->levels[static_cast<size_t>(s)].get();
        level->chapterLevel_Object = chapterObject;
    }

    // Nothing was refused: write the run.
    if (career) {
        // A career run points Game::gameData at the sub-level's own record, whereas the other
        // branch fills in the existing record.
        Game::gameData = level;
        Game::gamemode = GameMode::career_mode;
        Game::chapteravailable = true;
        Game::chapter = c;
        prefs.setInt("SelectedCity", c);
        // The experience is stored per chapter: chapter 2 with experience 1 sets
        // "SelectedExperience2" to 1.
        prefs.setInt("SelectedExperience" + std::to_string(c), e);
        prefs.setInt("SublevelSelection", s);
        AssetInstaller::menuSelection = MenuSelection::Career;
    } else {
        GameData& gd = deref(Game::gameData.get());
        gd.route = route;
        gd.stationId = journey;
        gd.time = time;
        gd.weather = weather;
        gd.train.ID = train;
        // Clears the name left by an earlier selection, so it cannot disagree with the new ID.
        gd.train.name.clear();
        Game::gamemode = GameMode::playnow;
        Game::chapteravailable = false;
        AssetInstaller::menuSelection = MenuSelection::RouteSelection;
    }
    // Written only when given; otherwise the stored preference stays in force.
    if (graphics) prefs.setInt("graphics", *graphics);
    if (control) prefs.setInt("gameplay0", *control);
}

void drawLoadingScreen(World&) { deref(LoadingScreen::instance.get()).DrawScreen(); }

// ---- The program's options

namespace {

// Prints the run headless and takes it back to the menu scene once it ended.
struct RunWatch {
    bool active = false;
    bool headless = false;
    bool stats = false;
    bool sawGameScene = false;
    bool leaving = false;
    // 0 means that no end code has arrived; the hooks below test for it in that sense.
    int endCode = 0;
    double endedAt = 0;
    // Used only to recognise the manager already subscribed to, by address.
    PlayerTrainManager* watched = nullptr;
    std::optional<RunRequest> pending;  // handed over once the menu scene has started
    std::vector<std::string> lines;
    // Frame figures.
    std::chrono::steady_clock::time_point last, first;
    std::vector<double> frameMicros;
    double simStart = 0;

    void print(const std::string& line) {
        lines.push_back(line);
        std::cout << line << '\n' << std::flush;
    }
};

// A function-local static, so that the separate hooks and the event callbacks all reach the same
// record.
RunWatch& watch() {
    static RunWatch w;
    return w;
}

void follow(World& w) {
    RunWatch& rw = watch();
    PlayerTrainManager* p = Game::playerTrainManager.get();
    // Runs after every frame, so the comparison prevents a second subscription, which would print
    // each message twice. A new manager differs from the watched one and is subscribed afresh.
    if (!p || p == rw.watched) return;
    rw.watched = p;
    p->messageRaised.subscribe([&w](int32_t id) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%8.2f s  message %d", w.time().time, id);
        watch().print(buf);
    });
    p->runEnded.subscribe([&w, p](int32_t code) {
        RunWatch& r = watch();
        r.endCode = code;
        // Unscaled time, which the delay before leaving is also measured in.
        r.endedAt = w.time().unscaledTime;
        r.print("end code " + std::to_string(code));
        if (ScoreManager* sm = p->scoremanager.get())
            for (auto& l : sm->totals()) r.print(l);
    });
}

// The process's peak resident set, MiB.
double peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss is in KiB, so 204800 becomes 200.0 MiB.
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void printStats(World& w) {
    RunWatch& rw = watch();
    if (rw.frameMicros.empty()) return;
    // Sorts a copy, which leaves the recorded frames in the order they ran.
    std::vector<double> f = rw.frameMicros;
    std::sort(f.begin(), f.end());
    double wall = 0;
    for (double x : f) wall += x;
    const double sim = w.time().unscaledTime - rw.simStart;
    char buf[160];
    // The frame times are in microseconds: 120 simulated seconds over 2000000 us of frames is 120
    // / 2, shown as 60x. A zero sum prints 0 instead of dividing.
    std::snprintf(buf, sizeof buf, "sim/wall %.0fx over %zu frames", wall > 0 ? sim / (wall * 1e-6) : 0.0, f.size());
    std::cout << buf << '\n';
    // For an even count the upper of the two middle values is taken: with 4 frames, the third
    // smallest.
    std::snprintf(buf, sizeof buf, "logic frame median %.1f us, worst %.1f us", f[f.size() / 2], f.back());
    std::cout << buf << '\n';
    std::snprintf(buf, sizeof buf, "peak memory %.1f MiB", peakMiB());
    std::cout << buf << '\n' << std::flush;
}

}  // namespace

AppHooks runHooks() {
    AppHooks h;
    h.options = {{"run", "SPEC", "hand a run over to the game scene (see below)"},
                 {"stats", "", "with --run: print the frame figures and peak memory at the end"}};
    h.helpText =
        "A run from the command line:\n"
        "  --run route=R,from=S,to=D[,time=T,weather=W,train=ID,stops=A+B,graphics=G,control=C,\n"
        "        mode=career,chapter=C,experience=E,sublevel=S]\n"
        "  Numbers or names: route Mumbai (0) or Chennai (1); stations by name (Dadar,\n"
        "  Chhatrapati_Shivaji_Terminus) or id; time Morning, Noon, Evening or Night;\n"
        "  weather Clear, Overcast, Rain or Fog; train an engine's catalogue id. Defaults:\n"
        "  Morning, Clear, the route's own engine, a stop at every station between (no\n"
        "  depots). stops=A+B gives the stops instead; graphics sets the detail level\n"
        "  (0-2), control the control mode (0 lever, 1 lever and brake). A career run\n"
        "  names chapter, experience and sub-level by index.\n"
        "  Headless the run's messages, end code and score lines are printed and the\n"
        "  program ends back in the menu scene: exit 0 after end code 22, 3 after another\n"
        "  code (or none before --frames/--seconds), 2 when the run could not start,\n"
        "  1 when --run itself is refused.\n";
    h.runsFast = [](const AppOptions& o) { return o.extra.count("run") > 0; };
    h.begin = [](World& w, const AppOptions& o) -> std::optional<int> {
        RunWatch& rw = watch();
        // Starts from a clean record; without --run, active then stays false and the later hooks
        // do nothing of their own.
        rw = RunWatch{};
        auto it = o.extra.find("run");
        if (it == o.extra.end()) return std::nullopt;
        rw.active = true;
        rw.headless = o.headless;
        rw.stats = o.extra.count("stats") > 0;
        // Fills in only the services that are absent, so one set up earlier is kept.
        if (!w.service<Toasts>()) w.setService<Toasts>(std::make_shared<HeadlessToasts>());
        if (!w.service<DataFiles>()) w.setService<DataFiles>(std::make_shared<DataFiles>(w.dataDir()));
        try {
            rw.pending = parseRunText(it->second);
        } catch (const RunRefused& e) {
            std::cerr << "velkira: " << e.what() << '\n';
            return 1;
        }
        rw.first = rw.last = std::chrono::steady_clock::now();
        rw.simStart = w.time().unscaledTime;
        return std::nullopt;
    };
    h.afterFrame = [](World& w) -> std::optional<int> {
        RunWatch& rw = watch();
        if (!rw.active) return std::nullopt;
        auto now = std::chrono::steady_clock::now();
        // Measured from the end of the previous call of this hook, so the hook's own work is not
        // counted.
        rw.frameMicros.push_back(std::chrono::duration<double, std::micro>(now - rw.last).count());
        // The menu scene's start-up makes the lasting objects itself over its
        // first frames; a hand-over before it has finished would write into a
        // run record it then replaces.
        const bool menuStarting = w.findComponent<MenuInstantiator>() &&
                                  !(MenuPLM::catalogueReady() && Game::trainManager && Game::gameData);
        // Gives the start-up 60 seconds of unscaled time before ending with code 1, so an
        // unattended run cannot wait forever.
        if (rw.pending && menuStarting && w.time().unscaledTime > 60) {
            std::cerr << "velkira: the menu scene's start-up did not finish\n";
            return 1;
        }
        if (rw.pending && !menuStarting) {
            // The menu scene's start has run (it resets the career state a
            // hand-over writes): hand the run over as its screens would.
            RunRequest request = std::move(*rw.pending);
            // Moving the value out leaves the optional engaged, so it needs the reset; otherwise
            // the next frame would hand over again.
            rw.pending.reset();
            try {
                if (!makeLastingObjects(w)) {
                    std::cerr << "velkira: the menu start-up's templates are missing (see the log)\n";
                    return 1;
                }
                handOver(w, request);
                drawLoadingScreen(w);
            } catch (const RunRefused& e) {
                std::cerr << "velkira: " << e.what() << '\n';
                return 1;
            }
        }
        const int scene = w.activeScene().buildIndex();
        // Scene 0 is both where the program waits before the run and where it returns. This flag
        // tells the two apart.
        if (scene != 0) rw.sawGameScene = true;
        follow(w);
        // Leaves 3 seconds after the end: a run that ended at 100.0 goes back on the first frame
        // past 103.0. The leaving flag makes the request only once.
        if (rw.headless && !rw.leaving && rw.endCode != 0 && w.time().unscaledTime - rw.endedAt > 3.0) {
            rw.leaving = true;
            LoadingScreenController::backToMenu(w);
        }
        std::optional<int> code;
        if (scene == 0 && rw.sawGameScene && rw.headless) {
            // A start failure takes precedence over the end code and gives 2.
            if (!Game::startFailure.empty()) {
                std::cout << "run not started: " << Game::startFailure << '\n';
                code = 2;
            } else if (rw.endCode != 0) {
                code = rw.endCode == 22 ? 0 : 3;
            }
        }
        rw.last = std::chrono::steady_clock::now();
        return code;
    };
    h.end = [](World& w, std::optional<int> code) {
        RunWatch& rw = watch();
        if (!rw.active) return code.value_or(0);
        // Reached without a code when the program stops for another reason, such as a frame limit.
        // The result is then worked out as in afterFrame, except that a run without an end code
        // gives 3.
        if (!code && rw.headless) {
            if (!Game::startFailure.empty()) {
                std::cout << "run not started: " << Game::startFailure << '\n';
                code = 2;
            } else {
                if (rw.endCode == 0) std::cout << "no end code\n";
                code = rw.endCode == 22 ? 0 : 3;
            }
        }
        // Printed last, after the outcome line, and whatever the exit code is.
        if (rw.stats) printStats(w);
        return code.value_or(0);
    };
    return h;
}

}  // namespace vk
