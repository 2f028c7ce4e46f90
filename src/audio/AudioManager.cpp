/*
 * Plays the game's one-shot sounds through a single shared audio source: each public clip method
 * hands its own clip to PlayClip, and the same methods are registered by name for buttons.
 */
#include "audio/AudioManager.h"

#include "platform/services/ui.h"

void AudioManager::Fields(pw::FieldVisitor& v) {
    v("effectSource", effectSource);
    v("uiEffect", uiEffect);
    v("cutEffect", cutEffect);
    v("moneyFalling", moneyFalling);
    v("firstPress", firstPress);
    v("secondPress", secondPress);
    v("inTheChest", inTheChest);
}

void AudioManager::OnCreate() {
    // The manager created last wins, as each one overwrites Instance.
    Instance = this;
}

void AudioManager::PlayClip(const pw::AudioClip& clip) {
    // The clip is assigned before Play so that the source starts the new one; all six sounds share
    // this source, so each call replaces its previous clip.
    effectSource->clip = clip;
    effectSource->Play();
}

void AudioManager::UIClip() {
    PlayClip(uiEffect);
}
void AudioManager::CutClip() {
    PlayClip(cutEffect);
}
void AudioManager::MoneyFallingClip() {
    PlayClip(moneyFalling);
}
void AudioManager::FirstPressClip() {
    PlayClip(firstPress);
}
void AudioManager::SecondPressClip() {
    PlayClip(secondPress);
}
void AudioManager::InTheChestsClip() {
    PlayClip(inTheChest);
}

namespace {
// Runs during static initialization; && stops at the first Register that returns false, leaving
// the later names unregistered.
const bool kButtons =
    pw::ButtonMethods::Register<AudioManager>("UIClip", &AudioManager::UIClip) &&
    pw::ButtonMethods::Register<AudioManager>("CutClip", &AudioManager::CutClip) &&
    pw::ButtonMethods::Register<AudioManager>("MoneyFallingClip", &AudioManager::MoneyFallingClip) &&
    pw::ButtonMethods::Register<AudioManager>("FirstPressClip", &AudioManager::FirstPressClip) &&
    pw::ButtonMethods::Register<AudioManager>("SecondPressClip", &AudioManager::SecondPressClip) &&
    pw::ButtonMethods::Register<AudioManager>("InTheChestsClip", &AudioManager::InTheChestsClip);
}  // namespace
