// The text field: focus, typing and its keys, selection, clipboard, password mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/media/input.h"
#include "platform/media/input_field.h"
#include "platform/media/input_script.h"
#include "platform/media/ui.h"

using namespace vk;

namespace {

// A world with one text field on an 800 by 600 screen, its label and its hint. The callbacks log
// into the two vectors, and the helpers queue input and then step the world, so a test can check
// the result as soon as a helper returns.
struct FieldFixture {
    std::vector<std::string> changes, ends;  // before the world: its teardown ends the editing
    World world;
    UiSystem& ui;
    Input& input;
    InputField* field = nullptr;
    Text* shown = nullptr;
    Text* placeholder = nullptr;

    // Members are initialised in declaration order, so prepare() has installed both systems by the
    // time require<Input>() looks one up. Declaring input before ui would break this.
    FieldFixture() : ui(prepare(world)), input(world.require<Input>()) {
        ui.setScreenSize({800, 600});
        auto& canvas = world.create("options");
        canvas.addComponent<Canvas>();
        auto& box = world.create("server address", &canvas.transform());
        box.addComponent<RectTransform>().sizeDelta = {300, 48};
        box.addComponent<UiImage>();
        auto& textObj = world.create("Text", &box.transform());
        shown = &textObj.addComponent<Text>();
        auto& hintObj = world.create("Placeholder", &box.transform());
        placeholder = &hintObj.addComponent<Text>();
        placeholder->text = "Server address";
        field = &box.addComponent<InputField>();
        field->textComponent = Ref<Text>(shown);
        field->placeholder = Ref<Graphic>(placeholder);
        field->onValueChanged += [this](const std::string& t) { changes.push_back(t); };
        field->onEndEdit += [this](const std::string& t) { ends.push_back(t); };
        world.step();
    }
    static UiSystem& prepare(World& w) {
        installInput(w);
        return installUi(w);
    }
    // The press and the release get a step of their own, so the field sees them in separate
    // frames.
    void tap(Vec2 p) {
        input.beginTouch(0, p);
        world.step();
        input.endTouch(0);
        world.step();
    }
    void key(Key k, bool shift = false, bool control = false) {
        input.typeKey(k, shift, control);
        world.step();
    }
    // The whole string goes in before a single step, which is why one call gives one entry in
    // changes, however long the text.
    void type(const std::string& s) {
        input.typeText(s);
        world.step();
    }
};

}  // namespace

TEST(InputField, ATapFocusesAndATapElsewhereEndsTheEditingOnce) {
    FieldFixture f;
    EXPECT_TRUE(f.placeholder->enabled());
    EXPECT_FALSE(f.input.textInputWanted());
    f.tap({400, 300});
    ASSERT_TRUE(f.field->isFocused());
    EXPECT_TRUE(f.input.textInputWanted());
    EXPECT_TRUE(f.field->caretVisible());
    f.type("10.0.0.2");
    EXPECT_EQ(f.field->text(), "10.0.0.2");
    EXPECT_EQ(f.shown->text, "10.0.0.2");
    EXPECT_FALSE(f.placeholder->enabled());
    // A 300-wide box that contains x = 400 cannot reach x = 50, so this tap misses the field.
    f.tap({50, 50});  // nothing there
    EXPECT_FALSE(f.field->isFocused());
    // The focus is already gone here, but the request for text input is checked one step later.
    f.world.step();
    EXPECT_FALSE(f.input.textInputWanted());
    EXPECT_EQ(f.ends, (std::vector<std::string>{"10.0.0.2"}));
    f.type("ignored");  // typing without the focus goes nowhere
    EXPECT_EQ(f.field->text(), "10.0.0.2");

    // Return ends it too; so does hiding the field.
    f.tap({400, 300});
    f.key(Key::Return);
    EXPECT_FALSE(f.field->isFocused());
    f.tap({400, 300});
    // No step follows: hiding the field must end the editing within the call itself.
    f.field->gameObject().setActive(false);
    EXPECT_FALSE(f.field->isFocused());
    // Three endings: the tap elsewhere, Return and hiding. The last two count although the text
    // had not changed since the focus.
    EXPECT_EQ(f.ends.size(), 3u);
    EXPECT_EQ(f.changes, (std::vector<std::string>{"10.0.0.2"}));  // one batch of typing, one change
    f.field->setText("from code");  // fires nothing
    EXPECT_EQ(f.changes.size(), 1u);
}

TEST(InputField, KeysEditAtTheCaretAndTheSelection) {
    // One action of a case. A non-empty text is typed and the key is then ignored; otherwise the
    // key is sent with its modifiers.
    struct Step {
        std::string text;  // typed, when not empty
        Key key = Key::None;
        bool shift = false, control = false;
    };
    struct Case {
        const char* what;
        std::string start;
        std::vector<Step> steps;
        std::string text;
        // Caret and selection count characters, not bytes. With nothing selected, both ends of the
        // selection equal the caret.
        int caret;
        std::pair<int, int> selection;
    };
    // In the second case, Left puts the caret at 3 in "abcd", Backspace removes the c and Delete
    // the d, leaving "ab" with the caret at 2. In the fourth, two shifted Rights select "ku",
    // which K replaces. The Devanagari word has four code points, and Backspace removes just the
    // final vowel sign, leaving three.
    const Case cases[] = {
        {"typing replaces what the focus selected", "old", {{"new"}}, "new", 3, {3, 3}},
        {"backspace and delete", "", {{"abcd"}, {"", Key::LeftArrow}, {"", Key::Backspace}, {"", Key::Delete}},
         "ab", 2, {2, 2}},
        {"left collapses the selection to its start", "abc", {{"", Key::LeftArrow}}, "abc", 0, {0, 0}},
        {"home, end and shift selection", "", {{"kurla"}, {"", Key::Home}, {"", Key::RightArrow, true},
                                               {"", Key::RightArrow, true}, {"K"}},
         "Krla", 1, {1, 1}},
        {"shift+end selects to the end, delete removes it", "", {{"dadar"}, {"", Key::Home}, {"", Key::RightArrow},
                                                                  {"", Key::End, true}, {"", Key::Delete}},
         "d", 1, {1, 1}},
        {"ctrl+a then backspace empties", "", {{"thane"}, {"", Key::A, false, true}, {"", Key::Backspace}}, "", 0,
         {0, 0}},
        {"edges stay put", "", {{"x"}, {"", Key::RightArrow}, {"", Key::Delete}, {"", Key::Home},
                                {"", Key::LeftArrow}, {"", Key::Backspace}},
         "x", 0, {0, 0}},
        {"characters, not bytes", "", {{"ठाणे"}, {"", Key::Backspace}}, "ठाण", 3, {3, 3}},
        {"no control characters or line breaks", "", {{"a\tb\nc\x1b"}}, "abc", 3, {3, 3}},
        {"cut and paste", "", {{"ab"}, {"", Key::A, false, true}, {"", Key::X, false, true},
                               {"", Key::V, false, true}, {"", Key::V, false, true}},
         "abab", 4, {4, 4}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so no text, caret or selection carries over.
        FieldFixture f;
        // The start text must be in place before the tap, because gaining the focus is what
        // selects it.
        f.field->setText(c.start);
        f.tap({400, 300});
        for (const Step& s : c.steps) {
            if (!s.text.empty()) f.type(s.text);
            else f.key(s.key, s.shift, s.control);
        }
        EXPECT_EQ(f.field->text(), c.text) << c.what;
        EXPECT_EQ(f.field->caretPosition(), c.caret) << c.what;
        EXPECT_EQ(f.field->selection(), c.selection) << c.what;
        EXPECT_EQ(f.shown->text, c.text) << c.what;
    }
}

TEST(InputField, APasswordShowsBulletsCopiesNothingAndTheLimitHolds) {
    FieldFixture f;
    f.field->contentType = InputContentType::Password;
    f.field->characterLimit = 6;
    f.tap({400, 300});
    f.type("sécret!!");
    // The limit counts characters: these six take seven bytes in UTF-8, and the two exclamation
    // marks are dropped.
    EXPECT_EQ(f.field->text(), "sécret");
    EXPECT_EQ(f.shown->text, "••••••");
    f.input.setClipboardText("before");
    f.key(Key::A, false, true);
    f.key(Key::C, false, true);
    // A refused cut must not delete either. Text and selection both survive it, so the Backspace
    // below still clears everything.
    f.key(Key::X, false, true);
    EXPECT_EQ(f.input.clipboardText(), "before");
    EXPECT_EQ(f.field->text(), "sécret");
    f.key(Key::Backspace);  // the whole selection
    f.input.setClipboardText("a very long pasted password");
    f.key(Key::V, false, true);
    // Pasting obeys the limit too, keeping the first six characters with the space counted. The
    // same holds for setText() below.
    EXPECT_EQ(f.field->text(), "a very");
    f.field->setText("longer than six");
    EXPECT_EQ(f.field->text(), "longer");
}
