/*
 * Draws the 3D world with OpenGL: instanced meshes under one directional light with a shadow map,
 * a sky behind them, and see-through shapes last. Draw runs the stages in a fixed order: Gather
 * collects the frame and uploads its instances to one buffer, DrawShadow refreshes the depth map,
 * DrawWorld renders, and Resolve carries the picture to the framebuffer bound on entry. The stages
 * share frame_ and the Gpu struct, whose ranges are indexed like frame_.batches, so nothing may
 * reorder the batches after Gather. A successful Init must come before Draw, and Shutdown must run
 * while the GL context is still current, because the destructor deletes no GL objects.
 */
#include "render/world_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services/camera.h"
#include "render/mesh.h"
#include "render/shaders.h"

namespace render {

namespace {

using pw::Vector3;

// Points the way the light travels, down from the sky, not towards the light; its unit form is
// about (0.30, -0.85, 0.43).
const Vector3 kLightTravels = Vector3{0.35f, -1.0f, 0.5f}.normalized();

// A mesh uploaded once and kept under its key until Shutdown. The struct is copied freely, so it
// has no destructor that deletes the GL names.
struct GpuMesh {
    MeshKey key;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    float radius = 0;     // of a ball around the mesh's centre that holds every vertex, drawn or flat
    bool closed = false;  // a solid whose back faces never show (not a plane or a quad)
};

// Builds the triangles for a key. The sizes reach only the capsule, the ring and the rounded box,
// whose form depends on their proportions; the other calls take no size.
MeshData BuildMesh(const MeshKey& key, bool coarse) {
    // Tested before the kind, so a particle is a low-detail sphere whatever shape its key names.
    if (key.particle) return coarse ? MakeSphere(6, 4) : MakeSphere(8, 6);
    // The key holds whole thousandths of a world unit: 250 becomes 0.25.
    Vector3 size{static_cast<float>(key.sizeMm[0]) / 1000, static_cast<float>(key.sizeMm[1]) / 1000,
                 static_cast<float>(key.sizeMm[2]) / 1000};
    switch (key.kind) {
        case pw::ShapeKind::Sphere:
            return coarse ? MakeSphere(10, 7) : MakeSphere(20, 14);
        case pw::ShapeKind::Cylinder:
            return MakeCylinder(28);  // few triangles, and big round platforms show their edges
        case pw::ShapeKind::Capsule:
            return MakeCapsule(size, coarse);
        case pw::ShapeKind::Plane:
        case pw::ShapeKind::Quad:
            return MakePlane();
        case pw::ShapeKind::Torus:
            return key.pattern == pw::ShapePattern::Tread ? MakeTorus(true, coarse) : MakeRing(size, coarse);
        case pw::ShapeKind::RoundedBox:
            return MakeRoundedBox(size, coarse);
        // Leaves the switch for the plain box below, which also serves a kind that matches no
        // case.
        case pw::ShapeKind::Box:
            break;
    }
    return MakeBox();
}

// Looks the name up on each call. A name the linked program does not use gives -1, which the
// glUniform calls ignore, so a shader variant may drop a uniform without a change here.
GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

}  // namespace

// The GL names and the per-frame scratch lists. A name of 0 means not created yet, which the
// Ensure methods and Shutdown rely on.
struct WorldRenderer::Gpu {
    GLuint scene = 0, shadow = 0, sky = 0, stretch = 0;
    GLuint skyVao = 0;
    GLuint instanceBuffer = 0;
    // Size in bytes of the buffer's storage, which Gather grows when a frame needs more and does
    // not shrink.
    GLsizeiptr instanceCapacity = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    Mat4 shadowLight;            // the light's view the shadow map was drawn with
    float shadowTexelWorld = 0;  // one texel of it in world units
    int framesSinceShadow = 0;
    bool shadowValid = false;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    // The size the storage was last made for, compared with the wanted size to decide whether to
    // make it again.
    int msWidth = 0, msHeight = 0, samples = 0;
    // The world at a reduced size, stretched onto the viewport afterwards.
    GLuint smallFbo = 0, smallColor = 0, smallDepth = 0;
    int smallWidth = 0, smallHeight = 0;
    bool coarse = false;  // meshes with fewer triangles
    bool cull = false;    // unseen instances and back faces left out
    // Searched in order by key. Adding a mesh may move the elements, so a reference from MeshFor
    // holds only until the next call that builds one.
    std::vector<GpuMesh> meshes;
    std::vector<Instance> upload;
    // The first value is a squared distance, the second the batch's index.
    std::vector<std::pair<float, size_t>> order;  // batches by their nearest opaque instance
    // Where each batch's instances are in the buffer (see Draw).
    struct Ranges {
        // Here first is an index into the buffer and the rest are counts; shadowOpaque includes
        // viewOpaque. With first 10, viewOpaque 3, shadowOpaque 5, receivers 2 and blended 1, the
        // camera's opaque instances are 10 to 12, the shadow pass draws 10 to 14, the receivers
        // are 15 and 16, and the blended one is 17.
        size_t first = 0, viewOpaque = 0, shadowOpaque = 0, receivers = 0, blended = 0;
        bool twoSided = true;  // back faces drawn: an open mesh, or an instance mirrored by its scale
    };
    // One entry per batch, in the order of frame_.batches.
    std::vector<Ranges> ranges;

    // Finds the mesh for a key, or builds and uploads it on first use. Init must have made
    // instanceBuffer and set coarse and cull first, since a cached mesh is not rebuilt when they
    // change.
    GpuMesh& MeshFor(const MeshKey& key) {
        for (GpuMesh& m : meshes)
            if (m.key == key) return m;
        MeshData data = BuildMesh(key, coarse);
        GpuMesh m;
        m.key = key;
        m.closed = key.kind != pw::ShapeKind::Plane && key.kind != pw::ShapeKind::Quad;
        // Back-face culling goes by winding, so the triangles must be turned before the upload.
        // Without cull both sides are drawn and winding does not matter.
        if (cull) FaceOutward(data);
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        // Bound before the buffers, because the vertex array records the attribute pointers and
        // the index buffer set while it is bound.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(Vertex);
        // Attributes 0 to 3 are three floats each: a position and normal, then a second, flat
        // pair.
        const size_t offsets[4] = {offsetof(Vertex, position), offsetof(Vertex, normal),
                                   offsetof(Vertex, flatPosition), offsetof(Vertex, flatNormal)};
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsets[a]));
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // Attributes 4 to 10 advance once per instance rather than per vertex. Their pointers are
        // left to PointInstances, since the starting instance differs from draw to draw.
        for (GLuint a = 4; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        // Measures from the mesh's origin over both positions of each vertex, so that culling
        // holds for either form. A vertex at (0.5, 0.5, 0.5) gives 0.866.
        for (const Vertex& v : data.vertices)
            for (const float* p : {v.position, v.flatPosition})
                m.radius = std::max(m.radius, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
        // Unbound so that a later index buffer binding does not replace the one recorded in this
        // vertex array.
        glBindVertexArray(0);
        meshes.push_back(m);
        return meshes.back();
    }

    // Points the instance attributes of the bound VAO at `first` instances into the buffer.
    void PointInstances(size_t first) {
        // glVertexAttribPointer records the buffer bound at the time of the call, so this bind
        // must come first.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // glDrawElementsInstanced takes no starting instance, so the start is moved into the
        // attribute pointers as a byte offset.
        const auto base = static_cast<uintptr_t>(first * sizeof(Instance));
        const GLsizei stride = sizeof(Instance);
        // A matrix fills four attributes, 4 to 7, one column of four floats (16 bytes) each.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(Instance, model) + c * 16));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, params)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, extra)));
    }

    // Makes or resizes the multisampled frame, and does nothing when samples is 0 or the size is
    // unchanged. It may set samples to 0, so callers must read samples after the call, and it can
    // leave msFbo bound.
    void EnsureMultisample(int w, int h) {
        if (samples <= 0 || (w == msWidth && h == msHeight && msFbo)) return;
        if (!msFbo) {
            glGenFramebuffers(1, &msFbo);
            glGenRenderbuffers(1, &msColor);
            glGenRenderbuffers(1, &msDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        // A driver that refuses the frame turns multisampling off until the next Init; the early
        // return above then skips further attempts.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            samples = 0;  // draw directly
        msWidth = w;
        msHeight = h;
    }

    // False when the driver cannot make it (the world then draws at the viewport's size).
    bool EnsureSmall(int w, int h) {
        if (w == smallWidth && h == smallHeight && smallFbo) return true;
        // The names are made once; a new size only replaces the storage behind them.
        if (!smallFbo) {
            glGenFramebuffers(1, &smallFbo);
            glGenTextures(1, &smallColor);
            glGenRenderbuffers(1, &smallDepth);
        }
        glBindTexture(GL_TEXTURE_2D, smallColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and this texture has one level, so without
        // this line it could not be sampled. Linear filtering also smooths the stretch.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Keeps the filter from mixing in the opposite edge at the frame's border.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, smallDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        // Stays bound on return, so DrawWorld and Resolve bind the frame they need after calling
        // this.
        glBindFramebuffer(GL_FRAMEBUFFER, smallFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, smallColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, smallDepth);
        smallWidth = w;
        smallHeight = h;
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

WorldRenderer::WorldRenderer() = default;
// Defaulted here, where Gpu is a complete type that gpu_ can destroy.
WorldRenderer::~WorldRenderer() = default;

// Puts the define ahead of the shader text, so that the preprocessor knows it from the first line
// on; a full frame gets the text unchanged.
std::string SceneFragmentSource(bool lightFrame) {
    return std::string(lightFrame ? "#define LIGHT_FRAME 1\n" : "") + shaders::kSceneFragment;
}

// Looks for the names anywhere in the driver's string, with case mattering: "llvmpipe (LLVM, 256
// bits)" matches, an empty string does not.
bool IsSoftwareRenderer(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
        if (renderer.find(name) != std::string_view::npos) return true;
    return false;
}

// Chooses the settings from its arguments alone. The renderer gives a first answer, qualityEnv
// overrides it, and msaaEnv then overrides the sample count for either quality. A null variable
// counts as unset.
RenderQuality QualityFor(std::string_view renderer, const char* qualityEnv, const char* msaaEnv,
                         int maxSamples) {
    bool light = IsSoftwareRenderer(renderer);
    // Only the exact words full and light count; other values leave the renderer's answer
    // standing.
    if (qualityEnv && std::strcmp(qualityEnv, "full") == 0) light = false;
    if (qualityEnv && std::strcmp(qualityEnv, "light") == 0) light = true;
    RenderQuality q;
    q.light = light;
    // Four samples where the driver offers them; a software renderer draws every sample on the
    // CPU, so there none unless PUMPWORKS_MSAA=N asks for N (0: none).
    int wanted = light ? 0 : 4;
    // Text that is not a number gives 0, which means no multisampling.
    if (msaaEnv && *msaaEnv) wanted = std::atoi(msaaEnv);
    q.samples = std::min(wanted, maxSamples);
    // One sample is the same as none, and a negative request ends here too. With a driver limit of
    // 8, a request of 16 gives 8 and a request of 1 gives 0.
    if (q.samples < 2) q.samples = 0;
    q.shadowSize = light ? 512 : 1024;
    q.shadowEvery = light ? 2 : 1;
    q.coarseMeshes = light;
    // Half the width and half the height, so a quarter of the pixels to shade.
    q.worldScale = light ? 0.5f : 1.0f;
    q.cullUnseen = light;
    return q;
}

// Compiles the programs and makes the fixed GL objects; needs a current GL context. On false, gpu_
// keeps what was made so far, for Shutdown to delete. Call Shutdown before a second Init, which
// replaces gpu_ without deleting its GL objects.
bool WorldRenderer::Init(std::string& error) {
    gpu_ = std::make_unique<Gpu>();
    Gpu& g = *gpu_;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // glGetString may return null, which is treated below as an empty name and so as no software
    // renderer.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    quality_ = QualityFor(renderer ? renderer : "", std::getenv("PUMPWORKS_QUALITY"),
                          std::getenv("PUMPWORKS_MSAA"), static_cast<int>(maxSamples));
    // Replaces the scale of either quality. The clamp bounds odd input: "2" gives 1, and text that
    // is not a number reads as 0 and gives 0.25.
    if (const char* scale = std::getenv("PUMPWORKS_WORLD_SCALE"); scale && *scale)
        quality_.worldScale = std::clamp(static_cast<float>(std::atof(scale)), 0.25f, 1.0f);
    // Gpu has its own copy because EnsureMultisample may set it to 0, while quality_ keeps what
    // was chosen.
    g.samples = quality_.samples;
    g.coarse = quality_.coarseMeshes;
    g.cull = quality_.cullUnseen;
    const std::string fragment = SceneFragmentSource(quality_.light);
    g.scene = CompileProgram("world", shaders::kSceneVertex, fragment, error);
    if (!g.scene) return false;
    g.shadow = CompileProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error);
    if (!g.shadow) return false;
    g.sky = CompileProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, error);
    if (!g.sky) return false;
    g.stretch = CompileProgram("stretch", shaders::kStretchVertex, shaders::kStretchFragment, error);
    if (!g.stretch) return false;
    // Has no attributes: the sky and stretch shaders get no vertex data, but a core profile still
    // needs a vertex array bound to draw.
    glGenVertexArrays(1, &g.skyVao);
    glGenBuffers(1, &g.instanceBuffer);

    glGenTextures(1, &g.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, g.shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, quality_.shadowSize, quality_.shadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of comparing a depth with the stored one instead of the
    // depth itself: lit when it is less than or equal.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &g.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTexture, 0);
    // The frame has a depth texture and no colour, so colour drawing and reading are switched off;
    // some drivers call it incomplete otherwise.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Unbound before the result is tested, so that both outcomes leave the default framebuffer
    // bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
        error = "world: the shadow map's framebuffer is incomplete";
        return false;
    }
    return CheckGlError("world init", &error);
}

// Does nothing without gpu_, so a second call does no harm. The GL delete calls ignore the name 0,
// which lets this clear up after an Init that stopped halfway.
void WorldRenderer::Shutdown() {
    if (!gpu_) return;
    Gpu& g = *gpu_;
    for (GpuMesh& m : g.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteVertexArrays(1, &g.skyVao);
    glDeleteBuffers(1, &g.instanceBuffer);
    glDeleteTextures(1, &g.shadowTexture);
    glDeleteFramebuffers(1, &g.shadowFbo);
    if (g.msFbo) {
        glDeleteFramebuffers(1, &g.msFbo);
        glDeleteRenderbuffers(1, &g.msColor);
        glDeleteRenderbuffers(1, &g.msDepth);
    }
    if (g.smallFbo) {
        glDeleteFramebuffers(1, &g.smallFbo);
        glDeleteTextures(1, &g.smallColor);
        glDeleteRenderbuffers(1, &g.smallDepth);
    }
    glDeleteProgram(g.scene);
    glDeleteProgram(g.shadow);
    glDeleteProgram(g.sky);
    glDeleteProgram(g.stretch);
    // With gpu_ empty, Draw returns early until the next Init.
    gpu_.reset();
}

namespace {

// The light's view: an orthographic box along the light around what the camera sees, reaching
// back towards the light far enough to catch what casts onto it from outside the view.
Mat4 LightViewProjection(const Frame& frame, int mapSize, float& texel) {
    // Turns the view so that its z axis runs along the light. The z hint for up must not be
    // parallel to the light, which travels mostly along y.
    pw::Quaternion q = pw::Quaternion::LookRotation(kLightTravels, {0, 0, 1});
    Mat4 view = Mat4::Trs({}, pw::Quaternion::Inverse(q), Vector3::one());
    // Starts inside out, so the first corner sets both bounds.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    // The three bits of i pick the low or high side per axis: i = 5 (binary 101) takes the highest
    // x, the lowest y and the highest z.
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{(i & 1) ? frame.focusMax.x : frame.focusMin.x,
                       (i & 2) ? frame.focusMax.y : frame.focusMin.y,
                       (i & 4) ? frame.focusMax.z : frame.focusMin.z};
        Vector3 p = view.TransformPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Depth grows along the light's travel, so lowering the near bound by 20 units reaches back
    // towards the light.
    lo.z -= 20;
    // The longer side sets the texel: a box 40 by 30 units on a map of 1024 gives about 0.039
    // units.
    texel = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(mapSize);
    Mat4 p;
    // Scale and offset take lo to -1 and hi to 1: for 2 to 6 the scale is 0.5 and the offset -2,
    // so 2 gives -1 and 6 gives 1. The floor of 1e-3 prevents division by zero when the box is
    // flat.
    p.at(0, 0) = 2 / std::max(hi.x - lo.x, 1e-3f);
    p.at(1, 1) = 2 / std::max(hi.y - lo.y, 1e-3f);
    p.at(2, 2) = 2 / std::max(hi.z - lo.z, 1e-3f);
    p.at(0, 3) = -(hi.x + lo.x) / std::max(hi.x - lo.x, 1e-3f);
    p.at(1, 3) = -(hi.y + lo.y) / std::max(hi.y - lo.y, 1e-3f);
    p.at(2, 3) = -(hi.z + lo.z) / std::max(hi.z - lo.z, 1e-3f);
    return p * view;
}

// A model matrix with a negative determinant turns the winding of its triangles over.
bool Mirrored(const Mat4& model) {
    // The determinant of the upper three by three part. A scale of (-1, 1, 1) gives -1 and counts
    // as mirrored; (-1, -1, 1) gives 1 and does not, as two flips cancel out.
    const float* m = model.m;
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
               m[8] * (m[1] * m[6] - m[2] * m[5]) <
           0;
}

// The six planes of a view's box in world space (from its view-projection matrix), each facing in.
struct Frustum {
    // The first three numbers are the normal and the fourth is the offset, so that the dot product
    // with (x, y, z, 1) is the distance to the inner side.
    float plane[6][4];

    // A point is in view when each of its clip x, y and z lies between -w and w. Adding a row to
    // the last row, or subtracting it, gives one plane: i = 0 is w + x >= 0, i = 1 is w - x >= 0,
    // and so on for y and z.
    static Frustum Of(const Mat4& m) {
        Frustum f;
        for (int i = 0; i < 6; ++i) {
            const int row = i / 2;
            const float sign = i % 2 ? -1.0f : 1.0f;
            float length = 0;
            for (int c = 0; c < 4; ++c) {
                f.plane[i][c] = m.at(3, c) + sign * m.at(row, c);
                if (c < 3) length += f.plane[i][c] * f.plane[i][c];
            }
            // Scaling to a unit normal turns the plane's value into a distance in world units,
            // which Holds compares with a radius. A plane without a normal is left as it is.
            length = std::sqrt(length);
            if (length > 0)
                for (float& v : f.plane[i]) v /= length;
        }
        return f;
    }

    // Whether a mesh within `radius` of its centre, drawn with `model`, may show in the box.
    bool Holds(const Mat4& model, float radius) const {
        const float* m = model.m;
        // The longest column is the largest stretch along an axis: a scale of (1, 3, 2) takes a
        // radius of 0.5 to 1.5.
        const float scale = std::sqrt(
            std::max({m[0] * m[0] + m[1] * m[1] + m[2] * m[2], m[4] * m[4] + m[5] * m[5] + m[6] * m[6],
                      m[8] * m[8] + m[9] * m[9] + m[10] * m[10]}));
        const float r = radius * scale;
        // Rejects only a ball wholly outside one plane: with r = 1.5, a centre 2 units outside is
        // dropped and one 1 unit outside is kept. A ball near a corner of the box may be kept
        // although it does not show.
        for (const auto& p : plane)
            if (p[0] * m[12] + p[1] * m[13] + p[2] * m[14] + p[3] < -r) return false;
        return true;
    }
};

}  // namespace

// Where the world pass drew: its size, and whether into the multisampled or the small frame.
struct WorldRenderer::WorldTarget {
    int w = 0, h = 0;
    // Both can be set: the world is then drawn multisampled at the reduced size, resolved into the
    // small frame and stretched from there.
    bool ms = false, scaled = false;
};

// Draws one frame into vp of the framebuffer bound by the caller and leaves that framebuffer
// bound.
bool WorldRenderer::Draw(Viewport vp, std::string* error) {
    stats_ = {};
    viewport_ = vp;
    // An empty viewport, as in a minimised window, is no error. It must return here, because the
    // aspect ratio below divides by the height.
    if (!gpu_ || vp.w <= 0 || vp.h <= 0) return true;
    // Asked for before the passes bind their own frames, so that the caller may draw into a frame
    // other than the default one.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const auto target = static_cast<GLuint>(bound);
    float texel = 0;
    const Mat4 light = Gather(static_cast<float>(vp.w) / static_cast<float>(vp.h), texel);
    DrawShadow(light, texel);
    const WorldTarget world = DrawWorld(vp, target);
    Resolve(world, vp, target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // DrawWorld leaves the scissor on when it draws straight into the target; left on, it would
    // clip what is drawn next.
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
    return CheckGlError("world draw", error);
}

// Fills frame_, the instance buffer, ranges and order, and returns this frame's light view with
// its texel size.
Mat4 WorldRenderer::Gather(float aspect, float& texel) {
    Gpu& g = *gpu_;
    const pw::Camera* camera = pw::Camera::main();
    if (camera)
        CollectFrame(*camera, aspect, frame_);
    else
        frame_.Clear();
    const Mat4 light = LightViewProjection(frame_, quality_.shadowSize, texel);

    // Every instance of the frame in one buffer, per batch: the opaque ones the camera sees (nearest
    // first, so that what stands behind fails the depth test before it is shaded), the opaque ones
    // only the light sees, the floors and walls, the see-through ones. A light frame leaves out
    // what neither sees; the full one keeps everything.
    using Ranges = Gpu::Ranges;
    g.upload.clear();
    g.order.clear();
    g.ranges.clear();
    const Vector3 eye = frame_.camera.position;
    // The squared distance to the instance's centre; ordering does not need the square root.
    auto distance = [&](const Instance& in) {
        const float dx = in.model.m[12] - eye.x, dy = in.model.m[13] - eye.y, dz = in.model.m[14] - eye.z;
        return dx * dx + dy * dy + dz * dz;
    };
    const Frustum view = Frustum::Of(frame_.camera.viewProjection), lightView = Frustum::Of(light);
    const bool cull = quality_.cullUnseen;
    for (const Batch& b : frame_.batches) {
        // Builds meshes not seen before, so the later passes find theirs ready. The reference is
        // used within this turn of the loop only, as the next call may move it.
        const GpuMesh& mesh = g.MeshFor(b.key);
        const float radius = mesh.radius;
        auto seen = [&](const Instance& in, const Frustum& f) { return !cull || f.Holds(in.model, radius); };
        Ranges r;
        // Culling is switched per draw call, so one mirrored instance makes its whole batch
        // two-sided. A full frame draws both sides throughout.
        r.twoSided = !cull || !mesh.closed;
        for (const auto* list : {&b.opaque, &b.receivers, &b.blended})
            for (const Instance& in : *list) r.twoSided = r.twoSided || Mirrored(in.model);
        r.first = g.upload.size();
        for (const Instance& in : b.opaque)
            if (seen(in, view)) g.upload.push_back(in);
        r.viewOpaque = g.upload.size() - r.first;
        // Must run before the light-only instances are added, since it sorts from r.first to the
        // end of the list.
        std::sort(g.upload.begin() + static_cast<std::ptrdiff_t>(r.first), g.upload.end(),
                  [&](const Instance& a, const Instance& c) { return distance(a) < distance(c); });
        // The exact opposite of the camera's test above, so no instance is uploaded twice. A full
        // frame adds nothing here, having taken every opaque instance already.
        for (const Instance& in : b.opaque)
            if (cull && !view.Holds(in.model, radius) && lightView.Holds(in.model, radius))
                g.upload.push_back(in);
        r.shadowOpaque = g.upload.size() - r.first;
        for (const Instance& in : b.receivers)
            if (seen(in, view)) g.upload.push_back(in);
        r.receivers = g.upload.size() - r.first - r.shadowOpaque;
        for (const Instance& in : b.blended)
            if (seen(in, view)) g.upload.push_back(in);
        r.blended = g.upload.size() - r.first - r.shadowOpaque - r.receivers;
        // After the sort the nearest instance stands at r.first. A batch with no opaque instance
        // in view gets a huge distance and goes last. The size of order before the push is this
        // batch's index.
        g.order.push_back({r.viewOpaque == 0 ? 1e30f : distance(g.upload[r.first]), g.order.size()});
        g.ranges.push_back(r);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(g.upload.size() * sizeof(Instance));
    // Grows to one and a half times the need, at least 64 KiB, so that small increases do not
    // reallocate each frame: 100000 bytes make 150000. The buffer keeps its name when it grows.
    if (bytes > g.instanceCapacity) {
        g.instanceCapacity = std::max<GLsizeiptr>(bytes * 3 / 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, g.instanceCapacity, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g.upload.data());
    stats_.instances = static_cast<int>(g.upload.size());
    return light;
}

// Draws count instances starting at first, an index into the whole buffer and not into the batch.
// The caller must have set the program and its uniforms. The culling state stays as this batch
// needed it, so the passes switch it off afterwards.
void WorldRenderer::DrawInstances(size_t batch, size_t first, size_t count) {
    if (count == 0) return;
    Gpu& g = *gpu_;
    GpuMesh& mesh = g.MeshFor(frame_.batches[batch].key);
    if (g.ranges[batch].twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glBindVertexArray(mesh.vao);
    g.PointInstances(first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<long long>(mesh.indexCount / 3) * static_cast<long long>(count);
}

void WorldRenderer::DrawShadow(const Mat4& light, float texel) {
    Gpu& g = *gpu_;
    // Shadow map: the opaque shapes (not sparks) as seen from the light. A light frame keeps the
    // map, with the light's view it was drawn with, for `shadowEvery` frames: shadows then trail
    // what moves by a frame.
    if (!g.shadowValid || ++g.framesSinceShadow >= quality_.shadowEvery) {
        // Stored with the map because DrawWorld must look shadows up through the matrix the map
        // was drawn with, not the current one.
        g.shadowLight = light;
        g.shadowTexelWorld = texel;
        g.shadowValid = true;
        g.framesSinceShadow = 0;
        stats_.shadowDrawn = true;
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glViewport(0, 0, quality_.shadowSize, quality_.shadowSize);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Depth writes must be on and the scissor off before the clear, as glClear obeys both.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that a lit surface does not
        // shadow itself through rounding.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(g.shadow);
        glUniformMatrix4fv(Uniform(g.shadow, "uLightViewProjection"), 1, GL_FALSE, light.m);
        for (size_t i = 0; i < frame_.batches.size(); ++i) {
            const Batch& b = frame_.batches[i];
            // Takes the opaque instances of the camera and of the light alone; receivers and
            // blended shapes lie after them and cast nothing.
            if (!b.key.particle) DrawInstances(i, g.ranges[i].first, g.ranges[i].shadowOpaque);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Also runs when the map was kept, so that DrawWorld starts from the same state either way.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Draws the world into the chosen frame and reports which one, so that Resolve knows what is left
// to copy.
WorldRenderer::WorldTarget WorldRenderer::DrawWorld(Viewport vp, GLuint target) {
    Gpu& g = *gpu_;
    using Ranges = Gpu::Ranges;
    // The world: into the multisampled frame when there is one, else into the small one when the
    // world is drawn below the viewport's size, else straight into the target.
    int w = vp.w, h = vp.h;
    if (quality_.worldScale < 1) {
        // Rounds to the nearest pixel and stays at 1 or more: a width of 1279 at 0.5 gives 640.
        w = std::clamp(static_cast<int>(std::lround(static_cast<float>(vp.w) * quality_.worldScale)), 1,
                       vp.w);
        h = std::clamp(static_cast<int>(std::lround(static_cast<float>(vp.h) * quality_.worldScale)), 1,
                       vp.h);
    }
    WorldTarget t;
    t.scaled = (w != vp.w || h != vp.h) && g.EnsureSmall(w, h);
    // Back to the full size when the small frame cannot be had, so that the target and the
    // viewport match.
    if (!t.scaled) w = vp.w, h = vp.h;
    // Comes after the size is settled, since the multisampled frame must match it, and before
    // samples is read, since it may drop to 0.
    g.EnsureMultisample(w, h);
    t.ms = g.samples > 0;
    t.w = w;
    t.h = h;
    stats_.samples = g.samples;
    stats_.width = w;
    stats_.height = h;
    if (t.ms || t.scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, t.ms ? g.msFbo : g.smallFbo);
        glViewport(0, 0, w, h);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(vp.x, vp.y, vp.w, vp.h);
        // glClear ignores the viewport, so the scissor keeps the clear off the rest of the
        // caller's framebuffer. The renderer's own frames are exactly the size drawn and need
        // none.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.w, vp.h);
    }
    glClearColor(0.55f, 0.78f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    const Vector3 eye = frame_.camera.position;
    glUseProgram(g.scene);
    glUniformMatrix4fv(Uniform(g.scene, "uViewProjection"), 1, GL_FALSE, frame_.camera.viewProjection.m);
    // The view stored with the shadow map, which may be from an earlier frame.
    glUniformMatrix4fv(Uniform(g.scene, "uLightViewProjection"), 1, GL_FALSE, g.shadowLight.m);
    glUniform3f(Uniform(g.scene, "uLightDirection"), kLightTravels.x, kLightTravels.y, kLightTravels.z);
    glUniform3f(Uniform(g.scene, "uCameraPosition"), eye.x, eye.y, eye.z);
    glUniform3f(Uniform(g.scene, "uSun"), 0.66f, 0.62f, 0.55f);
    glUniform3f(Uniform(g.scene, "uSky"), 0.52f, 0.56f, 0.66f);
    glUniform3f(Uniform(g.scene, "uGround"), 0.36f, 0.33f, 0.32f);
    glUniform1f(Uniform(g.scene, "uShadowTexel"), 1.0f / static_cast<float>(quality_.shadowSize));
    // One and a half shadow texels in world units, so it grows with the box the map covers: a
    // texel of 0.04 gives 0.06.
    glUniform1f(Uniform(g.scene, "uNormalOffset"), g.shadowTexelWorld * 1.5f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.shadowTexture);
    glUniform1i(Uniform(g.scene, "uShadowMap"), 0);

    // What casts shadows first (the batch with the nearest instance first), then the floors and
    // walls behind it, then the sky where nothing is (at the far plane): each pixel hidden behind
    // something nearer skips its shading.
    std::sort(g.order.begin(), g.order.end());
    for (const auto& byDistance : g.order) {
        const Ranges& r = g.ranges[byDistance.second];
        DrawInstances(byDistance.second, r.first, r.viewOpaque);
    }
    for (size_t i = 0; i < frame_.batches.size(); ++i) {
        const Ranges& r = g.ranges[i];
        // Skips past shadowOpaque, which also covers the instances only the light sees.
        DrawInstances(i, r.first + r.shadowOpaque, r.receivers);
    }
    glDisable(GL_CULL_FACE);
    // The sky lies at the depth the buffer was cleared to, so GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(g.sky);
    glUniform3f(Uniform(g.sky, "uTop"), 0.42f, 0.70f, 0.96f);
    glUniform3f(Uniform(g.sky, "uBottom"), 0.86f, 0.93f, 0.98f);
    glBindVertexArray(g.skyVao);
    // One triangle without vertex data; the shader places its corners.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthFunc(GL_LESS);

    // A program keeps its uniforms while another is in use, so those set above still hold.
    glUseProgram(g.scene);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5
    // = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through shapes are still tested against the depth but do not write it, so that they do
    // not hide one another.
    glDepthMask(GL_FALSE);
    for (size_t i = 0; i < frame_.batches.size(); ++i) {
        const Ranges& r = g.ranges[i];
        DrawInstances(i, r.first + r.shadowOpaque + r.receivers, r.blended);
    }
    // Depth writes go back on; the depth test, blending and culling are off for the stretch in
    // Resolve and whatever is drawn next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return t;
}

// Brings the world to vp in the target. When it was drawn there directly, neither flag is set and
// nothing is copied.
void WorldRenderer::Resolve(const WorldTarget& t, Viewport vp, GLuint target) {
    Gpu& g = *gpu_;
    const int w = t.w, h = t.h;
#ifdef __EMSCRIPTEN__
    // WebGL2 resolves samples only into a frame of the same size and format, so never straight
    // into the letterbox's place on the page's canvas: into a frame of their own first.
    const bool resolveApart = t.ms && !t.scaled && g.EnsureSmall(w, h);
#else
    // Desktop GL can resolve into an offset place of the same size, so no frame in between is
    // needed.
    const bool resolveApart = false;
#endif
    if (t.ms) {
        // Samples resolve at the same size; a scaled world is stretched from the small frame.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
        if (t.scaled || resolveApart) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.smallFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
            // Reached only when the world is not scaled, so w and h equal the viewport's and the
            // two rectangles match in size, as a resolve requires.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            glBlitFramebuffer(0, 0, w, h, vp.x, vp.y, vp.x + vp.w, vp.y + vp.h, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
    }
    // The samples are already resolved, so this is a plain copy into the viewport's place. It
    // excludes the stretch below, since resolveApart needs an unscaled world.
    if (resolveApart) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.smallFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, w, h, vp.x, vp.y, vp.x + vp.w, vp.y + vp.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (t.scaled) {
        // The small frame stretched over the viewport (shaders.h: kStretchVertex).
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(vp.x, vp.y, vp.w, vp.h);
        glUseProgram(g.stretch);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.smallColor);
        glUniform1i(Uniform(g.stretch, "uFrame"), 0);
        // The empty vertex array serves again: the six vertices, two triangles, come from the
        // shader.
        glBindVertexArray(g.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

}  // namespace render
