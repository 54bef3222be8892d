#pragma once
// Rendering objects: materials, meshes, renderers, lights, level-of-detail
// groups, particle emitters, animators and 3D text labels, and the render
// service that runs the frame's render step through a backend.
//
// Everything a backend draws is component state: a backend reads the scene
// (cameras by depth, renderers with their meshes and materials, lights,
// particles, labels) when the world reaches its render step and never owns
// game state, so the headless backend and the desktop one show the same run.
//
// Materials are components too, so that data files can share them by
// reference ({"ref": "<id>"}) and a copied template keeps its own: an object
// in a scene or template carries a Material, and renderers list references to
// it. Changing a shared material's colour changes every renderer that lists
// it; Renderer::material() gives a renderer its own copy first (the copy lives
// on the renderer's object).
//
// Units and conventions follow platform/math.h (y up, z forward, left-handed);
// mesh triangles are wound clockwise as seen from their front side.

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/image.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/spline/spline.h"
#include "platform/media/text_anchor.h"

namespace vk {

class Camera;
class World;

// ---------------------------------------------------------------- Materials

class Material : public Component {
    VK_COMPONENT(Material)
public:
    static void describe(Fields<Material>& f) {
        f.field("name", &Material::materialName)
            .field("color", &Material::color)
            .field("texture", &Material::texture)
            .field("shader", &Material::shader);
    }

    std::string materialName;  // empty: the object's name
    Color color = Color::white();
    AssetPath texture;                  // optional picture under assets/
    std::string shader = "Standard";    // how a backend shades it: "Standard", "Unlit", "Transparent"

    // The material's own name, else its object's name. (Hides Component::name.)
    const std::string& name() const { return materialName.empty() ? Component::name() : materialName; }
    // Copies name, colour, texture and shader (a renderer's private copy).
    void copyFrom(const Material& o);
};

// Colour from 8-bit channels, the form scene data and the game's constants
// use (133 becomes 133 / 255); comparing two colours made this way is exact.
constexpr Color color32(int r, int g, int b, int a = 255) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}
constexpr Color grey32(int g) { return color32(g, g, g, 255); }

// ---------------------------------------------------------------- Meshes

enum class MeshShape {
    None,      // nothing to draw
    Box,       // size x, y, z around center
    Cylinder,  // axis y; diameter size.x (and size.z), height size.y
    Quad,      // in the x-y plane, facing -z (seen by a camera looking along +z)
    Strip,     // `profile` swept along `path` or `spline` (rails, platform edges)
};

// Triangle mesh in the object's local space. Normals are per vertex; faces
// and cross-section edges do not share vertices, so they stay flat-shaded.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;  // triangles
    Bounds bounds;                  // local space
    size_t triangleCount() const { return indices.size() / 3; }
    bool empty() const { return indices.empty(); }
};

// Points and rotations (forward along the curve, y up) of a spline from one
// distance to another (`to` 0 or below: the end), every `spacing` units and
// at both ends, in the local space of `into`. At most 100000 samples: a
// tiny spacing on a long spline is widened.
struct SplinePath {
    std::vector<Vec3> points;
    std::vector<Quat> rotations;
};
SplinePath pathFromSpline(const Spline& spline, const Transform& into, float from, float to, float spacing);

// The mesh of an object, described by a primitive shape. The mesh is built
// when first asked for and rebuilt when a field (or the followed spline's
// followed spline's curve) changes, so backends can re-upload by revision.
class MeshFilter : public Component {
    VK_COMPONENT(MeshFilter)
public:
    static void describe(Fields<MeshFilter>& f) {
        f.field("shape", &MeshFilter::shape)
            .field("size", &MeshFilter::size)
            .field("center", &MeshFilter::center)
            .field("color", &MeshFilter::color)
            .field("segments", &MeshFilter::segments)
            .field("profile", &MeshFilter::profile)
            .field("path", &MeshFilter::path)
            .field("spline", &MeshFilter::spline)
            .field("spacing", &MeshFilter::spacing)
            .field("startDistance", &MeshFilter::startDistance)
            .field("endDistance", &MeshFilter::endDistance);
    }

    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};
    Vec3 center{};
    Color color = Color::white();  // vertex colour; drawn multiplied by the material's
    int segments = 16;             // cylinder sides (3 to 256)

    // Strip: the cross-section, points (x to the path's right, y up) joined
    // in order as an open polyline, swept along the path. The path is either
    // `path` (points in this object's space) or, when set, `spline` from
    // `startDistance` to `endDistance` (0 or below: its end), sampled every
    // `spacing` units and brought into this object's space; the strip is
    // rebuilt when the spline's curve is.
    std::vector<Vec2> profile;
    std::vector<Vec3> path;
    Ref<Spline> spline;
    float spacing = 1.0f;
    float startDistance = 0;
    float endDistance = 0;

    const MeshData& mesh();
    // Bumped whenever the mesh is rebuilt.
    uint64_t revision() { mesh(); return revision_; }
    Bounds localBounds() { return mesh().bounds; }

    // Strip sweep on its own, for tools and tests: `frames` are path points
    // with their rotation (forward along the path, y up).
    static MeshData sweep(const std::vector<Vec2>& profile, const std::vector<Vec3>& points,
                          const std::vector<Quat>& rotations);
    static MeshData build(MeshShape shape, Vec3 size, Vec3 center, int segments);

private:
    struct Key {
        MeshShape shape;
        Vec3 size, center;
        int segments;
        std::vector<Vec2> profile;
        std::vector<Vec3> path;
        const void* spline;
        uint64_t splineRevision;
        float spacing, startDistance, endDistance;
        bool operator==(const Key&) const = default;
    };
    Key currentKey();
    MeshData data_;
    bool built_ = false;
    Key builtKey_{};
    uint64_t revision_ = 0;
};

// ---------------------------------------------------------------- Renderers

// Something drawn with an ordered list of materials.
class Renderer : public Component {
public:
    std::vector<Ref<Material>> materials;

    // The list as authored or last set (entries may be none).
    const std::vector<Ref<Material>>& sharedMaterials() const { return materials; }
    void setMaterials(std::vector<Ref<Material>> list) { materials = std::move(list); }
    Material* sharedMaterial() const { return materials.empty() ? nullptr : materials.front().get(); }
    void setSharedMaterial(Material* m);
    // The first material as this renderer's own copy: the first call copies a
    // shared material onto this object and puts the copy in the list, so a
    // colour change here leaves the other holders alone. nullptr when the
    // list is empty or its first entry is none.
    Material* material();

    // World-space box around what is drawn.
    virtual Bounds bounds() const = 0;

    // Drawn this frame: active, enabled and not left out by its LOD group.
    bool isVisible() const { return isActiveAndEnabled() && !lodHidden_; }
    bool hiddenByLod() const { return lodHidden_; }

protected:
    void onEnable() override;
    void onDisable() override;
    template <class T>
    static void describeRenderer(Fields<T>& f) {
        f.template field<std::vector<Ref<Material>>>("materials", &T::materials);
    }

private:
    friend class LODGroup;
    friend class RenderSystem;
    bool lodHidden_ = false;
    Ref<Material> instance_;  // this renderer's own copy, once material() made it
};

class MeshRenderer : public Renderer {
    VK_COMPONENT(MeshRenderer)
public:
    static void describe(Fields<MeshRenderer>& f) { describeRenderer(f); }
    // The mesh of the MeshFilter on this object, else none.
    MeshFilter* meshFilter() const { return getComponent<MeshFilter>(); }
    // The mesh's local box carried through the object's position, rotation
    // and scale; a point at the object's position when it has no mesh.
    Bounds bounds() const override;
    // Local box of the mesh (empty box at the origin without one).
    Bounds localBounds() const;
};

// World-space box of `local` (an object-space box) carried through `t`.
Bounds transformBounds(const Transform& t, const Bounds& local);

// ---------------------------------------------------------------- Lights

enum class LightType { Directional, Point, Spot };

// A light; it shines while its component is enabled on an active object.
class Light : public Component {
    VK_COMPONENT(Light)
public:
    static void describe(Fields<Light>& f) {
        f.field("type", &Light::type)
            .field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("range", &Light::range)
            .field("spotAngle", &Light::spotAngle);
    }
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot
    float spotAngle = 30.0f;  // spot, full cone angle in degrees

    bool isOn() const { return isActiveAndEnabled(); }
    void setOn(bool on) { setEnabled(on); }

protected:
    void onEnable() override;
    void onDisable() override;
};

// ---------------------------------------------------------------- Level of detail

// Shows one level of detail at a time, chosen by how tall the group appears
// on the main camera's screen: level i is shown while the group's
// screen-relative height (its size over the height of the view at its
// distance) is at least transition height i and below the height of every
// earlier level; below the last height nothing is shown. The renderers of
// level i are those in the hierarchy of `levels[i]`.
class LODGroup : public Component {
    VK_COMPONENT(LODGroup)
public:
    static void describe(Fields<LODGroup>& f) {
        f.field("transitionHeights", &LODGroup::transitionHeights)
            .field("levels", &LODGroup::levels)
            .field("size", &LODGroup::size);
    }

    std::vector<float> transitionHeights;  // one per level, falling (1 to 0)
    std::vector<Ref<GameObject>> levels;   // index-parallel with the heights
    float size = 0;  // local size of the group; 0: the largest side of its renderers' box

    size_t levelCount() const { return transitionHeights.size(); }
    // Throws std::out_of_range for a level that does not exist.
    float transitionHeight(size_t level) const;
    void setTransitionHeight(size_t level, float height);
    std::vector<Renderer*> renderers(size_t level) const;

    // Height of the group on `camera`'s screen, 0 to 1 (and above when closer).
    float screenRelativeHeight(const Camera& camera) const;
    // The level a camera would show: -1 when below every height (culled).
    int levelFor(const Camera& camera) const;
    // The level chosen at the last render step (0 before the first).
    int activeLevel() const { return activeLevel_; }
    // Chooses the level for `camera` (nullptr: show level 0) and hides the
    // renderers of the other levels. The render step calls it every frame.
    void apply(const Camera* camera);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    Bounds worldBounds() const;
    int activeLevel_ = 0;
};

// ---------------------------------------------------------------- Particles

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float size = 0;
    float energy = 0;     // seconds left
    float startEnergy = 0;
};

// An emitter of simple particles: each lives a drawn time (its energy), moves
// at a constant velocity and has a drawn size. While `emitting` is set it
// spawns a drawn number per second inside its ellipsoid. The simulation runs
// in the render step on scaled time (a paused run freezes it) and draws from
// the emitter's own seeded random source, so counts are deterministic and the
// game's random sequence is untouched.
class ParticleEmitter : public Component {
    VK_COMPONENT(ParticleEmitter)
public:
    static void describe(Fields<ParticleEmitter>& f) {
        f.field("emit", &ParticleEmitter::emitting)
            .field("minSize", &ParticleEmitter::minSize)
            .field("maxSize", &ParticleEmitter::maxSize)
            .field("minEnergy", &ParticleEmitter::minEnergy)
            .field("maxEnergy", &ParticleEmitter::maxEnergy)
            .field("minEmission", &ParticleEmitter::minEmission)
            .field("maxEmission", &ParticleEmitter::maxEmission)
            .field("worldVelocity", &ParticleEmitter::worldVelocity)
            .field("localVelocity", &ParticleEmitter::localVelocity)
            .field("rndVelocity", &ParticleEmitter::rndVelocity)
            .field("ellipsoid", &ParticleEmitter::ellipsoid)
            .field("maxParticles", &ParticleEmitter::maxParticles)
            .field("seed", &ParticleEmitter::seed)
            .field("color", &ParticleEmitter::color);
    }

    bool emitting = true;
    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;       // particle life, seconds
    float minEmission = 50.0f, maxEmission = 50.0f;  // particles per second
    Vec3 worldVelocity{};
    Vec3 localVelocity{};  // in the emitter's rotation
    // Each axis adds a uniform draw from -|v| to +|v|.
    Vec3 rndVelocity{};
    Vec3 ellipsoid{1, 1, 1};  // spawn volume, diameters, in the emitter's rotation
    int maxParticles = 20000;
    int seed = 1;
    Color color = Color::white();

    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    void clearParticles() { particles_.clear(); }
    // Spawns `count` particles now (even while not emitting), up to the cap.
    void emitNow(int count);
    // Advances by `dt` seconds: ages and moves the particles, then spawns.
    void simulate(float dt);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void spawnOne();
    Random& random();
    std::vector<Particle> particles_;
    bool seeded_ = false;
    double owed_ = 0;  // fractional particles carried to the next step
    Random random_;
};

// ---------------------------------------------------------------- Animators

// Plays a model's motions (the clip set of `controller`) chosen by integer
// parameters, at `speed`. The state is what a backend samples: the current
// parameters and how far playback has come.
class Animator : public Component {
    VK_COMPONENT(Animator)
public:
    static void describe(Fields<Animator>& f) {
        f.field("controller", &Animator::controller).field("speed", &Animator::speed);
    }
    AssetPath controller;
    float speed = 1.0f;

    // An unknown parameter reads 0.
    int getInteger(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    bool hasParameter(std::string_view name) const;
    const std::map<std::string, int, std::less<>>& parameters() const { return ints_; }

    bool playing() const { return playing_; }
    void startPlayback() { playing_ = true; }
    void stopPlayback() { playing_ = false; }
    // Seconds of motion played, scaled by speed.
    double playbackTime() const { return time_; }
    // Advances playback by `dt` seconds (the render step does it).
    void advance(float dt) {
        if (playing_ && isActiveAndEnabled()) time_ += static_cast<double>(dt) * speed;
    }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::map<std::string, int, std::less<>> ints_;
    bool playing_ = true;
    double time_ = 0;
};

// ---------------------------------------------------------------- 3D text

enum class TextAlignment { Left, Center, Right };

// A text label placed in the world (drawn in the object's x-y plane).
class TextMesh : public Component {
    VK_COMPONENT(TextMesh)
public:
    static void describe(Fields<TextMesh>& f) {
        f.field("text", &TextMesh::text)
            .field("color", &TextMesh::color)
            .field("fontSize", &TextMesh::fontSize)
            .field("characterSize", &TextMesh::characterSize)
            .field("anchor", &TextMesh::anchor)
            .field("alignment", &TextMesh::alignment)
            .field("font", &TextMesh::font);
    }
    std::string text;
    Color color = Color::white();
    int fontSize = 0;            // 0: the font's own size
    float characterSize = 1.0f;  // world units per font em at scale 1
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    AssetPath font;

protected:
    void onEnable() override;
    void onDisable() override;
};

// ---------------------------------------------------------------- Render service

// Draws frames. The headless backend draws nothing; the desktop backend draws
// the scene with OpenGL. The screen's size is the device's (vk::Device).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the world as it stands (the render step has chosen LOD levels and
    // advanced particles and animators).
    virtual void drawFrame(World& world) = 0;
    // Copies the rectangle (pixels, from the bottom-left; inside the screen)
    // of the last drawn frame into `out`, whose size is the rectangle's.
    virtual void readPixels(int x, int y, int width, int height, Image& out) = 0;
};

// Counts frames; its read-back is a picture filled with the main camera's
// background colour at the last frame (black before any).
class HeadlessRenderBackend : public RenderBackend {
public:
    void drawFrame(World& world) override;
    void readPixels(int x, int y, int width, int height, Image& out) override;
    int64_t framesDrawn() const { return frames_; }

private:
    int64_t frames_ = 0;
    Color clear_ = Color::black();
};

// The render service: installed on the world, it runs the render step of
// every frame (from World::beforeRender): LOD levels for the main camera,
// particle and animator time, then the backend's drawFrame.
class RenderSystem {
public:
    RenderSystem(World& world, std::shared_ptr<RenderBackend> backend);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Installs a render service (headless backend when none is given) and
    // returns it.
    static RenderSystem& install(World& world, std::shared_ptr<RenderBackend> backend = nullptr);

    RenderBackend& backend() const { return *backend_; }
    // The device's screen (1280 x 720 while no device is installed).
    int screenWidth() const;
    int screenHeight() const;
    int64_t framesRendered() const { return frames_; }

    // The render step; called by the world in its frame order.
    void renderFrame();

    // The screen (or a rectangle of it, pixels from the bottom-left) as a new
    // RGB24 picture of the asked size. Parts of the rectangle off the screen
    // stay black and are reported once to the log. Call it after the frame
    // is drawn (from an end-of-frame wait) to get the finished frame.
    // Throws std::invalid_argument for a negative or absurd size.
    // `mipmaps` marks the picture for a backend to build mip levels when it
    // draws it.
    std::shared_ptr<Image> captureScreen(bool mipmaps = false);
    std::shared_ptr<Image> captureScreen(int x, int y, int width, int height, bool mipmaps = false);

    // What a backend draws, without walking the scene: the enabled
    // components of each kind on active objects (in no set order; a backend
    // sorts as it needs). Camera::main uses cameras().
    std::vector<Camera*> cameras() const;
    std::vector<Renderer*> renderers() const;
    std::vector<Light*> lights() const;
    std::vector<TextMesh*> labels() const;
    std::vector<ParticleEmitter*> emitters() const;
    // The visible renderers (LOD included) on layers in the camera's culling mask.
    std::vector<Renderer*> renderersSeenBy(const Camera& camera) const;

    // Those components announce themselves while enabled (and LOD groups
    // and animators, for the render step's own work).
    void track(Component* c);
    void untrack(Component* c);

private:
    enum class Kind { Camera, Renderer, Light, Label, Lod, Emitter, Animator, Count };
    static int kindOf(const Component* c);
    // Add and remove in constant time (removal moves the last entry in).
    struct Set {
        std::vector<Ref<Component>> items;
        std::unordered_map<const Component*, size_t> index;
        void add(Component* c);
        void remove(const Component* c);
        void prune();  // drops entries of destroyed components
    };
    template <class T>
    std::vector<T*> live(Kind k) const;

    World& world_;
    std::array<Set, static_cast<size_t>(Kind::Count)> sets_;
    std::shared_ptr<RenderBackend> backend_;
    int64_t frames_ = 0;
    uint64_t subscription_ = 0;
};

}  // namespace vk

VK_ENUM_NAMES(vk::MeshShape, {vk::MeshShape::None, "None"}, {vk::MeshShape::Box, "Box"},
              {vk::MeshShape::Cylinder, "Cylinder"}, {vk::MeshShape::Quad, "Quad"}, {vk::MeshShape::Strip, "Strip"})
VK_ENUM_NAMES(vk::LightType, {vk::LightType::Directional, "Directional"}, {vk::LightType::Point, "Point"},
              {vk::LightType::Spot, "Spot"})
VK_ENUM_NAMES(vk::TextAlignment, {vk::TextAlignment::Left, "Left"}, {vk::TextAlignment::Center, "Center"},
              {vk::TextAlignment::Right, "Right"})
