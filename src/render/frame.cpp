/*
 * Turns the running scene into the instance lists and camera matrices of one frame. CollectFrame
 * empties the frame, builds the camera, then walks the object tree from each root, combining poses
 * on the way down. Shapes, effect sparks and trail points become instances in the batch of their
 * mesh key, and shapes in view also widen the focus box. The camera has to be ready before the
 * walk, since focus tests and spark sizes read it.
 */
#include "render/frame.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/services/animation.h"
#include "platform/services/camera.h"

namespace render {

using pw::Quaternion;
using pw::Vector3;

// --- Mat4 -----------------------------------------------------------------------------------------

Mat4 operator*(const Mat4& a, const Mat4& b) {
    // The product applies b first and a second. The identity that r starts with is fully
    // overwritten.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vector3 Mat4::TransformPoint(Vector3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // A point in the camera's own plane has w 0 in perspective; the tiny value keeps the divide
    // from being by zero.
    if (w == 0) w = 1e-9f;
    return {x / w, y / w, z / w};
}

Mat4 Mat4::Trs(Vector3 t, Quaternion q, Vector3 s) {
    Mat4 r;
    // Each axis is scaled and then turned to make one column, so the matrix scales first, then
    // rotates, then moves.
    Vector3 axes[3] = {q * Vector3{s.x, 0, 0}, q * Vector3{0, s.y, 0}, q * Vector3{0, 0, s.z}};
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = axes[c].x;
        r.at(1, c) = axes[c].y;
        r.at(2, c) = axes[c].z;
        r.at(3, c) = 0;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    r.at(3, 3) = 1;
    return r;
}

// --- Frame ----------------------------------------------------------------------------------------

void Frame::Clear() {
    // Only the instance lists are emptied. Batches and their keys stay, so one that gets no
    // instances this frame remains in the list with empty vectors.
    for (Batch& b : batches) {
        b.opaque.clear();
        b.receivers.clear();
        b.blended.clear();
    }
    shapes = particles = 0;
    // The box starts inside out, so the first shape sets both corners, and min above max still
    // tells CollectFrame that nothing was added.
    focusMin = {1e9f, 1e9f, 1e9f};
    focusMax = {-1e9f, -1e9f, -1e9f};
}

// The reference holds only until another new key is added, as the vector may then move its
// batches. Use it before the next call.
Batch& Frame::BatchFor(const MeshKey& key) {
    for (Batch& b : batches)
        if (b.key == key) return b;
    batches.push_back(Batch{key, {}, {}, {}});
    return batches.back();
}

FrameCamera MakeFrameCamera(const pw::Camera& camera, float aspect) {
    FrameCamera fc;
    const pw::Transform& t = camera.transform();
    fc.position = t.position();
    Quaternion inv = Quaternion::Inverse(t.rotation());
    fc.forward = t.forward();
    // World to the camera's own space (x right, y up, z forward): the inverse of its pose.
    Mat4 rot = Mat4::Trs({}, inv, Vector3::one());
    Mat4 move;
    move.at(0, 3) = -fc.position.x;
    move.at(1, 3) = -fc.position.y;
    move.at(2, 3) = -fc.position.z;
    // The right-hand factor acts first: points are moved relative to the camera, then turned into
    // its axes.
    fc.view = rot * move;
    // Far is kept beyond near, because f - n is a divisor in both projections.
    const float n = camera.nearClipPlane, f = std::max(camera.farClipPlane, n + 0.01f);
    fc.nearClip = n;
    fc.farClip = f;
    Mat4 p;
    if (aspect <= 0) aspect = 1;
    if (camera.orthographic) {
        const float size = camera.orthographicSize > 0 ? camera.orthographicSize : 1;
        p.at(0, 0) = 1 / (size * aspect);
        p.at(1, 1) = 1 / size;
        // Maps z = n to -1 and z = f to 1 without a divide by depth, as w stays 1.
        p.at(2, 2) = 2 / (f - n);
        p.at(2, 3) = -(f + n) / (f - n);
    } else {
        // At 0 degrees the tangent would be 0 and at 180 it has no finite value, so both ends are
        // cut off. At 90 degrees cot is 1, and a point as high as it is far away lies on the top
        // edge.
        const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
        const float cot = 1 / std::tan(fov * pw::math::kDeg2Rad * 0.5f);
        p.at(0, 0) = cot / aspect;
        p.at(1, 1) = cot;
        // Depth grows along +z (the camera looks down its forward axis): near maps to -1, far to 1.
        p.at(2, 2) = (f + n) / (f - n);
        // With n = 1 and f = 3 the two depth terms are 2 and -3. The row below puts z into w, so z
        // = 1 gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
        p.at(2, 3) = -2 * f * n / (f - n);
        p.at(3, 2) = 1;
        p.at(3, 3) = 0;
    }
    fc.projection = p;
    fc.viewProjection = p * fc.view;
    return fc;
}

namespace {

constexpr float kTwoPi = 6.2831853f;

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
};

// What a part takes from the model it belongs to.
struct Inherited {
    const pw::Renderer* renderer = nullptr;
    const pw::Behaviour* animation = nullptr;  // an Animation or an Animator
};

struct Walker {
    Frame& frame;
    const FrameCamera& camera;
    double now;

    // 0..1 through the clip the model's animation plays; 0 when none plays.
    static float Phase(const pw::Behaviour* b) {
        if (auto* a = dynamic_cast<const pw::Animation*>(b)) {
            const pw::AnimationClip* clip = a->currentClip();
            if (!clip) return 0;
            float length = clip->length();
            return length > 0 ? a->time() / length : 0;
        }
        if (auto* a = dynamic_cast<const pw::Animator*>(b)) {
            for (const pw::AnimatorState& s : a->states)
                if (s.name == a->currentState()) {
                    float length = s.clip.length();
                    return length > 0 ? a->stateTime() / length : 0;
                }
        }
        return 0;
    }

    // Grows the focus box by a cube around p. Shapes wholly behind the camera, or with their
    // centre over 30 percent beyond the screen's edge, are left out so that they don't stretch the
    // box.
    void Focus(Vector3 p, float radius) {
        Vector3 clip = camera.viewProjection.TransformPoint(p);
        Vector3 local = camera.view.TransformPoint(p);
        if (local.z < -radius || std::fabs(clip.x) > 1.3f || std::fabs(clip.y) > 1.3f) return;
        frame.focusMin = {std::min(frame.focusMin.x, p.x - radius), std::min(frame.focusMin.y, p.y - radius),
                          std::min(frame.focusMin.z, p.z - radius)};
        frame.focusMax = {std::max(frame.focusMax.x, p.x + radius), std::max(frame.focusMax.y, p.y + radius),
                          std::max(frame.focusMax.z, p.z + radius)};
    }

    static void Fill(Instance& in, const Mat4& model, pw::Color c, float blend, float shading, float pattern,
                     pw::Vector2 offset) {
        in.model = model;
        in.color[0] = c.r;
        in.color[1] = c.g;
        in.color[2] = c.b;
        in.color[3] = c.a;
        in.params[0] = blend;
        in.params[1] = shading;
        in.params[2] = pattern;
        // A default only: AddShape and AddParticle both overwrite the shadow flag after this call.
        in.params[3] = 1;
        in.extra[0] = offset.x;
        in.extra[1] = offset.y;
        in.extra[2] = 0;
        in.extra[3] = 0;
    }

    void AddShape(const pw::Shape& s, const Pose& pose, const Inherited& inh) {
        pw::Color c = s.color;
        float blend = 1;
        pw::Vector2 offset;
        if (inh.renderer) {
            if (const pw::Material* m = inh.renderer->sharedMaterial()) {
                c = {c.r * m->color.r, c.g * m->color.g, c.b * m->color.b, c.a * m->color.a};
                offset = m->mainTextureOffset;
            }
            // A weight of 25 gives a blend of 0.25. A mesh that has blend shapes but no weights
            // set is drawn flat, while everything else keeps 1, as modelled.
            if (auto* mesh = dynamic_cast<const pw::SkinnedMesh*>(inh.renderer);
                mesh && mesh->blendShapeCount() > 0)
                blend = std::clamp(
                    (mesh->blendShapeWeights.empty() ? 0.0f : mesh->blendShapeWeights.front()) / 100.0f, 0.0f,
                    1.0f);
        }
        // Leaving here keeps nearly invisible parts out of the batches, the shape count and the
        // focus box alike.
        if (c.a <= 0.004f) return;
        MeshKey key;
        key.kind = s.kind;
        if (static_cast<int>(key.kind) < 0 || key.kind > pw::ShapeKind::RoundedBox)
            key.kind = pw::ShapeKind::Box;
        // Only a torus tread changes the mesh and so belongs in the key. Stripes travel as an
        // instance parameter, so striped and plain shapes can share a batch.
        key.pattern = s.kind == pw::ShapeKind::Torus && s.pattern == pw::ShapePattern::Tread
                          ? s.pattern
                          : pw::ShapePattern::None;
        Vector3 centre = pose.position + pose.rotation * Vector3::Scale(pose.scale, s.center);
        Mat4 model;
        // Round parts that must not stretch are made at the shape's size (a tire's tread stretches).
        const bool sized = key.kind == pw::ShapeKind::RoundedBox || key.kind == pw::ShapeKind::Capsule ||
                           (key.kind == pw::ShapeKind::Torus && key.pattern != pw::ShapePattern::Tread);
        // For these kinds the size goes into the key and the matrix carries only the pose's scale:
        // 0.5 becomes 500, and sizes that round to the same millimetres share a mesh. The other
        // kinds leave the key's size at 0 and put the size in the matrix, so all sizes share one.
        if (sized) {
            key.sizeMm[0] = static_cast<std::int32_t>(std::lround(std::fabs(s.size.x) * 1000));
            key.sizeMm[1] = static_cast<std::int32_t>(std::lround(std::fabs(s.size.y) * 1000));
            key.sizeMm[2] = static_cast<std::int32_t>(std::lround(std::fabs(s.size.z) * 1000));
            model = Mat4::Trs(centre, pose.rotation, pose.scale);
        } else {
            model = Mat4::Trs(centre, pose.rotation, Vector3::Scale(pose.scale, s.size));
        }
        Batch& b = frame.BatchFor(key);
        auto& list = c.a < 0.999f ? b.blended : (s.castShadows ? b.opaque : b.receivers);
        list.emplace_back();
        float pattern = s.pattern == pw::ShapePattern::Stripes ? 1.0f : 0.0f;
        Fill(list.back(), model, c, blend, static_cast<float>(s.shading), pattern, offset);
        list.back().params[3] = s.castShadows ? 1.0f : 0.0f;
        ++frame.shapes;
        Vector3 extent = Vector3::Scale(pose.scale, s.size);
        Focus(centre, 0.5f * std::max({std::fabs(extent.x), std::fabs(extent.y), std::fabs(extent.z)}));
    }

    // Gives a repeatable number from 0 to 1 for the same inputs, so a spark keeps its course from
    // frame to frame without being stored. The unsigned overflow is intended, and the 24 bits kept
    // fit a float exactly.
    static float Hash(std::uint64_t a, std::uint32_t b) {
        std::uint64_t x = a * 0x9E3779B97F4A7C15ull + b * 0xBF58476D1CE4E5B9ull;
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        x ^= x >> 29;
        return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
    }

    void AddParticle(Vector3 p, float size, pw::Color c) {
        MeshKey key;
        key.kind = pw::ShapeKind::Sphere;
        key.particle = true;
        // All particles share one key and so one batch. They don't call Focus, so sparks leave the
        // shadow box as it is.
        Batch& b = frame.BatchFor(key);
        auto& list = c.a < 0.999f ? b.blended : b.opaque;
        list.emplace_back();
        Fill(list.back(), Mat4::Trs(p, Quaternion::identity(), {size, size, size}), c, 1,
             static_cast<float>(pw::ShapeShading::Unlit), 0, {});
        list.back().params[3] = 0;  // sparks cast no shadow
        ++frame.particles;
    }

    // A burst from the effect's place: sparks fly out and fall (or, for see-through colours such as
    // steam, drift up), shrinking and fading over the effect's duration. Looping effects keep
    // emitting. Sizes follow the distance to the camera so a burst reads the same in both lines.
    void AddEffect(const pw::ParticleEffect& e, const Pose& pose) {
        const float duration = std::max(e.duration, 0.05f);
        const float age = e.age();
        const float distance = std::max((pose.position - camera.position).magnitude(), 0.5f);
        const float unit = distance * 0.03f;
        const bool drifts = e.color.a < 0.95f;
        const int count = 14;
        for (int i = 0; i < count; ++i) {
            // Looping sparks are spread evenly over the duration: with duration 2 and age 0.5,
            // spark 7 of 14 is at 1.5. In a single burst all sparks have the same age and end
            // together.
            float t = e.looping ? std::fmod(age + duration * static_cast<float>(i) / count, duration) : age;
            float k = std::clamp(t / duration, 0.0f, 1.0f);
            if (k >= 1) continue;
            // The play count gives each replay of a single burst a new pattern; a looping effect
            // keeps its pattern.
            std::uint64_t seed =
                e.InstanceId() * 131u + static_cast<std::uint64_t>(e.looping ? 0 : e.playCount());
            float a = Hash(seed, static_cast<std::uint32_t>(i) * 3) * kTwoPi;
            float up = Hash(seed, static_cast<std::uint32_t>(i) * 3 + 1);
            float speed = (1.5f + 2.5f * Hash(seed, static_cast<std::uint32_t>(i) * 3 + 2)) * unit;
            Vector3 dir{std::cos(a) * (1 - up * 0.5f), 0.4f + up, std::sin(a) * (1 - up * 0.5f)};
            float fly = t * (1 - 0.45f * k);
            Vector3 p = pose.position + dir * (speed * fly);
            p.y += drifts ? 1.5f * unit * t : -3.5f * unit * t * t;
            // See-through sparks grow from 0.35 to 1.15 units while their alpha falls to 0; the
            // others keep their alpha and shrink from 0.7 to nothing.
            float size = unit * (drifts ? 0.35f + 0.8f * k : 0.7f * (1 - k * k));
            pw::Color c = e.color;
            c.a *= drifts ? (1 - k) : 1;
            AddParticle(p, size, c);
        }
    }

    void AddTrail(const pw::Trail& trail) {
        const int n = trail.pointCount();
        // Every second point is enough for a trail. With 10 points, k runs from 0.1 at index 0 to
        // 0.9 at index 8, so later points are wider and more solid.
        for (int i = 0; i < n; i += 2) {
            float k = static_cast<float>(i + 1) / static_cast<float>(n);
            pw::Color c = trail.color;
            c.a *= k;
            AddParticle(trail.point(i), trail.width * (0.4f + 0.6f * k), c);
        }
    }

    // An inactive object drops its whole subtree. inh is a copy, so a renderer or animation found
    // here reaches the children but not the siblings.
    void Walk(const pw::SceneObject& o, const Pose& parent, Inherited inh) {
        if (!o.activeSelf()) return;
        const pw::Transform& t = o.transform();
        Pose pose;
        // Scales multiply axis by axis, so a turned child of an unevenly scaled parent is not
        // sheared.
        pose.position = parent.position + parent.rotation * Vector3::Scale(parent.scale, t.localPosition());
        pose.rotation = parent.rotation * t.localRotation();
        pose.scale = Vector3::Scale(parent.scale, t.localScale());

        const pw::Shape* shape = nullptr;
        const pw::Renderer* own = nullptr;
        // The first shape and the first renderer count, but the last animation or animator.
        // Effects are added during this loop, before the swing below, so they use the unswung
        // pose.
        for (const auto& c : o.components()) {
            const pw::Component* comp = c.get();
            if (auto* s = dynamic_cast<const pw::Shape*>(comp)) {
                if (!shape) shape = s;
            } else if (auto* r = dynamic_cast<const pw::Renderer*>(comp)) {
                if (!own) own = r;
            } else if (auto* a = dynamic_cast<const pw::Animation*>(comp)) {
                inh.animation = a;
            } else if (auto* an = dynamic_cast<const pw::Animator*>(comp)) {
                inh.animation = an;
            } else if (auto* e = dynamic_cast<const pw::ParticleEffect*>(comp)) {
                if (e->isPlaying()) AddEffect(*e, pose);
            } else if (auto* tr = dynamic_cast<const pw::Trail*>(comp)) {
                if (tr->enabled()) AddTrail(*tr);
            }
        }
        if (own) inh.renderer = own;
        // The swing is worked into the pose before the children are walked, so they swing along. A
        // phase sum of 0.25 gives the full angle and 0.75 the full angle the other way; with no
        // animation, swingPhase alone sets a fixed tilt.
        if (shape && (shape->swing.x != 0 || shape->swing.y != 0 || shape->swing.z != 0)) {
            float phase = inh.animation ? Phase(inh.animation) : 0;
            float k = std::sin(kTwoPi * (phase + shape->swingPhase));
            pose.rotation = pose.rotation * Quaternion::Euler(shape->swing * k);
        }
        // A disabled renderer hides its own object's shape; the parts below keep their own say.
        if (shape && shape->visible && !(own && !own->enabled())) AddShape(*shape, pose, inh);
        for (const auto& child : o.children()) Walk(*child, pose, inh);
    }
};

}  // namespace

void CollectFrame(const pw::Camera& camera, float aspect, Frame& frame) {
    frame.Clear();
    frame.camera = MakeFrameCamera(camera, aspect);
    Walker w{frame, frame.camera, pw::Runtime::Get().GameSeconds()};
    for (const auto& root : pw::Runtime::Get().Roots()) w.Walk(*root, Pose{}, Inherited{});
    // Nothing was in view, so a cube with sides of 20, centred 10 ahead of the camera, replaces
    // the inside-out box.
    if (frame.focusMin.x > frame.focusMax.x) {
        Vector3 p = frame.camera.position + frame.camera.forward * 10.0f;
        frame.focusMin = p - Vector3{10, 10, 10};
        frame.focusMax = p + Vector3{10, 10, 10};
    }
}

}  // namespace render
