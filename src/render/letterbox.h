// The game's design screen (1080 x 1920 pixels, portrait) fitted into a window of any size:
// scaled uniformly to the largest size that fits, centred, the rest of the window left as bars.
// Design coordinates have their origin at the bottom-left and y up (as touches and widget
// rectangles do); window coordinates are pixels from the top-left with y down (as SDL reports
// the mouse); a GL viewport is from the bottom-left of the window.
#pragma once

#include <algorithm>
#include <cmath>

namespace render {

inline constexpr float kDesignWidth = 1080;
inline constexpr float kDesignHeight = 1920;

struct WindowPoint {
    float x = 0, y = 0;
};

struct PixelRect {  // whole pixels from the bottom-left corner of the window, as glViewport takes them
    int x = 0, y = 0, w = 0, h = 0;
};

struct Letterbox {
    float windowWidth = kDesignWidth, windowHeight = kDesignHeight;
    float x = 0, y = 0;                                  // top-left of the design screen, window pixels
    float width = kDesignWidth, height = kDesignHeight;  // its size in window pixels
    float scale = 1;                                     // window pixels per design pixel

    static Letterbox Fit(float windowW, float windowH, float designW = kDesignWidth,
                         float designH = kDesignHeight) {
        Letterbox b;
        b.windowWidth = std::max(windowW, 1.0f);
        b.windowHeight = std::max(windowH, 1.0f);
        b.scale = std::min(b.windowWidth / designW, b.windowHeight / designH);
        b.width = designW * b.scale;
        b.height = designH * b.scale;
        b.x = (b.windowWidth - b.width) * 0.5f;
        b.y = (b.windowHeight - b.height) * 0.5f;
        return b;
    }

    // A design point (origin bottom-left, y up) in window pixels (origin top-left, y down).
    WindowPoint ToWindow(float designX, float designY) const {
        return {x + designX * scale, y + height - designY * scale};
    }
    // A window pixel as a design point; outside the design screen when in a bar.
    WindowPoint ToDesign(float windowX, float windowY) const {
        return {(windowX - x) / scale, (y + height - windowY) / scale};
    }
    bool Contains(float windowX, float windowY) const {
        return windowX >= x && windowX < x + width && windowY >= y && windowY < y + height;
    }
    // The design screen as a GL viewport (whole pixels, inside the window).
    PixelRect GlViewport() const {
        PixelRect v;
        v.x = static_cast<int>(std::lround(x));
        v.w = static_cast<int>(std::lround(width));
        v.h = static_cast<int>(std::lround(height));
        v.y = static_cast<int>(std::lround(windowHeight - y - height));
        return v;
    }
};

}  // namespace render
