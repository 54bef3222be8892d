// Interface frame figures: the head-up display with ten read-outs changing
// every frame, the store's grid of 100 cards, and the widget system's cost in
// a scene without a canvas; headless, and drawn by the OpenGL backend when a
// display is there (run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"

#if defined(VELKIRA_HAVE_DESKTOP)
#include "platform/desktop/desktop.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/system/device.h"
#include "platform/media/camera.h"
#endif

using namespace vk;

namespace {

GameObject& place(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 pos) {
    auto& g = w.create(name, &parent.transform());
    auto& r = g.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = anchor;
    r.sizeDelta = size;
    r.setAnchoredPosition(pos);
    return g;
}

Color panelColour() { return {0.063f, 0.094f, 0.125f, 0.75f}; }

// A head-up canvas of 34 widgets: four panels with two read-outs and a
// label each, seven cab buttons with captions, two levers (one with its
// notch read-out) and a message board; `texts` gets the ten texts that
// change while driving.
GameObject& buildHud(World& w, std::vector<Text*>& texts) {
    auto& canvasObj = w.create("hud");
    auto& canvas = canvasObj.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280, 720};
    for (int p = 0; p < 4; ++p) {  // 4 panels × (image + 2 read-outs + 1 label) = 16
        auto& panel = place(w, "panel", canvasObj, {0, 1}, {280, 110}, {20.0f + 300 * p, -20});
        panel.addComponent<UiImage>().color = panelColour();
        for (int k = 0; k < 2; ++k) {
            auto& t = place(w, "readout", panel, {0, 1}, {130, 60}, {10.0f + 135 * k, -10}).addComponent<Text>();
            t.fontSize = 40;
            t.fontStyle = FontStyle::Bold;
            t.text = "88";
            t.color = {0.96f, 0.96f, 0.94f, 1};
            texts.push_back(&t);
        }
        auto& l = place(w, "label", panel, {0, 0}, {260, 30}, {10, 5}).addComponent<Text>();
        l.text = "SPEED km/h";
        l.fontSize = 18;
        l.color = {0.72f, 0.75f, 0.78f, 1};
    }
    for (int b = 0; b < 7; ++b) {  // 7 buttons × (image + caption) = 14
        auto& btn = place(w, "button", canvasObj, {1, 0}, {96, 64}, {-20.0f - 104 * (b % 4), 20.0f + 72 * (b / 4)});
        btn.addComponent<UiImage>().color = {0.95f, 0.66f, 0, 1};
        btn.addComponent<Button>();
        auto& cap = place(w, "caption", btn, {0, 0}, {96, 64}, {0, 0}).addComponent<Text>();
        cap.text = "HORN";
        cap.fontSize = 18;
        cap.fontStyle = FontStyle::Bold;
        cap.alignment = TextAnchor::MiddleCenter;
        cap.color = {0.06f, 0.09f, 0.12f, 1};
    }
    auto& lever = place(w, "lever", canvasObj, {0, 0}, {60, 240}, {20, 20});  // 2 levers, one with a read-out
    lever.addComponent<UiImage>().color = panelColour();
    auto& notch = place(w, "notch", lever, {0, 1}, {60, 30}, {0, 0}).addComponent<Text>();
    notch.fontSize = 18;
    notch.alignment = TextAnchor::MiddleCenter;
    texts.push_back(&notch);
    auto& board = place(w, "board", canvasObj, {0.5f, 1}, {600, 50}, {0, -150});  // 1 + 1 message = 2
    board.addComponent<UiImage>().color = panelColour();
    auto& msg = place(w, "message", board, {0, 0}, {600, 50}, {0, 0}).addComponent<Text>();
    msg.text = "REACHED:\tDADAR";
    msg.fontSize = 28;
    msg.alignment = TextAnchor::MiddleCenter;
    texts.push_back(&msg);
    auto& brake = place(w, "brake", canvasObj, {0, 0}, {60, 240}, {90, 20});
    brake.addComponent<UiImage>().color = panelColour();
    return canvasObj;
}

// The store's grid: 100 cards of 5 widgets each (card, thumbnail, title,
// price, buy button with its caption), 10 to a row, most of them below the screen.
GameObject& buildStoreGrid(World& w) {
    auto& canvasObj = w.create("store");
    auto& canvas = canvasObj.addComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280, 720};
    auto& content = place(w, "content", canvasObj, {0, 1}, {1280, 3000}, {0, 0});
    for (int i = 0; i < 100; ++i) {
        auto& card = place(w, "card", content, {0, 1}, {220, 280},
                           {20.0f + 240 * (i % 5), -20.0f - 300 * (i / 5)});
        card.addComponent<UiImage>().color = {0.15f, 0.18f, 0.22f, 1};
        place(w, "thumb", card, {0, 1}, {200, 120}, {10, -10}).addComponent<UiImage>().color = {0.23f, 0.49f, 0.65f, 1};
        auto& title = place(w, "title", card, {0, 1}, {200, 40}, {10, -140}).addComponent<Text>();
        title.text = "Mumbai EMU " + std::to_string(i);
        title.fontSize = 20;
        auto& price = place(w, "price", card, {0, 1}, {200, 30}, {10, -185}).addComponent<Text>();
        price.text = i % 3 ? "FREE" : "INSTALLED";
        price.fontSize = 16;
        auto& buy = place(w, "buy", card, {0, 0}, {200, 50}, {10, 10});
        buy.addComponent<UiImage>().color = {0.95f, 0.66f, 0, 1};
        buy.addComponent<Button>();
        auto& cap = place(w, "caption", buy, {0, 0}, {200, 50}, {0, 0}).addComponent<Text>();
        cap.text = "GET";
        cap.alignment = TextAnchor::MiddleCenter;
    }
    return canvasObj;
}

void changeTexts(std::vector<Text*>& texts, int64_t n) {
    for (size_t i = 0; i < texts.size(); ++i) texts[i]->setText(std::to_string((n * 7 + static_cast<int64_t>(i) * 13) % 1000) + " km/h");
}

// The widget system's share of a frame in the route scene's size of world
// (10,000 objects) with no canvas at all.
void BM_UiFrameWithoutCanvas(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    installUi(world);
    for (int i = 0; i < 10000; ++i) world.create("part");
    world.step();
    for (auto _ : state) world.step();
}
BENCHMARK(BM_UiFrameWithoutCanvas)->Unit(benchmark::kMicrosecond);

// A headless frame of the head-up display while ten read-outs change.
void BM_HudFrameTenChangingTexts(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    UiSystem& ui = installUi(world);
    ui.setScreenSize({1280, 720});
    std::vector<Text*> texts;
    buildHud(world, texts);
    world.step();
    int64_t n = 0, before = ui.layoutCount();
    for (auto _ : state) {
        changeTexts(texts, ++n);
        world.step();
    }
    state.counters["drawItems"] = static_cast<double>(ui.drawList().size());
    state.counters["layoutsPerFrame"] = benchmark::Counter(static_cast<double>(ui.layoutCount() - before),
                                                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HudFrameTenChangingTexts)->Unit(benchmark::kMicrosecond);

// A headless frame of the store's 100-card grid standing still.
void BM_StoreGridFrame(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    UiSystem& ui = installUi(world);
    ui.setScreenSize({1280, 720});
    buildStoreGrid(world);
    world.step();
    int64_t before = ui.layoutCount();
    for (auto _ : state) world.step();
    state.counters["drawItems"] = static_cast<double>(ui.drawList().size());
    state.counters["layoutsPerFrame"] = benchmark::Counter(static_cast<double>(ui.layoutCount() - before),
                                                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StoreGridFrame)->Unit(benchmark::kMicrosecond);

// One forced layout of the store grid after a card moved.
void BM_StoreGridLayout(benchmark::State& state) {
    log::setLevel(LogLevel::Error);
    World world;
    UiSystem& ui = installUi(world);
    ui.setScreenSize({1280, 720});
    GameObject& store = buildStoreGrid(world);
    auto* content = store.transform().child(0).gameObject().getComponent<RectTransform>();
    world.step();
    float y = 0;
    for (auto _ : state) {
        y = y > 100 ? 0 : y + 1;
        content->setAnchoredPosition({0, y});  // a scroll
        ui.forceUpdateCanvases();
    }
}
BENCHMARK(BM_StoreGridLayout)->Unit(benchmark::kMicrosecond);

#if defined(VELKIRA_HAVE_DESKTOP)
// Drawn frames in a window; skipped without a display.
template <class Build>
void drawnFrames(benchmark::State& state, Build build) {
    log::setLevel(LogLevel::Error);
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1");
        return;
    }
    World world;
    DesktopOptions o;
    o.window.hidden = true;
    o.sound = false;
    DesktopFrontend desktop(o);
    desktop.install(world);
    QualitySettings q = world.require<Device>().quality();
    q.vSyncCount = 0;
    q.targetFrameRate = 0;
    world.require<Device>().setQuality(q);
    installInput(world, desktop.inputOptions());
    installUi(world);
    RenderSystem::install(world, desktop.renderBackend());
    auto& cam = world.create("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    std::vector<Text*> texts;
    build(world, texts);
    for (int i = 0; i < 5; ++i) {
        desktop.beginFrame(world);
        world.step(1.0f / 60.0f);
    }
    int64_t n = 0;
    for (auto _ : state) {
        changeTexts(texts, ++n);
        desktop.beginFrame(world);
        world.step(1.0f / 60.0f);
    }
    state.counters["drawCalls"] = desktop.renderer()->drawCalls();
}

// The same frame with nothing on the canvas: what clearing, copying and
// presenting the 1280 × 720 frame costs by itself.
void BM_EmptyFrameDrawn(benchmark::State& state) {
    drawnFrames(state, [](World& w, std::vector<Text*>&) { w.create("empty").addComponent<Canvas>(); });
}
BENCHMARK(BM_EmptyFrameDrawn)->Unit(benchmark::kMicrosecond);

void BM_HudFrameDrawn(benchmark::State& state) {
    drawnFrames(state, [](World& w, std::vector<Text*>& texts) { buildHud(w, texts); });
}
BENCHMARK(BM_HudFrameDrawn)->Unit(benchmark::kMicrosecond);

void BM_StoreGridFrameDrawn(benchmark::State& state) {
    drawnFrames(state, [](World& w, std::vector<Text*>&) { buildStoreGrid(w); });
}
BENCHMARK(BM_StoreGridFrameDrawn)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
