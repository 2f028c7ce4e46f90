/*
 * Spins the cutter each frame and switches its models and rings on request. The speed is read from
 * the store at creation and again when MyUiManager sells a speed level; MyUiManager also chooses
 * the stage for GetKnife and GetCircle.
 */
#include "press/Knife.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "state/keys.h"

namespace Tarnwick {

void Knife::Fields(pw::FieldVisitor& v) {
    v("knifeMechanic", knifeMechanic);
    v("knifes", knifes);
    v("circles", circles);
}

void Knife::OnCreate() {
    Instance = this;
    Set_Upgrade_Knif_speed();
}

void Knife::OnUpdate() {
    if (knifeMechanic) CutterAnimation(*knifeMechanic);
}

void Knife::Set_Upgrade_Knif_speed() {
    const int32_t v = pw::Settings::GetInt(keys::UPG_SPEED_SLOT, 0);
    // Level 30 gives 50, the speed from which MyUiManager::OpenPlates lowers Save_Turn; level 35
    // gives 55, so the cap joins without a jump.
    knifeRotationSpeed = v < 36 ? static_cast<float>(v + 20) : 55.0f;
}

void Knife::CutterAnimation(pw::Transform& knife) {
    _knifeRotation += pw::Time::FrameSeconds() * knifeRotationSpeed;
    // The rotation is rebuilt from the accumulated angle, with x and y fixed, instead of being
    // added to the current one.
    knife.SetRotation(pw::Quaternion::Euler(0.0f, -180.0f, _knifeRotation));
}

// The stage comes from the store, so an index past the models leaves the cutter as it is.
void Knife::GetKnife(int32_t index) {
    // The negative test must come first, because a negative index cast to size_t would become a
    // huge number.
    if (index < 0 || static_cast<size_t>(index) >= knifes.size()) {
        pw::Log::Warning(Describe() + ": no cutter model " + std::to_string(index) + " (have " +
                         std::to_string(knifes.size()) + "); model unchanged");
        return;
    }
    // Hiding the whole set first keeps one model visible whichever was shown before; an empty slot
    // at index leaves none.
    for (auto& k : knifes)
        if (k) k->SetActive(false);
    if (knifes[static_cast<size_t>(index)]) knifes[static_cast<size_t>(index)]->SetActive(true);
}

void Knife::GetCircle(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= circles.size()) {
        pw::Log::Warning(Describe() + ": no ring " + std::to_string(index) + " (have " +
                         std::to_string(circles.size()) + "); rings unchanged");
        return;
    }
    // Earlier rings stay on, so a caller that wants several rings asks for each one.
    if (circles[static_cast<size_t>(index)]) circles[static_cast<size_t>(index)]->SetActive(true);
}

}  // namespace Tarnwick
