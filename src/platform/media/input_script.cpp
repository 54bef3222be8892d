/*
 * Turns script text into a flat list of timed input events and replays that list into an Input
 * while the world runs. Parsing goes line by line: a line is cut into words, a LineParser takes
 * them from left to right, and a ScriptState carried across lines refuses events that contradict
 * earlier ones. The first faulty line throws and no partial script is returned. The player walks
 * the list with one index and stops at the first event not yet due. installInput joins the pieces,
 * so that due events reach the Input before it starts its frame.
 */
#include "platform/media/input_script.h"

#include "platform/core/file_read.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/world.h"

namespace vk {

InputScriptError::InputScriptError(std::string source, int line, const std::string& message)
    : std::runtime_error("input script " + source + (line > 0 ? " line " + std::to_string(line) : std::string()) +
                         ": " + message),
      source_(std::move(source)),
      line_(line),
      message_(message) {}

namespace {

constexpr int kMaxFingerId = 99;
// Seconds are compared with a little slack: frame times are sums of floats.
constexpr double kTimeSlack = 1e-6;

// The words are views into `line`, valid only as long as the script text is. '\r' counts as a
// blank, so files with Windows line ends parse the same way.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Trailing blanks leave j equal to i, and no empty word is added.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Takes the words of one line in order, moving pos_ on with each one taken. A failure throws with
// the source and line attached, so callers need no error checks of their own. The source name is
// held by reference and must outlive the parser.
class LineParser {
public:
    LineParser(const std::string& source, int line, std::vector<std::string_view> words)
        : source_(source), line_(line), words_(std::move(words)) {}

    [[noreturn]] void fail(const std::string& message) const { throw InputScriptError(source_, line_, message); }

    bool done() const { return pos_ >= words_.size(); }
    std::string_view next(const char* what) {
        if (done()) fail(std::string("missing ") + what);
        return words_[pos_++];
    }
    void expect(std::string_view word) {
        std::string_view w = next(("'" + std::string(word) + "'").c_str());
        if (w != word) fail("expected '" + std::string(word) + "', found '" + std::string(w) + "'");
    }
    void end() {
        if (!done()) fail("unexpected '" + std::string(words_[pos_]) + "' at the end of the line");
    }

    double number(const char* what, std::string_view w) const {
        double v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The whole word has to be used up, so "12px" fails although it starts with a number.
        // from_chars also accepts "inf" and "nan", which the last test refuses.
        if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v))
            fail(std::string(what) + " is not a number: '" + std::string(w) + "'");
        return v;
    }
    double number(const char* what) { return number(what, next(what)); }
    int64_t whole(const char* what, std::string_view w) const {
        int64_t v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // Values that do not fit 64 bits set ec, and so end in the same message as words that are
        // not numbers.
        if (ec != std::errc() || p != w.data() + w.size())
            fail(std::string(what) + " is not a whole number: '" + std::string(w) + "'");
        return v;
    }
    int64_t whole(const char* what) { return whole(what, next(what)); }

    Vec2 point() {
        double x = number("x");
        double y = number("y");
        // Checked while still double, before the narrowing to float.
        if (std::fabs(x) > 1e7 || std::fabs(y) > 1e7) fail("position out of range");
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    int finger() {
        int64_t id = whole("touch id");
        if (id < 0 || id > kMaxFingerId)
            fail("touch id " + std::to_string(id) + " out of range (0 to " + std::to_string(kMaxFingerId) + ")");
        return static_cast<int>(id);
    }
    int button() {
        std::string_view w = next("mouse button");
        if (w == "left") return 0;
        if (w == "right") return 1;
        if (w == "middle") return 2;
        fail("unknown mouse button '" + std::string(w) + "' (left, right or middle)");
    }
    Key key() {
        std::string_view w = next("key name");
        // Left unset here; it is read only after keyFromName has reported success.
        Key k;
        if (!keyFromName(w, k)) fail("unknown key '" + std::string(w) + "'");
        return k;
    }

private:
    const std::string& source_;
    int line_;
    std::vector<std::string_view> words_;
    size_t pos_ = 0;
};

// What is down at this point of the script, for the coherence checks.
struct ScriptState {
    std::set<int> touches;
    std::set<int> buttons;
    std::set<Key> keys;
    // -1 lies below the lowest accepted time, so a first event at frame 0 or at 0s passes the
    // backwards check. Frames and seconds are tracked apart: "at 2s" may follow "at frame 500",
    // and is then delivered once both times have been reached.
    int64_t lastFrame = -1;
    double lastSeconds = -1;
};

}  // namespace

// Nothing is checked after the last line, so a script may finish with a key, button or finger
// still held.
InputScript parseInputScript(std::string_view text, std::string source) {
    if (text.size() > kMaxScriptBytes)
        throw InputScriptError(source, 0, "is larger than " + byteCountText(kMaxScriptBytes));
    InputScript script;
    script.source = source;
    ScriptState state;
    int lineNo = 0;
    size_t start = 0;
    // `<=` lets empty text, or the empty piece after a final newline, go through the loop once;
    // the breaks on end == text.size() then stop it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // real place in the file.
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto words = splitWords(line);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        LineParser p(script.source, lineNo, std::move(words));
        InputScriptEvent ev;
        ev.line = lineNo;
        p.expect("at");
        std::string_view when = p.next("time");
        if (when == "frame") {
            int64_t f = p.whole("frame number");
            if (f < 0) p.fail("frame number may not be negative");
            if (f < state.lastFrame)
                p.fail("time goes backwards (frame " + std::to_string(f) + " after frame " +
                       std::to_string(state.lastFrame) + ")");
            state.lastFrame = f;
            ev.byFrame = true;
            ev.frame = f;
        } else if (when.size() > 1 && when.back() == 's') {
            // The size test above keeps a lone "s" out of here; "1.5s" is passed on as "1.5".
            double s = p.number("time", when.substr(0, when.size() - 1));
            if (s < 0) p.fail("time may not be negative");
            if (s < state.lastSeconds) {
                std::ostringstream m;
                m << "time goes backwards (" << s << "s after " << state.lastSeconds << "s)";
                p.fail(m.str());
            }
            state.lastSeconds = s;
            ev.byFrame = false;
            ev.seconds = s;
        } else {
            p.fail("expected 'frame N' or seconds such as '1.5s', found '" + std::string(when) + "'");
        }

        std::string_view device = p.next("event");
        using T = InputScriptEvent::Type;
        if (device == "touch") {
            std::string_view action = p.next("touch action");
            if (action == "down") {
                ev.type = T::TouchDown;
                ev.id = p.finger();
                ev.position = p.point();
                ev.hasPosition = true;
                // insert reports whether the id was new, so one call both checks and records the
                // press. The erase calls for lifts work the same way.
                if (!state.touches.insert(ev.id).second) p.fail("touch " + std::to_string(ev.id) + " is already down");
            } else if (action == "move") {
                ev.type = T::TouchMove;
                ev.id = p.finger();
                ev.position = p.point();
                ev.hasPosition = true;
                if (!state.touches.count(ev.id)) p.fail("touch " + std::to_string(ev.id) + " is not down");
            } else if (action == "up" || action == "cancel") {
                ev.type = action == "up" ? T::TouchUp : T::TouchCancel;
                ev.id = p.finger();
                // Only a lift takes an optional position; words after a cancelled touch's id are
                // refused by end() below.
                if (action == "up" && !p.done()) {
                    ev.position = p.point();
                    ev.hasPosition = true;
                }
                if (!state.touches.erase(ev.id)) p.fail("touch " + std::to_string(ev.id) + " is not down");
            } else {
                p.fail("unknown touch action '" + std::string(action) + "' (down, move, up or cancel)");
            }
            p.end();
            script.events.push_back(ev);
        } else if (device == "tap") {
            ev.type = T::TouchDown;
            ev.id = 0;
            ev.position = p.point();
            ev.hasPosition = true;
            p.end();
            // Touch 0 is checked but not recorded as down, because the tap adds its own lift right
            // after and leaves the finger up.
            if (state.touches.count(0)) p.fail("tap needs touch 0, which is already down");
            script.events.push_back(ev);
            // The copy keeps the time and position of the press. That time is already due when the
            // press is delivered, so nextFrame is what holds the lift back.
            InputScriptEvent up = ev;
            up.type = T::TouchUp;
            up.nextFrame = true;
            script.events.push_back(up);
        } else if (device == "mouse") {
            std::string_view action = p.next("mouse action");
            if (action == "move") {
                ev.type = T::MouseMove;
                ev.position = p.point();
                ev.hasPosition = true;
            } else if (action == "down") {
                ev.type = T::MouseDown;
                ev.id = p.button();
                if (!state.buttons.insert(ev.id).second) p.fail("that mouse button is already down");
            } else if (action == "up") {
                ev.type = T::MouseUp;
                ev.id = p.button();
                if (!state.buttons.erase(ev.id)) p.fail("that mouse button is not down");
            } else if (action == "wheel") {
                ev.type = T::MouseWheel;
                double n = p.number("wheel notches");
                if (std::fabs(n) > 1000) p.fail("wheel notches out of range");
                ev.amount = static_cast<float>(n);
            } else {
                p.fail("unknown mouse action '" + std::string(action) + "' (move, down, up or wheel)");
            }
            p.end();
            script.events.push_back(ev);
        } else if (device == "key") {
            std::string_view action = p.next("key action");
            if (action == "down") {
                ev.type = T::KeyDown;
                ev.key = p.key();
                if (!state.keys.insert(ev.key).second) p.fail("key " + std::string(keyName(ev.key)) + " is already down");
            } else if (action == "up") {
                ev.type = T::KeyUp;
                ev.key = p.key();
                if (!state.keys.erase(ev.key)) p.fail("key " + std::string(keyName(ev.key)) + " is not down");
            } else {
                p.fail("unknown key action '" + std::string(action) + "' (down or up)");
            }
            p.end();
            script.events.push_back(ev);
        } else {
            p.fail("unknown event '" + std::string(device) + "' (touch, tap, mouse or key)");
        }
        if (end == text.size()) break;
    }
    return script;
}

InputScript loadInputScript(const std::filesystem::path& file) {
    std::string text;
    try {
        text = readBoundedFile(file, kMaxScriptBytes);
    } catch (const FileReadError& e) {
        // Rethrown as the script error type, so callers handle unreadable files and malformed
        // lines alike.
        throw InputScriptError(file.string(), 0, e.what());
    }
    return parseInputScript(text, file.string());
}

InputScriptPlayer::InputScriptPlayer(InputScript script, Input& input) : script_(std::move(script)), input_(input) {}

void InputScriptPlayer::deliver(int64_t frameCount, double unscaledTime) {
    using T = InputScriptEvent::Type;
    while (next_ < script_.events.size()) {
        const InputScriptEvent& e = script_.events[next_];
        // With the slack, an event at 1.5s is due at 1.4999995 rather than a frame late.
        bool due = e.byFrame ? frameCount >= e.frame : unscaledTime + kTimeSlack >= e.seconds;
        // For a tap pressed in frame 120, lastDeliveredFrame_ is 120 and the lift waits for frame
        // 121.
        if (e.nextFrame && frameCount <= lastDeliveredFrame_) due = false;
        // Stopping here, instead of looking further, keeps file order: a later event that is
        // already due waits behind this one.
        if (!due) break;
        switch (e.type) {
            case T::TouchDown: input_.beginTouch(e.id, e.position); break;
            case T::TouchMove: input_.moveTouch(e.id, e.position); break;
            case T::TouchUp:
                input_.endTouch(e.id, e.hasPosition ? std::optional<Vec2>(e.position) : std::nullopt);
                break;
            case T::TouchCancel: input_.cancelTouch(e.id); break;
            case T::MouseMove: input_.moveMouse(e.position); break;
            case T::MouseDown: input_.pressMouseButton(e.id); break;
            case T::MouseUp: input_.releaseMouseButton(e.id); break;
            case T::MouseWheel: input_.scrollWheel(e.amount); break;
            case T::KeyDown: input_.pressKey(e.key); break;
            case T::KeyUp: input_.releaseKey(e.key); break;
        }
        lastDeliveredFrame_ = frameCount;
        ++next_;
    }
}

Input& installInput(World& world, InputOptions options, std::optional<InputScript> script) {
    auto input = std::make_shared<Input>(options);
    world.setService<Input>(input);
    std::shared_ptr<InputScriptPlayer> player;
    if (script) {
        player = std::make_shared<InputScriptPlayer>(std::move(*script), *input);
        world.setService<InputScriptPlayer>(player);
    }
    // Weak pointers keep the subscription from extending the services' lives. Without a script,
    // weakPlayer is empty and locks to null, which skips delivery.
    std::weak_ptr<Input> weakInput = input;
    std::weak_ptr<InputScriptPlayer> weakPlayer = player;
    world.frameStarted().subscribe([weakInput, weakPlayer, &world] {
        // Locked before the player is used and held through the call, since the player has just a
        // plain reference to the Input.
        auto in = weakInput.lock();
        if (!in) return;
        const Time& t = world.time();
        if (auto p = weakPlayer.lock(); p && &p->input() == in.get()) p->deliver(t.frameCount, t.unscaledTime);
        in->beginFrame(t.unscaledDeltaTime);
    });
    return *input;
}

}  // namespace vk
