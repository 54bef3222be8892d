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
#include <optional>
#include <unordered_map>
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

// One glyph's coverage bitmap and where it sits against the pen and the
// baseline (pixels, rows top to bottom).
struct GlyphImage {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen to the bitmap's left edge; from the baseline up to its top
    std::vector<uint8_t> coverage;
};

class FontSet {
public:
    static constexpr int kTabSpaces = 4;
    // A text is set up to this many characters; the rest is cut (logged
    // once), so a runaway feed text costs a bounded time and memory.
    static constexpr size_t kMaxCharacters = 20000;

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
    // Rasterises one character (false when the face cannot load it).
    bool rasterise(int style, int pixelSize, char32_t code, GlyphImage& out) const;

    static std::filesystem::path defaultFolder();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A texture-sized sheet of glyph bitmaps, each rasterised once and kept,
// so a changing read-out costs only the glyphs it has not shown before. A
// renderer uploads the rows `takeDirtyRows` reports. A full sheet starts
// afresh (`generation` counts that), so whatever placed glyphs before must
// place them again. A small white block at the origin serves solid fills, so
// they share the sheet's texture with text.
class GlyphAtlas {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the sheet; empty for blanks
        int left = 0, top = 0;                    // as GlyphImage
    };
    static constexpr int kWhite = 4;  // the white block's side, at (0, 0)

    explicit GlyphAtlas(std::shared_ptr<const FontSet> fonts, int size = 2048);

    // nullptr when the face has no such glyph.
    const Glyph* glyph(int style, int pixelSize, char32_t code);
    int size() const { return size_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Rows [first, last) changed since the last call; first == last when none.
    std::pair<int, int> takeDirtyRows();
    uint64_t generation() const { return generation_; }
    // Glyphs rasterised so far (a figure for tests and benchmarks).
    int64_t rasterised() const { return rasterised_; }
    // A texel inside the white block, in texture coordinates.
    float whiteU() const { return 1.0f / static_cast<float>(size_); }

private:
    void clear();
    std::shared_ptr<const FontSet> fonts_;
    int size_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint64_t, std::optional<Glyph>> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int dirtyFirst_ = 0, dirtyLast_ = 0;
    uint64_t generation_ = 0;
    int64_t rasterised_ = 0;
};

// Decodes UTF-8; malformed bytes (overlong forms, surrogates and values
// past Unicode among them) come out as U+FFFD, one per byte.
std::u32string decodeUtf8(std::string_view text);

}  // namespace vk
