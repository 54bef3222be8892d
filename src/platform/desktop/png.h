#pragma once
// PNG files to and from pictures in memory (libpng).

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/media/image.h"

namespace vk {

struct PngError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a PNG file as RGBA32 (rows bottom to top, as Image keeps them).
// Palette, grey and 16-bit files are converted. Throws PngError naming the
// file and the fault for a missing, unreadable or malformed file, or one
// larger than Image::kMaxSide on a side.
std::shared_ptr<Image> loadPng(const std::filesystem::path& file);

// Writes an RGB24 or RGBA32 picture as a PNG file (top row first, as PNG
// stores it). The file is written beside the target and renamed over it, so
// a failed write leaves no half file. Throws PngError.
void savePng(const Image& image, const std::filesystem::path& file);

}  // namespace vk
