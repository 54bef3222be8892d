#pragma once
// The desktop's gallery: each picture becomes a PNG in the album's folder
// under the user's Pictures folder (`xdg-user-dir PICTURES`, else
// ~/Pictures), named by the time it was taken. It never replaces a file
// that is already there: the picture is written to a temporary file first
// and then given the first free name.

#include <filesystem>

#include "platform/media/gallery.h"

namespace vk {

class DesktopGallery : public GalleryService {
public:
    // `pictures`: the Pictures folder; empty: looked up on each save.
    explicit DesktopGallery(std::filesystem::path pictures = {}) : pictures_(std::move(pictures)) {}
    GallerySaveResult savePicture(const Image& picture, const std::string& album) override;

    // The user's Pictures folder as the desktop names it.
    static std::filesystem::path picturesFolder();

private:
    std::filesystem::path pictures_;
};

}  // namespace vk
