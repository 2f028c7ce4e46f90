// Holds the settings dialog and the coin press line's not-enough-money dialog; the press panel
// reaches the latter through `instance`.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

class UI_Manager final : public pw::Behaviour {
    PW_COMPONENT(UI_Manager)
public:
    static inline pw::Ref<UI_Manager> instance;
    // editor-set
    pw::Ref<pw::SceneObject> Setting_Dialog;
    pw::Ref<pw::SceneObject> Not_EnoughDialog;

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;

    void BT_Setting();
};
