/*
 * Runs the skin panel on two kinds of state: ownership and the selected skin live in the stored
 * settings, while TEMP_SELECT is only the skin on show and may be one the player does not own.
 * Taps and purchases write the settings first and then call Check_Buy_Or_Not, which redraws the
 * panel from them. OnStart likewise has to fill in the defaults before it reads the selection.
 */
#include "workshop/Purchase_Script.h"

#include <string>

#include "audio/Sound_Manager.h"
#include "audio/haptic_gate.h"
#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "state/keys.h"
#include "workshop/GamePlayManager.h"

namespace {
// Nothing reads this constant; it exists so that the registrations run during static
// initialisation. The && chain stops at the first registration that returns false.
[[maybe_unused]] const bool kButtonMethods =
    pw::ButtonMethods::Register<Purchase_Script>("BT_Item_Select", &Purchase_Script::BT_Item_Select) &&
    pw::ButtonMethods::Register<Purchase_Script>("BT_Knifobj_Purchase_Click",
                                                 &Purchase_Script::BT_Knifobj_Purchase_Click) &&
    pw::ButtonMethods::Register<Purchase_Script>("BT_Button_Click_Sound",
                                                 &Purchase_Script::BT_Button_Click_Sound);

void PlayLevelUpEffect() {
    if (GamePlayManager::Instance && GamePlayManager::Instance->LVL_UP_Effect)
        GamePlayManager::Instance->LVL_UP_Effect->Play();
}
}  // namespace

void Purchase_Script::Fields(pw::FieldVisitor& v) {
    v("Item_RawImg", Item_RawImg);
    v("All_Skin_Img", All_Skin_Img);
    v("Selected_Glow_Obj", Selected_Glow_Obj);
    v("Not_Enough_Can", Not_Enough_Can);
    v("Buy_BTN_Obj", Buy_BTN_Obj);
    v("BuyPrice_TXT", BuyPrice_TXT);
    v("BuyPrice_Value_SKIN", BuyPrice_Value_SKIN);
    v("Particle_Obj", Particle_Obj);
}

void Purchase_Script::OnStart() {
    instance = this;
    // A flag of 0 marks a first run: skin 1 becomes owned and selected, the others locked. Writing
    // 100 afterwards keeps later starts from wiping purchases.
    if (pw::Settings::GetInt(keys::FirstTime_SHOP_DEFAULT_Value_NEW) == 0) {
        pw::Settings::SetInt(keys::SkinBuy(1), 1);
        pw::Settings::SetInt(keys::SkinBuy(2), 0);
        pw::Settings::SetInt(keys::SkinBuy(3), 0);
        pw::Settings::SetInt(keys::SkinBuy(4), 0);
        pw::Settings::SetInt(keys::PLAYER_SELECTED_SKIN, 1);
        pw::Settings::SetInt(keys::FirstTime_SHOP_DEFAULT_Value_NEW, 100);
    }
    TEMP_SELECT = pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN);
    Check_Buy_Or_Not();
}

// On false, price is left untouched. With four prices, number 4 reads index 3 and number 5 is
// refused; testing for less than 1 first keeps a negative number out of the unsigned cast.
bool Purchase_Script::PriceOf(int32_t number, int32_t& price) const {
    if (number < 1 || static_cast<size_t>(number) > BuyPrice_Value_SKIN.size()) {
        pw::Log::Warning(Describe() + ": no price for skin " + std::to_string(number) + " (have " +
                         std::to_string(BuyPrice_Value_SKIN.size()) + ")");
        return false;
    }
    price = BuyPrice_Value_SKIN[static_cast<size_t>(number - 1)];
    return true;
}

void Purchase_Script::Check_Buy_Or_Not() {
    int32_t price = 0;
    if (BuyPrice_TXT && PriceOf(TEMP_SELECT, price)) BuyPrice_TXT->text = std::to_string(price);

    for (size_t i = 0; i < All_Skin_Img.size(); ++i)
        if (i < Item_RawImg.size() && Item_RawImg[i]) Item_RawImg[i]->texture = All_Skin_Img[i];
    // The buy button follows the skin being looked at, even on a panel without pictures.
    const bool notOwned = pw::Settings::GetInt(keys::SkinBuy(TEMP_SELECT)) == 0;
    if (Buy_BTN_Obj) Buy_BTN_Obj->SetActive(notOwned);

    // Every highlight goes out first, because the skin shown before is not remembered here.
    for (auto& glow : Selected_Glow_Obj)
        if (glow) glow->SetActive(false);
    if (TEMP_SELECT >= 1 && static_cast<size_t>(TEMP_SELECT) <= Selected_Glow_Obj.size()) {
        if (auto& glow = Selected_Glow_Obj[static_cast<size_t>(TEMP_SELECT - 1)]) glow->SetActive(true);
    } else {
        pw::Log::Warning(Describe() + ": no highlight for skin " + std::to_string(TEMP_SELECT));
    }
}

void Purchase_Script::BT_Item_Select(int32_t val) {
    BT_Button_Click_Sound();
    // The stored selection must be compared before it is overwritten, or the effect would never
    // play. A skin not yet owned skips this block, so looking at it leaves the selection alone.
    if (pw::Settings::GetInt(keys::SkinBuy(val)) == 1) {
        if (val != pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN)) PlayLevelUpEffect();
        pw::Settings::SetInt(keys::PLAYER_SELECTED_SKIN, val);
    }
    TEMP_SELECT = val;
    Check_Buy_Or_Not();
}

void Purchase_Script::BT_Knifobj_Purchase_Click() {
    const std::string key = keys::SkinBuy(TEMP_SELECT);
    int32_t price = 0;
    if (!PriceOf(TEMP_SELECT, price)) return;

    // A balance equal to the price is enough. This test is the only guard against a negative
    // balance, since DecreaseCurrency has no lower bound.
    if (pw::Settings::GetInt(key) == 0 && pw::Settings::GetInt(keys::Total_Money) >= price) {
        pw::Settings::SetInt(key, 1);
        pw::Settings::SetInt(keys::PLAYER_SELECTED_SKIN, TEMP_SELECT);
        GamePlayManager::Instance->DecreaseCurrency(price);
        if (Particle_Obj) Particle_Obj->Play();
        BT_BUY_Done_Sound();
        pw::Log::Info("Unlock Item : " + key);
        PlayLevelUpEffect();
        Check_Buy_Or_Not();
    } else {
        if (Not_Enough_Can) Not_Enough_Can->SetActive(true);
        Check_Buy_Or_Not();
    }
}

void Purchase_Script::BT_Button_Click_Sound() {
    if (Sound_Manager::instance) Sound_Manager::instance->BT_CLICK_Sound();
}

void Purchase_Script::BT_BUY_Done_Sound() {
    if (Sound_Manager::instance) Sound_Manager::instance->BT_upgrade_CLICK_Sound();
    haptics::GatedPulse(haptics::PulseKind::Success);
}
