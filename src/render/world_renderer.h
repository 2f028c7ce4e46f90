// Draws the 3D world of the running scene through its main camera: sky, shadow map, then every
// shape as instanced draws (one per mesh, opaque before see-through), multisampled where the driver
// offers it, into a viewport of the window (the letterboxed game screen).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "render/frame.h"
#include "render/gl.h"

namespace render {

struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int instances = 0;
    int samples = 0;            // multisampling of the world's frame (0: none)
    bool shadowDrawn = false;   // the shadow map was drawn afresh this frame
    int width = 0, height = 0;  // pixels the world was drawn at (below the viewport's when scaled)
};

// How much the world's frame costs. A GPU draws the full frame; a software renderer (Mesa's
// llvmpipe, SwiftShader: every pixel shaded on the CPU) draws a light one that still reads as the
// same game: the world at half resolution, stretched under the full-resolution widgets, no
// multisampling, a smaller shadow map looked up once instead of nine times and drawn every other
// frame, lighting worked out at the vertices, round meshes with fewer triangles, and nothing drawn
// that neither the camera nor the light sees (unseen instances, the back faces of solids).
struct RenderQuality {
    bool light = false;
    int samples = 4;
    int shadowSize = 1024;
    int shadowEvery = 1;  // frames a shadow map is kept (shadows trail what moves by as many)
    bool coarseMeshes = false;
    // The world is drawn at this fraction of the viewport's width and height and stretched onto
    // it with linear filtering; the widgets drawn over it stay at the window's resolution.
    float worldScale = 1;
    // Leaves out of the draws what neither the camera nor the light sees (on a GPU that is cheaper
    // than the test; a software renderer would transform every vertex of it).
    bool cullUnseen = false;
};

// The world's fragment shader; the light frame's looks the shadow map up once and lights from the
// vertices' terms.
std::string SceneFragmentSource(bool lightFrame);
// True for a GL_RENDERER string of a renderer that rasterises on the CPU.
bool IsSoftwareRenderer(std::string_view renderer);
// The quality for a renderer: light on software renderers. PUMPWORKS_QUALITY ("full" or "light",
// given as `qualityEnv`) overrides the choice, PUMPWORKS_MSAA=N (`msaaEnv`) the samples (0: none);
// samples never exceed what the driver offers and fewer than two mean none.
RenderQuality QualityFor(std::string_view renderer, const char* qualityEnv, const char* msaaEnv,
                         int maxSamples);

class WorldRenderer {
public:
    WorldRenderer();
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Needs a current GL 3.3 core (or ES 3.0) context. False with the reason in `error`.
    bool Init(std::string& error);
    // Draws into `viewport` of the framebuffer bound when called; with no main camera only the sky.
    // False when GL reported an error, with it in `error` when given.
    bool Draw(Viewport viewport, std::string* error = nullptr);
    // Frees the GL objects (the context must still be current).
    void Shutdown();

    const FrameStats& stats() const { return stats_; }
    // Where the latest frame went: the game screen's pixels map onto this rectangle.
    const Viewport& viewport() const { return viewport_; }
    const Frame& frame() const { return frame_; }
    const RenderQuality& quality() const { return quality_; }

private:
    struct Gpu;
    struct WorldTarget;
    // The passes of a frame, in order. Gather: the frame's shapes through the camera, the light's
    // view (returned, with one shadow texel in world units in `texel`) and every instance in the
    // buffer. Shadow: the shadow map from the light, when due. World: the shapes, the sky and the
    // see-through shapes into the world's frame. Resolve: that frame onto the viewport of `target`.
    Mat4 Gather(float aspect, float& texel);
    void DrawShadow(const Mat4& light, float texel);
    WorldTarget DrawWorld(Viewport viewport, GLuint target);
    void Resolve(const WorldTarget& world, Viewport viewport, GLuint target);
    // One instanced draw of `count` instances of a batch from `first` in the buffer.
    void DrawInstances(size_t batch, size_t first, size_t count);

    std::unique_ptr<Gpu> gpu_;
    Frame frame_;
    FrameStats stats_;
    RenderQuality quality_;
    Viewport viewport_;
};

}  // namespace render
