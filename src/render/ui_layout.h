// Where the window puts each widget and each label's text: the design screen's widget
// rectangles through the letterbox into window pixels, rich text split into coloured, sized
// runs and lines, shrunk where needed so that no text spills out of its label. Pure layout:
// text widths come from the caller (the window's font), so tests can check the layout without
// drawing anything.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/services/ui.h"
#include "render/letterbox.h"
#include "render/rect.h"

namespace render {

Rect ToWindowRect(const Letterbox& box, const pw::ScreenRect& design);
Rect LetterboxRect(const Letterbox& box);

// One piece of a label's text with one colour and size (design pixels).
struct RichRun {
    std::string text;
    pw::Color color;
    float size = 0;
};
using RichLine = std::vector<RichRun>;
// Splits text at line breaks and at <color=#rrggbb[aa]>, </color>, <size=N>, <size=N%>,
// </size> (bold and italic tags are dropped). A tag's colour keeps the label's alpha times its
// own; an unknown tag is kept as text.
std::vector<RichLine> ParseRichText(std::string_view text, pw::Color base, float baseSize);

// The width in window pixels of plain text drawn `pixelSize` pixels high.
using MeasureText = std::function<float(std::string_view text, float pixelSize)>;

struct PlacedRun {
    std::string text;
    pw::Color color;
    float size = 0;      // window pixels
    float x = 0, y = 0;  // top-left, window pixels
};
struct LabelLayout {
    Rect rect;  // the label's own rectangle
    Rect box;   // what its text covers (empty text: zero size at the centre)
    std::vector<PlacedRun> runs;
};
// The label's text centred in its rectangle; text wider or taller than the rectangle is scaled
// down to fit it.
LabelLayout LayOutLabel(const pw::TextLabel& label, const pw::ScreenRect& design, const Letterbox& box,
                        const MeasureText& measure);

// Text labels on objects of the world (no screen placement), where the main camera shows their
// object: a band of the screen centred there, as wide as the screen, its text's size high.
struct WorldLabel {
    const pw::TextLabel* label;
    pw::ScreenRect rect;
};
std::vector<WorldLabel> WorldLabels();

// A widget belongs to a button that cannot be pressed (itself or the nearest object above it
// with a button, whose interactable flag is off): the window greys it out.
bool LooksDisabled(const pw::Behaviour& widget);

// WCAG contrast ratio of two colours (alpha ignored), 1 to 21.
float ContrastRatio(pw::Color a, pw::Color b);

}  // namespace render
