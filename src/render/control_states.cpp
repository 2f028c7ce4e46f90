/*
 * Shows the state of the settings and shop buttons, which it recognises by scene object name.
 * Tapped remembers the active tab and the moment of a Buzz tap; PressedIn, Edged and CaptionOf
 * combine that memory with the live sound and vibration state; Draw paints edges and captions over
 * the visible buttons, then the balances. Tapped and Draw must be given times from the same clock,
 * because a caption's age is their difference.
 */
#include "render/control_states.h"

#include <algorithm>

#include "audio/vibration_state_link.h"
#include "platform/services/audio.h"
#include "platform/services/ui.h"
#include "render/price_cues.h"
#include "render/ui_layout.h"
#include "state/game_utility.h"

namespace render {

namespace {

bool Named(const pw::SceneObject* o, std::string_view name) {
    return o && o->name == name;
}

bool IsTab(const pw::SceneObject* o) {
    return Named(o, "AvatarTab") || Named(o, "ItemTab");
}

// A readable amount as the game writes money.
std::string Amount(double v) {
    return Dresk::Helper::GameUtility::FormatFloatToReadableString(static_cast<float>(v));
}

void Caption(Painter& p, const Rect& r, const std::string& text, float size, std::uint32_t colour) {
    const float w = p.Measure(text, size);
    const float x = r.x + (r.width - w) * 0.5f, y = r.y + (r.height - size) * 0.5f;
    const float o = std::max(1.0f, size * 0.06f);
    // Four dark copies, each shifted to one side, form the outline, so the coloured text has to be
    // drawn last.
    for (const auto& [dx, dy] : {std::pair{-o, 0.0f}, {o, 0.0f}, {0.0f, -o}, {0.0f, o}})
        p.Text(text, size, x + dx, y + dy, Rgba(24, 26, 34, 220));
    p.Text(text, size, x, y, colour);
}

}  // namespace

void ControlStates::Reset() {
    activeTab_ = "AvatarTab";
    buzzAt_ = -1;
}

void ControlStates::Tapped(const pw::SceneObject* button, double now) {
    if (IsTab(button)) activeTab_ = button->name;
    if (Named(button, "Buzz")) {
        buzzAt_ = now;
        // Read once at the tap, so the answer stays the same for as long as it shows. An unknown
        // state counts as off.
        buzzOn_ = vibration_link::PanelVibrationState().value_or(false);
    }
}

bool ControlStates::PressedIn(const pw::SceneObject* button) const {
    if (Named(button, "Mute")) return !pw::AudioListener::AnyListening();
    // Here an unknown state counts as on, so the button is not shown pressed in.
    if (Named(button, "BuzzToggle")) return !vibration_link::PanelVibrationState().value_or(true);
    return Edged(button);
}

bool ControlStates::Edged(const pw::SceneObject* button) const {
    return IsTab(button) && button->name == activeTab_;
}

std::string ControlStates::CaptionOf(const pw::SceneObject& button, double now) const {
    if (button.name == "Mute") return pw::AudioListener::AnyListening() ? "Sound on" : "Muted";
    if (button.name == "BuzzToggle") {
        const std::optional<bool> on = vibration_link::PanelVibrationState();
        return on ? (*on ? "Buzz on" : "Buzz off") : std::string();
    }
    // A negative buzzAt_ means there is no tap to answer. After a tap at 10.0 the caption shows
    // until 11.2.
    if (button.name == "Buzz" && buzzAt_ >= 0 && now - buzzAt_ < kBuzzCaptionSeconds)
        return buzzOn_ ? "Bzzz!" : "Buzz is off";
    return {};
}

void ControlStates::Draw(Painter& p, const Letterbox& box, double now) {
    const float s = box.scale;
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
        if (!dynamic_cast<const pw::Button*>(w.widget)) continue;
        const pw::SceneObject& o = w.widget->gameObject();
        if (Edged(&o)) {
            const Rect r = ToWindowRect(box, w.rect);
            p.StrokeRect(r, Rgba(255, 206, 64), std::min(r.width, r.height) * 0.14f, 6 * s);
        }
        const std::string caption = CaptionOf(o, now);
        if (caption.empty()) continue;
        // Under the button, in the gap between the dialog's rows.
        const Rect r = ToWindowRect(box, w.rect);
        const bool effect = o.name == "Buzz";
        Caption(p, {r.x, r.Bottom() + 2 * s, r.width, 36 * s}, caption, 32 * s,
                effect ? Rgba(255, 206, 64) : Rgba(200, 220, 255));
    }
    // The shop's balances, on each side of its title.
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
        const pw::SceneObject& o = w.widget->gameObject();
        // A Title under another parent is passed over, so the balances appear only while the
        // shop's own title is visible.
        if (!Named(&o, "Title") || !Named(o.parent(), "MarketCanvas") ||
            !dynamic_cast<const pw::TextLabel*>(w.widget))
            continue;
        const Rect title = ToWindowRect(box, w.rect);
        const float size = 52 * s, icon = 56 * s;
        struct Side {
            const char* picture;
            double amount;
            float x;
        } sides[] = {{"coin", PriceCues::CoinBalance(), box.x + 30 * s},
                     {"gem", PriceCues::GemBalance(), title.Right() + 20 * s}};
        for (const Side& side : sides) {
            const float y = title.y + (title.height - icon) * 0.5f;
            // Without a picture the amount still goes to the same place, with the icon's space
            // left empty.
            if (const Texture* t = p.Picture(side.picture))
                p.Image(*t, {side.x, y, icon, icon}, 0, 0, 1, 1, Rgba(255, 255, 255));
            const std::string text = Amount(side.amount);
            // The box is exactly as wide as the text, so Caption's centring has no effect sideways
            // and the amount starts right after the icon.
            Caption(p, {side.x + icon + 10 * s, y, p.Measure(text, size), icon}, text, size,
                    Rgba(255, 214, 90));
        }
        break;
    }
}

}  // namespace render
