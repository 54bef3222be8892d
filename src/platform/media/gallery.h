#pragma once
// The gallery: where a picture the player keeps goes (the phone's photo
// gallery; on the desktop a PNG under the Pictures folder). Saving answers
// whether it worked, so the caller can tell the player when it did not.
//
// The headless gallery keeps every picture it is given in memory and fails
// when a test asks it to; the desktop one lives in the desktop backend.

#include <memory>
#include <string>
#include <vector>

#include "platform/media/image.h"

namespace vk {

struct GallerySaveResult {
    bool ok = false;
    std::string where;  // the saved picture's place (a file path on the desktop)
    std::string error;  // why it failed
};

class GalleryService {
public:
    virtual ~GalleryService() = default;
    // Saves a copy of `picture` into the album `album`.
    virtual GallerySaveResult savePicture(const Image& picture, const std::string& album) = 0;
};

class HeadlessGallery : public GalleryService {
public:
    struct Saved {
        std::string album;
        Image picture;
    };
    GallerySaveResult savePicture(const Image& picture, const std::string& album) override {
        if (failures > 0) {
            --failures;
            return {false, "", "the gallery refused the picture (scripted)"};
        }
        saved.push_back({album, picture});
        return {true, album + "/" + std::to_string(saved.size()), ""};
    }
    std::vector<Saved> saved;
    int failures = 0;  // the next this many saves fail
};

}  // namespace vk
