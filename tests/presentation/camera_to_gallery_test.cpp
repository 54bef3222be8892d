// The screenshot preview headless: its layout from the captured picture's
// size and the screen's density, each picture saved once from save or
// share, a refused save reported with the save button kept, cancel.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/world.h"
#include "platform/media/gallery.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/device.h"
#include "platform/system/toast.h"
#include "presentation/camera_to_gallery.h"

namespace vk {
namespace {

// Builds the preview's widget tree by hand, wires it into the component and calls Init(), so the
// screenshot code runs with no window. The headless device sets the screen's size and density,
// while the headless gallery and toasts keep what was saved or told to the player. A test calls
// capture() first, then Share(), ScreenShoptAutoSave() or CancelButtons(), and reads the outcome
// from the widgets and those services.
struct Preview {
    explicit Preview(int w, int h, float dpi) {
        HeadlessDeviceOptions d;
        d.screenWidth = w;
        d.screenHeight = h;
        d.screenDpi = dpi;
        world.setService<Device>(std::make_shared<HeadlessDevice>(d));
        world.setService<GalleryService>(gallery);
        world.setService<Toasts>(toasts);
        RenderSystem::install(world);
        GameObject& canvas = world.create("Preview");
        canvas.addComponent<Canvas>();
        // Each widget gets its RectTransform here, which at() needs in order to read a position.
        auto widget = [&](const char* name, Transform* parent) -> GameObject& {
            GameObject& o = world.create(name, parent);
            o.addComponent<RectTransform>();
            return o;
        };
        GameObject& root = widget("parent", &canvas.transform());
        shot.parent = &root;
        shot.bgScreenShot = &widget("bg", &root.transform()).addComponent<UiImage>();
        shot.screenshotParent = &widget("frame", &root.transform()).addComponent<UiImage>();
        shot.screenShot = &widget("picture", &shot.screenshotParent->transform()).addComponent<UiImage>();
        shot.gameIcon = &widget("icon", &root.transform()).addComponent<UiImage>();
        // Save and share sit in the common group, cancel and the title directly under the buttons
        // object, so switching ButtonParent off takes all four off the screen.
        GameObject& buttons = widget("buttons", &root.transform());
        shot.ButtonParent = &buttons;
        GameObject& common = widget("common", &buttons.transform());
        shot.commonButton = &common;
        shot.save = &widget("save", &common.transform()).addComponent<Button>();
        shot.socailShare = &widget("share", &common.transform()).addComponent<Button>();
        shot.CancelButton = &widget("cancel", &buttons.transform()).addComponent<Button>();
        shot.title = &widget("title", &buttons.transform());
        // Comes after the wiring, since the icon's place and the hidden buttons are expected
        // before any picture has been taken.
        shot.Init();
    }
    // The world is stepped once after the request, and the tests look at the texture and the
    // layout only after that frame.
    void capture() {
        shot.MakeScreenShot();
        world.step();
    }
    // Reads the button's own flag and not its parents', so a button counts as shown here even
    // while ButtonParent is off.
    bool shown(const Ref<Button>& b) { return b->gameObject().activeSelf(); }
    // Declared before shot, whose initialiser creates its object in this world. The gallery and
    // toasts are also built before the constructor body registers them as services.
    World world;
    std::shared_ptr<HeadlessGallery> gallery = std::make_shared<HeadlessGallery>();
    std::shared_ptr<HeadlessToasts> toasts = std::make_shared<HeadlessToasts>();
    CameraToGallery& shot = world.create("CameraToGallery").addComponent<CameraToGallery>();
};

Vec2 at(const GameObject* o) { return o->getComponent<RectTransform>()->anchoredPosition(); }

TEST(Screenshot, PreviewLayoutFollowsThePictureAndTheScreenDensity) {
    Preview p(1920, 1080, 480);
    EXPECT_FALSE(p.shot.ButtonParent->activeSelf());
    EXPECT_EQ(at(&p.shot.gameIcon->gameObject()), Vec2(240, 240));
    p.capture();
    // A missing texture ends the test here, before the lines below read through it.
    ASSERT_TRUE(p.shot.texture);
    EXPECT_EQ(p.shot.texture->width(), 1920);
    EXPECT_EQ(p.shot.texture->height(), 1080);
    EXPECT_TRUE(p.shot.texture->mipmaps());
    // The root is scaled by 2/3 here and by 1 on the 1280 x 720, 320 dpi screen below; 1280/1920
    // and 320/480 both come to 2/3.
    EXPECT_NEAR(p.shot.parent->transform().localScale().x, 2.0f / 3, 1e-5);
    EXPECT_NEAR(at(&p.shot.CancelButton->gameObject()).x, 902.73f, 0.01f);
    EXPECT_NEAR(at(&p.shot.CancelButton->gameObject()).y, 450, 0.01f);
    EXPECT_NEAR(at(p.shot.title.get()).y, 540.91f, 0.01f);
    EXPECT_EQ(at(p.shot.title.get()).x, 0);
    // The common group stands 30 units left of the cancel button (902.73 - 872.73). The expected
    // values are rounded to two decimals, hence the tolerance of 0.01.
    EXPECT_NEAR(at(p.shot.commonButton.get()).x, 872.73f, 0.01f);
    EXPECT_FLOAT_EQ(p.shot.screenshotParent->transform().localScale().x, CameraToGallery::kFrameScale);
    EXPECT_EQ(p.shot.screenshotParent->transform().localScale().z, 0);
    EXPECT_EQ(p.shot.screenShot->getComponent<RectTransform>()->sizeDelta, Vec2(1920, 1080));
    EXPECT_TRUE(p.shot.ButtonParent->activeSelf());
    EXPECT_TRUE(p.shown(p.shot.save));

    Preview low(1280, 720, 320);
    low.capture();
    EXPECT_EQ(low.shot.parent->transform().localScale().x, 1);
}

TEST(Screenshot, EachPictureIsSavedOnceAndARefusedSaveIsReported) {
    {
        SCOPED_TRACE("share first");
        Preview p(640, 360, 160);
        p.capture();
        // Nothing was saved beforehand, so Share() has to store the picture itself, and it hides
        // save as well as share.
        p.shot.Share();
        EXPECT_EQ(p.gallery->saved.size(), 1u);
        EXPECT_FALSE(p.shown(p.shot.save));
        EXPECT_FALSE(p.shown(p.shot.socailShare));
        EXPECT_EQ(p.gallery->saved[0].album, "Velkira");
        EXPECT_EQ(p.gallery->saved[0].picture.width(), 640);
    }
    {
        SCOPED_TRACE("save first");
        Preview p(640, 360, 160);
        p.capture();
        p.shot.ScreenShoptAutoSave();
        EXPECT_FALSE(p.shown(p.shot.save));
        EXPECT_TRUE(p.shown(p.shot.socailShare));
        // The picture is already in the gallery, so sharing it adds no second entry and the count
        // stays at 1.
        p.shot.Share();
        EXPECT_EQ(p.gallery->saved.size(), 1u);
        // A new capture shows all three buttons again.
        p.capture();
        EXPECT_TRUE(p.shown(p.shot.save));
        EXPECT_TRUE(p.shown(p.shot.socailShare));
    }
    {
        SCOPED_TRACE("refused");
        Preview p(640, 360, 160);
        p.capture();
        // A single failure serves both halves of the case: the first save uses it up and returns
        // false, the next one succeeds without a new capture.
        p.gallery->failures = 1;
        EXPECT_FALSE(p.shot.ScreenShoptAutoSave());
        EXPECT_TRUE(p.shown(p.shot.save));  // kept, so the player can try again
        ASSERT_EQ(p.toasts->shown().size(), 1u);
        EXPECT_EQ(p.toasts->shown()[0].text, "The picture could not be saved.");
        EXPECT_TRUE(p.shot.ScreenShoptAutoSave());
        EXPECT_FALSE(p.shown(p.shot.save));
    }
    {
        SCOPED_TRACE("cancel");
        Preview p(640, 360, 160);
        p.capture();
        p.shot.CancelButtons();
        EXPECT_FALSE(p.shot.ButtonParent->activeSelf());
        // The picture is a child of the frame, so it leaves the screen with it.
        EXPECT_FALSE(p.shot.screenshotParent->gameObject().activeSelf());
        EXPECT_FALSE(p.shot.bgScreenShot->gameObject().activeSelf());
    }
}

}  // namespace
}  // namespace vk
