#pragma once
// Cameras: the view of the world that a backend draws, and the mappings
// between the screen and the world that input and ray casts use.
//
// Screen points are in pixels with (0, 0) at the bottom-left of the screen and
// y growing upward; the screen size is the device's (vk::Device), or
// 1280 x 720 while none is installed. A camera draws into its viewport, a
// rectangle of the screen given in normalised coordinates (0 to 1), and maps
// screen points through that rectangle, so a point outside it still gives a
// ray (continuing the camera's frustum), as touch handling expects.
//
// Camera space: x right, y up, z forward (the camera looks along its +z);
// the camera object's scale is ignored.

#include <array>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class World;

// Column-major 4 x 4 matrix (m[column][row]), as OpenGL takes it.
struct Mat4 {
    std::array<std::array<float, 4>, 4> m{};
    static Mat4 identity() {
        Mat4 r;
        for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
        return r;
    }
    float operator()(int row, int col) const { return m[col][row]; }
    float& operator()(int row, int col) { return m[col][row]; }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
                r(row, c) = s;
            }
        return r;
    }
    // (x, y, z, 1) through the matrix, divided by w.
    Vec3 transformPoint(const Vec3& p) const;
    // The position, rotation and scale of an object, as a matrix.
    static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
};

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
    VK_COMPONENT(Camera)
public:
    static void describe(Fields<Camera>& f) {
        f.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("viewportPosition", &Camera::viewportPosition)
            .field("viewportSize", &Camera::viewportSize)
            .field("depth", &Camera::depth)
            .field("clearFlags", &Camera::clearFlags)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("cullingMask", &Camera::cullingMask);
    }

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height, world units
    // Viewport, normalised: bottom-left corner and size.
    Vec2 viewportPosition{0, 0};
    Vec2 viewportSize{1, 1};
    float depth = 0;  // cameras draw in increasing depth; the last is on top
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // The layers this camera draws; its screen ray casts hit only them too.
    LayerMask cullingMask = LayerMask::everything();

    // True when the camera draws objects on this object's layer.
    bool sees(const GameObject& obj) const { return cullingMask.contains(obj.layer()); }

    // ---- Lookup
    // The first enabled camera on an active object tagged "MainCamera", in
    // hierarchy order; nullptr when there is none.
    static Camera* main(const World& world);
    static Camera* main();  // on the current world
    // Every enabled camera on an active object, in drawing order (by depth,
    // hierarchy order among equals).
    static std::vector<Camera*> allCameras(const World& world);

    // ---- Viewport
    Rect rect() const { return {viewportPosition.x, viewportPosition.y, viewportSize.x, viewportSize.y}; }
    void setRect(const Rect& r) {
        viewportPosition = {r.x, r.y};
        viewportSize = {r.width, r.height};
    }
    // The viewport in pixels, clipped to the screen.
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    // Screen size in pixels (the device's, else 1280 x 720).
    Vec2 screenSize() const;
    static Vec2 screenSize(const World& world);

    // Width over height of the viewport in pixels, unless set.
    float aspect() const;
    void setAspect(float a) { aspect_ = a; }
    void resetAspect() { aspect_ = 0; }

    // ---- Matrices (for backends)
    // World to camera space (x right, y up, z forward).
    Mat4 worldToCameraMatrix() const;
    // Camera space to OpenGL clip space (depth -1 at the near plane, 1 at the far).
    Mat4 projectionMatrix() const;

    // ---- Screen and world
    // Screen pixels (x, y) and depth z in world units in front of the camera.
    Vec3 worldToScreenPoint(const Vec3& world) const;
    // Viewport coordinates (0 to 1 across the viewport) and depth z.
    Vec3 worldToViewportPoint(const Vec3& world) const;
    // A screen point (x, y pixels) at depth z in front of the camera.
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    Vec3 viewportToWorldPoint(const Vec3& viewport) const;
    Vec2 viewportToScreenPoint(Vec2 viewport) const;
    Vec2 screenToViewportPoint(Vec2 screen) const;
    // The ray from the near plane through a screen point (pixels); the
    // direction has length 1.
    Ray screenPointToRay(Vec2 screen) const;
    Ray viewportPointToRay(Vec2 viewport) const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    float tanHalfFov() const;
    float aspect_ = 0;  // 0: from the viewport
};

}  // namespace vk

VK_ENUM_NAMES(vk::CameraClear, {vk::CameraClear::Skybox, "Skybox"}, {vk::CameraClear::SolidColor, "SolidColor"},
              {vk::CameraClear::DepthOnly, "DepthOnly"}, {vk::CameraClear::Nothing, "Nothing"})
