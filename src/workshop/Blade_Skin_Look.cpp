#include "workshop/Blade_Skin_Look.h"

#include "platform/host/settings.h"
#include "state/keys.h"

void Blade_Skin_Look::Fields(pw::FieldVisitor& v) {
    v("Blade_Parts", Blade_Parts, pw::MaxItems(64));
    v("Skin_Colors", Skin_Colors, pw::MaxItems(64));
}

// The stored selection is read every frame (an in-memory read); the parts change only when it
// does. A skin without a colour (the shop never opened, or a stored number out of range) leaves
// the blade as it is.
void Blade_Skin_Look::OnUpdate() {
    const int32_t skin = pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN);
    if (skin == shownSkin_) return;
    shownSkin_ = skin;
    if (skin < 1 || static_cast<size_t>(skin) > Skin_Colors.size()) return;
    const pw::Color colour = Skin_Colors[static_cast<size_t>(skin) - 1];
    for (auto& part : Blade_Parts)
        if (part) part->color = colour;
}
