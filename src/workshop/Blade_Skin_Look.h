// The tower's blade in the colours of the selected skin: the skin shop sells and selects skins
// ("PLAYER_SELECTED_SKIN"), and this shows the choice on the blade itself, so that a skin bought
// and selected is seen at once and every skin looks like its picture in the shop. Cosmetic only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/services/render.h"

class Blade_Skin_Look final : public pw::Behaviour {
    PW_COMPONENT(Blade_Skin_Look)
public:
    // editor-set
    std::vector<pw::Ref<pw::Shape>> Blade_Parts;  // the shapes that take the skin's colour
    std::vector<pw::Color> Skin_Colors;           // entry n - 1 for skin n

    void Fields(pw::FieldVisitor& v) override;

    void OnUpdate() override;

private:
    // working
    int32_t shownSkin_ = -1;  // the skin the parts show now; -1 before the first frame
};
