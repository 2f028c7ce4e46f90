/*
 * Turns a new touch outside the controls into one income payment, a haptic pulse, a particle burst
 * with a popup, and a tap for the speed boost. Each part is optional and checked separately, so a
 * scene without a camera still pays and still counts the tap.
 */
#include "press/UpgradeController.h"

#include "audio/haptic_gate.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "press/MyUiManager.h"

namespace Tarnwick {

void UpgradeController::Fields(pw::FieldVisitor& v) {
    v("earnCanvas", earnCanvas);
    v("touchParticle", touchParticle);
    v("Tap_script", Tap_script);
}

// Only the first finger is looked at: further fingers that begin while it is down do nothing.
void UpgradeController::OnUpdate() {
    if (pw::Input::touchCount() == 0) return;
    touch = pw::Input::GetTouch(0);
    // Only the frame in which the finger lands passes, so holding or dragging it pays once.
    if (touch.phase != pw::TouchPhase::Began || pw::Input::IsPointerOverControl(touch.fingerId)) return;

    if (MyUiManager::instance) MyUiManager::instance->Earn(MyUiManager::instance->incomeCoin);

    haptics::SelectionPulse();

    if (pw::Camera* camera = pw::Camera::main()) {
        const pw::Vector3 point = camera->ScreenToWorldPoint(
            pw::Vector3{touch.position.x, touch.position.y, camera->nearClipPlane});
        if (touchParticle) {
            touchParticle->transform().SetPosition(point);
            touchParticle->Play();
        }
        // The popup copy is scheduled for destruction after 0.8 s, so quick tapping does not pile
        // up copies.
        if (earnCanvas) pw::Destroy(pw::CreateCopy(*earnCanvas, point, pw::Quaternion::identity()), 0.8f);
    }

    if (Tap_script) Tap_script->BT_Tap_To_Speed_Inc();
}

}  // namespace Tarnwick
