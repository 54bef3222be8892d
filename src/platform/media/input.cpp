/*
 * Turns the events fed between frames into the input state that one frame reads. The feeding
 * methods check their arguments and append to queue_; beginFrame then clears the per-frame flags,
 * walks the queue in order and hands each event it lets through to apply. apply updates touches,
 * buttons, keys and typing, and gives back follow-up events, which beginFrame slots in right after
 * their cause. An event that must wait for the next frame goes back into queue_, so the queue may
 * still hold events after beginFrame. The clipboard calls bypass the queue.
 */
#include "platform/media/input.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/log.h"

namespace vk {

namespace {

// The name is a bare pointer that keyName hands out as a view, so it has to point at storage that
// lasts, as the string literals here do.
struct KeyEntry {
    Key key;
    const char* name;
};

const std::vector<KeyEntry>& keyTable() {
    static const std::vector<KeyEntry> table = [] {
        std::vector<KeyEntry> t;
        static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        // Relies on the letters being consecutive in Key: i = 2 gives Key::A + 2, which is Key::C,
        // paired with "C". An enumerator put between them would shift the names. The digits and
        // function keys below rely on the same.
        for (int i = 0; i < 26; ++i) t.push_back({static_cast<Key>(static_cast<int>(Key::A) + i), letters[i]});
        static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        for (int i = 0; i < 10; ++i) t.push_back({static_cast<Key>(static_cast<int>(Key::Alpha0) + i), digits[i]});
        t.insert(t.end(), {{Key::Escape, "Escape"},         {Key::Space, "Space"},
                           {Key::Return, "Return"},         {Key::Tab, "Tab"},
                           {Key::Backspace, "Backspace"},   {Key::Delete, "Delete"},
                           {Key::Home, "Home"},             {Key::End, "End"},
                           {Key::UpArrow, "Up"},            {Key::DownArrow, "Down"},
                           {Key::LeftArrow, "Left"},        {Key::RightArrow, "Right"},
                           {Key::LeftShift, "LeftShift"},   {Key::RightShift, "RightShift"},
                           {Key::LeftControl, "LeftControl"}, {Key::RightControl, "RightControl"},
                           {Key::LeftAlt, "LeftAlt"},       {Key::RightAlt, "RightAlt"}});
        static const char* fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
        for (int i = 0; i < 12; ++i) t.push_back({static_cast<Key>(static_cast<int>(Key::F1) + i), fkeys[i]});
        return t;
    }();
    return table;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The sizes match by now, so one index serves both views. The casts are needed because
    // std::tolower is undefined for negative char values, which bytes above 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool validButton(int b) { return b >= 0 && b < kMouseButtonCount; }
// Key::Count is also the length of the key arrays, so a key that passes this test is a valid index
// into them.
bool validKey(Key k) { return k != Key::None && k < Key::Count; }

}  // namespace

// A key without an entry, Key::None included, gives an empty view.
std::string_view keyName(Key k) {
    for (auto& e : keyTable())
        if (e.key == k) return e.name;
    return {};
}

// On failure `out` is left as it was.
bool keyFromName(std::string_view name, Key& out) {
    for (auto& e : keyTable())
        if (equalsIgnoreCase(name, e.name)) {
            out = e.key;
            return true;
        }
    return false;
}

std::string_view touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return {};
}

Input::Input(InputOptions options) : options_(options) {}

// ---- Feeding

void Input::push(Pending e) { queue_.push_back(e); }

void Input::beginTouch(int fingerId, Vec2 position) {
    push({Kind::TouchDown, fingerId, position, true});
}
void Input::moveTouch(int fingerId, Vec2 position) { push({Kind::TouchMove, fingerId, position, true}); }
void Input::endTouch(int fingerId, std::optional<Vec2> position) {
    // Without a position the zero vector is only a filler: hasPosition is false, so apply leaves
    // the touch where it is.
    push({Kind::TouchUp, fingerId, position.value_or(Vec2{}), position.has_value()});
}
void Input::cancelTouch(int fingerId) { push({Kind::TouchCancel, fingerId}); }
void Input::moveMouse(Vec2 position) { push({Kind::MouseMove, 0, position, true}); }
void Input::pressMouseButton(int button) {
    // Checked when fed, because apply indexes the button arrays with the id unchecked. The key
    // methods below check for the same reason.
    if (!validButton(button)) throw std::invalid_argument("mouse button out of range: " + std::to_string(button));
    push({Kind::MouseDown, button});
}
void Input::releaseMouseButton(int button) {
    if (!validButton(button)) throw std::invalid_argument("mouse button out of range: " + std::to_string(button));
    push({Kind::MouseUp, button});
}
void Input::scrollWheel(float notches) {
    Pending e{Kind::Wheel};
    e.amount = notches;
    push(e);
}
void Input::pressKey(Key k) {
    if (!validKey(k)) throw std::invalid_argument("not a key");
    push({Kind::KeyDown, static_cast<int>(k)});
}
void Input::releaseKey(Key k) {
    if (!validKey(k)) throw std::invalid_argument("not a key");
    push({Kind::KeyUp, static_cast<int>(k)});
}

// What is held is only known once the events before it are applied, so
// the cancel is an event of its own, worked out in beginFrame.
void Input::releaseAll() { push({Kind::CancelAll}); }

void Input::typeText(std::string utf8) {
    // An empty text must not be queued: in the typed list, empty text marks an entry as a key.
    if (utf8.empty()) return;
    Pending e{Kind::TypeText};
    e.text = std::move(utf8);
    push(std::move(e));
}

void Input::typeKey(Key k, bool shift, bool control) {
    if (!validKey(k)) throw std::invalid_argument("not a key");
    Pending e{Kind::TypeKey, static_cast<int>(k)};
    e.shift = shift;
    e.control = control;
    push(e);
}

std::string Input::clipboardText() const { return clipboard_.get ? clipboard_.get() : localClipboard_; }

void Input::setClipboardText(const std::string& text) {
    if (clipboard_.set) clipboard_.set(text);
    else localClipboard_ = text;
}

// ---- Frame

int64_t Input::subjectOf(const Pending& e) {
    switch (e.kind) {
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
        // The tag above bit 40 keeps the three id ranges apart, so finger 1, button 1 and key 1
        // are different subjects. Ids fit in 32 bits, and even the mouse touch, id -1, gives a
        // non-negative number, which leaves -1 free to mean "no subject".
        case Kind::TouchCancel: return (int64_t{1} << 40) + e.id;
        case Kind::MouseDown:
        case Kind::MouseUp: return (int64_t{2} << 40) + e.id;
        case Kind::KeyDown:
        case Kind::KeyUp: return (int64_t{3} << 40) + e.id;
        // Without a subject these are never held back for a repeated change; only a waiting cancel
        // can delay them.
        case Kind::MouseMove:
        case Kind::Wheel:
        case Kind::CancelAll:
        case Kind::TypeText:
        case Kind::TypeKey: return -1;
    }
    return -1;
}

bool Input::isTransition(Kind k) {
    // TouchMove is left out although it has a subject: any number of moves may apply in a frame,
    // but a move still waits behind a held-back press or release of its touch.
    return k == Kind::TouchDown || k == Kind::TouchUp || k == Kind::TouchCancel || k == Kind::MouseDown ||
           k == Kind::MouseUp || k == Kind::KeyDown || k == Kind::KeyUp;
}

void Input::beginFrame(float /*unscaledDeltaTime*/) {
    ++frame_;
    // Touches that ended last frame were kept so that readers could see the end. They go before
    // the queue is applied; otherwise a new touch with the same finger id would be taken as
    // already down.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    pressed_ = {};
    released_ = {};
    canceled_ = {};
    typed_.clear();
    keyPressed_ = {};
    keyReleased_ = {};
    wheel_ = 0;
    // The mouse delta is measured from this point, so several moves merge: starting at x = 10,
    // moves to 14 and then 20 give a delta of 10.
    mouseAtFrameStart_ = mouse_;
    mouseDelta_ = {};
    // Runs before the queue is applied, so the flag survives the frame in which button 0 goes up
    // and is dropped at the start of the next.
    if (!held_[0]) pointerFromTouch_ = false;

    // Work through the queue in order; mirrored events go right after the event
    // that caused them and obey the same once-per-frame rule.
    std::vector<Pending> work;
    // Leaves queue_ empty to collect the events held back below. They keep their order and come
    // before whatever is fed later.
    work.swap(queue_);
    // `changed` holds the subjects that have used their one change this frame, `blocked` those
    // with an event already held back.
    std::unordered_set<int64_t> changed, blocked;
    bool barrier = false;  // a cancel waits for the presses held back before it, and all after it waits too
    for (size_t i = 0; i < work.size(); ++i) {
        // A copy, because the insert at the end of the loop can move the elements of `work`.
        Pending e = work[i];
        // For example, with press A, release A, cancel: the press applies, the release is held
        // back, and so the cancel and all that follows it wait as well.
        if (barrier || (e.kind == Kind::CancelAll && !blocked.empty())) {
            barrier = true;
            queue_.push_back(std::move(e));
            continue;
        }
        int64_t s = subjectOf(e);
        // Once one event of a subject waits, its later ones must too, or they would overtake it.
        // Down, up, down, move of one finger spreads over three frames: down; up; then down and
        // move together.
        if (s >= 0 && blocked.count(s)) {
            queue_.push_back(e);
            continue;
        }
        if (s >= 0 && isTransition(e.kind)) {
            if (changed.count(s)) {
                blocked.insert(s);
                queue_.push_back(e);
                continue;
            }
            // Recorded before apply runs, so an event that apply ignores, such as a press of a key
            // already held, still uses up the subject's change for this frame.
            changed.insert(s);
        }
        std::vector<Pending> mirrors;
        apply(e, mirrors);
        // Placed before the next fed event, so follow-ups meet the same checks on the coming
        // passes. The loop reads work.size() anew each time and so reaches them.
        work.insert(work.begin() + static_cast<std::ptrdiff_t>(i) + 1, mirrors.begin(), mirrors.end());
    }
}

// The pointer is into touches_ and is good only until that vector changes. Touches that ended this
// frame are still found, so callers check the phase.
Touch* Input::findTouchMutable(int fingerId) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

const Touch* Input::findTouch(int fingerId) const {
    for (auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::apply(const Pending& e, std::vector<Pending>& mirrors) {
    auto mirror = [&](Kind k, int id, Vec2 p, bool hasPos) {
        Pending m{k, id, p, hasPos};
        m.mirrored = true;
        mirrors.push_back(m);
    };
    // Adds up the movement of the frame: from x = 10 to 12 and then 17 gives 2 + 5 = 7. A touch
    // that began this frame stays Began, so its start is not hidden by a move.
    auto moveTo = [](Touch& t, Vec2 p) {
        t.deltaPosition = t.deltaPosition + (p - t.position);
        t.position = p;
        if (t.phase != TouchPhase::Began && (t.deltaPosition.x != 0 || t.deltaPosition.y != 0))
            t.phase = TouchPhase::Moved;
    };
    switch (e.kind) {
        case Kind::TouchDown: {
            if (findTouchMutable(e.id)) {
                log::warning("input: touch " + std::to_string(e.id) + " began while already down; ignored");
                return;
            }
            Touch t;
            t.fingerId = e.id;
            t.phase = TouchPhase::Began;
            t.position = e.position;
            t.fromMouse = e.mirrored;
            touches_.push_back(t);
            // The move is mirrored before the press, so the pointer is already at the touch when
            // button 0 goes down.
            if (options_.mouseFromTouches && !e.mirrored && !primaryTouch_) {
                primaryTouch_ = e.id;
                mirror(Kind::MouseMove, 0, e.position, true);
                mirror(Kind::MouseDown, 0, {}, false);
            }
            return;
        }
        case Kind::TouchMove: {
            Touch* t = findTouchMutable(e.id);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
            moveTo(*t, e.position);
            if (primaryTouch_ == e.id && !e.mirrored) mirror(Kind::MouseMove, 0, e.position, true);
            return;
        }
        case Kind::TouchUp:
        case Kind::TouchCancel: {
            Touch* t = findTouchMutable(e.id);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
            if (e.hasPosition) moveTo(*t, e.position);
            // Set after moveTo, which would otherwise overwrite the final phase with Moved.
            t->phase = e.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            if (primaryTouch_ == e.id && !e.mirrored) {
                // Another finger still down does not take over the pointer; only a later TouchDown
                // can set a new primary touch.
                primaryTouch_.reset();
                if (e.hasPosition) mirror(Kind::MouseMove, 0, e.position, true);
                mirror(Kind::MouseUp, 0, {}, false);
                mirrors.back().canceled = e.kind == Kind::TouchCancel;
            }
            return;
        }
        case Kind::MouseMove:
            mouse_ = e.position;
            mouseDelta_ = mouse_ - mouseAtFrameStart_;
            // The mouse touch exists only while button 0 is held, so plain hovering mirrors
            // nothing.
            if (options_.touchesFromMouse && !e.mirrored && held_[0]) mirror(Kind::TouchMove, kMouseTouchId, e.position, true);
            return;
        case Kind::MouseDown:
            // Real and mirrored presses share held_, so a second press of a held button changes
            // nothing, not even pointerFromTouch_.
            if (held_[e.id]) return;
            held_[e.id] = true;
            pressed_[e.id] = true;
            if (e.id == 0) {
                pointerFromTouch_ = e.mirrored;
                if (options_.touchesFromMouse && !e.mirrored) mirror(Kind::TouchDown, kMouseTouchId, mouse_, true);
            }
            return;
        case Kind::MouseUp:
            if (!held_[e.id]) return;
            held_[e.id] = false;
            released_[e.id] = true;
            canceled_[e.id] = e.canceled;
            if (e.id == 0) {
                pointerFromTouch_ = e.mirrored;
                if (options_.touchesFromMouse && !e.mirrored)
                    mirror(e.canceled ? Kind::TouchCancel : Kind::TouchUp, kMouseTouchId, mouse_, !e.canceled);
            }
            return;
        case Kind::Wheel: wheel_ += e.amount; return;
        case Kind::KeyDown:
            // A repeated KeyDown for a held key is dropped, so keyPressed reports only a real
            // change from up to down.
            if (keyHeld_[e.id]) return;
            keyHeld_[e.id] = true;
            keyPressed_[e.id] = true;
            return;
        case Kind::KeyUp:
            if (!keyHeld_[e.id]) return;
            keyHeld_[e.id] = false;
            keyReleased_[e.id] = true;
            return;
        // Only expands into one event per held touch, button and key; beginFrame then applies them
        // or puts them off. Touches made from the mouse are skipped because the cancelled MouseUp
        // of button 0 mirrors a TouchCancel for them.
        case Kind::CancelAll: {
            // Plain events (not mirrors), inserted here, under the once-per-frame rule.
            for (auto& t : touches_)
                if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && !t.fromMouse)
                    mirrors.push_back({Kind::TouchCancel, t.fingerId});
            for (int b = 0; b < kMouseButtonCount; ++b) {
                // A pointer held by the primary touch goes up with the touch's cancel.
                if (!held_[b] || (b == 0 && pointerFromTouch_ && primaryTouch_)) continue;
                Pending up{Kind::MouseUp, b};
                up.canceled = true;
                mirrors.push_back(up);
            }
            for (size_t k = 0; k < keyHeld_.size(); ++k)
                if (keyHeld_[k]) {
                    Pending up{Kind::KeyUp, static_cast<int>(k)};
                    up.canceled = true;
                    mirrors.push_back(up);
                }
            return;
        }
        case Kind::TypeText: typed_.push_back({e.text}); return;
        case Kind::TypeKey: {
            Typed t;
            t.key = static_cast<Key>(e.id);
            t.shift = e.shift;
            t.control = e.control;
            typed_.push_back(t);
            return;
        }
    }
}

// ---- Queries

const Touch& Input::touch(int index) const {
    // An index is only a place in this frame's list and can shift when ended touches are erased;
    // fingerId identifies a touch across frames.
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("touch index " + std::to_string(index) + " out of range (" +
                                std::to_string(touchCount()) + " touches)");
    return touches_[static_cast<size_t>(index)];
}

// Queries answer false for a button or key out of range, where the feeding methods throw.
bool Input::mouseButtonHeld(int b) const { return validButton(b) && held_[b]; }
bool Input::mouseButtonPressed(int b) const { return validButton(b) && pressed_[b]; }
bool Input::mouseButtonReleased(int b) const { return validButton(b) && released_[b]; }
bool Input::mouseButtonCanceled(int b) const { return validButton(b) && released_[b] && canceled_[b]; }

// Names must match exactly, case included, unlike in keyFromName. A mouse movement of 25 pixels to
// the right reads as 2.5.
float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return mouseDelta_.x * 0.1f;
    if (name == "Mouse Y") return mouseDelta_.y * 0.1f;
    if (name == "Mouse ScrollWheel") return wheel_ * 0.1f;
    throw std::invalid_argument("input axis \"" + std::string(name) + "\" is not defined");
}

bool Input::keyHeld(Key k) const { return validKey(k) && keyHeld_[static_cast<size_t>(k)]; }
bool Input::keyPressed(Key k) const { return validKey(k) && keyPressed_[static_cast<size_t>(k)]; }
bool Input::keyReleased(Key k) const { return validKey(k) && keyReleased_[static_cast<size_t>(k)]; }
bool Input::anyKeyHeld() const {
    return std::any_of(keyHeld_.begin(), keyHeld_.end(), [](bool b) { return b; });
}

}  // namespace vk
