/*
 * Publishes itself through `instance` when created and flips the settings dialog between shown and
 * hidden at each button press.
 */
#include "workshop/UI_Manager.h"

#include "platform/services/ui.h"

namespace {
[[maybe_unused]] const bool kButtonMethods =
    pw::ButtonMethods::Register<UI_Manager>("BT_Setting", &UI_Manager::BT_Setting);
}

void UI_Manager::Fields(pw::FieldVisitor& v) {
    v("Setting_Dialog", Setting_Dialog);
    v("Not_EnoughDialog", Not_EnoughDialog);
}

void UI_Manager::OnCreate() {
    // A manager created later replaces this one.
    instance = this;
}

void UI_Manager::BT_Setting() {
    if (!Setting_Dialog) return;
    Setting_Dialog->SetActive(!Setting_Dialog->activeSelf());
}
