/*
 * Turns worker pumps into blend shape weight on the tire and guards two timed processes with
 * flags. Tire_Air_Increase adds the weight and, once the tire is full, raises
 * IS_TireFitting_process and starts Wait_For_Come_New_Tire, which swaps the tire and lowers the
 * flag. In the same way _Merge_Same_Blade raises IS_TAP_Enable and Wait_For_Merge lowers it. The
 * button checks work from the slots as they stand, so they have to run again after a slot changes.
 * Rim, level and upgraded speed are read from the stored settings at each use.
 */
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/Sound_Manager.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/host/settings.h"
#include "state/keys.h"
#include "workshop/Current_Weapon_Length_Power.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Upgrade_Manage.h"

namespace {
void SetPumpSoundVolume(float volume) {
    if (!Sound_Manager::instance) return;
    if (auto& source = Sound_Manager::instance->pump_airfill) source->volume = volume;
}

void ScaleFirstChild(pw::SceneObject& o, float s) {
    if (pw::Transform* child = o.transform().GetChild(0)) child->SetLocalScale({s, s, s});
}
}  // namespace

void Rotate_OBJ_Y_Knif_Manager::Fields(pw::FieldVisitor& v) {
    v("All_Blade_Obj", All_Blade_Obj, pw::MaxItems(1000));
    v("Tire_Blandshape_Obj", Tire_Blandshape_Obj);
    v("Main_Tire_Obj", Main_Tire_Obj);
    v("Tire_Move_Animation_Obj", Tire_Move_Animation_Obj);
    v("all_Fit_tire_Obj", all_Fit_tire_Obj);
    v("Tire_power_percentage", Tire_power_percentage);
}

void Rotate_OBJ_Y_Knif_Manager::OnCreate() {
    instance = this;
}

void Rotate_OBJ_Y_Knif_Manager::OnEnable() {
    // A merge cut short by switching the stand off must not block the next one.
    IS_TAP_Enable = false;
    _Check_Merge_or_not();
}

void Rotate_OBJ_Y_Knif_Manager::OnStart() {
    Current_Speed_Apply();
    Wheel_size_set_Level_Wise();
    if (Sound_Manager::instance) Sound_Manager::instance->pump_airfill_Sound();
    selected_fit_Tire_Set();
}

// Does not ask whether the slot is active, so _Add_New_Blade can reach the worker of a free slot;
// callers that need a working one test SlotActive first.
Current_Weapon_Length_Power* Rotate_OBJ_Y_Knif_Manager::WorkerAt(size_t i) {
    if (i >= All_Blade_Obj.size() || !All_Blade_Obj[i]) {
        pw::Log::Warning(Describe() + ": worker slot " + std::to_string(i) + " is missing");
        return nullptr;
    }
    auto* worker = All_Blade_Obj[i]->GetComponent<Current_Weapon_Length_Power>();
    if (worker == nullptr)
        pw::Log::Warning(Describe() + ": worker slot '" + All_Blade_Obj[i]->name + "' carries no worker");
    return worker;
}

bool Rotate_OBJ_Y_Knif_Manager::SlotActive(size_t i) const {
    return i < All_Blade_Obj.size() && All_Blade_Obj[i] && All_Blade_Obj[i]->activeSelf();
}

pw::SkinnedMesh* Rotate_OBJ_Y_Knif_Manager::TireMesh() {
    if (!Tire_Blandshape_Obj) return nullptr;
    auto* mesh = Tire_Blandshape_Obj->GetComponentInChildren<pw::SkinnedMesh>(true);
    // Pumps come through here again and again, so the warning is given once per stand rather than
    // at every pump.
    if (mesh == nullptr && !meshWarned_) {
        meshWarned_ = true;
        pw::Log::Warning(Describe() + ": tire '" + Tire_Blandshape_Obj->name +
                         "' has no skinned mesh to inflate");
    }
    return mesh;
}

// Sets Value back to the stored upgrade, dropping any nudges from the walkers. Workers in free
// slots are told too, as activity is not checked.
void Rotate_OBJ_Y_Knif_Manager::Current_Speed_Apply() {
    Value = pw::Settings::GetFloat(keys::UPG_SPEED);
    for (size_t i = 0; i < All_Blade_Obj.size(); ++i)
        if (auto* worker = WorkerAt(i)) worker->People_animation_speed();
}

void Rotate_OBJ_Y_Knif_Manager::Wheel_size_set_Level_Wise() {
    int32_t level = pw::Settings::GetInt(keys::ZOMBIE_CURRENT_LVL);
    if (level == 0) level = 1;
    if (!Main_Tire_Obj || !Tire_Move_Animation_Obj) return;
    // The tire grows by a fifteenth per level up to level 6: level 1 gives about 0.67, level 3
    // gives 0.8, level 6 and above give 1. Both tires get the same scale so the size does not jump
    // when one replaces the other.
    const float s = level <= 6 ? static_cast<float>(level) * 0.06666667f + 0.6f : 1.0f;
    ScaleFirstChild(*Main_Tire_Obj, s);
    ScaleFirstChild(*Tire_Move_Animation_Obj, s);
}

// Also empties the tire it selects, so calling it in the middle of a fill loses the air pumped so
// far. A rim without a tire returns early and leaves both the tire and its air as they were.
void Rotate_OBJ_Y_Knif_Manager::selected_fit_Tire_Set() {
    const int32_t r = pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM);
    if (r < 0 || static_cast<size_t>(r) >= all_Fit_tire_Obj.size()) {
        pw::Log::Warning(Describe() + ": no tire for rim " + std::to_string(r) + "; the previous tire stays");
        return;
    }
    Tire_Blandshape_Obj = all_Fit_tire_Obj[static_cast<size_t>(r)];
    if (auto* mesh = TireMesh()) mesh->SetBlendShapeWeight(0, 0.0f);
}

void Rotate_OBJ_Y_Knif_Manager::Tire_Air_Increase(float val) {
    if (IS_TireFitting_process || !Tire_Blandshape_Obj) return;
    pw::SkinnedMesh* mesh = TireMesh();
    if (mesh == nullptr) return;
    const int32_t r = pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM);
    if (r < 0 || static_cast<size_t>(r) >= Tire_power_percentage.size()) {
        pw::Log::Warning(Describe() + ": no toughness for rim " + std::to_string(r) + "; the pump is lost");
        return;
    }
    const float p = Tire_power_percentage[static_cast<size_t>(r)];
    const float w = mesh->GetBlendShapeWeight(0);
    // A pump adds val / p of the full weight of 100. With toughness 50 and val 2 that is 4 per
    // pump, so the 25th pump fills the tire. The test below stops at 99 so that rounding in the
    // sum cannot cost an extra pump.
    mesh->SetBlendShapeWeight(0, w + ((1.0f / p) * 100.0f) * val);
    if (mesh->GetBlendShapeWeight(0) < 99.0f) return;

    // Full: off to the truck, and a fresh tire after the change.
    if (Main_Tire_Obj) Main_Tire_Obj->SetActive(false);
    if (Tire_Move_Animation_Obj) Tire_Move_Animation_Obj->SetActive(true);
    // Emptied here while the mesh is still at hand: the level step below may change the rim, and
    // the swap would then empty a different tire.
    mesh->SetBlendShapeWeight(0, 0.0f);
    if (GamePlayManager::Instance) {
        GamePlayManager::Instance->LVL_Kill_Data_Increase();  // may move the rim on already
        GamePlayManager::Instance->ScreenShake_Call();
    }
    if (Sound_Manager::instance) {
        Sound_Manager::instance->Tire_fill_done_Sound();
        SetPumpSoundVolume(0.0f);
    }
    // From here further pumps return at the top of this method, so one full tire is counted once.
    // Wait_For_Come_New_Tire takes back this flag, the pause setting and the muted pump sound
    // together.
    IS_TireFitting_process = true;
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 1);
    StartRoutine(Wait_For_Come_New_Tire());
}

// The new tire appears after 1.3 s, but pumps count again only after 2.3 s in all. The rim is read
// after the first wait, so a rim changed by the level step is the one fitted.
pw::Routine Rotate_OBJ_Y_Knif_Manager::Wait_For_Come_New_Tire() {
    co_await pw::WaitSeconds{1.3f};
    selected_fit_Tire_Set();
    if (Main_Tire_Obj) Main_Tire_Obj->SetActive(true);
    co_await pw::WaitSeconds{1.0f};
    IS_TireFitting_process = false;
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 0);
    SetPumpSoundVolume(0.2f);
}

// Fills the first free slot in order with a tier 1 worker and stops there; when no slot is free,
// nothing happens. An inactive slot without a worker is passed over.
void Rotate_OBJ_Y_Knif_Manager::_Add_New_Blade() {
    for (size_t i = 0; i < All_Blade_Obj.size(); ++i) {
        if (!All_Blade_Obj[i] || SlotActive(i)) continue;
        if (auto* worker = WorkerAt(i)) {
            worker->Selected_Weapon_Apply(1);
            _Check_Merge_or_not();
            return;
        }
    }
}

void Rotate_OBJ_Y_Knif_Manager::_Check_Blade_Count() {
    if (All_Blade_Obj.empty()) return;
    int32_t count = 0;
    for (size_t i = 0; i < All_Blade_Obj.size(); ++i)
        if (SlotActive(i)) ++count;
    if (!Upgrade_Manage::instance) return;
    Upgrade_Manage::instance->Total_Blade_Count = count;
    // With 8 slots the add button stays pressable at 7 workers and is switched off at 8.
    if (auto& button = Upgrade_Manage::instance->BTN_AddBlade)
        button->interactable = static_cast<size_t>(count) < All_Blade_Obj.size();
}

// On true, i is the slot that stays and j the one that leaves; on false neither may be used. Tiers
// 3, 1, 2, 1 in slots 0 to 3 give i = 1 and j = 3, since slot 0 finds no partner.
bool Rotate_OBJ_Y_Knif_Manager::FindPair(size_t& i, size_t& j) {
    // The first slot, in order, whose worker can merge, with the first other slot of its tier.
    // A short ring (the game's own) is searched pair by pair; a long one in one pass by tier, so
    // a scene's list of any length costs no more than its length.
    constexpr size_t kPairByPair = 16;
    const size_t n = All_Blade_Obj.size();
    if (n <= kPairByPair) {
        for (i = 0; i < n; ++i) {
            if (!SlotActive(i)) continue;
            Current_Weapon_Length_Power* a = WorkerAt(i);
            // Two workers of the top tier have nowhere to go: merging them would only lose one.
            if (a == nullptr || !a->HasNextTier()) continue;
            for (j = 0; j < n; ++j) {
                // The list may name one object twice, so objects are compared rather than indices;
                // otherwise a worker could be paired with itself.
                if (!SlotActive(j) || All_Blade_Obj[j] == All_Blade_Obj[i]) continue;
                Current_Weapon_Length_Power* b = WorkerAt(j);
                if (b != nullptr && b->Weapon_ID == a->Weapon_ID) return true;
            }
        }
        return false;
    }
    // Per tier: the first active slot with a worker, and the first after it on another object.
    struct Tier {
        size_t first = SIZE_MAX, other = SIZE_MAX;
    };
    std::unordered_map<int32_t, Tier> tiers;
    // Kept from the first pass so that the second need not look up each worker again; null marks a
    // slot that cannot take part.
    std::vector<Current_Weapon_Length_Power*> workers(n, nullptr);
    for (size_t k = 0; k < n; ++k) {
        if (!SlotActive(k) || (workers[k] = WorkerAt(k)) == nullptr) continue;
        Tier& t = tiers[workers[k]->Weapon_ID];
        if (t.first == SIZE_MAX)
            t.first = k;
        else if (t.other == SIZE_MAX && All_Blade_Obj[k] != All_Blade_Obj[t.first])
            t.other = k;
    }
    for (i = 0; i < n; ++i) {
        Current_Weapon_Length_Power* a = workers[i];
        if (a == nullptr || !a->HasNextTier()) continue;
        const Tier& t = tiers[a->Weapon_ID];
        // If slot i holds the tier's first object, its partner is the other one, else the first.
        // With tier 2 in slots 4 and 9, i = 4 gives j = 9. A lone worker finds SIZE_MAX and the
        // search goes on.
        j = All_Blade_Obj[t.first] != All_Blade_Obj[i] ? t.first : t.other;
        if (j != SIZE_MAX) return true;
    }
    return false;
}

void Rotate_OBJ_Y_Knif_Manager::_Check_Merge_or_not() {
    if (All_Blade_Obj.empty()) return;
    size_t i = 0, j = 0;
    // Never pressable while a merge runs: a second merge would be paid for and then refused.
    Merge_BTN_Check(!IS_TAP_Enable && FindPair(i, j));
}

void Rotate_OBJ_Y_Knif_Manager::_Merge_Same_Blade() {
    size_t i = 0, j = 0;
    if (!FindPair(i, j)) return;
    if (IS_TAP_Enable) return;
    Merge_BTN_Check(false);
    // WorkerAt(i) cannot be null here, because FindPair returns true only for slots with a worker.
    // The routine gets the objects and the tier rather than indices, so it does not search again
    // after its wait.
    StartRoutine(Wait_For_Merge(All_Blade_Obj[i], All_Blade_Obj[j], WorkerAt(i)->Weapon_ID));
    IS_TAP_Enable = true;
}

// BB leaves at once and AA moves up 0.6 s later, so two tier 2 workers end as one of tier 3. AA is
// tested after the wait because the object may be gone by then.
pw::Routine Rotate_OBJ_Y_Knif_Manager::Wait_For_Merge(pw::Ref<pw::SceneObject> AA,
                                                      pw::Ref<pw::SceneObject> BB, int32_t Target_A) {
    if (BB) {
        if (auto* leaving = BB->GetComponent<Current_Weapon_Length_Power>()) leaving->Merge_to_Reset();
    }
    co_await pw::WaitSeconds{0.6f};
    if (AA) {
        if (auto* staying = AA->GetComponent<Current_Weapon_Length_Power>())
            staying->Selected_Weapon_Apply(Target_A + 1);
        if (auto* effect = AA->GetComponentInChildren<pw::ParticleEffect>()) effect->Play();
    }
    // Must be cleared before the merge check, which keeps the button off while the flag is set.
    // The count follows because the slot given up by BB can make room for a new worker.
    IS_TAP_Enable = false;
    _Check_Merge_or_not();
    _Check_Blade_Count();
}

void Rotate_OBJ_Y_Knif_Manager::Merge_BTN_Check(bool IS_enable) {
    if (!Upgrade_Manage::instance) return;
    if (auto& button = Upgrade_Manage::instance->BTN_MergeBlade) button->interactable = IS_enable;
}

// Moves Value by 5% of the upgraded speed, and only while it is below that speed. At an upgrade of
// 10 the step is 0.5, so a Value of 9.8 ends at 10.3 and then stays.
void Rotate_OBJ_Y_Knif_Manager::Call_Knife_Speed_Increase() {
    if (Value < pw::Settings::GetFloat(keys::UPG_SPEED))
        Value += pw::Settings::GetFloat(keys::UPG_SPEED) * 0.05f;
}

// The counterpart stops at 70% of the upgraded speed: at 10 it steps down by 0.5 while Value is
// above 7, so it can end less than one step below that mark.
void Rotate_OBJ_Y_Knif_Manager::Call_Knife_Speed_Decrease() {
    if (Value > pw::Settings::GetFloat(keys::UPG_SPEED) * 0.7f)
        Value += pw::Settings::GetFloat(keys::UPG_SPEED) * -0.05f;
}

// Kept for scenes and buttons that still name them; the stand has no length or knife choice.
void Rotate_OBJ_Y_Knif_Manager::Current_Length_Apply() {}
void Rotate_OBJ_Y_Knif_Manager::Selected_Knife_Apply(int32_t /*Val*/) {}
