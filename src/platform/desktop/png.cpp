/*
 * Decodes PNG bytes into bottom-up RGBA32 pictures and writes pictures back out as PNG files.
 * Loading from disk reads the file with a size bound and hands the bytes to the in-memory decoder,
 * so both ways in share the same checks. libpng reports an error through a handler that stores the
 * message in the caller's string and jumps back to its setjmp point, where it becomes a PngError.
 * Saving goes through a partial file that takes the target's name only once its data is flushed.
 */
#include "platform/desktop/png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "platform/core/file_read.h"

namespace vk {

namespace {

// Closes the file when savePng leaves by an exception. After an explicit fclose, f must be set to
// null or the destructor would close it a second time.
struct File {
    FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

// libpng requires that this never return. The text goes into the std::string given as the error
// pointer at creation, because the jump abandons libpng's own frames and the caller reads it
// afterwards.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}
// Drops warnings; without a handler libpng prints them to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// A cursor over bytes it does not own; `at` never passes `size`.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compares with what remains instead of adding to `at`, so a huge n cannot wrap. With size 100
    // and at 90, a request for 20 exceeds the 10 left and ends the decoding.
    if (n > r->size - r->at) png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
}

// Deflate's best case is about 1032:1; a little slack for headers.
constexpr uint64_t kMaxInflation = 1032;

}  // namespace

std::shared_ptr<Image> decodePng(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() > kMaxPngBytes)
        throw PngError("picture " + name + " is larger than " + std::to_string(kMaxPngBytes >> 20) + " MiB");
    // The length test comes first because png_sig_cmp reads 8 bytes. Those 8 are then skipped by
    // the reader's start position, and png_set_sig_bytes tells libpng they are gone.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw PngError("not a PNG file: " + name);

    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (!png) throw PngError("libpng could not start");
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{bytes.data(), bytes.size(), 8};
    std::shared_ptr<Image> image;
    std::vector<png_bytep> rows;
    // Set before the jump point: what the size check refuses is reported as such.
    std::string refused;
    // libpng reports faults by longjmp: nothing with a destructor may be made
    // between here and the end of the reading below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (!refused.empty()) throw PngError("picture " + name + " " + refused);
        throw PngError("malformed PNG file " + name + ": " + message);
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, Image::kMaxSide, Image::kMaxSide);
    // Ancillary chunks (text, ICC profiles) may not ask for more memory than the file could mean.
    png_set_chunk_malloc_max(png, std::min<png_alloc_size_t>(bytes.size() * kMaxInflation + 4096, 8u << 20));
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Before anything is allocated: a 69-byte file may declare 16384 x 16384.
    uint64_t rawBytes = uint64_t(h) * png_get_rowbytes(png, info);
    // The test is strict: 8192 x 8192 is exactly the limit and passes.
    if (uint64_t(w) * h > kMaxPngPixels) {
        refused = "declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
                  std::to_string(kMaxPngPixels) + " in all";
        png_error(png, "refused");
    }
    // No conversion is set yet, so rawBytes counts rows as the file packs them. A 69-byte file may
    // declare at most 69 * 1032 + 4096 = 75304 bytes of rows.
    if (rawBytes > uint64_t(bytes.size()) * kMaxInflation + 4096) {
        refused = "declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than its " +
                  std::to_string(bytes.size()) + " bytes can hold";
        png_error(png, "refused");
    }
    // These describe the file as stored. The conversions below bring each kind to 8-bit RGBA, four
    // bytes a pixel, which the row pointers rely on.
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque pictures get a fourth byte of 0xff. Those with a tRNS chunk already gained alpha
    // above, and a filler is not wanted there.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Fixes the conversions chosen above, so they must all be set before it.
    png_read_update_info(png, info);
    image = std::make_shared<Image>(static_cast<int>(w), static_cast<int>(h), PixelFormat::RGBA32);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = image->bytes().data() + static_cast<size_t>(h - 1 - y) * w * 4;  // bottom row first in memory
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data is refused too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::shared_ptr<Image> loadPng(const std::filesystem::path& file) {
    std::string bytes;
    try {
        // Read errors are rethrown as PngError, so callers have one type to catch.
        bytes = readBoundedFile(file, kMaxPngBytes);
    } catch (const FileReadError& e) {
        throw PngError("picture " + file.string() + " " + e.what());
    }
    return decodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), file.string());
}

void savePng(const Image& image, const std::filesystem::path& file) {
    if (image.empty()) throw PngError("cannot write an empty picture to " + file.string());
    std::filesystem::path partial = file;
    // The process id keeps two processes saving the same target from writing into one partial
    // file.
    partial += ".partial-" + std::to_string(::getpid());
    File out;
    out.f = std::fopen(partial.c_str(), "wb");
    if (!out.f) throw PngError("cannot write " + partial.string() + ": " + std::strerror(errno));

    std::string message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (!png) throw PngError("libpng could not start");
    png_infop info = png_create_info_struct(png);
    int w = image.width(), h = image.height(), bpp = bytesPerPixel(image.format());
    std::vector<png_const_bytep> rows(static_cast<size_t>(h));
    // Image keeps the bottom row first: with h = 3, the first row written is memory row 2.
    for (int y = 0; y < h; ++y) rows[y] = image.bytes().data() + static_cast<size_t>(h - 1 - y) * w * bpp;
    volatile bool failed = false;  // lives across the setjmp
    if (setjmp(png_jmpbuf(png))) {
        failed = true;
    } else {
        png_init_io(png, out.f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     image.format() == PixelFormat::RGBA32 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, const_cast<png_bytepp>(rows.data()));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // The data is forced to disk before the rename, so the target's name never moves to contents
    // still waiting to be written. After a libpng failure the flush is skipped.
    bool flushed = !failed && std::fflush(out.f) == 0 && ::fsync(::fileno(out.f)) == 0;
    std::fclose(out.f);
    out.f = nullptr;
    std::error_code ec;
    if (!flushed) {
        std::filesystem::remove(partial, ec);
        throw PngError("cannot write " + file.string() + ": " + (failed ? message : std::strerror(errno)));
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw PngError("cannot write " + file.string() + ": " + ec.message());
    }
}

}  // namespace vk
