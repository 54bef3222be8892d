/*
 * Draws a World into an off-screen target with OpenGL, then copies the picture to the window.
 * drawFrame fixes the order: size the targets, drop resources of dead owners, bring scene and
 * lights up to date once, draw the cameras, draw the screen interface, resolve, present. Opaque
 * renderers that have stayed still are merged into world-space batches, and the rest are drawn
 * singly from cached entries. Interface quads collect in one vertex list, which is flushed when
 * the canvas, mask or pass changes. The GL context must be current from construction through
 * releaseContext.
 */
#include "platform/desktop/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/media/camera.h"
#include "platform/desktop/gl.h"
#include "platform/desktop/leak_check.h"
#include "platform/desktop/png.h"
#include "platform/system/device.h"
#include "platform/media/environment.h"
#include "platform/media/input_field.h"
#include "platform/core/log.h"
#include "platform/media/overlay.h"
#include "platform/media/ui.h"
#include "platform/core/world.h"

namespace vk {

namespace {

// Must equal the array size 8 written in kMeshFragment: setLightsFor sends this many vec4 values
// per array, and uLightCount, which bounds the shader's loop, cannot exceed it.
constexpr int kMaxLights = 8;

// Attribute locations 0 to 2 match setupVertexLayout. Batches come through here too, already in
// world space, with an identity uModel and a uInvScale2 of one. For a scale of (2, 1, 1) the
// normal (1, 1, 0) first becomes (0.25, 1, 0) and then, through the model matrix, (0.5, 1, 0),
// which is perpendicular to the stretched surface again.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uInvScale2;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // mat3(uModel) is rotation times scale; dividing by the squared scale
    // first leaves rotation over scale, the inverse transpose.
    vNormal = mat3(uModel) * (aNormal * uInvScale2);
    vUv = aUv;
    gl_Position = uProj * (uView * w);
}
)";

// A light fades with the square of one minus distance over range: 5 away with a range of 10 gives
// 0.5 squared, 0.25. A spot goes from dark at the cone's edge to full a quarter of the way from
// that cosine to 1. Linear fog from 10 to 110 leaves (110 - 60) / 100, half of the surface colour,
// at distance 60. Light and fog change the colour but not the alpha.
const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uLit;
uniform int uTextured;   // 0 none, 1 colour picture, 2 coverage (text)
uniform sampler2D uTex;
uniform vec3 uSunDir;    // the way the sunlight travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // position, range
uniform vec4 uLightColor[8];  // colour times intensity, 1 for a spot
uniform vec4 uLightDir[8];    // spot direction, cosine of the half angle
uniform int uFogMode;         // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;      // density, start, end
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
    vec4 base = uColor;
    if (uTextured == 1) base *= texture(uTex, vUv);
    else if (uTextured == 2) base.a *= texture(uTex, vUv).r;
    vec3 c = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
        for (int i = 0; i < uLightCount; ++i) {
            vec3 d = uLightPos[i].xyz - vWorld;
            float dist = length(d);
            float range = uLightPos[i].w;
            if (dist >= range) continue;
            vec3 l = d / max(dist, 1e-4);
            float att = 1.0 - dist / range;
            att *= att;
            if (uLightColor[i].w > 0.5) {
                float edge = uLightDir[i].w;
                att *= smoothstep(edge, mix(edge, 1.0, 0.25), dot(-l, uLightDir[i].xyz));
            }
            light += uLightColor[i].rgb * att * max(dot(n, l), 0.0);
        }
        c *= light;
    }
    if (uFogMode != 0) {
        float dist = length(vWorld - uCamPos);
        float f;
        if (uFogMode == 1) f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParams.x * dist);
        else { float e = uFogParams.x * dist; f = exp(-e * e); }
        c = mix(uFogColor, c, f);
    }
    fragColor = vec4(c, base.a);
}
)";

// Colour and mode travel with each vertex, so a whole canvas of fills,
// pictures and glyphs draws in as few calls as it has textures.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;  // 0 solid, 1 colour picture, 2 coverage (text)
uniform mat4 uMatrix;  // screen pixels to clip space (through a camera for its canvases)
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = uMatrix * vec4(aPos, 0.0, 1.0);
}
)";

// The mode is an interpolated float, so thresholds at 0.5 and 1.5 tell 0, 1 and 2 apart where an
// exact comparison might miss. Mode 0 does not depend on the texture, which is what lets solids
// join a batch that has some picture bound.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vMode > 1.5) c.a *= texture(uTex, vUv).r;
    else if (vMode > 0.5) c *= texture(uTex, vUv);
    fragColor = c;
}
)";

// The caller owns the returned shader. On failure the shader is deleted before the throw, and
// `what` with the driver's log goes into the message.
GLuint compile(GLenum type, const char* source, const char* what) {
    GLuint s = gl::CreateShader(type);
    gl::ShaderSource(s, 1, &source, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, so the message ends properly even when the driver writes no log; longer
        // logs are cut to fit.
        char logText[2048] = {};
        gl::GetShaderInfoLog(s, sizeof logText, nullptr, logText);
        gl::DeleteShader(s);
        throw std::runtime_error(std::string("the ") + what + " shader does not compile: " + logText);
    }
    return s;
}

// Returns a program the caller must delete, or throws with the driver's log. The vertex and
// fragment sources have to agree on their in and out names, which is checked at the link and not
// at compilation.
GLuint link(const char* vs, const char* fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // Deleting an attached shader just marks it. GL keeps it until the program is deleted, so the
    // program owns both from here on and no shader names need storing.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char logText[2048] = {};
        gl::GetProgramInfoLog(p, sizeof logText, nullptr, logText);
        gl::DeleteProgram(p);
        throw std::runtime_error(std::string("the ") + what + " shader does not link: " + logText);
    }
    return p;
}

// A plain handle that can be copied freely, and no destructor frees the GL name. Impl's maps and
// fields own the names and delete them explicitly.
struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
};

// Leaves the new texture bound on the active unit. The caller owns the returned name, and `data`
// must hold h rows of w pixels without padding.
Texture uploadTexture(const uint8_t* data, int w, int h, GLenum format, bool mipmaps) {
    Texture t;
    t.width = w;
    t.height = h;
    gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    // GL by default expects rows to start on 4-byte boundaries. A 3-pixel RGB row is 9 bytes and
    // would be read as 12, slanting the picture, so the alignment is set to 1.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = format == GL_RED ? GL_R8 : format == GL_RGB ? GL_RGB8 : GL_RGBA8;
    gl::TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    // Clamping stops linear filtering at an edge from mixing in pixels of the opposite edge.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The minifying filter has to be set in both cases. GL's default one reads mipmaps, and a
    // texture without them would count as incomplete and not sample its pixels.
    if (mipmaps) {
        gl::GenerateMipmap(GL_TEXTURE_2D);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

// Any format other than RGBA32 is read as three bytes per pixel.
Texture uploadImage(const Image& img) {
    return uploadTexture(img.bytes().data(), img.width(), img.height(),
                         img.format() == PixelFormat::RGBA32 ? GL_RGBA : GL_RGB, img.mipmaps());
}

// A framebuffer with a colour and a depth renderbuffer.
struct Target {
    // Zero names mean "not created", the state release() returns to, so release() may be called
    // repeatedly. There is no destructor: a Target that goes away without release() leaks its GL
    // objects.
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    void release() {
        if (fbo) gl::DeleteFramebuffers(1, &fbo);
        if (color) gl::DeleteRenderbuffers(1, &color);
        if (depth) gl::DeleteRenderbuffers(1, &depth);
        *this = {};
    }
    // Frees the former buffers first, so resizing is just another create(). The new framebuffer
    // stays bound, and callers bind what they need afterwards. When it throws, the names and sizes
    // are still set, and release() is what frees them.
    void create(int w, int h, int s) {
        release();
        width = w;
        height = h;
        samples = s;
        gl::GenFramebuffers(1, &fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl::GenRenderbuffers(1, &color);
        gl::BindRenderbuffer(GL_RENDERBUFFER, color);
        // Colour and depth must have the same sample count or the framebuffer is incomplete. Zero
        // samples means ordinary storage, which can be read back and blitted with scaling.
        if (s > 0) gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        else gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        gl::GenRenderbuffers(1, &depth);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
        if (s > 0) gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
        else gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the off-screen framebuffer (" + std::to_string(w) + " x " + std::to_string(h) +
                                     ", " + std::to_string(s) + " samples) is not complete");
    }
};

// The GPU copy of one filter's mesh. `owner` tells whether the filter is still alive, `revision`
// is the mesh revision last uploaded, and a `count` of 0 marks a mesh with nothing to draw.
struct GpuMesh {
    Ref<MeshFilter> owner;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    uint64_t revision = 0;
    void release() {
        if (vao) gl::DeleteVertexArrays(1, &vao);
        if (vbo) gl::DeleteBuffers(1, &vbo);
        if (ebo) gl::DeleteBuffers(1, &ebo);
        vao = vbo = ebo = 0;
    }
};

// Interleaved vertex: position, normal, uv.
struct Vertex {
    // setupVertexLayout depends on this order: offsets 0, 12 and 24 bytes with a stride of 32.
    // Batches, single meshes, particles and labels share it.
    float px, py, pz, nx, ny, nz, u, v;
};

// Positions are already in screen pixels, so items with different transforms can share a batch.
// init() describes this layout to GL by float offsets 0, 2, 4 and 8; a field added or moved here
// needs the same change there.
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float mode;  // 0 solid, 1 picture, 2 coverage
};

// A run of the interface's vertex list drawn with one texture (0: solids only).
struct UiBatch {
    // `first` and `count` are in vertices, not triangles. A batch that starts with 0 takes on the
    // first real texture appended to it.
    GLuint texture = 0;
    size_t first = 0, count = 0;
};

// `lastUsed` is the frame number of the last lookup, which dropUnusedTexts compares with the
// current one.
struct CachedLayout {
    TextLayout layout;
    int64_t lastUsed = 0;
};

// The points with ax + by + cz + d >= 0 lie on the inner side. frustum() scales the normal to
// length one, so that sum is a distance in world units and can be compared with a radius.
struct Plane {
    float a, b, c, d;
};

// Static scenery is merged into one buffer per look (colour, shading,
// texture, layer) and square of ground, so a few dozen draws cover the
// route's thousand-odd fixed meshes while each batch can still be culled.
constexpr float kBatchCell = 150.0f;
// A renderer that has kept its pose, mesh, look and visibility this many
// frames counts as static scenery; one that changes after that never does
// again (a train standing at a platform is not scenery).
constexpr int64_t kSettleFrames = 30;

// What a mesh looks like, as far as a draw call can tell.
struct Look {
    Color color;
    bool lit = true;
    bool blended = false;
    // Points into Impl::assetTextures. Entries there are not erased while the backend draws, and
    // an unordered_map keeps its elements in place as it grows, so the address can be kept across
    // frames and compared as the picture's identity.
    const Texture* texture = nullptr;
    int layer = 0;
    // Decides whether a renderer's look has changed since the last frame. A field added to Look
    // belongs both here and in BatchKey's ordering, or renderers with different looks would be
    // merged into one draw.
    bool operator==(const Look& o) const {
        return color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && color.a == o.color.a &&
               lit == o.lit && blended == o.blended && texture == o.texture && layer == o.layer;
    }
};

// Renderers with equal keys go into the same buffer. The cell is that of the renderer's box
// centre, so a batch can reach somewhat past its square, which is why culling uses the batch's
// real bounds.
struct BatchKey {
    Look look;
    int cellX = 0, cellZ = 0;
    bool operator<(const BatchKey& o) const {
        const Look &a = look, &b = o.look;
        // std::tie compares field by field, giving the strict order std::map needs. Textures are
        // ordered by address, so the order of batches may differ between runs, but equal looks
        // still meet.
        return std::tie(cellX, cellZ, a.color.r, a.color.g, a.color.b, a.color.a, a.lit, a.blended, a.texture, a.layer) <
               std::tie(o.cellX, o.cellZ, b.color.r, b.color.g, b.color.b, b.color.a, b.lit, b.blended, b.texture,
                        b.layer);
    }
};

Vec3 toVec(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

// drawFrame sets `world`, `frame` and `screen` before the helpers run, and they read them from
// here. `meshes`, `imageTextures` and `entries` are keyed by raw address, so each entry also holds
// a Ref or weak_ptr that tells a new object at a reused address from the old one.
struct GlRenderBackend::Impl {
    GlPresenter presenter;
    std::shared_ptr<FontSet> fonts;
    GLuint meshProgram = 0, uiProgram = 0;
    std::unordered_map<std::string, GLint> meshUniforms, uiUniforms;
    GLuint uiVao = 0, uiVbo = 0;
    // Uses the Vertex layout, so these go through the mesh program and need no shader of their
    // own.
    GLuint dynVao = 0, dynVbo = 0;  // particles and labels
    // `resolved` has one sample per pixel and is what the window copy and readPixels take.
    // `multisampled` exists only while anti-aliasing is on; the frame is then drawn there and
    // resolved afterwards.
    Target resolved, multisampled;
    std::unordered_map<const MeshFilter*, GpuMesh> meshes;
    std::unordered_map<std::string, Texture> assetTextures;  // id 0: could not be loaded (logged once)
    // The weak_ptr lets the application drop an image while its texture is cached; dropDeadMeshes
    // then frees the texture.
    std::map<const Image*, std::pair<std::weak_ptr<const Image>, Texture>> imageTextures;

    // One entry per mesh renderer drawn lately: what was derived from its
    // pose and mesh, kept while the pose stamp and the mesh revision stay.
    struct Entry {
        Ref<Renderer> renderer;
        MeshRenderer* mesh = nullptr;   // the renderer, when it is a mesh renderer
        Ref<MeshFilter> filter;
        uint64_t structure = 0;         // world structure revision the filter was looked up at
        // UINT64_MAX means "not read yet", so that filling the entry for the first time does not
        // pass for a movement.
        uint64_t stamp = UINT64_MAX, meshRevision = UINT64_MAX;
        Mat4 model;
        Vec3 scale;
        Vec3 invScale2;
        bool mirrored = false;
        Bounds bounds;
        Look look;
        bool drawable = false;          // visible, with a mesh
        int64_t seen = -1;              // last frame it was among the renderers
        int64_t steadySince = 0;        // frame of its last change
        bool moved = false;             // changed after it had settled: never batched
        // This flag and `key` decide membership. A batch's member list may name a renderer that
        // has left, until the batch is rebuilt.
        bool inBatch = false;
        BatchKey key;
    };
    std::unordered_map<const Renderer*, Entry> entries;
    struct Batch {
        // Used as lookup keys into `entries` and not dereferenced, so a renderer destroyed since
        // it joined does no harm here.
        std::vector<const Renderer*> members;
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        Bounds bounds;
        // Starts true, so a new batch is built before its first draw.
        bool dirty = true;
        void release() {
            if (vao) gl::DeleteVertexArrays(1, &vao);
            if (vbo) gl::DeleteBuffers(1, &vbo);
            if (ebo) gl::DeleteBuffers(1, &ebo);
            vao = vbo = ebo = 0;
            count = 0;
        }
    };
    std::map<BatchKey, Batch> batches;
    std::vector<Entry*> loose;          // drawable renderers not in a batch, this frame
    int batchedRenderers = 0;

    // The frame's lights, read once for every camera and draw.
    struct FrameLight {
        // Copied out so that culling and upload need no calls into the scene. `color` is already
        // multiplied by the intensity, `range` is at least 0.001, and `cosHalf` is the cosine of
        // half the spot angle, used just for spots.
        Light* light;
        Vec3 position, forward, color;
        float range, cosHalf;
        bool spot;
    };
    std::vector<FrameLight> frameLights;
    Vec3 sunDir{0, -1, 0}, sunColor{0, 0, 0};

    // Lights, particles and labels in hierarchy order (the first sun wins,
    // particles and labels draw in that order), looked up again only when
    // the world's objects changed.
    template <class T>
    struct Ordered {
        const World* world = nullptr;
        uint64_t revision = 0;
        std::vector<T*> items;
    };
    Ordered<Light> orderedLights;
    Ordered<ParticleEmitter> orderedEmitters;
    Ordered<TextMesh> orderedLabels;
    template <class T>
    const std::vector<T*>& ordered(Ordered<T>& o) {
        // The world is compared as well as the revision, since another world may have reached the
        // same number. The returned list stays valid until the next call that finds a change.
        if (o.world != world || o.revision != world->structureRevision()) {
            o.items = world->findComponents<T>();
            o.world = world;
            o.revision = world->structureRevision();
        }
        return o.items;
    }

    std::unordered_map<std::string, CachedLayout> layouts;  // set texts, dropped two frames after last use
    std::unique_ptr<GlyphAtlas> atlas;
    Texture atlasTexture;
    uint64_t atlasGeneration = 0;
    std::vector<UiVertex> uiVertices;  // the pass being built, uploaded once
    std::vector<UiBatch> uiBatches;
    // Kept between images to reuse their memory. Two are needed because an image's shadow is a
    // moved copy made while the original triangles are still waiting to be drawn.
    std::vector<UiVertex> fanScratch, shadowScratch;
    std::string layoutKey;
    // One white pixel, bound for batches made up of solids alone, so the sampler has a complete
    // texture behind it.
    Texture white;
    int64_t frame = 0;
    int drawCalls = 0;
    int uiDrawCalls = 0, uiVertexCount = 0;
    unsigned glError = 0;
    World* world = nullptr;
    Vec2 screen{1280, 720};

    // A location is fixed once the program is linked, so the cache has no need to be cleared. A
    // name the compiler dropped gives -1, which is cached too, and GL ignores uniforms set there.
    // Setting a value acts on the program in use, so UseProgram must come first.
    GLint mu(const char* name) {
        auto it = meshUniforms.find(name);
        if (it != meshUniforms.end()) return it->second;
        return meshUniforms[name] = gl::GetUniformLocation(meshProgram, name);
    }
    GLint uu(const char* name) {
        auto it = uiUniforms.find(name);
        if (it != uiUniforms.end()) return it->second;
        return uiUniforms[name] = gl::GetUniformLocation(uiProgram, name);
    }

    // Records the layout into the bound vertex array, taking the buffer bound to GL_ARRAY_BUFFER
    // at that moment. Both must be bound before the call, or the attributes would point at another
    // buffer.
    void setupVertexLayout() {
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(6 * sizeof(float)));
    }

    // Needs a current context and a successful gl::load. A shader that does not compile or link
    // throws from here and so out of the backend's constructor.
    void init() {
        meshProgram = link(kMeshVertex, kMeshFragment, "mesh");
        uiProgram = link(kUiVertex, kUiFragment, "interface");
        gl::GenVertexArrays(1, &uiVao);
        gl::GenBuffers(1, &uiVbo);
        gl::BindVertexArray(uiVao);
        gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(2 * sizeof(float)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(4 * sizeof(float)));
        gl::EnableVertexAttribArray(3);
        gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8 * sizeof(float)));
        // Without fonts there is no atlas, and textLayout and uiText return early: pictures and
        // solids are still drawn, text is not.
        if (fonts) {
            atlas = std::make_unique<GlyphAtlas>(fonts);
            // This reserves a name only. syncAtlas gives the texture its storage when it sees a
            // new atlas generation.
            gl::GenTextures(1, &atlasTexture.id);
            atlasTexture.width = atlasTexture.height = atlas->size();
        }
        gl::GenVertexArrays(1, &dynVao);
        gl::GenBuffers(1, &dynVbo);
        gl::BindVertexArray(dynVao);
        gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo);
        setupVertexLayout();
        gl::BindVertexArray(0);
        const uint8_t px[4] = {255, 255, 255, 255};
        white = uploadTexture(px, 1, 1, GL_RGBA, false);
    }

    // Deletes the names but leaves the maps and several fields as they were, so it must run once.
    // releaseContext guards that with released_, and the context must still be current.
    void shutdown() {
        for (auto& [k, m] : meshes) m.release();
        for (auto& [k, b] : batches) b.release();
        for (auto& [k, t] : assetTextures)
            if (t.id) gl::DeleteTextures(1, &t.id);
        for (auto& [k, t] : imageTextures) gl::DeleteTextures(1, &t.second.id);
        if (atlasTexture.id) gl::DeleteTextures(1, &atlasTexture.id);
        if (white.id) gl::DeleteTextures(1, &white.id);
        resolved.release();
        multisampled.release();
        if (uiVao) gl::DeleteVertexArrays(1, &uiVao);
        if (uiVbo) gl::DeleteBuffers(1, &uiVbo);
        if (dynVao) gl::DeleteVertexArrays(1, &dynVao);
        if (dynVbo) gl::DeleteBuffers(1, &dynVbo);
        if (meshProgram) gl::DeleteProgram(meshProgram);
        if (uiProgram) gl::DeleteProgram(uiProgram);
    }

    // ---- Resources

    GpuMesh* meshFor(MeshFilter& mf) {
        // Returns the uploaded mesh, or null when it has no usable triangle. Data goes to the GPU
        // again only when the filter's revision moves on, so asking for the same mesh from several
        // cameras costs one lookup each.
        uint64_t rev = mf.revision();
        auto it = meshes.find(&mf);
        if (it != meshes.end() && (it->second.owner.get() != &mf)) {
            it->second.release();  // a new filter at a freed one's address
            meshes.erase(it);
            it = meshes.end();
        }
        if (it == meshes.end()) it = meshes.emplace(&mf, GpuMesh{}).first;
        GpuMesh& g = it->second;
        // An empty mesh is remembered as well: its vertex array exists with a count of 0, so it
        // gives null here without being read again.
        if (g.vao && g.revision == rev) return g.count ? &g : nullptr;
        const MeshData& data = mf.mesh();
        g.owner = Ref<MeshFilter>(&mf);
        g.revision = rev;
        // The element buffer binding is part of the vertex array's state while the GL_ARRAY_BUFFER
        // binding is not. That is why a later upload binds the vertex array and the vertex buffer
        // but not the index buffer.
        if (!g.vao) {
            gl::GenVertexArrays(1, &g.vao);
            gl::GenBuffers(1, &g.vbo);
            gl::GenBuffers(1, &g.ebo);
            gl::BindVertexArray(g.vao);
            gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
            gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            setupVertexLayout();
        } else {
            gl::BindVertexArray(g.vao);
            gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        std::vector<Vertex> v(data.positions.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Vec3& p = data.positions[i];
            // Normal and uv lists may be shorter than the positions. A missing normal points up,
            // so such a vertex is still lit in a defined way.
            Vec3 n = i < data.normals.size() ? data.normals[i] : Vec3(0, 1, 0);
            Vec2 uv = i < data.uvs.size() ? data.uvs[i] : Vec2();
            v[i] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
        }
        // Indices past the vertex list would read outside the buffer on the GPU.
        std::vector<uint32_t> idx;
        idx.reserve(data.indices.size());
        // Whole triangles only: with 8 indices the loop takes 0 to 5 and leaves the last two. A
        // triangle with one bad index is dropped entirely, so the remaining ones stay aligned in
        // threes.
        for (size_t i = 0; i + 2 < data.indices.size(); i += 3)
            if (data.indices[i] < v.size() && data.indices[i + 1] < v.size() && data.indices[i + 2] < v.size())
                idx.insert(idx.end(), {data.indices[i], data.indices[i + 1], data.indices[i + 2]});
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                       GL_STATIC_DRAW);
        g.count = static_cast<GLsizei>(idx.size());
        // Unbound so that a later index buffer binding is not recorded into this mesh's vertex
        // array.
        gl::BindVertexArray(0);
        return g.count ? &g : nullptr;
    }

    // Called at the start of a frame, before pointers into these maps are taken for drawing. Asset
    // textures are not swept, because Look keeps their addresses across frames; they stay until
    // shutdown.
    void dropDeadMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (!it->second.owner) {
                it->second.release();
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = imageTextures.begin(); it != imageTextures.end();) {
            if (it->second.first.expired()) {
                gl::DeleteTextures(1, &it->second.second.id);
                it = imageTextures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A picture file under assets/; nullptr when it cannot be used (logged once).
    const Texture* assetTexture(const std::string& path) {
        // The pointer stays valid until shutdown, whatever else is loaded later.
        if (path.empty()) return nullptr;
        auto it = assetTextures.find(path);
        if (it == assetTextures.end()) {
            Texture t;
            std::filesystem::path rel(path);
            // Refuses absolute paths, paths with a backslash (a separator on Windows) and paths
            // with a ".." part, even where the result would stay inside: "a/../b.png" is refused
            // too.
            bool safe = !rel.is_absolute() && path.find('\\') == std::string::npos;
            for (auto& part : rel)
                if (part == "..") safe = false;
            if (!safe) {
                log::error("picture path refused (it leaves the assets folder): \"" + path + "\"");
            } else {
                try {
                    auto img = loadPng(world->assetsRoot() / rel);
                    Image copy = *img;
                    t = uploadTexture(copy.bytes().data(), copy.width(), copy.height(), GL_RGBA, true);
                } catch (const PngError& e) {
                    log::error(std::string("picture not drawn: ") + e.what());
                }
            }
            // A refused or unreadable picture is stored with id 0. That is what keeps the log to
            // one line and the disk from being read again in every frame.
            it = assetTextures.emplace(path, t).first;
        }
        return it->second.id ? &it->second : nullptr;
    }

    // The texture is reused only when the stored weak_ptr still locks to this very image. If the
    // address belongs to a new image, the old texture is deleted and the new pixels are uploaded.
    // Pixels are read once per image object, so a changed picture has to come as a new one. Unlike
    // an asset texture, the result may be gone in a later frame.
    const Texture* imageTexture(const std::shared_ptr<const Image>& img) {
        if (!img || img->empty()) return nullptr;
        auto it = imageTextures.find(img.get());
        if (it != imageTextures.end() && it->second.first.lock() == img) return &it->second.second;
        if (it != imageTextures.end()) {
            gl::DeleteTextures(1, &it->second.second.id);
            imageTextures.erase(it);
        }
        Texture t = uploadImage(*img);
        return &imageTextures.emplace(img.get(), std::make_pair(std::weak_ptr<const Image>(img), t)).first->second.second;
    }

    const Texture* spriteTexture(const Sprite& s) {
        // An image held in memory takes precedence over an asset path.
        if (s.image()) return imageTexture(s.image());
        return assetTexture(s.asset());
    }

    // A text set once and kept while it is drawn; the glyphs come from the
    // atlas, so no text is ever a texture of its own (nor limited by the
    // largest texture the GPU takes).
    const TextLayout* textLayout(const std::string& text, int pixelSize, int style, int wrap) {
        // `wrap` is the width in pixels at which lines break, and callers pass 0 for text that is
        // not to wrap. The returned pointer is good for the current frame and is refreshed by
        // asking again.
        if (!fonts || !atlas || text.empty()) return nullptr;
        // The key is built in kept storage: texts are looked up every frame.
        std::string& key = layoutKey;
        key.clear();
        // The three numbers go in as raw bytes of fixed width ahead of the text, so two different
        // settings cannot give the same key whatever the text contains.
        key.append(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize)
            .append(reinterpret_cast<const char*>(&style), sizeof style)
            .append(reinterpret_cast<const char*>(&wrap), sizeof wrap)
            .append(text);
        auto it = layouts.find(key);
        if (it == layouts.end())
            it = layouts.emplace(key, CachedLayout{fonts->layout(text, pixelSize, style, static_cast<float>(wrap))}).first;
        it->second.lastUsed = frame;
        return &it->second.layout;
    }

    void dropUnusedTexts() {
        for (auto it = layouts.begin(); it != layouts.end();) {
            // A text last used in frame 10 is still kept in frame 12 and dropped in frame 13, so
            // one that is missing for a frame need not be set again.
            if (it->second.lastUsed + 2 < frame) it = layouts.erase(it);
            else ++it;
        }
    }

    // The atlas's new glyphs to the GPU (the whole sheet after it started afresh).
    void syncAtlas() {
        // Must run after the glyphs of a draw have been requested and before that draw is issued,
        // since asking for a glyph can add it to the sheet. It leaves the atlas texture bound, and
        // uiFlush binds its own textures afterwards.
        if (!atlas) return;
        auto [first, last] = atlas->takeDirtyRows();
        gl::BindTexture(GL_TEXTURE_2D, atlasTexture.id);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        int n = atlas->size();
        // A new generation means that earlier positions no longer hold, so the full sheet is sent
        // and the storage is defined anew. TexSubImage2D below can only overwrite storage that
        // already exists.
        if (atlasGeneration != atlas->generation()) {
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, n, n, 0, GL_RED, GL_UNSIGNED_BYTE, atlas->pixels().data());
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            atlasGeneration = atlas->generation();
        } else if (last > first) {
            // `last` is exclusive. With rows 10 to 14 dirty, 4 full rows are sent, starting 10 * n
            // bytes into the sheet, at one byte per pixel.
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, n, last - first, GL_RED, GL_UNSIGNED_BYTE,
                              atlas->pixels().data() + static_cast<size_t>(first) * n);
        }
    }

    // ---- 3D

    void setMatrix(GLint loc, const Mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, &m.m[0][0]); }

    // A point is in view when each of its clip x, y and z lies between -w and w. Adding a row of
    // the matrix to the w row, or subtracting it, turns each of these limits into a plane facing
    // inward, in the order left, right, bottom, top, near, far.
    static std::array<Plane, 6> frustum(const Mat4& vp) {
        std::array<Plane, 6> p{};
        auto row = [&](int r) { return std::array<float, 4>{vp(r, 0), vp(r, 1), vp(r, 2), vp(r, 3)}; };
        auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        for (int i = 0; i < 3; ++i) {
            const auto& r = i == 0 ? r0 : i == 1 ? r1 : r2;
            p[i * 2] = {r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]};
            p[i * 2 + 1] = {r3[0] - r[0], r3[1] - r[1], r3[2] - r[2], r3[3] - r[3]};
        }
        for (auto& q : p) {
            // Without unit normals the plane values would not be distances, and the radius tests
            // in inFrustum and setEnvironment would compare different units.
            float len = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
            if (len > 0) q = {q.a / len, q.b / len, q.c / len, q.d / len};
        }
        return p;
    }
    // Tests the sphere around the box: a size of (2, 2, 1) has a diagonal of 3 and so a radius of
    // 1.5. The sphere is larger than the box, so something just outside may be drawn, but a box
    // that is in view is not dropped.
    static bool inFrustum(const std::array<Plane, 6>& planes, const Bounds& b) {
        float radius = b.size.length() * 0.5f;
        for (const auto& q : planes)
            if (q.a * b.center.x + q.b * b.center.y + q.c * b.center.z + q.d < -radius) return false;
        return true;
    }

    // ---- The frame's scene, read once for every camera

    Look lookOf(MeshRenderer& mr, const MeshFilter& mf) {
        // Without a material the look is the mesh colour, lit and untextured. With one, the
        // colours multiply, so alpha 0.8 on the mesh and 0.5 on the material give 0.4.
        Look l;
        l.color = mf.color;
        if (Material* mat = mr.sharedMaterial()) {
            l.color = {l.color.r * mat->color.r, l.color.g * mat->color.g, l.color.b * mat->color.b,
                       l.color.a * mat->color.a};
            l.lit = mat->shader != "Unlit";
            l.blended = mat->shader == "Transparent";
            l.texture = assetTexture(mat->texture.path);
        }
        // An alpha below 1 blends whatever the shader's name is. This also keeps the renderer out
        // of the batches, which hold opaque looks.
        l.blended = l.blended || l.color.a < 1.0f;
        l.layer = mr.gameObject().layer();
        return l;
    }

    // Equality derived from the map's own ordering, so both agree on which renderers belong
    // together.
    static bool sameKey(const BatchKey& a, const BatchKey& b) { return !(a < b) && !(b < a); }

    // Marks the batch instead of editing it. The rebuild at the end of prepareScene drops the
    // member, so several renderers leaving in one frame cost one rebuild. The renderer itself is
    // drawn singly from this frame on.
    void leaveBatch(Entry& e) {
        if (!e.inBatch) return;
        e.inBatch = false;
        auto it = batches.find(e.key);
        if (it != batches.end()) it->second.dirty = true;
    }

    // Brings every mesh renderer's entry up to date (pose, mesh, look,
    // visibility), settles static ones into batches and lists the rest.
    void prepareScene(const std::vector<Renderer*>& renderers) {
        loose.clear();
        const uint64_t structure = world->structureRevision();
        for (Renderer* r : renderers) {
            // Creates the entry on first sight. `loose` keeps pointers to entries, which works
            // because unordered_map elements do not move and the cleanup below erases just those
            // not seen this frame.
            Entry& e = entries[r];
            if (e.renderer.get() != r) {  // new, or a new renderer at a freed one's address
                leaveBatch(e);
                e = Entry{};
                e.renderer = Ref<Renderer>(r);
                e.mesh = dynamic_cast<MeshRenderer*>(r);
                e.steadySince = frame;
            }
            e.seen = frame;
            // Other kinds of renderer keep an entry, so the cast is not repeated, but they are not
            // drawn here.
            if (!e.mesh) continue;
            MeshRenderer& mr = *e.mesh;
            // The search for the mesh filter is repeated only after the world's structure has
            // changed.
            if (e.structure != structure) {
                e.filter = Ref<MeshFilter>(mr.meshFilter());
                e.structure = structure;
            }
            MeshFilter* mf = e.filter.get();
            const bool drawable = mr.isVisible() && !mr.gameObject().pendingDestroy() && mf && mf->shape != MeshShape::None;
            bool changed = drawable != e.drawable;
            if (drawable) {
                const uint64_t stamp = mr.transform().poseStamp(), revision = mf->revision();
                if (stamp != e.stamp || revision != e.meshRevision || !e.drawable) {
                    // Counts as a change only when earlier values existed and differ. Becoming
                    // drawable also leads here, but that case has been counted by the comparison
                    // above.
                    if (e.stamp != UINT64_MAX && (stamp != e.stamp || revision != e.meshRevision)) changed = true;
                    const Transform& t = mr.transform();
                    e.scale = t.lossyScale();
                    e.model = Mat4::trs(t.position(), t.rotation(), e.scale);
                    // One over the squared scale, so 2 gives 0.25. A flattened axis gives 0
                    // instead of an infinity that would spoil the normals.
                    auto inv2 = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / (v * v) : 0.0f; };
                    e.invScale2 = {inv2(e.scale.x), inv2(e.scale.y), inv2(e.scale.z)};
                    // A negative scale mirrors the mesh and so turns its winding round.
                    e.mirrored = e.scale.x * e.scale.y * e.scale.z < 0;
                    e.bounds = transformBounds(t, mf->localBounds());
                    e.stamp = stamp;
                    e.meshRevision = revision;
                }
                // Compared in each frame the renderer is drawable, because the pose and mesh test
                // above does not look at the material or the layer.
                Look look = lookOf(mr, *mf);
                if (!(look == e.look)) changed = true;
                e.look = look;
            }
            e.drawable = drawable;
            if (changed) {
                // A change after 30 steady frames disqualifies the renderer from batching for
                // good: steady since frame 100 and moved in 140, it stays loose. Moved in 110, it
                // merely starts its wait again. Being shown or hidden counts as a change too.
                if (frame - e.steadySince >= kSettleFrames) e.moved = true;
                e.steadySince = frame;
                leaveBatch(e);
            }
            if (!drawable) continue;
            // Steady since frame 100, a renderer joins in frame 130. Blended ones stay out because
            // they must be sorted by depth one by one in drawCamera, which a merged buffer cannot
            // do.
            if (!e.inBatch && !e.moved && !e.look.blended && frame - e.steadySince >= kSettleFrames) {
                // floor rather than a plain cast, which rounds toward zero: centres at -10 and 10
                // would then share cell 0, making it twice as wide. With floor they fall in cells
                // -1 and 0.
                e.key = {e.look, static_cast<int>(std::floor(e.bounds.center.x / kBatchCell)),
                         static_cast<int>(std::floor(e.bounds.center.z / kBatchCell))};
                Batch& b = batches[e.key];
                b.members.push_back(r);
                b.dirty = true;
                e.inBatch = true;
            }
            if (!e.inBatch) loose.push_back(&e);
        }
        // Renderers no longer listed were disabled, deactivated or destroyed.
        for (auto it = entries.begin(); it != entries.end();) {
            Entry& e = it->second;
            if (e.seen == frame) {
                ++it;
                continue;
            }
            // Dropping out of the list is treated like any other change, and once only, since
            // `drawable` is cleared here.
            if (e.drawable) {
                if (frame - e.steadySince >= kSettleFrames) e.moved = true;
                e.steadySince = frame;
                e.drawable = false;
            }
            leaveBatch(e);
            // The entry of a living renderer is kept, so that its history, above all `moved`,
            // survives being switched off and on.
            if (!e.renderer) it = entries.erase(it);
            else ++it;
        }
        batchedRenderers = 0;
        for (auto it = batches.begin(); it != batches.end();) {
            // Runs after both loops above, when this frame's joins and departures are known. A
            // batch left without members is released right away, so `batches` holds just what can
            // be drawn.
            if (it->second.dirty) rebuild(it->first, it->second);
            if (it->second.members.empty()) {
                it->second.release();
                it = batches.erase(it);
            } else {
                batchedRenderers += static_cast<int>(it->second.members.size());
                ++it;
            }
        }
    }

    // Merges a batch's members into one buffer in world space, as the mesh
    // shader would have placed each (normals unnormalised, like its output).
    void rebuild(const BatchKey& key, Batch& b) {
        // Starts over from the member list, keeping those whose entry still claims this batch. The
        // source meshes are read again each time, so a rebuild costs as much as the batch is
        // large; the settling rule keeps rebuilds rare.
        b.dirty = false;
        std::vector<const Renderer*> kept;
        std::vector<Vertex> v;
        std::vector<uint32_t> idx;
        bool first = true;
        for (const Renderer* r : b.members) {
            // A destroyed renderer has lost its entry by now, so a failed lookup removes it from
            // the batch.
            auto f = entries.find(r);
            if (f == entries.end()) continue;
            Entry& e = f->second;
            MeshFilter* mf = e.filter.get();
            if (!e.inBatch || !sameKey(e.key, key) || !mf) continue;
            if (std::find(kept.begin(), kept.end(), r) != kept.end()) continue;
            kept.push_back(r);
            const MeshData& d = mf->mesh();
            // Each mesh counts its indices from 0. If 24 vertices are already in the buffer, index
            // 0 of the next mesh becomes 24.
            const uint32_t base = static_cast<uint32_t>(v.size());
            const Mat4& m = e.model;
            for (size_t i = 0; i < d.positions.size(); ++i) {
                Vec3 p = m.transformPoint(d.positions[i]);
                Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3(0, 1, 0);
                // The same two steps as in kMeshVertex: divide by the squared scale, then apply
                // the matrix without its translation. The two must stay alike, or a renderer's
                // shading would jump when it joins a batch.
                n = {n.x * e.invScale2.x, n.y * e.invScale2.y, n.z * e.invScale2.z};
                Vec3 wn{m(0, 0) * n.x + m(0, 1) * n.y + m(0, 2) * n.z, m(1, 0) * n.x + m(1, 1) * n.y + m(1, 2) * n.z,
                        m(2, 0) * n.x + m(2, 1) * n.y + m(2, 2) * n.z};
                Vec2 uv = i < d.uvs.size() ? d.uvs[i] : Vec2();
                v.push_back({p.x, p.y, p.z, wn.x, wn.y, wn.z, uv.x, uv.y});
            }
            const size_t count = d.positions.size();
            for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
                uint32_t a = d.indices[i], b1 = d.indices[i + 1], c = d.indices[i + 2];
                // Indices past the vertex list would read outside the buffer on the GPU.
                if (a >= count || b1 >= count || c >= count) continue;
                // Swapping two corners reverses the winding. The batch is one draw with one
                // front-face setting, so mirrored members are turned round here instead of through
                // FrontFace.
                if (e.mirrored) std::swap(b1, c);  // drawn with the unmirrored winding
                idx.insert(idx.end(), {base + a, base + b1, base + c});
            }
            // The bounds of the previous build are still in `b`, so the first member replaces them
            // and the others extend them.
            if (first) b.bounds = e.bounds;
            else b.bounds.encapsulate(e.bounds);
            first = false;
        }
        b.members = std::move(kept);
        // With no members left, the GL buffers keep their old contents; prepareScene releases them
        // straight after.
        if (b.members.empty()) return;
        if (!b.vao) {
            gl::GenVertexArrays(1, &b.vao);
            gl::GenBuffers(1, &b.vbo);
            gl::GenBuffers(1, &b.ebo);
            gl::BindVertexArray(b.vao);
            gl::BindBuffer(GL_ARRAY_BUFFER, b.vbo);
            gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
            setupVertexLayout();
        } else {
            gl::BindVertexArray(b.vao);
            gl::BindBuffer(GL_ARRAY_BUFFER, b.vbo);
        }
        // The whole contents are replaced. The vertex array keeps its reference to the buffers, so
        // the attribute layout need not be set again.
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                       GL_STATIC_DRAW);
        b.count = static_cast<GLsizei>(idx.size());
        gl::BindVertexArray(0);
    }

    // Must run before any camera is drawn, because cameraLights and `uploaded` point into
    // frameLights. Lights switched off are left out, and with no sun its colour stays black and
    // adds nothing.
    void prepareLights(const std::vector<Light*>& lights) {
        frameLights.clear();
        sunDir = {0, -1, 0};
        sunColor = {0, 0, 0};
        for (Light* l : lights) {
            if (!l->isOn()) continue;
            if (l->type == LightType::Directional) {
                // The sun is taken as found once its colour is not black, so a directional light
                // of black colour or zero intensity does not block the next one.
                if (sunColor.x == 0 && sunColor.y == 0 && sunColor.z == 0) {
                    sunDir = l->transform().forward();
                    sunColor = toVec(l->color) * l->intensity;
                }
                continue;
            }
            // The spot angle is the full cone: 60 degrees gives a half angle of 30 and a cosine of
            // about 0.866. The clamp keeps the half angle below 90 degrees.
            float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f;
            frameLights.push_back({l, l->transform().position(), l->transform().forward(), toVec(l->color) * l->intensity,
                                   std::max(l->range, 1e-3f), std::cos(half), l->type == LightType::Spot});
        }
    }

    // Whether a light can reach anything in a box (its range, and for a
    // spot its cone around the box's sphere).
    static bool reaches(const FrameLight& l, const Bounds& b) {
        // First the distance from the light to the nearest point of the box. The gap along an axis
        // is 0 where the light lies within the box's extent; a light at 0 and a box from 3 to 5
        // give 3.
        Vec3 lo = b.min(), hi = b.max();
        auto gap = [](float p, float a, float c) { return p < a ? a - p : p > c ? p - c : 0.0f; };
        float dx = gap(l.position.x, lo.x, hi.x), dy = gap(l.position.y, lo.y, hi.y), dz = gap(l.position.z, lo.z, hi.z);
        if (dx * dx + dy * dy + dz * dz >= l.range * l.range) return false;
        if (!l.spot) return true;
        Vec3 to = b.center - l.position;
        float dist = to.length(), radius = b.size.length() * 0.5f;
        // With the light inside the sphere some part may lie in the cone in any direction, and the
        // division below could also meet a distance of 0.
        if (dist <= radius) return true;
        // Rounding can push the cosine just past 1, for which acos gives no number, hence the
        // clamp.
        float angle = std::acos(std::clamp(dot(to, l.forward) / dist, -1.0f, 1.0f));
        // The sphere seen from the light covers an angle of its own, which is subtracted. With
        // radius 5 at distance 10 that is 30 degrees, so a spot of half angle 30 reaches boxes
        // whose centre is up to 60 degrees off its axis.
        return angle - std::asin(std::min(radius / dist, 1.0f)) < std::acos(l.cosHalf);
    }

    std::vector<const FrameLight*> cameraLights;  // the frame's lights, nearest the camera first
    std::array<const FrameLight*, kMaxLights> uploaded{};
    int uploadedCount = -1;

    // Sends what stays the same for the whole camera, and so needs the mesh program in use. A
    // world without a RenderEnvironment gets the defaults of that type.
    void setEnvironment(const Camera& cam, const std::array<Plane, 6>& planes) {
        RenderEnvironment defaults;
        const RenderEnvironment* env = world->service<RenderEnvironment>();
        if (!env) env = &defaults;
        Vec3 camPos = cam.transform().position();
        // Where more lights reach a mesh than the shader takes, the nearest win.
        std::vector<std::pair<float, const FrameLight*>> local;
        // A light whose reach lies wholly outside the view lights nothing seen.
        auto inView = [&](const FrameLight& l) {
            for (const auto& q : planes)
                if (q.a * l.position.x + q.b * l.position.y + q.c * l.position.z + q.d < -l.range) return false;
            return true;
        };
        // Ordered by the distance to the edge of the light's range, not to its centre: 20 away
        // with range 15 counts 5 and comes before one 12 away with range 4, which counts 8.
        for (const FrameLight& l : frameLights)
            if (inView(l)) local.emplace_back((l.position - camPos).length() - l.range, &l);
        // A stable sort leaves equally near lights in hierarchy order, so the choice among them
        // does not change from frame to frame.
        std::stable_sort(local.begin(), local.end(), [](auto& a, auto& b) { return a.first < b.first; });
        cameraLights.clear();
        for (auto& [d, l] : local) cameraLights.push_back(l);
        // Forces the next lit draw to upload its lights. frameLights is refilled each frame,
        // possibly at the same addresses, so equal pointers would not prove that the shader holds
        // current values.
        uploadedCount = -1;
        gl::Uniform3f(mu("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
        gl::Uniform3f(mu("uSunColor"), sunColor.x, sunColor.y, sunColor.z);
        gl::Uniform3f(mu("uAmbient"), env->ambientLight.r, env->ambientLight.g, env->ambientLight.b);
        // Maps to the numbers in kMeshFragment: 0 off, 1 linear, 2 exponential, and 3 for whatever
        // remains.
        int fogMode = !env->fog ? 0 : env->fogMode == FogMode::Linear ? 1 : env->fogMode == FogMode::Exponential ? 2 : 3;
        gl::Uniform1i(mu("uFogMode"), fogMode);
        gl::Uniform3f(mu("uFogColor"), env->fogColor.r, env->fogColor.g, env->fogColor.b);
        gl::Uniform3f(mu("uFogParams"), env->fogDensity, env->fogStartDistance, env->fogEndDistance);
        gl::Uniform3f(mu("uCamPos"), camPos.x, camPos.y, camPos.z);
    }

    // Only the lights that reach a draw's box go to the shader with it: the
    // others would add nothing, and each costs every pixel of the draw.
    void setLightsFor(const Bounds& b) {
        // cameraLights is sorted, so the search can stop at the eighth light that reaches the box
        // and has then found the nearest.
        std::array<const FrameLight*, kMaxLights> chosen{};
        int n = 0;
        for (const FrameLight* l : cameraLights) {
            if (n == kMaxLights) break;
            if (reaches(*l, b)) chosen[static_cast<size_t>(n++)] = l;
        }
        // Neighbouring draws often share their lights. If the same pointers come in the same
        // order, the uniforms already hold them and the upload is left out.
        if (n == uploadedCount && std::equal(chosen.begin(), chosen.begin() + n, uploaded.begin())) return;
        uploaded = chosen;
        uploadedCount = n;
        std::array<float, kMaxLights * 4> pos{}, col{}, dir{};
        for (int i = 0; i < n; ++i) {
            const FrameLight& l = *chosen[static_cast<size_t>(i)];
            pos[i * 4 + 0] = l.position.x, pos[i * 4 + 1] = l.position.y, pos[i * 4 + 2] = l.position.z;
            pos[i * 4 + 3] = l.range;
            col[i * 4 + 0] = l.color.x, col[i * 4 + 1] = l.color.y, col[i * 4 + 2] = l.color.z;
            col[i * 4 + 3] = l.spot ? 1.0f : 0.0f;
            dir[i * 4 + 0] = l.forward.x, dir[i * 4 + 1] = l.forward.y, dir[i * 4 + 2] = l.forward.z;
            dir[i * 4 + 3] = l.cosHalf;
        }
        gl::Uniform1i(mu("uLightCount"), n);
        // The arrays go out at full length with unused slots zero; uLightCount keeps the shader
        // from reading those.
        gl::Uniform4fv(mu("uLightPos"), kMaxLights, pos.data());
        gl::Uniform4fv(mu("uLightColor"), kMaxLights, col.data());
        gl::Uniform4fv(mu("uLightDir"), kMaxLights, dir.data());
    }

    struct DrawItem {
        // Points into an entry, a batch or the static identity matrix, so an item must not outlive
        // the drawCamera call that made it. `depth` is measured along the viewing direction and is
        // used for sorting.
        const Mat4* model;
        Vec3 invScale2;
        bool mirrored;
        Look look;
        GLuint vao;
        GLsizei count;
        const Bounds* bounds;
        float depth;
    };

    // Expects the mesh program, its camera uniforms and texture unit 0 to be set by drawCamera. An
    // unlit draw leaves the light uniforms alone, so the record in `uploaded` stays true.
    void drawMesh(const DrawItem& d) {
        if (d.look.lit) setLightsFor(*d.bounds);
        setMatrix(mu("uModel"), *d.model);
        gl::Uniform3f(mu("uInvScale2"), d.invScale2.x, d.invScale2.y, d.invScale2.z);
        const Color& c = d.look.color;
        gl::Uniform4f(mu("uColor"), c.r, c.g, c.b, c.a);
        gl::Uniform1i(mu("uLit"), d.look.lit ? 1 : 0);
        gl::Uniform1i(mu("uTextured"), d.look.texture ? 1 : 0);
        if (d.look.texture) gl::BindTexture(GL_TEXTURE_2D, d.look.texture->id);
        // Unmirrored triangles have clockwise fronts. A mirrored mesh has them the other way
        // round, and without this switch back-face culling would remove its outside.
        gl::FrontFace(d.mirrored ? GL_CCW : GL_CW);
        gl::BindVertexArray(d.vao);
        gl::DrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }

    void drawDynamic(const std::vector<Vertex>& v) {
        if (v.empty()) return;
        gl::BindVertexArray(dynVao);
        gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo);
        // Giving the buffer new storage for each draw lets several emitters and labels use the
        // same buffer in a row: draws already issued keep the data they were given.
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
        ++drawCalls;
    }

    void drawCamera(Camera& cam, const std::vector<ParticleEmitter*>& emitters, const std::vector<TextMesh*>& labels) {
        // Draws one camera into its part of the bound target, in the order opaque, blended,
        // particles, labels, canvases. The later kinds are tested against the depth left by the
        // opaque ones.
        Rect r = cam.pixelRect();
        int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
        int w = static_cast<int>(std::lround(r.width)), h = static_cast<int>(std::lround(r.height));
        if (w <= 0 || h <= 0) return;
        gl::Viewport(x, y, w, h);
        gl::Scissor(x, y, w, h);
        // glClear ignores the viewport but obeys the scissor. Without this a camera covering a
        // corner would wipe what earlier cameras drew elsewhere.
        gl::Enable(GL_SCISSOR_TEST);
        // A depth clear has no effect while depth writes are off, so they are switched on first.
        gl::DepthMask(GL_TRUE);
        GLbitfield clear = 0;
        Color bg = cam.backgroundColor;
        // The sky is a single colour here: the environment's if its alpha is above 0, otherwise
        // the camera's own background.
        if (cam.clearFlags == CameraClear::Skybox) {
            const RenderEnvironment* env = world->service<RenderEnvironment>();
            if (env && env->skyColor.a > 0) bg = env->skyColor;
        }
        if (cam.clearFlags == CameraClear::Skybox || cam.clearFlags == CameraClear::SolidColor) {
            gl::ClearColor(bg.r, bg.g, bg.b, 1.0f);
            clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (cam.clearFlags == CameraClear::DepthOnly) {
            // Keeps the colours of earlier cameras, so this one draws on top of them. With other
            // flags neither colour nor depth is cleared.
            clear |= GL_DEPTH_BUFFER_BIT;
        }
        if (clear) gl::Clear(clear);

        Mat4 view = cam.worldToCameraMatrix(), proj = cam.projectionMatrix();
        auto planes = frustum(proj * view);
        Vec3 camPos = cam.transform().position();
        Vec3 camFwd = cam.transform().forward();

        gl::UseProgram(meshProgram);
        setMatrix(mu("uView"), view);
        setMatrix(mu("uProj"), proj);
        gl::Uniform1i(mu("uTex"), 0);
        gl::ActiveTexture(GL_TEXTURE0);
        setEnvironment(cam, planes);

        // Static because the draw items hold its address.
        static const Mat4 kIdentity = Mat4::identity();
        std::vector<DrawItem> opaque, blended;
        for (auto& [key, b] : batches) {
            // Members of a batch share a layer, so one test of the key stands for them all. Their
            // vertices are already in world space with the winding corrected, hence the identity
            // matrix, unit scale and no mirroring.
            if (!b.count || !cam.cullingMask.contains(key.look.layer) || !inFrustum(planes, b.bounds)) continue;
            opaque.push_back({&kIdentity, Vec3::one(), false, key.look, b.vao, b.count, &b.bounds,
                              dot(b.bounds.center - camPos, camFwd)});
        }
        for (Entry* e : loose) {
            // Loose renderers are checked one by one, and their meshes are uploaded only once some
            // camera has them in view.
            if (!cam.sees(e->mesh->gameObject()) || !inFrustum(planes, e->bounds)) continue;
            MeshFilter* mf = e->filter.get();
            GpuMesh* g = mf ? meshFor(*mf) : nullptr;
            if (!g) continue;
            DrawItem d{&e->model, e->invScale2, e->mirrored, e->look, g->vao, g->count, &e->bounds,
                       dot(e->bounds.center - camPos, camFwd)};
            (e->look.blended ? blended : opaque).push_back(d);
        }
        // Set for each camera anew, since canvases drawn through the previous one may have turned
        // depth testing and culling off.
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LESS);
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_BACK);
        gl::Disable(GL_BLEND);
        // Near to far, so the depth test spares the shading of what is hidden.
        std::stable_sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
        for (auto& d : opaque) drawMesh(d);
        // Transparent things far to near, over the opaque ones, without hiding one another.
        std::stable_sort(blended.begin(), blended.end(), [](auto& a, auto& b) { return a.depth > b.depth; });
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Depth writes stay off through the particles, labels and canvases as well and come back
        // on at the end of the method.
        gl::DepthMask(GL_FALSE);
        for (auto& d : blended) drawMesh(d);
        gl::FrontFace(GL_CW);

        // Particles: quads facing the camera, unlit, in the emitter's colour.
        gl::Disable(GL_CULL_FACE);
        Vec3 right = cam.transform().right(), up = cam.transform().up();
        // Particle corners are computed in world space, so the model matrix is identity. The
        // lighting switch and the scale set here also hold for the labels that follow.
        setMatrix(mu("uModel"), Mat4::identity());
        gl::Uniform3f(mu("uInvScale2"), 1, 1, 1);
        gl::Uniform1i(mu("uLit"), 0);
        gl::Uniform1i(mu("uTextured"), 0);
        for (ParticleEmitter* e : emitters) {
            if (!e->isActiveAndEnabled() || e->particles().empty() || !cam.sees(e->gameObject())) continue;
            std::vector<Vertex> v;
            v.reserve(e->particles().size() * 6);
            for (const Particle& p : e->particles()) {
                // Half the size to each side along the camera's right and up axes, so a particle
                // of size 2 reaches 1 either way from its position.
                Vec3 a = right * (p.size * 0.5f), b = up * (p.size * 0.5f);
                Vec3 c[4] = {p.position - a - b, p.position + a - b, p.position + a + b, p.position - a + b};
                for (int k : {0, 1, 2, 0, 2, 3}) v.push_back({c[k].x, c[k].y, c[k].z, 0, 0, -1, 0, 0});
            }
            gl::Uniform4f(mu("uColor"), e->color.r, e->color.g, e->color.b, e->color.a);
            drawDynamic(v);
        }

        // 3D labels in their object's x-y plane, read from the side facing -z.
        for (TextMesh* tm : labels) {
            if (!tm->isActiveAndEnabled() || tm->text.empty() || !cam.sees(tm->gameObject())) continue;
            // A font size of 0 or less falls back to 32 pixels.
            int px = tm->fontSize > 0 ? tm->fontSize : 32;
            TextAlign align = tm->alignment == TextAlignment::Left ? TextAlign::Left
                              : tm->alignment == TextAlignment::Center ? TextAlign::Center
                                                                        : TextAlign::Right;
            const TextLayout* lay = textLayout(tm->text, px, 0, 0);
            if (!lay) continue;
            // World units per font pixel. With a character size of 1 at 32 pixels, a text 64
            // pixels wide becomes 2 units wide; a larger font size adds detail, not size.
            float unit = tm->characterSize / static_cast<float>(px);
            float tw = lay->width * unit, th = lay->height * unit;
            int a = static_cast<int>(tm->anchor);
            // The anchor counts row by row from the upper left: the remainder by 3 is the column
            // and the quotient the row. Anchor 4 gives column 1 and row 1, which centres the text
            // both ways.
            float x0 = (a % 3 == 0) ? 0 : (a % 3 == 1) ? -tw / 2 : -tw;
            float top = (a / 3 == 0) ? 0 : (a / 3 == 1) ? th / 2 : th;
            std::vector<Vertex> v;
            float inv = 1.0f / static_cast<float>(atlas->size());
            for (size_t n = 0; n < lay->lines.size(); ++n) {
                const TextLayout::Line& line = lay->lines[n];
                int shift = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (lay->width - line.width) / 2
                                                                                      : lay->width - line.width;
                int baseline = lay->ascender + static_cast<int>(n) * lay->lineHeight;
                for (const TextLayout::Glyph& gl : line.glyphs) {
                    const GlyphAtlas::Glyph* g = atlas->glyph(0, px, gl.code);
                    if (!g || g->width == 0) continue;
                    float gx = x0 + static_cast<float>(shift + gl.x + g->left) * unit;
                    float gy = top - static_cast<float>(baseline - g->top) * unit;
                    float gw = g->width * unit, gh = g->height * unit;
                    float u0 = g->x * inv, v0 = g->y * inv, u1 = (g->x + g->width) * inv, v1 = (g->y + g->height) * inv;
                    // World y points up while the atlas rows run down, so the lower corners take
                    // the larger texture coordinate.
                    Vertex q[4] = {{gx, gy - gh, 0, 0, 0, -1, u0, v1}, {gx + gw, gy - gh, 0, 0, 0, -1, u1, v1},
                                   {gx + gw, gy, 0, 0, 0, -1, u1, v0}, {gx, gy, 0, 0, 0, -1, u0, v0}};
                    for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(q[k]);
                }
            }
            if (v.empty()) continue;
            // Laying out the quads may have put new glyphs into the atlas, and these must be on
            // the GPU before the draw.
            syncAtlas();
            const Transform& t = tm->transform();
            setMatrix(mu("uModel"), Mat4::trs(t.position(), t.rotation(), t.lossyScale()));
            gl::Uniform4f(mu("uColor"), tm->color.r, tm->color.g, tm->color.b, tm->color.a);
            // Takes the red channel as coverage and multiplies it into the alpha, so the label's
            // colour fills the letter shapes.
            gl::Uniform1i(mu("uTextured"), 2);
            gl::BindTexture(GL_TEXTURE_2D, atlasTexture.id);
            drawDynamic(v);
        }
        drawCanvasesThrough(cam, proj * view);
        gl::DepthMask(GL_TRUE);
        gl::Disable(GL_SCISSOR_TEST);
        gl::BindVertexArray(0);
    }

    // ---- Interface

    // Screen pixels to clip space over the whole screen.
    Mat4 screenMatrix() const {
        Mat4 m = Mat4::identity();
        // Scales to a width of 2 and moves the origin to the lower left: on a screen 1280 wide, x
        // = 640 becomes 640 * 2 / 1280 - 1 = 0. Y grows upward, as in GL.
        m(0, 0) = 2.0f / screen.x;
        m(1, 1) = 2.0f / screen.y;
        m(0, 3) = -1;
        m(1, 3) = -1;
        return m;
    }
    // Screen pixels to the world points on a canvas's plane (the map is affine).
    static Mat4 screenToWorldMatrix(const Canvas& c) {
        // An affine map is fixed by where it sends the origin and one step along each axis. Three
        // samples therefore give the whole matrix, and no vertex needs a call to screenToWorld.
        Vec3 o = c.screenToWorld({0, 0}), ex = c.screenToWorld({1, 0}) - o, ey = c.screenToWorld({0, 1}) - o;
        Mat4 m = Mat4::identity();
        m(0, 0) = ex.x, m(1, 0) = ex.y, m(2, 0) = ex.z;
        m(0, 1) = ey.x, m(1, 1) = ey.y, m(2, 1) = ey.z;
        m(0, 3) = o.x, m(1, 3) = o.y, m(2, 3) = o.z;
        return m;
    }

    // The canvases drawn through this camera, after its meshes and tested
    // against their depth, so a nearer object stands in front of them.
    void drawCanvasesThrough(const Camera& cam, const Mat4& viewProj) {
        UiSystem* ui = world->service<UiSystem>();
        if (!ui) return;
        bool any = false;
        // Looks first whether the camera has a canvas at all, which saves the state changes for
        // cameras without one.
        for (const UiDrawItem& item : ui->drawList()) any = any || item.camera.get() == &cam;
        if (!any) return;
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LEQUAL);
        // Interface items overlap in list order. If they wrote depth, an item could hide later
        // ones on the same plane.
        gl::DepthMask(GL_FALSE);
        gl::Disable(GL_CULL_FACE);
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl::UseProgram(uiProgram);
        gl::Uniform1i(uu("uTex"), 0);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindVertexArray(uiVao);
        const Canvas* current = nullptr;
        for (const UiDrawItem& item : ui->drawList()) {
            if (item.camera.get() != &cam || !item.canvas) continue;
            if (item.canvas != current) {
                // The flush has to come before setUiMatrix, or vertices of the previous canvas
                // would be drawn with the new matrix.
                uiFlush();  // one batch run per canvas: each has its own map
                current = item.canvas;
                setUiMatrix(viewProj * screenToWorldMatrix(*current));
            }
            Rect view = cam.pixelRect();
            drawItem(item, &view);
        }
        Rect view = cam.pixelRect();
        // Ends the last mask and goes back to the camera's viewport. It also leaves activeClip
        // empty, which the next pass takes as its starting state. The flush after it is still
        // needed when there was no mask to end.
        setClip(std::nullopt, &view);
        uiFlush();
        gl::Disable(GL_DEPTH_TEST);
    }

    void setUiMatrix(const Mat4& m) { gl::UniformMatrix4fv(uu("uMatrix"), 1, GL_FALSE, &m.m[0][0]); }

    // `base` is the scissor outside any mask: the camera's viewport, or none.
    // Items under one mask share batches; the scissor changes (and the
    // pending batch is drawn) only where the mask does.
    std::optional<Rect> activeClip;
    void setClip(const std::optional<Rect>& clip, const Rect* base) {
        // `base` is not part of this comparison, so a pass has to end with an empty clip before
        // another with a different base begins.
        if (clip == activeClip) return;
        // The vertices collected so far belong under the old scissor and must be drawn before it
        // changes.
        uiFlush();
        activeClip = clip;
        const Rect* r = clip ? &*clip : base;
        if (!r) {
            gl::Disable(GL_SCISSOR_TEST);
            return;
        }
        // Rounded outward so that a partly covered pixel is kept: from 10.4 with a width of 5.2
        // the scissor runs from 10 to 16.
        int x = static_cast<int>(std::floor(r->x)), y = static_cast<int>(std::floor(r->y));
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(x, y, static_cast<int>(std::ceil(r->x + r->width)) - x, static_cast<int>(std::ceil(r->y + r->height)) - y);
    }

    void drawItem(const UiDrawItem& item, const Rect* base = nullptr) {
        // Nothing of a widget wholly off the screen, or outside its mask, would show.
        float x0 = item.corners[0].x, x1 = x0, y0 = item.corners[0].y, y1 = y0;
        for (const Vec2& c : item.corners) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        if (x1 < 0 || y1 < 0 || x0 > screen.x || y0 > screen.y) return;
        std::optional<Rect> clip;
        if (item.clip) {
            Rect c = *item.clip;
            if (base) {
                // A scissor replaces the one before it, so the mask is cut down to the camera's
                // viewport here. A mask from 0 to 100 with a viewport from 50 to 200 leaves 50 to
                // 100.
                float cx0 = std::max(c.x, base->x), cy0 = std::max(c.y, base->y);
                float cx1 = std::min(c.x + c.width, base->x + base->width), cy1 = std::min(c.y + c.height, base->y + base->height);
                c = {cx0, cy0, std::max(0.0f, cx1 - cx0), std::max(0.0f, cy1 - cy0)};
            }
            // With no area left inside the mask, the item is skipped before the scissor is
            // touched, so the pending batch is not broken up.
            if (c.width <= 0 || c.height <= 0) return;
            if (x1 < c.x || y1 < c.y || x0 > c.x + c.width || y0 > c.y + c.height) return;
            clip = c;
        }
        setClip(clip, base);
        drawUnclipped(item);
    }

    void drawUnclipped(const UiDrawItem& item) {
        if (item.kind == UiDrawItem::Kind::DropdownOption) {
            drawDropdownOption(item);
            return;
        }
        if (item.kind == UiDrawItem::Kind::DropdownScrollBar) {
            // Corners 0 and 2 lie opposite each other. min and abs give a proper rectangle
            // whichever of them is the lower one.
            float x0 = item.corners[0].x, y0 = item.corners[0].y, x1 = item.corners[2].x, y1 = item.corners[2].y;
            uiRect({std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)},
                   Color(0.35f, 0.38f, 0.42f, 1));
            return;
        }
        const Graphic* g = item.graphic.get();
        // The draw list may name a graphic that has since been destroyed or switched off.
        if (!g || !g->isActiveAndEnabled()) return;
        if (auto* img = dynamic_cast<const UiImage*>(g)) drawImage(*img, item);
        else if (auto* txt = dynamic_cast<const Text*>(g)) drawText(*txt, item);
    }

    // Appends triangles drawn with `texture` (0 for solids, which join any batch).
    void uiAppend(const UiVertex* v, size_t n, GLuint texture) {
        // A new batch starts only where two different textures meet. Solid, picture A, solid,
        // picture B gives two batches: the first three together with A, then B. Items are merged
        // with their direct predecessors only, so the painting order is kept.
        if (n == 0) return;
        if (uiBatches.empty() || (texture && uiBatches.back().texture && uiBatches.back().texture != texture))
            uiBatches.push_back({texture, uiVertices.size(), 0});
        if (texture) uiBatches.back().texture = texture;
        uiVertices.insert(uiVertices.end(), v, v + n);
        uiBatches.back().count += n;
    }

    void uiQuad(const Vec2 (&p)[4], const Vec2 (&uv)[4], const Color& c, float mode, GLuint texture) {
        UiVertex q[6];
        int k = 0;
        // Splits the quad along the diagonal from corner 0 to corner 2. The corners must go round
        // the outline in order, or the two triangles would overlap.
        for (int i : {0, 1, 2, 0, 2, 3}) q[k++] = {p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, mode};
        uiAppend(q, 6, texture);
    }

    // Draws what was appended: one upload, one call per batch.
    void uiFlush() {
        if (uiVertices.empty()) {
            uiBatches.clear();
            return;
        }
        // Glyphs may have entered the atlas while the list was being built, so the sheet is
        // updated before the draws that use it. The caller must have bound the interface program,
        // its matrix and uiVao.
        syncAtlas();
        gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
                       uiVertices.data(), GL_STREAM_DRAW);
        for (const UiBatch& b : uiBatches) {
            // Solids ignore what is bound, but a texture of their own keeps them from depending on
            // whatever was bound last.
            gl::BindTexture(GL_TEXTURE_2D, b.texture ? b.texture : white.id);
            gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++drawCalls;
            ++uiDrawCalls;
        }
        uiVertexCount += static_cast<int>(uiVertices.size());
        uiVertices.clear();
        uiBatches.clear();
    }

    void uiRect(Rect r, const Color& c) {
        // Invisible rectangles add no vertices.
        if (c.a <= 0) return;
        Vec2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        Vec2 uv[4] = {};
        uiQuad(p, uv, c, 0, 0);
    }

    // Extras of a focused text field's text: its caret and selection, set on
    // one line that scrolls to keep the caret in its box.
    struct FieldMarks {
        // Caret and selection count glyphs of the first line. A value equal to the glyph count
        // stands for the place after the last one.
        int caret = 0;
        std::pair<int, int> selection{0, 0};
        bool caretShown = false;
    };

    // Text inside `local` (a rectangle of a space mapped to the screen by
    // `toScreen`, `unitsPerPixel` of it to a screen pixel), glyph by glyph
    // from the atlas.
    void uiText(const std::string& text, int pixelSize, int style, TextAnchor anchor, Rect local,
                const Affine2& toScreen, float unitsPerPixel, const Color& color, const FieldMarks* marks = nullptr) {
        // An empty text is let through only for a field, which still has a caret to show.
        if ((text.empty() && !marks) || pixelSize <= 0 || color.a <= 0 || !atlas) return;
        int a = static_cast<int>(anchor);
        TextAlign align = a % 3 == 0 ? TextAlign::Left : a % 3 == 1 ? TextAlign::Center : TextAlign::Right;
        // A box with no width does not wrap (its text runs out of it, as set); a field never wraps.
        int wrap = marks || local.width <= 0 ? 0 : std::max(1, static_cast<int>(std::floor(local.width / unitsPerPixel)));
        // Holds one empty line, so the code below that reads the first line works for an empty
        // field too.
        static const TextLayout kEmpty = [] {
            TextLayout l;
            l.lines.resize(1);
            return l;
        }();
        const TextLayout* found = text.empty() ? nullptr : textLayout(text, pixelSize, style, wrap);
        TextLayout emptyWithMetrics;
        if (!found) {  // an empty field still shows its caret at the line's height
            emptyWithMetrics = kEmpty;
            emptyWithMetrics.lineHeight = fonts->lineHeight(pixelSize);
            emptyWithMetrics.height = emptyWithMetrics.lineHeight;
            emptyWithMetrics.ascender = emptyWithMetrics.lineHeight * 4 / 5;
            found = &emptyWithMetrics;
        }
        const TextLayout& lay = *found;
        float u = unitsPerPixel;
        float tw = lay.width * u, th = lay.height * u;
        float scroll = 0;
        if (marks && !lay.lines.empty()) {
            const auto& gs = lay.lines[0].glyphs;
            // The caret stands at the left edge of the glyph it precedes, or at the end of the
            // line when it is past the last glyph.
            int caretPx = marks->caret < static_cast<int>(gs.size()) ? gs[static_cast<size_t>(marks->caret)].x : lay.lines[0].width;
            // Keeps two pixels free at the right edge. In a box 100 wide at one unit per pixel, a
            // caret at 130 scrolls by 130 - 98 = 32 and so ends up at 98.
            if (caretPx * u > local.width - 2 * u) scroll = caretPx * u - (local.width - 2 * u);
            // A scrolled field is set from the left whatever its alignment, since the offset is
            // measured from there. a / 3 * 3 keeps the row and picks the first column, so 4
            // becomes 3.
            if (scroll > 0) align = TextAlign::Left, a = a / 3 * 3;
        }
        float x0 = a % 3 == 0 ? local.x : a % 3 == 1 ? local.x + (local.width - tw) / 2 : local.x + local.width - tw;
        x0 -= scroll;
        float y0 = a / 3 == 0 ? local.y + local.height - th : a / 3 == 1 ? local.y + (local.height - th) / 2 : local.y;
        float top = y0 + th;
        // Whole pixels keep the glyphs sharp when the map is a plain move.
        bool plain = toScreen.b == 0 && toScreen.c == 0;
        Vec2 snap{};
        if (plain) {
            Vec2 o = toScreen.apply({x0, top});
            // Moves the whole text by the fraction missing to a full pixel: a corner at 10.3 is
            // shifted by -0.3. One offset for all quads keeps the spacing within the text
            // unchanged.
            snap = {std::round(o.x) - o.x, std::round(o.y) - o.y};
        }
        auto at = [&](float x, float y) {
            Vec2 p = toScreen.apply({x, y});
            return Vec2{p.x + snap.x, p.y + snap.y};
        };
        float inv = 1.0f / static_cast<float>(atlas->size());
        auto lineShift = [&](const TextLayout::Line& line) {
            return align == TextAlign::Left ? 0 : align == TextAlign::Center ? (lay.width - line.width) / 2 : lay.width - line.width;
        };
        if (marks && marks->selection.first != marks->selection.second && !lay.lines.empty()) {
            const auto& gs = lay.lines[0].glyphs;
            auto xOf = [&](int i) { return i < static_cast<int>(gs.size()) ? gs[static_cast<size_t>(i)].x : lay.lines[0].width; };
            float sx0 = x0 + (lineShift(lay.lines[0]) + xOf(marks->selection.first)) * u;
            float sx1 = x0 + (lineShift(lay.lines[0]) + xOf(marks->selection.second)) * u;
            // The selection is cut to the box, because the glyphs scrolled out of it are not drawn
            // either. It is appended before the glyphs and so lies behind them.
            sx0 = std::max(sx0, local.x), sx1 = std::min(sx1, local.x + local.width);
            if (sx1 > sx0) {
                Vec2 p[4] = {at(sx0, top - lay.lineHeight * u), at(sx1, top - lay.lineHeight * u), at(sx1, top), at(sx0, top)};
                Vec2 uv[4] = {};
                uiQuad(p, uv, Color(0.23f, 0.49f, 0.65f, 0.6f * color.a), 0, 0);
            }
        }
        for (size_t n = 0; n < lay.lines.size(); ++n) {
            const TextLayout::Line& line = lay.lines[n];
            int shift = lineShift(line);
            int baseline = lay.ascender + static_cast<int>(n) * lay.lineHeight;
            float lineTop = top - static_cast<float>(n) * lay.lineHeight * u;
            // Lines wholly above or below the screen are not set into quads (a long feed text).
            if (plain) {
                // Lines run downward while y grows upward. A line above the screen is skipped
                // because later ones may be visible; once one is below the screen the rest are
                // too, and the loop ends.
                float sy = at(0, lineTop).y;
                if (sy - lay.lineHeight * u * toScreen.d > screen.y + lay.lineHeight && toScreen.d > 0) continue;
                if (sy < -lay.lineHeight && toScreen.d > 0) break;
            }
            for (const TextLayout::Glyph& gl : line.glyphs) {
                const GlyphAtlas::Glyph* g = atlas->glyph(style, pixelSize, gl.code);
                if (!g || g->width == 0) continue;
                float gx = x0 + static_cast<float>(shift + gl.x + g->left) * u;
                float gy = top - static_cast<float>(baseline - g->top) * u;
                float gw = g->width * u, gh = g->height * u;
                // In a field, a glyph that sticks out of the box by more than half a pixel is left
                // out whole, so scrolled text does not spill past the edges.
                if (marks && (gx < local.x - 0.5f * u || gx + gw > local.x + local.width + 0.5f * u)) continue;
                Vec2 p[4] = {at(gx, gy - gh), at(gx + gw, gy - gh), at(gx + gw, gy), at(gx, gy)};
                Vec2 uv[4] = {{g->x * inv, (g->y + g->height) * inv},
                              {(g->x + g->width) * inv, (g->y + g->height) * inv},
                              {(g->x + g->width) * inv, g->y * inv},
                              {g->x * inv, g->y * inv}};
                uiQuad(p, uv, color, 2, atlasTexture.id);
            }
        }
        if (marks && marks->caretShown && !lay.lines.empty()) {
            const auto& gs = lay.lines[0].glyphs;
            int cx = marks->caret < static_cast<int>(gs.size()) ? gs[static_cast<size_t>(marks->caret)].x : lay.lines[0].width;
            float x = x0 + (lineShift(lay.lines[0]) + cx) * u;
            // A sixteenth of the font size, at least one pixel: 1 at size 16, 2 at size 32.
            float w = std::max(1.0f, std::round(pixelSize / 16.0f)) * u;
            Vec2 p[4] = {at(x, top - lay.lineHeight * u), at(x + w, top - lay.lineHeight * u), at(x + w, top), at(x, top)};
            Vec2 uv[4] = {};
            uiQuad(p, uv, color, 0, 0);
        }
    }

    void drawImage(const UiImage& img, const UiDrawItem& item) {
        // The polygon is the part of the rectangle to show, in local units. Fewer than three
        // points enclose nothing.
        std::vector<Vec2> poly = img.visiblePolygon();
        if (poly.size() < 3) return;
        Sprite sprite = img.sprite();
        const Texture* tex = sprite ? spriteTexture(sprite) : nullptr;
        Rect local = item.local;
        Rect sr = sprite.rect();
        // A sprite without a rectangle of its own uses the whole picture.
        if (tex && (sr.width <= 0 || sr.height <= 0)) sr = {0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)};
        Rect shown = local;
        // Fits the picture into the box without distortion and centres it. A square sprite in a
        // box of 200 by 100 is shown 100 by 100, moved 50 to the right.
        if (tex && img.preserveAspect && sr.width > 0 && sr.height > 0 && local.width > 0 && local.height > 0) {
            float aspect = sr.width / sr.height;
            if (local.width / local.height > aspect) {
                shown.width = local.height * aspect;
                shown.x = local.x + (local.width - shown.width) / 2;
            } else {
                shown.height = local.width / aspect;
                shown.y = local.y + (local.height - shown.height) / 2;
            }
        }
        std::vector<UiVertex>& fan = fanScratch;  // kept storage: images are drawn every frame
        fan.clear();
        auto vertexOf = [&](Vec2 p) {
            // Points are handled as fractions of the box. The same fraction picks the place in the
            // fitted rectangle and in the sprite, so a partly shown image is cut and not squeezed.
            // A box without width or height gives 0 instead of a division by zero.
            float fx = local.width != 0 ? (p.x - local.x) / local.width : 0;
            float fy = local.height != 0 ? (p.y - local.y) / local.height : 0;
            Vec2 q{shown.x + fx * shown.width, shown.y + fy * shown.height};
            Vec2 s = item.toScreen.apply(q);
            float u = 0, v = 0;
            if (tex) {
                u = (sr.x + fx * sr.width) / static_cast<float>(tex->width);
                v = (sr.y + fy * sr.height) / static_cast<float>(tex->height);
            }
            return UiVertex{s.x, s.y, u, v, 0, 0, 0, 0, tex ? 1.0f : 0.0f};
        };
        // A fan from the first point: a polygon of 5 points gives 3 triangles. It covers the shape
        // correctly as long as the whole outline can be seen from that point, as in any convex
        // polygon.
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            fan.push_back(vertexOf(poly[0]));
            fan.push_back(vertexOf(poly[i]));
            fan.push_back(vertexOf(poly[i + 1]));
        }
        auto paint = [](std::vector<UiVertex>& vs, const Color& c) {
            for (auto& v : vs) v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a;
        };
        if (const Shadow* sh = img.getComponent<Shadow>(); sh && sh->isActiveAndEnabled()) {
            Color sc = sh->effectColor;
            sc.a *= item.groupAlpha;
            if (sc.a > 0) {
                std::vector<UiVertex>& moved = shadowScratch;
                moved = fan;
                // The vertices are already in screen pixels, so the shadow's distance, given in
                // canvas units, is multiplied by the scale factor. drawText moves its shadow
                // before the transform and needs no such factor.
                for (auto& v : moved) v.x += sh->effectDistance.x * item.scaleFactor, v.y += sh->effectDistance.y * item.scaleFactor;
                paint(moved, sc);
                // Appended before the image, so the image covers its shadow where they overlap.
                uiAppend(moved.data(), moved.size(), tex ? tex->id : 0);
            }
        }
        Color c = UiSystem::drawColor(item, img.color);
        if (c.a <= 0) return;
        paint(fan, c);
        uiAppend(fan.data(), fan.size(), tex ? tex->id : 0);
    }

    void drawText(const Text& t, const UiDrawItem& item) {
        float sf = item.scaleFactor > 0 ? item.scaleFactor : 1;
        // Glyphs are set at their final size on the screen and mapped back with `unit`. A font
        // size of 14 at scale 1.5 is set at 21 pixels with 1 / 1.5 units per pixel, which is
        // sharper than stretching a 14-pixel glyph.
        int px = static_cast<int>(std::lround(t.fontSize * sf));
        int style = static_cast<int>(t.fontStyle);
        float unit = 1.0f / sf;
        // The focused text field's text shows its caret and selection.
        FieldMarks marks;
        const FieldMarks* shownMarks = nullptr;
        if (UiSystem* ui = world->service<UiSystem>())
            if (const InputField* f = ui->focusedField(); f && f->textComponent.get() == &t) {
                marks.caret = f->caretPosition();
                marks.selection = f->selection();
                marks.caretShown = f->caretVisible();
                shownMarks = &marks;
            }
        if (const Shadow* sh = t.getComponent<Shadow>(); sh && sh->isActiveAndEnabled()) {
            Rect moved = item.local;
            moved.x += sh->effectDistance.x;
            moved.y += sh->effectDistance.y;
            Color sc = sh->effectColor;
            sc.a *= item.groupAlpha;
            // The shadow gets no marks, so the caret and selection appear once.
            uiText(t.text, px, style, t.alignment, moved, item.toScreen, unit, sc);
        }
        uiText(t.text, px, style, t.alignment, item.local, item.toScreen, unit, UiSystem::drawColor(item, t.color),
               shownMarks);
    }

    void drawDropdownOption(const UiDrawItem& item) {
        const Dropdown* dd = item.dropdown.get();
        // The option list may have become shorter since the draw list was made, so the index is
        // checked again.
        if (!dd || item.option < 0 || item.option >= static_cast<int>(dd->options.size())) return;
        float x0 = item.corners[0].x, y0 = item.corners[0].y, x1 = item.corners[2].x, y1 = item.corners[2].y;
        Rect row{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
        uiRect(row, Color(0.55f, 0.55f, 0.58f, 1));
        // The outer rectangle was filled in grey; insetting by one pixel on each side leaves that
        // as the border.
        Rect inner{row.x + 1, row.y + 1, row.width - 2, row.height - 2};
        bool chosen = item.option == dd->value();
        uiRect(inner, chosen ? Color(0.80f, 0.87f, 0.97f, 1) : Color(0.97f, 0.97f, 0.97f, 1));
        const Text* caption = dd->captionText.get();
        float sf = item.scaleFactor > 0 ? item.scaleFactor : 1;
        int px = static_cast<int>(std::lround((caption ? caption->fontSize : 14) * sf));
        // Eight scaled pixels of margin on the left and, through the width reduced by 16, as many
        // on the right.
        Rect textRect{inner.x + 8 * sf, inner.y, inner.width - 16 * sf, inner.height};
        uiText(dd->options[item.option], px, 0, TextAnchor::MiddleLeft, textRect, Affine2{}, 1.0f,
               Color(0.12f, 0.12f, 0.12f, 1));
    }

    void drawOverlay(const DebugOverlay& overlay) {
        for (const auto& it : overlay.items()) {
            // The overlay counts y downward from the top and the renderer upward from the bottom.
            // On a screen 720 high, an item at y = 10 with height 30 starts at 720 - 10 - 30 =
            // 680.
            Rect r{it.rect.x, screen.y - it.rect.y - it.rect.height, it.rect.width, it.rect.height};
            if (it.kind == DebugOverlay::Item::Kind::Button) {
                uiRect(r, it.enabled ? Color(0.22f, 0.22f, 0.24f, 0.85f) : Color(0.15f, 0.15f, 0.15f, 0.6f));
                uiText(it.text, 16, 0, TextAnchor::MiddleCenter, {r.x + 4, r.y, r.width - 8, r.height}, Affine2{}, 1.0f,
                       it.enabled ? Color::white() : Color(0.6f, 0.6f, 0.6f, 1));
            } else {
                // The same text, dark and one pixel to the lower right, is drawn first, so white
                // letters stay readable on a bright scene.
                uiText(it.text, 16, 0, TextAnchor::UpperLeft, {r.x + 1, r.y - 1, r.width, r.height}, Affine2{}, 1.0f,
                       Color(0, 0, 0, 0.6f));
                uiText(it.text, 16, 0, TextAnchor::UpperLeft, r, Affine2{}, 1.0f, Color::white());
            }
        }
    }

    void drawInterface() {
        UiSystem* ui = world->service<UiSystem>();
        DebugOverlay* overlay = world->service<DebugOverlay>();
        if (!ui && !overlay) return;
        // Cameras leave the viewport at their own rectangle, so it is set back to the whole
        // screen.
        gl::Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_CULL_FACE);
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl::UseProgram(uiProgram);
        setUiMatrix(screenMatrix());
        gl::Uniform1i(uu("uTex"), 0);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindVertexArray(uiVao);
        if (ui) {
            for (const UiDrawItem& item : ui->drawList())
                if (!item.camera) drawItem(item);  // canvases through a camera were drawn with it
        }
        // The overlay is not masked, so the last widget's clip has to end before it is drawn.
        setClip(std::nullopt, nullptr);
        if (overlay) drawOverlay(*overlay);
        uiFlush();
        gl::BindVertexArray(0);
    }

    void frameTargets(int w, int h, int samples) {
        // Buffers are made again only when the size or the sample count differs, since that means
        // allocating video memory. A failure of `resolved` passes out to the caller, because no
        // frame can be shown without it.
        if (resolved.width != w || resolved.height != h) resolved.create(w, h, 0);
        if (samples > 0) {
            if (multisampled.width != w || multisampled.height != h || multisampled.samples != samples) {
                try {
                    multisampled.create(w, h, samples);
                } catch (const std::exception& e) {
                    log::warning(std::string("anti-aliasing off: ") + e.what());
                    // Clears what the failed attempt created. With `fbo` back at 0, drawFrame
                    // draws straight into `resolved`.
                    multisampled.release();
                }
            }
        } else if (multisampled.fbo) {
            multisampled.release();
        }
    }
};

// The fonts must be in place before init(), which makes the glyph atlas only if it finds them.
GlRenderBackend::GlRenderBackend(GlPresenter presenter, std::shared_ptr<FontSet> fonts)
    : impl_(std::make_unique<Impl>()) {
    impl_->presenter = std::move(presenter);
    impl_->fonts = std::move(fonts);
    DriverAllocations driverStartUp;  // shader compilation caches inside the driver
    impl_->init();
}

// Needs the context to be current unless releaseContext() was called before.
GlRenderBackend::~GlRenderBackend() { releaseContext(); }

// Lets the owner free the GL objects while the context still exists. Afterwards drawFrame and
// readPixels return without doing anything, and the destructor's call has no effect.
void GlRenderBackend::releaseContext() {
    if (released_) return;
    impl_->shutdown();
    released_ = true;
}

// Counts the last frame drawn, including the interface's calls, which interfaceDrawCalls also
// gives separately.
int GlRenderBackend::drawCalls() const { return impl_->drawCalls; }
// Members of live batches, whether or not a camera had them in view.
int GlRenderBackend::batchedRenderers() const { return impl_->batchedRenderers; }
int GlRenderBackend::interfaceDrawCalls() const { return impl_->uiDrawCalls; }
int GlRenderBackend::interfaceVertices() const { return impl_->uiVertexCount; }
unsigned GlRenderBackend::lastGlError() const { return impl_->glError; }

void GlRenderBackend::drawFrame(World& world) {
    if (released_ || suspended_) return;
    // The driver finishes its own set-up (state variants, the first swap) in the first frames.
    std::optional<DriverAllocations> driverStartUp;
    if (frames_ < 3) driverStartUp.emplace();
    Impl& m = *impl_;
    m.world = &world;
    // Raised before any cache is touched, because entries and texts are stamped with this number
    // during the frame.
    ++m.frame;
    m.drawCalls = 0;
    m.uiDrawCalls = m.uiVertexCount = 0;
    m.screen = Camera::screenSize(world);
    // At least 1 by 1, since a framebuffer without area is not complete.
    int w = std::max(1, static_cast<int>(m.screen.x)), h = std::max(1, static_cast<int>(m.screen.y));
    int samples = 0;
    if (auto* dev = world.service<Device>()) samples = std::clamp(dev->quality().antiAliasing, 0, 8);
    m.frameTargets(w, h, samples);
    m.dropDeadMeshes();

    gl::BindFramebuffer(GL_FRAMEBUFFER, m.multisampled.fbo ? m.multisampled.fbo : m.resolved.fbo);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, w, h);
    // The clear obeys the depth mask and the scissor, so both are put right first. Areas that no
    // camera covers stay black.
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The scene is read once a frame, whatever the number of cameras: the
    // render service's lists instead of a walk of the tree, and each
    // renderer's pose, box and look only when they changed.
    if (auto* rs = world.service<RenderSystem>()) {
        // Scene and lights come before the first camera: drawCamera reads `loose`, `batches` and
        // frameLights and does not refresh them.
        m.prepareScene(rs->renderers());
        m.prepareLights(m.ordered(m.orderedLights));
        const auto& emitters = m.ordered(m.orderedEmitters);
        const auto& labels = m.ordered(m.orderedLabels);
        for (Camera* cam : Camera::allCameras(world)) m.drawCamera(*cam, emitters, labels);
    }
    m.drawInterface();

    if (m.multisampled.fbo) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m.multisampled.fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolved.fbo);
        // Averages the samples into `resolved`. GL requires equal sizes for this, so scaling to
        // the window is left to a second copy.
        gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    int dw = w, dh = h;
    // The hook may report a window size in pixels that differs from the screen size the game draws
    // at. Without a hook, both are taken as equal.
    if (m.presenter.drawableSize) m.presenter.drawableSize(dw, dh);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m.resolved.fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Framebuffer 0 is the window. Nearest keeps an unscaled copy exact, and linear smooths a
    // scaled one.
    gl::BlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m.presenter.swap) m.presenter.swap();
    m.dropUnusedTexts();
    m.glError = 0;
    // GL can hold several error flags, and GetError returns and clears one at a time. The loop
    // empties them, so an error is not blamed on the next frame, and the last one read is kept.
    for (GLenum e = gl::GetError(); e != GL_NO_ERROR; e = gl::GetError()) m.glError = e;
    ++frames_;
}

void GlRenderBackend::readPixels(int x, int y, int width, int height, Image& out) {
    Impl& m = *impl_;
    // Reads from `resolved`, because pixels cannot be read directly from a multisampled
    // framebuffer. It still holds the last frame after presentation. Without a frame drawn yet,
    // `out` is left untouched.
    if (released_ || !m.resolved.fbo || width <= 0 || height <= 0) return;
    // GL writes straight into the picture's memory, so a smaller picture would be written past its
    // end.
    if (out.width() != width || out.height() != height) throw std::invalid_argument("read-back picture of the wrong size");
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m.resolved.fbo);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are packed without padding, as in uploadTexture. GL delivers the bottom row first.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(x, y, width, height, out.format() == PixelFormat::RGBA32 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                   out.bytes().data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace vk
