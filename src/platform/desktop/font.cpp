/*
 * Turns UTF-8 text into a coverage bitmap with FreeType, using up to four DejaVu faces. Rendering
 * decodes the text to code points, breaks them into lines by summed advances, sizes the bitmap
 * from the widest line and the face metrics, then draws glyph by glyph. The faces are shared
 * state: measuring and rendering both set a face's pixel size before reading its metrics, even
 * though the methods are const. Calls on one font set must therefore not overlap between threads.
 */
#include "platform/desktop/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace vk {

// A malformed sequence yields U+FFFD and skips just one byte, so decoding picks up again at the
// very next byte.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the number of continuation bytes: 110 means 1, 1110 means
        // 2, 11110 means 3. A stray continuation byte gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload. For C3 A9, C3 & 1F is 3, and (3 << 6) | 29 hex
        // is E9, the letter é.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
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
    // Faces go before the library, because FT_Done_FreeType also frees the faces still open and
    // would leave these pointers dangling.
    ~Impl() {
        for (FT_Face f : faces)
            if (f) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }
    FT_Face face(int style) const {
        // The constructor throws without face 0, so this fallback always has a face to return.
        FT_Face f = faces[style & 3];
        return f ? f : faces[0];
    }
};

std::filesystem::path FontSet::defaultFolder() {
    if (const char* d = std::getenv("VELKIRA_FONT_DIR"); d && *d) return d;
    return VELKIRA_DEFAULT_FONT_DIR;
}

FontSet::FontSet(std::filesystem::path folder) : impl_(std::make_unique<Impl>()) {
    if (folder.empty()) folder = defaultFolder();
    if (FT_Init_FreeType(&impl_->library) != 0) throw FontError("FreeType could not start");
    // The order matches the style bits: bit 0 is bold, bit 1 is oblique.
    const char* names[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf"};
    for (int i = 0; i < 4; ++i) {
        std::filesystem::path file = folder / names[i];
        if (FT_New_Face(impl_->library, file.c_str(), 0, &impl_->faces[i]) != 0) {
            impl_->faces[i] = nullptr;
            if (i == 0)
                throw FontError("the font " + file.string() +
                                " is missing or unreadable; install it with: sudo apt-get install fonts-dejavu-core");
        }
    }
}

// Defined here, where Impl is complete, as its unique_ptr needs to delete it.
FontSet::~FontSet() = default;

int FontSet::lineHeight(int pixelSize) const {
    FT_Face f = impl_->face(0);
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(1, pixelSize)));
    // FreeType metrics are in 1/64 pixel, hence the shift by 6.
    return static_cast<int>(f->size->metrics.height >> 6);
}

TextBitmap FontSet::render(std::string_view text, int pixelSize, int style, float wrapWidth, TextAlign align) const {
    TextBitmap out;
    pixelSize = std::clamp(pixelSize, 1, 512);
    FT_Face face = impl_->face(style);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    std::u32string chars = decodeUtf8(text);

    // Each load overwrites the face's single glyph slot. A character that fails to load takes no
    // width.
    auto advance = [&](char32_t c) -> int {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) return 0;
        return static_cast<int>(face->glyph->advance.x >> 6);
    };
    // Line breaking: at '\n' always, between words when a line would pass wrapWidth.
    std::vector<std::u32string> lines;
    std::u32string line;
    int lineWidth = 0;
    size_t i = 0;
    // The extra pass at i == size pushes the last line, so empty text still gives one empty line.
    while (i <= chars.size()) {
        if (i == chars.size() || chars[i] == U'\n') {
            lines.push_back(line);
            line.clear();
            lineWidth = 0;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < chars.size() && chars[end] != U' ' && chars[end] != U'\n') ++end;
        if (end < chars.size() && chars[end] == U' ') ++end;  // the word keeps its space
        std::u32string word = chars.substr(i, end - i);
        int w = 0;
        for (char32_t c : word) w += advance(c);
        // A break needs something on the line already, so a word wider than wrapWidth stays whole
        // on its own line. With wrapWidth 100, lineWidth 70 and w 40, the word moves down; a
        // wrapWidth of 0 turns wrapping off.
        if (wrapWidth > 0 && lineWidth > 0 && lineWidth + w > wrapWidth) {
            while (!line.empty() && line.back() == U' ') line.pop_back();
            lines.push_back(line);
            line.clear();
            lineWidth = 0;
        }
        line += word;
        lineWidth += w;
        i = end;
    }

    int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // The descender is negative below the baseline. The shift rounds down before the negation, so
    // -250 becomes -4 and then 4 whole pixels.
    int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    int lh = std::max(1, static_cast<int>(face->size->metrics.height >> 6));
    std::vector<int> widths;
    int maxWidth = 0;
    for (auto& l : lines) {
        int w = 0;
        for (char32_t c : l) w += advance(c);
        widths.push_back(w);
        maxWidth = std::max(maxWidth, w);
    }
    out.lineCount = static_cast<int>(lines.size());
    out.width = std::max(1, maxWidth);
    // Three lines with lh 20, ascender 15 and descender 4 need 20 * 2 + 15 + 4 = 59 rows.
    out.height = std::max(1, lh * (out.lineCount - 1) + ascender + descender);
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (size_t n = 0; n < lines.size(); ++n) {
        int pen = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (maxWidth - widths[n]) / 2 : maxWidth - widths[n];
        int baseline = ascender + static_cast<int>(n) * lh;
        for (char32_t c : lines[n]) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned col = 0; col < bm.width; ++col) {
                    int x = pen + g->bitmap_left + static_cast<int>(col);
                    int y = baseline - g->bitmap_top + static_cast<int>(r);
                    // Glyphs can reach past their advance or the line's edges, for example with a
                    // negative bitmap_left; those pixels are cut off.
                    if (x < 0 || y < 0 || x >= out.width || y >= out.height) continue;
                    uint8_t v = bm.buffer[r * bm.pitch + col];
                    uint8_t& dst = out.coverage[static_cast<size_t>(y) * out.width + x];
                    // Keeping the larger value stops a glyph's empty pixels from erasing a
                    // neighbour it overlaps.
                    dst = std::max(dst, v);
                }
            pen += static_cast<int>(g->advance.x >> 6);
        }
    }
    return out;
}

}  // namespace vk
