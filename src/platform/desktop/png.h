#pragma once
// PNG files to and from pictures in memory (libpng).

#include <filesystem>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/media/image.h"

namespace vk {

struct PngError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Pictures come from content bundles too, so what a file declares is held
// against limits before anything is allocated: at most kMaxPngBytes of file,
// Image::kMaxSide on a side, kMaxPngPixels in all, and no more pixel data
// than the file's compressed bytes could hold (deflate expands at most about
// 1032 times).
inline constexpr size_t kMaxPngBytes = 64u << 20;
inline constexpr uint64_t kMaxPngPixels = uint64_t(1) << 26;  // 8192 x 8192

// Reads a PNG file as RGBA32 (rows bottom to top, as Image keeps them).
// Palette, grey and 16-bit files are converted. Throws PngError naming the
// file and the fault for a missing, unreadable or malformed file, one that is
// not a regular file, or one beyond the limits above.
std::shared_ptr<Image> loadPng(const std::filesystem::path& file);
// The same for the bytes of a PNG file already in memory; `name` is used in messages.
std::shared_ptr<Image> decodePng(std::span<const uint8_t> bytes, const std::string& name);

// Writes an RGB24 or RGBA32 picture as a PNG file (top row first, as PNG
// stores it). The file is written beside the target and renamed over it, so
// a failed write leaves no half file. Throws PngError.
void savePng(const Image& image, const std::filesystem::path& file);

}  // namespace vk
