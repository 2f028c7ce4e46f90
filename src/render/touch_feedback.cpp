/*
 * Turns taps into short timed effects and draws them. A tap adds a ring and, on a button, a press;
 * if that button is not muted and shows a price, it also adds a pending purchase. Watch compares
 * pending purchases with the price and money now on screen and turns a change into a burst.
 * Effects store their start time and their shape is worked out from the `now` passed in, so the
 * calls must share one clock. Draw drops finished rings, presses and bursts, while Watch drops
 * pending purchases.
 */
#include "render/touch_feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/services/ui.h"
#include "render/ui_layout.h"
#include "state/readable_amount.h"

namespace render {

namespace {

constexpr float kPi = 3.14159265f;

// Empty for a null object or one without a screen placement, so a purchase on such a button ends
// with no burst.
std::optional<Rect> WindowRectOf(const pw::SceneObject* o, const Letterbox& box) {
    const auto* place = o ? o->GetComponent<pw::RectPlacement>() : nullptr;
    if (!place) return std::nullopt;
    return ToWindowRect(box, place->ScreenRectangle());
}

std::optional<double> Amount(const pw::TextLabel* label) {
    if (!label) return std::nullopt;
    return readable::ReadAmount(pw::Ui::PlainText(label->text));
}

// Text with a dark outline, readable over anything.
void OutlinedText(Painter& p, std::string_view text, float size, float x, float y, std::uint32_t colour) {
    const float o = std::max(1.0f, size * 0.06f);
    // The edge's alpha follows the text's, so a fading popup takes its outline along: opaque text
    // gives 255 * 220 / 255 = 220.
    const std::uint32_t edge = Rgba(24, 26, 34, static_cast<int>((colour >> 24) * 220 / 255));
    for (const auto& [dx, dy] : {std::pair{-o, 0.0f}, {o, 0.0f}, {0.0f, -o}, {0.0f, o}})
        p.Text(text, size, x + dx, y + dy, edge);
    p.Text(text, size, x, y, colour);
}

}  // namespace

void TouchFeedback::Tapped(WindowPoint at, const pw::SceneObject* button, const PriceCues& cues,
                           const Letterbox& box, double now) {
    (void)box;
    rings_.push_back({at, now});
    if (!button) return;
    // Decided once, from the prices the player saw; money that changes later does not alter a
    // press already running.
    const bool refused = cues.MutedButton(button);
    presses_.push_back({pw::Ref<pw::SceneObject>(const_cast<pw::SceneObject*>(button)), now, refused});
    if (refused) return;
    // A button with a price: a purchase shows in the next frames, on the screen.
    if (const pw::TextLabel* price = cues.PriceOf(*button)) {
        Pending p;
        p.button = pw::Ref<pw::SceneObject>(const_cast<pw::SceneObject*>(button));
        // Kept as text for two uses: to notice that the label changed, and to write the popup when
        // the label may already show the next price.
        p.priceText = pw::Ui::PlainText(price->text);
        p.price = Amount(price).value_or(0);
        if (const std::optional<double> money = cues.MoneyFor(*price)) {
            p.money = *money;
            p.moneyKnown = true;
        }
        // Watch counts down before it looks, so the purchase has four calls to show itself; the
        // call that reaches 0 still checks.
        p.framesLeft = 4;
        pending_.push_back(std::move(p));
    }
}

void TouchFeedback::Watch(const PriceCues& cues, const Letterbox& box, double now) {
    for (Pending& p : pending_) {
        --p.framesLeft;
        if (!p.button) {
            p.framesLeft = 0;
            continue;
        }
        const pw::TextLabel* price = cues.PriceOf(*p.button);
        // (A shop slot's price goes away once it is bought.)
        const std::optional<double> money = price ? cues.MoneyFor(*price) : std::nullopt;
        const bool moneyDown = p.moneyKnown && money && *money < p.money;
        // Either sign is enough: money falling from 500 to 200, or a price going from "$300" to
        // "$450" even when the money could not be read.
        const bool priceMoved = price == nullptr || pw::Ui::PlainText(price->text) != p.priceText;
        if (!moneyDown && !priceMoved) continue;
        if (const std::optional<Rect> r = WindowRectOf(p.button.Get(), box))
            bursts_.push_back(
                {{r->x + r->width * 0.5f, r->y + r->height * 0.35f}, "-" + p.priceText, box.scale, now});
        p.framesLeft = 0;
    }
    std::erase_if(pending_, [](const Pending& p) { return p.framesLeft <= 0; });
}

TouchFeedback::Motion TouchFeedback::MotionOf(const pw::SceneObject* button, double now) const {
    Motion m;
    if (!button) return m;
    // Presses stand in the order of the taps, so where two on one button overlap the later one's
    // values win.
    for (const Press& p : presses_) {
        if (p.button.Get() != button) continue;
        const double t = now - p.since;
        if (t < 0) continue;
        // Half a sine wave: full size at both ends and 0.92 in the middle, at 0.1 s.
        if (t < kPressSeconds) m.scale = 1 - 0.08f * std::sin(kPi * static_cast<float>(t / kPressSeconds));
        if (p.refused && t < kRefusedSeconds) {
            const float k = static_cast<float>(t / kRefusedSeconds);
            // Four full swings that die away to nothing: the first peak, at k = 1/16, reaches
            // about 0.94.
            m.dx = std::sin(k * 2 * kPi * 4) * (1 - k);  // in units of the shake's reach
            m.flash = 1 - k;
        }
    }
    return m;
}

bool TouchFeedback::Busy(double now) const {
    // A pending purchase counts as movement because Watch must still be called to settle it.
    return !rings_.empty() || !bursts_.empty() || !pending_.empty() ||
           std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) {
               return now - p.since < std::max(kPressSeconds, kRefusedSeconds);
           });
}

void TouchFeedback::Draw(Painter& p, const Letterbox& box, double now) {
    // Finished effects go first, so the fractions below do not pass 1 and the fades do not turn
    // negative.
    std::erase_if(rings_, [&](const Ring& r) { return now - r.since > kRingSeconds; });
    std::erase_if(presses_,
                  [&](const Press& r) { return now - r.since > std::max(kPressSeconds, kRefusedSeconds); });
    std::erase_if(bursts_, [&](const Burst& b) { return now - b.since > kPopupSeconds; });
    const float s = box.scale;
    // Rings: a white ring that widens and fades, a warm dot inside it.
    for (const Ring& r : rings_) {
        const float k = static_cast<float>((now - r.since) / kRingSeconds);
        const float radius = (34 + 70 * k) * s;
        const int alpha = static_cast<int>(230 * (1 - k) * (1 - k));
        p.StrokeCircle(r.at.x, r.at.y, radius, Rgba(255, 255, 255, alpha),
                       std::max(2.0f, 10 * s * (1 - 0.5f * k)));
        p.FillCircle(r.at.x, r.at.y, (26 - 10 * k) * s, Rgba(255, 236, 150, alpha / 2));
    }
    // Bursts: gold and white sparks flying out and falling, and the price going up as "-price".
    for (const Burst& b : bursts_) {
        const double t = now - b.since;
        // The burst's position is in window pixels of the moment it started, so it keeps that
        // moment's scale too.
        const float bs = b.scale;
        if (t < kBurstSeconds) {
            const float k = static_cast<float>(t / kBurstSeconds);
            constexpr int kSparks = 16;
            for (int i = 0; i < kSparks; ++i) {
                // Odd sparks are turned half a step further, so the gaps alternate between 33.75
                // and 11.25 degrees and the burst looks less regular.
                const float angle =
                    2 * kPi * (static_cast<float>(i) + 0.5f * static_cast<float>(i % 2)) / kSparks;
                const float speed = (260 + 90 * static_cast<float>(i % 3)) * bs;
                const float tt = static_cast<float>(t);
                const float x = b.at.x + std::cos(angle) * speed * tt;
                // Window y grows downwards, so the squared term pulls the sparks down.
                const float y = b.at.y + std::sin(angle) * speed * tt + 900 * bs * tt * tt;
                const std::uint32_t c = i % 3 == 0 ? Rgba(255, 255, 255) : Rgba(255, 206, 64);
                p.FillCircle(x, y, (14 - 8 * k) * bs, Faded(c, 1 - k));
            }
            p.StrokeCircle(b.at.x, b.at.y, (40 + 160 * k) * bs,
                           Rgba(255, 220, 110, static_cast<int>(200 * (1 - k))),
                           std::max(2.0f, 12 * bs * (1 - k)));
        }
        const float k = static_cast<float>(t / kPopupSeconds);
        const float size = 64 * bs;
        const float w = p.Measure(b.text, size);
        // Opaque for the first 70% (0.77 s), then a straight fade to nothing at 1.1 s.
        const float alpha = k < 0.7f ? 1 : (1 - k) / 0.3f;
        // The popup starts above the button's middle, clear of its caption, and rises.
        OutlinedText(p, b.text, size, b.at.x - w * 0.5f,
                     b.at.y - size * 1.6f - 150 * bs * (1 - (1 - k) * (1 - k)),
                     Faded(Rgba(255, 112, 92), alpha));
    }
}

}  // namespace render
