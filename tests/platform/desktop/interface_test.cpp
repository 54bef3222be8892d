// The interface drawn in a real window (the program's Xvfb): text fields
// with caret, selection and a password, pressed and disabled buttons and a
// faded panel. The capture is checked region by region and written as a PNG
// to $VELKIRA_SCREENSHOT_DIR (else the temporary folder) for a person to look at.
#include <gtest/gtest.h>

#if defined(VELKIRA_HAVE_DESKTOP)

#include <cstdlib>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/png.h"
#include "platform/media/camera.h"
#include "platform/media/input_field.h"
#include "platform/media/input_script.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"

namespace vk {
namespace {

constexpr Color kBackdrop{0.20f, 0.30f, 0.38f, 1};
constexpr Color kPanel{0.063f, 0.094f, 0.125f, 1};  // #101820
constexpr Color kAmber{0.949f, 0.663f, 0.0f, 1};    // #F2A900
constexpr Color kText{0.96f, 0.96f, 0.94f, 1};      // #F5F5F0
constexpr Color kMuted{0.72f, 0.75f, 0.78f, 1};     // #B8C0C8

// The constructor builds this screen once and frames() then drives it. The world is declared
// before the desktop, so the window is destroyed first, while the world it was installed into
// still exists. The raw pointers are views of components that belong to objects in that world.
struct OptionsScreen {
    World world;
    DesktopFrontend desktop{DesktopOptions{}};
    GameObject* canvas = nullptr;
    InputField* fields[3] = {};
    Button* pressed = nullptr;
    Button* disabled = nullptr;

    // One vector serves as both anchors and as the pivot, so pos is the offset from a corner of
    // the parent to the same corner of the child. With {0, 1} and {240, -180} a field's top left
    // corner lies 240 right of the panel's top left corner and 180 below it.
    GameObject& place(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 pos) {
        auto& g = world.create(name, &parent.transform());
        auto& r = g.addComponent<RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = anchor;
        r.sizeDelta = size;
        r.setAnchoredPosition(pos);
        return g;
    }
    Text& label(GameObject& parent, const std::string& text, int size, FontStyle style, Color c, TextAnchor a) {
        auto& g = world.create("Text", &parent.transform());
        auto& r = g.addComponent<RectTransform>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        // The anchors stretch the label over its parent, so a negative width acts as a margin: in
        // a field 440 wide the text gets 416.
        r.sizeDelta = {-24, 0};
        auto& t = g.addComponent<Text>();
        t.text = text;
        t.fontSize = size;
        t.fontStyle = style;
        t.color = c;
        t.alignment = a;
        return t;
    }

    OptionsScreen() {
        // The window goes in first because the input and render systems take their options and
        // backend from it. The objects of the scene are created after all of these are installed.
        desktop.install(world);
        installInput(world, desktop.inputOptions());
        installUi(world);
        RenderSystem::install(world, desktop.renderBackend());
        auto& cam = world.create("Main Camera");
        cam.setTag("MainCamera");
        auto& c = cam.addComponent<Camera>();
        c.clearFlags = CameraClear::SolidColor;
        c.backgroundColor = kBackdrop;

        canvas = &world.create("Options");
        canvas->addComponent<Canvas>();
        auto& panel = place("panel", *canvas, {0.5f, 0.5f}, {720, 560}, {0, 0});
        auto& bg = panel.addComponent<UiImage>();
        bg.color = kPanel;
        auto& title = place("title", panel, {0, 1}, {720, 70}, {0, -10});
        label(title, "Online", 36, FontStyle::Bold, kText, TextAnchor::MiddleLeft);
        const char* names[3] = {"Server address", "User name", "Password"};
        for (int i = 0; i < 3; ++i) {
            // The rows start 100, 180 and 260 below the panel's top, which leaves 24 between
            // fields 56 high. A caption ends at 220, 20 before its field begins.
            auto& caption = place("caption", panel, {0, 1}, {200, 56}, {20, -100.0f - 80 * i});
            label(caption, names[i], 22, FontStyle::Normal, kMuted, TextAnchor::MiddleLeft);
            auto& box = place(names[i], panel, {0, 1}, {440, 56}, {240, -100.0f - 80 * i});
            box.addComponent<UiImage>().color = {0.16f, 0.20f, 0.25f, 1};
            auto& f = box.addComponent<InputField>();
            f.textComponent = Ref<Text>(&label(box, "", 24, FontStyle::Normal, kText, TextAnchor::MiddleLeft));
            // The hint covers the same area as the text label. Its grey stays far below the red of
            // 0.8 that the test counts as ink, so a placeholder cannot pass for typed text.
            auto& hint = label(box, names[i], 24, FontStyle::Italic, {0.5f, 0.55f, 0.6f, 1}, TextAnchor::MiddleLeft);
            f.placeholder = Ref<Graphic>(&hint);
            fields[i] = &f;
        }
        fields[2]->contentType = InputContentType::Password;
        auto button = [&](const std::string& text, Vec2 pos) -> Button& {
            auto& b = place(text, panel, {0, 0}, {200, 64}, pos);
            auto& face = b.addComponent<UiImage>();
            face.color = kAmber;
            auto& btn = b.addComponent<Button>();
            btn.targetGraphic = Ref<Graphic>(&face);
            label(b, text, 24, FontStyle::Bold, kPanel, TextAnchor::MiddleCenter);
            return btn;
        };
        pressed = &button("SAVE", {20, 30});
        disabled = &button("SIGN IN", {260, 30});
        disabled->setInteractable(false);
        // The row of faces starts at 20, 260 and 500. The test depends on this: 400 to the right
        // of the first button's centre at 120 is 520, which is inside this panel.
        auto& faded = place("faded", panel, {0, 0}, {200, 64}, {500, 30});
        faded.addComponent<CanvasGroup>().alpha = 0.4f;
        faded.addComponent<UiImage>().color = kAmber;
        label(faded, "HELP", 24, FontStyle::Bold, kPanel, TextAnchor::MiddleCenter);
    }
    // ASSERT_TRUE needs a void function and returns from this one only, so after a failed
    // beginFrame the calling test still runs on.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(desktop.beginFrame(world));
            world.step(1.0f / 60.0f);
            desktop.endFrame(world);
        }
    }
    Vec2 centreOf(const Component& c) {
        Rect r = c.getComponent<RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

// Compares each colour channel on its own and leaves alpha out.
bool near(const Color& a, const Color& b, float tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string describe(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST(DesktopInterface, TextFieldsButtonLooksAndAFadedPanel) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    OptionsScreen s;
    s.frames(2);
    Input& in = s.world.require<Input>();
    // A frame follows the press and another the release, so that the interface gets a step with
    // the finger down and one with it lifted.
    auto tap = [&](Vec2 p) {
        in.beginTouch(0, p);
        s.frames(1);
        in.endTouch(0);
        s.frames(1);
    };
    tap(s.centreOf(*s.fields[0]));
    in.typeText("content.example.org:8443");
    s.frames(1);
    tap(s.centreOf(*s.fields[1]));
    in.typeText("driver");
    s.frames(1);
    tap(s.centreOf(*s.fields[2]));
    in.typeText("secret42");
    s.frames(1);
    // Home puts the caret before the first bullet, and each right arrow with the flag set extends
    // the selection by one character, which leaves "sec" of "secret42" selected.
    in.typeKey(Key::Home);
    in.typeKey(Key::RightArrow, true);
    in.typeKey(Key::RightArrow, true);
    in.typeKey(Key::RightArrow, true);
    s.frames(1);
    ASSERT_TRUE(s.fields[2]->isFocused());
    EXPECT_TRUE(s.world.require<Input>().textInputWanted());
    // The focused password: its first three bullets selected.
    auto focused = s.world.require<RenderSystem>().captureScreen();
    const char* dir = std::getenv("VELKIRA_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset.
    std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
    savePng(*focused, folder / "interface-field-focused.png");
    Rect pw = s.fields[2]->getComponent<RectTransform>()->screenRect();
    int selected = 0;
    for (int y = static_cast<int>(pw.y); y < static_cast<int>(pw.y + pw.height); ++y)
        for (int x = static_cast<int>(pw.x); x < static_cast<int>(pw.x + 80); ++x) {
            Color c = focused->pixel(x, y);
            // The highlight is recognised by its blue. The plain field has only 0.25 - 0.16 = 0.09
            // more blue than red, under the 0.15 asked for, and the near-white bullets have
            // slightly less blue than red.
            selected += c.b > c.r + 0.15f;
        }
    EXPECT_GT(selected, 200) << "the selection's highlight";

    // The focused picture has to be taken before this press. Finger 1 is not lifted afterwards, so
    // the button is still down in the second capture.
    in.beginTouch(1, s.centreOf(*s.pressed));  // held: the pressed look (and the editing ends)
    s.frames(2);
    EXPECT_FALSE(s.fields[2]->isFocused());
    auto shot = s.world.require<RenderSystem>().captureScreen();
    savePng(*shot, folder / "interface-options.png");
    EXPECT_EQ(s.desktop.renderer()->lastGlError(), 0u);

    // dx moves the sample sideways, off the label: 80 left of the centre of a button 200 wide is
    // 20 inside its left edge.
    auto pixelAt = [&](Vec2 p, float dx = 0) { return shot->pixel(static_cast<int>(p.x + dx), static_cast<int>(p.y)); };
    // Pressed is darker than amber, disabled paler and dimmer, the faded panel lets the panel through.
    Color pressed = pixelAt(s.centreOf(*s.pressed), -80);
    // Amber times 0.78 is about (0.74, 0.52, 0).
    EXPECT_TRUE(near(pressed, {kAmber.r * 0.78f, kAmber.g * 0.78f, 0, 1}, 0.04f)) << describe(pressed);
    Color disabled = pixelAt(s.centreOf(*s.disabled), -80);
    EXPECT_LT(disabled.r, kAmber.r * 0.78f - 0.1f) << describe(disabled);
    // Amber at 0.4 over the panel gives a red of 0.4 * 0.949 + 0.6 * 0.063 = 0.42, between the two
    // bounds below.
    Color faded = pixelAt(s.centreOf(*s.pressed), 400);
    EXPECT_LT(faded.r, 0.5f) << describe(faded);
    EXPECT_GT(faded.r, kPanel.r + 0.1f) << describe(faded);
    // Each field shows its text (the password as bullets), in the field's left part.
    for (auto* f : s.fields) {
        Rect r = f->getComponent<RectTransform>()->screenRect();
        int ink = 0;
        // Only the near-white text exceeds a red of 0.8; the field's own 0.16 and the hint's 0.5
        // do not count.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + 140); ++x) ink += shot->pixel(x, y).r > 0.8f;
        EXPECT_GT(ink, 60) << f->gameObject().name();
    }
    EXPECT_EQ(s.fields[2]->shownText(), "••••••••");
}

}  // namespace
}  // namespace vk

#endif  // VELKIRA_HAVE_DESKTOP
