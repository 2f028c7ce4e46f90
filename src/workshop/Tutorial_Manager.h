// The one-time introduction of the workshop: the buttons go away, the tap hint appears, a short
// slow-motion moment plays, then the buttons come back with the hint that points at the upgrades.
// The stored count is raised before the sequence plays, so an interrupted introduction is not
// shown again.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

class Tutorial_Manager final : public pw::Behaviour {
    PW_COMPONENT(Tutorial_Manager)
public:
    // editor-set
    pw::Ref<pw::SceneObject> UI_Button_Obj;        // hidden while the introduction runs
    pw::Ref<pw::SceneObject> UI_TAP_TAP_Icon;      // the tap hint
    pw::Ref<pw::SceneObject> Tutorial_Zombie_Obj;  // wired in the scene; the sequence leaves it
    pw::Ref<pw::SceneObject> LEVEL_Zombie_Obj;     // wired in the scene; the sequence leaves it
    pw::Ref<pw::SceneObject> UI_TAP_TAP_Icon_UPG;  // the hint at the upgrade buttons

    void Fields(pw::FieldVisitor& v) override;

    void OnEnable() override;

private:
    pw::Routine Wait_For_Show_TAP_TAP();
};
