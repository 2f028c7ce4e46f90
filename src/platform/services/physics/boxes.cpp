#include "platform/services/physics/boxes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace pw {

namespace {

float At(Vector3 v, int k) {
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

float AbsDot(Vector3 a, Vector3 b) {
    return std::fabs(Vector3::Dot(a, b));
}

// Half the box's shadow on `axis` (unit length).
float Radius(const OrientedBox& box, Vector3 axis) {
    return box.half[0] * AbsDot(box.axis[0], axis) + box.half[1] * AbsDot(box.axis[1], axis) +
           box.half[2] * AbsDot(box.axis[2], axis);
}

// The overlap of the two boxes' shadows on `axis`; negative when they are apart there.
float OverlapOn(const OrientedBox& a, const OrientedBox& b, Vector3 axis, float& centreGap) {
    centreGap = Vector3::Dot(b.center - a.center, axis);
    return Radius(a, axis) + Radius(b, axis) - std::fabs(centreGap);
}

// Each axis of `b` parallel to one of `a` (a coin turned a quarter on a belt, a box on the
// floor): the boxes are separated, if at all, along a face axis of `a`.
bool Aligned(const OrientedBox& a, const OrientedBox& b) {
    constexpr float kParallel = 1.0f - 1e-6f;
    for (const Vector3& axis : b.axis) {
        const bool found = AbsDot(a.axis[0], axis) >= kParallel || AbsDot(a.axis[1], axis) >= kParallel ||
                           AbsDot(a.axis[2], axis) >= kParallel;
        if (!found) return false;
    }
    return true;
}

// Calls `f(axis, isEdgeAxis)` for each separating axis until it returns false.
template <class F>
bool ForEachAxis(const OrientedBox& a, const OrientedBox& b, F&& f) {
    for (const Vector3& axis : a.axis)
        if (!f(axis, false)) return false;
    if (Aligned(a, b)) return true;
    for (const Vector3& axis : b.axis)
        if (!f(axis, false)) return false;
    for (const Vector3& ea : a.axis)
        for (const Vector3& eb : b.axis) {
            const Vector3 c = Vector3::Cross(ea, eb);
            const float len = c.magnitude();
            if (len < 1e-5f) continue;  // parallel edges: a face axis covers them
            if (!f(c / len, true)) return false;
        }
    return true;
}

}  // namespace

Box WithBounds(const OrientedBox& box) {
    const Vector3 e{Radius(box, Vector3::right()), Radius(box, Vector3::up()),
                    Radius(box, Vector3::forward())};
    return {box, {box.center - e, box.center + e}};
}

bool BoundsOverlap(const Bounds& a, const Bounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
    return ForEachAxis(a, b, [&](Vector3 axis, bool) {
        float gap = 0;
        return OverlapOn(a, b, axis, gap) >= 0;
    });
}

bool Penetration(const OrientedBox& a, const OrientedBox& b, Vector3& normal, float& depth) {
    float best = std::numeric_limits<float>::infinity();
    const bool overlap = ForEachAxis(a, b, [&](Vector3 axis, bool edge) {
        float gap = 0;
        const float o = OverlapOn(a, b, axis, gap);
        if (o < 0) return false;
        if (edge ? o < best * 0.95f : o < best) {
            best = o;
            normal = gap >= 0 ? axis : -axis;
        }
        return true;
    });
    depth = best;
    return overlap;
}

bool RayEnters(const OrientedBox& box, Vector3 origin, Vector3 dir, float& distance, Vector3& normal) {
    // Slab test in the box's own axes.
    const Vector3 d = origin - box.center;
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        const float e = Vector3::Dot(box.axis[k], d);
        const float f = Vector3::Dot(box.axis[k], dir);
        if (std::fabs(f) < 1e-9f) {
            if (std::fabs(e) > box.half[k]) return false;
            continue;
        }
        float t1 = (-box.half[k] - e) / f;
        float t2 = (box.half[k] - e) / f;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            normal = f > 0 ? -box.axis[k] : box.axis[k];
        }
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    distance = enter;
    return enter >= 0;  // a ray that starts inside the box does not see it
}

Bounds SegmentBounds(Vector3 origin, Vector3 dir, float reach) {
    const Vector3 end = origin + dir * reach;
    Bounds b;
    b.min = {std::min(origin.x, end.x), std::min(origin.y, end.y), std::min(origin.z, end.z)};
    b.max = {std::max(origin.x, end.x), std::max(origin.y, end.y), std::max(origin.z, end.z)};
    for (int k = 0; k < 3; ++k) {
        const float margin = 1e-3f + 2e-4f * std::max(std::fabs(At(b.min, k)), std::fabs(At(b.max, k)));
        const Vector3 m{k == 0 ? margin : 0, k == 1 ? margin : 0, k == 2 ? margin : 0};
        b.min -= m;
        b.max += m;
    }
    return b;
}

}  // namespace pw
