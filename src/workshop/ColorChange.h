// Fades a skinned model from `color1` to `color2` (opaque to transparent white by default): after
// `delay_Time` it swaps in a material that can be transparent and runs the fade for 1.5 s of game
// time. A `duration` above 1.5 stops the fade part-way, at the colour reached.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/services/render.h"

class ColorChange final : public pw::Behaviour {
    PW_COMPONENT(ColorChange)
public:
    // editor-set
    float delay_Time = 0;  // seconds of game time before the fade starts
    float duration = 0;    // seconds of game time a full fade would take
    // working
    float t = 0;  // fade progress
    // editor-set
    pw::Color color1 = {1, 1, 1, 1};
    pw::Color color2 = {1, 1, 1, 0};
    // working
    pw::Ref<pw::SkinnedMesh> meshRenderer;  // taken at start
    pw::Color color;                        // applied in the current frame
    // editor-set
    pw::Ref<pw::Material> New_fade_Mat;  // swapped in as the first material when the fade starts
    // working
    bool Onetime = false;  // the swap is done
    std::vector<pw::Ref<pw::Material>> mats;
    bool IS_CALL_START = false;  // the fade is running

    static constexpr float kFadeSeconds = 1.5f;

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;
    void OnUpdate() override;

    pw::Routine Fade();
};
