// Layout groups and size fitters: grids, rows, shares of room, nesting.
#include <gtest/gtest.h>

#include "platform/core/loader.h"
#include "platform/media/font.h"
#include "platform/media/ui_layout.h"
#include "widget_fixture.h"

namespace vk::test {
namespace {

// Compares a laid-out rectangle on screen with the wanted one, allowing a hundredth of a unit for
// float error. Rectangles are given by their lower left corner with y pointing up, so callers
// subtract the height from a top edge.
void expectRect(const RectTransform& r, Rect want, const std::string& what) {
    Rect got = r.screenRect();
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

// A panel from the canvas's top-left corner, `size` large, pivot at its top.
RectTransform& topPanel(WidgetWorld& w, Canvas& c, Vec2 size) {
    auto& r = w.rect("content", c.gameObject(), {0, 0}, size);
    // Both anchors meet in one point, so sizeDelta is the size itself. With the pivot in the same
    // corner, a panel that grows extends right and down while its top left stays put.
    r.anchorMin = r.anchorMax = {0, 1};
    r.pivot = {0, 1};
    // Set after the anchors and the pivot, because the position is measured from the one to the
    // other.
    r.setAnchoredPosition({0, 0});
    return r;
}

TEST(Layout, ATwoColumnGridPlacesCellsRowByRowAndTheFitterGrowsItsContent) {
    WidgetWorld w;
    Canvas& c = w.canvas("c");
    RectTransform& content = topPanel(w, c, {660, 50});
    auto& grid = content.gameObject().addComponent<GridLayoutGroup>();
    grid.cellSize = {300, 120};
    grid.spacing = {20, 16};
    // Left, right, top, bottom. The width of 660 fits exactly: 10 + 300 + 20 + 300 + 30.
    grid.padding = {10, 30, 10, 10};
    grid.constraint = GridConstraint::FixedColumnCount;
    grid.constraintCount = 2;
    content.gameObject().addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    // The 5 by 5 size is a decoy that the grid must replace with cellSize.
    for (int i = 0; i < 5; ++i) cells.push_back(&w.rect("cell" + std::to_string(i), content.gameObject(), {0, 0}, {5, 5}));
    w.ui.forceUpdateCanvases();

    // Five cells in two columns need three rows: 20 of padding, 360 of cells and 32 of spacing
    // make 412, so the fitter must replace the initial 50.
    EXPECT_FLOAT_EQ(content.size().y, 10 + 10 + 3 * 120 + 2 * 16);
    EXPECT_EQ(grid.rows(), 3);
    const float top = 600;  // the content hangs from the screen's top edge
    struct Row {
        int cell;
        // Rows are 120 + 16 = 136 apart, which gives the offsets 10, 146 and 282. The second
        // column starts at 10 + 300 + 20 = 330.
        float x, yTop;
    } rows[] = {{0, 10, top - 10}, {1, 330, top - 10}, {2, 10, top - 146}, {3, 330, top - 146}, {4, 10, top - 282}};
    for (auto& r : rows) expectRect(*cells[r.cell], {r.x, r.yTop - 120, 300, 120}, "cell " + std::to_string(r.cell));

    // Flexible columns follow the width; a centred block of fewer cells than fit.
    grid.constraint = GridConstraint::Flexible;
    grid.childAlignment = TextAnchor::UpperCenter;
    // The padding leaves 960. Three columns take 940 and a fourth would need 1260, so three it is,
    // although constraintCount still says 2.
    content.sizeDelta.x = 1000;  // room for three columns inside the padding
    w.ui.forceUpdateCanvases();
    EXPECT_EQ(grid.columns(), 3);
    float block = 3 * 300 + 2 * 20;
    // Half of the 20 left over goes before the block, so the first cell starts at 10 + 10 = 20.
    float left = 10 + (1000 - 40 - block) * 0.5f;
    expectRect(*cells[0], {left, top - 130, 300, 120}, "centred first cell");
    expectRect(*cells[3], {left, top - 266, 300, 120}, "second row");
    // A hidden cell leaves no gap.
    cells[1]->gameObject().setActive(false);
    w.ui.forceUpdateCanvases();
    // Cell 2 now takes the second column of the first row, one cell and one gap (320) from the
    // left.
    expectRect(*cells[2], {left + 320, top - 130, 300, 120}, "moved up into the gap");
}

TEST(Layout, AVerticalListOfRowsFromATemplateTakesEachRowsPreferredHeight) {
    auto fonts = FontSet::shared();
    // The row heights come from measured text, so nothing can be checked without a font.
    if (!fonts) GTEST_SKIP() << "no font";
    WidgetWorld w;
    Canvas& c = w.canvas("c");
    RectTransform& content = topPanel(w, c, {400, 10});
    auto& list = content.gameObject().addComponent<VerticalLayoutGroup>();
    list.padding = {8, 8, 4, 4};
    list.spacing = 6;
    list.childControlWidth = list.childControlHeight = true;
    list.childForceExpandHeight = false;
    content.gameObject().addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;

    // The row template: a label that wraps, at least 30 tall.
    GameObject& prototype = w.world.create("row template");
    // The template stays inactive and outside the canvas. The copies are put into the list and
    // then switched on one by one below.
    prototype.setActive(false);
    auto& pr = prototype.addComponent<RectTransform>();
    pr.sizeDelta = {100, 20};
    prototype.addComponent<Text>().fontSize = 16;
    prototype.addComponent<LayoutElement>().minHeight = 30;
    const char* texts[] = {"CHURCHGATE", "A long description that has to wrap over more than one line in the list row",
                           "DADAR"};
    std::vector<Text*> rows;
    for (const char* t : texts) {
        GameObject& row = w.world.instantiate(prototype);
        row.transform().setParent(&content.transform(), false);
        row.setActive(true);
        rows.push_back(row.getComponent<Text>());
        rows.back()->text = t;
    }
    w.ui.forceUpdateCanvases();
    float heights[3];
    // y is the top edge expected for the next row. It starts under the top padding, at 596, and
    // drops by the row's height and the spacing of 6 each time.
    float y = 600 - 4;
    for (int i = 0; i < 3; ++i) {
        RectTransform& r = rows[i]->rectTransform();
        EXPECT_FLOAT_EQ(r.size().x, 384) << "rows fill the width inside the padding";
        heights[i] = r.size().y;
        EXPECT_NEAR(r.screenRect().y + heights[i], y, 0.01f) << "row " << i;
        y -= heights[i] + 6;
    }
    EXPECT_FLOAT_EQ(heights[0], 30);
    // The height of wrapped text depends on its width, so a row must have its final 384 (400 less
    // 16 of padding) before its height is asked for.
    EXPECT_FLOAT_EQ(heights[1], rows[1]->preferredSize(384).y);
    EXPECT_GT(heights[1], 30) << "the wrapped text is taller than the minimum";
    EXPECT_FLOAT_EQ(content.size().y, 4 + 4 + heights[0] + heights[1] + heights[2] + 2 * 6);

    // A changed text is laid out again at the next frame (layout only runs when its inputs change).
    w.world.step();
    float before = content.size().y;
    rows[0]->setText(texts[1]);
    w.world.step();
    // Row 0 now has the same text and width as row 1, hence the same height, and the content grows
    // by just that difference.
    EXPECT_FLOAT_EQ(content.size().y, before - heights[0] + heights[1]);
}

TEST(Layout, AHorizontalGroupSharesRoomByFlexibleWeightsAndShrinksTowardMinimums) {
    WidgetWorld w;
    Canvas& c = w.canvas("c");
    RectTransform& bar = topPanel(w, c, {0, 60});
    auto& h = bar.gameObject().addComponent<HorizontalLayoutGroup>();
    h.spacing = 10;
    h.childControlWidth = true;
    h.childForceExpandWidth = false;
    h.childControlHeight = true;
    // Adds a child with the given minimum, preferred and flexible widths. Its own size of 1 by 1
    // must not show in the result.
    auto add = [&](const std::string& name, float min, float pref, float flex) -> RectTransform& {
        auto& r = w.rect(name, bar.gameObject(), {0, 0}, {1, 1});
        auto& e = r.gameObject().addComponent<LayoutElement>();
        e.minWidth = min;
        e.preferredWidth = pref;
        e.flexibleWidth = flex;
        return r;
    };
    RectTransform& a = add("a", 50, 100, 1);
    RectTransform& b = add("b", 50, 100, 2);
    RectTransform& fixed = add("fixed", 80, 80, 0);
    // Two gaps of 10 come off the width first. At 390 that leaves 370 for a preferred total of
    // 280, and the 90 over is split 30 and 60. At 250 it leaves 230, halfway from the minimum
    // total of 180 to 280, so a and b get 75 while fixed, whose minimum equals its preferred
    // width, keeps 80.
    struct Row {
        float width;
        float a, b, fixed;
    } rows[] = {
        {390, 130, 160, 80},  // 90 beyond the preferred 300: shared 1:2
        {300, 100, 100, 80},  // exactly preferred
        {250, 75, 75, 80},    // halfway between minimum (200) and preferred
        {150, 50, 50, 80},    // below the minimum: minimums, overflowing
    };
    for (auto& r : rows) {
        // The same children are resized from row to row, so the results must not depend on the
        // sizes left by the layout before.
        bar.sizeDelta.x = r.width;
        w.ui.forceUpdateCanvases();
        EXPECT_FLOAT_EQ(a.size().x, r.a) << r.width;
        EXPECT_FLOAT_EQ(b.size().x, r.b) << r.width;
        EXPECT_FLOAT_EQ(fixed.size().x, r.fixed) << r.width;
        EXPECT_FLOAT_EQ(b.screenRect().x, r.a + 10) << r.width;
        EXPECT_FLOAT_EQ(a.size().y, 60) << "controlled height fills the bar";
    }
    // Without flexible room the row is aligned: right-aligned here.
    a.getComponent<LayoutElement>()->flexibleWidth = 0;
    b.getComponent<LayoutElement>()->flexibleWidth = 0;
    h.childAlignment = TextAnchor::MiddleRight;
    bar.sizeDelta.x = 400;
    w.ui.forceUpdateCanvases();
    // The children and gaps take 300 of 400. No child is flexible and forced expansion is off, so
    // the spare 100 all ends up on the left.
    EXPECT_FLOAT_EQ(a.screenRect().x, 100);
    EXPECT_FLOAT_EQ(fixed.screenRect().x + 80, 400);
}

// Sizes travel upwards: the icons tell the rows what they prefer, the rows tell the outer group,
// and the fitter applies the total to a panel that starts at 10 by 10.
TEST(Layout, NestedGroupsAskForWhatTheirChildrenAskFor) {
    WidgetWorld w;
    Canvas& c = w.canvas("c");
    RectTransform& outer = topPanel(w, c, {10, 10});
    auto& v = outer.gameObject().addComponent<VerticalLayoutGroup>();
    v.padding = {5, 5, 5, 5};
    v.spacing = 4;
    v.childControlWidth = v.childControlHeight = true;
    // Without this the spare width in the narrower first row could be shared out, and its icons
    // would no longer be 40 wide.
    v.childForceExpandWidth = v.childForceExpandHeight = false;
    auto& fit = outer.gameObject().addComponent<ContentSizeFitter>();
    fit.horizontalFit = fit.verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> icons;
    for (int row = 0; row < 2; ++row) {
        auto& r = w.rect("row" + std::to_string(row), outer.gameObject(), {0, 0}, {1, 1});
        auto& h = r.gameObject().addComponent<HorizontalLayoutGroup>();
        h.spacing = 2;
        h.childControlWidth = h.childControlHeight = true;
        h.childForceExpandWidth = h.childForceExpandHeight = false;
        // The second row has four icons against three, so the two rows ask for different widths
        // and the wider one must win. It also makes icons[4] the second icon of that row.
        for (int k = 0; k < 3 + row; ++k) {
            auto& icon = w.rect("icon", r.gameObject(), {0, 0}, {1, 1});
            auto& e = icon.gameObject().addComponent<LayoutElement>();
            e.preferredWidth = 40;
            e.preferredHeight = 30 + 10 * row;
            icons.push_back(&icon);
        }
    }
    w.ui.forceUpdateCanvases();
    // Rows: 3 × 40 + 2 × 2 = 124 and 4 × 40 + 3 × 2 = 166 wide; 30 and 40 tall.
    EXPECT_FLOAT_EQ(outer.size().x, 5 + 166 + 5);
    EXPECT_FLOAT_EQ(outer.size().y, 5 + 30 + 4 + 40 + 5);
    expectRect(*icons[0], {5, 600 - 5 - 30, 40, 30}, "first icon");
    // One icon and one gap to the right is 42. From the top come the padding of 5, the first row
    // of 30, the gap of 4 and the icon's own height of 40.
    expectRect(*icons[4], {5 + 42, 600 - 5 - 30 - 4 - 40, 40, 40}, "second icon of the second row");
}

TEST(Layout, GroupsComeFromData) {
    World world;
    // In scene data the enums are written by name, and the offsets and vectors as arrays in the
    // order of their fields.
    auto roots = Loader::readScene(world, R"({"format":"velkira-scene","version":1,"objects":[
        {"name":"grid","components":[{"type":"RectTransform"},{"type":"GridLayoutGroup","fields":{
          "padding":[1,2,3,4],"cellSize":[200,80],"spacing":[8,8],"constraint":"FixedColumnCount",
          "constraintCount":2,"childAlignment":"UpperCenter"}},
          {"type":"ContentSizeFitter","fields":{"verticalFit":"PreferredSize"}},
          {"type":"LayoutElement","fields":{"ignoreLayout":true,"minHeight":48}}]}]})",
                                   "grid.json");
    auto* g = roots[0]->getComponent<GridLayoutGroup>();
    EXPECT_EQ(g->padding, (RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(g->cellSize, (Vec2{200, 80}));
    EXPECT_EQ(g->constraint, GridConstraint::FixedColumnCount);
    EXPECT_EQ(g->childAlignment, TextAnchor::UpperCenter);
    EXPECT_EQ(roots[0]->getComponent<ContentSizeFitter>()->verticalFit, FitMode::PreferredSize);
    EXPECT_TRUE(roots[0]->getComponent<LayoutElement>()->ignoreLayout);
    // An offset needs all four numbers. Two are refused with a LoadError instead of being filled
    // up.
    EXPECT_THROW(Loader::readScene(world, R"({"format":"velkira-scene","version":1,"objects":[
        {"name":"g","components":[{"type":"GridLayoutGroup","fields":{"padding":[1,2]}}]}]})",
                                   "bad.json"),
                 LoadError);
}

}  // namespace
}  // namespace vk::test
