// Setting text: tab stops, wrapping and the measurement widgets use headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/media/font.h"
#include "widget_fixture.h"

namespace vk::test {
namespace {

std::shared_ptr<FontSet> fontsOrSkip() {
    auto f = FontSet::shared();
    if (!f && std::getenv("CI")) ADD_FAILURE() << "DejaVu Sans is missing (fonts-dejavu-core)";
    return f;
}

int advanceOf(const FontSet& f, const char* s, int px) { return f.layout(s, px, 0, 0).width; }

TEST(TextSetting, TabsMoveToTheNextStopAndDrawNothing) {
    auto fonts = fontsOrSkip();
    if (!fonts) GTEST_SKIP() << "no font";
    const int px = 20;
    const int step = advanceOf(*fonts, " ", px) * FontSet::kTabSpaces;
    ASSERT_GT(step, 0);
    struct Row {
        const char* text;
        int stopsBefore;  // the glyph after the tab starts this many steps in
    } rows[] = {
        {"\tB", 1},
        {"A\tB", 1},
        {"REACHED:\tB", 0},  // filled in below: the first stop beyond the label
        {"A\t\tB", 2},
    };
    for (auto& r : rows) {
        TextLayout lay = fonts->layout(r.text, px, 0, 0);
        ASSERT_EQ(lay.lines.size(), 1u) << r.text;
        const auto& glyphs = lay.lines[0].glyphs;
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(glyphs.back().code, U'B');
        for (auto& g : glyphs) EXPECT_NE(g.code, U'\t') << "a tab is not a glyph";
        int expected = r.stopsBefore * step;
        if (r.stopsBefore == 0) expected = (advanceOf(*fonts, "REACHED:", px) / step + 1) * step;
        EXPECT_EQ(glyphs.back().x, expected) << r.text;
        EXPECT_EQ(glyphs.back().x % step, 0) << r.text;
    }
    // A pen standing exactly on a stop moves a whole step.
    std::string spaces(FontSet::kTabSpaces, ' ');
    TextLayout exact = fonts->layout(spaces + "\tB", px, 0, 0);
    EXPECT_EQ(exact.lines[0].glyphs.back().x, 2 * step);
    // Each line has its own stops.
    TextLayout two = fonts->layout("AAAAAAAAAAAA\tB\n\tB", px, 0, 0);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[1].glyphs.back().x, step);
}

TEST(TextSetting, WrappingBreaksBetweenWordsAndDropsTheSpaceAtTheBreak) {
    auto fonts = fontsOrSkip();
    if (!fonts) GTEST_SKIP() << "no font";
    const int px = 20;
    int one = advanceOf(*fonts, "Velkira", px);
    TextLayout lay = fonts->layout("Velkira Velkira", px, 0, static_cast<float>(one + 5));
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].width, one);  // no trailing space
    EXPECT_EQ(lay.lines[1].glyphs.front().x, 0);
    EXPECT_EQ(lay.height, lay.lineHeight + lay.ascender + lay.descender);
    // A word longer than the width stays whole on its own line.
    TextLayout longWord = fonts->layout("Velkira", px, 0, 10);
    EXPECT_EQ(longWord.lines.size(), 1u);
    // A tab can be where a line breaks.
    TextLayout tabbed = fonts->layout("Velkira\tVelkira", px, 0, static_cast<float>(one + 5));
    ASSERT_EQ(tabbed.lines.size(), 2u);
    EXPECT_EQ(tabbed.lines[1].glyphs.front().x, 0);
    // The rendered bitmap has the layout's size.
    TextBitmap bm = fonts->render("A\tB\nC", px, 0, 0, TextAlign::Left);
    TextLayout lb = fonts->layout("A\tB\nC", px, 0, 0);
    EXPECT_EQ(bm.width, lb.width);
    EXPECT_EQ(bm.height, lb.height);
    EXPECT_EQ(bm.lineCount, 2);
}

TEST(TextSetting, PreferredSizeOfALabelIsItsSetTextInCanvasUnits) {
    auto fonts = fontsOrSkip();
    if (!fonts) GTEST_SKIP() << "no font";
    WidgetWorld w;
    Canvas& c = w.canvas("c");
    c.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    c.referenceResolution = {400, 300};  // 2 pixels per unit
    Text& label = w.widget<Text>("label", c.gameObject(), {100, 100}, {60, 20});
    label.fontSize = 10;
    label.text = "Sound Store is currently under-development.";
    TextLayout unwrapped = fonts->layout(label.text, 20, 0, 0);
    EXPECT_FLOAT_EQ(label.preferredWidth(), unwrapped.width / 2.0f);
    TextLayout wrapped = fonts->layout(label.text, 20, 0, 120);
    ASSERT_GT(wrapped.lines.size(), 2u);
    EXPECT_FLOAT_EQ(label.preferredHeight(), wrapped.height / 2.0f);
    // Wider rectangle, fewer lines.
    label.rectTransform().sizeDelta = {1000, 20};
    EXPECT_FLOAT_EQ(label.preferredHeight(), unwrapped.height / 2.0f);
    label.text = "";
    EXPECT_EQ(label.preferredWidth(), 0.0f);
}

}  // namespace
}  // namespace vk::test

namespace vk::test {

TEST(GlyphAtlas, AChangingReadOutRasterisesOnlyGlyphsNotShownBefore) {
    auto fonts = FontSet::shared();
    ASSERT_TRUE(fonts);
    GlyphAtlas atlas(fonts);
    auto show = [&](const std::string& text) {
        for (char32_t c : decodeUtf8(text)) atlas.glyph(1, 40, c);
    };
    show("SPEED 118 km/h");
    int64_t first = atlas.rasterised();
    EXPECT_EQ(first, 11);  // distinct characters, the blank included
    auto rows = atlas.takeDirtyRows();
    EXPECT_LT(rows.first, rows.second);
    show("SPEED 119 km/h");
    EXPECT_EQ(atlas.rasterised(), first + 1);  // only the new 9
    atlas.takeDirtyRows();
    show("SPEED 191 km/h");
    EXPECT_EQ(atlas.rasterised(), first + 1);
    rows = atlas.takeDirtyRows();
    EXPECT_EQ(rows.first, rows.second) << "nothing new to upload";
    const GlyphAtlas::Glyph* s = atlas.glyph(1, 40, U'S');
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->width, 10);
    EXPECT_GE(s->x, GlyphAtlas::kWhite);  // clear of the white block
    EXPECT_EQ(atlas.glyph(1, 40, U' ')->width, 0);  // blanks take no room

    // A sheet too small for what is shown starts afresh instead of failing.
    GlyphAtlas small(fonts, 64);
    uint64_t generation = small.generation();
    for (char32_t c = U'A'; c <= U'Z'; ++c) ASSERT_NE(small.glyph(0, 30, c), nullptr);
    EXPECT_GT(small.generation(), generation);
}

TEST(TextSetting, ARunawayTextIsCutAtTheCharacterBound) {
    auto fonts = FontSet::shared();
    ASSERT_TRUE(fonts);
    std::string feed;
    for (int i = 0; i < 40000; ++i) feed += "word ";
    TextLayout lay = fonts->layout(feed, 14, 0, 600);
    size_t glyphs = 0;
    for (auto& line : lay.lines) glyphs += line.glyphs.size();
    EXPECT_LE(glyphs, FontSet::kMaxCharacters);
    EXPECT_GT(glyphs, FontSet::kMaxCharacters / 2);
}

}  // namespace vk::test
