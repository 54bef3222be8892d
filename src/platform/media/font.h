#pragma once
// Text set with FreeType: line breaking, tab stops and measurement (the same
// headless as on the desktop), and coverage bitmaps a renderer draws as
// textures. DejaVu Sans (Debian's fonts-dejavu-core) is the game's font.
//
// Setting rules, shared by measuring and drawing: lines break at '\n'
// always and, when a wrap width is given, between words (after a space or a
// tab) where the next word would pass it; spaces that end a wrapped line are
// dropped. A tab moves the pen to the next tab stop, every `kTabSpaces`
// space advances from the line's start (DejaVu Sans has no tab glyph). The
// text's height is the line advance times the lines less one, plus the
// ascender and descender of the face.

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

// Where each character of a set text goes, in pixels: pen positions from
// the line's left end (before alignment), lines top to bottom.
struct TextLayout {
    struct Glyph {
        char32_t code;
        int x;  // pen position of the glyph's origin
    };
    struct Line {
        std::vector<Glyph> glyphs;  // tabs and line breaks are not glyphs
        int width = 0;              // the pen's end (tabs count, trailing spaces of wrapped lines do not)
    };
    std::vector<Line> lines;
    int width = 0;       // widest line
    int height = 0;      // see the setting rules
    int lineHeight = 0;  // line advance
    int ascender = 0;
    int descender = 0;  // below the baseline, positive
};

class FontSet {
public:
    static constexpr int kTabSpaces = 4;

    // The regular, bold, oblique and bold oblique faces of DejaVu Sans in
    // `folder` (default: $VELKIRA_FONT_DIR, else Debian's font folder). Only
    // the regular face is required; throws FontError naming the file and
    // the package to install when it is missing.
    explicit FontSet(std::filesystem::path folder = {});
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The font set of the default folder, loaded once for the process;
    // nullptr (logged once as an error) when it cannot be loaded.
    static std::shared_ptr<FontSet> shared();

    // Sets UTF-8 `text` at `pixelSize` (clamped to 1..512) by the setting
    // rules; `wrapWidth` <= 0 does not wrap. `style`: 0 normal, 1 bold,
    // 2 italic, 3 both (a missing face falls back to the regular one).
    TextLayout layout(std::string_view text, int pixelSize, int style, float wrapWidth) const;
    // The same, rasterised, each line placed by `align`.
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
