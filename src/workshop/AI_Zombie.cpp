/*
 * Moves one zombie from spawn to removal. Start picks the model variant and keeps its walking
 * animation and cut model for later; the physics step then chooses between frozen, cut and
 * chasing. Two flags tie the parts together: Health_Deduct keeps a single bite cycle running at a
 * time, and IS_onetime marks the cut, which ends the chase and stops new bites. Bites and cuts are
 * reported to GamePlayManager, and both also reach the knife manager.
 */
#include "workshop/AI_Zombie.h"

#include <string>

#include "audio/Sound_Manager.h"
#include "audio/haptic_gate.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/host/settings.h"
#include "platform/services/navigation.h"
#include "state/keys.h"
#include "state/saturating.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"

void AI_Zombie::Fields(pw::FieldVisitor& v) {
    v("Blood_Effect", Blood_Effect);
    v("Base_Income", Base_Income);
    v("all_Zombie_Walk", all_Zombie_Walk);
    v("all_Zombie_Cut", all_Zombie_Cut);
}

void AI_Zombie::OnStart() {
    if (pw::SceneObject* tower = pw::SceneObject::FindWithTag("Player")) Target = &tower->transform();

    if (!all_Zombie_Walk.empty()) {
        const size_t variants = all_Zombie_Walk.size();
        // The upper bound is exclusive, so with 6 variants this gives 0 to 5, each a valid index.
        int32_t chosen = pw::Random::IntInRange(0, static_cast<int>(variants));
        const int32_t levelVariant = pw::Settings::GetInt(keys::LVL_SELECTED_ZOMBIE);
        // A stored variant within the list replaces the random pick, so zombies of one level look
        // alike. One past the end, such as 5 with 4 variants, keeps the random pick without a
        // warning.
        if (levelVariant >= 0 && static_cast<size_t>(levelVariant) < variants) {
            chosen = levelVariant;
        } else if (levelVariant < 0) {
            pw::Log::Warning(Describe() + ": stored zombie type " + std::to_string(levelVariant) +
                             " is not a variant; using a random one");
        }

        // Everything goes off first, so that exactly one walker shows whatever the scene had
        // switched on. The cut list may be shorter than the walker list, hence its own bounds
        // check.
        for (size_t i = 0; i < variants; ++i) {
            if (all_Zombie_Walk[i]) all_Zombie_Walk[i]->SetActive(false);
            if (i < all_Zombie_Cut.size() && all_Zombie_Cut[i]) all_Zombie_Cut[i]->SetActive(false);
        }

        const size_t c = static_cast<size_t>(chosen);
        if (pw::SceneObject* walker = all_Zombie_Walk[c].Get()) {
            Anim_Obj = walker->GetComponent<pw::Animation>();
            walker->SetActive(true);
        }
        // The cut model is only remembered here; it stays off until a blade hits.
        if (c < all_Zombie_Cut.size()) Cut_Zom_Obj = all_Zombie_Cut[c];
    }

    if (Anim_Obj) Anim_Obj->SetSpeed("Walk", 2.3f);
}

void AI_Zombie::OnFixedUpdate() {
    pw::NavAgent* agent = GetComponent<pw::NavAgent>();

    // The pause is a stored flag read again in each physics step. Nothing notifies the zombie when
    // it ends, so the chasing branch below switches the agent and animation back on.
    if (pw::Settings::GetInt(keys::IS_GAMEPAUSED) != 0) {
        if (Anim_Obj) Anim_Obj->SetEnabled(false);
        if (agent) agent->SetEnabled(false);
    } else if (IS_onetime) {
        if (agent) agent->SetEnabled(false);
    } else if (Target) {
        if (agent) {
            agent->SetEnabled(true);
            // Asked again after enabling, so that a destination goes only to an agent that really
            // came on.
            if (agent->enabled()) agent->SetDestination(Target->position());
        }
        if (Anim_Obj) Anim_Obj->SetEnabled(true);
        if (pw::Vector3::Distance(transform().position(), Target->position()) < kReach && !Health_Deduct) {
            // Set before the routine starts, so the next physics step cannot start a second bite
            // cycle while this one waits.
            Health_Deduct = true;
            StartRoutine(Player_Health_Minus());
        }
    }
}

pw::Routine AI_Zombie::Player_Health_Minus() {
    // With the tower already down, or the zombie cut, the bite is skipped but the 1.7 s rest still
    // runs before the next try. A full cycle is 0.7 + 1.7 = 2.4 s.
    if (!IS_onetime && GamePlayManager::Instance && GamePlayManager::Instance->Player_Health > 0) {
        if (Anim_Obj) {
            Anim_Obj->SetSpeed("Attack", 1.2f);
            Anim_Obj->Play("Attack");
        }
        co_await pw::WaitSeconds{0.7f};
        // The bite lands even if a blade cut the zombie during the wind-up.
        if (GamePlayManager::Instance) GamePlayManager::Instance->TowerHealth_Deduction(3);
        Vibrate_Call_Nagative();
        if (Rotate_OBJ_Y_Knif_Manager::instance)
            Rotate_OBJ_Y_Knif_Manager::instance->Call_Knife_Speed_Decrease();
    }
    co_await pw::WaitSeconds{1.7f};
    Health_Deduct = false;
}

void AI_Zombie::OnTriggerEnter(pw::Collider& other) {
    if (other.gameObject().tag != "BLADE") return;
    if (IS_onetime) return;
    // Set before any payment, so a second blade contact during the 4 s until removal pays nothing
    // and counts no second kill.
    IS_onetime = true;

    Vibrate_Call();

    if (Blood_Effect) Blood_Effect->Play();
    if (Anim_Obj) Anim_Obj->gameObject().SetActive(false);
    if (Cut_Zom_Obj) Cut_Zom_Obj->SetActive(true);

    if (GamePlayManager::Instance) {
        const float skin = static_cast<float>(pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN));
        const float income = pw::Settings::GetFloat(keys::UPG_INCOME);
        // The fraction is dropped: skin 2, base income 13 and an income upgrade of 1.5 give 10 +
        // 19.5 = 29.5, paid as 29.
        const int32_t pay = saturating::TruncateToInt(skin * 5.0f + Base_Income * income);
        GamePlayManager::Instance->IncreaseCurrency(pay, 1.0f);
        // May finish the level and move the stored zombie variant on; this zombie keeps its look,
        // since the variant is read only at start.
        GamePlayManager::Instance->LVL_Kill_Data_Increase();
        GamePlayManager::Instance->ScreenShake_Call();
    }

    if (Rotate_OBJ_Y_Knif_Manager::instance) Rotate_OBJ_Y_Knif_Manager::instance->Call_Knife_Speed_Increase();
    if (Sound_Manager::instance) Sound_Manager::instance->ZombieCut_sound();

    pw::Destroy(&gameObject(), 4.0f);
}

void AI_Zombie::Vibrate_Call() {
    haptics::GatedPulse(haptics::PulseKind::Vibrate);
}

void AI_Zombie::Vibrate_Call_Nagative() {
    haptics::GatedPulse(haptics::PulseKind::Failure);
}
