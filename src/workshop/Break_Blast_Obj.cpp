#include "workshop/Break_Blast_Obj.h"

#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

void Break_Blast_Obj::Fields(pw::FieldVisitor& v) {
    v("IS_House", IS_House);
    v("IS_Glass", IS_Glass);
    v("IS_CUT_ZOMBIE", IS_CUT_ZOMBIE);
}

namespace {
// The bodies on `o` and below it, skipping switched-off branches. Walked by the objects' own
// flags: while this object is being switched on, the enable hooks run parents first, so the
// pieces below may not read as active in the hierarchy yet.
void CollectPieces(const pw::SceneObject& o, std::vector<pw::Ref<pw::RigidBody>>& out) {
    for (auto& c : o.components())
        if (auto* body = dynamic_cast<pw::RigidBody*>(c.get())) out.emplace_back(body);
    for (auto& child : o.children())
        if (child->activeSelf()) CollectPieces(*child, out);
}

// One physics step of acceleration `a` (mass ignored). While this object is being switched on,
// the pieces below it are not yet in play and the engine would drop the push; their velocity
// then takes the same step directly, which the next physics step carries out all the same.
void PushOneStep(pw::RigidBody& body, pw::Vector3 a) {
    if (body.isActiveAndEnabled()) {
        body.AddForce(a, pw::ForceMode::Acceleration);
    } else if (body.enabled() && !body.isKinematic) {
        body.velocity += a * pw::Time::kFixedStepSeconds;
    }
}
}  // namespace

void Break_Blast_Obj::OnEnable() {
    child_Obj.clear();
    CollectPieces(gameObject(), child_Obj);

    for (auto& piece : child_Obj) {
        if (!piece) continue;
        int strength;
        if (IS_House) {
            strength = pw::Random::IntInRange(5, 10);
        } else if (IS_Glass) {
            strength = pw::Random::IntInRange(150, 180);
        } else if (IS_CUT_ZOMBIE) {
            strength = pw::Random::IntInRange(5, 60);
        } else {
            strength = pw::Random::IntInRange(5, 10);
        }
        const float s = static_cast<float>(strength);
        PushOneStep(*piece, pw::Vector3::up() * s);
        if (IS_CUT_ZOMBIE) {
            PushOneStep(*piece, -transform().forward() * s);
        } else {
            PushOneStep(*piece, pw::Vector3::forward() * s);
        }
    }

    if (!IS_CUT_ZOMBIE) pw::Destroy(&gameObject(), 3.5f);
}
