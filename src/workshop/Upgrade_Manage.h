// The workshop's upgrade panel: four stored upgrades with prices that rise by a fixed amount per
// purchase and values that climb in equal steps from their minimum to their maximum and then stay,
// plus the two worker actions of the pump stand (add a worker, merge two equal ones).
//
//   index 0 "SPEED"   pump speed and rhythm of the workers
//   index 1 "LENGTH"  bought by the length button and by the add-worker button (shared price)
//   index 2 "INCOME"  the workers' and walkers' reward factor
//   index 3 "MERGE"   carries the merge price and count
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"

class Upgrade_Manage final : public pw::Behaviour {
    PW_COMPONENT(Upgrade_Manage)
public:
    static inline pw::Ref<Upgrade_Manage> instance;

    // editor-set
    std::vector<pw::Ref<pw::TextLabel>> UPG_Price_TXT;  // per index 0..3
    std::vector<pw::Ref<pw::TextLabel>> UPG_LVL_TXT;    // per index 0..3
    std::vector<int32_t> Base_UPG_Price;                // first price per index 0..3
    int32_t Increase_Val = 50;                          // price rise per purchase
    int32_t MAX_Upgrade = 15;                           // value steps of SPEED, LENGTH and MERGE
    std::string Pref_Str1 = "SPEED";
    std::string Pref_Str2 = "LENGTH";
    std::string Pref_Str3 = "INCOME";
    std::string Pref_Str4 = "MERGE";
    std::vector<pw::Ref<pw::SceneObject>> UPG_Prticle_obj;  // purchase effects per index
    pw::Ref<pw::Button> BTN_AddBlade;    // the stand keeps it pressable while a slot is free
    pw::Ref<pw::Button> BTN_MergeBlade;  // and this one while an equal pair exists
    // working
    int32_t Total_Blade_Count = 0;  // active workers, written by the stand
    // editor-set
    int32_t MAX_Upgrade_Income = 120;  // value steps of INCOME

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnStart() override;

    void BT_UPGRADE_Speed();
    void BT_UPGRADE_Length();
    void BT_UPG_AddBlade();
    void BT_UPGRADE_Income();
    void BT_UPG_MERGE_Blade();

private:
    void Check_UPG_Progress_And_Price_TXT();
    void BT_Upgrade_Sound();
    void BT_add_worker_Sound();
    void BT_Merge_worker_Sound();

    const std::string& NameOf(int index) const;
    int32_t& PriceOf(int index);
    // Steps 1 to 5 of every purchase: the checks, the payment, the value step and the level.
    // False when nothing was bought.
    bool Buy(int index, int32_t cap);
    // The effect of `index`, played when the effect list holds at least `needed` entries.
    void PlayEffect(int index, size_t needed);

    // working
    int32_t Currnet_UPG_Price_1 = 0;
    int32_t Currnet_UPG_Price_2 = 0;
    int32_t Currnet_UPG_Price_3 = 0;
    int32_t Currnet_UPG_Price_4 = 0;
};
