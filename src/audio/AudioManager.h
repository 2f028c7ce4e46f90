// The coin press line's effects player: one source, six clips. It does not look at the sound
// switch; the master volume (0 while sound is off) silences it.
#pragma once

#include "platform/core/component.h"
#include "platform/services/audio.h"

class AudioManager : public pw::Behaviour {
    PW_COMPONENT(AudioManager)
public:
    // editor-set
    pw::Ref<pw::AudioSource> effectSource;
    pw::AudioClip uiEffect;
    pw::AudioClip cutEffect;
    pw::AudioClip moneyFalling;
    pw::AudioClip firstPress;
    pw::AudioClip secondPress;
    pw::AudioClip inTheChest;
    static inline pw::Ref<AudioManager> Instance;

    void Fields(pw::FieldVisitor& v) override;
    void OnCreate() override;

    void UIClip();
    void CutClip();
    void MoneyFallingClip();
    void FirstPressClip();
    void SecondPressClip();
    void InTheChestsClip();

private:
    void PlayClip(const pw::AudioClip& clip);
};
