/*
 * Turns button clicks into hub events, stored player settings and a change of canvas. The hub's
 * reports of a level's end, a loss or a watched reward come back through the handlers subscribed
 * in OnStart. Canvas changes go through DisableAllCanvases and Show, and each use of the hub goes
 * through Hub, so a scene without one still switches its canvases and stores its settings.
 */
#include "menus/UIManager.h"

#include <string>

#include "menus/EventManager.h"
#include "platform/core/log.h"
#include "state/game_data.h"
#include "state/saturating.h"

namespace Tarnwick {

// Initialising this constant is what runs the registrations. The && chain stops at the first call
// that returns false, which would leave the names after it unregistered.
static const bool kButtonMethods =
    pw::ButtonMethods::Register<UIManager>("Click_Play", &UIManager::Click_Play) &&
    pw::ButtonMethods::Register<UIManager>("Click_Revive", &UIManager::Click_Revive) &&
    pw::ButtonMethods::Register<UIManager>("Click_Reward", &UIManager::Click_Reward) &&
    pw::ButtonMethods::Register<UIManager>("GameMenu", &UIManager::GameMenu) &&
    pw::ButtonMethods::Register<UIManager>("OpenMarketMenu", &UIManager::OpenMarketMenu) &&
    pw::ButtonMethods::Register<UIManager>("CloseMarketMenu", &UIManager::CloseMarketMenu) &&
    pw::ButtonMethods::Register<UIManager>("Click_Skin1", &UIManager::Click_Skin1) &&
    pw::ButtonMethods::Register<UIManager>("Click_Spec1", &UIManager::Click_Spec1) &&
    pw::ButtonMethods::Register<UIManager>("Click_Spec2", &UIManager::Click_Spec2) &&
    pw::ButtonMethods::Register<UIManager>("Click_Spec3", &UIManager::Click_Spec3) &&
    pw::ButtonMethods::Register<UIManager>("ChooseWeapon", &UIManager::ChooseWeapon) &&
    pw::ButtonMethods::Register<UIManager>("BuyWeapon", &UIManager::BuyWeapon) &&
    pw::ButtonMethods::Register<UIManager>("GameLoss", &UIManager::GameLoss) &&
    pw::ButtonMethods::Register<UIManager>("GameReward", &UIManager::GameReward);

void UIManager::Fields(pw::FieldVisitor& v) {
    v("menuCanvas", menuCanvas);
    v("endCanvas", endCanvas);
    v("lossCanvas", lossCanvas);
    v("rewardCanvas", rewardCanvas);
    v("market", market);
    v("skinSelect", skinSelect);
}

void UIManager::OnStart() {
    // The hub is looked up once for all three subscriptions and not tried again later, so it has
    // to exist by the time this hook runs.
    if (EventManager* hub = Hub("levelEnd, playerWatchRewarded and levelLose subscriptions")) {
        hub->levelEnd.Subscribe(this, &UIManager::GameEnded);
        hub->playerWatchRewarded.Subscribe(this, &UIManager::GameReward);
        hub->levelLose.Subscribe(this, &UIManager::GameLoss);
    }
    Show(menuCanvas);
    if (skinSelect) {
        // The stored skin may come from an old or edited save: an index the drop-down does not
        // offer leaves the drop-down as the scene has it.
        const int32_t stored = GameData::SavePlayerSkin1();
        const auto count = static_cast<int64_t>(skinSelect->options.size());
        // With four options, 0 to 3 are accepted and 4 is refused. An empty option list gives no
        // upper limit, so any stored index that is not negative is passed on.
        if (stored < 0 || (count > 0 && stored >= count)) {
            pw::Log::Warning("UIManager: stored skin " + std::to_string(stored) +
                             " is not an option of the skin drop-down; keeping its current choice");
        } else {
            // Without notifying: the skin change is announced once, by Click_Skin1 below.
            skinSelect->SetValueWithoutNotify(stored);
        }
    }
    // This also writes the drop-down's value back to the settings, so a stored index refused above
    // is replaced by the choice the drop-down kept.
    Click_Skin1();
}

void UIManager::Click_Play() {
    // The event goes out before the canvases are hidden, so a canvas enabled by a handler during
    // this call would be switched off again.
    if (EventManager* hub = Hub("levelStart")) hub->LevelStart();
    DisableAllCanvases();
}

void UIManager::Click_Revive() {
    if (EventManager* hub = Hub("playerRevive")) hub->PlayerRevive();
    DisableAllCanvases();
}

void UIManager::Click_Reward() {
    // No canvas changes here; the reward canvas waits for playerWatchRewarded, which OnStart ties
    // to GameReward.
    if (EventManager* hub = Hub("playerReward")) hub->PlayerReward();
}

void UIManager::GameMenu() {
    DisableAllCanvases();
    if (EventManager* hub = Hub("gameMenu")) hub->GameMenu();
    Show(menuCanvas);
}

void UIManager::OpenMarketMenu() {
    DisableAllCanvases();
    Show(market);
    if (EventManager* hub = Hub("inGameMenu")) hub->GameMenuChanged(true);
}

void UIManager::CloseMarketMenu() {
    DisableAllCanvases();
    Show(menuCanvas);
    if (EventManager* hub = Hub("inGameMenu")) hub->GameMenuChanged(false);
}

void UIManager::Click_Skin1() {
    // Stored before the event, so a handler that reads the setting finds the new skin. Without a
    // drop-down the stored skin stays, but the event is still raised.
    if (skinSelect) GameData::SavePlayerSkin1(skinSelect->value());
    if (EventManager* hub = Hub("playerSkinChanged")) hub->PlayerSkinChanged();
}

void UIManager::Click_Spec1() {
    // The same GameData name reads when called without an argument and writes when given one.
    GameData::SavePlayerSpec1(saturating::Add(GameData::SavePlayerSpec1(), 1));
    if (EventManager* hub = Hub("playerSpecChanged")) hub->PlayerSpecChanged();
}

void UIManager::Click_Spec2() {
    if (skinSelect)
        GameData::SavePlayerSpec2(saturating::Add(GameData::SavePlayerSpec2(), skinSelect->value()));
    if (EventManager* hub = Hub("playerSpecChanged")) hub->PlayerSpecChanged();
}

void UIManager::Click_Spec3() {
    GameData::SavePlayerSpec3(saturating::Add(GameData::SavePlayerSpec3(), 1));
    if (EventManager* hub = Hub("playerSpecChanged")) hub->PlayerSpecChanged();
}

void UIManager::ChooseWeapon(int32_t startSkinValue) {
    // Shows a skin without storing it; BuyWeapon raises the same event but stores the value first.
    if (EventManager* hub = Hub("playerShowSkin")) hub->PlayerSkinShown(startSkinValue);
}

void UIManager::BuyWeapon(int32_t save) {
    GameData::SavePlayerSkin1(save);
    if (EventManager* hub = Hub("playerShowSkin")) hub->PlayerSkinShown(save);
}

void UIManager::GameEnded(int32_t /*a*/, int32_t /*b*/) {
    DisableAllCanvases();
    Show(endCanvas);
}

void UIManager::GameLoss() {
    DisableAllCanvases();
    Show(lossCanvas);
}

void UIManager::GameReward() {
    DisableAllCanvases();
    Show(rewardCanvas);
}

void UIManager::DisableAllCanvases() {
    // A canvas added to this class must join this list too, or it stays visible behind the next
    // one shown. Unset canvases are skipped.
    for (const pw::Ref<pw::Canvas>* canvas : {&menuCanvas, &endCanvas, &lossCanvas, &rewardCanvas, &market})
        if (*canvas) (*canvas)->SetEnabled(false);
}

void UIManager::Show(const pw::Ref<pw::Canvas>& canvas) {
    if (canvas) canvas->SetEnabled(true);
}

EventManager* UIManager::Hub(const char* eventName) {
    EventManager* hub = EventManager::Instance.Get();
    if (!hub) pw::Log::Error(std::string("UIManager: no event hub in the scene; ") + eventName + " skipped");
    return hub;
}

}  // namespace Tarnwick
