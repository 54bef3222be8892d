// Headless soak of the AI trains on a route scene: builds the AI trains at
// their stations the way the run's spawning does, runs the simulation for a
// span of simulated time and watches every train. It fails (exit 1) when a
// train stands still for longer than the limit without a train ahead that is
// itself moving (trains waiting for each other in a ring are named), when a
// train reaches no station for too long, when two trains overlap on a track
// (the stretch between a train's first and last point), or when anything is
// logged as an exception.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_plm.h"
#include "platform/media/camera.h"
#include "platform/core/log.h"
#include "platform/media/render.h"
#include "platform/core/resources.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "scene/game.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/signal_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_item.h"
#include "track/track_manager.h"
#include "track/train_path_finder.h"
#include "trains/ai_train_manager.h"
#include "trains/compartment_controller.h"
#include "trains/input_controller.h"
#include "trains/train_controller.h"
#include "trains/train_manager.h"

using namespace vk;

namespace {

struct Options {
    double hours = 2;
    float step = 1.0f / 30.0f;
    uint64_t seed = 0x5eed;
    std::string scene = "Trackset0";
    int route = 0;
    double standstill = 600;  // seconds
    double noArrival = 1800;  // seconds
    bool quiet = false;
    bool help = false;
};

// A train counts as moving when it has moved within this many seconds.
constexpr double kMovingWithin = 60;

const char* kUsage =
    "usage: velkira-soak [--hours H] [--step S] [--seed N] [--scene NAME] [--route R]\n"
    "                    [--standstill SECONDS] [--no-arrival SECONDS] [--quiet] [--help]\n";

const char* kHelp =
    "Runs the AI trains of a route scene headless for a span of simulated time and\n"
    "watches them. Exit 0 when the soak passes, 1 when it fails, 2 on bad options.\n"
    "\n"
    "  --hours H            simulated hours to run (default 2)\n"
    "  --step S             simulated seconds per frame, at most 1/3 (default 1/30)\n"
    "  --seed N             seed of the world's random draws (default 24301)\n"
    "  --scene NAME         route scene: Trackset0 (Mumbai, default) or TrackSet_Server (Chennai)\n"
    "  --route R            the route's number in the station graph: 0 Mumbai (default), 1 Chennai\n"
    "  --standstill S       fail when a train stands longer than S simulated seconds without a\n"
    "                       train ahead that has itself moved within the last minute (default 600)\n"
    "  --no-arrival S       fail when a train reaches no station for S simulated seconds (default 1800)\n"
    "  --quiet              print only the stands, rings, overlaps and the summary\n"
    "  --help               print this text\n"
    "\n"
    "It also fails when two trains overlap on a track, when fewer than five trains could be\n"
    "built, or when anything is logged as an exception. Trains that stand waiting for each\n"
    "other in a ring are named.\n"
    "\n"
    "  velkira-soak --hours 2 --scene TrackSet_Server --route 1 --seed 3\n";

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--quiet") { o.quiet = true; continue; }
        if (a == "--help") {
            o.help = true;
            return true;
        }
        if (!(v = value())) return false;
        char* end = nullptr;
        if (a == "--hours") o.hours = std::strtod(v, &end);
        else if (a == "--step") o.step = std::strtof(v, &end);
        else if (a == "--seed") o.seed = std::strtoull(v, &end, 10);
        else if (a == "--route") o.route = static_cast<int>(std::strtol(v, &end, 10));
        else if (a == "--standstill") o.standstill = std::strtod(v, &end);
        else if (a == "--no-arrival") o.noArrival = std::strtod(v, &end);
        else if (a == "--scene") { o.scene = v; continue; }
        else return false;
        if (!end || *end) return false;
    }
    return o.hours > 0 && o.step > 0 && o.step <= 1.0f / 3 && o.standstill > 0 && o.noArrival > 0;
}

std::string clock(double t) {
    char buf[32];
    int s = static_cast<int>(t);
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d.%02d", s / 3600, s / 60 % 60, s % 60,
                  static_cast<int>((t - s) * 100));
    return buf;
}

TrackItem* nextPoint(TrackItem* p) {
    if (auto* tc = p->getComponent<TrainController>()) return tc->connected_items[1].get();
    if (auto* cc = p->getComponent<CompartmentController>()) return cc->connected_items[1].get();
    return nullptr;
}

struct Watched {
    std::string name;
    AITrainManager* ai = nullptr;
    TrainController* mover = nullptr;
    std::vector<TrackItem*> points;
    int arrivals = 0;
    std::map<int, int> byStation;
    bool wasAtStation = false;
    double lastMoved = 0;
    double longestStand = 0;
    bool longStandReported = false;
    bool standFailed = false;   // the current stand broke the rule
    int failedStands = 0;       // over the limit without a train ahead that moves
    std::string waitsFor;       // the train it waits for in its current long stand
    double waitedAt = -1;       // when it last waited for a train in this stand
    double lastArrival = 0;
    double longestWithoutArrival = 0;
    bool noArrivalFailed = false;
    int noArrivalFailures = 0;
    float lastDistance = 0;
    const Spline* lastTrack = nullptr;
};

// The stretch a train covers on each spline it is on: per spline the span
// of its points there. A link between two points on different splines also
// covers the part of each spline from the point to the spline's end nearest
// the other point's side (the switch end); approximated by the points alone,
// which under-reports by at most one car near a switch.
std::map<const Spline*, std::pair<float, float>> stretches(const Watched& w) {
    std::map<const Spline*, std::pair<float, float>> out;
    for (TrackItem* p : w.points) {
        auto* walker = p->getComponent<SplineWalkerDistance>();
        const Spline* s = walker ? walker->Spline.get() : nullptr;
        if (!s) continue;
        float d = walker->Distance();
        auto it = out.find(s);
        if (it == out.end()) out[s] = {d, d};
        else it->second = {std::min(it->second.first, d), std::max(it->second.second, d)};
    }
    return out;
}

std::string splineName(const Spline* s) { return s ? s->gameObject().name() : "<none>"; }

// The train a pathless train (or one whose partial path cannot be extended)
// waits for when every candidate of its last search ends behind another train: a platform that train holds or stands
// beside (the search refuses both). Empty when a candidate was open or none
// was found.
std::string blockerOf(const TrainPathFinder* pf) {
    if (!pf || pf->paths.empty() || (pf->selected_path && pf->state == PathFinderState::full_path)) return {};
    std::string first;
    for (const PathPtr& c : pf->paths) {
        std::string blocker;
        for (size_t j = 1; j < c->path.size() && blocker.empty(); ++j) {
            const TrackItem* it = c->item(j);
            if (!it || it->trackItemType != TrackItemType::station) continue;
            const TrackItem* holder = it->getSubscribedNumber() > 0 ? it->getSubscribedItem(0) : nullptr;
            if (holder && holder->getTrainController() && holder->getTrainController() != pf->trainController.get())
                blocker = holder->getTrainController()->name();
            for (auto& a : it->adjacent_track_items) {
                const TrackItem* n = a.get();
                if (blocker.empty() && n && n->isVehicle() && n->getTrainController() &&
                    n->getTrainController() != pf->trainController.get())
                    blocker = n->getTrainController()->name();
            }
        }
        if (blocker.empty()) return {};
        if (first.empty()) first = blocker;
    }
    return first;
}

// The first other train holding an item of `p`.
std::string heldBy(const PathType& p, const TrainController* self) {
    for (size_t j = 0; j < p.path.size(); ++j) {
        const TrackItem* it = p.item(j);
        if (!it) continue;
        for (int h = 0; h < it->getSubscribedNumber(); ++h) {
            const TrackItem* holder = it->getSubscribedItem(h);
            const TrainController* tc = holder ? holder->getTrainController() : nullptr;
            if (tc && tc != self) return tc->name();
        }
    }
    return {};
}

// The train a standing train waits for: the one beside or holding the
// platform every candidate ends at, else the one its path finder depends on,
// else the first other train holding an item of its last search's
// candidates (a train at a red signal short of a stretch another holds).
std::string waitsForOf(const Watched& w) {
    TrainPathFinder* pf = w.mover->pathFinder.get();
    const std::string blocker = blockerOf(pf);
    if (!blocker.empty()) return blocker;
    TrainController* dep = pf ? pf->dependantTrain.get() : nullptr;
    if (dep) return dep->name();
    if (pf)
        for (const PathPtr& c : pf->paths) {
            std::string holder = c ? heldBy(*c, w.mover) : std::string();
            if (!holder.empty()) return holder;
        }
    return {};
}

// Trains that stand and wait for each other in a ring, starting from `start`;
// empty when the chain of waits reaches a moving train, a train that waits
// for none, or a ring that does not pass through `start`.
std::vector<size_t> ringFrom(const std::vector<Watched>& trains, size_t start, double now) {
    std::vector<size_t> ring{start};
    for (size_t at = start;;) {
        const std::string next = waitsForOf(trains[at]);
        auto it = std::find_if(trains.begin(), trains.end(), [&](const Watched& o) { return o.name == next; });
        if (it == trains.end()) return {};
        const auto i = static_cast<size_t>(it - trains.begin());
        if (now - it->lastMoved < kMovingWithin) return {};
        if (i == start) return ring;
        if (std::find(ring.begin(), ring.end(), i) != ring.end()) return {};
        ring.push_back(i);
        at = i;
    }
}

std::string ringText(const std::vector<Watched>& trains, std::vector<size_t> ring) {
    // The same ring reads the same from wherever it was met.
    std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
    std::string text;
    for (size_t i : ring) text += trains[i].name + " -> ";
    return text + trains[ring.front()].name;
}

// What a pathless train's last search met: each candidate's verdict, the
// platform it ends at and the trains holding items on it.
void printCandidates(const TrainPathFinder* pf) {
    if (pf && pf->selected_path) {
        // A train holding a path stands at its end or at a red signal of it.
        std::string items;
        for (size_t i = 0; i < pf->selected_path->size() && i < 6; ++i) {
            const TrackItem* it = pf->selected_path->item(i);
            if (!it) continue;
            items += " " + it->name();
            if (it->getSubscribedNumber() > 0 && it->getSubscribedItem(0))
                items += " [held by " + it->getSubscribedItem(0)->name() + "]";
        }
        std::printf("      holds:%s%s%s\n", items.c_str(), pf->dependantTrain.get() ? ", dependant train " : "",
                    pf->dependantTrain.get() ? pf->dependantTrain.get()->name().c_str() : "");
    }
    if (!pf || (pf->selected_path && pf->state == PathFinderState::full_path)) return;
    std::printf("      last search: %zu candidates (%d branches%s)%s%s\n", pf->paths.size(),
                pf->lastSearchBranches(), pf->lastSearchCapped() ? ", capped" : "",
                pf->dependantTrain.get() ? ", dependant train " : "",
                pf->dependantTrain.get() ? pf->dependantTrain.get()->name().c_str() : "");
    static const char* verdicts[] = {"free", "train", "held", "no way"};
    for (size_t i = 0; i < pf->paths.size() && i < 8; ++i) {
        const PathType& c = *pf->paths[i];
        const TrackItem* last = c.last();
        std::string holders;
        if (c.path_details) {
            PathDetails d = *c.path_details;
            d.makeDisticnt();
            for (auto& n : d.trains) holders += " " + n;
        }
        const int v = c.path_details ? static_cast<int>(c.path_details->path_state) : -1;
        std::printf("        %zu: %s, %zu items to %s%s%s\n", i, v >= 0 && v < 4 ? verdicts[v] : "unscored",
                    c.size(), last ? last->name().c_str() : "<none>", holders.empty() ? "" : ", held by",
                    holders.c_str());
        // What makes it no way: a held platform or a train standing beside one.
        for (size_t j = 1; j < c.path.size(); ++j) {
            const TrackItem* it = c.item(j);
            if (!it || it->trackItemType != TrackItemType::station) continue;
            const TrackItem* holder = it->getSubscribedNumber() > 0 ? it->getSubscribedItem(0) : nullptr;
            std::string beside;
            for (auto& a : it->adjacent_track_items) {
                const TrackItem* n = a.get();
                if (n && n->isVehicle() && n->getTrainController() && n->getTrainController() != pf->trainController.get())
                    beside += " " + n->getTrainController()->name();
            }
            if (holder || !beside.empty())
                std::printf("           station item %s on %s at %.1f:%s%s%s%s\n", it->name().c_str(),
                            splineName(it->connected_track.get()).c_str(), it->track_position,
                            holder ? " held by " : "", holder ? holder->name().c_str() : "",
                            beside.empty() ? "" : ", beside it:", beside.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fputs(kUsage, stderr);
        std::fputs("velkira-soak --help explains them\n", stderr);
        return 2;
    }
    if (opt.help) {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress lines as they happen
    log::setLevel(LogLevel::Warning);
    std::vector<LogRecord> problems;
    log::addSink([&](const LogRecord& r) {
        if (r.level >= LogLevel::Error) problems.push_back(r);
    });

    WorldOptions wo;
    wo.frameDelta = opt.step;
    wo.seed = opt.seed;
    World world(wo);
    world.loadScene(opt.scene);
    // This program builds the run itself; the scene's own bootstrap stays out.
    if (GameObject* boot = world.find("Gameinstantiator")) world.destroyImmediate(*boot);

    // What the game scene's bootstrap and the menus would have made: the
    // network's controller, the platform walker, the input controller's
    // signal lamp materials, the catalogue, the run record, the builder.
    GameObject& input = world.create("InputController");
    auto& inputController = input.addComponent<InputController>();
    for (Color colour : {Color::red(), Color::yellow(), Color::green()}) {
        auto& m = world.create("Signal Lamp", &input.transform()).addComponent<Material>();
        m.color = colour;
        inputController.signal_mat.emplace_back(&m);
    }
    Game::inputController = &inputController;
    world.create("GameController").addComponent<GameController>();
    GameObject& script = world.create("GameScript");
    Game::pathfinder = &script.addComponent<PathFinder>();
    auto& assets = world.create("AllAssetManager").addComponent<AllAssetManager>();
    assets.loadBuiltInInfos();
    MenuPLM::allAssetManager = &assets;
    auto& data = world.create("GameData").addComponent<GameData>();
    data.route = static_cast<Route>(opt.route);
    Game::gameData = &data;
    GameObject* builderObject = world.instantiateTemplate("TrainManager");
    if (!builderObject || !builderObject->getComponent<TrainManager>()) {
        std::fprintf(stderr, "soak: no TrainManager template\n");
        return 1;
    }
    Game::trainManager = builderObject->getComponent<TrainManager>();

    // Wait for the network and its platforms, then their reachable stations.
    TrackManager* tm = nullptr;
    for (int i = 0; i < 60 * 30; ++i) {
        world.step();
        tm = GameController::trackManager.get();
        if (tm && !tm->platforms.empty() && tm->checkIfAllPlatformsInitialized()) break;
        tm = nullptr;
    }
    if (!tm) {
        std::fprintf(stderr, "soak: the network of %s never became ready\n", opt.scene.c_str());
        return 1;
    }
    tm->calculateTargetsForAllPlatforms();

    // A camera at the middle of the line, so trains passing it are shown in
    // full and heard (the proximity check switches them) and the others not.
    GameObject& cam = world.create("Main Camera(Clone)");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    std::vector<TrackItem*> platforms;
    for (auto& p : tm->platforms)
        if (p) platforms.push_back(p->getComponent<TrackItem>());
    if (!platforms.empty()) cam.transform().setPosition(platforms[platforms.size() / 2]->transform().position());

    // The spawning: at most one AI train at each of the first five spawn
    // stations, toward the first candidate destination with a platform.
    std::vector<CityClass*> stations;
    for (CityClass* c : assets.GetCityClassesFromRouteId(opt.route, true))
        if (c->stationid != 5) stations.push_back(c);
    const GameObject& engineTemplate = world.resources().get("Engines/MumbaiEMU");
    Random& random = world.random();
    std::vector<Watched> trains;
    int row = 0;
    for (size_t i = 0; i < stations.size() && i < 5; ++i) {
        CityClass& origin = *stations[i];
        std::vector<CityClass*> candidates;
        for (bool next : {true, false}) {
            auto first = next ? assets.GetNextCities(origin) : assets.GetPreviousCities(origin);
            if (first.empty()) continue;
            CityClass* a = first[static_cast<size_t>(random.range(0, static_cast<int>(first.size())))];
            candidates.push_back(a);
            auto second = next ? assets.GetNextCities(*a) : assets.GetPreviousCities(*a);
            if (!second.empty())
                candidates.push_back(second[static_cast<size_t>(random.range(0, static_cast<int>(second.size())))]);
        }
        const int coaches = random.range(4, 7);
        TrackItem* start = nullptr;
        int destination = 0, direction = 0;
        for (CityClass* c : candidates) {
            auto found = tm->getStation(origin.stationid, c->stationid, PlatformType::passenger);
            if (found.empty()) continue;
            start = found.front();
            destination = c->stationid;
            direction = c->direction;
            break;
        }
        if (!start) {
            std::printf("station %d: temp station is null\n", origin.stationid);
            continue;
        }
        const bool express = i < 2;
        GameObject& container = world.create("trainAI  " + std::to_string(row++));
        GameObject& model = world.instantiate(deref(engineTemplate.findChild(express ? "EngineModel" : "EngineModel_AI")));
        GameObject& power = world.instantiate(deref(engineTemplate.findChild("EnginePower")));
        GameObject& composition = world.instantiate(deref(engineTemplate.findChild(express ? "Coach" : "Coach_AI")));
        auto& order = deref(composition.getComponent<CoachData>()).TrainOrder;
        if (!order.empty()) order.resize(static_cast<size_t>(coaches), order.front());
        GameObject& front =
            Game::trainManager->indianTrainGeneratingOnpoint(*start, container, model, composition, power, false);
        world.step();
        auto& ai = front.addComponent<AITrainManager>();
        ai.cityDirection = direction;
        ai.no_of_compartments = coaches;
        ai.current_station = origin.stationid;
        ai.last_AI_Compart = TrainManager::last_compart.get();
        ai.expressName = (express ? "Express " : "Local ") + std::to_string(i + 1) + " (" + origin.gameObject().name() + ")";
        front.setName(ai.expressName);
        front.transform().setParent(&container.transform());
        auto* mover = front.getComponent<TrainController>();
        mover->target_station = destination;
        Watched w;
        w.name = ai.expressName;
        w.ai = &ai;
        w.mover = mover;
        for (TrackItem* p = front.getComponent<TrackItem>(); p; p = nextPoint(p)) w.points.push_back(p);
        trains.push_back(std::move(w));
        if (!opt.quiet)
            std::printf("built %-40s at station %2d platform %-28s toward %2d, %d coaches\n", trains.back().name.c_str(),
                        origin.stationid, start->name().c_str(), destination, coaches);
    }
    world.step();
    world.step();
    Game::isInitialised = true;
    tm->refreshAllTrains(nullptr);

    // ---- Run and watch
    const double total = opt.hours * 3600.0;
    const long frames = static_cast<long>(std::ceil(total / opt.step));
    double now = 0;
    struct Overlap {
        double at;
        std::string where;
    };
    std::vector<Overlap> overlaps;
    std::set<std::pair<size_t, size_t>> overlapping;  // pairs in an ongoing overlap
    std::set<std::string> rings;                      // every ring met, as text
    const auto wallStart = std::chrono::steady_clock::now();
    for (long f = 0; f < frames; ++f) {
        world.step();
        now += opt.step;
        for (auto& w : trains) {
            const bool at = w.ai->isStation;
            if (at && !w.wasAtStation) {
                ++w.arrivals;
                ++w.byStation[w.mover->target_station];
                w.lastArrival = now;
                w.noArrivalFailed = false;
                if (!opt.quiet)
                    std::printf("%s %-40s reached %d\n", clock(now).c_str(), w.name.c_str(), w.mover->target_station);
            }
            w.wasAtStation = at;
            // Moving means getting somewhere: a train pushing against the end of
            // a track has speed but stands.
            auto* walker = w.points.front()->getComponent<SplineWalkerDistance>();
            if (walker->Spline.get() != w.lastTrack || std::fabs(walker->Distance() - w.lastDistance) > 0.001f)
                w.lastMoved = now;
            w.lastTrack = walker->Spline.get();
            w.lastDistance = walker->Distance();
            const double stand = now - w.lastMoved;
            if (stand > w.longestStand) w.longestStand = stand;
            if (stand > opt.standstill) {
                w.waitsFor = waitsForOf(w);
                if (!w.waitsFor.empty()) w.waitedAt = now;
                if (!w.longStandReported) {
                    TrainPathFinder* pf = w.mover->pathFinder.get();
                    std::printf("%s %-40s stands for %.0f s: state %d, path %d, target %d, at %s %.1f%s%s\n",
                                clock(now).c_str(), w.name.c_str(), stand, static_cast<int>(w.ai->state),
                                pf ? static_cast<int>(pf->state) : -1, w.mover->target_station,
                                splineName(w.mover->current_track.get()).c_str(), w.mover->current_position,
                                w.waitsFor.empty() ? "" : ", waiting for ", w.waitsFor.c_str());
                    printCandidates(pf);
                    w.longStandReported = true;
                }
                // Waiting is fine while the train ahead moves; a train that
                // waits for none, or for one that stands as well, never will.
                auto ahead = std::find_if(trains.begin(), trains.end(),
                                          [&](const Watched& o) { return o.name == w.waitsFor; });
                const bool aheadMoves = ahead != trains.end() && now - ahead->lastMoved < kMovingWithin;
                // The train ahead has just cleared the way: a search and the
                // start take a few seconds.
                const bool justCleared = w.waitsFor.empty() && w.waitedAt >= 0 && now - w.waitedAt < kMovingWithin;
                if (!aheadMoves && !justCleared && !w.standFailed) {
                    w.standFailed = true;
                    ++w.failedStands;
                    const auto ring = ringFrom(trains, static_cast<size_t>(&w - trains.data()), now);
                    std::string why = w.waitsFor.empty() ? "without waiting for another train"
                                                         : "behind " + w.waitsFor + ", which stands too";
                    if (!ring.empty()) {
                        const std::string text = ringText(trains, ring);
                        rings.insert(text);
                        why += "; waiting in a ring: " + text;
                    }
                    std::printf("%s FAIL %s stands for %.0f s %s\n", clock(now).c_str(), w.name.c_str(), stand,
                                why.c_str());
                }
            }
            if (stand < 1) {
                w.longStandReported = false;
                w.standFailed = false;
                w.waitsFor.clear();
                w.waitedAt = -1;
            }
            const double dry = now - w.lastArrival;
            if (dry > w.longestWithoutArrival) w.longestWithoutArrival = dry;
            if (dry > opt.noArrival && !w.noArrivalFailed) {
                w.noArrivalFailed = true;
                ++w.noArrivalFailures;
                std::printf("%s FAIL %s has reached no station for %.0f s\n", clock(now).c_str(), w.name.c_str(), dry);
            }
        }
        // Overlaps, four times a second of simulated time.
        if (f % std::max(1L, static_cast<long>(0.25 / opt.step)) != 0) continue;
        std::vector<std::map<const Spline*, std::pair<float, float>>> spans;
        for (auto& w : trains) spans.push_back(stretches(w));
        for (size_t a = 0; a < trains.size(); ++a)
            for (size_t b = a + 1; b < trains.size(); ++b) {
                std::optional<std::string> where;
                for (auto& [s, ra] : spans[a]) {
                    auto it = spans[b].find(s);
                    if (it == spans[b].end()) continue;
                    auto rb = it->second;
                    if (ra.first <= rb.second && rb.first <= ra.second) {
                        char buf[200];
                        std::snprintf(buf, sizeof buf, "%s and %s on %s: %.1f-%.1f and %.1f-%.1f", trains[a].name.c_str(),
                                      trains[b].name.c_str(), splineName(s).c_str(), ra.first, ra.second, rb.first,
                                      rb.second);
                        where = buf;
                        break;
                    }
                }
                auto key = std::make_pair(a, b);
                if (where && !overlapping.count(key)) {
                    overlapping.insert(key);
                    overlaps.push_back({now, *where});
                    std::printf("%s OVERLAP %s\n", clock(now).c_str(), where->c_str());
                } else if (!where) {
                    overlapping.erase(key);
                }
            }
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    // ---- Report
    bool ok = true;
    std::printf("\nsoak of %s: %zu AI trains, %s simulated at a %.4f s step (%ld frames)\n", opt.scene.c_str(),
                trains.size(), clock(now).c_str(), opt.step, frames);
    // The run's speed (frames and the soak's own watching), for comparing builds.
    std::printf("  simulated/wall: %.0fx (%.1f s of wall time, %.1f us a frame)\n", wall > 0 ? now / wall : 0.0,
                wall, frames > 0 ? wall * 1e6 / static_cast<double>(frames) : 0.0);
    for (auto& w : trains) {
        std::string by;
        for (auto& [st, n] : w.byStation) {
            by += ' ';
            by += std::to_string(st);
            by += 'x';
            by += std::to_string(n);
        }
        std::printf("  %-40s arrivals %3d, longest standstill %6.1f s, longest without arrival %6.1f s "
                    "(%d stands and %d dry spells too long); stations:%s\n",
                    w.name.c_str(), w.arrivals, w.longestStand, w.longestWithoutArrival, w.failedStands,
                    w.noArrivalFailures, by.c_str());
        if (w.arrivals == 0 || w.failedStands > 0 || w.noArrivalFailures > 0) ok = false;
        TrainPathFinder* pf = w.mover->pathFinder.get();
        std::printf("  %-40s   at the end: state %d, path %d (%zu items), target %d, on %s at %.1f, %s\n", "",
                    static_cast<int>(w.ai->state), pf ? static_cast<int>(pf->state) : -1,
                    pf && pf->selected_path ? pf->selected_path->size() : 0, w.mover->target_station,
                    splineName(w.mover->current_track.get()).c_str(), w.mover->current_position,
                    w.mover->direction == Direction::forward ? "forward" : "backward");
        printCandidates(pf);
    }
    // Trains still standing in a ring at the end: none can ever move again.
    for (size_t i = 0; i < trains.size(); ++i)
        if (now - trains[i].lastMoved >= kMovingWithin) {
            auto ring = ringFrom(trains, i, now);
            if (!ring.empty()) rings.insert(ringText(trains, ring));
        }
    std::printf("  rings: %zu\n", rings.size());
    for (auto& r : rings) std::printf("    stands waiting in a ring: %s\n", r.c_str());
    if (!rings.empty()) ok = false;
    std::printf("  overlaps: %zu\n", overlaps.size());
    for (auto& o : overlaps) std::printf("    %s %s\n", clock(o.at).c_str(), o.where.c_str());
    size_t exceptions = 0;
    for (auto& r : problems) exceptions += r.level == LogLevel::Exception;
    std::printf("  exceptions logged: %zu, errors logged: %zu\n", exceptions, problems.size() - exceptions);
    for (size_t i = 0; i < problems.size() && i < 10; ++i)
        std::printf("    %s%s%s\n", problems[i].text.c_str(), problems[i].where.empty() ? "" : " at ",
                    problems[i].where.c_str());
    if (trains.size() < 5) ok = false;
    if (!overlaps.empty() || exceptions > 0) ok = false;
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
