/*
 * Splits the fade between a routine, which handles timing and the material swap, and the frame
 * update, which blends and applies the colour while IS_CALL_START is set.
 */
#include "workshop/ColorChange.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"

void ColorChange::Fields(pw::FieldVisitor& v) {
    v("delay_Time", delay_Time);
    v("duration", duration);
    v("color1", color1);
    v("color2", color2);
    v("New_fade_Mat", New_fade_Mat);
}

void ColorChange::OnStart() {
    meshRenderer = GetComponent<pw::SkinnedMesh>();
    StartRoutine(Fade());
}

pw::Routine ColorChange::Fade() {
    co_await pw::WaitSeconds{delay_Time};
    // The swap comes before IS_CALL_START is set, so the first blended frame already colours the
    // new material. Only the first slot is replaced; without a fade material the model's own
    // materials are coloured.
    if (!Onetime && New_fade_Mat && meshRenderer) {
        std::vector<pw::Material*> list = meshRenderer->materials();
        if (list.empty()) {
            list.push_back(New_fade_Mat.Get());
        } else {
            list[0] = New_fade_Mat.Get();
        }
        meshRenderer->SetMaterials(list);
        mats.assign(list.begin(), list.end());
        Onetime = true;
    }
    IS_CALL_START = true;
    co_await pw::WaitSeconds{kFadeSeconds};
    IS_CALL_START = false;
}

void ColorChange::OnUpdate() {
    if (!IS_CALL_START) return;
    // The colour uses the progress from before this frame's step, so the first frame shows color1
    // exactly. With a duration of 3, t reaches about 0.5 when the 1.5 s end, halfway between the
    // colours.
    const float k = pw::math::Clamp01(t);
    color = {color1.r + (color2.r - color1.r) * k, color1.g + (color2.g - color1.g) * k,
             color1.b + (color2.b - color1.b) * k, color1.a + (color2.a - color1.a) * k};
    // A zero duration means "at once"; dividing would give no progress at all when the frame
    // time is 0 as well.
    if (duration > 0) {
        t += pw::Time::FrameSeconds() / duration;
    } else {
        t = 1;
    }
    if (!meshRenderer) return;
    for (pw::Material* m : meshRenderer->materials()) m->color = color;
}
