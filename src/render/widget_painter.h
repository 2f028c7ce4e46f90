// Paints the game's on-screen widgets through the painter: the game's pictures (frames in nine
// slices, icons whole), fills, labels in the game's font (rich text, shrink-to-fit, an outline
// over the world, a soft shadow on a panel), a greyed look for controls that cannot be pressed,
// and a short ring where a tap touched the play area. Any front end calls it between the
// painter's Begin and Render.
#pragma once

#include <string>
#include <vector>

#include "platform/services/ui.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "render/ui_layout.h"

namespace render {

class WidgetPainter {
public:
    explicit WidgetPainter(Painter& painter) : painter_(painter) {}

    // Every visible widget in canvas order, then the tap marks.
    void Draw(const Letterbox& box, double realSeconds);
    void AddTapMark(WindowPoint at, double realSeconds);

    MeasureText Measurer() const;
    // Draws one label's text laid out in its design rectangle.
    void DrawLabel(const pw::TextLabel& label, const pw::ScreenRect& rect, const Letterbox& box,
                   bool disabled);

private:
    void DrawPicture(const std::string& name, const Rect& r, std::uint32_t colour, float fill);

    Painter& painter_;
    struct TapMark {
        WindowPoint at;
        double since;
    };
    std::vector<TapMark> taps_;
};

// The greyed look of a control that cannot be pressed.
pw::Color Greyed(pw::Color c);

}  // namespace render
