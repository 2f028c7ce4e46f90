/*
 * Publishes the press speed through the shared Instance as soon as the component is created.
 */
#include "press/AnimationController.h"

namespace Tarnwick {

void AnimationController::Fields(pw::FieldVisitor& v) { v("animationSpeed", animationSpeed); }

void AnimationController::OnCreate() { Instance = this; }

}  // namespace Tarnwick
