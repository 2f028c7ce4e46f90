/*
 * Runs a pump worker whose tier is kept in the settings under its object's name. Enabling the
 * object restores that tier or frees the slot, then starts a pump cycle that starts its own
 * successor for as long as the object is active. Tier and speed upgrade together set the animation
 * speed, and the cycle takes its waits from that speed. Merging away clears the stored tier first
 * and switches the object off after the spin.
 */
#include "workshop/Current_Weapon_Length_Power.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "state/keys.h"
#include "state/saturating.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"

void Current_Weapon_Length_Power::Fields(pw::FieldVisitor& v) {
    v("All_Weapon", All_Weapon);
    v("Weapon_ID", Weapon_ID);
    v("IS_Default", IS_Default);
    v("People_anim_obj", People_anim_obj);
    v("pipe_anim_obj", pipe_anim_obj);
}

void Current_Weapon_Length_Power::OnEnable() {
    angle = transform().localEulerAngles();
    const int32_t n = pw::Settings::GetInt(gameObject().name);
    // A stored tier wins over the scene's. With nothing stored, a default slot keeps the Weapon_ID
    // set in the scene.
    if (n >= 1) {
        Selected_Weapon_Apply(n);
    } else if (!IS_Default) {
        gameObject().SetActive(false);  // a free slot
    }
    People_animation_speed();
    // The slot may just have been switched off above, or sit under a switched-off parent; no cycle
    // starts then.
    if (gameObject().activeInHierarchy()) StartRoutine(Wait_For_Tire_Air_Blowing());
}

void Current_Weapon_Length_Power::OnStart() {
    // The pause flag lives in the stored settings, so one left set when the game last closed would
    // otherwise keep the workers frozen.
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 0);
}

void Current_Weapon_Length_Power::OnFixedUpdate() {
    // Paused: the pumping pose freezes where it is.
    const bool run = pw::Settings::GetInt(keys::IS_GAMEPAUSED) == 0;
    if (People_anim_obj) People_anim_obj->SetEnabled(run);
    if (pipe_anim_obj) pipe_anim_obj->SetEnabled(run);
    if (IS_Merge_Anim) {
        angle.y += Value * pw::Time::Scale();
        transform().SetLocalEulerAngles(angle);
    }
}

bool Current_Weapon_Length_Power::HasNextTier() const {
    // With 3 models, tier 2 can still rise but tier 3 cannot.
    return Weapon_ID >= 1 && static_cast<size_t>(Weapon_ID) < All_Weapon.size();
}

void Current_Weapon_Length_Power::Selected_Weapon_Apply(int32_t Val) {
    if (Val < 1 || All_Weapon.empty()) return;
    // A tier beyond the models (a damaged save) would show nothing: keep the worker as it is.
    if (static_cast<size_t>(Val) > All_Weapon.size()) {
        pw::Log::Warning(Describe() + ": tier " + std::to_string(Val) + " is beyond its " +
                         std::to_string(All_Weapon.size()) + " models; left at tier " +
                         std::to_string(Weapon_ID));
        return;
    }
    for (auto& model : All_Weapon)
        if (model) model->SetActive(false);
    if (auto& model = All_Weapon[static_cast<size_t>(Val - 1)]) model->SetActive(true);
    Weapon_ID = Val;
    // Must be stored before the object is switched on below: the enable hook reads this value, and
    // a 0 would make a non-default slot switch itself off again.
    pw::Settings::SetInt(gameObject().name, Val);
    People_animation_speed();
    // From a free slot this runs the enable hook, which starts the pump cycle.
    gameObject().SetActive(true);
}

void Current_Weapon_Length_Power::People_animation_speed() {
    // A speed upgrade below 0.5 counts as 0.5. Tier 2 with a speed of 1 gives 1 + 0.3 = 1.3, so
    // each wait in the pump cycle is about 0.43 s and a whole cycle about 0.87 s.
    Anim_speed_power =
        std::max(pw::Settings::GetFloat(keys::UPG_SPEED), 0.5f) + static_cast<float>(Weapon_ID) * 0.15f;
    if (People_anim_obj) People_anim_obj->SetSpeed("pump", Anim_speed_power);
    if (pipe_anim_obj) pipe_anim_obj->SetSpeed("pump_pipe", Anim_speed_power);
    // Also straightens the worker, undoing any turn left from a merge spin.
    transform().SetLocalEulerAngles({0, 0, 0});
}

pw::Routine Current_Weapon_Length_Power::Wait_For_Tire_Air_Blowing() {
    // A faster animation means a longer wait: the rhythm follows the speed divided by three.
    const float delay = Anim_speed_power / 3.0f;
    co_await pw::WaitSeconds{delay};
    if (Rotate_OBJ_Y_Knif_Manager::instance)
        Rotate_OBJ_Y_Knif_Manager::instance->Tire_Air_Increase(static_cast<float>(Weapon_ID));
    // While paused neither the money nor the pump count moves, so a half-earned reward is still
    // there afterwards.
    if (pw::Settings::GetInt(keys::IS_GAMEPAUSED) == 0) add_Pump_reward();
    co_await pw::WaitSeconds{delay};
    // The next cycle computes its delay anew, so a changed speed takes effect from there on.
    if (gameObject().activeInHierarchy()) StartRoutine(Wait_For_Tire_Air_Blowing());
}

void Current_Weapon_Length_Power::add_Pump_reward() {
    Pumpcount = saturating::Add(Pumpcount, 1);
    if (Pumpcount < 2) return;
    Pumpcount = 0;
    const float income = pw::Settings::GetFloat(keys::UPG_INCOME);
    // Tier 2 with an income of 1.5 gives 6 + 10.5 = 16.5, paid as 16 for two pumps.
    const int32_t reward = saturating::TruncateToInt(static_cast<float>(Weapon_ID) * 3.0f + income * 7.0f);
    if (GamePlayManager::Instance) GamePlayManager::Instance->IncreaseCurrency(reward, 1.0f);
}

void Current_Weapon_Length_Power::Merge_to_Reset() {
    // Cleared before the spin, so a non-default slot already counts as free if the game closes
    // during the half second.
    pw::Settings::SetInt(gameObject().name, 0);
    StartRoutine(Wait_M_RESET());
}

pw::Routine Current_Weapon_Length_Power::Wait_M_RESET() {
    // The physics step does the turning while this flag is set; this routine only times it and
    // sets the worker upright before hiding it.
    IS_Merge_Anim = true;
    co_await pw::WaitSeconds{0.5f};
    IS_Merge_Anim = false;
    transform().SetLocalEulerAngles({0, 0, 0});
    gameObject().SetActive(false);  // ends the pump cycle
}
