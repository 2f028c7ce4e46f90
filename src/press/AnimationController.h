// The press speed of the line: every press stroke divides its durations by it, and a leaving
// collection box runs its conveyor at it. 1 is the base speed, 2 halves every stroke.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace Tarnwick {

class AnimationController : public pw::Behaviour {
    PW_COMPONENT_NAMED(AnimationController, "Tarnwick.AnimationController")
public:
    static inline pw::Ref<AnimationController> Instance;

    // editor-set
    // Must be positive: the strokes divide by it.
    float animationSpeed = 1.0f;

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
};

}  // namespace Tarnwick
