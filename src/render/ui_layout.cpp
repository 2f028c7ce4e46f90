/*
 * Works out where widgets and text go in window pixels, without drawing. Label text is parsed into
 * lines of runs, each run carrying its colour and design size; LayOutLabel then measures the lines
 * at the window's scale, finds one shrink factor for the whole block and places the runs. World
 * labels are found by walking the scene's objects and projecting them through the main camera,
 * which gives design rectangles that can go through the same layout. Nothing is kept between
 * calls.
 */
#include "render/ui_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/services/camera.h"

namespace render {

namespace {
// Takes six or eight hex digits after '#'; without the last pair alpha stays 1. `out` is written
// only on success.
bool ParseHexColour(std::string_view hex, pw::Color& out) {
    if (hex.empty() || hex[0] != '#') return false;
    hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, v, 16);
        // Both digits must be used up: "1g" would otherwise pass as 1.
        if (ec != std::errc() || p != hex.data() + 2 * i + 2) return false;
        c[i] = static_cast<float>(v) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool ParseSize(std::string_view value, float baseSize, float& out) {
    bool percent = !value.empty() && value.back() == '%';
    if (percent) value.remove_suffix(1);
    float v = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // Written as !(v > 0) so that a parsed NaN is refused along with zero and negative sizes.
    if (ec != std::errc() || p != value.data() + value.size() || !(v > 0)) return false;
    // A percentage is of the label's own size, not of an enclosing size tag: "150%" in a label of
    // 40 gives 60, however deep it is nested.
    out = percent ? baseSize * v / 100.0f : v;
    return true;
}

// Undoes the sRGB curve, since luminance has to be summed from linear light.
float Linear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(pw::Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
}  // namespace

Rect ToWindowRect(const Letterbox& box, const pw::ScreenRect& r) {
    // A design rectangle's y is its bottom edge, so its top is y + height; window rectangles start
    // from the top.
    WindowPoint topLeft = box.ToWindow(r.x, r.y + r.height);
    return {topLeft.x, topLeft.y, r.width * box.scale, r.height * box.scale};
}

Rect LetterboxRect(const Letterbox& box) {
    return {box.x, box.y, box.width, box.height};
}

std::vector<RichLine> ParseRichText(std::string_view text, pw::Color base, float baseSize) {
    // There is at least one line, so lines.back() is valid from the start; empty text gives one
    // empty line.
    std::vector<RichLine> lines(1);
    // The first entry of each stack is the label's own value and is not popped, so surplus closing
    // tags do no harm.
    std::vector<pw::Color> colours{base};
    std::vector<float> sizes{baseSize};
    std::string pending;
    auto flush = [&] {
        if (!pending.empty()) lines.back().push_back({std::move(pending), colours.back(), sizes.back()});
        // A moved-from string has no promised content, so it is emptied before the next run.
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '\n') {
            flush();
            lines.emplace_back();
            ++i;
            continue;
        }
        if (ch == '<') {
            // A '<' that opens no known tag is kept as a character and the scan goes on just after
            // it. In "a<b<size=20>c" the first '<' reaches to the '>' and yields the name
            // "b<size", which is unknown; the second '<' is then read as a proper size tag.
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view inner = text.substr(i + 1, close - i - 1);
                const size_t eq = inner.find('=');
                const std::string_view name = inner.substr(0, eq);
                const std::string_view value =
                    eq == std::string_view::npos ? std::string_view() : inner.substr(eq + 1);
                bool taken = true;
                pw::Color colour;
                float size = 0;
                // The value is parsed before the flush, so a colour that cannot be read, such as
                // "red", leaves the tag in the text and the run unbroken.
                if (name == "color" && ParseHexColour(value, colour)) {
                    flush();
                    colour.a *= base.a;
                    colours.push_back(colour);
                } else if (name == "/color") {
                    flush();
                    if (colours.size() > 1) colours.pop_back();
                } else if (name == "size" && ParseSize(value, baseSize, size)) {
                    flush();
                    sizes.push_back(size);
                } else if (name == "/size") {
                    flush();
                    if (sizes.size() > 1) sizes.pop_back();
                } else if (name == "b" || name == "/b" || name == "i" || name == "/i") {
                    // the font has one weight and no slant
                } else {
                    taken = false;
                }
                if (taken) {
                    i = close + 1;
                    continue;
                }
            }
        }
        pending.push_back(ch);
        ++i;
    }
    flush();
    return lines;
}

LabelLayout LayOutLabel(const pw::TextLabel& label, const pw::ScreenRect& design, const Letterbox& box,
                        const MeasureText& measure) {
    LabelLayout out;
    out.rect = ToWindowRect(box, design);
    const std::vector<RichLine> lines = ParseRichText(label.text, label.color, label.fontSize);
    // Measure at the window's scale, then shrink the whole block if it does not fit.
    struct LineSize {
        float width = 0, height = 0;
    };
    std::vector<LineSize> sizes;
    float blockW = 0, blockH = 0;
    for (const RichLine& line : lines) {
        LineSize s;
        for (const RichRun& run : line) {
            const float px = run.size * box.scale;
            s.width += measure(run.text, px);
            s.height = std::max(s.height, px);
        }
        // A blank line has no runs to give it a height, so it takes the label's base size.
        if (line.empty()) s.height = label.fontSize * box.scale;
        sizes.push_back(s);
        blockW = std::max(blockW, s.width);
        blockH += s.height;
    }
    float shrink = 1;
    // The tighter side decides: a 600 x 100 block in a 400 x 80 label has ratios 0.67 and 0.8, so
    // everything is scaled by 0.67.
    if (blockW > out.rect.width && blockW > 0) shrink = std::min(shrink, out.rect.width / blockW);
    if (blockH > out.rect.height && blockH > 0) shrink = std::min(shrink, out.rect.height / blockH);
    blockW *= shrink;
    blockH *= shrink;
    const float cx = out.rect.x + out.rect.width * 0.5f;
    const float top = out.rect.y + (out.rect.height - blockH) * 0.5f;
    out.box = {cx - blockW * 0.5f, top, blockW, blockH};
    if (blockW <= 0) out.box = {cx, out.rect.y + out.rect.height * 0.5f, 0, 0};
    float y = top;
    for (size_t l = 0; l < lines.size(); ++l) {
        const float lineH = sizes[l].height * shrink;
        float x = cx - sizes[l].width * shrink * 0.5f;
        for (const RichRun& run : lines[l]) {
            const float px = run.size * box.scale * shrink;
            // Runs of a line share its baseline: a smaller run sits lower.
            out.runs.push_back({run.text, run.color, px, x, y + (lineH - px) * 0.8f});
            // Measured again at the shrunk size, so the next run starts where this one ends as
            // drawn.
            x += measure(run.text, px);
        }
        y += lineH;
    }
    return out;
}

namespace {
void CollectWorldLabels(const pw::SceneObject& o, const pw::Camera& cam, std::vector<WorldLabel>& out) {
    // Returning here leaves out the children as well; the same goes for everything under a canvas.
    if (!o.activeInHierarchy()) return;
    if (o.GetComponent<pw::Canvas>() != nullptr) return;  // the screen's widgets
    if (o.GetComponent<pw::RectPlacement>() == nullptr) {
        if (const auto* label = o.GetComponent<pw::TextLabel>();
            label && label->enabled() && !label->text.empty()) {
            const pw::Vector3 at = cam.WorldToScreenPoint(o.transform().position());
            // An object behind the camera or closer than its near plane gets no label.
            if (at.z > cam.nearClipPlane) {
                // The band is a little higher than the text, 56 for a size of 40, so a single line
                // at the base size is not shrunk for its height.
                const float h = label->fontSize * 1.4f;
                out.push_back({label, {at.x - 300, at.y - h * 0.5f, 600, h}});
            }
        }
    }
    for (const auto& child : o.children()) CollectWorldLabels(*child, cam, out);
}
}  // namespace

std::vector<WorldLabel> WorldLabels() {
    std::vector<WorldLabel> out;
    const pw::Camera* cam = pw::Camera::main();
    if (cam == nullptr) return out;
    for (const auto& root : pw::Runtime::Get().Roots()) CollectWorldLabels(*root, *cam, out);
    return out;
}

bool LooksDisabled(const pw::Behaviour& widget) {
    for (const pw::SceneObject* o = &widget.gameObject(); o != nullptr; o = o->parent()) {
        // The nearest button decides alone; one further up is not asked, even if it is disabled.
        if (const auto* button = o->GetComponent<pw::Button>()) return !button->interactable;
    }
    return false;
}

float ContrastRatio(pw::Color a, pw::Color b) {
    float la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter; black and
    // white give 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05f) / (lb + 0.05f);
}

}  // namespace render
