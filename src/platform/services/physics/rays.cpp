// Ray casts: every live collider's box, in the order of the list of colliders, the bounds first;
// a box that moved since it was last found is found afresh (and kept for the next step).
#include <cmath>
#include <limits>

#include "platform/services/physics/world.h"

namespace pw {

std::optional<RaycastHit> PhysicsWorld::CastRay(Vector3 origin, Vector3 direction, float maxDistance) {
    ++raysCast_;
    if (!(maxDistance >= 0)) return std::nullopt;  // also refuses NaN
    const float len = direction.magnitude();
    if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
    const Vector3 dir = direction / len;

    // A reach too long to bound (an endless ray) is bounded by the world's colliders instead.
    const float reach = std::isfinite(maxDistance) ? maxDistance : std::numeric_limits<float>::max() / 4;
    const Bounds segment = SegmentBounds(origin, dir, reach);
    std::optional<RaycastHit> best;
    float bestDistance = maxDistance;
    for (Shape& s : colliders_) {
        if (!s.fresh) Refresh(s);
        if (!s.hasBox || !BoundsOverlap(s.box.bounds, segment)) continue;
        Collider* c = s.collider.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        float distance = 0;
        Vector3 normal;
        if (!RayEnters(s.box.box, origin, dir, distance, normal)) continue;
        // Equal distance: the collider earlier in the list stays.
        if (best ? !(distance < bestDistance) : distance > bestDistance) continue;
        bestDistance = distance;
        best = RaycastHit{Ref<Collider>(c), origin + dir * distance, normal, distance};
    }
    return best;
}

}  // namespace pw
