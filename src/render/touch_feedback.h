// Every touch answered on screen: a ring where the finger lands, a press-down of the control it
// pressed, a shake and a red flash of a control whose price the money does not reach, and for a
// purchase a burst from the button and the price rising from it as "-price". Drawing only: the
// taps themselves go to the game as before.
#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "render/price_cues.h"

namespace render {

class TouchFeedback {
public:
    static constexpr double kRingSeconds = 0.45, kPressSeconds = 0.2, kRefusedSeconds = 0.45;
    static constexpr double kBurstSeconds = 0.7, kPopupSeconds = 1.1;

    // A tap at window point `at`; `button` the button object it went to (null: the play area or
    // another control). `cues` as of the frame the player saw.
    void Tapped(WindowPoint at, const pw::SceneObject* button, const PriceCues& cues, const Letterbox& box,
                double now);
    // Looks whether a tapped button's purchase went through (the money on screen went down, or its
    // price moved on or went away) and starts its burst; call once a frame after PriceCues::Update.
    void Watch(const PriceCues& cues, const Letterbox& box, double now);

    // The press-down and shake of the widgets under `button` now, as a painter transform.
    struct Motion {
        float scale = 1, dx = 0, dy = 0;
        float flash = 0;  // 0..1 of the not-enough flash
        bool any() const { return scale != 1 || dx != 0 || dy != 0 || flash > 0; }
    };
    Motion MotionOf(const pw::SceneObject* button, double now) const;

    // The rings, bursts and popups over everything of the screen.
    void Draw(Painter& painter, const Letterbox& box, double now);

    bool Busy(double now) const;  // something is still moving

private:
    struct Ring {
        WindowPoint at;
        double since;
    };
    struct Press {
        pw::Ref<pw::SceneObject> button;
        double since;
        bool refused;
    };
    struct Pending {
        pw::Ref<pw::SceneObject> button;
        std::string priceText;
        double price = 0, money = 0;
        bool moneyKnown = false;
        int framesLeft = 0;
    };
    struct Burst {
        WindowPoint at;
        std::string text;  // "-$300"
        float scale;       // the letterbox's, when it started
        double since;
    };
    std::vector<Ring> rings_;
    std::vector<Press> presses_;
    std::vector<Pending> pending_;
    std::vector<Burst> bursts_;
};

}  // namespace render
