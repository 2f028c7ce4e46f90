// The level-up celebration: when the level the screen shows goes up, a banner with the new level
// and its target slides in over the top of the play area, holds, and fades, with confetti falling
// across the screen. It takes no touch, so play goes on under it.
//
// The level is the visible label named "LevelNumber"; its target the part after "/" of the label
// named "LevelTarget" ("0/23": 23).
#pragma once

#include <optional>
#include <string>

#include "render/letterbox.h"
#include "render/painter.h"

namespace render {

class LevelUpBanner {
public:
    static constexpr double kSeconds = 2.6;

    // Reads the screen's level; a rise starts the celebration (call once a frame).
    void Watch(double now);
    void Draw(Painter& painter, const Letterbox& box, double now);
    bool Showing(double now) const { return since_ >= 0 && now - since_ < kSeconds; }
    // Starts it by hand (a test, a screenshot).
    void Celebrate(int level, double now);
    // Forget the level seen (a scene was loaded).
    void Reset();

private:
    std::optional<int> seen_;
    int level_ = 0;
    std::string target_;
    double since_ = -1;
};

}  // namespace render
