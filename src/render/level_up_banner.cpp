/*
 * Finds rises in the level shown on screen and draws a short celebration over the game. Watch
 * reads the labels once a frame and, on a rise, has Celebrate record the level, the target and the
 * start time. Draw keeps no animation state: it works everything out from the time since that
 * start, so the same moment gives the same picture. Times passed to the methods must come from one
 * clock, in seconds.
 */
#include "render/level_up_banner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/services/ui.h"
#include "state/readable_amount.h"

namespace render {

namespace {

// The first visible label of that name, or nullptr when none is on screen.
const pw::TextLabel* LabelNamed(std::string_view name) {
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets())
        if (auto* label = dynamic_cast<const pw::TextLabel*>(w.widget);
            label && label->gameObject().name == name)
            return label;
    return nullptr;
}

// "0/23" gives "23". Without the label or a slash the result is empty, and Draw leaves the target
// line out.
std::string TargetShown() {
    const pw::TextLabel* t = LabelNamed("LevelTarget");
    if (!t) return {};
    const std::string text = pw::Ui::PlainText(t->text);
    const size_t slash = text.find('/');
    return slash == std::string::npos ? std::string() : text.substr(slash + 1);
}

// A small hash, for confetti that looks scattered but is the same every run.
float Scatter(int i, int salt) {
    // Unsigned arithmetic wraps, as the mixing needs. The result runs from 0 to 0.9999, and each
    // salt gives a piece another independent-looking value.
    unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h % 10000u) / 10000.0f;
}

}  // namespace

void LevelUpBanner::Reset() {
    // With no level remembered, the next Watch only records what it reads, so a newly loaded scene
    // does not celebrate its starting level.
    seen_.reset();
    since_ = -1;
}

void LevelUpBanner::Celebrate(int level, double now) {
    level_ = level;
    target_ = TargetShown();
    since_ = now;
}

void LevelUpBanner::Watch(double now) {
    const pw::TextLabel* label = LabelNamed("LevelNumber");
    if (!label) return;
    const std::optional<double> shown = readable::ReadAmount(pw::Ui::PlainText(label->text));
    if (!shown) return;
    const int level = static_cast<int>(*shown);
    // The first reading starts nothing, a drop is just recorded, and a jump from 3 to 5 celebrates
    // once, with 5.
    if (seen_ && level > *seen_) Celebrate(level, now);
    seen_ = level;
    // The target may be written a frame after the level.
    if (Showing(now)) target_ = TargetShown();
}

void LevelUpBanner::Draw(Painter& p, const Letterbox& box, double now) {
    if (!Showing(now)) return;
    const float t = static_cast<float>(now - since_);
    const float k = t / static_cast<float>(kSeconds);
    const float s = box.scale;
    // Confetti: pieces of the game's colours falling and swaying over the whole screen.
    static constexpr std::uint32_t kColours[] = {Rgba(255, 206, 64), Rgba(88, 190, 255), Rgba(255, 96, 120),
                                                 Rgba(120, 220, 110), Rgba(255, 255, 255)};
    // Full strength for the first 80 percent (2.08 s), then linear down to nothing at 2.6 s.
    const float fade = k < 0.8f ? 1 : (1 - k) / 0.2f;
    for (int i = 0; i < 60; ++i) {
        const float x0 = Scatter(i, 1) * box.width;
        const float speed = (380 + 420 * Scatter(i, 2)) * s;
        // Pieces start up to 700 design pixels above the screen, so they arrive spread out in
        // time.
        const float start = -Scatter(i, 3) * 700 * s;
        const float y = box.y + start + speed * t;
        if (y < box.y - 40 * s || y > box.y + box.height) continue;
        const float sway = std::sin(t * (3 + 3 * Scatter(i, 4)) + 6.28f * Scatter(i, 5)) * 40 * s;
        const float w = (14 + 12 * Scatter(i, 6)) * s;
        // A piece turning in the air: its width swings between edge-on and flat.
        const float turn = std::abs(std::cos(t * (4 + 4 * Scatter(i, 7)) + 3.0f * Scatter(i, 8)));
        p.FillRect({box.x + x0 + sway - w * turn * 0.5f, y, std::max(2 * s, w * turn), w * 0.6f},
                   Faded(kColours[i % 5], fade), 2 * s);
    }
    // The banner: in from above in the first 0.3 s, out the same way in the last 0.4 s.
    const float in = std::min(1.0f, t / 0.3f),
                out = std::clamp((static_cast<float>(kSeconds) - t) / 0.4f, 0.0f, 1.0f);
    const float shown = std::min(in, out);
    // Fast at first, then slowing: at shown 0.5 ease is 0.75, which puts the band 65 design pixels
    // above its resting place.
    const float ease = 1 - (1 - shown) * (1 - shown);
    const Rect band{box.x + 90 * s, box.y + (560 - 260 * (1 - ease)) * s, 900 * s, 250 * s};
    const float alpha = shown;
    p.FillRect({band.x, band.y + 10 * s, band.width, band.height}, Faded(Rgba(0, 0, 0, 90), alpha), 40 * s);
    p.FillRect(band, Faded(Rgba(255, 178, 36, 245), alpha), 40 * s);
    p.StrokeRect(band, Faded(Rgba(255, 244, 200, 255), alpha), 40 * s, 6 * s);
    const std::string title = "LEVEL " + std::to_string(level_) + "!";
    // Starts 12 percent larger and settles within 0.45 s. The width is measured at the current
    // size, so the title stays centred as it shrinks.
    const float big = 104 * s * (1 + 0.12f * std::max(0.0f, 1 - t / 0.45f));
    const float tw = p.Measure(title, big);
    // The dark copy goes first, 5 design pixels lower, to lie under the white one as a shadow.
    p.Text(title, big, band.x + (band.width - tw) * 0.5f, band.y + 30 * s + 5 * s,
           Faded(Rgba(140, 60, 0, 120), alpha));
    p.Text(title, big, band.x + (band.width - tw) * 0.5f, band.y + 30 * s, Faded(Rgba(255, 255, 255), alpha));
    if (!target_.empty()) {
        const std::string line = "Next target: " + target_ + " tires";
        const float small = 50 * s;
        const float lw = p.Measure(line, small);
        p.Text(line, small, band.x + (band.width - lw) * 0.5f, band.y + 160 * s,
               Faded(Rgba(92, 40, 0), alpha));
    }
}

}  // namespace render
