// velkira-runplan: plans the input script of a run on the command line.
//
// It runs the program's own headless --run (the same start-up, services and
// seed as `velkira --headless --run SPEC --seed N`) and drives the train by
// touch, as a player would: drags of the accelerator lever and taps of the
// forward/reverse buttons, decided frame by frame by a small autopilot that
// keeps under the limit in force, stops at red signals and in every stop
// window. Every touch it makes is written as an input-script line for the
// frame it is delivered in, so `velkira ... --input FILE` replays the run and
// prints the same lines.
//
//   velkira-runplan --run SPEC [--seed N] --data-dir DIR --out FILE [--seconds S]
//                   [--no-stops] [--no-signals] [--speed KMH] [--over KMH]
//                   [--margin KMH] [--aim UNITS] [--reverse-after-overshoot]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/ui.h"
#include "scene/game.h"
#include "scene/run_handover.h"
#include "shared/track_types.h"
#include "track/track_item.h"
#include "trains/acc_brake_controls.h"
#include "trains/input_controller.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace {

using namespace vk;

struct Plan {
    bool stopAtStations = true;
    bool obeySignals = true;
    float cruiseMargin = 3;
    float overspeedBy = 0;
    float aimOffset = 0;
    std::optional<float> fixedSpeed;
    bool reverseAfterOvershoot = false;
};

class Driver {
public:
    explicit Driver(Plan p) : plan_(p) {}
    std::vector<std::string> script;

    void frame(World& w) {
        PlayerTrainManager* p = Game::playerTrainManager.get();
        InputController* ic = Game::inputController.get();
        AccBrakeControls* levers = ic ? ic->accbrakecontrols.get() : nullptr;
        if (!p || !levers || !p->trainController || p->gameState != PlayerTrainManager::GameState::playing) return;
        Input& input = deref(w.service<Input>());
        // The next frame is the one these events are delivered in.
        const int64_t at = w.time().frameCount + 1;
        if (step_ > 0) {
            // A drag under way: move, then lift.
            if (step_ == 1) {
                input.moveTouch(0, to_);
                line(at, "touch move 0 " + xy(to_));
                step_ = 2;
            } else {
                input.endTouch(0);
                line(at, "touch up 0");
                step_ = 0;
            }
            return;
        }
        if (reversing(w, *p, *ic, input, at)) return;
        float want = throttle(*p);
        // A player moves the lever now and then, not every frame: a new
        // setting waits 2 s after the last one, except letting go.
        const double now = w.time().time;
        if (want != 0 && now - lastMove_ < kSettle) return;
        GameObject* area = levers->accCollider.get();
        if (!area || !area->activeInHierarchy() || !levers->Camera_HUD) return;
        const float current = levers->accCounter;
        const float target = want * 100;
        if (std::fabs(target - current) < 0.5f) return;
        levers->fitTouchAreas();
        Vec3 s = levers->Camera_HUD->worldToScreenPoint(area->transform().position());
        const float width = Camera::screenSize(w).x;
        const float dy = (target - current) * width / levers->accLeverFactor;
        from_ = {std::round(s.x), std::round(s.y)};
        to_ = {from_.x, std::round(from_.y + dy)};
        input.beginTouch(0, from_);
        line(at, "touch down 0 " + xy(from_));
        step_ = 1;
        lastMove_ = now;
    }

private:
    static std::string xy(Vec2 p) {
        char b[48];
        std::snprintf(b, sizeof b, "%.0f %.0f", static_cast<double>(p.x), static_cast<double>(p.y));
        return b;
    }
    void line(int64_t frame, const std::string& what) { script.push_back("at frame " + std::to_string(frame) + " " + what); }

    std::optional<float> distanceToTarget(const TrainController& tc) const {
        const TrackItem* target = Game::target_station.get();
        if (!target || tc.is_connecting_spline || target->connected_track != tc.current_track) return std::nullopt;
        float d = target->track_position - tc.current_position;
        return tc.direction == Direction::forward ? d : -d;
    }

    // After an overshoot: stand, press reverse, creep back into the window.
    bool reversing(World& w, PlayerTrainManager& p, InputController& ic, Input& input, int64_t at) {
        using PS = PlayerTrainManager::PlayerPathStatus;
        if (!plan_.reverseAfterOvershoot || reversed_) return false;
        TrainController& tc = deref(p.trainController.get());
        if (p.playerPathStatus != PS::station_missed) return false;
        if (!tc.isReverse) {
            if (PlayerTrainManager::speed > 0) {
                overshot_ = true;
                pendingThrottle_ = 0;
                return false;
            }
            Button* rev = ic.rev_btn.get();
            if (!rev || !rev->gameObject().activeInHierarchy()) return false;
            Rect r = rev->gameObject().getComponent<RectTransform>()->screenRect();
            const Vec2 c{std::round(r.x + r.width / 2), std::round(r.y + r.height / 2)};
            input.beginTouch(0, c);
            line(at, "touch down 0 " + xy(c));
            step_ = 2;  // lifted next frame
            return true;
        }
        (void)w;
        return false;
    }

    float throttle(PlayerTrainManager& p) {
        using PS = PlayerTrainManager::PlayerPathStatus;
        TrainController& tc = deref(p.trainController.get());
        if (plan_.reverseAfterOvershoot && !reversed_ && tc.isReverse) {
            // Creep until about 10 units past the mark remain, inside the
            // recovery window (30 past to 15 short).
            auto d = distanceToTarget(tc);
            if (p.playerPathStatus != PS::station_missed) {
                reversed_ = true;
                return 0;
            }
            return d && *d > 18 && PlayerTrainManager::speed < 10 ? 0.15f : 0.0f;
        }
        if (p.doorState == PlayerTrainManager::DoorState::open || !p.StationChangeActivitiesCheck) return 0;
        const float v = PlayerTrainManager::speed;
        const float vu = v * PlayerTrainManager::kSplineSpeed;
        const float decel = PlayerTrainManager::kBrake * PlayerTrainManager::kSplineSpeed;
        auto stopping = [&](float margin) { return vu * vu / (2 * decel) + vu * 0.25f + margin; };
        const float limit = p.current_speedlimit > 0 ? p.current_speedlimit : 30.0f;
        float want = plan_.fixedSpeed ? *plan_.fixedSpeed : limit - plan_.cruiseMargin + plan_.overspeedBy;
        if (plan_.obeySignals && p.stored_track_item[3] && p.stored_state == static_cast<int>(SignalState::Red)) {
            const float d = p.dist_to_trackitem[3];
            if (d < 12 + stopping(0)) return 0;
            if (d < 200) want = std::min(want, 25.0f);
        }
        const bool aimPast = plan_.reverseAfterOvershoot && !overshot_;
        if (plan_.stopAtStations || aimPast) {
            auto d = distanceToTarget(tc);
            const float aim = aimPast ? plan_.aimOffset : (reversed_ ? 0 : plan_.aimOffset);
            const float dist = d ? *d + aim : p.dist_to_trackitem[2] + aim;
            if (dist < 400) want = std::min(want, 25.0f);
            if (dist < stopping(2)) return 0;
        }
        // Proportional to the shortfall, in tenths of the lever's travel.
        if (v > want + 1.5f) return 0;
        return std::clamp(std::round((0.55f + (want - v) * 0.15f) * 10) / 10, 0.1f, 1.0f);
    }

    Plan plan_;
    int step_ = 0;
    Vec2 from_{}, to_{};
    static constexpr double kSettle = 2.0;
    double lastMove_ = -1e9;
    float pendingThrottle_ = 0;
    bool overshot_ = false, reversed_ = false;
};

int usage(const char* why) {
    if (why) std::cerr << "velkira-runplan: " << why << "\n";
    std::cerr << "usage: velkira-runplan --run SPEC [--seed N] --data-dir DIR --out FILE [--seconds S] [--no-stops]\n"
                 "       [--no-signals] [--speed KMH] [--over KMH] [--margin KMH] [--aim UNITS] [--reverse-after-overshoot]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vk;
    Plan plan;
    std::string out, run, seed = "1", seconds = "1800", dataDir;
    std::vector<std::string> args(argv + 1, argv + argc);
    auto value = [&](size_t& i) -> std::string {
        if (i + 1 >= args.size()) throw std::runtime_error(args[i] + " needs a value");
        return args[++i];
    };
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--run") run = value(i);
            else if (a == "--seed") seed = value(i);
            else if (a == "--out") out = value(i);
            else if (a == "--seconds") seconds = value(i);
            else if (a == "--data-dir") dataDir = value(i);
            else if (a == "--no-stops") plan.stopAtStations = false;
            else if (a == "--no-signals") plan.obeySignals = false;
            else if (a == "--speed") plan.fixedSpeed = std::stof(value(i));
            else if (a == "--over") plan.overspeedBy = std::stof(value(i));
            else if (a == "--margin") plan.cruiseMargin = std::stof(value(i));
            else if (a == "--aim") plan.aimOffset = std::stof(value(i));
            else if (a == "--reverse-after-overshoot") plan.reverseAfterOvershoot = true;
            else if (a == "--help") return usage(nullptr);
            else return usage(("unknown argument " + a).c_str());
        }
    } catch (const std::exception& e) {
        return usage(e.what());
    }
    if (run.empty() || out.empty() || dataDir.empty()) return usage("--run, --out and --data-dir are needed");

    AppHooks hooks = runHooks();
    auto parsed = parseCommandLine(
        {"--headless", "--run", run, "--seed", seed, "--seconds", seconds, "--data-dir", dataDir}, hooks.options);
    if (!parsed.ok()) return usage(parsed.error.c_str());
    Driver driver(plan);
    auto base = hooks.afterFrame;
    hooks.afterFrame = [&](World& w) -> std::optional<int> {
        auto code = base(w);
        if (!code) driver.frame(w);
        return code;
    };
    const int code = runApp(parsed.options, {}, hooks);
    std::ofstream f(out);
    f << "# velkira --headless --run " << run << " --seed " << seed << " (a fresh data folder)\n"
      << "# planned by velkira-runplan";
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--data-dir" || args[i] == "--out")
            ++i;
        else
            f << ' ' << args[i];
    f << "\n";
    for (auto& l : driver.script) f << l << "\n";
    if (!f) {
        std::cerr << "velkira-runplan: cannot write " << out << "\n";
        return 1;
    }
    return code;
}
