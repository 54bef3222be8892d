// Scroll views: drags, flings and the ends over frames, taps on rows,
// scroll bars, the wheel, clipping to the viewport.
#include <gtest/gtest.h>

#include "platform/media/ui_layout.h"
#include "platform/media/ui_scroll.h"
#include "widget_fixture.h"

namespace vk::test {
namespace {

// A list of 20 rows of 50 in a 300 x 400 view at the screen's centre: the
// content is 1000 tall and hangs from the view's top edge.
struct ListWorld : WidgetWorld {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Button*> rows;
    std::vector<int> clicks = std::vector<int>(20, 0);
    float beforeRelease = 0;

    ListWorld() {
        Canvas& c = canvas("c");
        UiImage& view = widget("list", c.gameObject(), {400, 300}, {300, 400});
        view.color = {0.1f, 0.1f, 0.1f, 1};
        view.gameObject().addComponent<RectMask2D>();
        scroll = &view.gameObject().addComponent<ScrollRect>();
        scroll->horizontal = false;
        auto& cg = world.create("content", &view.transform());
        content = &cg.addComponent<RectTransform>();
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 0};
        content->setAnchoredPosition({0, 0});
        auto& list = cg.addComponent<VerticalLayoutGroup>();
        list.childControlWidth = list.childControlHeight = true;
        list.childForceExpandHeight = false;
        cg.addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
        for (int i = 0; i < 20; ++i) {
            auto& row = world.create("row" + std::to_string(i), &cg.transform());
            row.addComponent<RectTransform>();
            row.addComponent<UiImage>();
            row.addComponent<LayoutElement>().preferredHeight = 50;
            auto& b = row.addComponent<Button>();
            b.onClick.subscribe([this, i] { ++clicks[static_cast<size_t>(i)]; });
            rows.push_back(&b);
        }
        scroll->content = Ref<RectTransform>(content);
        world.step();
    }
    float y() const { return content->anchoredPosition().y; }
    // A touch drag: down, then moves of `step` a frame, then up (optionally held still first).
    void drag(Vec2 from, Vec2 step, int frames, int holdFrames = 0) {
        input.beginTouch(0, from);
        world.step();
        Vec2 p = from;
        for (int i = 0; i < frames; ++i) {
            p = p + step;
            input.moveTouch(0, p);
            world.step();
        }
        for (int i = 0; i < holdFrames; ++i) world.step();
        beforeRelease = y();
        input.endTouch(0, p);
        world.step();
    }
    void tap(Vec2 at) { drag(at, {}, 0); }
};

TEST(ScrollView, ATapOnARowClicksItAndADragScrollsInsteadOfClicking) {
    ListWorld w;
    // Row 0's centre is 25 below the view's top edge (500).
    w.tap({400, 475});
    EXPECT_EQ(w.clicks[0], 1);
    EXPECT_FLOAT_EQ(w.y(), 0);
    // Small wobble below the threshold still clicks.
    w.drag({400, 425}, {0, 2}, 3);
    EXPECT_EQ(w.clicks[1], 1);
    // A drag upward from row 2 scrolls the content up and clicks nothing.
    w.drag({400, 375}, {0, 20}, 10, 5);
    EXPECT_EQ(w.clicks[2], 0);
    EXPECT_NEAR(w.beforeRelease, 200, 0.01f) << "the content follows the finger exactly";
    EXPECT_FALSE(w.rows[2]->pressedNow()) << "the row let go when the drag began";
    // Once it has settled, row 4 (not row 0) is under the top of the view.
    w.scroll->stopMovement();
    w.tap({400, 475});
    EXPECT_EQ(w.clicks[4], 1);
}

TEST(ScrollView, AFlingCoastsAndSlowsAndTheEndsSpringBack) {
    ListWorld w;
    // A fling upward: 10 px a frame for 5 frames, released while moving.
    w.drag({400, 250}, {0, 10}, 5);
    EXPECT_NEAR(w.beforeRelease, 50, 0.01f);
    float released = w.y();
    float v0 = w.scroll->velocity().y;
    EXPECT_GT(v0, 200) << "the fling's speed is kept";
    std::vector<float> positions;
    for (int i = 0; i < 120; ++i) {
        w.world.step();
        positions.push_back(w.y());
    }
    EXPECT_GT(positions[0], released);
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1] - 1e-3f) << i;
    EXPECT_LT(w.scroll->velocity().y, v0 * 0.2f) << "two seconds later it has nearly stopped";
    EXPECT_GT(w.y(), released + 100) << "it coasted on";
    EXPECT_LT(w.y(), 600) << "short of the end (content 1000, view 400)";
    // A hard fling past the end comes back to it.
    w.drag({400, 150}, {0, 40}, 5);
    w.world.runFrames(240);
    EXPECT_NEAR(w.y(), 600, 0.5f);

    // Pulled 200 past the top end, the content moves less than the finger and springs back.
    ListWorld top;
    top.input.beginTouch(0, {400, 300});
    top.world.step();
    struct Row {
        float pull;
        float shownMax;
    } rows[] = {{50, 50}, {100, 100}, {200, 200}};
    float last = 0;
    for (auto& r : rows) {
        top.input.moveTouch(0, {400, 300 - r.pull});
        top.world.step();
        float shown = -top.y();
        EXPECT_GT(shown, last) << r.pull;
        EXPECT_LT(shown, r.shownMax) << "rubber band at " << r.pull;
        last = shown;
    }
    EXPECT_NEAR(top.scroll->overshoot().y, -top.y(), 0.01f);
    top.input.endTouch(0);
    top.world.step();
    top.world.runFrames(60);
    EXPECT_NEAR(top.y(), 0, 0.5f) << "back at the top within a second";
    EXPECT_EQ(top.scroll->velocity(), (Vec2{}));

    // Clamped: never past the end.
    ListWorld clamped;
    clamped.scroll->movementType = ScrollMovement::Clamped;
    clamped.drag({400, 300}, {0, -40}, 5);
    EXPECT_FLOAT_EQ(clamped.y(), 0);
    clamped.drag({400, 100}, {0, 100}, 8, 2);
    EXPECT_FLOAT_EQ(clamped.y(), 600);
}

TEST(ScrollView, TheScrollBarFollowsTheListAndMovesIt) {
    ListWorld w;
    Canvas& c = *w.world.find("c")->getComponent<Canvas>();
    UiImage& track = w.widget("bar", c.gameObject(), {560, 300}, {20, 400});
    auto& bar = track.gameObject().addComponent<Scrollbar>();
    bar.direction = ScrollbarDirection::BottomToTop;
    auto& handle = w.rect("handle", track.gameObject(), {0, 0}, {0, 0});
    handle.gameObject().addComponent<UiImage>();
    bar.handleRect = Ref<RectTransform>(&handle);
    w.scroll->verticalScrollbar = Ref<Scrollbar>(&bar);
    w.scroll->setEnabled(false);
    w.scroll->setEnabled(true);  // binds the bar
    w.world.step();
    EXPECT_NEAR(bar.size(), 0.4f, 1e-4f);
    EXPECT_NEAR(bar.value(), 1, 1e-4f) << "at the top";
    EXPECT_NEAR(w.scroll->verticalNormalizedPosition(), 1, 1e-4f);
    Rect h = handle.screenRect();
    EXPECT_NEAR(h.y + h.height, 500, 0.01f);
    EXPECT_NEAR(h.height, 160, 0.01f);

    w.scroll->setVerticalNormalizedPosition(0);
    EXPECT_NEAR(w.y(), 600, 0.01f);
    EXPECT_NEAR(bar.value(), 0, 1e-4f);
    // Dragging the handle (now at the bottom) up to the middle.
    w.world.step();
    w.drag({560, 180}, {0, 12}, 10, 2);
    EXPECT_NEAR(bar.value(), 0.5f, 0.01f);
    EXPECT_NEAR(w.y(), 300, 6);
    // A tap on the track above the handle pages toward it.
    float before = bar.value();
    w.tap({560, 495});
    EXPECT_NEAR(bar.value(), before + 0.4f, 0.01f);
}

TEST(ScrollView, TheWheelScrollsTheViewUnderThePointer) {
    ListWorld w;
    w.input.moveMouse({400, 300});
    w.input.scrollWheel(-2);  // turned toward the player: further down the list
    w.world.step();
    EXPECT_FLOAT_EQ(w.y(), 60);
    w.input.scrollWheel(5);
    w.world.step();
    EXPECT_LT(w.y(), -80) << "elastic: 90 past the top (less the frame's spring back), then back";
    w.world.runFrames(60);
    EXPECT_NEAR(w.y(), 0, 0.5f);
    w.input.moveMouse({50, 50});  // outside the view
    w.input.scrollWheel(-2);
    w.world.step();
    EXPECT_NEAR(w.y(), 0, 0.5f);
}

TEST(ScrollView, RowsOutsideTheViewportAreNeitherDrawnNorHit) {
    ListWorld w;
    w.ui.forceUpdateCanvases();
    int rowsDrawn = 0;
    for (const UiDrawItem& item : w.ui.drawList()) {
        const Graphic* g = item.graphic.get();
        if (!g || g->gameObject().name().rfind("row", 0) != 0) continue;
        ++rowsDrawn;
        ASSERT_TRUE(item.clip.has_value());
        EXPECT_EQ(*item.clip, (Rect{250, 100, 300, 400}));
    }
    EXPECT_EQ(rowsDrawn, 8) << "rows 0-7 show in a 400 view of 50 rows";
    // Row 8 lies just below the view: a tap there reaches nothing of the list.
    w.tap({400, 75});
    for (int n : w.clicks) EXPECT_EQ(n, 0);
    // Under a scaled parent the clip follows the scaled view.
    w.world.find("list")->transform().setLocalScale({0.5f, 0.5f, 1});
    w.ui.forceUpdateCanvases();
    for (const UiDrawItem& item : w.ui.drawList())
        if (item.clip) {
            EXPECT_EQ(*item.clip, (Rect{325, 200, 150, 200}));
        }
}

}  // namespace
}  // namespace vk::test
