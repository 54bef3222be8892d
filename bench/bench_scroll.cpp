// A scrolled list of 200 rows (a button with a name and a value each, laid
// out by a vertical group in a clipped scroll view) dragged a little every
// frame, headless: what the widget layout, the list's layout groups and the
// draw list cost per frame while scrolling. The goal is 1 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/world.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/ui.h"
#include "platform/media/ui_layout.h"
#include "platform/media/ui_scroll.h"

using namespace vk;

namespace {

// The constructor builds the whole scene and runs its first frame, so neither is timed. The three
// pointers are borrowed from what the world holds, so they are good only while this object lives.
struct ScrolledList {
    World world;
    UiSystem* ui = nullptr;
    Input* input = nullptr;
    ScrollRect* scroll = nullptr;

    explicit ScrolledList(int rows) {
        installInput(world);
        ui = &installUi(world);
        input = &world.require<Input>();
        // The screen matches the canvas's reference resolution below, so the canvas scale is 1 and
        // a finger move of 3 px is 3 canvas units.
        ui->setScreenSize({1280, 720});
        auto& canvasObj = world.create("menu");
        auto& canvas = canvasObj.addComponent<Canvas>();
        canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        canvas.referenceResolution = {1280, 720};
        auto& view = world.create("downloads", &canvasObj.transform());
        auto& vr = view.addComponent<RectTransform>();
        vr.sizeDelta = {600, 560};
        view.addComponent<UiImage>().color = {0.06f, 0.09f, 0.13f, 1};
        view.addComponent<RectMask2D>();
        scroll = &view.addComponent<ScrollRect>();
        scroll->horizontal = false;
        auto& content = world.create("content", &view.transform());
        auto& cr = content.addComponent<RectTransform>();
        // The anchors span the top edge of the view, so with a zero sizeDelta the content is as
        // wide as the view, 600. The pivot at y = 1 holds its top in place, and added height grows
        // downwards.
        cr.anchorMin = {0, 1};
        cr.anchorMax = {1, 1};
        cr.pivot = {0.5f, 1};
        cr.sizeDelta = {0, 0};
        auto& list = content.addComponent<VerticalLayoutGroup>();
        list.padding = {12, 12, 12, 12};
        list.spacing = 8;
        list.childControlWidth = list.childControlHeight = true;
        list.childForceExpandHeight = false;
        // The fitter takes the height from the rows, replacing the zero above. By the figures set
        // here, 200 rows of 64, 199 gaps of 8 and 24 of padding make 14416, against a view 560
        // high.
        content.addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
        for (int i = 0; i < rows; ++i) {
            auto& row = world.create("row", &content.transform());
            row.addComponent<RectTransform>();
            row.addComponent<UiImage>().color = {0.16f, 0.22f, 0.28f, 1};
            row.addComponent<Button>();
            row.addComponent<LayoutElement>().preferredHeight = 64;
            auto& h = row.addComponent<HorizontalLayoutGroup>();
            h.padding = {16, 16, 8, 8};
            h.childControlWidth = h.childControlHeight = true;
            for (int k = 0; k < 2; ++k) {
                auto& label = world.create("label", &row.transform());
                label.addComponent<RectTransform>();
                auto& t = label.addComponent<Text>();
                // Row i = 0 reads "Station 1" and "12.5 MB". The sizes climb to "51.5 MB" at i =
                // 39 and start again at i = 40.
                t.text = k == 0 ? "Station " + std::to_string(i + 1) : std::to_string(12 + i % 40) + ".5 MB";
                t.fontSize = 24;
            }
        }
        scroll->content = Ref<RectTransform>(&cr);
        world.step();
    }
};

void BM_ScrolledListFrame(benchmark::State& state) {
    ScrolledList s(static_cast<int>(state.range(0)));
    // A finger down on the list, moving 3 px a frame, turning at the ends.
    Vec2 p{640, 200};
    float dir = 3;
    s.input->beginTouch(0, p);
    // The press gets an untimed frame of its own, so each timed frame is a move of a finger
    // already down.
    s.world.step();
    int frames = 0;
    for (auto _ : state) {
        // The turn comes before the move: y climbs from 200 to 1097 on frame 299, frame 300
        // already steps back to 1094, and frame 599 reaches 197. After that it swings between 197
        // and 1097, however many iterations run.
        if (++frames % 300 == 0) dir = -dir;
        p.y += dir;
        s.input->moveTouch(0, p);
        s.world.step();
    }
    // This is the list as the last frame left it, not an average. The two counters below are
    // totals that kAvgIterations divides by the iteration count.
    state.counters["drawn items"] = static_cast<double>(s.ui->drawList().size());
    state.counters["layouts per frame"] =
        benchmark::Counter(static_cast<double>(s.ui->layoutCount()), benchmark::Counter::kAvgIterations);
    state.counters["group layouts per frame"] =
        benchmark::Counter(static_cast<double>(s.ui->groupLayoutCount()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrolledListFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
