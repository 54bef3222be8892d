#pragma once
// The OpenGL 3.3 core drawing backend: every camera's view of the scene
// (meshes with their materials, the sun, ambient light, point and spot
// lights, fog, particles, 3D labels), then the interface canvases and the
// debug overlay on top.
//
// Frames are drawn into an off-screen framebuffer (multisampled when the
// quality settings ask for anti-aliasing, resolved into a plain one), which
// is then copied to the window. Screen capture reads that plain framebuffer,
// so a capture taken after the frame is presented still sees it.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/desktop/font.h"
#include "platform/media/render.h"

namespace vk {

struct GlPresenter {
    // The window's drawable size in pixels.
    std::function<void(int& width, int& height)> drawableSize;
    // Shows the frame drawn into the default framebuffer (swaps buffers).
    std::function<void()> swap;
};

class GlRenderBackend : public RenderBackend {
public:
    // Needs a current OpenGL 3.3 core context whose entry points are loaded
    // (gl::load). Throws std::runtime_error when a shader does not build.
    GlRenderBackend(GlPresenter presenter, std::shared_ptr<FontSet> fonts);
    ~GlRenderBackend() override;

    void drawFrame(World& world) override;
    void readPixels(int x, int y, int width, int height, Image& out) override;

    // Frees every GL object while the context is still current; the window
    // calls it before it goes. Afterwards the backend draws and reads nothing.
    void releaseContext();

    int64_t framesDrawn() const { return frames_; }
    // Draw calls of the last frame (meshes, particles, labels, widgets).
    int drawCalls() const;
    // Mesh renderers drawn as part of merged static scenery at the last frame.
    int batchedRenderers() const;

    // While suspended (the window cannot be seen) frames are not drawn; the
    // last drawn frame stays for screen capture.
    void setSuspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }
    // Of them the interface's (canvases and the debug overlay), and the
    // vertices they drew.
    int interfaceDrawCalls() const;
    int interfaceVertices() const;
    // GL errors seen at the end of the last frame (0 when all went well).
    unsigned lastGlError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int64_t frames_ = 0;
    bool released_ = false;
    bool suspended_ = false;
};

}  // namespace vk
