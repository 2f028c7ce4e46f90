// A zombie: walks to the tower (the object tagged "Player"), bites it every 2.4 s of game time
// while within reach, and bursts when a blade (tagged "BLADE") touches it, paying money and one
// unit of level progress.
//
//   walking -> attacking (in reach of the tower) -> cut -> destroyed 4 s after the cut
// While the workshop is paused, walking and attacking freeze.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/services/animation.h"
#include "platform/services/collider.h"
#include "platform/services/render.h"

class AI_Zombie final : public pw::Behaviour {
    PW_COMPONENT(AI_Zombie)
public:
    // working
    pw::Ref<pw::Transform> Target;    // the tower, found at start
    pw::Ref<pw::Animation> Anim_Obj;  // the chosen walking model's clips "Walk" and "Attack"
    bool IS_onetime = false;          // cut already
    // editor-set
    pw::Ref<pw::ParticleEffect> Blood_Effect;
    // working
    pw::Ref<pw::SceneObject> Cut_Zom_Obj;  // the chosen variant's cut model
    // editor-set
    float Base_Income = 13;                                      // money per cut before the income upgrade
    pw::PlacedVector<pw::Ref<pw::SceneObject>> all_Zombie_Walk;  // walking models, one per variant
    pw::PlacedVector<pw::Ref<pw::SceneObject>> all_Zombie_Cut;   // cut models, indexed like the walkers
    // working
    bool Health_Deduct = false;  // an attack cycle is running

    // Reach: a zombie closer than this to the tower (origin to origin, world units) bites.
    static constexpr float kReach = 2.0f;

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;
    void OnFixedUpdate() override;
    void OnTriggerEnter(pw::Collider& other) override;

    pw::Routine Player_Health_Minus();
    void Vibrate_Call();
    void Vibrate_Call_Nagative();
};
