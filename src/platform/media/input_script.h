#pragma once
// Input scripts: recorded or hand-written input that a headless run replays.
//
// A script is a text file, one event a line; blank lines and everything from
// '#' to the end of a line are ignored. Every event line is
//
//     at <when> <event>
//
// <when> is `frame N` (the frame whose `time().frameCount` is N, N a whole
// number >= 0) or a number of seconds followed by `s` (`1.5s`: the first
// frame whose unscaled time has reached 1.5 s). Events are delivered in file
// order: a line is delivered at the start of the first frame at or after its
// time, and never before the line above it. Within one kind of time (frames
// or seconds) times may not go backwards.
//
// Events (coordinates are screen pixels, origin bottom-left, y up):
//
//     touch down <id> <x> <y>     a finger touches the screen (id 0 to 99)
//     touch move <id> <x> <y>
//     touch up <id> [<x> <y>]     lifts it (where it was when no position)
//     touch cancel <id>
//     tap <x> <y>                 touch 0 down here, and up again one frame later
//     mouse move <x> <y>
//     mouse down <button>         left, right or middle
//     mouse up <button>
//     mouse wheel <notches>       positive away from the user
//     key down <key>              key names as `keyName` lists them (any case)
//     key up <key>
//
// For example:
//
//     # press the pause key, then tap the resume button
//     at 1.0s key down Escape
//     at 1.1s key up Escape
//     at frame 120 tap 640 360
//
// Parsing is strict: any malformed line, an unknown word, a number out of
// range, a touch moved or lifted that is not down, a second press of a held
// key or button, or a time going backwards is an InputScriptError naming the
// source and the line.

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/input.h"
#include "platform/core/math.h"

namespace vk {

class World;

class InputScriptError : public std::runtime_error {
public:
    InputScriptError(std::string source, int line, const std::string& message);
    const std::string& source() const { return source_; }
    int line() const { return line_; }
    // The message without the source and line prefix.
    const std::string& message() const { return message_; }

private:
    std::string source_;
    int line_;
    std::string message_;
};

struct InputScriptEvent {
    enum class Type { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, MouseWheel, KeyDown, KeyUp };
    Type type = Type::TouchDown;
    bool byFrame = true;   // frame time, else seconds
    int64_t frame = 0;
    double seconds = 0;
    int id = 0;            // finger or mouse button
    Key key = Key::None;
    Vec2 position{};
    bool hasPosition = false;
    float amount = 0;      // wheel notches
    int line = 0;          // source line, for messages
    // Due one frame after the event before it was delivered (the lift of a tap).
    bool nextFrame = false;
};

struct InputScript {
    std::string source;
    std::vector<InputScriptEvent> events;
};

// Throws InputScriptError.
InputScript parseInputScript(std::string_view text, std::string source = "<script>");
// Scripts over this size are refused rather than read into memory, from a
// file or from any other source.
inline constexpr size_t kMaxScriptBytes = 64u * 1024u * 1024u;
// Throws InputScriptError (line 0) when the file cannot be read, is too large
// or is not a regular file (a folder, a pipe, /dev/zero).
InputScript loadInputScript(const std::filesystem::path& file);

// Feeds a script into an Input, frame by frame.
class InputScriptPlayer {
public:
    InputScriptPlayer(InputScript script, Input& input);
    // Feeds every event due at this frame; call before `input.beginFrame`.
    void deliver(int64_t frameCount, double unscaledTime);
    bool finished() const { return next_ >= script_.events.size(); }
    size_t delivered() const { return next_; }
    const InputScript& script() const { return script_; }
    Input& input() const { return input_; }

private:
    InputScript script_;
    Input& input_;
    size_t next_ = 0;
    int64_t lastDeliveredFrame_ = INT64_MIN;
};

// Installs an input service on the world, fed by `script` when given (the
// player is installed as a service too): when each frame begins, the script's
// due events are delivered and the input service starts the frame. Install it
// before the widget system, which reads the frame's input after it.
Input& installInput(World& world, InputOptions options = {}, std::optional<InputScript> script = std::nullopt);

}  // namespace vk
