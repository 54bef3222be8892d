// The screenshot capture, its preview and the save to the gallery.
#include "presentation/camera_to_gallery.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/gallery.h"
#include "platform/media/render.h"
#include "platform/system/device.h"
#include "platform/system/toast.h"

namespace vk {

namespace {

// Captures the screen into an image, lays out a framed preview around it and hands the picture to
// the gallery on request. Init hides the preview and binds the buttons; a capture press runs
// MakeScreenShot, which starts TakeSnapshot to grab the frame, size the widgets and show them.
// Save, share and cancel then act on that preview, with the texture field carrying the picture
// between them. The save button's active state doubles as the record of whether the current
// picture still has to be saved.
void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// The component overload switches the whole object that carries the component, so its children go
// with it. An unset reference is skipped.
template <class T>
void show(const Ref<T>& c, bool on) {
    if (T* t = c.get()) t->gameObject().setActive(on);
}
void place(GameObject* o, Vec2 p) {
    if (!o) return;
    if (auto* rt = o->getComponent<RectTransform>()) rt->setAnchoredPosition(p);
}
// Without a device service the layout falls back to 1280 by 720, so callers get a usable size
// either way.
Vec2 screenOf(const World& w) {
    if (const Device* d = w.service<Device>()) return {static_cast<float>(d->screenWidth()), static_cast<float>(d->screenHeight())};
    return {1280, 720};
}

}  // namespace

void CameraToGallery::Init() {
    const Vec2 screen = screenOf(world());
    // One eighth of the screen width, rounded down to whole units: a width of 1280 puts the icon
    // at (160, 160).
    const float q = std::floor(screen.x / 8);
    if (UiImage* icon = gameIcon.get()) place(&icon->gameObject(), {q, q});
    show(ButtonParent.get(), false);
    show(screenshotParent, false);
    show(gameIcon, false);
    show(bgScreenShot, false);
    // Handlers bound in the data stay; only this component's own are replaced.
    if (Button* b = save.get()) {
        // Dropping this owner's handler before adding it keeps a second Init from stacking two,
        // which would run the action twice per press.
        b->onClick.unsubscribeOwner(this);
        b->onClick.subscribe([this] { ScreenShoptAutoSave(); }, this);
    }
    if (Button* b = CancelButton.get()) {
        b->onClick.unsubscribeOwner(this);
        b->onClick.subscribe([this] { CancelButtons(); }, this);
    }
    if (Button* b = socailShare.get()) {
        b->onClick.unsubscribeOwner(this);
        b->onClick.subscribe([this] { Share(); }, this);
    }
    if (Button* b = captureButton.get()) {
        b->onClick.unsubscribeOwner(this);
        b->onClick.subscribe([this] { MakeScreenShot(); }, this);
    }
}

void CameraToGallery::MakeScreenShot() {
    const Vec2 screen = screenOf(world());
    startSequence(TakeSnapshot(static_cast<int>(screen.x), static_cast<int>(screen.y)));
}

Co CameraToGallery::TakeSnapshot(int width, int height) {
    // The grab has to wait until the frame is drawn. The preview is switched on only after it, so
    // a preview that was closed does not appear in its own picture.
    co_await endOfFrame();
    RenderSystem* render = world().service<RenderSystem>();
    if (!render) {
        log::error("screenshot: no render service to capture from");
        co_return;
    }
    texture = render->captureScreen(0, 0, width, height, true);
    // The layout follows the size of the image that came back, not the size that was asked for.
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    if (UiImage* frame = screenshotParent.get()) {
        if (auto* rt = frame->getComponent<RectTransform>()) rt->sizeDelta = {w, h};
        frame->transform().setLocalScale({kFrameScale, kFrameScale, 0});
    }
    if (UiImage* pic = screenShot.get()) {
        pic->setSprite(Sprite::fromImage(texture, {0, 0}, 100));
        if (auto* rt = pic->getComponent<RectTransform>()) rt->sizeDelta = {w, h};
        pic->transform().setLocalScale({kPictureScale, kPictureScale, 0});
        pic->setColor(color32(255, 255, 255, 255));
    }
    place(ButtonParent.get(), {0, 0});
    // The offsets are fractions of the picture size. For 1280 by 720 this lands at about (582,
    // -327), the title at (0, 377) and the cancel button at (612, 300).
    place(commonButton.get(), {w / 2.2f, -h / 2.2f});
    place(title.get(), {0, h / 2.2f + 50});
    if (Button* b = CancelButton.get()) place(&b->gameObject(), {w / 2.2f + 30, h / 2.4f});
    const Device* device = world().service<Device>();
    const float dpi = device ? device->screenDpi() : 160;
    // Screens denser than 320 dpi shrink the preview in proportion: 480 dpi gives a scale of about
    // 0.67, while 320 and below stay at 1.
    const float s = dpi > kDenseDpi ? kDenseDpi / dpi : 1;
    if (GameObject* p = parent.get()) p->transform().setLocalScale({s, s, s});
    // An earlier save or share may have hidden these buttons. Showing save again also marks the
    // new picture as not yet saved.
    show(save, true);
    show(CancelButton, true);
    show(socailShare, true);
    show(screenshotParent, true);
    show(bgScreenShot, true);
    show(ButtonParent.get(), true);
}

bool CameraToGallery::ScreenShoptAutoSave() {
    GalleryService* gallery = world().service<GalleryService>();
    GallerySaveResult r;
    if (!texture) r.error = "there is no picture to save";
    else if (!gallery) r.error = "there is no gallery on this device";
    else r = gallery->savePicture(*texture, kAlbum);
    if (!r.ok) {
        log::error("screenshot not saved: " + r.error);
        if (Toasts* t = world().service<Toasts>()) t->show("The picture could not be saved.", ToastLength::Long);
        return false;
    }
    log::info("screenshot saved to " + r.where);
    // Hidden only after success. Share tests this button, so hiding it is what prevents a second
    // copy of the same picture.
    show(save, false);
    return true;
}

void CameraToGallery::Share() {
    show(socailShare, false);
    Button* b = save.get();
    // A picture already saved by the save button is skipped here. After a failed save the save
    // button stays for another try, while share stays hidden until the next capture.
    if (b && b->gameObject().activeSelf()) ScreenShoptAutoSave();
}

// The image stays in texture, and the save and share buttons keep their own state until the next
// capture shows them again.
void CameraToGallery::CancelButtons() {
    // Resuming the run belongs to the pause menu (PauseBtn with false); until
    // it can resume, cancel only closes the preview.
    show(ButtonParent.get(), false);
    show(screenshotParent, false);
    show(bgScreenShot, false);
}

VK_REGISTER_COMPONENT(CameraToGallery)

}  // namespace vk
