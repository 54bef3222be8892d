#pragma once
// Pictures in memory and the sprites cut from them.
//
// An Image is a block of pixels (rows bottom to top, as the screen is read
// back), shared between the sprites made from it. A Sprite is a rectangle of
// an image (or of a picture file under assets/, loaded by the backend that
// draws it) with a pivot and a pixels-per-unit scale; it is a small value,
// copied freely; copies share the image.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace vk {

enum class PixelFormat { RGB24, RGBA32 };

constexpr int bytesPerPixel(PixelFormat f) { return f == PixelFormat::RGB24 ? 3 : 4; }

class Image {
public:
    Image() = default;
    // A black (transparent for RGBA32) picture; throws std::invalid_argument
    // on a negative or absurd size, so a bad request never allocates wildly.
    Image(int width, int height, PixelFormat format = PixelFormat::RGB24, bool mipmaps = false)
        : width_(width), height_(height), format_(format), mipmaps_(mipmaps) {
        if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
            throw std::invalid_argument("image size out of range: " + std::to_string(width) + " x " +
                                        std::to_string(height));
        bytes_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) *
                          static_cast<size_t>(bytesPerPixel(format)),
                      0);
    }

    static constexpr int kMaxSide = 16384;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    bool mipmaps() const { return mipmaps_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

    // Pixel (x, y) with y counted from the bottom row; throws std::out_of_range.
    Color pixel(int x, int y) const {
        const uint8_t* p = at(x, y);
        float a = format_ == PixelFormat::RGBA32 ? p[3] / 255.0f : 1.0f;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, a};
    }
    void setPixel(int x, int y, const Color& c) {
        uint8_t* p = const_cast<uint8_t*>(at(x, y));
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        if (format_ == PixelFormat::RGBA32) p[3] = toByte(c.a);
    }
    void fill(const Color& c) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) setPixel(x, y, c);
    }

    static uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

private:
    const uint8_t* at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("pixel outside the image");
        return bytes_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel(format_);
    }
    int width_ = 0, height_ = 0;
    PixelFormat format_ = PixelFormat::RGB24;
    bool mipmaps_ = false;
    std::vector<uint8_t> bytes_;
};

class Sprite {
public:
    Sprite() = default;

    // A sprite over `rect` (pixels) of an image in memory; `pivot` is
    // normalised within the rectangle ((0, 0) the bottom-left corner).
    static Sprite create(std::shared_ptr<const Image> image, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                         float pixelsPerUnit = 100.0f) {
        Sprite s;
        s.image_ = std::move(image);
        s.rect_ = rect;
        s.pivot_ = pivot;
        s.pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
        return s;
    }
    // The whole image.
    static Sprite fromImage(std::shared_ptr<const Image> image, Vec2 pivot = {0.5f, 0.5f},
                         float pixelsPerUnit = 100.0f) {
        Rect r{0, 0, image ? static_cast<float>(image->width()) : 0.0f,
               image ? static_cast<float>(image->height()) : 0.0f};
        return create(std::move(image), r, pivot, pixelsPerUnit);
    }
    // A picture file under assets/ (an AssetPath's path); its pixels are the drawing backend's
    // business, so rect stays empty until someone sets it.
    static Sprite fromAsset(std::string path, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f) {
        Sprite s;
        s.asset_ = std::move(path);
        s.pivot_ = pivot;
        s.pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
        return s;
    }

    // No picture at all (what an image widget without a sprite shows).
    bool empty() const { return !image_ && asset_.empty(); }
    explicit operator bool() const { return !empty(); }

    const std::shared_ptr<const Image>& image() const { return image_; }
    // The asset path ("sprites/icon.png") of a sprite from a file, else empty.
    const std::string& asset() const { return asset_; }
    Rect rect() const { return rect_; }
    void setRect(Rect r) { rect_ = r; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in pixels.
    Vec2 size() const { return {rect_.width, rect_.height}; }

    // Same picture (the same image in memory, or the same file), rectangle,
    // pivot and scale.
    bool operator==(const Sprite& o) const {
        return image_ == o.image_ && asset_ == o.asset_ && rect_ == o.rect_ && pivot_ == o.pivot_ &&
               pixelsPerUnit_ == o.pixelsPerUnit_;
    }

private:
    std::shared_ptr<const Image> image_;
    std::string asset_;
    Rect rect_{};
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
};

}  // namespace vk
