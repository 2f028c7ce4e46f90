// The menu template's screen switcher: five full-screen canvases (menu, level end, loss, reward,
// market) and a skin drop-down. Its buttons raise the hub's events and show the canvas of the new
// situation; it shows the end, loss or reward canvas when the hub reports those events. The
// player's skin and three SavePlayerSpec levels are kept in the stored settings.
//
// Every switch hides all five canvases first and then shows at most one. A canvas is shown or
// hidden by enabling its canvas component; its object stays active.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/services/ui.h"

namespace Tarnwick {

class EventManager;

class UIManager : public pw::Behaviour {
    PW_COMPONENT_NAMED(UIManager, "Tarnwick.UIManager")
public:
    // editor-set
    pw::Ref<pw::Canvas> menuCanvas;
    pw::Ref<pw::Canvas> endCanvas;
    pw::Ref<pw::Canvas> lossCanvas;
    pw::Ref<pw::Canvas> rewardCanvas;
    pw::Ref<pw::Canvas> market;
    pw::Ref<pw::Dropdown> skinSelect;  // its value is the skin index

private:
    // working
    pw::Ref<pw::Canvas> currentCanvas;  // kept for the scene's layout; nothing switches through it

public:
    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;

    void Click_Play();
    void Click_Revive();
    void Click_Reward();
    void GameMenu();
    void OpenMarketMenu();
    void CloseMarketMenu();
    void Click_Skin1();
    void Click_Spec1();
    void Click_Spec2();
    void Click_Spec3();
    void ChooseWeapon(int32_t startSkinValue);
    void BuyWeapon(int32_t save);

    // Hub handlers, subscribed in the start hook.
    void GameEnded(int32_t a, int32_t b);
    void GameLoss();
    void GameReward();

private:
    void DisableAllCanvases();
    static void Show(const pw::Ref<pw::Canvas>& canvas);
    // The scene's hub, or null after one log line naming the event that could not be raised.
    static EventManager* Hub(const char* eventName);
};

}  // namespace Tarnwick
