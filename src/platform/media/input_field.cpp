// The text field's editing: typing, caret and selection, clipboard, focus.
#include "platform/media/input_field.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/media/font.h"
#include "platform/media/input.h"

namespace vk {

// Encodes each code point in one to four bytes: the lead byte carries the length and the top bits,
// each following byte six more. U+20AC takes the three-byte branch and becomes E2 82 AC.
std::string charsToUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

namespace {

constexpr double kBlinkHalf = 0.53;  // seconds on, then off

// A single line takes no control characters (line breaks, tabs, escapes).
std::u32string printable(std::u32string s) {
    // Drops the control ranges below U+0020 and from U+007F to U+009F, and the Unicode line and
    // paragraph separators.
    s.erase(std::remove_if(s.begin(), s.end(), [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
                                                                           c == 0x2028 || c == 0x2029; }),
            s.end());
    return s;
}

}  // namespace

void InputField::describe(Fields<InputField>& f) {
    describeSelectable(f);
    f.field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("contentType", &InputField::contentType)
        .field("characterLimit", &InputField::characterLimit)
        .field("text", &InputField::text_);
}

// The described "text" field is text_ itself, so the characters, caret and shown text are derived
// from it here.
void InputField::awake() { setText(text_); }

// Stores the filtered and cut text, not the argument as given: with a limit of 3, "a", tab, "bcd"
// becomes "abc". The limit counts code points, not bytes. onValueChanged is not raised.
void InputField::setText(std::string t) {
    chars_ = printable(decodeUtf8(t));
    if (characterLimit > 0 && length() > characterLimit) chars_.resize(static_cast<size_t>(characterLimit));
    text_ = charsToUtf8(chars_);
    caret_ = anchor_ = length();
    refreshShown();
}

std::string InputField::shownText() const {
    if (contentType != InputContentType::Password) return text_;
    std::string bullets;
    // One bullet per code point, so caret positions in chars_ match the shown text.
    for (size_t i = 0; i < chars_.size(); ++i) bullets += "\u2022";
    return bullets;
}

void InputField::refreshShown() {
    if (Text* t = textComponent.get()) t->text = shownText();
    if (Graphic* p = placeholder.get()) p->setEnabled(chars_.empty());
}

bool InputField::isFocused() const {
    auto* ui = world().service<UiSystem>();
    return ui && ui->focusedField() == this;
}

void InputField::activate() {
    auto* ui = world().service<UiSystem>();
    // A click on a field that already has the focus returns here and keeps its caret and
    // selection.
    if (!ui || !isInteractable() || isFocused()) return;
    ui->setFocusedField(this);
    select(0, length());  // as a phone does: retyping replaces
    blinkFrom_ = world().time().unscaledTime;
}

void InputField::deactivate() {
    auto* ui = world().service<UiSystem>();
    if (!ui || ui->focusedField() != this) return;
    // The focus is given up before the event is raised, so an onEndEdit handler finds the field no
    // longer focused, and a nested deactivate does nothing.
    ui->setFocusedField(nullptr);
    anchor_ = caret_;
    onEndEdit.raise(text_);
}

void InputField::onDisable() { deactivate(); }

// The caret may lie left of the anchor, so the ends are sorted: anchor 5 and caret 2 give {2, 5}.
std::pair<int, int> InputField::selection() const { return {std::min(anchor_, caret_), std::max(anchor_, caret_)}; }

void InputField::select(int anchor, int caret) {
    anchor_ = std::clamp(anchor, 0, length());
    caret_ = std::clamp(caret, 0, length());
}

bool InputField::caretVisible() const {
    if (!isFocused()) return false;
    double since = world().time().unscaledTime - blinkFrom_;
    // With a half period of 0.53 s the caret shows at 0.3 s, is hidden at 0.7 s and shows again at
    // 1.2 s.
    return since < 0 || std::fmod(since, 2 * kBlinkHalf) < kBlinkHalf;
}

std::string InputField::selectedText() const {
    auto [b, e] = selection();
    return charsToUtf8(std::u32string_view(chars_).substr(static_cast<size_t>(b), static_cast<size_t>(e - b)));
}

// Changes only chars_ and the caret; the caller runs edited() to bring text_ and the display up to
// date. An empty selection erases nothing.
void InputField::eraseSelection() {
    auto [b, e] = selection();
    chars_.erase(static_cast<size_t>(b), static_cast<size_t>(e - b));
    caret_ = anchor_ = b;
}

void InputField::insert(std::u32string s) {
    s = printable(std::move(s));
    eraseSelection();
    // Measured after the selection is gone, so replaced characters make room: with limit 5, five
    // characters and two selected, inserting "abc" keeps "ab". The max guards against a text
    // already over the limit.
    if (characterLimit > 0) s.resize(std::min(s.size(), static_cast<size_t>(std::max(0, characterLimit - length()))));
    chars_.insert(static_cast<size_t>(caret_), s);
    caret_ = anchor_ = caret_ + static_cast<int>(s.size());
}

void InputField::edited() {
    std::string now = charsToUtf8(chars_);
    // Editing that leaves the same text, such as Backspace at the start, raises no event.
    if (now == text_) return;
    text_ = std::move(now);
    refreshShown();
    onValueChanged.raise(text_);
}

void InputField::handleTyping(Input& input) {
    for (const Typed& t : input.typed()) {
        if (!isFocused()) return;  // a handler may have ended the editing
        // Restarts the blink so that the caret stays visible while typing.
        blinkFrom_ = world().time().unscaledTime;
        auto [b, e] = selection();
        bool any = b != e;
        if (!t.text.empty()) {
            insert(decodeUtf8(t.text));
            edited();
            continue;
        }
        auto moveTo = [&](int to) {
            // With Shift the anchor stays, so the selection grows or shrinks; without it both ends
            // move together.
            if (t.shift) {
                caret_ = std::clamp(to, 0, length());
            } else {
                caret_ = anchor_ = std::clamp(to, 0, length());
            }
        };
        switch (t.key) {
            case Key::Backspace:
                // With nothing selected, the character before the caret is selected first and then
                // erased: caret 3 sets the anchor to 2 and ends at 2. Delete does the same
                // forwards.
                if (!any && caret_ > 0) anchor_ = caret_ - 1;
                eraseSelection();
                edited();
                break;
            case Key::Delete:
                if (!any && caret_ < length()) anchor_ = caret_ + 1;
                eraseSelection();
                edited();
                break;
            // Without Shift an arrow first collapses a selection to its edge: for {2, 5}, Left
            // goes to 2 and Right to 5.
            case Key::LeftArrow: moveTo(any && !t.shift ? b : caret_ - 1); break;
            case Key::RightArrow: moveTo(any && !t.shift ? e : caret_ + 1); break;
            case Key::Home: moveTo(0); break;
            case Key::End: moveTo(length()); break;
            case Key::A:
                if (t.control) select(0, length());
                break;
            case Key::C:
            case Key::X:
                // A password is neither copied nor cut, so its characters do not reach the
                // clipboard from here.
                if (!t.control || !any || contentType == InputContentType::Password) break;
                input.setClipboardText(selectedText());
                if (t.key == Key::X) {
                    eraseSelection();
                    edited();
                }
                break;
            case Key::V:
                if (!t.control) break;
                insert(decodeUtf8(input.clipboardText()));
                edited();
                break;
            case Key::Return:
            // Both keys keep the typed text; Escape does not restore the earlier one.
            case Key::Escape: deactivate(); break;
            default: break;
        }
    }
}

void InputField::onPointerClick(const PointerEvent&) { activate(); }

VK_REGISTER_COMPONENT(InputField)

}  // namespace vk
