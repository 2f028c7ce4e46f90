// What the settings and shop controls show of their state: MUTE pressed in and "Muted" under it
// while the sound is off; BUZZ ON/OFF with "Buzz on" or "Buzz off"; BUZZ answering a tap with
// "Bzzz!" or, while buzzing is off, "Buzz is off"; the shop's active tab pressed in with a gold
// edge; and the shop's coin and gem balances beside its title.
#pragma once

#include <string>

#include "platform/core/scene_object.h"
#include "render/letterbox.h"
#include "render/painter.h"

namespace render {

class ControlStates {
public:
    // A tap went to `button` (null: to no button).
    void Tapped(const pw::SceneObject* button, double now);
    // The button looks pressed in (its state is on: muted, buzz off, the shop's active tab).
    bool PressedIn(const pw::SceneObject* button) const;
    bool Edged(const pw::SceneObject* button) const;  // the shop's active tab
    // The captions and the shop's balances (after the widgets).
    void Draw(Painter& painter, const Letterbox& box, double now);
    // The caption shown under a control now ("Muted", "Buzz off", ...), empty when none.
    std::string CaptionOf(const pw::SceneObject& button, double now) const;
    void Reset();

    static constexpr double kBuzzCaptionSeconds = 1.2;

private:
    std::string activeTab_ = "AvatarTab";  // the shop opens on its avatars
    double buzzAt_ = -1;
    bool buzzOn_ = false;  // the buzz was on when BUZZ was tapped
};

}  // namespace render
