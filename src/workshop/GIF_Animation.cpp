#include "workshop/GIF_Animation.h"

#include "platform/core/scene_object.h"

void GIF_Animation::Fields(pw::FieldVisitor& v) {
    v("All_Img", All_Img);
}

void GIF_Animation::OnEnable() {
    if (!All_Img.empty()) StartRoutine(GIF_Animation_delay());
}

// Switching only this behaviour off and on again would otherwise leave the old frame timer
// running beside the new one, and the frames would change twice as fast.
void GIF_Animation::OnDisable() {
    StopAllRoutines();
}

pw::Routine GIF_Animation::GIF_Animation_delay() {
    co_await pw::WaitSeconds{0.05f};
    if (All_Img.empty()) co_return;
    if (index < 0 || static_cast<size_t>(index) >= All_Img.size()) index = 0;
    if (auto* picture = GetComponent<pw::RawImage>()) picture->texture = All_Img[static_cast<size_t>(index)];
    if (static_cast<size_t>(index) + 1 < All_Img.size()) {
        ++index;
    } else {
        index = 0;
    }
    StartRoutine(GIF_Animation_delay());
}
