// The desktop backend on a real X server (Xvfb, started here) with Mesa's
// software renderer: a small lit scene with a track strip and a canvas is
// drawn, captured and checked region by region, and a button is clicked
// through a synthetic SDL mouse event.
#include <gtest/gtest.h>

#include "support/xvfb.h"

// Built without the desktop backend (-DVELKIRA_DESKTOP=OFF) this program has no tests.
#if defined(VELKIRA_HAVE_DESKTOP)

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/media/audio.h"
#include "platform/media/camera.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/font.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/openal_audio.h"
#include "platform/desktop/png.h"
#include "platform/system/device.h"
#include "platform/media/environment.h"
#include "platform/media/input_script.h"
#include "platform/media/overlay.h"
#include "platform/media/render.h"
#include "platform/spline/spline.h"
#include "platform/media/ui.h"
#include "platform/core/world.h"

extern char** environ;

using namespace vk;

namespace {

// Tries the entries of PATH in turn, or two usual folders when PATH is unset. An empty entry means
// the current directory, as in a shell, since joining it with the name gives a relative path.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets the last entry through, which has no colon after it. For "/usr/bin:/bin", 13
    // characters long, start takes the values 0 and 9, then 14, which ends the loop.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Unset, empty, "0" and "false" count as no; other values, such as "1" or "true", count as yes.
bool inCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

// An Xvfb server on a display number it picks itself (-displayfd), for the
// whole test program.
class XvfbEnvironment : public ::testing::Environment {
public:
    // Both empty means the display is up. A skip reason makes the tests that need a display skip,
    // a failure makes them fail. They are static so that NEED_DISPLAY can read them without
    // holding the environment object.
    static inline std::string skipReason;
    static inline std::string failure;

    // GoogleTest calls this once, before the first test. It only records the outcome, so tests
    // that need no display still run, and each of the others reports the reason itself.
    void SetUp() override {
        if (!onPath("Xvfb")) {
            if (inCi()) failure = "Xvfb is not installed (package xvfb), and CI is set: nothing may be skipped";
            else skipReason = "Xvfb is not installed (package xvfb); the desktop tests need it";
            return;
        }
        // An empty string means the server is running; otherwise the text says why it is not.
        failure = test::startXvfb(pid_);
    }

    void TearDown() override { test::stopXvfb(pid_); }

private:
    // Stays 0 when Xvfb is not installed; TearDown passes it on even then.
    pid_t pid_ = 0;
};

// Runs during static initialisation, ahead of main. GoogleTest takes ownership of the environment,
// so nothing here deletes it; the variable merely lets the call stand at namespace scope.
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in:
// inside a helper they would leave the helper and let the test run on. The do-while makes it a
// single statement.
#define NEED_DISPLAY()                                                            \
    do {                                                                          \
        if (!XvfbEnvironment::failure.empty()) FAIL() << XvfbEnvironment::failure; \
        if (!XvfbEnvironment::skipReason.empty()) GTEST_SKIP() << XvfbEnvironment::skipReason; \
    } while (0)

// Used both to build the scene and to judge its pixels, so a colour changed here changes the
// expectation with it.
constexpr Color kSky{0.30f, 0.55f, 0.85f, 1};
constexpr Color kBallast{0.45f, 0.45f, 0.45f, 1};
constexpr Color kBox{0.90f, 0.10f, 0.10f, 1};

// A whole small game in one object, built anew for each test. Members are made in the order they
// are declared and destroyed in reverse: the assets folder is there before the world takes it as
// its root, and the frontend goes before the world it was installed in.
struct DesktopScene {
    std::filesystem::path assets;
    World world;
    DesktopFrontend desktop;
    // These point at components owned by the world and stay valid as long as their objects are not
    // destroyed.
    Camera* camera = nullptr;
    Button* button = nullptr;
    RectTransform* textRect = nullptr;
    int clicks = 0;

    static WorldOptions options(const std::filesystem::path& assets) {
        WorldOptions o;
        o.assetsRoot = assets;
        return o;
    }
    static std::filesystem::path makeAssets() {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        auto dir = std::filesystem::temp_directory_path() / ("velkira-desktop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "sprites");
        Image green(16, 16, PixelFormat::RGBA32);
        green.fill({0.1f, 0.85f, 0.2f, 1});
        savePng(green, dir / "sprites" / "green.png");
        return dir;
    }

    DesktopScene() : assets(makeAssets()), world(options(assets)), desktop(DesktopOptions{}) {
        // install comes ahead of the two calls below that take the input options and the render
        // backend from the desktop.
        desktop.install(world);
        installInput(world, desktop.inputOptions());
        installUi(world);
        RenderSystem::install(world, desktop.renderBackend());
        auto env = std::make_shared<RenderEnvironment>();
        env->skyColor = kSky;
        env->ambientLight = {0.35f, 0.35f, 0.35f, 1};
        // Set as a service so that a test can fetch the same object later and change its fog or
        // ambient light between frames.
        world.setService<RenderEnvironment>(env);

        auto& cam = world.create("Main Camera");
        cam.setTag("MainCamera");
        camera = &cam.addComponent<Camera>();
        camera->clearFlags = CameraClear::Skybox;
        cam.transform().setPosition({0, 4, -9});
        cam.transform().lookAt({0, 0.5f, 2});

        auto& sun = world.create("Sun");
        auto& light = sun.addComponent<Light>();
        light.type = LightType::Directional;
        light.intensity = 0.8f;
        // The light points down and forward. The box's face towards the camera has the normal -z
        // and receives cos 50 x cos 20, about 0.6 of the full strength, so the sun clearly shows
        // there.
        sun.transform().setEulerAngles({50, 20, 0});

        // The track: a spline of three points and a ballast bed swept along it.
        auto& track = world.create("Track");
        auto& spline = track.addComponent<Spline>();
        // The points are children of the spline's object, at z -20, 10 and 40, so the bed runs
        // under both the camera at z -9 and the box at z 2.
        for (float z : {-20.0f, 10.0f, 40.0f}) world.create("p", &track.transform()).transform().setLocalPosition({0, 0, z});
        auto& bedObj = world.create("Ballast");
        auto& bed = bedObj.addComponent<MeshFilter>();
        bed.shape = MeshShape::Strip;
        // A flat cross-section from x -2 to 2 at height 0: the later check at x 0.5 lands on the
        // bed and the one at x 6 lands beside it.
        bed.profile = {{-2.0f, 0}, {2.0f, 0}};
        bed.spline = Ref<Spline>(&spline);
        bed.spacing = 2;
        auto& bedMat = bedObj.addComponent<Material>();
        bedMat.color = kBallast;
        auto& bedRenderer = bedObj.addComponent<MeshRenderer>();
        bedRenderer.setSharedMaterial(&bedMat);

        auto& boxObj = world.create("Box");
        // Half of its 1.5 height, so the box stands exactly on the bed.
        boxObj.transform().setPosition({0, 0.75f, 2});
        auto& box = boxObj.addComponent<MeshFilter>();
        box.shape = MeshShape::Box;
        box.size = {1.5f, 1.5f, 1.5f};
        auto& boxMat = boxObj.addComponent<Material>();
        boxMat.color = kBox;
        boxObj.addComponent<MeshRenderer>().setSharedMaterial(&boxMat);

        // The canvas: a picture top left, a text bottom right, a button bottom centre.
        auto& canvasObj = world.create("Canvas");
        canvasObj.addComponent<Canvas>();
        // Both anchors and the pivot share one point, so `size` is the size in full and `pos` the
        // offset from that point of the canvas to the same point of the widget. Picture, at the
        // top left with offset (20, -20) and size 200 x 100, covers x 20 to 220 and y 600 to 700
        // of a 720-high screen.
        auto place = [&](const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) -> GameObject& {
            auto& g = world.create(name, &canvasObj.transform());
            auto& r = g.addComponent<RectTransform>();
            r.anchorMin = r.anchorMax = anchor;
            r.pivot = anchor;
            r.sizeDelta = size;
            r.setAnchoredPosition(pos);
            return g;
        };
        auto& picture = place("Picture", {0, 1}, {200, 100}, {20, -20}).addComponent<UiImage>();
        picture.spriteAsset.path = "sprites/green.png";
        auto& textObj = place("Title", {1, 0}, {420, 90}, {-20, 20});
        auto& text = textObj.addComponent<Text>();
        text.text = "Velkira";
        text.fontSize = 64;
        text.color = Color::white();
        text.alignment = TextAnchor::MiddleRight;
        textRect = textObj.getComponent<RectTransform>();
        // Centred 40 above the bottom edge, it covers x 540 to 740 and y 40 to 100. The tests
        // press its middle, (640, 70).
        auto& buttonObj = place("Button", {0.5f, 0}, {200, 60}, {0, 40});
        auto& face = buttonObj.addComponent<UiImage>();
        face.color = {0.95f, 0.80f, 0.10f, 1};
        button = &buttonObj.addComponent<Button>();
        // The handler keeps a pointer to this scene, so the scene must stay where it was built and
        // not be copied or moved.
        button->onClick.subscribe([this] { ++clicks; });
    }
    ~DesktopScene() {
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(assets, ec);
    }

    // Runs whole frames in the order a program does: begin, game logic, end. The fixed 1/60 s
    // keeps results independent of the machine's speed. A failed ASSERT leaves only this helper,
    // so the test goes on with the failure recorded.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(desktop.beginFrame(world));
            world.step(1.0f / 60.0f);
            desktop.endFrame(world);
        }
    }

    // Only queues the event; it takes effect in the frames run afterwards. Motion and button data
    // are different members of the SDL_Event union, so each type fills its own.
    void pushMouse(Uint32 type, int x, int yFromTop) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(desktop.window().handle());
            e.motion.x = x;
            e.motion.y = yFromTop;
        } else {
            e.button.windowID = SDL_GetWindowID(desktop.window().handle());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = yFromTop;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

// Asks for its widgets again in every update. Their rectangles count from the top left, while
// canvas and capture count rows from the bottom.
class OverlayPanel : public Component {
    VK_COMPONENT(OverlayPanel)
public:
    void update() override {
        auto& o = world().require<DebugOverlay>();
        o.button({10, 150, 200, 50}, "Download");
        o.label({10, 210, 300, 30}, "Status: ready");
    }
};

// Red, green and blue must each be within the tolerance; alpha plays no part.
bool near(const Color& a, const Color& b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

TEST(Desktop, DrawsTheLitSceneTrackAndCanvasIntoTheCapturedScreen) {
    NEED_DISPLAY();
    DesktopScene s;
    ASSERT_EQ(s.desktop.window().width(), 1280);
    ASSERT_EQ(s.desktop.window().height(), 720);
    s.frames(60);
    ASSERT_EQ(s.desktop.renderer()->framesDrawn(), 60);
    auto shot = s.world.require<RenderSystem>().captureScreen();
    ASSERT_EQ(shot->width(), 1280);
    ASSERT_EQ(shot->height(), 720);

    // Sky above the horizon, away from the widgets.
    EXPECT_TRUE(near(shot->pixel(900, 600), kSky, 0.02f)) << describe(shot->pixel(900, 600));

    // The box, lit by the sun and the ambient light: red, brighter on its sunny side than ambient alone.
    Vec3 boxOnScreen = s.camera->worldToScreenPoint({0, 0.75f, 2});
    // Screen points and captured pictures both count rows from the bottom, so the point can be
    // used as a pixel without flipping it.
    Color box = shot->pixel(static_cast<int>(boxOnScreen.x), static_cast<int>(boxOnScreen.y));
    EXPECT_GT(box.r, 0.4f) << describe(box);
    EXPECT_LT(box.g, 0.15f) << describe(box);
    EXPECT_LT(box.b, 0.15f) << describe(box);
    // Ambient light alone would give 0.90 x 0.35 = 0.315; the check asks for more than 0.365,
    // which leaves the sun as the source of the rest.
    EXPECT_GT(box.r, kBox.r * 0.35f + 0.05f) << "the sun adds to the ambient light " << describe(box);

    // The ballast bed in front of the box: grey, lit from above.
    Vec3 bedOnScreen = s.camera->worldToScreenPoint({0.5f, 0, -3});
    Color bed = shot->pixel(static_cast<int>(bedOnScreen.x), static_cast<int>(bedOnScreen.y));
    // The ballast has equal channels, so a tint here would mean that the lighting or the material
    // changed the hue.
    EXPECT_NEAR(bed.r, bed.g, 0.02f) << describe(bed);
    EXPECT_NEAR(bed.g, bed.b, 0.02f) << describe(bed);
    // Ambient light alone gives 0.45 x 0.35, about 0.16; anything above that reaches the bed from
    // the sun.
    EXPECT_GT(bed.r, kBallast.r * 0.35f) << describe(bed);
    // Beside the bed there is nothing but sky (the ground is not drawn).
    Vec3 besideBed = s.camera->worldToScreenPoint({6, 0, -3});
    EXPECT_TRUE(near(shot->pixel(static_cast<int>(besideBed.x), static_cast<int>(besideBed.y)), kSky, 0.02f));

    // The picture from the PNG file, top left (screen rows count from the bottom).
    EXPECT_TRUE(near(shot->pixel(120, 650), {0.1f, 0.85f, 0.2f, 1}, 0.03f)) << describe(shot->pixel(120, 650));
    EXPECT_TRUE(near(shot->pixel(10, 710), kSky, 0.02f)) << "outside the picture";

    // The text: white glyph pixels inside its rectangle, sky around the letters, none outside.
    Rect tr = s.textRect->screenRect();
    // Counting begins at x 700, which leaves out the picture. The button reaches to x 740 but has
    // a blue of only 0.10, so it cannot pass for white.
    int white = 0, whiteOutside = 0;
    for (int y = 0; y < 720; y += 1)
        for (int x = 700; x < 1280; x += 1) {
            Color c = shot->pixel(x, y);
            if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) (tr.contains({float(x), float(y)}) ? white : whiteOutside)++;
        }
    EXPECT_GT(white, 800) << "letters of 64 pixels";
    EXPECT_EQ(whiteOutside, 0);

    // The button face, bottom centre.
    EXPECT_TRUE(near(shot->pixel(640, 70), {0.95f, 0.80f, 0.10f, 1}, 0.03f)) << describe(shot->pixel(640, 70));

    // The same picture written to a PNG file and read back.
    auto file = s.assets / "shot.png";
    savePng(*shot, file);
    auto back = loadPng(file);
    ASSERT_EQ(back->width(), 1280);
    // One step of an 8-bit channel is 1/255, about 0.0039, so this tolerance allows for float
    // error but not for a value that is off by one.
    EXPECT_TRUE(near(back->pixel(120, 650), shot->pixel(120, 650), 0.002f));
    EXPECT_TRUE(near(back->pixel(static_cast<int>(boxOnScreen.x), static_cast<int>(boxOnScreen.y)), box, 0.002f));
}

// Fixed scenery is merged into batches once it has stood still a while; the
// picture must not change when it is, and a merged object that moves, changes
// colour, is hidden or destroyed must show so in the next frame.
TEST(Desktop, StaticSceneryIsMergedAndStillFollowsChanges) {
    NEED_DISPLAY();
    DesktopScene s;
    GlRenderBackend& gl = *s.desktop.renderer();
    // Takes a new capture at each call, so it shows the frame drawn last.
    auto pixelAt = [&](Vec3 world) {
        Vec3 p = s.camera->worldToScreenPoint(world);
        return s.world.require<RenderSystem>().captureScreen()->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const Vec3 boxAt{0, 0.75f, 2}, bedAt{0.5f, 0, -3}, movedBoxAt{-3, 0.75f, 2}, otherAt{3, 0.75f, 6};
    GameObject& boxObj = *s.world.find("Box");
    // A clone has the look of the original, which is what lets the two boxes share a batch later.
    GameObject& other = s.world.instantiate(boxObj);
    other.transform().setPosition(otherAt);
    s.frames(2);
    EXPECT_EQ(gl.batchedRenderers(), 0) << "nothing has stood still long enough";
    // Colours and draw count of the loose scene, read before the 40 frames that let it merge; the
    // merged picture is held against them.
    Color box = pixelAt(boxAt), bed = pixelAt(bedAt);
    const int drawsLoose = gl.drawCalls();
    s.frames(40);
    EXPECT_EQ(gl.batchedRenderers(), 3) << "two boxes and the ballast bed";
    EXPECT_TRUE(near(pixelAt(boxAt), box, 0.004f)) << describe(pixelAt(boxAt)) << " was " << describe(box);
    EXPECT_TRUE(near(pixelAt(bedAt), bed, 0.004f)) << describe(pixelAt(bedAt)) << " was " << describe(bed);
    EXPECT_EQ(gl.drawCalls(), drawsLoose - 1) << "one draw for both boxes: same look, same square of ground";

    // Moving a merged box must take it out of its batch by the very next frame, so the count falls
    // from 3 to 2. The old place is checked too, since a stale batch would go on drawing the box
    // there.
    boxObj.transform().setPosition(movedBoxAt);
    s.frames(1);
    EXPECT_EQ(gl.batchedRenderers(), 2);
    EXPECT_TRUE(near(pixelAt(movedBoxAt), box, 0.05f)) << "drawn where it went " << describe(pixelAt(movedBoxAt));
    EXPECT_FALSE(near(pixelAt(boxAt), box, 0.1f)) << "and gone from where it stood";
    EXPECT_TRUE(near(pixelAt(otherAt), box, 0.05f)) << "the other box stays " << describe(pixelAt(otherAt));
    s.frames(40);
    EXPECT_EQ(gl.batchedRenderers(), 2) << "once moved it is not scenery";

    GameObject& bedObj = *s.world.find("Ballast");
    // Written straight into the material, with no call that announces it, so the merged bed has to
    // notice the new colour by itself.
    bedObj.getComponent<Material>()->color = {0.1f, 0.1f, 0.9f, 1};
    s.frames(1);
    Color blue = pixelAt(bedAt);
    // Compares two channels and not the exact colour, because the light scales what was set.
    EXPECT_GT(blue.b, blue.r + 0.2f) << describe(blue);
    // The moved box and now the hidden bed have left the batches, so of the three merged renderers
    // the other box alone remains.
    bedObj.getComponent<MeshRenderer>()->setEnabled(false);
    s.frames(1);
    EXPECT_TRUE(near(pixelAt(bedAt), kSky, 0.02f)) << describe(pixelAt(bedAt));
    EXPECT_EQ(gl.batchedRenderers(), 1);

    // The object is removed during the step, which comes before that frame is drawn, so a single
    // frame is enough for it to disappear.
    s.world.destroy(other);
    s.frames(1);
    EXPECT_EQ(gl.batchedRenderers(), 0);
    EXPECT_FALSE(near(pixelAt(otherAt), box, 0.1f)) << describe(pixelAt(otherAt));
}

// Minimised or hidden, the game goes on without drawing, at a slow pace;
// out of focus it still draws, held below the full rate.
TEST(Desktop, AWindowOutOfSightKeepsItsLogicButDrawsNothing) {
    NEED_DISPLAY();
    DesktopScene s;
    GlRenderBackend& gl = *s.desktop.renderer();
    // Sends the event by hand and leaves the real window as it is, so what is tested is how the
    // frontend reacts to being told.
    auto windowEvent = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(s.desktop.window().handle());
        e.window.event = event;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    s.frames(2);
    // The pace of a window that is shown and in focus; every case has to come back to it.
    const int shown = s.desktop.pacedFrameRate(s.world);
    struct Case {
        Uint8 away, back;
        bool draws;
        int rate;
    };
    // The cases share one window, so the second event of each has to undo the first before the
    // next case begins.
    for (Case c : {Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, false, DesktopFrontend::kAwayFrameRate},
                   Case{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, false, DesktopFrontend::kAwayFrameRate},
                   Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, true,
                        DesktopFrontend::kUnfocusedFrameRate}}) {
        SCOPED_TRACE(static_cast<int>(c.away));
        windowEvent(c.away);
        // The event has been queued but no frame has run since, so these counts are the state
        // before it takes effect.
        const int64_t drawn = gl.framesDrawn(), logic = s.world.time().frameCount;
        s.frames(3);
        EXPECT_EQ(s.world.time().frameCount, logic + 3);
        // Out of focus, the three frames are drawn; out of sight, the count stands still although
        // the logic above moved on by three.
        EXPECT_EQ(gl.framesDrawn(), c.draws ? drawn + 3 : drawn);
        EXPECT_EQ(s.desktop.pacedFrameRate(s.world), c.rate);
        windowEvent(c.back);
        s.frames(1);
        // The first frame after the return draws again: one more than before for a window out of
        // sight, four more in all for one out of focus.
        EXPECT_EQ(gl.framesDrawn(), (c.draws ? drawn + 3 : drawn) + 1);
        EXPECT_EQ(s.desktop.pacedFrameRate(s.world), shown);
    }
}

TEST(Desktop, SyntheticMouseClickFiresTheButtonOnce) {
    NEED_DISPLAY();
    DesktopScene s;
    s.frames(2);
    // The button's centre is 70 pixels above the bottom: SDL counts from the top.
    s.pushMouse(SDL_MOUSEMOTION, 640, 720 - 70);
    s.pushMouse(SDL_MOUSEBUTTONDOWN, 640, 720 - 70);
    s.frames(1);
    EXPECT_TRUE(s.button->pressedNow());
    // Pressing alone is no click; it counts when the button is released over the same widget.
    EXPECT_EQ(s.clicks, 0);
    s.pushMouse(SDL_MOUSEBUTTONUP, 640, 720 - 70);
    // A second frame after the release shows that it is not counted twice.
    s.frames(2);
    EXPECT_EQ(s.clicks, 1);
    // A press on the button released away from it is no click.
    s.pushMouse(SDL_MOUSEBUTTONDOWN, 640, 720 - 70);
    s.frames(1);
    // 100 from the top is y 620 on screen, which lies on the picture; it is drawn there but is no
    // button.
    s.pushMouse(SDL_MOUSEMOTION, 100, 100);
    s.pushMouse(SDL_MOUSEBUTTONUP, 100, 100);
    s.frames(2);
    EXPECT_EQ(s.clicks, 1);
    // Escape is the back key.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // Only the scancode is filled in, so the key must be recognised by it and not by its symbol.
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.windowID = SDL_GetWindowID(s.desktop.window().handle());
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    s.frames(1);
    EXPECT_TRUE(s.world.require<Input>().backPressed());
}

TEST(Desktop, ResizedWindowResizesTheScreenAndCapture) {
    NEED_DISPLAY();
    DesktopScene s;
    s.frames(1);
    SDL_SetWindowSize(s.desktop.window().handle(), 800, 600);
    // The X server answers a resize in its own time, so this waits up to 50 x 20 ms, about a
    // second, running a frame each time to take the event in. The ASSERT after the loop reports a
    // timeout.
    for (int i = 0; i < 50 && s.world.require<Device>().screenWidth() != 800; ++i) {
        SDL_Delay(20);
        s.frames(1);
    }
    ASSERT_EQ(s.world.require<Device>().screenWidth(), 800);
    ASSERT_EQ(s.world.require<Device>().screenHeight(), 600);
    s.frames(1);
    auto shot = s.world.require<RenderSystem>().captureScreen();
    EXPECT_EQ(shot->width(), 800);
    // At a height of 600 the picture covers y 480 to 580, so (120, 530) is its middle again.
    EXPECT_TRUE(near(shot->pixel(120, 530), {0.1f, 0.85f, 0.2f, 1}, 0.03f)) << "the picture stays top left";
    // Anti-aliasing from the quality settings: drawn multisampled and resolved for capture.
    QualitySettings q = s.world.require<Device>().quality();
    q.antiAliasing = 4;
    s.world.require<Device>().setQuality(q);
    s.frames(2);
    shot = s.world.require<RenderSystem>().captureScreen();
    // Both pixels lie in flat areas, where averaging several samples must give the same colour as
    // a single one.
    EXPECT_TRUE(near(shot->pixel(120, 530), {0.1f, 0.85f, 0.2f, 1}, 0.03f));
    EXPECT_TRUE(near(shot->pixel(700, 590), kSky, 0.02f));
}

TEST(DesktopAudio, PlaysSourcesOnTheNullDeviceAndDropsEndedVoices) {
    NEED_DISPLAY();
    std::string why;
    auto audio = OpenAlAudio::open(&why);
    ASSERT_TRUE(audio) << why;
    World world;
    auto& system = installAudio(world, audio);
    auto& listenerObj = world.create("Listener");
    listenerObj.addComponent<AudioListener>();
    auto& hornObj = world.create("Horn");
    hornObj.transform().setPosition({5, 0, 0});
    auto& horn = hornObj.addComponent<AudioSource>();
    horn.clip.path = "sounds/train/horn.wav";
    horn.spatialBlend = 1;
    horn.rolloffMode = AudioRolloff::Linear;
    horn.maxDistance = 50;
    // A looping sound does not end by itself, so the voice can only be gone below because of
    // stop().
    horn.loop = true;
    horn.play();
    world.step();
    world.step();
    EXPECT_EQ(audio->playingSources(), 1u);
    // Takes effect with the next step, which is why the count is read after one.
    horn.stop();
    world.step();
    EXPECT_EQ(audio->playingSources(), 0u);
    system.setListenerVolume(0.5f);
    EXPECT_FALSE(OpenAlAudio::open(&why, "no such sound device")) << "a missing device is reported, not thrown";
    EXPECT_FALSE(why.empty());
}

TEST(DesktopFiles, BadPicturesAndSoundsAreClearErrors) {
    auto dir = std::filesystem::temp_directory_path() / ("velkira-desktop-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        FILE* f = std::fopen((dir / "fake.png").c_str(), "wb");
        // The signature is right and the rest is not, so the error has to come from reading the
        // content.
        std::fputs("\x89PNG\r\n\x1a\nnot really", f);
        std::fclose(f);
        f = std::fopen((dir / "fake.wav").c_str(), "wb");
        std::fputs("RIFF\x04\x00\x00\x00WAVE", f);
        std::fclose(f);
    }
    EXPECT_THROW(loadPng(dir / "missing.png"), PngError);
    EXPECT_THROW(loadPng(dir / "fake.png"), PngError);
    EXPECT_THROW(readWavSamples(dir / "fake.wav"), std::runtime_error);
    WavSamples horn = readWavSamples(std::filesystem::path(VELKIRA_SOURCE_ASSETS) / "sounds/train/horn.wav");
    EXPECT_EQ(horn.channels, 1);
    EXPECT_EQ(horn.bitsPerSample, 16);
    EXPECT_GT(horn.data.size(), 1000u);
    // RGB and RGBA pictures survive a round trip, rows in the same order.
    Image rgb(3, 2);
    // Two opposite corners in different colours would show up a flip in either direction.
    rgb.setPixel(0, 0, {1, 0, 0, 1});
    rgb.setPixel(2, 1, {0, 0, 1, 1});
    savePng(rgb, dir / "rgb.png");
    auto back = loadPng(dir / "rgb.png");
    EXPECT_EQ(back->pixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(back->pixel(2, 1), Color(0, 0, 1, 1));
    // A missing folder is reported, not created.
    EXPECT_THROW(savePng(rgb, dir / "no-folder" / "x.png"), PngError);
    std::filesystem::remove_all(dir);
}

namespace {
// The CRC-32 that closes each PNG chunk, worked out bit by bit: it starts from all ones and is
// inverted at the end. `0u - (c & 1u)` is all ones when the low bit is set and 0 otherwise, so the
// polynomial is applied or left out without a branch.
uint32_t pngCrc(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG of a signature, an IHDR declaring w x h and the given tail of chunks.
std::vector<uint8_t> pngDeclaring(uint32_t w, uint32_t h, int colorType = 6) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG stores its numbers with the highest byte first.
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    auto chunk = [&](const char* type, std::vector<uint8_t> body) {
        be32(static_cast<uint32_t>(body.size()));
        // Marks the chunk type, where the checksum begins: it covers type and body but not the
        // length written just before.
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        be32(pngCrc(out.data() + start, out.size() - start));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
    // Bit depth 8 and the colour type, 6 being RGBA, then the compression, filter and interlace
    // methods, all 0.
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(colorType), 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9c, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01});
    chunk("IEND", {});
    return out;
}
}  // namespace

// What a picture declares is held against limits before anything is
// allocated: a 69-byte file once made loadPng clear 1 GiB.
TEST(DesktopFiles, PicturesDeclaringMoreThanTheyHoldAreRefusedUnallocated) {
    // The rows meet different limits. 16384 x 16384 is 268435456 pixels, four times the bound of
    // 67108864; 4000 x 4000 is 16 million, within that bound but more than so short a file can
    // hold. The last two are refused as malformed, one for its width and one for a width of zero.
    const struct {
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {pngDeclaring(16384, 16384), "declares 16384x16384 pixels, more than 67108864 in all"},
        {pngDeclaring(4000, 4000), "declares 4000x4000 pixels, more than its 69 bytes can hold"},
        {pngDeclaring(20000, 1), "malformed PNG file"},
        {pngDeclaring(0, 10), "malformed PNG file"},
    };
    EXPECT_EQ(cases[0].bytes.size(), 69u);
    for (auto& c : cases) {
        try {
            decodePng(c.bytes, "x.png");
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const PngError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Only regular files are read.
    auto dir = std::filesystem::temp_directory_path() / ("velkira-png-sources-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // /dev/zero has no end, so a reader that did not look at the kind of file first would go on
    // reading it without stopping.
    for (auto& [file, message] : {std::pair{dir, "is a folder"}, std::pair{std::filesystem::path("/dev/zero"), "is not a regular file"}}) {
        try {
            loadPng(file);
            ADD_FAILURE() << file << ": accepted";
        } catch (const PngError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_THROW(readWavSamples(file), std::runtime_error);
    }
    std::filesystem::remove_all(dir);
}

TEST(DesktopFont, SetsWrappedLinesAndRejectsAMissingFont) {
    FontSet fonts;
    TextBitmap one = fonts.render("Velkira", 32, 0, 0, TextAlign::Left);
    // Room for one word and 10 pixels more is too little for a second word, so the line must break
    // between the two.
    TextBitmap two = fonts.render("Velkira Velkira", 32, 0, one.width + 10.0f, TextAlign::Left);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_LE(two.width, one.width + 10);
    EXPECT_GT(two.height, one.height);
    int inked = 0;
    // Counts pixels covered by more than half, so an empty bitmap of the right size would not
    // pass.
    for (uint8_t v : one.coverage) inked += v > 128;
    EXPECT_GT(inked, 50);
    // Characters of one, two and three bytes become one code point each.
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xE2\x82\xB9"), std::u32string(U"a\u00e9\u20b9"));
    // A bad byte gives one mark and decoding goes on with the next byte, so the b survives; the
    // sequence cut off at the end gives a mark for each of its two bytes.
    EXPECT_EQ(decodeUtf8("\xFF" "b\xE2\x82"), std::u32string(U"\uFFFDb\uFFFD\uFFFD"));
    EXPECT_EQ(decodeUtf8("\xC0\xAF" "\xED\xA0\x80"), std::u32string(5, U'\uFFFD'));  // overlong, surrogate: a mark a byte
    try {
        FontSet missing("/nonexistent-font-folder");
        FAIL() << "a missing font must throw";
    } catch (const FontError& e) {
        // The message has to name the package that brings the font, so that a user knows what to
        // install.
        EXPECT_NE(std::string(e.what()).find("fonts-dejavu-core"), std::string::npos) << e.what();
    }
}

TEST(Desktop, PointLightOnOffInsetCameraFogAndParticles) {
    NEED_DISPLAY();
    DesktopScene s;
    auto& env = s.world.require<RenderEnvironment>();
    // With no ambient light and the sun off, the lamp is the only light left, so the brightness of
    // the face depends on it alone.
    env.ambientLight = Color::black();
    s.world.find("Sun")->getComponent<Light>()->setOn(false);
    // A lamp just in front of the box's face.
    auto& lampObj = s.world.create("Lamp");
    lampObj.transform().setPosition({0, 0.75f, 0.2f});
    auto& lamp = lampObj.addComponent<Light>();
    lamp.type = LightType::Point;
    // The face of the box is at z 1.25 and the lamp at z 0.2, about 1.05 apart, well within this
    // range.
    lamp.range = 3;
    lamp.intensity = 1.5f;
    // An inset view, top right, that sees only its own background.
    auto& insetObj = s.world.create("Inset");
    auto& inset = insetObj.addComponent<Camera>();
    inset.depth = 1;
    inset.clearFlags = CameraClear::SolidColor;
    inset.backgroundColor = {0.8f, 0.1f, 0.8f, 1};
    // Fractions of the screen: of 1280 x 720 this covers x 960 to 1280 and the lowest 180 rows, so
    // the pixel (1200, 80) read below lies inside.
    inset.setRect({0.75f, 0.0f, 0.25f, 0.25f});
    insetObj.transform().setPosition({0, 500, 0});
    // The view goes straight up, parallel to the usual up vector, so z is given as up to fix the
    // roll.
    insetObj.transform().lookAt({0, 1000, 0}, {0, 0, 1});
    s.frames(2);

    // The middle of the face towards the camera: the centre of the box at z 2 less half its depth.
    Vec3 face = s.camera->worldToScreenPoint({0, 0.75f, 2 - 0.75f});
    auto pixelAt = [&](Vec3 p) {
        return s.world.require<RenderSystem>().captureScreen()->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    Color lit = pixelAt(face);
    EXPECT_GT(lit.r, 0.3f) << describe(lit);
    EXPECT_TRUE(near(s.world.require<RenderSystem>().captureScreen()->pixel(1200, 80), inset.backgroundColor, 0.02f));
    lamp.setOn(false);
    s.frames(1);
    Color dark = pixelAt(face);
    EXPECT_LT(dark.r, 0.02f) << "no light at all once the lamp is off " << describe(dark);

    // Fog ending in front of the box hides it in the fog colour.
    lamp.setOn(true);
    env.fog = true;
    env.fogColor = {0.2f, 0.9f, 0.3f, 1};
    env.fogStartDistance = 0;
    // The face is nearly 11 units from the camera, far past this distance, so nothing but fog
    // colour may be left of it.
    env.fogEndDistance = 2;
    s.frames(1);
    EXPECT_TRUE(near(pixelAt(face), env.fogColor, 0.02f)) << describe(pixelAt(face));
    env.fog = false;

    // Rain-like particles in the emitter's colour, between the camera and the box.
    auto& rainObj = s.world.create("Rain");
    rainObj.transform().setPosition({-3, 2, -4});
    auto& rain = rainObj.addComponent<ParticleEmitter>();
    // Chance is taken out: one burst instead of a steady stream, equal minimum and maximum values,
    // and a spread of only 0.01, so the particles are where the check looks for them.
    rain.emitting = false;
    rain.minSize = rain.maxSize = 0.5f;
    rain.minEnergy = rain.maxEnergy = 100;
    rain.ellipsoid = {0.01f, 0.01f, 0.01f};
    rain.color = {1, 1, 0, 1};
    rain.emitNow(5);
    s.frames(1);
    Color drop = pixelAt(s.camera->worldToScreenPoint({-3, 2, -4}));
    EXPECT_TRUE(near(drop, {1, 1, 0, 1}, 0.02f)) << describe(drop);
}

TEST(Desktop, SyntheticFingerTapFiresTheButton) {
    NEED_DISPLAY();
    DesktopScene s;
    s.frames(1);
    auto finger = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = 42;
        // SDL gives finger positions as fractions of the window, counted from the top: half of
        // 1280 is 640, and 650 of 720 is the button's middle, 70 above the bottom.
        e.tfinger.x = 0.5f;
        e.tfinger.y = (720.0f - 70.0f) / 720.0f;
        e.tfinger.windowID = SDL_GetWindowID(s.desktop.window().handle());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    finger(SDL_FINGERDOWN);
    s.frames(1);
    const Input& input = s.world.require<Input>();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 0) << "fingers are numbered from 0, as on a phone";
    EXPECT_NEAR(input.touch(0).position.y, 70.0f, 1.0f);
    finger(SDL_FINGERUP);
    s.frames(2);
    EXPECT_EQ(s.clicks, 1);
}

// Threads of this process (the drivers' workers included).
size_t threadCount() {
    // Linux lists one entry here for each thread of the process.
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)e;
        ++n;
    }
    return n;
}

TEST(DesktopProgram, WithoutADisplaySaysSoAndSuggestsHeadless) {
    NEED_DISPLAY();
    // Whatever a run starts (SDL, the GL driver's workers, OpenAL's mixer)
    // ends with it: a thread left running at exit races the leak checker.
    const size_t threadsBefore = threadCount();
    // Copied into a string before the variable is removed, since the pointer from getenv may not
    // outlive the change.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    AppOptions o;
    o.frames = 1;
    o.dataDir = std::filesystem::temp_directory_path() / ("velkira-desktop-app-" + std::to_string(::getpid()));
    ::testing::internal::CaptureStderr();
    // DISPLAY is put back right after this run and before any check, because the later tests of
    // this program use the same display.
    int rc = runApp(o, desktopFrontendFactory());
    std::string err = ::testing::internal::GetCapturedStderr();
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(rc, 1);
    // A start that breaks off half-way must end its threads just as a full run does.
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    // With the display back the same program runs its frames in a window.
    o.frames = 3;
    EXPECT_EQ(runApp(o, desktopFrontendFactory()), 0);
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u) << "SDL is left running";
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
}

TEST(Desktop, DrawsTheDebugOverlayAndAnOpenDropdownList) {
    NEED_DISPLAY();
    DesktopScene s;
    installDebugOverlay(s.world);
    s.world.create("Panel").addComponent<OverlayPanel>();
    auto& ddObj = s.world.create("Stations", &s.world.find("Canvas")->transform());
    auto& r = ddObj.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 1};
    r.sizeDelta = {240, 40};
    r.setAnchoredPosition({0, -40});  // 640-760 wide, 640-680 high
    ddObj.addComponent<UiImage>().color = {0.3f, 0.3f, 0.3f, 1};
    auto& dd = ddObj.addComponent<Dropdown>();
    dd.options = {"Churchgate", "Dadar", "Borivali"};
    dd.setValue(1);
    s.frames(2);
    dd.show();
    s.frames(2);
    ASSERT_TRUE(dd.expanded());
    auto shot = s.world.require<RenderSystem>().captureScreen();
    // The overlay button: 150-200 pixels from the top is 520-570 from the bottom.
    Color face = shot->pixel(30, 545);
    EXPECT_LT(face.b, 0.4f) << "a dark button over the blue sky " << describe(face);
    EXPECT_NEAR(face.r, face.g, 0.1f);
    // The text is found by its red channel: white letters are near 1, while the sky behind has
    // only 0.30.
    int caption = 0, status = 0;
    for (int y = 520; y < 570; ++y)
        for (int x = 10; x < 210; ++x) caption += shot->pixel(x, y).r > 0.9f;
    // The label lies 210 to 240 from the top, which is 480 to 510 from the bottom.
    for (int y = 480; y < 510; ++y)
        for (int x = 10; x < 310; ++x) status += shot->pixel(x, y).r > 0.9f;
    EXPECT_GT(caption, 30) << "the button's caption";
    EXPECT_GT(status, 30) << "the label";
    // The list: one row per option below the drop-down, the chosen one marked.
    auto rows = dd.optionScreenRects();
    ASSERT_EQ(rows.size(), 3u);
    // Reads a row's background 6 pixels in from its right end and half-way up, clear of the
    // option's text.
    auto rowColour = [&](int i) {
        return shot->pixel(static_cast<int>(rows[i].x + rows[i].width - 6), static_cast<int>(rows[i].y + rows[i].height / 2));
    };
    EXPECT_TRUE(near(rowColour(0), {0.97f, 0.97f, 0.97f, 1}, 0.02f)) << describe(rowColour(0));
    EXPECT_TRUE(near(rowColour(1), {0.80f, 0.87f, 0.97f, 1}, 0.02f)) << describe(rowColour(1));
    int ink = 0;
    // Here the letters are dark on a light row, so the test is turned round and counts low red
    // values.
    for (int y = static_cast<int>(rows[2].y); y < static_cast<int>(rows[2].y + rows[2].height); ++y)
        for (int x = static_cast<int>(rows[2].x); x < static_cast<int>(rows[2].x + rows[2].width); ++x)
            ink += shot->pixel(x, y).r < 0.3f;
    EXPECT_GT(ink, 30) << "the option's text";
}

TEST(DesktopInterface, ACanvasDrawsInABatchPerTextureSkipsWhatIsOffTheScreenAndSetsHugeTexts) {
    NEED_DISPLAY();
    DesktopScene s;
    s.frames(2);
    auto* r = s.desktop.renderer();
    int baseCalls = r->interfaceDrawCalls();  // picture, title, button
    EXPECT_LE(baseCalls, 3);
    // Forty more labels and panels: fills and glyphs share the glyph sheet, so no more calls.
    auto& canvasObj = *s.world.find("Canvas");
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 20; ++i) {
        auto& panel = s.world.create("panel", &canvasObj.transform());
        auto& pr = panel.addComponent<RectTransform>();
        pr.anchorMin = pr.anchorMax = pr.pivot = {0, 0};
        pr.sizeDelta = {300, 24};
        // The rows are 26 apart, from y 100 up to 594, so all twenty start out on the screen.
        pr.setAnchoredPosition({900, 100.0f + 26 * i});
        panel.addComponent<UiImage>().color = {0.06f, 0.09f, 0.12f, 0.75f};
        auto& label = s.world.create("label", &panel.transform());
        label.addComponent<RectTransform>().sizeDelta = {300, 24};
        auto& t = label.addComponent<Text>();
        t.text = "Platform " + std::to_string(i);
        rows.push_back(&pr);
    }
    s.frames(2);
    EXPECT_EQ(r->interfaceDrawCalls(), baseCalls);
    int vertices = r->interfaceVertices();
    // x 2000 is beyond the width of 1280. The labels are children of the panels and go with them.
    for (auto* pr : rows) pr->setAnchoredPosition({2000, 100});  // all off the screen
    s.frames(2);
    // A panel's fill is a quad of two triangles, six vertices, so the twenty panels alone save
    // 120; the glyphs of their labels come on top.
    EXPECT_LT(r->interfaceVertices(), vertices - 20 * 6) << "nothing of the moved rows is sent";

    // A wrapped text far taller than the largest texture a GPU takes, and a
    // line far wider: drawn, no GL error, and cut at the character bound.
    auto& big = s.world.create("feed", &canvasObj.transform());
    auto& br = big.addComponent<RectTransform>();
    br.anchorMin = br.anchorMax = br.pivot = {0, 1};
    br.sizeDelta = {600, 200};
    auto& feed = big.addComponent<Text>();
    // Makes 200000 characters, which wrap at a width of 600 into a very tall text.
    for (int i = 0; i < 40000; ++i) feed.text += "news ";
    feed.fontSize = 48;
    auto& wide = s.world.create("wide", &canvasObj.transform());
    wide.addComponent<RectTransform>().sizeDelta = {0, 60};
    auto& line = wide.addComponent<Text>();
    line.text = std::string(3000, 'W');
    line.fontSize = 64;
    s.frames(2);
    EXPECT_EQ(r->lastGlError(), 0u);
    auto shot = s.world.require<RenderSystem>().captureScreen();
    int ink = 0;
    // The feed hangs from the top left corner, so its first lines fall into the top 80 rows. The
    // green picture is there too, but its red of 0.1 is not counted.
    for (int y = 640; y < 720; ++y)
        for (int x = 0; x < 600; ++x) ink += shot->pixel(x, y).r > 0.8f;
    EXPECT_GT(ink, 500) << "the feed's first lines show at the top left";
}

#endif  // VELKIRA_HAVE_DESKTOP
