/*
 * Turns UTF-8 text into positioned glyphs and 8-bit coverage with FreeType. Layout decodes the
 * text, breaks it into lines and gives pen positions; render paints such a layout into one bitmap,
 * while the atlas asks for single glyphs and packs them into a sheet. All of them share the faces,
 * whose pixel size and glyph slot are overwritten by each use, so a method sets the size before it
 * loads a glyph. The const methods change the faces and the advance cache too, without a lock, so
 * calls on one font set must not overlap.
 */
#include "platform/media/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/core/log.h"

namespace vk {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character. The mask then keeps the payload bits: for C3 A9, C3 gives one
        // extra byte and payload 3, and A9 adds 29 hex, which makes U+00E9.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra <= 0 ? c : (c & (0x3F >> extra));
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < least[std::max(extra, 0)]) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

struct FontSet::Impl {
    FT_Library library = nullptr;
    FT_Face faces[4] = {nullptr, nullptr, nullptr, nullptr};
    // Faces go before the library, because closing the library frees its faces as well. This also
    // cleans up when the FontSet constructor throws, since the Impl is complete by then.
    ~Impl() {
        for (FT_Face f : faces)
            if (f) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }
    // Advances by style, pixel size and character: layout runs for every
    // label at every widget layout, and loading glyphs is the slow part.
    mutable std::unordered_map<uint64_t, int> advances;
    // Bit 0 of the style is bold and bit 1 oblique; higher bits are ignored. The fallback can rely
    // on face 0, as construction fails without it.
    FT_Face face(int style) const {
        FT_Face f = faces[style & 3];
        return f ? f : faces[0];
    }
};

std::filesystem::path FontSet::defaultFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* d = std::getenv("VELKIRA_FONT_DIR"); d && *d) return d;
    return VELKIRA_DEFAULT_FONT_DIR;
}

FontSet::FontSet(std::filesystem::path folder) : impl_(std::make_unique<Impl>()) {
    if (folder.empty()) folder = defaultFolder();
    if (FT_Init_FreeType(&impl_->library) != 0) throw FontError("FreeType could not start");
    const char* names[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf"};
    for (int i = 0; i < 4; ++i) {
        std::filesystem::path file = folder / names[i];
        if (FT_New_Face(impl_->library, file.c_str(), 0, &impl_->faces[i]) != 0) {
            // A null entry is what makes face() fall back to the regular face and the destructor
            // skip this one.
            impl_->faces[i] = nullptr;
            if (i == 0)
                throw FontError("the font " + file.string() +
                                " is missing or unreadable; install it with: sudo apt-get install fonts-dejavu-core");
        }
    }
}

// Defined here because Impl is an incomplete type in the header, and unique_ptr needs the whole
// type to delete it.
FontSet::~FontSet() = default;

std::shared_ptr<FontSet> FontSet::shared() {
    static std::once_flag once;
    static std::shared_ptr<FontSet> fonts;
    // The exception is caught inside the callback, so the flag counts as done even after a
    // failure: later calls return nullptr without trying or logging again.
    std::call_once(once, [] {
        try {
            fonts = std::make_shared<FontSet>();
        } catch (const std::exception& e) {
            log::error(std::string("text cannot be measured or drawn: ") + e.what());
        }
    });
    return fonts;
}

int FontSet::lineHeight(int pixelSize) const {
    FT_Face f = impl_->face(0);
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::clamp(pixelSize, 1, 512)));
    // FreeType gives metrics in 1/64 pixel, so the shift leaves whole pixels: 1216 becomes 19.
    return static_cast<int>(f->size->metrics.height >> 6);
}

TextLayout FontSet::layout(std::string_view text, int pixelSize, int style, float wrapWidth) const {
    TextLayout out;
    pixelSize = std::clamp(pixelSize, 1, 512);
    FT_Face face = impl_->face(style);
    std::u32string chars = decodeUtf8(text);
    if (chars.size() > kMaxCharacters) {
        static std::once_flag cutOnce;
        std::call_once(cutOnce, [&] {
            log::warning("a text of " + std::to_string(chars.size()) + " characters is cut to " +
                         std::to_string(kMaxCharacters));
        });
        chars.resize(kMaxCharacters);
    }

    // The character takes the low 21 bits (U+10FFFF fits), the size, at most 512, starts at bit 21
    // and the style at bit 40, so no two combinations share a key.
    const uint64_t keyBase = (static_cast<uint64_t>(style & 3) << 40) | (static_cast<uint64_t>(pixelSize) << 21);
    bool sized = false;
    auto& cache = impl_->advances;
    auto advance = [&](char32_t c) -> int {
        uint64_t key = keyBase | static_cast<uint64_t>(c);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        // The size is set at the first cache miss only; a text whose advances are all cached loads
        // no glyph here.
        if (!sized) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
            sized = true;
        }
        // A character that cannot be loaded gets advance 0, and that is cached too.
        int a = FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0 ? 0 : static_cast<int>(face->glyph->advance.x >> 6);
        // Clearing bounds the memory and costs only reloading, as advances are handed out by
        // value.
        if (cache.size() > 65536) cache.clear();
        cache.emplace(key, a);
        return a;
    };
    // At least 1, because the tab arithmetic below divides by it.
    const int tabStep = std::max(1, advance(U' ') * kTabSpaces);
    auto isBlank = [](char32_t c) { return c == U' ' || c == U'\t'; };

    // Sets chars [from, to) onto `line` from its current pen; returns the pen after.
    auto set = [&](TextLayout::Line& line, int pen, size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            char32_t c = chars[k];
            if (c == U'\t') {
                // A tab always moves forward: with stops every 20 pixels, a pen at 13 goes to 20
                // and one already at 20 goes to 40.
                pen = (pen / tabStep + 1) * tabStep;
                continue;
            }
            line.glyphs.push_back({c, pen});
            pen += advance(c);
        }
        return pen;
    };
    TextLayout::Line line;
    int pen = 0;
    size_t i = 0;
    // The end of the text is handled like a line break, so an empty text gives one empty line and
    // a final '\n' adds one.
    while (i <= chars.size()) {
        if (i == chars.size() || chars[i] == U'\n') {
            line.width = pen;
            out.lines.push_back(std::move(line));
            line = {};
            pen = 0;
            ++i;
            continue;
        }
        // A word with the blanks after it: they stay with it.
        size_t end = i;
        while (end < chars.size() && !isBlank(chars[end]) && chars[end] != U'\n') ++end;
        while (end < chars.size() && isBlank(chars[end])) ++end;
        // The fit is judged without the trailing blanks, so a space that passes the edge does not
        // push its word down.
        size_t inkEnd = end;
        while (inkEnd > i && isBlank(chars[inkEnd - 1])) --inkEnd;
        TextLayout::Line trial;
        int inkPen = set(trial, pen, i, inkEnd);
        // A line needs a glyph before it can wrap, so a word wider than the wrap width stands
        // whole on its own line. With a width of 100 and the pen at 70, a 40 pixel word ends at
        // 110 and moves down.
        if (wrapWidth > 0 && !line.glyphs.empty() && inkPen > wrapWidth) {
            // The line ends before this word; the blanks that ended it go.
            while (!line.glyphs.empty() && line.glyphs.back().code == U' ') line.glyphs.pop_back();
            // Measured from the last glyph left, since the pen still includes the blanks just
            // dropped.
            line.width = line.glyphs.empty() ? 0 : line.glyphs.back().x + advance(line.glyphs.back().code);
            out.lines.push_back(std::move(line));
            line = {};
            pen = 0;
        }
        // The word is set again instead of reusing the trial, because a wrap has moved the pen
        // back to 0 and the blanks must now be included.
        pen = set(line, pen, i, end);
        i = end;
    }

    // With every advance cached, the face may still hold another text's size, and the metrics
    // below would be wrong.
    if (!sized) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    out.ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    out.descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    out.lineHeight = std::max(1, static_cast<int>(face->size->metrics.height >> 6));
    for (auto& l : out.lines) out.width = std::max(out.width, l.width);
    int n = static_cast<int>(out.lines.size());
    // Three lines with advance 19, ascender 15 and descender 4 give 19 * 2 + 15 + 4 = 57.
    out.height = out.lineHeight * (n - 1) + out.ascender + out.descender;
    return out;
}

bool FontSet::rasterise(int style, int pixelSize, char32_t code, GlyphImage& out) const {
    FT_Face face = impl_->face(style);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp(pixelSize, 1, 512)));
    // On failure `out` is left untouched. A blank such as a space succeeds with an empty bitmap.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return false;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c)
            out.coverage[static_cast<size_t>(r) * out.width + c] = bm.buffer[r * bm.pitch + c];
    return true;
}

GlyphAtlas::GlyphAtlas(std::shared_ptr<const FontSet> fonts, int size)
    : fonts_(std::move(fonts)), size_(std::clamp(size, 64, 8192)) {
    clear();
}

// Forgets every glyph, which invalidates the pointers glyph() has returned, and marks the whole
// sheet dirty so that old pixels are replaced on the next upload. The first shelf starts to the
// right of the white block.
void GlyphAtlas::clear() {
    pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
    for (int y = 0; y < kWhite; ++y)
        for (int x = 0; x < kWhite; ++x) pixels_[static_cast<size_t>(y) * size_ + x] = 255;
    glyphs_.clear();
    // One empty texel around every glyph keeps linear filtering from bleeding in a neighbour.
    shelfX_ = kWhite + 1;
    shelfY_ = 0;
    shelfHeight_ = kWhite + 1;
    dirtyFirst_ = 0;
    dirtyLast_ = size_;
    ++generation_;
}

std::pair<int, int> GlyphAtlas::takeDirtyRows() {
    std::pair<int, int> rows{dirtyFirst_, dirtyLast_};
    dirtyFirst_ = dirtyLast_ = 0;
    return rows;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(int style, int pixelSize, char32_t code) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    uint64_t key = (static_cast<uint64_t>(style & 3) << 40) | (static_cast<uint64_t>(pixelSize) << 21) | code;
    auto it = glyphs_.find(key);
    // An empty entry records a glyph that failed earlier, so it is not tried again.
    if (it != glyphs_.end()) return it->second ? &*it->second : nullptr;
    GlyphImage img;
    ++rasterised_;
    if (!fonts_ || !fonts_->rasterise(style, pixelSize, code, img)) {
        glyphs_.emplace(key, std::nullopt);
        return nullptr;
    }
    Glyph g;
    g.left = img.left;
    g.top = img.top;
    if (img.width > 0 && img.height > 0) {
        // The extra column and row are the gap to the next glyphs: a 10 x 12 bitmap takes 11 x 13.
        int w = img.width + 1, h = img.height + 1;
        // Checked before any shelf is opened, so a glyph larger than the sheet does not wipe it in
        // vain.
        if (w > size_ || h > size_) {
            glyphs_.emplace(key, std::nullopt);
            return nullptr;
        }
        if (shelfX_ + w > size_) {  // next shelf
            shelfY_ += shelfHeight_;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        if (shelfY_ + h > size_) {  // full: start afresh
            clear();
            shelfX_ = 0;
            shelfY_ = kWhite + 1;
            shelfHeight_ = 0;
        }
        g.x = shelfX_;
        g.y = shelfY_;
        g.width = img.width;
        g.height = img.height;
        for (int r = 0; r < img.height; ++r)
            std::copy_n(img.coverage.begin() + static_cast<std::ptrdiff_t>(r) * img.width, img.width,
                        pixels_.begin() + static_cast<std::ptrdiff_t>(g.y + r) * size_ + g.x);
        shelfX_ += w;
        // The open shelf may still grow, as nothing has been placed below it yet.
        shelfHeight_ = std::max(shelfHeight_, h);
        // An empty range is replaced, not merged; a minimum with its 0 would stretch the upload to
        // the top of the sheet. Otherwise rows 40 to 52 and 60 to 70 become 40 to 70.
        if (dirtyFirst_ == dirtyLast_) {
            dirtyFirst_ = g.y;
            dirtyLast_ = g.y + g.height;
        } else {
            dirtyFirst_ = std::min(dirtyFirst_, g.y);
            dirtyLast_ = std::max(dirtyLast_, g.y + g.height);
        }
    }
    // The pointer survives later insertions, since unordered_map does not move its elements when
    // it rehashes; it ends with the next clear().
    return &*glyphs_.emplace(key, g).first->second;
}

TextBitmap FontSet::render(std::string_view text, int pixelSize, int style, float wrapWidth, TextAlign align) const {
    TextBitmap out;
    TextLayout lay = layout(text, pixelSize, style, wrapWidth);
    pixelSize = std::clamp(pixelSize, 1, 512);
    FT_Face face = impl_->face(style);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    out.lineCount = static_cast<int>(lay.lines.size());
    // An empty text still gives a bitmap at least one pixel wide.
    out.width = std::max(1, lay.width);
    out.height = std::max(1, lay.height);
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (size_t n = 0; n < lay.lines.size(); ++n) {
        const TextLayout::Line& l = lay.lines[n];
        // In a text 100 wide, a line of 60 shifts by 20 when centred and by 40 when set right.
        int shift = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (lay.width - l.width) / 2 : lay.width - l.width;
        int baseline = lay.ascender + static_cast<int>(n) * lay.lineHeight;
        for (const TextLayout::Glyph& gl : l.glyphs) {
            if (FT_Load_Char(face, gl.code, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned col = 0; col < bm.width; ++col) {
                    int x = shift + gl.x + g->bitmap_left + static_cast<int>(col);
                    int y = baseline - g->bitmap_top + static_cast<int>(r);
                    // Ink can reach past the measured box, for instance with a negative left
                    // bearing, so such pixels are cut.
                    if (x < 0 || y < 0 || x >= out.width || y >= out.height) continue;
                    uint8_t v = bm.buffer[r * bm.pitch + col];
                    uint8_t& dst = out.coverage[static_cast<size_t>(y) * out.width + x];
                    // The larger value wins where neighbouring glyphs overlap, so the empty part
                    // of one bitmap does not erase the other's ink.
                    dst = std::max(dst, v);
                }
        }
    }
    return out;
}

}  // namespace vk
