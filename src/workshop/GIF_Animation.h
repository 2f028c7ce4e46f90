// Plays a list of pictures on this object's raw image, twenty frames per second of game time.
// The frame counter survives switching the object off and on, so the animation goes on where
// it stopped.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/services/ui.h"

class GIF_Animation final : public pw::Behaviour {
    PW_COMPONENT(GIF_Animation)
public:
    // editor-set
    std::vector<pw::TextureName> All_Img;  // the frames
    // working
    int32_t index = 0;  // the next frame to show

    void Fields(pw::FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    pw::Routine GIF_Animation_delay();
};
