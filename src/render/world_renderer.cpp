#include "render/world_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera.h"
#include "render/mesh.h"
#include "render/shaders.h"

namespace render {

namespace {

using pw::Vector3;

const Vector3 kLightTravels = Vector3{0.35f, -1.0f, 0.5f}.normalized();

struct GpuMesh {
    MeshKey key;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

MeshData BuildMesh(const MeshKey& key, bool coarse) {
    if (key.particle) return MakeSphere(8, 6);
    Vector3 size{static_cast<float>(key.sizeMm[0]) / 1000, static_cast<float>(key.sizeMm[1]) / 1000,
                 static_cast<float>(key.sizeMm[2]) / 1000};
    switch (key.kind) {
        case pw::ShapeKind::Sphere:
            return coarse ? MakeSphere(14, 10) : MakeSphere(20, 14);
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
        case pw::ShapeKind::Box:
            break;
    }
    return MakeBox();
}

GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

}  // namespace

struct WorldRenderer::Gpu {
    GLuint scene = 0, shadow = 0, sky = 0;
    GLuint skyVao = 0;
    GLuint instanceBuffer = 0;
    GLsizeiptr instanceCapacity = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    Mat4 shadowLight;            // the light's view the shadow map was drawn with
    float shadowTexelWorld = 0;  // one texel of it in world units
    int framesSinceShadow = 0;
    bool shadowValid = false;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int msWidth = 0, msHeight = 0, samples = 0;
    bool coarse = false;  // meshes with fewer triangles
    std::vector<GpuMesh> meshes;
    std::vector<Instance> upload;
    std::vector<std::pair<float, size_t>> order;  // batches by their nearest opaque instance
    std::vector<size_t> starts;                   // each batch's first instance in the buffer

    GpuMesh& MeshFor(const MeshKey& key) {
        for (GpuMesh& m : meshes)
            if (m.key == key) return m;
        MeshData data = BuildMesh(key, coarse);
        GpuMesh m;
        m.key = key;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(Vertex);
        const size_t offsets[4] = {offsetof(Vertex, position), offsetof(Vertex, normal),
                                   offsetof(Vertex, flatPosition), offsetof(Vertex, flatNormal)};
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsets[a]));
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        for (GLuint a = 4; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glBindVertexArray(0);
        meshes.push_back(m);
        return meshes.back();
    }

    // Points the instance attributes of the bound VAO at `first` instances into the buffer.
    void PointInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const auto base = static_cast<uintptr_t>(first * sizeof(Instance));
        const GLsizei stride = sizeof(Instance);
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
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            samples = 0;  // draw directly
        msWidth = w;
        msHeight = h;
    }
};

WorldRenderer::WorldRenderer() = default;
WorldRenderer::~WorldRenderer() = default;

void LimitSoftwareRendererThreads() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    ::setenv("LP_NUM_THREADS", std::to_string(std::min(4u, cores)).c_str(), 0);
}

std::string SceneFragmentSource(bool lightFrame) {
    return std::string(lightFrame ? "#define LIGHT_FRAME 1\n" : "") + shaders::kSceneFragment;
}

bool IsSoftwareRenderer(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
        if (renderer.find(name) != std::string_view::npos) return true;
    return false;
}

RenderQuality QualityFor(std::string_view renderer, const char* qualityEnv, const char* msaaEnv,
                         int maxSamples) {
    bool light = IsSoftwareRenderer(renderer);
    if (qualityEnv && std::strcmp(qualityEnv, "full") == 0) light = false;
    if (qualityEnv && std::strcmp(qualityEnv, "light") == 0) light = true;
    RenderQuality q;
    q.light = light;
    // Four samples where the driver offers them; a software renderer draws every sample on the
    // CPU, so there none unless PUMPWORKS_MSAA=N asks for N (0: none).
    int wanted = light ? 0 : 4;
    if (msaaEnv && *msaaEnv) wanted = std::atoi(msaaEnv);
    q.samples = std::min(wanted, maxSamples);
    if (q.samples < 2) q.samples = 0;
    q.shadowSize = light ? 512 : 1024;
    q.shadowEvery = light ? 2 : 1;
    q.coarseMeshes = light;
    return q;
}

bool WorldRenderer::Init(std::string& error) {
    gpu_ = std::make_unique<Gpu>();
    Gpu& g = *gpu_;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    quality_ = QualityFor(renderer ? renderer : "", std::getenv("PUMPWORKS_QUALITY"),
                          std::getenv("PUMPWORKS_MSAA"), static_cast<int>(maxSamples));
    g.samples = quality_.samples;
    g.coarse = quality_.coarseMeshes;
    const std::string fragment = SceneFragmentSource(quality_.light);
    g.scene = CompileProgram("world", shaders::kSceneVertex, fragment, error);
    if (!g.scene) return false;
    g.shadow = CompileProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error);
    if (!g.shadow) return false;
    g.sky = CompileProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, error);
    if (!g.sky) return false;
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &g.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
        error = "world: the shadow map's framebuffer is incomplete";
        return false;
    }
    return CheckGlError("world init", &error);
}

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
    glDeleteProgram(g.scene);
    glDeleteProgram(g.shadow);
    glDeleteProgram(g.sky);
    gpu_.reset();
}

namespace {

// The light's view: an orthographic box along the light around what the camera sees, reaching
// back towards the light far enough to catch what casts onto it from outside the view.
Mat4 LightViewProjection(const Frame& frame, int mapSize, float& texel) {
    pw::Quaternion q = pw::Quaternion::LookRotation(kLightTravels, {0, 0, 1});
    Mat4 view = Mat4::Trs({}, pw::Quaternion::Inverse(q), Vector3::one());
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{(i & 1) ? frame.focusMax.x : frame.focusMin.x,
                       (i & 2) ? frame.focusMax.y : frame.focusMin.y,
                       (i & 4) ? frame.focusMax.z : frame.focusMin.z};
        Vector3 p = view.TransformPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    lo.z -= 20;
    texel = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(mapSize);
    Mat4 p;
    p.at(0, 0) = 2 / std::max(hi.x - lo.x, 1e-3f);
    p.at(1, 1) = 2 / std::max(hi.y - lo.y, 1e-3f);
    p.at(2, 2) = 2 / std::max(hi.z - lo.z, 1e-3f);
    p.at(0, 3) = -(hi.x + lo.x) / std::max(hi.x - lo.x, 1e-3f);
    p.at(1, 3) = -(hi.y + lo.y) / std::max(hi.y - lo.y, 1e-3f);
    p.at(2, 3) = -(hi.z + lo.z) / std::max(hi.z - lo.z, 1e-3f);
    return p * view;
}

}  // namespace

bool WorldRenderer::Draw(Viewport vp, std::string* error) {
    stats_ = {};
    viewport_ = vp;
    if (!gpu_ || vp.w <= 0 || vp.h <= 0) return true;
    Gpu& g = *gpu_;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const pw::Camera* camera = pw::Camera::main();
    const float aspect = static_cast<float>(vp.w) / static_cast<float>(vp.h);
    if (camera)
        CollectFrame(*camera, aspect, frame_);
    else
        frame_.Clear();

    // Every instance of the frame in one buffer: per batch its opaque ones, then its see-through ones.
    g.upload.clear();
    g.order.clear();
    const Vector3 eye = frame_.camera.position;
    auto distance = [&](const Instance& in) {
        const float dx = in.model.m[12] - eye.x, dy = in.model.m[13] - eye.y, dz = in.model.m[14] - eye.z;
        return dx * dx + dy * dy + dz * dz;
    };
    for (const Batch& b : frame_.batches) {
        // Nearest first, so that what stands behind fails the depth test before it is shaded.
        const auto start = static_cast<std::ptrdiff_t>(g.upload.size());
        g.upload.insert(g.upload.end(), b.opaque.begin(), b.opaque.end());
        std::sort(g.upload.begin() + start, g.upload.end(),
                  [&](const Instance& a, const Instance& c) { return distance(a) < distance(c); });
        g.order.push_back(
            {b.opaque.empty() ? 1e30f : distance(g.upload[static_cast<size_t>(start)]), g.order.size()});
        g.upload.insert(g.upload.end(), b.receivers.begin(), b.receivers.end());
        g.upload.insert(g.upload.end(), b.blended.begin(), b.blended.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(g.upload.size() * sizeof(Instance));
    if (bytes > g.instanceCapacity) {
        g.instanceCapacity = std::max<GLsizeiptr>(bytes * 3 / 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, g.instanceCapacity, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g.upload.data());
    stats_.instances = static_cast<int>(g.upload.size());

    float texel = 0;
    const Mat4 light = LightViewProjection(frame_, quality_.shadowSize, texel);
    auto drawList = [&](GpuMesh& mesh, size_t first, size_t count) {
        if (count == 0) return;
        glBindVertexArray(mesh.vao);
        g.PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(mesh.indexCount / 3) * static_cast<long long>(count);
    };

    // Shadow map: the opaque shapes (not sparks) as seen from the light. A light frame keeps the
    // map, with the light's view it was drawn with, for `shadowEvery` frames: shadows then trail
    // what moves by a frame.
    if (!g.shadowValid || ++g.framesSinceShadow >= quality_.shadowEvery) {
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
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(g.shadow);
        glUniformMatrix4fv(Uniform(g.shadow, "uLightViewProjection"), 1, GL_FALSE, light.m);
        size_t first = 0;
        for (const Batch& b : frame_.batches) {
            if (!b.key.particle) drawList(g.MeshFor(b.key), first, b.opaque.size());
            first += b.opaque.size() + b.receivers.size() + b.blended.size();
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);

    // The world: into the multisampled frame when there is one, else straight into the target.
    g.EnsureMultisample(vp.w, vp.h);
    const bool ms = g.samples > 0;
    stats_.samples = g.samples;
    if (ms) {
        glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
        glViewport(0, 0, vp.w, vp.h);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(vp.x, vp.y, vp.w, vp.h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.w, vp.h);
    }
    glClearColor(0.55f, 0.78f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    glUseProgram(g.scene);
    glUniformMatrix4fv(Uniform(g.scene, "uViewProjection"), 1, GL_FALSE, frame_.camera.viewProjection.m);
    glUniformMatrix4fv(Uniform(g.scene, "uLightViewProjection"), 1, GL_FALSE, g.shadowLight.m);
    glUniform3f(Uniform(g.scene, "uLightDirection"), kLightTravels.x, kLightTravels.y, kLightTravels.z);
    glUniform3f(Uniform(g.scene, "uCameraPosition"), eye.x, eye.y, eye.z);
    glUniform3f(Uniform(g.scene, "uSun"), 0.66f, 0.62f, 0.55f);
    glUniform3f(Uniform(g.scene, "uSky"), 0.52f, 0.56f, 0.66f);
    glUniform3f(Uniform(g.scene, "uGround"), 0.36f, 0.33f, 0.32f);
    glUniform1f(Uniform(g.scene, "uShadowTexel"), 1.0f / static_cast<float>(quality_.shadowSize));
    glUniform1f(Uniform(g.scene, "uNormalOffset"), g.shadowTexelWorld * 1.5f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.shadowTexture);
    glUniform1i(Uniform(g.scene, "uShadowMap"), 0);

    // What casts shadows first, then the floors and walls behind it, then the sky where nothing
    // is (at the far plane): each pixel hidden behind something nearer skips its shading.
    std::vector<size_t>& starts = g.starts;
    starts.clear();
    size_t first = 0;
    for (const Batch& b : frame_.batches) {
        starts.push_back(first);
        first += b.opaque.size() + b.receivers.size() + b.blended.size();
    }
    std::sort(g.order.begin(), g.order.end());
    for (const auto& byDistance : g.order) {
        const Batch& b = frame_.batches[byDistance.second];
        drawList(g.MeshFor(b.key), starts[byDistance.second], b.opaque.size());
    }
    first = 0;
    first = 0;
    for (const Batch& b : frame_.batches) {
        drawList(g.MeshFor(b.key), first + b.opaque.size(), b.receivers.size());
        first += b.opaque.size() + b.receivers.size() + b.blended.size();
    }
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(g.sky);
    glUniform3f(Uniform(g.sky, "uTop"), 0.42f, 0.70f, 0.96f);
    glUniform3f(Uniform(g.sky, "uBottom"), 0.86f, 0.93f, 0.98f);
    glBindVertexArray(g.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthFunc(GL_LESS);

    glUseProgram(g.scene);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    first = 0;
    for (const Batch& b : frame_.batches) {
        drawList(g.MeshFor(b.key), first + b.opaque.size() + b.receivers.size(), b.blended.size());
        first += b.opaque.size() + b.receivers.size() + b.blended.size();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);

    if (ms) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        glBlitFramebuffer(0, 0, vp.w, vp.h, vp.x, vp.y, vp.x + vp.w, vp.y + vp.h, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
    return CheckGlError("world draw", error);
}

}  // namespace render
