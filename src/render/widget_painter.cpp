/*
 * Draws the screen's widgets and the answers to touches, and routes taps. Each frame Draw
 * refreshes the price cues, lets the watchers compare against them, then paints from back to
 * front: world labels, widgets, the open dropdown list, and the touch effects. DrawWidget picks
 * colours from the state of the button a widget belongs to and moves the widget with that button.
 * Tap records the touch before the game acts on it, because the effects need the price and money
 * as they stood; the frames after it show the outcome.
 */
#include "render/widget_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/services/audio.h"

namespace render {
namespace {

// Pictures drawn as frames that stretch without stretching their corners (nine slices): the
// size of a corner as a fraction of the picture's shorter side. Every other picture is an
// icon, drawn whole and centred with its own proportions.
struct Sliced {
    const char* name;
    float corner;
};
constexpr Sliced kSliced[] = {
    {"button", 0.22f},   {"panel", 0.2f},      {"glow", 0.26f},     {"bar_frame", 0.5f},
    {"bar_level", 0.5f}, {"bar_health", 0.5f}, {"bar_boost", 0.5f},
};

// Null means the picture is not in the table and is to be drawn whole with its own proportions.
const Sliced* SlicedPicture(std::string_view name) {
    for (const Sliced& s : kSliced) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// A bar's fill sits in a frame of its own.
bool IsBar(std::string_view sprite) {
    return sprite.substr(0, 4) == "bar_" && sprite != "bar_frame";
}

constexpr float kMaxRounding = 28;  // design pixels: big panels get corners like small ones

float Rounding(const Rect& r, float scale) {
    // The design screen is 1080 x 1920; the one pixel of slack lets a backdrop still count as full
    // after scaling to the window.
    if (r.width >= 1080 * scale - 1 && r.height >= 1920 * scale - 1) return 0;  // a full-screen backdrop
    // 14% of the shorter side up to the cap: at scale 1 a 100 x 300 panel gets 14, while a 400 x
    // 400 one would get 56 and is held to 28.
    return std::min(std::min(r.width, r.height) * 0.14f, kMaxRounding * scale);
}

std::uint32_t Packed(pw::Color c) {
    return RgbaOf(c.r, c.g, c.b, c.a);
}

// A label with a visible picture or panel of its own or of an object above it.
bool OnBackdrop(const pw::TextLabel& label) {
    // The search starts at the label's own object. A picture less than half opaque does not count,
    // as the world still shows through it and the text needs its full outline.
    for (const pw::SceneObject* o = &label.gameObject(); o != nullptr; o = o->parent()) {
        if (const auto* image = o->GetComponent<pw::Image>();
            image && image->enabled() && image->color.a >= 0.5f)
            return true;
        if (const auto* raw = o->GetComponent<pw::RawImage>(); raw && raw->enabled() && raw->color.a >= 0.5f)
            return true;
    }
    return false;
}

}  // namespace

pw::Color Greyed(pw::Color c) {
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    // Brightness is squeezed into 0.25 to 0.75, so black turns dark grey and white light grey: a
    // greyed widget is neither fully dark nor bright.
    const float g = 0.25f + 0.5f * l;
    return {g, g, g, c.a * 0.92f};
}

MeasureText WidgetPainter::Measurer() const {
    // The returned function holds a plain pointer to the painter, so it must not outlive it.
    const Painter* p = &painter_;
    return [p](std::string_view text, float px) { return p->Measure(text, px); };
}

void WidgetPainter::DrawPicture(const std::string& name, const Rect& r, std::uint32_t colour, float fill) {
    const Texture* t = painter_.Picture(name);
    if (t == nullptr || r.width <= 0 || r.height <= 0) return;
    // The fill narrows the clip and not the rectangle, so a half-full bar is cut off at its middle
    // instead of being squeezed with its corners.
    painter_.PushClip({r.x, r.y, r.width * fill, r.height});
    if (const Sliced* s = SlicedPicture(name)) {
        painter_.NineSlice(*t, r, s->corner, colour);
    } else {
        // Fits the picture inside the rectangle: one of 200 x 100 in a 100 x 100 space becomes 100
        // x 50, placed 25 down. If the height overflows, the width is derived from the height
        // instead.
        const float aspect = static_cast<float>(t->width) / static_cast<float>(t->height);
        float w = r.width, h = r.width / aspect;
        if (h > r.height) {
            h = r.height;
            w = h * aspect;
        }
        painter_.Image(*t, {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h}, 0, 0, 1, 1,
                       colour);
    }
    painter_.PopClip();
}

void WidgetPainter::DrawLabel(const pw::TextLabel& label, const pw::ScreenRect& rect, const Letterbox& box,
                              Look look) {
    const LabelLayout layout = LayOutLabel(label, rect, box, Measurer());
    const bool outlined = !OnBackdrop(label);
    for (const PlacedRun& run : layout.runs) {
        pw::Color c = run.color;
        if (look == Look::Greyed) c = Greyed(c);
        if (look == Look::Muted) c = MutedPrice(c);
        if (look == Look::Dimmed) c.a *= 0.8f;
        // Skips the outline and shadow too, so a fully transparent run costs nothing.
        if (c.a <= 0) continue;
        if (outlined) {
            // Over the world, where any colour may be behind it: a dark outline all round.
            const float o = std::max(1.0f, run.size * 0.06f);
            // Taken after the look was applied, so the outline fades together with a dimmed or
            // greyed text.
            const std::uint32_t edge = Rgba(24, 26, 34, static_cast<int>(c.a * 220));
            for (const auto& [dx, dy] : {std::pair{-o, 0.0f},
                                         {o, 0.0f},
                                         {0.0f, -o},
                                         {0.0f, o},
                                         {-o * 0.7f, -o * 0.7f},
                                         {o * 0.7f, -o * 0.7f},
                                         {-o * 0.7f, o * 0.7f},
                                         {o * 0.7f, o * 0.7f}})
                painter_.Text(run.text, run.size, run.x + dx, run.y + dy, edge);
        } else {
            // On a button or panel: a soft drop shadow is enough.
            const float drop = std::max(1.0f, run.size * 0.05f);
            painter_.Text(run.text, run.size, run.x, run.y + drop, Rgba(0, 0, 0, static_cast<int>(c.a * 90)));
        }
        painter_.Text(run.text, run.size, run.x, run.y, Packed(c));
    }
}

void WidgetPainter::DrawWidget(const pw::Ui::PlacedWidget& w, const Letterbox& box, double now) {
    const pw::SceneObject* button = ButtonObjectOf(&w.widget->gameObject());
    const bool disabled = LooksDisabled(*w.widget);
    // Disabled wins over muted, so a button that cannot be pressed looks grey whatever its price.
    const bool muted = !disabled && cues_.MutedButton(button);
    const bool pressedIn = controls_.PressedIn(button);
    const TouchFeedback::Motion motion = touch_.MotionOf(button, now);
    const Rect r = ToWindowRect(box, w.rect);
    // A pressed or refused button moves as a whole, about its own centre.
    if (motion.any() || pressedIn) {
        const auto* place = button->GetComponent<pw::RectPlacement>();
        // The centre is the button's, not the widget's, so its image and captions scale about one
        // point and stay together; the widget's own rectangle serves when the button has no
        // placement.
        const Rect b = place ? ToWindowRect(box, place->ScreenRectangle()) : r;
        // The shake runs from -1 to 1, so it reaches at most 16 design pixels to either side; a
        // held button sits 4 lower.
        painter_.SetTransform(motion.scale, b.x + b.width * 0.5f, b.y + b.height * 0.5f,
                              motion.dx * 16 * box.scale, pressedIn ? 4 * box.scale : 0);
    }
    auto tint = [&](pw::Color c) {
        // Grey is final, while muting and the darkening of a held button add up.
        if (disabled) return Packed(Greyed(c));
        if (muted) c = MutedButtonColour(c);
        if (pressedIn) c = {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
        return Packed(c);
    };
    if (auto* label = dynamic_cast<pw::TextLabel*>(w.widget)) {
        // Within a muted button the label the cues single out gets the muted price colour and the
        // others are only dimmed, so the eye goes to the price.
        const Look look = disabled                                ? Look::Greyed
                          : cues_.MutedLabel(label->gameObject()) ? Look::Muted
                          : muted                                 ? Look::Dimmed
                                                                  : Look::Plain;
        DrawLabel(*label, w.rect, box, look);
    } else if (auto* image = dynamic_cast<pw::Image*>(w.widget)) {
        const float fill = image->ShownFill();
        if (image->sprite.empty()) {
            painter_.PushClip({r.x, r.y, r.width * fill, r.height});
            painter_.FillRect(r, tint(image->color), Rounding(r, box.scale));
            painter_.PopClip();
        } else {
            // The frame is drawn first and at full width, so the empty part of the bar stays
            // visible beside the fill. It takes the button's state but not the bar's own colour.
            if (IsBar(image->sprite)) DrawPicture("bar_frame", r, tint(pw::Color::white()), 1);
            DrawPicture(image->sprite, r, tint(image->color), fill);
        }
        // The not-enough answer: the button flashes red as it shakes.
        if (motion.flash > 0 && &image->gameObject() == button)
            painter_.FillRect(r, Rgba(230, 40, 30, static_cast<int>(150 * motion.flash)),
                              Rounding(r, box.scale));
    } else if (auto* raw = dynamic_cast<pw::RawImage*>(w.widget)) {
        if (raw->texture.empty())
            painter_.FillRect(r, tint(raw->color), Rounding(r, box.scale));
        else
            DrawPicture(raw->texture, r, tint(raw->color), 1);
    } else if (auto* drop = dynamic_cast<pw::Dropdown*>(w.widget)) {
        const bool off = !drop->IsPressable();
        // Compared by address, so only the dropdown whose list is showing gets the open look.
        const bool open = list_.dropdown() == drop;
        const float rounding = std::min(r.width, r.height) * 0.2f;
        painter_.FillRect(r,
                          off    ? Rgba(70, 70, 76, 200)
                          : open ? Rgba(40, 96, 178, 245)
                                 : Rgba(44, 52, 70, 235),
                          rounding);
        painter_.StrokeRect(r, Rgba(255, 255, 255, 140), rounding, std::max(1.0f, 3 * box.scale));
        const int v = drop->value();
        // A value outside the options leaves the box without a caption.
        if (v >= 0 && static_cast<size_t>(v) < drop->options.size()) {
            pw::TextLabel text;
            text.text = drop->options[static_cast<size_t>(v)];
            text.fontSize = std::min(48.0f, w.rect.height * 0.4f);
            // The caption spans from 6% to 76% of the width, which leaves the right end to the
            // arrow centred at 84%.
            const pw::ScreenRect inner{w.rect.x + w.rect.width * 0.06f, w.rect.y, w.rect.width * 0.7f,
                                       w.rect.height};
            DrawLabel(text, inner, box, off ? Look::Greyed : Look::Plain);
        }
        // The arrow points down, or up while the list is open.
        const float ax = r.Right() - r.width * 0.16f, ay = r.y + r.height * 0.5f, s = r.height * 0.12f;
        if (open)
            painter_.FillTriangle(ax - s, ay + s * 0.5f, ax + s, ay + s * 0.5f, ax, ay - s * 0.7f,
                                  Rgba(255, 255, 255, 220));
        else
            painter_.FillTriangle(ax - s, ay - s * 0.5f, ax + s, ay - s * 0.5f, ax, ay + s * 0.7f,
                                  Rgba(255, 255, 255, 220));
    }
    // A button draws through its image and labels.
    painter_.ResetTransform();
}

void WidgetPainter::Draw(const Letterbox& box, double realSeconds) {
    // What answers the touches belongs to one scene: a line switch or a reload starts afresh.
    if (const std::string& scene = pw::Runtime::Get().CurrentScene(); scene != scene_) {
        scene_ = scene;
        level_.Reset();
        list_.Close();
        controls_.Reset();
    }
    // Must come before the touch watcher, which looks for a purchase in the prices and money just
    // read, and before the widgets, which are muted by them.
    cues_.Update();
    touch_.Watch(cues_, box, realSeconds);
    level_.Watch(realSeconds);
    // Keeps everything, rings at the edge included, out of the bars beside the design screen; the
    // pop at the end must match it.
    painter_.PushClip(LetterboxRect(box));
    // Labels that belong to the world (an earn popup over a press) go under the screen's widgets.
    for (const WorldLabel& w : WorldLabels()) DrawLabel(*w.label, w.rect, box, Look::Plain);
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) DrawWidget(w, box, realSeconds);
    // The list hands its texts back to DrawLabel, so long options are shrunk to their row like any
    // other label.
    list_.Draw(painter_, box, [&](const std::string& text, const pw::ScreenRect& rect, pw::Color colour) {
        pw::TextLabel label;
        label.text = text;
        label.color = colour;
        // An 80 high row gives text of 36; rows above about 107 stay at 48.
        label.fontSize = std::min(48.0f, rect.height * 0.45f);
        DrawLabel(label, rect, box, Look::Plain);
    });
    controls_.Draw(painter_, box, realSeconds);
    level_.Draw(painter_, box, realSeconds);
    touch_.Draw(painter_, box, realSeconds);
    painter_.PopClip();
}

// True when the tap was used. The order is an open list first, then a dropdown that can be
// pressed, then the game's own controls.
bool WidgetPainter::Tap(pw::Vector2 design, WindowPoint at, const Letterbox& box, double realSeconds) {
    // While a list is open it takes the tap wherever it lands, so nothing beneath is pressed; the
    // touch still gets its ring.
    if (list_.open()) {
        touch_.Tapped(at, nullptr, cues_, box, realSeconds);
        return list_.Tap(design);
    }
    pw::Behaviour* control = pw::Ui::ControlAt(design);
    if (auto* drop = dynamic_cast<pw::Dropdown*>(control); drop && drop->IsPressable()) {
        list_.Open(*drop);
        touch_.Tapped(at, nullptr, cues_, box, realSeconds);
        return true;
    }
    // Null for the play area and for other kinds of control, which then get a ring but no press.
    const pw::SceneObject* button = dynamic_cast<pw::Button*>(control) ? &control->gameObject() : nullptr;
    // Has to come before TapAt: that call may carry out the purchase, and the price and money to
    // compare with must be those from before it.
    touch_.Tapped(at, button, cues_, box, realSeconds);
    controls_.Tapped(button, realSeconds);
    // If the count is the same after the tap, the game played nothing for it and the click fills
    // in; a tap that nothing took stays silent.
    const int sounded = pw::Audio::TotalPlays();
    const bool taken = pw::Ui::TapAt(design);
    if (taken && pw::Audio::TotalPlays() == sounded)
        sound_.Play(TouchSound::kTapClip, TouchSound::kTapVolume);
    return taken;
}

}  // namespace render
