// A touch on the play area: a small payment, a touch effect and popup, and a tap-to-speed tap.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/services/input.h"
#include "platform/services/render.h"
#include "workshop/TAP_TAP_to_speedUP_Manager.h"

namespace Tarnwick {

class UpgradeController : public pw::Behaviour {
    PW_COMPONENT_NAMED(UpgradeController, "Tarnwick.UpgradeController")
public:
    // editor-set
    pw::Ref<pw::SceneObject> earnCanvas;  // template of the touch popup
    pw::Ref<pw::ParticleEffect> touchParticle;

private:
    // working
    pw::Touch touch;

public:
    // editor-set
    pw::Ref<TAP_TAP_to_speedUP_Manager> Tap_script;  // optional: the workshop's tap-to-speed

    void Fields(pw::FieldVisitor& v) override;

    void OnUpdate() override;
};

}  // namespace Tarnwick
