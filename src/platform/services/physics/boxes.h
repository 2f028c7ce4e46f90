// Box geometry for the physics: world bounds, the separating axis test, the least push out of a
// box, and a ray against a box.
#pragma once

#include "platform/core/math.h"
#include "platform/services/collider.h"

namespace pw {

// World bounds: an axis-aligned box.
struct Bounds {
    Vector3 min, max;
};

// A collider's world box with its world bounds.
struct Box {
    OrientedBox box;
    Bounds bounds;
};

Box WithBounds(const OrientedBox& box);
bool BoundsOverlap(const Bounds& a, const Bounds& b);  // touching counts

// Whether the boxes overlap, by the separating axis test over the 15 axes (touching counts).
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b);
// The least push that separates `b` from `a`: `normal` points from a towards b. Face axes are
// preferred over edge axes unless an edge axis is clearly shallower, so that a box resting on
// another settles flat instead of sliding off a corner. False when they are apart.
bool Penetration(const OrientedBox& a, const OrientedBox& b, Vector3& normal, float& depth);
// Where a ray from `origin` along unit `dir` enters the box: its distance and the normal of the
// face entered. False when it misses, and for a box the ray starts inside.
bool RayEnters(const OrientedBox& box, Vector3 origin, Vector3 dir, float& distance, Vector3& normal);
// The bounds of the segment from `origin` along `dir` for [0, reach], widened by a margin that
// every box RayEnters hits along it overlaps (their bounds are found in another order of sums).
Bounds SegmentBounds(Vector3 origin, Vector3 dir, float reach);

}  // namespace pw
