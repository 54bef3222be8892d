#pragma once
// A single-line text field: the player taps it to type (a server address, a
// user name, a password).
//
// A tap focuses it (one field at a time); a press anywhere else, Return,
// the back key, hiding or disabling it ends the editing, which fires
// `onEndEdit` once with the text. While it has the focus the widget system
// hands it the frame's typing (`Input::typed`) and asks the backend for the
// system's text input (on a phone, its keyboard).
//
// Keys: text inserts at the caret, replacing the selection; Backspace and
// Delete remove the selection or the character before or after the caret;
// Left, Right, Home and End move the caret, with Shift held they extend the
// selection; Ctrl+A selects everything; Ctrl+C, Ctrl+X and Ctrl+V copy, cut
// and paste through the clipboard (a password field copies nothing). Control
// characters and line breaks are never inserted, and `characterLimit` (when
// above 0) caps the length in characters, pasted text included.
//
// Showing. The field writes what is shown into `textComponent` (the text,
// or one bullet per character in Password mode) and enables `placeholder`
// only while the text is empty. Positions (caret, selection) count
// characters (code points), not bytes. `onValueChanged` fires for every
// change the player makes; `setText` from code fires nothing, as with the
// other widgets.

#include <string>
#include <utility>

#include "platform/core/event.h"
#include "platform/media/ui.h"

namespace vk {

class Input;

enum class InputContentType { Standard = 0, Password };

class InputField : public Selectable, public PointerClickHandler {
    VK_COMPONENT(InputField)
public:
    static void describe(Fields<InputField>& f);

    Ref<Text> textComponent;  // shows the text
    Ref<Graphic> placeholder; // shown while the text is empty
    InputContentType contentType = InputContentType::Standard;
    int characterLimit = 0;   // 0: none
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Cut to the character limit, control characters dropped; the caret
    // goes to the end. Fires nothing.
    void setText(std::string t);
    // What the text component shows: the text, or bullets for a password.
    std::string shownText() const;
    // Characters in the text.
    int length() const { return static_cast<int>(chars_.size()); }

    bool isFocused() const;
    void activate();
    // Ends the editing (firing onEndEdit) when focused.
    void deactivate();

    int caretPosition() const { return caret_; }
    // The selected characters as [begin, end); empty when begin == end.
    std::pair<int, int> selection() const;
    // Moves the caret and the selection's other end (clamped to the text).
    void select(int anchor, int caret);
    // The caret blinks (0.53 s on, 0.53 s off) and shows steadily for a
    // moment after every key.
    bool caretVisible() const;

    // The frame's typing (the widget system calls it for the focused field).
    void handleTyping(Input& input);
    void onPointerClick(const PointerEvent& e) override;

protected:
    void awake() override;
    void onDisable() override;

private:
    void refreshShown();
    void edited();
    void insert(std::u32string s);
    void eraseSelection();
    std::string selectedText() const;

    std::string text_;
    std::u32string chars_;  // the text, decoded
    int caret_ = 0, anchor_ = 0;
    double blinkFrom_ = 0;  // unscaled time the caret last showed anew
};

// Code points to UTF-8 (decodeUtf8 in font.h goes the other way).
std::string charsToUtf8(std::u32string_view s);

}  // namespace vk

VK_ENUM_NAMES(vk::InputContentType, {vk::InputContentType::Standard, "Standard"},
              {vk::InputContentType::Password, "Password"})
