// The floor of a scene's frame: a plain loop that touches exactly what the frames of the scene
// must touch and nothing else, to measure a frame against. Per physics step of a frame, each live
// collider's world box once (made from its pose and shape, with its world bounds), each live body
// once (its velocity and position), each live pair once (its two bounds compared); per frame, each
// walked hook once (a virtual call) and each ray cast against each live collider once (a slab
// test of its bounds). A live pair is two colliders of kinds that meet (a trigger with anything,
// a simulated body with a solid), on different objects and bodies, whose boxes overlap.
//
// The counts come from the scene itself: `Sample` steps it for a while (outside any timing) and
// keeps every tenth frame's colliders, bodies and pairs with that frame's physics steps, hook
// calls and ray casts; `FrameSeconds` replays those frames' work and returns the time of one
// frame on average. A scene benchmark reports its own frame time over this as "x_floor". Both are
// measured in the thread's CPU time, which other work on a busy machine disturbs less.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/services/collider.h"
#include "platform/services/physics.h"
#include "platform/services/rigid_body.h"

namespace pwbench {

class FrameFloor {
public:
    // Steps the runtime `frames` frames of `frameSeconds` real time each, keeping every tenth.
    void Sample(double frameSeconds, int frames = 600) {
        auto& rt = pw::Runtime::Get();
        for (int f = 0; f < frames; ++f) {
            const int64_t steps = rt.FixedStepsDone(), hooks = rt.HooksWalked();
            const size_t rays = pw::Physics::RaysCast();
            rt.Step(frameSeconds);
            if (f % 10 != 0) continue;
            Frame& frame = frames_.emplace_back();
            frame.steps = static_cast<int>(rt.FixedStepsDone() - steps);
            frame.hooks = static_cast<int>(rt.HooksWalked() - hooks);
            frame.rays = static_cast<int>(pw::Physics::RaysCast() - rays);
            Snapshot(frame);
            mostHooks_ = std::max(mostHooks_, frame.hooks);
        }
        while (static_cast<int>(hooks_.size()) < mostHooks_) hooks_.push_back(std::make_unique<Hook>());
    }

    // The calling thread's CPU time so far, in seconds.
    static double CpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    // The time of one sampled frame's work, on average (the median of five timings).
    double FrameSeconds() {
        if (frames_.empty()) return 0;
        double runs[5];
        for (double& run : runs) {
            const double start = CpuSeconds();
            int passes = 0;
            do {
                RunOnce();
                ++passes;
            } while (CpuSeconds() - start < 0.04);
            run =
                (CpuSeconds() - start) / (static_cast<double>(passes) * static_cast<double>(frames_.size()));
        }
        std::sort(std::begin(runs), std::end(runs));
        return runs[2];
    }

    // One pass over every sampled frame's work.
    void RunOnce() {
        for (Frame& f : frames_) {
            for (int s = 0; s < f.steps; ++s) {
                for (size_t i = 0; i < f.colliders.size(); ++i) boxes_[i] = MakeBox(f.colliders[i]);
                for (BodyState& b : f.bodies) {
                    b.velocity += gravity_ * kStep;
                    b.position += b.velocity * kStep;
                }
                for (const auto& [a, b] : f.pairs) overlaps_ += Overlap(boxes_[a], boxes_[b]);
            }
            for (int h = 0; h < f.hooks; ++h) hooks_[static_cast<size_t>(h)]->Run();
            for (int r = 0; r < f.rays; ++r) {
                const pw::Vector3 origin = f.colliders.empty() ? pw::Vector3::zero() : boxes_[0].box.center;
                for (size_t i = 0; i < f.colliders.size(); ++i) hits_ += RayHits(origin, boxes_[i]);
            }
        }
        benchmark::DoNotOptimize(overlaps_);
        benchmark::DoNotOptimize(hits_);
    }

    // Per frame, on average over the sample.
    double Colliders() const {
        return Mean([](const Frame& f) { return double(f.colliders.size()); });
    }
    double Pairs() const {
        return Mean([](const Frame& f) { return double(f.pairs.size()); });
    }
    double Hooks() const {
        return Mean([](const Frame& f) { return double(f.hooks); });
    }
    double Rays() const {
        return Mean([](const Frame& f) { return double(f.rays); });
    }

private:
    static constexpr float kStep = 0.02f;
    struct ColliderPose {
        pw::Vector3 position;
        pw::Quaternion rotation;
        pw::Vector3 scale, center, size;
    };
    struct BodyState {
        pw::Vector3 velocity, position;
    };
    struct Frame {
        int steps = 0, hooks = 0, rays = 0;
        std::vector<ColliderPose> colliders;
        std::vector<BodyState> bodies;
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
    };
    struct Hook {
        virtual ~Hook() = default;
        virtual void Run() { ++calls; }
        int64_t calls = 0;
    };

    struct Box {
        pw::OrientedBox box;
        pw::Vector3 min, max;
    };

    static Box MakeBox(const ColliderPose& c) {
        const pw::Quaternion& q = c.rotation;
        const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        Box b;
        pw::OrientedBox& box = b.box;
        box.axis[0] = {1 - (yy + zz), xy + wz, xz - wy};
        box.axis[1] = {xy - wz, 1 - (xx + zz), yz + wx};
        box.axis[2] = {xz + wy, yz - wx, 1 - (xx + yy)};
        const pw::Vector3 local = pw::Vector3::Scale(c.scale, c.center);
        box.center = c.position + box.axis[0] * local.x + box.axis[1] * local.y + box.axis[2] * local.z;
        for (int k = 0; k < 3; ++k) box.half[k] = std::fabs((&c.size.x)[k] * (&c.scale.x)[k]) * 0.5f;
        pw::Vector3 e;
        for (int k = 0; k < 3; ++k)
            (&e.x)[k] = box.half[0] * std::fabs((&box.axis[0].x)[k]) +
                        box.half[1] * std::fabs((&box.axis[1].x)[k]) +
                        box.half[2] * std::fabs((&box.axis[2].x)[k]);
        b.min = box.center - e;
        b.max = box.center + e;
        return b;
    }

    static int Overlap(const Box& a, const Box& b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
               a.min.z <= b.max.z && b.min.z <= a.max.z;
    }

    // Straight up from `origin`: within the box's x and z, and above the origin.
    static int RayHits(pw::Vector3 origin, const Box& b) {
        return origin.x >= b.min.x && origin.x <= b.max.x && origin.z >= b.min.z && origin.z <= b.max.z &&
               b.max.y >= origin.y;
    }

    template <class F>
    double Mean(F f) const {
        double sum = 0;
        for (const Frame& frame : frames_) sum += f(frame);
        return frames_.empty() ? 0 : sum / static_cast<double>(frames_.size());
    }

    // The live colliders, bodies and pairs of the runtime as it stands.
    void Snapshot(Frame& frame) {
        std::vector<pw::BoxCollider*> colliders;
        for (const auto& root : pw::Runtime::Get().Roots())
            for (pw::BoxCollider* c : root->GetComponentsInChildren<pw::BoxCollider>(false))
                if (c->isActiveAndEnabled()) colliders.push_back(c);
        std::vector<pw::OrientedBox> boxes(colliders.size());
        std::vector<const pw::RigidBody*> carriers(colliders.size());
        std::vector<bool> has(colliders.size());
        for (size_t i = 0; i < colliders.size(); ++i) {
            const pw::BoxCollider& c = *colliders[i];
            const pw::Transform& t = c.transform();
            frame.colliders.push_back({t.position(), t.rotation(), t.lossyScale(), c.center(), c.size()});
            has[i] = c.WorldBox(boxes[i]);
            const pw::RigidBody* body = c.attachedRigidbody();
            carriers[i] = body && body->isActiveAndEnabled() ? body : nullptr;
        }
        auto dynamic = [&](size_t i) { return carriers[i] && !carriers[i]->isKinematic; };
        for (const auto& root : pw::Runtime::Get().Roots())
            for (pw::RigidBody* b : root->GetComponentsInChildren<pw::RigidBody>(false))
                if (b->isActiveAndEnabled() && !b->isKinematic)
                    frame.bodies.push_back({b->velocity, b->transform().position()});
        for (size_t i = 0; i < colliders.size(); ++i) {
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                if (!has[i] || !has[j] || &colliders[i]->gameObject() == &colliders[j]->gameObject())
                    continue;
                if (carriers[i] && carriers[i] == carriers[j]) continue;
                const bool trigger = colliders[i]->isTrigger || colliders[j]->isTrigger;
                const bool resting = !trigger && dynamic(i) != dynamic(j);
                if ((trigger || resting) && pw::Physics::BoxesOverlap(boxes[i], boxes[j]))
                    frame.pairs.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
            }
        }
        boxes_.resize(std::max(boxes_.size(), colliders.size()));
    }

    std::vector<Frame> frames_;
    std::vector<Box> boxes_;
    std::vector<std::unique_ptr<Hook>> hooks_;
    int mostHooks_ = 0;
    pw::Vector3 gravity_{0, -9.81f, 0};
    int64_t overlaps_ = 0, hits_ = 0;
};

}  // namespace pwbench
