// A rectangle in window pixels (origin top-left, y down), as the widgets are painted.
#pragma once

namespace render {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Contains(float px, float py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    // Within `outer`, allowing for half a pixel of rounding.
    bool Inside(const Rect& outer) const {
        constexpr float kSlack = 0.5f;
        return x >= outer.x - kSlack && y >= outer.y - kSlack && Right() <= outer.Right() + kSlack &&
               Bottom() <= outer.Bottom() + kSlack;
    }
    bool Overlaps(const Rect& o) const {
        constexpr float kSlack = 0.5f;
        return x < o.Right() - kSlack && o.x < Right() - kSlack && y < o.Bottom() - kSlack &&
               o.y < Bottom() - kSlack;
    }
};

}  // namespace render
