/*
 * Finds a world's cameras and converts points between world space, camera space, the 0 to 1
 * viewport and screen pixels. Camera lookups share one cached answer per world, rebuilt when the
 * world's structure revision changes. The conversions start from the transform's position and
 * rotation, with scale left out, and meet in two shared values: the pixel rectangle, which also
 * gives the default aspect, and the tangent of half the field of view. Camera space looks along
 * +z, so a returned or supplied z is the depth in front of the camera, not a distance along the
 * ray.
 */
#include "platform/media/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/system/device.h"
#include "platform/media/render.h"
#include "platform/core/world.h"

namespace vk {

VK_REGISTER_COMPONENT(Camera)

Vec3 Mat4::transformPoint(const Vec3& p) const {
    float v[4] = {p.x, p.y, p.z, 1};
    float r[4];
    for (int row = 0; row < 4; ++row) {
        r[row] = 0;
        for (int k = 0; k < 4; ++k) r[row] += (*this)(row, k) * v[k];
    }
    // Keeps the perspective divide finite when w is zero or nearly so, as for a point in the plane
    // of the camera.
    float w = std::fabs(r[3]) > 1e-12f ? r[3] : 1e-12f;
    return {r[0] / w, r[1] / w, r[2] / w};
}

Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 m = identity();
    // Each column is a scaled axis after rotation, so the matrix scales first, then rotates, then
    // translates.
    Vec3 cols[3] = {q * Vec3(s.x, 0, 0), q * Vec3(0, s.y, 0), q * Vec3(0, 0, s.z)};
    for (int c = 0; c < 3; ++c) {
        m(0, c) = cols[c].x;
        m(1, c) = cols[c].y;
        m(2, c) = cols[c].z;
    }
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
}

void Camera::onEnable() {
    if (auto* rs = world().service<RenderSystem>()) rs->track(this);
}

void Camera::onDisable() {
    if (auto* rs = world().service<RenderSystem>()) rs->untrack(this);
}

namespace {
// The answers of the camera lookups for one state of the world's objects.
struct CameraLookups {
    uint64_t revision = 0;  // 0: never computed (world revisions start at 1)
    Ref<Camera> main;
    std::vector<Ref<Camera>> all;  // enabled cameras on active objects, hierarchy order
};

// The returned reference is to the cache itself, so a later call after a structure change rewrites
// its contents.
CameraLookups& lookups(const World& world) {
    auto& c = world.lookupCache<CameraLookups>();
    if (c.revision == world.structureRevision()) return c;
    c.revision = world.structureRevision();
    c.all.clear();
    for (Camera* cam : world.findComponents<Camera>()) c.all.emplace_back(cam);
    c.main = {};
    // With a render service the enabled cameras are known; the hierarchy
    // order only matters between several tagged ones.
    int tagged = -1;
    if (auto* rs = world.service<RenderSystem>()) {
        tagged = 0;
        for (Camera* cam : rs->cameras())
            if (cam->gameObject().compareTag("MainCamera")) {
                c.main = cam;
                ++tagged;
            }
    }
    // -1 means no render service and 2 or more means a tie; both take the first tagged camera in
    // hierarchy order. With 0 the answer stays null, and with 1 the camera found above stands.
    if (tagged < 0 || tagged > 1) {
        c.main = {};
        for (auto& cam : c.all)
            if (cam->gameObject().compareTag("MainCamera")) {
                c.main = cam;
                break;
            }
    }
    return c;
}
}  // namespace

Camera* Camera::main(const World& world) { return lookups(world).main.get(); }

Camera* Camera::main() { return main(World::current()); }

// Sorted by ascending depth; the stable sort leaves cameras of equal depth in hierarchy order.
std::vector<Camera*> Camera::allCameras(const World& world) {
    std::vector<Camera*> cams;
    for (auto& c : lookups(world).all)
        if (Camera* cam = c.get()) cams.push_back(cam);
    // Depth is not part of the cached answer: it may change any frame.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cams;
}

Vec2 Camera::screenSize(const World& world) {
    if (auto* d = world.service<Device>())
        return {static_cast<float>(d->screenWidth()), static_cast<float>(d->screenHeight())};
    return {1280, 720};
}

Vec2 Camera::screenSize() const { return screenSize(world()); }

Rect Camera::pixelRect() const {
    Vec2 s = screenSize();
    float x0 = clamp01(viewportPosition.x), y0 = clamp01(viewportPosition.y);
    float x1 = clamp01(viewportPosition.x + viewportSize.x), y1 = clamp01(viewportPosition.y + viewportSize.y);
    return {x0 * s.x, y0 * s.y, std::max(0.0f, x1 - x0) * s.x, std::max(0.0f, y1 - y0) * s.y};
}

// A positive aspect_ overrides the shape of the pixel rectangle; a rectangle without height gives
// 1 instead of dividing by zero.
float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// The angle is vertical: 90 degrees gives 1. The clamp keeps the tangent positive and finite,
// since callers divide by it.
float Camera::tanHalfFov() const { return std::tan(clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * kDeg2Rad); }

Mat4 Camera::worldToCameraMatrix() const {
    Quat inv = transform().rotation().normalized().conjugate();
    // The inverse of p -> q * p + position is inv * p - inv * position, hence the negated position
    // is rotated too.
    Vec3 t = inv * -transform().position();
    return Mat4::trs(t, inv, Vec3::one());
}

Mat4 Camera::projectionMatrix() const {
    Mat4 m;
    float n = nearClipPlane, f = farClipPlane;
    // Coinciding planes would divide by zero in the depth terms below.
    if (std::fabs(f - n) < 1e-6f) f = n + 1e-3f;
    float a = aspect();
    if (orthographic) {
        float h = std::max(orthographicSize, 1e-6f), w = h * a;
        m(0, 0) = 1 / w;
        m(1, 1) = 1 / h;
        m(2, 2) = 2 / (f - n);
        m(2, 3) = -(f + n) / (f - n);
        m(3, 3) = 1;
    } else {
        float t = tanHalfFov();
        m(0, 0) = 1 / (t * a);
        m(1, 1) = 1 / t;
        // After the divide by w, depth n maps to -1 and depth f to 1, the same range as the
        // orthographic branch.
        m(2, 2) = (f + n) / (f - n);
        m(2, 3) = -2 * f * n / (f - n);
        m(3, 2) = 1;  // w = depth in front of the camera
    }
    return m;
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
    Quat inv = transform().rotation().normalized().conjugate();
    Vec3 c = inv * (world - transform().position());
    float a = aspect();
    float nx, ny;
    if (orthographic) {
        float h = std::max(orthographicSize, 1e-6f);
        nx = c.x / (h * a);
        ny = c.y / h;
    } else {
        // Keeps the sign of z while avoiding division by zero. Points behind the camera have
        // negative z, which mirrors x and y, so callers must check the returned z.
        float z = std::fabs(c.z) > 1e-7f ? c.z : (c.z < 0 ? -1e-7f : 1e-7f);
        float t = tanHalfFov();
        nx = c.x / (z * t * a);
        ny = c.y / (z * t);
    }
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, c.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    Vec3 v = worldToViewportPoint(world);
    Vec2 s = viewportToScreenPoint({v.x, v.y});
    return {s.x, s.y, v.z};
}

Vec2 Camera::viewportToScreenPoint(Vec2 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height};
}

// Undoes viewportToScreenPoint; an axis on which the rectangle has no extent yields 0.
Vec2 Camera::screenToViewportPoint(Vec2 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    float a = aspect();
    Vec3 c;
    if (orthographic) {
        float h = orthographicSize;
        c = {nx * h * a, ny * h, v.z};
    } else {
        float t = tanHalfFov();
        // The visible half-height grows with depth: at 90 degrees and depth 10 it is 10 units, so
        // a z of 0 always gives the camera position.
        c = {nx * t * a * v.z, ny * t * v.z, v.z};
    }
    return transform().position() + transform().rotation() * c;
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
    Vec2 v = screenToViewportPoint({s.x, s.y});
    return viewportToWorldPoint({v.x, v.y, s.z});
}

Ray Camera::viewportPointToRay(Vec2 v) const {
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    float a = aspect();
    Quat q = transform().rotation();
    Vec3 p = transform().position();
    if (orthographic) {
        float h = orthographicSize;
        // Orthographic rays are parallel: the viewport point shifts the origin, not the direction.
        return {p + q * Vec3(nx * h * a, ny * h, nearClipPlane), q * Vec3::forward()};
    }
    float t = tanHalfFov();
    Vec3 d{nx * t * a, ny * t, 1};
    // d has z = 1, so scaling it by the near distance lands exactly on the near plane. Normalizing
    // has to come after that, or off-centre origins would fall short of the plane.
    return {p + q * (d * nearClipPlane), (q * d).normalized()};
}

Ray Camera::screenPointToRay(Vec2 s) const { return viewportPointToRay(screenToViewportPoint(s)); }

}  // namespace vk
