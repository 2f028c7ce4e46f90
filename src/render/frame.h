// One frame of the world as the renderer will draw it: the camera's matrices and, per mesh, the
// instances that use it. Built on the CPU from the running scene (no GL here), so tests and the
// benchmark can look at exactly what a frame submits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/services/render.h"

namespace pw {
class Camera;
class SceneObject;
}  // namespace pw

namespace render {

// Column-major 4 x 4, as GL takes it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    pw::Vector3 TransformPoint(pw::Vector3 p) const;  // with the divide by w
    static Mat4 Trs(pw::Vector3 position, pw::Quaternion rotation, pw::Vector3 scale);
};

// Which mesh an instance uses. Rounded boxes and capsules are made at their size (their round parts
// must not stretch), so their size is part of the key, in millimetres.
struct MeshKey {
    pw::ShapeKind kind = pw::ShapeKind::Box;
    pw::ShapePattern pattern = pw::ShapePattern::None;
    std::int32_t sizeMm[3] = {0, 0, 0};
    bool particle = false;  // the small sphere particles are drawn with
    friend bool operator==(const MeshKey& a, const MeshKey& b) {
        return a.kind == b.kind && a.pattern == b.pattern && a.particle == b.particle &&
               a.sizeMm[0] == b.sizeMm[0] && a.sizeMm[1] == b.sizeMm[1] && a.sizeMm[2] == b.sizeMm[2];
    }
};

// What the vertex shader reads per instance (7 vec4 attributes).
struct Instance {
    Mat4 model;
    float color[4];
    // x: blend weight 0..1 (0 flat, 1 as modelled), y: shading, z: pattern, w: casts a shadow (1/0)
    float params[4];
    // xy: main texture offset, zw: unused
    float extra[4];
};

struct Batch {
    MeshKey key;
    std::vector<Instance> opaque;     // opaque shapes that cast shadows
    std::vector<Instance> receivers;  // opaque shapes that only receive them (floors, walls)
    std::vector<Instance> blended;    // alpha below 1: drawn after the opaque ones, without depth writes
};

struct FrameCamera {
    Mat4 view, projection, viewProjection;
    pw::Vector3 position, forward;
    float nearClip = 0.3f, farClip = 1000;
};

struct Frame {
    FrameCamera camera;
    std::vector<Batch> batches;  // kept across frames so their storage is reused
    int shapes = 0;              // shape instances this frame
    int particles = 0;           // particle instances this frame
    // The world box around what the camera sees, for the shadow map.
    pw::Vector3 focusMin, focusMax;

    void Clear();
    Batch& BatchFor(const MeshKey& key);
};

// The camera's matrices for a viewport of width / height `aspect` (the game's projection).
FrameCamera MakeFrameCamera(const pw::Camera& camera, float aspect);

// Every visible shape of every active object, every playing particle effect and every trail.
void CollectFrame(const pw::Camera& camera, float aspect, Frame& frame);

}  // namespace render
