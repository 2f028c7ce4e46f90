/*
 * Sells the income, count and speed upgrades, keeps the money labels current and sets the scene's
 * stage from the number of plates. OnCreate loads working copies from the store, OnStart opens the
 * plates, and OnUpdate refreshes balance and prices. A purchase reloads the balance, then changes
 * the store and the working copies side by side, so both agree without a reload of the prices. The
 * balance itself belongs to the store: coin is a copy that LoadBalance renews.
 */
#include "press/MyUiManager.h"

#include <algorithm>

#include "audio/haptic_gate.h"
#include "audio/vibration_state_link.h"
#include "monetisation/analytics_lvl_data_sent_manager.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/haptics.h"
#include "platform/services/render.h"
#include "press/CamAnim.h"
#include "press/Knife.h"
#include "state/game_data.h"
#include "state/game_utility.h"
#include "state/keys.h"
#include "state/saturating.h"
#include "workshop/UI_Manager.h"

namespace Tarnwick {
namespace {

std::string Money(int32_t amount) {
    // The float holds whole numbers exactly up to 16,777,216; larger sums may be rounded before
    // they are formatted.
    return "$" + Dresk::Helper::GameUtility::FormatFloatToReadableString(static_cast<float>(amount));
}

void SetText(const pw::Ref<pw::TextLabel>& label, std::string text) {
    if (label) label->text = std::move(text);
}

// The panel's labels show money every frame: the text is made again only when the sum changes.
void ShowMoney(const pw::Ref<pw::TextLabel>& label, pw::ShownValue<int32_t>& shown, int32_t amount,
               const char* suffix = "") {
    if (label) shown.Show(*label.Get(), amount, [suffix](int32_t a) { return Money(a) + suffix; });
}

// The settings switches set the panel's vibration state from the stored switch.
void SetVibrationFromSwitch(pw::Behaviour* panel, bool on) {
    // A panel of another type gives null from the cast and is left untouched.
    if (auto* p = dynamic_cast<MyUiManager*>(panel))
        p->vibrationState = on ? VibrationState::on : VibrationState::of;
}

bool VibrationOfPanel(const pw::Behaviour* panel) {
    const auto* p = dynamic_cast<const MyUiManager*>(panel);
    // A null panel or one of another type counts as vibration off.
    return p && p->vibrationState == VibrationState::on;
}

constexpr int32_t kIncomePriceStep = 35;
constexpr int32_t kCountPriceStep = 25;
constexpr int32_t kSpeedPriceStep = 30;
constexpr int32_t kFirstRunCoin = 20;
constexpr int32_t kMarkerDone = 100;
constexpr int32_t kTestMoney = 1000;

}  // namespace

// Static initialisation makes these methods known by name, so renaming one here also changes the
// name it is registered under.
static const bool kButtonMethods =
    pw::ButtonMethods::Register<MyUiManager>("Income", &MyUiManager::Income) &&
    pw::ButtonMethods::Register<MyUiManager>("Count", &MyUiManager::Count) &&
    pw::ButtonMethods::Register<MyUiManager>("Speed", &MyUiManager::Speed) &&
    pw::ButtonMethods::Register<MyUiManager>("Settings", &MyUiManager::Settings) &&
    pw::ButtonMethods::Register<MyUiManager>("Resume", &MyUiManager::Resume) &&
    pw::ButtonMethods::Register<MyUiManager>("Vibrate", &MyUiManager::Vibrate) &&
    pw::ButtonMethods::Register<MyUiManager>("Quit", &MyUiManager::Quit) &&
    pw::ButtonMethods::Register<MyUiManager>("BT_Direct_Add_Money_for_TEST",
                                             &MyUiManager::BT_Direct_Add_Money_for_TEST);

void MyUiManager::Fields(pw::FieldVisitor& v) {
    v("vibrationState", vibrationState);
    v("cointext", cointext);
    v("incomeButtonCoinText", incomeButtonCoinText);
    v("incomeValueButtonCoinText", incomeValueButtonCoinText);
    v("countButtonCoinText", countButtonCoinText);
    v("speedButtonCoinText", speedButtonCoinText);
    v("countButton", countButton);
    v("settingPanel", settingPanel);
    v("plates", plates);
    v("levelUpgradeObject", levelUpgradeObject);
    v("earnCanva", earnCanva);
    v("income_LVL_TXT", income_LVL_TXT);
    v("count_LVL_TXT", count_LVL_TXT);
    v("speed_LVL_TXT", speed_LVL_TXT);
    v("income_Effect_Obj", income_Effect_Obj);
    v("count_Effect_Obj", count_Effect_Obj);
    v("speed_Effect_Obj", speed_Effect_Obj);
}

void MyUiManager::OnCreate() {
    instance = this;
    vibration_link::RegisterPanel(this, &SetVibrationFromSwitch, &VibrationOfPanel);

    // The first-run grant sets the balance to 20 and then leaves a non-zero marker so that it
    // happens once. It has to precede the loads below, or coin would start with the balance from
    // before the grant.
    if (pw::Settings::GetInt(keys::OneTime_DefaultCoin, 0) == 0) {
        GameData::Coin(kFirstRunCoin);
        pw::Settings::SetInt(keys::OneTime_DefaultCoin, kMarkerDone);
    }

    // The store's names do not tell what the panel keeps there: SavePlayerSpec1 is the income per
    // coin, BgmCount the income price, SavePlayerSpec2 and SavePlayerSpec3 the count and speed
    // prices, and Gem the plate count.
    coin = GameData::Coin();
    incomeCoin = GameData::SavePlayerSpec1();
    _incomeButtonValue = GameData::BgmCount();
    _countCoinValue = GameData::SavePlayerSpec2();
    _speedCoinValue = GameData::SavePlayerSpec3();
    platesCount = GameData::Gem();
    knifeIndex = GameData::knifeIndex();
}

void MyUiManager::OnStart() {
    // Plates left active in the scene are hidden first, because OpenPlates switches plates on and
    // never off.
    for (auto& plate : plates)
        if (plate) plate->SetActive(false);
    OpenPlates();
    // From 12 plates on, OpenPlates touches neither the upgrade object nor the camera, so a scene
    // that starts at that stage gets both here.
    if (platesCount > 5) {
        if (levelUpgradeObject) levelUpgradeObject->SetActive(true);
        if (CamAnim::Instance) CamAnim::Instance->CamAnimation();
    }
    LevelTextUpdate();
    ReportLevelStart();
}

void MyUiManager::OnUpdate() {
    // Read again each frame, so a change of the stored balance made elsewhere reaches the label;
    // the prices below come from the working copies.
    LoadBalance();
    ShowMoney(incomeButtonCoinText, shownIncomePrice_, _incomeButtonValue);
    ShowMoney(incomeValueButtonCoinText, shownIncome_, incomeCoin, "/Coin");
    ShowMoney(countButtonCoinText, shownCountPrice_, _countCoinValue);
    ShowMoney(speedButtonCoinText, shownSpeedPrice_, _speedCoinValue);
}

// Runs at start and after each count purchase, and works from the total in platesCount, not from
// the plate just bought.
void MyUiManager::OpenPlates() {
    // Happens on each call while the cutter turns at 50 or more, at scene start as well as after a
    // purchase.
    if (Knife::Instance && Knife::Instance->knifeRotationSpeed >= 50.0f)
        GameData::Save_Turn(saturating::Sub(GameData::Save_Turn(), 1));

    // Limiting the size to INT32_MAX keeps the cast from overflowing.
    const int32_t plateTotal = static_cast<int32_t>(std::min<size_t>(plates.size(), INT32_MAX));
    if (platesCount >= plateTotal && countButton) countButton->interactable = false;

    // A stored count above the number of plates is cut to the list's size: 20 stored with 14
    // plates opens indices 0 to 13. A negative count opens none.
    const int32_t open = std::min(platesCount, plateTotal);
    for (int32_t i = 0; i < open; ++i)
        if (plates[static_cast<size_t>(i)]) plates[static_cast<size_t>(i)]->SetActive(true);

    // Up to 4 plates the loaded knifeIndex stays as it is, 5 to 11 make it 1, and 12 or more make
    // it 2. Reaching 1 also opens the left conveyor side, since Coin::WhichFallingPoint reads the
    // same value.
    if (platesCount <= 4) {
        if (levelUpgradeObject) levelUpgradeObject->SetActive(false);
    } else if (platesCount <= 11) {
        if (levelUpgradeObject) levelUpgradeObject->SetActive(true);
        knifeIndex = 1;
        GameData::knifeIndex(1);
        if (CamAnim::Instance) CamAnim::Instance->CamAnimation();
        // InstateEarnCanva gives this rotation to the popups it creates from now on.
        EarnCanva = pw::Quaternion{0.23923635f, 0.023737598f, 0.010084877f, 0.97061884f};
    } else {
        knifeIndex = 2;
        GameData::knifeIndex(2);
    }

    if (Knife::Instance) {
        Knife::Instance->GetKnife(knifeIndex);
        Knife::Instance->GetCircle(knifeIndex);
        // A scene that starts at stage 2 has not passed through stage 1, so ring 1 is switched on
        // explicitly beside ring 2.
        if (knifeIndex >= 2) Knife::Instance->GetCircle(1);
    }
}

void MyUiManager::Income() {
    LoadBalance();
    // A balance equal to the price is enough: with 50 coins and a price of 50 the purchase leaves
    // 0 and the next one costs 85.
    if (coin < _incomeButtonValue) {
        NotEnoughMoney();
    } else {
        const int32_t price = _incomeButtonValue;
        GameData::Coin(saturating::Sub(GameData::Coin(), price));
        LoadBalance();
        _incomeButtonValue = saturating::Add(_incomeButtonValue, kIncomePriceStep);
        // The stored price takes the same step as the working copy; without it the old price would
        // return at the next load.
        GameData::BgmCount(saturating::Add(GameData::BgmCount(), kIncomePriceStep));
        incomeCoin = saturating::Add(incomeCoin, 1);
        GameData::SavePlayerSpec1(saturating::Add(GameData::SavePlayerSpec1(), 1));
        // The level behind the LVL label is a separate stored count from the income per coin, so
        // both have to be raised.
        RaiseStored(Pref_Str1);
        PlayEffect(income_Effect_Obj);
        Vibrate_Call();
    }
    LevelTextUpdate();
}

void MyUiManager::Count() {
    LoadBalance();
    // The plate limit is tested before the money, so a full line disables the button and does not
    // open the dialog, even with too small a balance.
    if (platesCount >= static_cast<int32_t>(std::min<size_t>(plates.size(), INT32_MAX))) {
        if (countButton) countButton->interactable = false;
    } else if (coin < _countCoinValue) {
        NotEnoughMoney();
    } else {
        const int32_t price = _countCoinValue;
        GameData::Coin(saturating::Sub(GameData::Coin(), price));
        LoadBalance();
        _countCoinValue = saturating::Add(_countCoinValue, kCountPriceStep);
        GameData::SavePlayerSpec2(saturating::Add(GameData::SavePlayerSpec2(), kCountPriceStep));
        // Must be raised before OpenPlates, which reads it to decide on plates, stage and button.
        platesCount = saturating::Add(platesCount, 1);
        GameData::Gem(saturating::Add(GameData::Gem(), 1));
        OpenPlates();
        RaiseStored(Pref_Str2);
        PlayEffect(count_Effect_Obj);
        Vibrate_Call();
        // Comes after RaiseStored because the reported level is read from the store and should
        // include this purchase.
        ReportLevelStart();
    }
    LevelTextUpdate();
}

void MyUiManager::Speed() {
    LoadBalance();
    if (coin < _speedCoinValue) {
        NotEnoughMoney();
    } else {
        const int32_t price = _speedCoinValue;
        GameData::Coin(saturating::Sub(GameData::Coin(), price));
        LoadBalance();
        _speedCoinValue = saturating::Add(_speedCoinValue, kSpeedPriceStep);
        GameData::SavePlayerSpec3(saturating::Add(GameData::SavePlayerSpec3(), kSpeedPriceStep));
        RaiseStored(Pref_Str3);
        PlayEffect(speed_Effect_Obj);
        // The cutter takes its speed from the store, so it is told to reread after the level has
        // been raised; the new speed then applies without a scene restart.
        if (Knife::Instance) Knife::Instance->Set_Upgrade_Knif_speed();
        Vibrate_Call();
    }
    LevelTextUpdate();
}

void MyUiManager::InstateEarnCanva(pw::Vector3 earnCanvaPoint_position) {
    if (earnCanva) pw::CreateCopy(*earnCanva, earnCanvaPoint_position, EarnCanva);
}

void MyUiManager::Earn(int32_t amount) {
    // The amount is added to the stored balance, not to coin, so a copy that is out of date cannot
    // overwrite a newer sum.
    GameData::Coin(saturating::Add(GameData::Coin(), amount));
    LoadBalance();
}

void MyUiManager::Settings() {
    // Scale 0 halts what runs on game time, while wall-clock delays go on. Resume sets the scale
    // to 1 and does not restore an earlier value.
    pw::Time::SetScale(0.0f);
    if (settingPanel) settingPanel->SetEnabled(true);
}

void MyUiManager::Resume() {
    pw::Time::SetScale(1.0f);
    if (settingPanel) settingPanel->SetEnabled(false);
}

void MyUiManager::Vibrate() {
    // Obeys the panel's own vibrationState, whereas Vibrate_Call goes through the haptic gate.
    if (vibrationState == VibrationState::on) pw::Handheld::Vibrate();
}

void MyUiManager::Quit() {
    pw::Application::Quit();
    pw::Log::Info("Application Quit");
}

// A developer's shortcut: no forced save, unlike every other write of the balance.
void MyUiManager::BT_Direct_Add_Money_for_TEST() {
    pw::Settings::SetInt(keys::GOLD_SAVE_STRING,
                         saturating::Add(pw::Settings::GetInt(keys::GOLD_SAVE_STRING, 0), kTestMoney));
    LoadBalance();
}

void MyUiManager::LoadBalance() {
    // Writers of the balance in this class call LoadBalance afterwards, which keeps coin and its
    // label in step with the store.
    coin = GameData::Coin();
    ShowMoney(cointext, shownCoin_, coin);
}

// The levels are read from the store at every refresh: the workshop raises the income and speed
// levels too, and its purchases must show here.
void MyUiManager::LevelTextUpdate() {
    // Stored levels count from 0 and labels from 1, so an upgrade never bought shows "LVL 1".
    SetText(income_LVL_TXT, "LVL " + std::to_string(saturating::Add(StoredLevel(Pref_Str1), 1)));
    SetText(count_LVL_TXT, "LVL " + std::to_string(saturating::Add(StoredLevel(Pref_Str2), 1)));
    SetText(speed_LVL_TXT, "LVL " + std::to_string(saturating::Add(StoredLevel(Pref_Str3), 1)));
}

void MyUiManager::NotEnoughMoney() {
    // Without the manager or its dialog the purchase is still refused, just with no message.
    if (UI_Manager::instance && UI_Manager::instance->Not_EnoughDialog)
        UI_Manager::instance->Not_EnoughDialog->SetActive(true);
}

void MyUiManager::PlayEffect(const pw::Ref<pw::SceneObject>& effectObject) {
    if (!effectObject) return;
    // An effect object that has no particle component is ignored.
    if (auto* effect = effectObject->GetComponent<pw::ParticleEffect>()) effect->Play();
}

// The press line's "level" is its count level: the number of count purchases plus one.
void MyUiManager::ReportLevelStart() {
    if (Analytics_LVL_Data_sent_Manager::Instance)
        Analytics_LVL_Data_sent_Manager::Instance->Corvel_LVL_Start_Data_Sent(
            saturating::Add(StoredLevel(Pref_Str2), 1));
}

void MyUiManager::Vibrate_Call() {
    haptics::GatedPulse(haptics::PulseKind::Vibrate);
}

int32_t MyUiManager::StoredLevel(const std::string& upgradeName) {
    // An upgrade with no stored value yet reads as level 0.
    return pw::Settings::GetInt(keys::UpgradeSlot(upgradeName), 0);
}

void MyUiManager::RaiseStored(const std::string& upgradeName) {
    const std::string key = keys::UpgradeSlot(upgradeName);
    // Reads the stored level instead of a cached one, so raises made elsewhere, such as in the
    // workshop, are kept.
    pw::Settings::SetInt(key, saturating::Add(pw::Settings::GetInt(key, 0), 1));
}

}  // namespace Tarnwick
