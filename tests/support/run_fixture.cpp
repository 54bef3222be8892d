/*
 * Plays a complete run without a display, for tests. The constructor builds a world with its
 * services and preferences, start() hands over the journey and steps frames until the player's
 * train has a target, and drive() then works the throttle from a script or the autopilot until the
 * run ends. start() must have succeeded before any driving call, since it finds the train manager,
 * mover and levers they use. Throttle changes are recorded as lever moves, which can be written
 * out, parsed and replayed.
 */
#include "support/run_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "content/all_asset_manager.h"
#include "content/city_class.h"
#include "menus/menu_plm.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/physics.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/device.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"
#include "scene/game.h"
#include "scene/run_handover.h"
#include "track/path_records.h"
#include "track/track_item.h"
#include "track/train_path_finder.h"
#include "trains/acc_brake_controls.h"
#include "trains/input_controller.h"
#include "trains/player_train_manager.h"
#include "trains/score_manager.h"
#include "shared/track_types.h"
#include "trains/train_controller.h"

namespace vk::testing {


// Reads one move per line and skips blank lines. Unknown or extra words, a throttle outside 0 to
// 1, or a time earlier than the previous move throw an error with the line number. Equal times are
// accepted.
std::vector<LeverMove> parseLeverScript(const std::string& text) {
    std::vector<LeverMove> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Cuts the comment before the words are read, so "at 2 throttle 0.5 # hill" is valid and a
        // line holding only a comment counts as blank.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string at, what, extra;
        LeverMove m;
        if (!(words >> at)) continue;
        if (at != "at" || !(words >> m.at >> what >> m.throttle) || what != "throttle" || (words >> extra) ||
            m.throttle < 0 || m.throttle > 1 || (!out.empty() && m.at < out.back().at))
            throw std::runtime_error("lever script line " + std::to_string(n) + ": " + line);
        out.push_back(m);
    }
    return out;
}

// The heading starts with #, so parseLeverScript() skips it. Times are rounded to four decimals,
// an error of up to 0.00005 s, which the tolerance in drive() absorbs on replay.
std::string writeLeverScript(const std::vector<LeverMove>& moves) {
    std::string out = "# lever moves: at <seconds> throttle <0..1>\n";
    char buf[64];
    for (auto& m : moves) {
        std::snprintf(buf, sizeof buf, "at %.4f throttle %.3f\n", static_cast<double>(m.at),
                      static_cast<double>(m.throttle));
        out += buf;
    }
    return out;
}

RunFixture::RunFixture(RunOptions options) : options_(std::move(options)) {
    WorldOptions wo;
    wo.frameDelta = options_.step;
    wo.seed = options_.seed;
    world_ = std::make_unique<World>(wo);
    World& w = *world_;
    // The caller's services go in first, and the defaults below fill only the gaps. Preferences
    // are the exception: they are set without a check, because this constructor writes its own
    // settings into them.
    if (options_.installServices) options_.installServices(w);
    prefs_ = std::make_shared<MemoryPreferences>();
    w.setService<Preferences>(prefs_);
    // What the program installs headless, where the caller left it out.
    if (!w.service<Device>()) w.setService<Device>(std::make_shared<HeadlessDevice>());
    if (!w.service<Toasts>()) w.setService<Toasts>(std::make_shared<HeadlessToasts>());
    if (!w.service<AudioSystem>()) installAudio(w);
    if (!w.service<Physics>()) Physics::install(w);
    if (!w.service<Input>()) installInput(w);
    if (!w.service<UiSystem>()) installUi(w);
    if (!w.service<RenderSystem>()) RenderSystem::install(w, nullptr);
    prefs_->setInt("gameplay0", options_.controlMode);
    prefs_->setInt("gameplay4", options_.speedUnit);
    prefs_->setInt("showAd", 0);
    prefs_->setInt("graphics", options_.graphics);
    // The frame-rate probe would change the graphics level mid-test.
    prefs_->setInt("checkFrame", 1);
}

RunFixture::~RunFixture() {
    // The registry's statics outlive the world; leave them as a scene switch
    // would (references to destroyed objects read none).
    world_.reset();
}

float RunFixture::now() const { return static_cast<float>(world_->time().time); }

// Returns false with the reason in failure when the journey is too short, templates are missing,
// the handover throws, the game reports a start failure or time runs out.
bool RunFixture::start() {
    World& w = *world_;
    if (options_.journey.size() < 2) {
        failure = "a journey needs two stations";
        return false;
    }
    if (!makeLastingObjects(w)) {
        failure = "the menu start-up's templates are missing";
        return false;
    }
    if (!options_.aiTrains)
        for (CityClass* c : MenuPLM::allAssetManager->cities()) c->isAISpawn = false;
    RunRequest request;
    request.route = "0";
    request.from = std::to_string(static_cast<int>(options_.journey.front()));
    request.to = std::to_string(static_cast<int>(options_.journey.back()));
    request.stopsGiven = true;
    // Only the stations between the ends become stops: a journey of A, B, C, D runs from A to D
    // with stops B and C. A journey of two stations leaves the list empty.
    for (size_t i = 1; i + 1 < options_.journey.size(); ++i)
        request.stops.push_back(std::to_string(static_cast<int>(options_.journey[i])));
    request.time = std::to_string(static_cast<int>(options_.time));
    // An exception from the handover or the loading screen becomes a failure text, so the test
    // sees an ordinary false.
    try {
        handOver(w, request);
        drawLoadingScreen(w);
    } catch (const std::exception& e) {
        failure = e.what();
        return false;
    }
    // Makes sure the handlers below are subscribed once, although the loop sees the train manager
    // again in later frames.
    bool hooked = false;
    // A train ahead may hold the first target platform for a few minutes.
    for (int i = 0; i < static_cast<int>(600 / options_.step); ++i) {
        // Checked before each frame, so a failed start ends at once instead of using up the loop's
        // 600 seconds of simulated time.
        if (!Game::startFailure.empty()) {
            failure = Game::startFailure;
            return false;
        }
        if (PlayerTrainManager* ptm = Game::playerTrainManager.get(); ptm && !hooked) {
            hooked = true;
            player_ = ptm;
            mover_ = Game::player->getComponent<TrainController>();
            levers_ = Game::inputController->accbrakecontrols.get();
            ptm->messageRaised.subscribe([this](int32_t id) {
                messages.push_back(id);
                char buf[64];
                std::snprintf(buf, sizeof buf, "%8.2f s  message %d", static_cast<double>(now()), id);
                lines.emplace_back(buf);
            });
            // endCode is what makes drive() stop. The score totals are copied into lines at this
            // moment, as part of the run's log.
            ptm->runEnded.subscribe([this](int32_t code) {
                endCode = code;
                lines.push_back("end code " + std::to_string(code));
                for (auto& l : player_->scoremanager->totals()) lines.push_back(l);
            });
        }
        // The start is over once the first path's end is the target and the
        // AI trains (if any) are built.
        if (hooked && Game::target_station && Game::isInitialised) {
            // The Game component is switched off only once the start is over, so it stays enabled
            // during the frames that lead up to it.
            if (options_.directLever)
                if (Game* g = w.findComponent<Game>()) g->setEnabled(false);
            return levers_ != nullptr;
        }
        // A caller's stepFrame replaces the world's step entirely, so it has to advance the world
        // itself.
        if (options_.stepFrame)
            options_.stepFrame(w);
        else
            w.step();
    }
    // The text tells which stage was never reached. If the train exists, the end of its path, the
    // finder's state and the target are added to show where the search stood.
    failure = hooked ? "the player's first path was never found" : "the player's train was never built";
    if (hooked && mover_ && mover_->pathFinder) {
        const TrainPathFinder& pf = *mover_->pathFinder;
        const TrackItem* last = pf.selected_path ? pf.selected_path->last() : nullptr;
        failure += std::string(" (the path ends at ") + (last ? last->gameObject().name() : "nothing") + ", state " +
                   std::string(enumName(pf.state)) + (Game::isInitialised ? "" : "; the AI trains are not all built") +
                   (Game::target_station ? "; target " + Game::target_station->gameObject().name() : "") + ")";
    }
    return false;
}


// Rounds the frame count up, so 1 second at a step of 0.3 gives 4 frames. The condition is tested
// before each frame and once more after the last, so a change made by that last frame still
// counts.
bool RunFixture::runUntil(const std::function<bool()>& done, float maxSeconds) {
    const int frames = static_cast<int>(std::ceil(maxSeconds / options_.step));
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        if (options_.stepFrame)
            options_.stepFrame(*world_);
        else
            world_->step();
    }
    return done();
}

// The levers hold the same value twice, as a percentage and as a fraction: 0.6 is stored as 60 and
// 0.6. Both are written on every call, but only a changed value is recorded, which keeps the
// recording to real moves.
void RunFixture::setThrottle(float t) {
    levers_->accCounter = t * 100;
    levers_->accCounterTranslation = t;
    if (t != lastThrottle_) {
        recorded.push_back({now(), t});
        lastThrottle_ = t;
    }
}

// Positions can be compared only along one track, so there is no result while the train is on a
// connecting spline or the target lies on another track. The sign follows the direction of travel:
// with the target at 300, a forward train at 250 and a backward train at 350 both get 50. A target
// already passed gives a negative distance.
std::optional<float> RunFixture::distanceToTarget() const {
    const TrackItem* target = Game::target_station.get();
    if (!target || mover_->is_connecting_spline || target->connected_track != mover_->current_track) return std::nullopt;
    float d = target->track_position - mover_->current_position;
    return mover_->direction == Direction::forward ? d : -d;
}

// Picks the throttle for one frame: 0 to brake, 1 to accelerate, 0.6 to hold speed. It stays at 0
// while the doors are open or StationChangeActivitiesCheck is false.
float RunFixture::autopilotThrottle() {
    PlayerTrainManager& p = *player_;
    if (p.doorState == PlayerTrainManager::DoorState::open || !p.StationChangeActivitiesCheck) return 0;
    const float v = PlayerTrainManager::speed;
    const float vu = v * PlayerTrainManager::kSplineSpeed;  // units per second
    // Full automatic braking: 7 km/h per second.
    const float decel = PlayerTrainManager::kBrake * PlayerTrainManager::kSplineSpeed;
    // Braking distance v²/2a, plus a quarter of a second of travel, plus the margin. At 10 units
    // per second and a deceleration of 2 that is 25 + 2.5, so 29.5 with a margin of 2.
    auto stopping = [&](float margin) { return vu * vu / (2 * decel) + vu * 0.25f + margin; };
    float limit = p.current_speedlimit > 0 ? p.current_speedlimit : 30.0f;
    // A fixed speed replaces the limit and both adjustments. Otherwise a limit of 60 with a cruise
    // margin of 5 and an overspeed of 3 gives 58. The signal and station rules below can still
    // lower either value.
    float want = fixedSpeed ? *fixedSpeed : limit - cruiseMargin + overspeedBy;
    // A red signal ahead: stop short of it.
    if (obeySignals && p.stored_track_item[3] && p.stored_state == static_cast<int>(SignalState::Red)) {
        float d = p.dist_to_trackitem[3];
        if (d < 12 + stopping(0)) return 0;
        if (d < 200) want = std::min(want, 25.0f);
    }
    if (stopAtStations) {
        std::optional<float> d = distanceToTarget();
        // Uses the exact distance when the target is on the same track and the game's own
        // measurement otherwise. A positive aimOffset makes the target seem further away, so the
        // train brakes later.
        float dist = d ? *d + aimOffset : p.dist_to_trackitem[2] + aimOffset;
        if (dist < 400) want = std::min(want, 25.0f);
        if (dist < stopping(2)) return 0;
    }
    // A band of 1 on either side keeps the lever from flipping every frame: for a wanted 25, below
    // 24 accelerates, above 26 brakes, and anything between holds.
    if (v < want - 1) return 1;
    if (v > want + 1) return 0;
    return 0.6f;
}

// The driving happens inside the condition given to runUntil(), so the lever is set before each
// frame is stepped. Returns 0 if the time ran out before the run ended.
int RunFixture::drive(float maxSeconds, const std::vector<LeverMove>* script) {
    size_t next = 0;
    runUntil(
        [&] {
            if (endCode != 0) return true;
            // All moves that are due are applied in order, so when two fall within one frame the
            // later one stands. After the last move the lever keeps its position.
            if (script) {
                while (next < script->size() && (*script)[next].at <= now() + 1e-4f) setThrottle((*script)[next++].throttle);
            } else {
                setThrottle(autopilotThrottle());
            }
            return false;
        },
        maxSeconds);
    return endCode;
}

}  // namespace vk::testing
