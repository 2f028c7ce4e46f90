/*
 * Lays out, draws and answers taps on the option list of one open drop-down. Tap and Draw both
 * take their rectangles from OptionRect, so an option is hit exactly where it is drawn. No layout
 * is stored: it is worked out again from the drop-down's current options and placement on each
 * call.
 */
#include "render/dropdown_list.h"

#include <algorithm>

#include "platform/core/scene_object.h"

namespace render {

std::optional<pw::ScreenRect> DropdownList::OptionRect(size_t i) const {
    const pw::Dropdown* d = drop_.Get();
    if (!d || i >= d->options.size()) return std::nullopt;
    const auto* place = d->gameObject().GetComponent<pw::RectPlacement>();
    if (!place) return std::nullopt;
    const pw::ScreenRect r = place->ScreenRectangle();
    // Below the drop-down (design y grows upwards), over what lies under it, with entries a
    // little shorter if need be; above it when even those would not fit.
    const float n = static_cast<float>(d->options.size());
    // With r.y 300, height 100 and 4 options, roomy is 90 and fitting 73, so the list goes below
    // and ends 8 above the bottom edge. With r.y 200, fitting is 48, under the limit of 60, so the
    // list goes above with full entries of 90.
    const float roomy = r.height * 0.9f, fitting = std::min(roomy, (r.y - 8) / n);
    const bool below = fitting >= r.height * 0.6f;
    const float h = below ? fitting : roomy;
    const float top = below ? r.y : r.y + r.height + h * n;
    return pw::ScreenRect{r.x, top - h * static_cast<float>(i + 1), r.width, h};
}

bool DropdownList::Tap(pw::Vector2 design) {
    pw::Dropdown* d = drop_.Get();
    if (!d) return false;
    for (size_t i = 0; i < d->options.size(); ++i)
        if (const std::optional<pw::ScreenRect> r = OptionRect(i); r && r->Contains(design)) {
            // Closed before choosing, so value-change handlers find the list closed and a list
            // they open is not closed again here.
            Close();
            d->Choose(static_cast<int32_t>(i));
            return true;
        }
    Close();
    return true;
}

void DropdownList::Draw(
    Painter& p, const Letterbox& box,
    const std::function<void(const std::string&, const pw::ScreenRect&, pw::Color)>& label) {
    const pw::Dropdown* d = drop_.Get();
    if (!d) return;
    if (!pw::Ui::IsVisible(*d) || !d->IsPressable()) {
        Close();
        return;
    }
    // With no options, size() - 1 wraps to a huge index, which OptionRect rejects as out of range,
    // so Draw returns below.
    const std::optional<pw::ScreenRect> first = OptionRect(0), last = OptionRect(d->options.size() - 1);
    if (!first || !last) return;
    const float s = box.scale;
    const Rect a = ToWindowRect(box, *first), b = ToWindowRect(box, *last);
    const Rect list{a.x, std::min(a.y, b.y), a.width, std::max(a.Bottom(), b.Bottom()) - std::min(a.y, b.y)};
    const float round = 18 * s;
    p.FillRect({list.x + 6 * s, list.y + 10 * s, list.width, list.height}, Rgba(0, 0, 0, 110), round);
    p.FillRect(list, Rgba(36, 42, 58, 250), round);
    for (size_t i = 0; i < d->options.size(); ++i) {
        const std::optional<pw::ScreenRect> r = OptionRect(i);
        const Rect w = ToWindowRect(box, *r);
        const bool chosen = static_cast<int32_t>(i) == d->value();
        if (chosen)
            p.FillRect({w.x + 8 * s, w.y + 6 * s, w.width - 16 * s, w.height - 12 * s}, Rgba(40, 96, 178),
                       12 * s);
        if (i > 0)
            p.FillRect({w.x + 24 * s, w.y, w.width - 48 * s, std::max(1.0f, 2 * s)}, Rgba(255, 255, 255, 40));
        label(d->options[i], {r->x + r->width * 0.06f, r->y, r->width * 0.88f, r->height},
              chosen ? pw::Color{1, 0.85f, 0.3f, 1} : pw::Color::white());
    }
    p.StrokeRect(list, Rgba(255, 255, 255, 150), round, std::max(1.0f, 3 * s));
}

}  // namespace render
