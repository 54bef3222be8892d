/*
 * Turns the command line into options and runs the program's frames with them. Parsing matches
 * each argument against a table of built-in options, whose entries write straight into the
 * options, and stops at the first error; the help text is printed from the same table. The run
 * then builds the world, installs its services in a fixed order, loads scene 0 and steps frames in
 * one of two loops, one for a window and one for a headless run. A null frontend selects the
 * headless path throughout. A limit, a quit request, a signal or a hook's exit code ends either
 * loop.
 */
#include "platform/app.h"
#include "platform/media/gallery.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/media/audio.h"
#include "platform/system/device.h"
#include "platform/media/input_script.h"
#include "platform/media/overlay.h"
#include "platform/media/physics.h"
#include "platform/system/prefs.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/core/world.h"

namespace vk {

namespace {

// One command-line option. `apply` returns an error text, or "" when fine.
struct OptionSpec {
    const char* name;
    // Also decides how the parser treats the option: nullptr refuses "--name=value", anything else
    // makes a value compulsory.
    const char* argument;  // nullptr: a flag without a value
    const char* help;
    // The error text leaves out the option's name, because parseCommandLine puts "--name " in
    // front of it.
    std::function<std::string(AppOptions&, const std::string&)> apply;
};

// Returns an error text, or an empty one on success; `out` is written only on success. The whole
// text must be consumed, so "12x", "+5", an empty text and a number too large for 64 bits are all
// refused.
std::string parseInt(const std::string& text, int64_t lo, int64_t& out) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return "expects a whole number, not \"" + text + "\"";
    if (v < lo) return "expects a number of at least " + std::to_string(lo);
    out = v;
    return {};
}

// Built on first use and kept for the life of the program, so the parser may hold pointers to its
// entries. The order here is the order of the help text.
const std::vector<OptionSpec>& specs() {
    static const std::vector<OptionSpec> list = {
        {"help", nullptr, "show this text and exit", [](AppOptions& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
        {"version", nullptr, "show the version and exit", [](AppOptions& o, const std::string&) {
             o.version = true;
             return std::string();
         }},
        {"headless", nullptr, "no window or sound, 1/60 s a frame: at real time, or as fast as it can with --frames or --seconds",
         [](AppOptions& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"fullscreen", nullptr, "open the window over the whole screen", [](AppOptions& o, const std::string&) {
             o.fullscreen = true;
             return std::string();
         }},
        {"frames", "N", "stop after N frames", [](AppOptions& o, const std::string& v) {
             int64_t n = 0;
             // Zero is accepted: both loops test the limit before stepping, so "--frames 0" loads
             // the scene and runs no frame.
             std::string e = parseInt(v, 0, n);
             if (e.empty()) o.frames = n;
             return e;
         }},
        {"seconds", "S", "stop after S simulated seconds", [](AppOptions& o, const std::string& v) {
             char* end = nullptr;
             double s = std::strtod(v.c_str(), &end);
             // The empty test is needed because strtod reports an empty text as fully consumed.
             // strtod also reads "inf" and "nan", and turns 1e400 into infinity, which isfinite
             // refuses.
             if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(s) || s < 0)
                 return "expects a number of seconds of at least 0, not \"" + v + "\"";
             o.seconds = s;
             return std::string();
         }},
        {"seed", "N", "seed of the random draws", [](AppOptions& o, const std::string& v) {
             uint64_t n = 0;
             auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
             if (ec != std::errc() || end != v.data() + v.size())
                 return "expects a whole number of at least 0, not \"" + v + "\"";
             o.seed = n;
             // Lets a caller tell a seed typed by the user from the default, even when the two
             // numbers are equal.
             o.seedGiven = true;
             return std::string();
         }},
        {"data-dir", "DIR", "user data folder (default $XDG_DATA_HOME/velkira or ~/.local/share/velkira)",
         [](AppOptions& o, const std::string& v) {
             // The explicit std::string keeps both returns of the lambda the same type, which its
             // deduced return type requires.
             if (v.empty()) return std::string("expects a folder");
             o.dataDir = v;
             return std::string();
         }},
        {"assets", "DIR", "authored data folder (default $VELKIRA_ASSETS or the source tree's assets/)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a folder");
             o.assetsDir = v;
             return std::string();
         }},
        {"input", "FILE", "replay touches, mouse and keys from an input script (format in platform/input_script.h)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expects a file");
             o.inputScript = v;
             return std::string();
         }},
        {"log-level", "LEVEL", "info, warning, error, exception or off (default warning)",
         [](AppOptions& o, const std::string& v) {
             if (!log::parseLevel(v, o.logLevel))
                 return "expects info, warning, error, exception or off, not \"" + v + "\"";
             return std::string();
         }},
    };
    return list;
}

// Written by the handler and polled by the frame loops. This is the type the language lets a
// signal handler store to, so the handler does nothing but set it and the loops do the stopping.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void onSignal(int) { g_interrupted = 1; }

}  // namespace

// On an error the result keeps the options applied so far, so callers must test ok() before using
// them. When an option is repeated, the later value replaces the earlier one.
ParseResult parseCommandLine(const std::vector<std::string>& args, const std::vector<AppOption>& extra) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The rfind from position 0 is a "starts with" test. A bare "--", a single-dash option and
        // a plain word all end here.
        if (a.rfind("--", 0) != 0 || a.size() == 2) {
            r.error = "unexpected argument \"" + a + "\"";
            return r;
        }
        std::string name = a.substr(2), value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--data-dir=/a=b" gives the value "/a=b". The flag is kept
        // apart from the value so that "--name=" counts as given, with an empty value.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionSpec* spec = nullptr;
        for (auto& s : specs())
            if (name == s.name) spec = &s;
        const AppOption* added = nullptr;
        // Added options are searched only when no built-in one matched, so a program cannot
        // replace a built-in option by reusing its name.
        for (auto& o : extra)
            if (!spec && name == o.name) added = &o;
        if (added) {
            if (!added->argument.empty() && !inlineValue) {
                if (i + 1 >= args.size()) {
                    r.error = "--" + name + " needs a value (" + added->argument + ")";
                    return r;
                }
                // Advancing the index keeps the value from being read as an argument of its own on
                // the next turn.
                value = args[++i];
            } else if (added->argument.empty()) {
                if (inlineValue) {
                    r.error = "--" + name + " takes no value";
                    return r;
                }
                value = "1";
            }
            r.options.extra[name] = value;
            continue;
        }
        if (!spec) {
            r.error = "unknown option --" + name;
            return r;
        }
        if (spec->argument && !inlineValue) {
            if (i + 1 >= args.size()) {
                r.error = "--" + name + " needs a value (" + spec->argument + ")";
                return r;
            }
            // The next argument is taken whatever it looks like: "--frames --headless" hands
            // "--headless" to the number parser, which refuses it.
            value = args[++i];
        } else if (!spec->argument && inlineValue) {
            r.error = "--" + name + " takes no value";
            return r;
        }
        if (std::string e = spec->apply(r.options, value); !e.empty()) {
            r.error = "--" + name + " " + e;
            return r;
        }
    }
    return r;
}

ParseResult parseCommandLine(int argc, char** argv, const std::vector<AppOption>& extra) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args, extra);
}

std::string usageText(const AppHooks& hooks) {
    std::ostringstream os;
    os << "Usage: velkira [options]\n\nDrive Indian suburban passenger trains.\n\nOptions:\n";
    auto line = [&](const std::string& left, const std::string& help) {
        // Pads the left column to 20 characters: "--frames N" is 10 long and gets 10 spaces. An
        // entry of 20 or more gets a single space, so its help text still stands apart.
        os << "  " << left << std::string(left.size() < 20 ? 20 - left.size() : 1, ' ') << help << '\n';
    };
    for (auto& s : specs()) line(std::string("--") + s.name + (s.argument ? std::string(" ") + s.argument : ""), s.help);
    for (auto& o : hooks.options) line("--" + o.name + (o.argument.empty() ? "" : " " + o.argument), o.help);
    if (!hooks.helpText.empty()) os << '\n' << hooks.helpText;
    return os.str();
}

std::string versionText() { return std::string("velkira ") + VELKIRA_VERSION + "\n"; }

// Help and version return before anything is opened or created. Once scene 0 is loaded, a code
// from the begin hook returns directly, without the end hook or the frame loops.
int runApp(const AppOptions& options, const FrontendFactory& openFrontend, const AppHooks& hooks) {
    if (options.help) {
        std::cout << usageText(hooks);
        return 0;
    }
    if (options.version) {
        std::cout << versionText();
        return 0;
    }
    log::setLevel(options.logLevel);
    // A bad script is refused before anything runs, so a replay never starts half-read.
    std::optional<InputScript> script;
    if (!options.inputScript.empty()) {
        try {
            script = loadInputScript(options.inputScript);
        } catch (const InputScriptError& e) {
            std::cerr << "velkira: " << e.what() << "\n";
            return 1;
        }
    }
    // Declared before the world, so it is destroyed after it and outlives the services it
    // installed there.
    std::unique_ptr<Frontend> frontend;
    // With an empty factory this only prints a notice; the frontend stays null and the run goes on
    // headless.
    if (!options.headless && !openFrontend) {
        std::cerr << "velkira: this build has no desktop window; running headless\n";
    } else if (!options.headless) {
        try {
            frontend = openFrontend(options);
        } catch (const FrontendUnavailable& e) {
            std::cerr << "velkira: " << e.what() << "\nvelkira: run with --headless to play without a window\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << "velkira: the window cannot be opened: " << e.what()
                      << "\nvelkira: run with --headless to play without a window\n";
            return 1;
        }
    }

    WorldOptions wo;
    wo.frameDelta = options.frameDelta;
    wo.seed = options.seed;
    wo.assetsRoot = options.assetsDir;
    wo.dataDir = options.dataDir;
    World world(wo);
    // Uses the world's folder rather than the option, which may be empty. Preferences are in place
    // before the frontend installs its own services.
    world.setService<Preferences>(openPreferences(world.dataDir()));
    if (frontend) {
        frontend->install(world);
    } else {
        HeadlessDeviceOptions dev;
        dev.dataFolder = world.dataDir();
        world.setService<Device>(std::make_shared<HeadlessDevice>(dev));
        installAudio(world);
        world.setService<GalleryService>(std::make_shared<HeadlessGallery>());
    }
    // Needs the device that either branch above has installed, which is why it is fetched only
    // here.
    Device& device = world.require<Device>();
    Physics::install(world);
    installInput(world, frontend ? frontend->inputOptions() : InputOptions{}, std::move(script));
    installUi(world);
    installDebugOverlay(world);
    // Last among the services, so the widgets have laid themselves out when a frame is drawn.
    RenderSystem::install(world, frontend ? frontend->renderBackend() : nullptr);

    world.loadScene(world.sceneName(0));
    // The active scene's index shows whether the load worked; anything but 0 ends the run before
    // the hooks see the world.
    if (world.activeScene().buildIndex() != 0) {
        std::cerr << "velkira: the menu scene cannot be loaded (see the log above)\n";
        return 1;
    }

    std::optional<int> exitCode;
    if (hooks.begin) exitCode = hooks.begin(world, options);
    if (exitCode) return *exitCode;

    // Cleared so that a second run in the same process does not stop at once on an earlier
    // interrupt. The previous handlers are kept and put back after the loops.
    g_interrupted = 0;
    auto oldInt = std::signal(SIGINT, onSignal);
    auto oldTerm = std::signal(SIGTERM, onSignal);
    bool bounded = options.frames || options.seconds || (hooks.runsFast && hooks.runsFast(options));
    if (!bounded) log::info("running until quit or interrupted");
    if (frontend) {
        // Real time: each frame advances by the time the last one took.
        auto last = std::chrono::steady_clock::now();
        // The first frame has no measured predecessor, so it advances by the configured step.
        float delta = options.frameDelta;
        while (!g_interrupted && !device.quitRequested()) {
            if (options.frames && world.time().frameCount >= *options.frames) break;
            if (options.seconds && world.time().unscaledTime >= *options.seconds) break;
            if (!frontend->beginFrame(world)) break;
            world.step(delta);
            frontend->endFrame(world);
            // The assignment is tested as an optional, so any code, 0 included, ends the loop;
            // only an empty result lets it continue.
            if (hooks.afterFrame && (exitCode = hooks.afterFrame(world))) break;
            auto now = std::chrono::steady_clock::now();
            delta = std::chrono::duration<float>(now - last).count();
            last = now;
        }
    }
    // Bounded runs go as fast as they can; an open-ended one keeps to real
    // time so it does not spin a processor for nothing.
    auto next = std::chrono::steady_clock::now();
    auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.frameDelta));
    // Skipped entirely after a windowed run, since the frontend is still set.
    while (!frontend && !exitCode && !g_interrupted && !device.quitRequested()) {
        if (options.frames && world.time().frameCount >= *options.frames) break;
        // The margin of a thousandth of a frame absorbs rounding in the summed time. With
        // "--seconds 1" at 1/60 a step, 60 steps adding up to 0.99999 count as a full second
        // instead of costing a 61st frame.
        if (options.seconds && world.time().unscaledTime + options.frameDelta * 1e-3 >= *options.seconds) break;
        world.step();
        if (hooks.afterFrame && (exitCode = hooks.afterFrame(world))) break;
        if (!bounded) {
            // The due time moves on by whole frames from the start rather than from now, so
            // sleeping late does not add up. After a slow frame the due time may have passed, and
            // the sleep returns at once until the loop has caught up.
            next += frame;
            std::this_thread::sleep_until(next);
        }
    }
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    log::info("ran " + std::to_string(world.time().frameCount) + " frames, " +
              std::to_string(world.time().unscaledTime) + " simulated seconds");
    // The end hook has the last word: its return value replaces the code that ended the frames.
    // Without it, a run ended by a limit, a quit or a signal returns 0.
    if (hooks.end) return hooks.end(world, exitCode);
    return exitCode.value_or(0);
}

}  // namespace vk
