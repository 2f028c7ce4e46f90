/*
 * Sells four upgrades at button presses and keeps a value, a minimum, a maximum and a level for
 * each in the settings. A handler calls Buy, follows a sale with sound, effect and any work for
 * the stand, and refreshes prices and labels whatever the outcome. The refresh derives prices from
 * the stored levels and caches them in fields that Buy charges from, so it has to run before the
 * first sale, which OnStart sees to, and again after each one.
 */
#include "workshop/Upgrade_Manage.h"

#include "audio/Sound_Manager.h"
#include "audio/haptic_gate.h"
#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "platform/services/render.h"
#include "state/game_utility.h"
#include "state/keys.h"
#include "state/saturating.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"

namespace {
[[maybe_unused]] const bool kButtonMethods =
    pw::ButtonMethods::Register<Upgrade_Manage>("BT_UPGRADE_Speed", &Upgrade_Manage::BT_UPGRADE_Speed) &&
    pw::ButtonMethods::Register<Upgrade_Manage>("BT_UPGRADE_Length", &Upgrade_Manage::BT_UPGRADE_Length) &&
    pw::ButtonMethods::Register<Upgrade_Manage>("BT_UPG_AddBlade", &Upgrade_Manage::BT_UPG_AddBlade) &&
    pw::ButtonMethods::Register<Upgrade_Manage>("BT_UPGRADE_Income", &Upgrade_Manage::BT_UPGRADE_Income) &&
    pw::ButtonMethods::Register<Upgrade_Manage>("BT_UPG_MERGE_Blade", &Upgrade_Manage::BT_UPG_MERGE_Blade);

// NameOf and PriceOf send every index above 2 to the fourth upgrade, so raising this number alone
// would handle that one twice.
constexpr int kUpgrades = 4;

// Value, minimum, maximum, then the level, name by name.
void SeedUpgrade(std::string_view name, float value, float min, float max) {
    pw::Settings::SetFloat(keys::Upgrade(name), value);
    pw::Settings::SetFloat(keys::UpgradeMin(name), min);
    pw::Settings::SetFloat(keys::UpgradeMax(name), max);
    pw::Settings::SetInt(keys::UpgradeSlot(name), 0);
}

// Null when there is no stand; callers check before use, so upgrades can still be sold without
// one.
Rotate_OBJ_Y_Knif_Manager* Stand() {
    return Rotate_OBJ_Y_Knif_Manager::instance.Get();
}
}  // namespace

void Upgrade_Manage::Fields(pw::FieldVisitor& v) {
    v("UPG_Price_TXT", UPG_Price_TXT);
    v("UPG_LVL_TXT", UPG_LVL_TXT);
    v("Base_UPG_Price", Base_UPG_Price);
    v("Increase_Val", Increase_Val);
    v("MAX_Upgrade", MAX_Upgrade);
    // These four strings build the settings keys for reading and buying, while OnStart seeds under
    // the fixed names in `keys`. Both must agree, or the seeded values and ranges are not found.
    v("Pref_Str1", Pref_Str1);
    v("Pref_Str2", Pref_Str2);
    v("Pref_Str3", Pref_Str3);
    v("Pref_Str4", Pref_Str4);
    v("UPG_Prticle_obj", UPG_Prticle_obj);
    v("BTN_AddBlade", BTN_AddBlade);
    v("BTN_MergeBlade", BTN_MergeBlade);
    v("MAX_Upgrade_Income", MAX_Upgrade_Income);
}

void Upgrade_Manage::OnCreate() {
    instance = this;
}

void Upgrade_Manage::OnStart() {
    // The marker is written last, so a start cut short before it seeds all four again. Once it is
    // set, stored progress is left alone.
    if (pw::Settings::GetInt(keys::UPG_DEFAULT_VALUE_NEW_4) == 0) {
        SeedUpgrade(keys::UpgradeSPEED, 0.2f, 0.2f, 1.3f);
        SeedUpgrade(keys::UpgradeLENGTH, 1.0f, 1.0f, 3.0f);
        SeedUpgrade(keys::UpgradeINCOME, 1.0f, 1.0f, 60.0f);
        SeedUpgrade(keys::UpgradeMERGE, 1.0f, 1.0f, 60.0f);
        pw::Settings::SetInt(keys::UPG_DEFAULT_VALUE_NEW_4, 100);
    }
    Check_UPG_Progress_And_Price_TXT();
    if (auto* stand = Stand()) stand->_Check_Merge_or_not();
}

const std::string& Upgrade_Manage::NameOf(int index) const {
    switch (index) {
        case 0:
            return Pref_Str1;
        case 1:
            return Pref_Str2;
        case 2:
            return Pref_Str3;
        default:
            return Pref_Str4;
    }
}

// Returns a reference so that the refresh can write the cached price through the same lookup Buy
// reads from.
int32_t& Upgrade_Manage::PriceOf(int index) {
    switch (index) {
        case 0:
            return Currnet_UPG_Price_1;
        case 1:
            return Currnet_UPG_Price_2;
        case 2:
            return Currnet_UPG_Price_3;
        default:
            return Currnet_UPG_Price_4;
    }
}

// Prices are worked out from the level each time, not added up: base 100, level 3 and a rise of 50
// give 100 + 3 * 50 = 250, shown beside "LVL 4" because levels are stored from 0.
void Upgrade_Manage::Check_UPG_Progress_And_Price_TXT() {
    for (int k = 0; k < kUpgrades; ++k) {
        const auto i = static_cast<size_t>(k);
        const int32_t level = pw::Settings::GetInt(keys::UpgradeSlot(NameOf(k)));
        // The editor lists may be shorter than four. Without a base price the cached price stays
        // at its initial 0, which Buy guards against.
        if (i < Base_UPG_Price.size())
            PriceOf(k) = saturating::Add(Base_UPG_Price[i], saturating::Mul(level, Increase_Val));
        if (i < UPG_Price_TXT.size() && UPG_Price_TXT[i])
            UPG_Price_TXT[i]->text =
                "$" + Dresk::Helper::GameUtility::FormatFloatToReadableString(static_cast<float>(PriceOf(k)));
        if (i < UPG_LVL_TXT.size() && UPG_LVL_TXT[i])
            UPG_LVL_TXT[i]->text = "LVL " + std::to_string(saturating::Add(level, 1));
    }
    if (auto* stand = Stand()) stand->_Check_Blade_Count();
}

// Every refusal returns before the payment, so a false result means that neither money, value nor
// level has changed.
bool Upgrade_Manage::Buy(int index, int32_t cap) {
    // The gameplay manager is part of every workshop scene; nothing is sold while the tower is down.
    GamePlayManager::Instance.SetFieldName("GamePlayManager.Instance");
    GamePlayManager& game = *GamePlayManager::Instance;
    if (!(game.Player_Health > 0)) return false;
    // Without this check an upgrade lacking a base price would be sold for its cached 0.
    if (static_cast<size_t>(index) >= Base_UPG_Price.size()) {
        pw::Log::Warning(Describe() + ": no base price for upgrade " + NameOf(index) + "; nothing sold");
        return false;
    }
    const int32_t price = PriceOf(index);
    // Money equal to the price is enough.
    if (pw::Settings::GetInt(keys::Total_Money) < price) {
        game.NotEnough_Dialog->SetActive(true);
        return false;
    }
    game.DecreaseCurrency(price);

    const std::string& name = NameOf(index);
    const std::string slotKey = keys::UpgradeSlot(name);
    // The level is compared before it is raised, so exactly `cap` purchases from level 0 move the
    // value. A cap of 0 skips the division for any level from 0 up.
    if (pw::Settings::GetInt(slotKey) < cap) {
        const std::string valueKey = keys::Upgrade(name);
        // For SPEED with cap 15 this is (1.3 - 0.2) / 15, about 0.073 per purchase, reaching 1.3
        // at the fifteenth. The step depends on the cap, so changing the cap later does not
        // rescale values already stored.
        const float step = (pw::Settings::GetFloat(keys::UpgradeMax(name)) -
                            pw::Settings::GetFloat(keys::UpgradeMin(name))) /
                           static_cast<float>(cap);
        pw::Settings::SetFloat(valueKey, pw::Settings::GetFloat(valueKey) + step);
    }
    // The level climbs on past the cap: price and label keep rising while the value stays.
    pw::Settings::SetInt(slotKey, saturating::Add(pw::Settings::GetInt(slotKey), 1));
    return true;
}

void Upgrade_Manage::PlayEffect(int index, size_t needed) {
    // Callers pass a `needed` greater than `index`, which is what keeps the access below in range:
    // 3 for the first three upgrades, 4 for the merge.
    if (UPG_Prticle_obj.size() < needed) return;
    auto& holder = UPG_Prticle_obj[static_cast<size_t>(index)];
    if (!holder) return;
    if (auto* effect = holder->GetComponent<pw::ParticleEffect>()) effect->Play();
}

void Upgrade_Manage::BT_UPGRADE_Speed() {
    if (Buy(0, MAX_Upgrade)) {
        // Runs after Buy has stored the new value, not before.
        if (auto* stand = Stand()) stand->Current_Speed_Apply();
        BT_Upgrade_Sound();
        PlayEffect(0, 3);
    }
    Check_UPG_Progress_And_Price_TXT();
}

void Upgrade_Manage::BT_UPGRADE_Length() {
    if (Buy(1, MAX_Upgrade)) {
        BT_Upgrade_Sound();
        PlayEffect(1, 3);
    }
    Check_UPG_Progress_And_Price_TXT();
}

void Upgrade_Manage::BT_UPG_AddBlade() {
    // Shares index 1 with the length button, so adding a worker also raises the LENGTH value and
    // level and makes the next length upgrade dearer.
    if (Buy(1, MAX_Upgrade)) {
        BT_add_worker_Sound();
        if (auto* stand = Stand()) stand->_Add_New_Blade();
        PlayEffect(1, 3);
    }
    Check_UPG_Progress_And_Price_TXT();
}

void Upgrade_Manage::BT_UPGRADE_Income() {
    // INCOME has its own cap: with 120 steps from 1 to 60, one purchase adds 59 / 120, about 0.49.
    if (Buy(2, MAX_Upgrade_Income)) {
        BT_Upgrade_Sound();
        PlayEffect(2, 3);
    }
    Check_UPG_Progress_And_Price_TXT();
}

void Upgrade_Manage::BT_UPG_MERGE_Blade() {
    // The merge follows the payment, so a refused purchase leaves the workers as they are.
    if (Buy(3, MAX_Upgrade)) {
        BT_Merge_worker_Sound();
        if (auto* stand = Stand()) stand->_Merge_Same_Blade();
        PlayEffect(3, 4);
    }
    Check_UPG_Progress_And_Price_TXT();
}

void Upgrade_Manage::BT_Upgrade_Sound() {
    // Only the sound depends on the manager; the haptic pulse is requested either way.
    if (Sound_Manager::instance) Sound_Manager::instance->BT_upgrade_CLICK_Sound();
    haptics::GatedPulse(haptics::PulseKind::Vibrate);
}

void Upgrade_Manage::BT_add_worker_Sound() {
    if (Sound_Manager::instance) Sound_Manager::instance->BT_Add_Worker_CLICK_Sound();
    haptics::GatedPulse(haptics::PulseKind::Vibrate);
}

void Upgrade_Manage::BT_Merge_worker_Sound() {
    if (Sound_Manager::instance) Sound_Manager::instance->BT_Merge_Worker_CLICK_Sound();
    haptics::GatedPulse(haptics::PulseKind::Vibrate);
}
