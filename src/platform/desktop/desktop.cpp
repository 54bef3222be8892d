#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_gallery.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "platform/media/audio.h"
#include "platform/desktop/font.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/openal_audio.h"
#include "platform/desktop/png.h"
#include "platform/system/device.h"
#include "platform/core/log.h"
#include "platform/media/render.h"
#include "platform/core/world.h"

namespace vk {

namespace {
double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

DesktopFrontend::DesktopFrontend(const DesktopOptions& options) : options_(options) {
    try {
        window_ = std::make_unique<SdlWindow>(options.window);
    } catch (const DisplayUnavailable& e) {
        throw FrontendUnavailable(e.what());
    }
    fonts_ = std::make_shared<FontSet>();
    SdlWindow* w = window_.get();
    GlPresenter presenter{[w](int& width, int& height) {
                              width = w->width();
                              height = w->height();
                          },
                          [w] { w->swap(); }};
    renderer_ = std::make_shared<GlRenderBackend>(std::move(presenter), fonts_);
}

DesktopFrontend::~DesktopFrontend() {
    // The render service may outlive the window; its GL objects must not.
    if (renderer_) renderer_->releaseContext();
}

void DesktopFrontend::install(World& world) {
    HeadlessDeviceOptions dev;
    dev.screenWidth = window_->width();
    dev.screenHeight = window_->height();
    dev.screenDpi = window_->dpi();
    dev.dataFolder = world.dataDir();
    device_ = std::make_shared<DesktopDevice>(dev);
    device_->setGraphicsDevice(window_->rendererName(), 0);
    world.setService<Device>(device_);
    if (options_.sound) {
        std::string why;
        audio_ = OpenAlAudio::open(&why);
        if (!audio_) log::warning("no sound: " + why + "; the game runs silent");
    }
    if (audio_) installAudio(world, audio_);
    else installAudio(world);
    if (!world.service<GalleryService>()) world.setService<GalleryService>(std::make_shared<DesktopGallery>());
    applyQuality(world);
}

std::shared_ptr<RenderBackend> DesktopFrontend::renderBackend() { return renderer_; }

InputOptions DesktopFrontend::inputOptions() const {
    // The mouse stands in for the player's finger; real touches still count.
    InputOptions o;
    o.mouseFromTouches = true;
    o.touchesFromMouse = true;
    return o;
}

void DesktopFrontend::applyQuality(World& world) {
    const QualitySettings& q = world.require<Device>().quality();
    if (q.vSyncCount != appliedVSync_) {
        vsyncOn_ = window_->setSwapInterval(q.vSyncCount);
        if (q.vSyncCount > 0 && !vsyncOn_) log::info("the driver refuses vertical sync; frames are paced by the clock");
        appliedVSync_ = q.vSyncCount;
    }
}

bool DesktopFrontend::beginFrame(World& world) {
    applyQuality(world);
    bool resized = false;
    bool open = window_->pumpEvents(world.service<Input>(), &resized);
    if (resized && device_) device_->setScreen(window_->width(), window_->height(), window_->dpi());
    if (renderer_) renderer_->setSuspended(window_->presence() == SdlWindow::Presence::Away);
    return open;
}

int DesktopFrontend::pacedFrameRate(const World& world) const {
    const QualitySettings& q = world.require<Device>().quality();
    int fps = q.targetFrameRate > 0 ? q.targetFrameRate : (vsyncOn_ ? 0 : 60);
    switch (window_->presence()) {
        // Nothing is swapped, so vertical sync paces nothing either.
        case SdlWindow::Presence::Away: return kAwayFrameRate;
        case SdlWindow::Presence::Unfocused: return fps > 0 ? std::min(fps, kUnfocusedFrameRate) : kUnfocusedFrameRate;
        case SdlWindow::Presence::Shown: break;
    }
    return fps;
}

void DesktopFrontend::endFrame(World& world) {
    // Vertical sync paces the frames by itself; without it (off, or refused
    // by the driver) the target frame rate does (60 when the settings leave
    // it to the platform), so a frame loop never spins a processor for
    // frames nobody sees. A window out of sight or out of focus is held
    // lower (pacedFrameRate).
    int fps = pacedFrameRate(world);
    double now = nowSeconds();
    if (fps <= 0) {
        nextFrame_ = now;
        return;
    }
    double step = 1.0 / fps;
    if (nextFrame_ <= 0 || now - nextFrame_ > 0.25) nextFrame_ = now;  // after a stall, start afresh
    nextFrame_ += step;
    if (nextFrame_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextFrame_ - now));
}

FrontendFactory desktopFrontendFactory() {
    return [](const AppOptions& o) -> std::unique_ptr<Frontend> {
        DesktopOptions d;
        d.window.fullscreen = o.fullscreen;
        return std::make_unique<DesktopFrontend>(d);
    };
}

void saveScreenshot(World& world, const std::filesystem::path& file) {
    auto image = world.require<RenderSystem>().captureScreen();
    savePng(*image, file);
}

}  // namespace vk
