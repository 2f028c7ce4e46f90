// The workshop's pump stand: a fixed set of worker slots around one tire. Every pump inflates
// the tire by the worker's tier against the current rim's toughness; a full tire is sent off to
// the truck, counted towards the level and replaced by a flat one of the current rim while the
// workshop pauses. The stand also adds workers to free slots, merges two equal workers into one of
// the next tier, sizes the tire by the level and keeps the upgrade panel's add and merge buttons
// pressable exactly when the action is possible.
//
// A slot is a scene object carrying a Current_Weapon_Length_Power: active means a working worker,
// inactive a free slot.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/services/render.h"

class Current_Weapon_Length_Power;

class Rotate_OBJ_Y_Knif_Manager final : public pw::Behaviour {
    PW_COMPONENT(Rotate_OBJ_Y_Knif_Manager)
public:
    static inline pw::Ref<Rotate_OBJ_Y_Knif_Manager> instance;

    // working
    float Value = 5;  // the stand's speed figure: the speed upgrade, nudged by the walkers
    // editor-set
    std::vector<pw::Ref<pw::SceneObject>> All_Blade_Obj;     // the worker slots, in slot order
    pw::Ref<pw::SceneObject> Tire_Blandshape_Obj;            // the tire being inflated (blend shape 0)
    pw::Ref<pw::SceneObject> Main_Tire_Obj;                  // the tire on the stand
    pw::Ref<pw::SceneObject> Tire_Move_Animation_Obj;        // the full tire on its way to the truck
    std::vector<pw::Ref<pw::SceneObject>> all_Fit_tire_Obj;  // one tire per rim index
    std::vector<float> Tire_power_percentage;                // toughness per rim index

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;

    void Tire_Air_Increase(float val);
    void Wheel_size_set_Level_Wise();
    void selected_fit_Tire_Set();
    void Current_Speed_Apply();
    void _Add_New_Blade();
    void _Merge_Same_Blade();
    void _Check_Merge_or_not();
    void _Check_Blade_Count();
    void Call_Knife_Speed_Increase();
    void Call_Knife_Speed_Decrease();
    void Current_Length_Apply();
    void Selected_Knife_Apply(int32_t Val);

private:
    void Merge_BTN_Check(bool IS_enable);
    pw::Routine Wait_For_Come_New_Tire();
    pw::Routine Wait_For_Merge(pw::Ref<pw::SceneObject> AA, pw::Ref<pw::SceneObject> BB, int32_t Target_A);

    // The worker on slot `i`, or null (one log line) when the slot is missing or carries none.
    Current_Weapon_Length_Power* WorkerAt(size_t i);
    bool SlotActive(size_t i) const;
    // The first active pair of equal workers that can still move up a tier.
    bool FindPair(size_t& i, size_t& j);
    pw::SkinnedMesh* TireMesh();

    // working
    bool IS_TireFitting_process = false;  // a full tire is being replaced; pumps are lost
    bool IS_TAP_Enable = false;           // a merge is running
    bool meshWarned_ = false;
};
