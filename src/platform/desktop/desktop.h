#pragma once
// The desktop frontend: the window, OpenGL rendering, OpenAL sound and the
// system's input installed on a world in place of the headless services, so
// the same game code runs in a window.
//
//     vk::DesktopFrontend desktop({});     // throws vk::FrontendUnavailable without a display
//     desktop.install(world);              // device, audio
//     vk::installInput(world, desktop.inputOptions());
//     vk::installUi(world);
//     vk::RenderSystem::install(world, desktop.renderBackend());
//     while (desktop.beginFrame(world)) { world.step(dt); desktop.endFrame(world); }

#include <filesystem>
#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/desktop/sdl_window.h"
#include "platform/media/input.h"

namespace vk {

class DesktopDevice;
class FontSet;
class GlRenderBackend;
class OpenAlAudio;

struct DesktopOptions {
    WindowOptions window;
    bool sound = true;  // false: no sound device is opened (silent)
};

class DesktopFrontend : public Frontend {
public:
    // Opens the window and loads the font. Throws FrontendUnavailable when
    // there is no display, std::runtime_error for any other failure (no
    // OpenGL 3.3, font missing).
    explicit DesktopFrontend(const DesktopOptions& options);
    ~DesktopFrontend() override;

    void install(World& world) override;
    std::shared_ptr<RenderBackend> renderBackend() override;
    InputOptions inputOptions() const override;
    bool beginFrame(World& world) override;
    void endFrame(World& world) override;

    SdlWindow& window() { return *window_; }
    // The frame rate the loop is held to now (0: none but vertical sync).
    // A window nobody can see keeps its logic running at kAwayFrameRate
    // without drawing; an unfocused one draws at most kUnfocusedFrameRate.
    int pacedFrameRate(const World& world) const;
    static constexpr int kAwayFrameRate = 10;
    static constexpr int kUnfocusedFrameRate = 30;
    GlRenderBackend* renderer() const { return renderer_.get(); }
    // The sound device in use; nullptr while running silent.
    OpenAlAudio* audio() const { return audio_.get(); }

private:
    void applyQuality(World& world);

    DesktopOptions options_;
    std::unique_ptr<SdlWindow> window_;
    std::shared_ptr<FontSet> fonts_;
    std::shared_ptr<GlRenderBackend> renderer_;
    std::shared_ptr<OpenAlAudio> audio_;
    std::shared_ptr<DesktopDevice> device_;
    int appliedVSync_ = -1;
    bool vsyncOn_ = false;
    double nextFrame_ = 0;
};

// The factory the program passes to runApp: a window of 1280 x 720, or the
// whole screen with --fullscreen.
FrontendFactory desktopFrontendFactory();

// Captures the screen (call from an end-of-frame wait, after the frame is
// drawn) and writes it as a PNG file. Throws PngError when it cannot be written.
void saveScreenshot(World& world, const std::filesystem::path& file);

}  // namespace vk
