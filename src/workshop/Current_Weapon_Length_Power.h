// One pump worker on one slot of the stand. On its own rhythm it pumps air into the tire (more
// per pump the higher its tier) and pays every second pump. It keeps its tier in the stored
// settings under its slot object's name, so the workers survive restarts; slot names must
// therefore be distinct. Merged away, it spins for half a second and leaves its slot.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/services/animation.h"

class Current_Weapon_Length_Power final : public pw::Behaviour {
    PW_COMPONENT(Current_Weapon_Length_Power)
public:
    // editor-set
    std::vector<pw::Ref<pw::SceneObject>> All_Weapon;  // model n - 1 shows tier n
    int32_t Weapon_ID = 1;                             // the tier
    bool IS_Default = false;                           // the slot holds a worker from the first run on
    pw::Ref<pw::Animation> People_anim_obj;            // clip "pump"
    pw::Ref<pw::Animation> pipe_anim_obj;              // clip "pump_pipe"

    void Fields(pw::FieldVisitor& v) override;

    void OnEnable() override;
    void OnStart() override;
    void OnFixedUpdate() override;

    void Selected_Weapon_Apply(int32_t Val);
    void Merge_to_Reset();
    void People_animation_speed();

    // Whether a merge could raise this worker one tier (its models reach that far).
    bool HasNextTier() const;

private:
    void add_Pump_reward();
    pw::Routine Wait_For_Tire_Air_Blowing();
    pw::Routine Wait_M_RESET();

    // working
    float Value = 5;  // merge-away spin, degrees per physics step at time scale 1
    pw::Vector3 angle;
    int32_t Pumpcount = 0;
    bool IS_Merge_Anim = false;
    float Anim_speed_power = 0;
};
