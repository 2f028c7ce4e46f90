// The one manager of the tire workshop scene: level progress and level-up, the workshop's money
// (immediate, delayed with a floating "+" label, and spending), the head-up display, the tower's
// health with its blast and rebuild, the camera shake, and the workshop's own tap-to-speed.
//
// Money and level live in the stored settings and are read and written at the moment they are
// needed, so payments that overlap in time never overwrite each other. The level's progress and
// target are stored too ("LVL_CURRENT_KILL", "LVL_TOTAL_KILL") at every change, and the start hook
// takes them back when they fit the stored level, so a relaunch goes on inside the level; without
// them (an older save) or with values the level cannot have, the level starts at 0 with a new target.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/services/render.h"
#include "platform/services/ui.h"

class GamePlayManager final : public pw::Behaviour {
    PW_COMPONENT(GamePlayManager)
public:
    static inline pw::Ref<GamePlayManager> Instance;

    // editor-set
    pw::Ref<pw::SceneObject> NotEnough_Dialog;  // shown by the upgrade panel when money is short
    pw::Ref<pw::TextLabel> TotalMoneyTXT;
    std::vector<pw::Ref<pw::TextLabel>> Anim_TXT_obj;  // floating "+" labels, used in turn
    pw::Ref<pw::Image> TAP_processBar;
    pw::Ref<pw::Image> LVL_processBar;
    pw::Ref<pw::TextLabel> LVL_Target_TXT;
    pw::Ref<pw::TextLabel> LVL_Number_TXT;
    // working
    float LVL_CurrentKill = 0;  // progress in the current level
    float LVL_TotalKill = 0;    // target of the current level
    // editor-set
    float Base_LVLTarget = 0;    // target growth per level
    int32_t MIN_LVL_Target = 0;  // random addend of the target, inclusive
    int32_t MAX_LVL_Target = 0;  // and exclusive bound
    pw::Ref<pw::ParticleEffect> LVL_UP_Effect;
    // working
    float Player_Health = 150;  // the tower's health
    // editor-set
    float Player_Health_Init = 150;
    pw::Ref<pw::Image> P_HealthBar;
    pw::Ref<pw::SceneObject> CAM_1;  // carries the shake tween
    pw::Ref<pw::SceneObject> Tower_Main_Obj;
    pw::Ref<pw::ParticleEffect> TowerBlast_Particle_Obj;
    std::vector<pw::Ref<pw::SceneObject>> All_Envi_Obj;  // only the count matters

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // Shows "+val" on the next floating label now, adds val to the money `delay` s of game time later.
    void IncreaseCurrency(int32_t val, float delay);
    void IncreaseCurrency(int32_t val);
    // No lower bound: callers compare the balance with the price first.
    void DecreaseCurrency(int32_t val);
    void LVL_Kill_Data_Increase();
    void ScreenShake_Call();
    void TowerHealth_Deduction(int32_t val);
    void BT_Tap_To_Speed_Inc();
    void BT_TEST_Coin_BTN();

private:
    void Current_LVL_Data_SET();
    bool Kept_LVL_Data_Load();  // false when nothing usable is kept
    float LVL_Target_For(int32_t addend) const;
    void Vibrate_Call_Strong();
    pw::Routine Wait_For_RESET_speed();
    pw::Routine Slow_Speed_Slow();
    pw::Routine Wait_For_RESET_Player_Health();
    pw::Routine Money_Inc_Delay(int32_t val, float delay);
    void Shake(float duration, pw::Vector3 strength);

    // working
    float Tap_timeCount = 0;  // game time of the latest tap
    int32_t Anim_TXT_ID = 0;  // next floating label
    float CurrentTAP = 0;     // time scale - 1 after the latest step
    float TotalTAP = 0;       // the boost that fills the tap bar
    bool IS_TAP_TAP = false;
    bool IS_TowerBlast = false;
    // The money and level-target labels, made again only when what they show changes.
    struct KillCount {
        float current, total;
    };
    pw::ShownValue<float> shownMoney_;
    pw::ShownValue<KillCount> shownTarget_;
};
