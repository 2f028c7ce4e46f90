// Paints the game's on-screen widgets through the painter: the game's pictures (frames in nine
// slices, icons whole), fills, labels in the game's font (rich text, shrink-to-fit, an outline
// over the world, a soft shadow on a panel), a greyed look for controls that cannot be pressed,
// and the answers to the player's touches (price_cues.h, touch_feedback.h, level_up_banner.h,
// dropdown_list.h, control_states.h). Any front end calls Draw between the painter's Begin and
// Render, and hands every tap on the screen to Tap.
#pragma once

#include <string>
#include <vector>

#include "platform/services/ui.h"
#include "render/control_states.h"
#include "render/dropdown_list.h"
#include "render/letterbox.h"
#include "render/level_up_banner.h"
#include "render/painter.h"
#include "render/price_cues.h"
#include "render/touch_feedback.h"
#include "render/touch_sound.h"
#include "render/ui_layout.h"

namespace render {

class WidgetPainter {
public:
    explicit WidgetPainter(Painter& painter) : painter_(painter) {}

    // Every visible widget in canvas order, then the touches' answers and the celebration.
    void Draw(const Letterbox& box, double realSeconds);
    // A tap at design point `design` (window point `at`): an open drop-down list takes it, a
    // drop-down opens its list, anything else goes to the game as Ui::TapAt; a control that
    // takes it without a sound of the game's gets a soft click. True when a control took it
    // (false: the play area's).
    bool Tap(pw::Vector2 design, WindowPoint at, const Letterbox& box, double realSeconds);

    const PriceCues& priceCues() const { return cues_; }
    DropdownList& dropdownList() { return list_; }
    LevelUpBanner& levelUp() { return level_; }
    const TouchFeedback& touches() const { return touch_; }
    const ControlStates& controlStates() const { return controls_; }

    MeasureText Measurer() const;
    // How a label's colours are shown: as they are, greyed (cannot be pressed), as a price not
    // reached, or dimmed (the rest of such a price's button).
    enum class Look { Plain, Greyed, Muted, Dimmed };
    // Draws one label's text laid out in its design rectangle.
    void DrawLabel(const pw::TextLabel& label, const pw::ScreenRect& rect, const Letterbox& box, Look look);

private:
    void DrawPicture(const std::string& name, const Rect& r, std::uint32_t colour, float fill);

    void DrawWidget(const pw::Ui::PlacedWidget& w, const Letterbox& box, double now);

    Painter& painter_;
    PriceCues cues_;
    TouchFeedback touch_;
    LevelUpBanner level_;
    DropdownList list_;
    ControlStates controls_;
    TouchSound sound_;
    std::string scene_;  // the scene the answers belong to
};

// The greyed look of a control that cannot be pressed.
pw::Color Greyed(pw::Color c);

}  // namespace render
