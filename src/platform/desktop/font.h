#pragma once
// Text set with FreeType into coverage bitmaps the renderer draws as
// textures. DejaVu Sans (Debian's fonts-dejavu-core) is the game's font.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One line-broken, rasterised text: 8-bit coverage, rows top to bottom.
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
    int lineCount = 0;
};

enum class TextAlign { Left, Center, Right };

class FontSet {
public:
    // The regular, bold, oblique and bold oblique faces of DejaVu Sans in
    // `folder` (default: $VELKIRA_FONT_DIR, else Debian's font folder). Only
    // the regular face is required; throws FontError naming the file and
    // the package to install when it is missing.
    explicit FontSet(std::filesystem::path folder = {});
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Sets UTF-8 `text` at `pixelSize`, breaking lines at '\n' and, when
    // `wrapWidth` > 0, between words to stay within it. `style`: 0 normal,
    // 1 bold, 2 italic, 3 both (a missing face falls back to the regular one).
    TextBitmap render(std::string_view text, int pixelSize, int style, float wrapWidth, TextAlign align) const;
    // Line advance at a size, pixels.
    int lineHeight(int pixelSize) const;

    static std::filesystem::path defaultFolder();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace vk
