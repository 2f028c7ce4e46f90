// Draws the 3D world of the running scene through its main camera: sky, shadow map, then every
// shape as instanced draws (one per mesh, opaque before see-through), multisampled where the driver
// offers it, into a viewport of the window (the letterboxed game screen).
#pragma once

#include <memory>
#include <string>

#include "render/frame.h"
#include "render/gl.h"

namespace render {

struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int instances = 0;
    int samples = 0;  // multisampling of the world's frame (0: none)
};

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

private:
    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    Frame frame_;
    FrameStats stats_;
    Viewport viewport_;
};

}  // namespace render
