// The desktop gallery: a picture becomes a PNG in Pictures/<album>, the
// Pictures folder from xdg-user-dir or else ~/Pictures, never replacing a
// file; a folder that cannot be written reports the failure.
#include <gtest/gtest.h>

#if defined(VELKIRA_HAVE_DESKTOP)

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/desktop/desktop_gallery.h"
#include "platform/desktop/png.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

Image picture(int w, int h) {
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.setPixel(x, y, Color(x / float(w), y / float(h), 0.5f));
    return im;
}

TEST(DesktopGallery, SavesNumberedPngsUnderThePicturesFolderAndNeverReplacesOne) {
    const fs::path scratch = fs::temp_directory_path() / ("velkira-gallery-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / ".config");
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / ".config").c_str(), 1);
    // No user-dirs.dirs: xdg-user-dir answers the home folder, and the
    // gallery takes ~/Pictures instead.
    EXPECT_EQ(DesktopGallery::picturesFolder(), scratch / "Pictures");

    DesktopGallery gallery;
    const Image im = picture(64, 36);
    GallerySaveResult a = gallery.savePicture(im, "Velkira");
    GallerySaveResult b = gallery.savePicture(im, "Velkira");
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_NE(a.where, b.where);
    EXPECT_EQ(fs::path(a.where).parent_path(), scratch / "Pictures" / "Velkira");
    auto back = loadPng(a.where);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 64);
    EXPECT_EQ(back->height(), 36);
    EXPECT_EQ(back->pixel(10, 30), im.pixel(10, 30));
    int files = 0;
    for (auto& e : fs::directory_iterator(scratch / "Pictures" / "Velkira")) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".png") << e.path();  // no temporary file left
    }
    EXPECT_EQ(files, 2);

    // A configured Pictures folder wins.
    fs::create_directories(scratch / "Bilder");
    {
        std::FILE* f = std::fopen((scratch / ".config" / "user-dirs.dirs").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(DesktopGallery::picturesFolder(), scratch / "Bilder");
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(scratch);
}

TEST(DesktopGallery, AFolderThatCannotBeWrittenReportsTheFailure) {
    DesktopGallery gallery("/proc/velkira-pictures");  // read-only, even for root
    GallerySaveResult r = gallery.savePicture(picture(8, 8), "Velkira");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(gallery.savePicture(picture(8, 8), "../escape").ok);
    EXPECT_FALSE(gallery.savePicture(Image(), "Velkira").ok);
}

}  // namespace
}  // namespace vk

#endif
