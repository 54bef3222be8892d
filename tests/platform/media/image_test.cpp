/*
 * Checks how Image stores its pixels and refuses bad sizes and coordinates, and that a Sprite made
 * from an image keeps that same Image object.
 */
#include <gtest/gtest.h>

#include "platform/media/image.h"

namespace vk {
namespace {

TEST(Image, Rgb24HoldsThreeBytesPerPixelBottomRowFirst) {
    Image img(4, 2);
    EXPECT_EQ(img.bytes().size(), 4u * 2u * 3u);
    img.setPixel(1, 0, Color(1, 0.5f, 0));
    // Pixel (1, 0) starts at byte (0 * 4 + 1) * 3 = 3. The 0.5 becomes 128 because 0.5 * 255 =
    // 127.5 is rounded up.
    EXPECT_EQ(img.bytes()[3], 255);
    EXPECT_EQ(img.bytes()[4], 128);
    EXPECT_EQ(img.bytes()[5], 0);
    // Three bytes leave no room for alpha, so a read reports it as 1.
    EXPECT_EQ(img.pixel(1, 0).a, 1.0f);
    EXPECT_THROW(img.pixel(4, 0), std::out_of_range);
    EXPECT_THROW(img.setPixel(0, -1, Color::white()), std::out_of_range);
}

TEST(Image, RefusesImpossibleSizes) {
    EXPECT_THROW(Image(-1, 4), std::invalid_argument);
    EXPECT_THROW(Image(Image::kMaxSide + 1, 4), std::invalid_argument);
    EXPECT_TRUE(Image(0, 0).empty());
}

TEST(Sprite, FromWholeImageSharesThePixels) {
    auto img = std::make_shared<Image>(20, 10);
    Sprite s = Sprite::fromImage(img, {0, 0}, 100);
    EXPECT_EQ(s.size(), Vec2(20, 10));
    EXPECT_EQ(s.pivot(), Vec2(0, 0));
    EXPECT_EQ(s.image().get(), img.get());
    Sprite copy = s;
    EXPECT_EQ(copy, s);
    EXPECT_FALSE(Sprite().operator bool());
    EXPECT_FALSE(Sprite::fromAsset("sprites/a.png") == Sprite::fromAsset("sprites/b.png"));
    EXPECT_TRUE(Sprite::fromAsset("sprites/a.png"));
}

}  // namespace
}  // namespace vk
