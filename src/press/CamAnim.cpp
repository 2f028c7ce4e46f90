/*
 * Publishes the rig through Instance and, on request, starts a move and a turn together, the turn
 * ending 0.2 seconds sooner.
 */
#include "press/CamAnim.h"

#include "platform/core/transform.h"
#include "platform/services/tween.h"

namespace Tarnwick {

void CamAnim::OnCreate() {
    Instance = this;
}

void CamAnim::CamAnimation() {
    _targetPoint = pw::Vector3{0.65f, 2.1f, -10.8f};
    pw::Tweens::Move(transform(), _targetPoint, 1.2f);
    pw::Tweens::Rotate(transform(), pw::Vector3{27.64137f, -7.0f, 2.001195f}, 1.0f);
}

}  // namespace Tarnwick
