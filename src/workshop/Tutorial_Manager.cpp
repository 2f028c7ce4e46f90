/*
 * Lets the introduction start only while the stored count is zero or less, then runs it as one
 * routine of timed steps that changes the global time scale midway.
 */
#include "workshop/Tutorial_Manager.h"

#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "state/keys.h"
#include "state/saturating.h"

void Tutorial_Manager::Fields(pw::FieldVisitor& v) {
    v("UI_Button_Obj", UI_Button_Obj);
    v("UI_TAP_TAP_Icon", UI_TAP_TAP_Icon);
    v("Tutorial_Zombie_Obj", Tutorial_Zombie_Obj);
    v("LEVEL_Zombie_Obj", LEVEL_Zombie_Obj);
    v("UI_TAP_TAP_Icon_UPG", UI_TAP_TAP_Icon_UPG);
}

void Tutorial_Manager::OnEnable() {
    const int32_t shown = pw::Settings::GetInt(keys::Show_Tutorial_Info);
    if (shown > 0) return;
    pw::Settings::SetInt(keys::Show_Tutorial_Info, saturating::Add(shown, 1));
    if (UI_Button_Obj) UI_Button_Obj->SetActive(false);
    StartRoutine(Wait_For_Show_TAP_TAP());
}

pw::Routine Tutorial_Manager::Wait_For_Show_TAP_TAP() {
    co_await pw::WaitSeconds{3.0f};
    if (UI_TAP_TAP_Icon) UI_TAP_TAP_Icon->SetActive(true);
    co_await pw::WaitSeconds{0.5f};
    pw::Time::SetScale(0.5f);
    co_await pw::WaitSeconds{1.5f};  // 3 s of real time at half speed
    // Sets a plain 1 rather than the earlier scale, so a boost from taps made by now is dropped.
    pw::Time::SetScale(1.0f);
    co_await pw::WaitSeconds{3.0f};
    // Reached after 3 + 0.5 + 1.5 + 3 = 8 s of game time, about 9.5 s of real time if the scale
    // was 1 until the slow motion.
    if (UI_Button_Obj) UI_Button_Obj->SetActive(true);
    co_await pw::WaitSeconds{1.0f};
    if (UI_TAP_TAP_Icon_UPG) UI_TAP_TAP_Icon_UPG->SetActive(true);
}
