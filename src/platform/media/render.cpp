#include "platform/media/render.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/media/camera.h"
#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"

namespace vk {

VK_REGISTER_COMPONENT(Material)
VK_REGISTER_COMPONENT(MeshFilter)
VK_REGISTER_COMPONENT(MeshRenderer)
VK_REGISTER_COMPONENT(Light)
VK_REGISTER_COMPONENT(LODGroup)
VK_REGISTER_COMPONENT(ParticleEmitter)
VK_REGISTER_COMPONENT(Animator)
VK_REGISTER_COMPONENT(TextMesh)

// ---------------------------------------------------------------- Materials

void Material::copyFrom(const Material& o) {
    materialName = o.name();
    color = o.color;
    texture = o.texture;
    shader = o.shader;
}

// ---------------------------------------------------------------- Mesh building

namespace {

struct MeshBuilder {
    MeshData d;

    uint32_t vertex(const Vec3& p, const Vec3& n, Vec2 uv) {
        d.positions.push_back(p);
        d.normals.push_back(n);
        d.uvs.push_back(uv);
        return static_cast<uint32_t>(d.positions.size() - 1);
    }
    // A triangle wound clockwise as seen from the side `front` points to.
    void triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& front) {
        const Vec3& pa = d.positions[a];
        Vec3 n = cross(d.positions[b] - pa, d.positions[c] - pa);
        if (dot(n, front) < 0) std::swap(b, c);
        d.indices.insert(d.indices.end(), {a, b, c});
    }
    // Four corners in order around the quad; both triangles face `front`.
    void quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& front,
              Vec2 uv0 = {0, 1}, Vec2 uv1 = {1, 1}, Vec2 uv2 = {1, 0}, Vec2 uv3 = {0, 0}) {
        uint32_t a = vertex(p0, front, uv0), b = vertex(p1, front, uv1), c = vertex(p2, front, uv2),
                 e = vertex(p3, front, uv3);
        triangle(a, b, c, front);
        triangle(a, c, e, front);
    }
    MeshData finish() {
        d.bounds = {};
        if (!d.positions.empty()) {
            Vec3 lo = d.positions.front(), hi = lo;
            for (auto& p : d.positions) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
            d.bounds.center = (lo + hi) * 0.5f;
            d.bounds.size = hi - lo;
        }
        return std::move(d);
    }
};

Vec3 absv(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

void buildBox(MeshBuilder& b, Vec3 size, Vec3 c) {
    Vec3 h = absv(size) * 0.5f;
    const Vec3 normals[6] = {Vec3::right(), Vec3::left(), Vec3::up(), Vec3::down(), Vec3::forward(), Vec3::back()};
    for (const Vec3& n : normals) {
        // Two axes across the face.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3::forward() : Vec3::up();
        Vec3 r = cross(u, -n);
        Vec3 fc = c + scale(n, h);
        Vec3 ru = scale(r, h), uu = scale(u, h);
        b.quad(fc - ru + uu, fc + ru + uu, fc + ru - uu, fc - ru - uu, n);
    }
}

void buildCylinder(MeshBuilder& b, Vec3 size, Vec3 c, int segments) {
    segments = std::clamp(segments, 3, 256);
    float rx = std::fabs(size.x) * 0.5f, rz = std::fabs(size.z) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    auto rim = [&](int i, float y) {
        float a = 2.0f * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
        return c + Vec3(rx * std::sin(a), y, rz * std::cos(a));
    };
    auto radial = [&](int i) {
        float a = 2.0f * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
        // Normal of the ellipse: gradient of x²/rx² + z²/rz².
        float nx = rx > 0 ? std::sin(a) / rx : 0, nz = rz > 0 ? std::cos(a) / rz : 0;
        return Vec3(nx, 0, nz).normalized();
    };
    for (int i = 0; i < segments; ++i) {
        Vec3 t0 = rim(i, hy), t1 = rim(i + 1, hy), b0 = rim(i, -hy), b1 = rim(i + 1, -hy);
        Vec3 n0 = radial(i), n1 = radial(i + 1), mid = (n0 + n1).normalized();
        float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        uint32_t a = b.vertex(t0, n0, {u0, 1}), bb = b.vertex(t1, n1, {u1, 1}), cc = b.vertex(b1, n1, {u1, 0}),
                 dd = b.vertex(b0, n0, {u0, 0});
        b.triangle(a, bb, cc, mid);
        b.triangle(a, cc, dd, mid);
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? hy : -hy;
        Vec3 n = cap == 0 ? Vec3::up() : Vec3::down();
        uint32_t centre = b.vertex(c + Vec3(0, y, 0), n, {0.5f, 0.5f});
        for (int i = 0; i < segments; ++i) {
            Vec3 p0 = rim(i, y), p1 = rim(i + 1, y);
            uint32_t v0 = b.vertex(p0, n, {0.5f + (p0.x - c.x) / (2 * std::max(rx, kEpsilon)),
                                           0.5f + (p0.z - c.z) / (2 * std::max(rz, kEpsilon))});
            uint32_t v1 = b.vertex(p1, n, {0.5f + (p1.x - c.x) / (2 * std::max(rx, kEpsilon)),
                                           0.5f + (p1.z - c.z) / (2 * std::max(rz, kEpsilon))});
            b.triangle(centre, v0, v1, n);
        }
    }
}

void buildQuad(MeshBuilder& b, Vec3 size, Vec3 c) {
    float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    b.quad(c + Vec3(-hx, hy, 0), c + Vec3(hx, hy, 0), c + Vec3(hx, -hy, 0), c + Vec3(-hx, -hy, 0), Vec3::back());
}

}  // namespace

MeshData MeshFilter::build(MeshShape shape, Vec3 size, Vec3 center, int segments) {
    MeshBuilder b;
    switch (shape) {
        case MeshShape::Box: buildBox(b, size, center); break;
        case MeshShape::Cylinder: buildCylinder(b, size, center, segments); break;
        case MeshShape::Quad: buildQuad(b, size, center); break;
        case MeshShape::None:
        case MeshShape::Strip: break;
    }
    return b.finish();
}

MeshData MeshFilter::sweep(const std::vector<Vec2>& profile, const std::vector<Vec3>& points,
                           const std::vector<Quat>& rotations) {
    MeshBuilder b;
    size_t n = std::min(points.size(), rotations.size());
    if (profile.size() < 2 || n < 2) return b.finish();
    std::vector<float> along(n, 0.0f);
    for (size_t k = 1; k < n; ++k) along[k] = along[k - 1] + distance(points[k - 1], points[k]);
    float across = 0;
    for (size_t j = 0; j + 1 < profile.size(); ++j) {
        Vec2 p0 = profile[j], p1 = profile[j + 1];
        Vec2 e = p1 - p0;
        float len = e.length();
        if (len < kEpsilon) continue;
        // The front of an edge is on its left going from point to point, so
        // a profile drawn left to right across the top faces up.
        Vec2 n2{-e.y / len, e.x / len};
        float u0 = across, u1 = across + len;
        across = u1;
        for (size_t k = 0; k + 1 < n; ++k) {
            const Quat &q0 = rotations[k], &q1 = rotations[k + 1];
            auto at = [](const Vec3& base, const Quat& q, Vec2 p) { return base + q * Vec3(p.x, p.y, 0); };
            Vec3 n0 = q0 * Vec3(n2.x, n2.y, 0), n1 = q1 * Vec3(n2.x, n2.y, 0);
            uint32_t a = b.vertex(at(points[k], q0, p0), n0, {u0, along[k]});
            uint32_t bb = b.vertex(at(points[k], q0, p1), n0, {u1, along[k]});
            uint32_t c = b.vertex(at(points[k + 1], q1, p1), n1, {u1, along[k + 1]});
            uint32_t d = b.vertex(at(points[k + 1], q1, p0), n1, {u0, along[k + 1]});
            Vec3 front = (n0 + n1).normalized();
            b.triangle(a, bb, c, front);
            b.triangle(a, c, d, front);
        }
    }
    return b.finish();
}

SplinePath pathFromSpline(const Spline& spline, const Transform& into, float from, float to, float spacing) {
    SplinePath out;
    float len = spline.length();
    from = clamp(from, 0.0f, len);
    to = to > 0 ? clamp(to, 0.0f, len) : len;
    if (to < from) std::swap(from, to);
    float step = std::max(spacing, 0.01f);
    if ((to - from) / step > 100000.0f) step = (to - from) / 100000.0f;
    Quat inv = into.rotation().inverse();
    for (int i = 0;; ++i) {
        float d = std::min(from + step * static_cast<float>(i), to);
        out.points.push_back(into.inverseTransformPoint(spline.pointAtDistance(d)));
        out.rotations.push_back(inv * spline.orientationAtDistance(d));
        if (d >= to || to - from < kEpsilon) break;
    }
    return out;
}

MeshFilter::Key MeshFilter::currentKey() {
    Key k{shape, size, center, segments, {}, {}, nullptr, 0, spacing, startDistance, endDistance};
    if (shape == MeshShape::Strip) {
        k.profile = profile;
        if (const Spline* s = spline.get()) {
            s->length();  // builds a curve waiting for its refresh, so the revision is current
            k.spline = s;
            k.splineRevision = s->revision();
        } else {
            k.path = path;
        }
    }
    return k;
}

const MeshData& MeshFilter::mesh() {
    Key k = currentKey();
    if (built_ && k == builtKey_) return data_;
    if (shape != MeshShape::Strip) {
        data_ = build(shape, size, center, segments);
    } else if (const Spline* s = spline.get()) {
        SplinePath p = pathFromSpline(*s, transform(), startDistance, endDistance, spacing);
        data_ = sweep(profile, p.points, p.rotations);
    } else {
        // Each point turned along the path (the mean direction of its two
        // neighbouring pieces), y kept up.
        std::vector<Quat> rots;
        for (size_t i = 0; i < path.size(); ++i) {
            Vec3 a = path[i > 0 ? i - 1 : i], bb = path[i + 1 < path.size() ? i + 1 : i];
            Vec3 dir = bb - a;
            rots.push_back(dir.lengthSquared() > kEpsilon ? lookRotation(dir.normalized()) : Quat{});
        }
        data_ = sweep(profile, path, rots);
    }
    builtKey_ = std::move(k);
    built_ = true;
    ++revision_;
    return data_;
}

// ---------------------------------------------------------------- Renderers

Bounds transformBounds(const Transform& t, const Bounds& local) {
    Vec3 lo = local.min(), hi = local.max();
    Bounds out{t.transformPoint(lo), {}};
    for (int i = 1; i < 8; ++i) {
        Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        out.encapsulate(t.transformPoint(p));
    }
    return out;
}

void Renderer::setSharedMaterial(Material* m) {
    if (materials.empty())
        materials.emplace_back(m);
    else
        materials[0] = Ref<Material>(m);
}

Material* Renderer::material() {
    if (materials.empty() || !materials.front()) return nullptr;
    Material* first = materials.front().get();
    if (instance_ && instance_.get() == first) return first;
    Material& copy = gameObject().addComponent<Material>();
    copy.copyFrom(*first);
    copy.materialName = first->name() + " (Instance)";
    materials.front() = Ref<Material>(&copy);
    instance_ = Ref<Material>(&copy);
    return &copy;
}

void Renderer::onEnable() {
    if (auto* rs = world().service<RenderSystem>()) rs->track(this);
}

void Renderer::onDisable() {
    if (auto* rs = world().service<RenderSystem>()) rs->untrack(this);
}

void Light::onEnable() {
    if (auto* rs = world().service<RenderSystem>()) rs->track(this);
}

void Light::onDisable() {
    if (auto* rs = world().service<RenderSystem>()) rs->untrack(this);
}

void TextMesh::onEnable() {
    if (auto* rs = world().service<RenderSystem>()) rs->track(this);
}

void TextMesh::onDisable() {
    if (auto* rs = world().service<RenderSystem>()) rs->untrack(this);
}

Bounds MeshRenderer::localBounds() const {
    if (MeshFilter* f = meshFilter()) return f->localBounds();
    return {};
}

Bounds MeshRenderer::bounds() const {
    if (MeshFilter* f = meshFilter()) return transformBounds(transform(), f->localBounds());
    return {transform().position(), {}};
}

// ---------------------------------------------------------------- Level of detail

float LODGroup::transitionHeight(size_t level) const {
    if (level >= transitionHeights.size()) throw std::out_of_range("no such level of detail");
    return transitionHeights[level];
}

void LODGroup::setTransitionHeight(size_t level, float height) {
    if (level >= transitionHeights.size()) throw std::out_of_range("no such level of detail");
    transitionHeights[level] = height;
}

std::vector<Renderer*> LODGroup::renderers(size_t level) const {
    if (level >= levels.size() || !levels[level]) return {};
    return levels[level]->getComponentsInChildren<Renderer>(true);
}

Bounds LODGroup::worldBounds() const {
    bool any = false;
    Bounds b{transform().position(), {}};
    for (size_t i = 0; i < levels.size(); ++i)
        for (Renderer* r : renderers(i)) {
            if (!any) b = r->bounds(), any = true;
            else b.encapsulate(r->bounds());
        }
    return b;
}

float LODGroup::screenRelativeHeight(const Camera& camera) const {
    Bounds b = worldBounds();
    float worldSize;
    if (size > 0) {
        Vec3 s = transform().lossyScale();
        worldSize = size * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    } else {
        worldSize = std::max({b.size.x, b.size.y, b.size.z});
    }
    if (camera.orthographic) return camera.orthographicSize > 0 ? worldSize / (2 * camera.orthographicSize) : 0;
    float d = distance(camera.transform().position(), b.center);
    float t = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    if (d < kEpsilon || t < kEpsilon) return std::numeric_limits<float>::infinity();
    return worldSize / (2 * d * t);
}

int LODGroup::levelFor(const Camera& camera) const {
    float h = screenRelativeHeight(camera);
    for (size_t i = 0; i < transitionHeights.size(); ++i)
        if (h >= transitionHeights[i]) return static_cast<int>(i);
    return -1;
}

void LODGroup::apply(const Camera* camera) {
    activeLevel_ = camera ? levelFor(*camera) : 0;
    for (size_t i = 0; i < levels.size(); ++i)
        for (Renderer* r : renderers(i)) r->lodHidden_ = true;
    if (activeLevel_ >= 0)
        for (Renderer* r : renderers(static_cast<size_t>(activeLevel_))) r->lodHidden_ = false;
}

void LODGroup::onEnable() {
    if (auto* rs = world().service<RenderSystem>()) rs->track(this);
}

void LODGroup::onDisable() {
    if (auto* rs = world().service<RenderSystem>()) rs->untrack(this);
    for (size_t i = 0; i < levels.size(); ++i)
        for (Renderer* r : renderers(i)) r->lodHidden_ = false;
}

// ---------------------------------------------------------------- Particles

Random& ParticleEmitter::random() {
    if (!seeded_) {
        random_.seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)) * 0x9E3779B97F4A7C15ull + 1);
        seeded_ = true;
    }
    return random_;
}

void ParticleEmitter::spawnOne() {
    if (particles_.size() >= static_cast<size_t>(std::max(maxParticles, 0))) return;
    Random& rnd = random();
    Vec3 u;
    do {
        u = {rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f)};
    } while (u.lengthSquared() > 1.0f);
    Quat q = transform().rotation();
    Particle p;
    p.position = transform().position() + q * scale(u, ellipsoid * 0.5f);
    Vec3 r = absv(rndVelocity);
    p.velocity = worldVelocity + q * localVelocity +
                 Vec3(rnd.range(-r.x, r.x), rnd.range(-r.y, r.y), rnd.range(-r.z, r.z));
    p.size = rnd.range(minSize, maxSize);
    p.energy = p.startEnergy = rnd.range(minEnergy, maxEnergy);
    if (p.energy > 0) particles_.push_back(p);
}

void ParticleEmitter::onEnable() {
    if (auto* rs = world().service<RenderSystem>()) rs->track(this);
}

void ParticleEmitter::onDisable() {
    if (auto* rs = world().service<RenderSystem>()) rs->untrack(this);
}

void ParticleEmitter::emitNow(int count) {
    for (int i = 0; i < count; ++i) spawnOne();
}

void ParticleEmitter::simulate(float dt) {
    if (!(dt > 0)) return;
    for (auto& p : particles_) {
        p.energy -= dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.energy <= 0; });
    if (!emitting || !isActiveAndEnabled()) return;
    float rate = std::max(0.0f, random().range(minEmission, maxEmission));
    owed_ += static_cast<double>(rate) * dt;
    double whole = std::floor(owed_);
    owed_ -= whole;
    emitNow(static_cast<int>(std::min(whole, 1e7)));
}

// ---------------------------------------------------------------- Animators

int Animator::getInteger(std::string_view name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::setInteger(std::string_view name, int value) {
    auto it = ints_.find(name);
    if (it == ints_.end())
        ints_.emplace(std::string(name), value);
    else
        it->second = value;
}

void Animator::onEnable() {
    if (auto* rs = world().service<RenderSystem>()) rs->track(this);
}

void Animator::onDisable() {
    if (auto* rs = world().service<RenderSystem>()) rs->untrack(this);
}

bool Animator::hasParameter(std::string_view name) const { return ints_.find(name) != ints_.end(); }

// ---------------------------------------------------------------- Backends

void HeadlessRenderBackend::drawFrame(World& world) {
    ++frames_;
    Camera* cam = Camera::main(world);
    clear_ = cam ? cam->backgroundColor : Color::black();
}

void HeadlessRenderBackend::readPixels(int, int, int width, int height, Image& out) {
    for (int y = 0; y < std::min(height, out.height()); ++y)
        for (int x = 0; x < std::min(width, out.width()); ++x) out.setPixel(x, y, clear_);
}

RenderSystem::RenderSystem(World& world, std::shared_ptr<RenderBackend> backend)
    : world_(world), backend_(backend ? std::move(backend) : std::make_shared<HeadlessRenderBackend>()) {
    // What was enabled before the service existed.
    world_.forEachActive([this](GameObject& g) {
        for (auto& c : g.components())
            if (!c->pendingDestroy() && c->enabled()) track(c.get());
    });
    subscription_ = world_.beforeRender().subscribe([this] { renderFrame(); }, this);
}

int RenderSystem::kindOf(const Component* c) {
    if (dynamic_cast<const Renderer*>(c)) return static_cast<int>(Kind::Renderer);
    if (dynamic_cast<const Camera*>(c)) return static_cast<int>(Kind::Camera);
    if (dynamic_cast<const Light*>(c)) return static_cast<int>(Kind::Light);
    if (dynamic_cast<const TextMesh*>(c)) return static_cast<int>(Kind::Label);
    if (dynamic_cast<const LODGroup*>(c)) return static_cast<int>(Kind::Lod);
    if (dynamic_cast<const ParticleEmitter*>(c)) return static_cast<int>(Kind::Emitter);
    if (dynamic_cast<const Animator*>(c)) return static_cast<int>(Kind::Animator);
    return -1;
}

void RenderSystem::Set::add(Component* c) {
    auto it = index.find(c);
    // An entry left by a destroyed component at the same address is stale.
    if (it != index.end() && it->second < items.size() && items[it->second].get() == c) return;
    index[c] = items.size();
    items.emplace_back(c);
}

void RenderSystem::Set::remove(const Component* c) {
    auto it = index.find(c);
    if (it == index.end()) return;
    size_t i = it->second;
    index.erase(it);
    if (i >= items.size()) return;
    if (i + 1 != items.size()) {
        items[i] = items.back();
        if (Component* moved = items[i].rawUnchecked()) index[moved] = i;
    }
    items.pop_back();
}

void RenderSystem::Set::prune() {
    bool dead = false;
    for (auto& r : items)
        if (!r) { dead = true; break; }
    if (!dead) return;
    std::erase_if(items, [](const Ref<Component>& r) { return !r; });
    index.clear();
    for (size_t i = 0; i < items.size(); ++i) index[items[i].get()] = i;
}

template <class T>
std::vector<T*> RenderSystem::live(Kind k) const {
    std::vector<T*> out;
    for (auto& r : sets_[static_cast<size_t>(k)].items)
        if (Component* c = r.get(); c && !c->pendingDestroy() && c->isActiveAndEnabled())
            out.push_back(static_cast<T*>(c));
    return out;
}

std::vector<Camera*> RenderSystem::cameras() const { return live<Camera>(Kind::Camera); }
std::vector<Renderer*> RenderSystem::renderers() const { return live<Renderer>(Kind::Renderer); }
std::vector<Renderer*> RenderSystem::renderersSeenBy(const Camera& camera) const {
    std::vector<Renderer*> out;
    for (Renderer* r : renderers())
        if (r->isVisible() && camera.sees(r->gameObject())) out.push_back(r);
    return out;
}
std::vector<Light*> RenderSystem::lights() const { return live<Light>(Kind::Light); }
std::vector<TextMesh*> RenderSystem::labels() const { return live<TextMesh>(Kind::Label); }
std::vector<ParticleEmitter*> RenderSystem::emitters() const { return live<ParticleEmitter>(Kind::Emitter); }

void RenderSystem::track(Component* c) {
    int k = kindOf(c);
    if (k >= 0) sets_[static_cast<size_t>(k)].add(c);
}

void RenderSystem::untrack(Component* c) {
    int k = kindOf(c);
    if (k >= 0) sets_[static_cast<size_t>(k)].remove(c);
}

RenderSystem::~RenderSystem() { world_.beforeRender().unsubscribe(subscription_); }

RenderSystem& RenderSystem::install(World& world, std::shared_ptr<RenderBackend> backend) {
    auto s = std::make_shared<RenderSystem>(world, std::move(backend));
    world.setService<RenderSystem>(s);
    return *s;
}

void RenderSystem::renderFrame() {
    float dt = world_.time().deltaTime;
    Camera* cam = Camera::main(world_);
    for (auto& set : sets_) set.prune();
    // Copies: render work may enable or disable components.
    for (LODGroup* l : live<LODGroup>(Kind::Lod)) l->apply(cam);
    for (ParticleEmitter* e : live<ParticleEmitter>(Kind::Emitter)) e->simulate(dt);
    for (Animator* a : live<Animator>(Kind::Animator)) a->advance(dt);
    try {
        backend_->drawFrame(world_);
    } catch (const std::exception& e) {
        log::exception(e, "render step");
    }
    ++frames_;
}

int RenderSystem::screenWidth() const { return static_cast<int>(Camera::screenSize(world_).x); }
int RenderSystem::screenHeight() const { return static_cast<int>(Camera::screenSize(world_).y); }

std::shared_ptr<Image> RenderSystem::captureScreen(bool mipmaps) {
    return captureScreen(0, 0, screenWidth(), screenHeight(), mipmaps);
}

std::shared_ptr<Image> RenderSystem::captureScreen(int x, int y, int width, int height, bool mipmaps) {
    auto img = std::make_shared<Image>(width, height, PixelFormat::RGB24, mipmaps);
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, screenWidth()), y1 = std::min(y + height, screenHeight());
    if (x0 != x || y0 != y || x1 != x + width || y1 != y + height)
        log::warning("screen capture reaches outside the screen; the outside stays black");
    if (x1 <= x0 || y1 <= y0) return img;
    Image part(x1 - x0, y1 - y0, PixelFormat::RGB24);
    backend_->readPixels(x0, y0, part.width(), part.height(), part);
    size_t row = static_cast<size_t>(part.width()) * 3;
    for (int py = 0; py < part.height(); ++py) {
        const uint8_t* src = part.bytes().data() + static_cast<size_t>(py) * row;
        uint8_t* dst = img->bytes().data() +
                       (static_cast<size_t>(py + y0 - y) * width + static_cast<size_t>(x0 - x)) * 3;
        std::copy(src, src + row, dst);
    }
    return img;
}

}  // namespace vk
