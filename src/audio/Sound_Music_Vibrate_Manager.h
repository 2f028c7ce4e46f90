// The sound and vibration switches: seeded on the first run, shown on two toggle pictures,
// applied to the master volume and the haptics library, flipped by the toggle buttons.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/services/ui.h"

class Sound_Music_Vibrate_Manager : public pw::Behaviour {
    PW_COMPONENT(Sound_Music_Vibrate_Manager)
public:
    // editor-set
    pw::Ref<pw::RawImage> R_sound_Img;
    pw::Ref<pw::RawImage> R_Vibrate_Img;
    pw::TextureName S_ON_Img;
    pw::TextureName S_Off_Img;
    pw::TextureName V_ON_Img;
    pw::TextureName V_Off_Img;

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;

    void CheckSound_Music();
    // Bound to the two toggles, which pass "SOUND" or "VIBRATE".
    void Sound_Music_ON_Off(const std::string& str);
    void Vibrate_Call();
};
