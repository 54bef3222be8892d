#pragma once
// Screenshots of a run: the capture grabs the finished frame at the end of
// the frame into a picture, shows it in a framed preview with save, share
// and cancel buttons, and saves it to the gallery (GalleryService: the
// phone's gallery; on the desktop a PNG under Pictures/Velkira). Cancel hides
// the preview and resumes the run through the pause menu. Its entry points
// are bound to widgets in the head-up display's data.
//
// Each picture is saved at most once from the preview: by save, or by share
// while save is still shown. A save the gallery refuses is reported to the
// player and leaves the save button, so it can be tried again.

#include <memory>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/media/image.h"
#include "platform/media/ui.h"

namespace vk {

class CameraToGallery : public Component {
    VK_COMPONENT(CameraToGallery)
public:
    static void describe(Fields<CameraToGallery>& f) {
        f.field("save", &CameraToGallery::save)
            .field("socailShare", &CameraToGallery::socailShare)
            .field("CancelButton", &CameraToGallery::CancelButton)
            .field("screenShot", &CameraToGallery::screenShot)
            .field("screenshotParent", &CameraToGallery::screenshotParent)
            .field("bgScreenShot", &CameraToGallery::bgScreenShot)
            .field("gameIcon", &CameraToGallery::gameIcon)
            .field("ButtonParent", &CameraToGallery::ButtonParent)
            .field("commonButton", &CameraToGallery::commonButton)
            .field("title", &CameraToGallery::title)
            .field("parent", &CameraToGallery::parent)
            .field("captureButton", &CameraToGallery::captureButton);
    }

    static constexpr float kFrameScale = 0.8734972f;
    static constexpr float kPictureScale = 0.98f;
    static constexpr float kDenseDpi = 320;
    static constexpr const char* kAlbum = "Velkira";

    // The last captured screen (RGB24 with mipmaps); the previous one is
    // let go when a capture replaces it.
    std::shared_ptr<Image> texture;
    Ref<Button> save, socailShare, CancelButton;
    Ref<UiImage> screenShot, screenshotParent, bgScreenShot, gameIcon;
    Ref<GameObject> ButtonParent, commonButton, title, parent;
    Ref<Button> captureButton;  // starts a capture (bound by Init)

    void Init();
    void MakeScreenShot();
    Co TakeSnapshot(int width, int height);
    // Saves the picture; true when the gallery took it.
    bool ScreenShoptAutoSave();
    void Share();
    void CancelButtons();

protected:
    void start() override { Init(); }
};

}  // namespace vk
