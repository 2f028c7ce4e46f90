/*
 * Turns the visible widgets into ImGui draw-list commands, one frame per call of Draw. World
 * labels go down first, then the screen's widgets in the order given, then the tap marks, all
 * clipped to the letterbox. Fonts have to be in the atlas beforehand, while pictures are read from
 * disk and uploaded the first time a widget names them, then kept by name until the painter goes.
 * Drawing and destruction therefore both need the GL context. Text is measured and painted through
 * the same choice of baked font, so the layout's widths match what appears.
 */
#include "app/window/ui_draw.h"

#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"
#include "render/gl.h"

namespace app {
namespace {

// Pictures drawn as frames that stretch without stretching their corners (nine slices): the
// size of a corner as a fraction of the picture's shorter side. Every other picture is an
// icon, drawn whole and centred with its own proportions.
struct Sliced {
    const char* name;
    float corner;
};
// With 0.5 the corners take half the shorter side each: a bar 40 pixels high gets 20 pixel
// corners, so top and bottom meet and only the middle column stretches.
constexpr Sliced kSliced[] = {
    {"button", 0.22f},   {"panel", 0.2f},      {"glow", 0.26f},     {"bar_frame", 0.5f},
    {"bar_level", 0.5f}, {"bar_health", 0.5f}, {"bar_boost", 0.5f},
};

// Null means the picture is an icon; otherwise the pointer is into the constant table and stays
// valid.
const Sliced* SlicedPicture(std::string_view name) {
    for (const Sliced& s : kSliced) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// A bar's fill sits in a frame of its own.
bool IsBar(std::string_view sprite) {
    // The frame itself is left out, or it would be drawn a second time beneath itself. Names
    // shorter than four characters simply fail the comparison.
    return sprite.substr(0, 4) == "bar_" && sprite != "bar_frame";
}

// Must stay in ascending order: LoadFont appends in this order and FontFor takes the first size
// that is large enough.
constexpr float kBakedSizes[] = {24, 40, 64, 104};
constexpr float kMaxRounding = 28;  // design pixels: big panels get corners like small ones

// Corner radius in window pixels: 14% of the shorter side, up to the cap. At scale 1 a 300 x 100
// box gets 14, and a 600 x 400 one would get 56 but stops at 28.
float Rounding(const WindowRect& r, float scale) {
    // The one pixel of slack absorbs rounding in the scaled rectangle.
    if (r.width >= 1080 * scale - 1 && r.height >= 1920 * scale - 1) return 0;  // a full-screen backdrop
    return std::min(std::min(r.width, r.height) * 0.14f, kMaxRounding * scale);
}
constexpr double kTapMarkSeconds = 0.35;

uint32_t Packed(pw::Color c) {
    // Clamping comes first because a value outside 0 to 1 would spill into the bits of the
    // neighbouring channels. 0.5 becomes 128.
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// The greyed look of a control that cannot be pressed.
pw::Color Greyed(pw::Color c) {
    // Weighted brightness, squeezed into the middle of the range below: black turns into 0.25 and
    // white into 0.75, so light and dark parts stay distinguishable.
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const float g = 0.25f + 0.5f * l;
    return {g, g, g, c.a * 0.92f};
}

// A label with a visible picture or panel of its own or of an object above it.
bool OnBackdrop(const pw::TextLabel& label) {
    // The walk starts at the label's own object and ends at the root. Disabled pictures and those
    // less than half opaque do not count, as the world would still show through.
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

std::string GameFontPath() {
    // A path from the environment is returned unchecked; LoadFont reports it if no such file
    // exists.
    if (const char* env = std::getenv("PUMPWORKS_FONT"); env && *env) return env;
    for (const char* p : {"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
        // With an error code, a path that cannot be examined counts as absent instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::string PicturesFolder() {
    if (const char* env = std::getenv("PUMPWORKS_PICTURES"); env && *env) return env;
    std::error_code ec;
    // This link exists on Linux; where it cannot be read, the build's folder is used.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For example /usr/bin/pumpworks leads to /usr/share/pumpworks/pictures.
        std::filesystem::path installed =
            (exe.parent_path() / ".." / "share" / "pumpworks" / "pictures").lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return PUMPWORKS_PICTURES_BUILD_DIR;
}

UiPainter::~UiPainter() {
    for (auto& [name, t] : textures_) {
        // Failed loads are kept with id 0 and own no texture. A painter that loaded no picture
        // makes no GL call here.
        if (t.id != 0) {
            GLuint id = t.id;
            glDeleteTextures(1, &id);
        }
    }
}

// Meant to run once per painter: a second call would append the sizes again and break the
// ascending order.
bool UiPainter::LoadFont(const std::string& path, std::string& error) {
    ImGuiIO& io = ImGui::GetIO();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        error = "the game's font was not found (" + (path.empty() ? std::string("none installed") : path) +
                "); run scripts/setup";
        return false;
    }
    // Static because ImGui keeps the pointer, not a copy, until the atlas is built.
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0};  // Latin-1: the game's texts
    // The toolkit's own small font stays the default, for the window's overlays and dialogs.
    if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
    for (float size : kBakedSizes) {
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 2;
        ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), size, &config, kRanges);
        if (font == nullptr) {
            error = "the game's font could not be read: " + path;
            // Either all sizes are usable or none: an empty list sends FontFor and Measure to the
            // toolkit's font.
            fonts_.clear();
            return false;
        }
        fonts_.push_back({size, font});
    }
    return true;
}

ImFont* UiPainter::FontFor(float pixelSize) const {
    if (fonts_.empty()) return ImGui::GetFont();
    for (const auto& [size, font] : fonts_) {
        // Scaling a larger bake down looks better than enlarging a smaller one: 50 pixels uses the
        // 64 bake. Above 104 the largest has to be scaled up.
        if (size >= pixelSize) return font;
    }
    return fonts_.back().second;
}

float UiPainter::Measure(std::string_view text, float pixelSize) const {
    // The fallback is the atlas's first font, so the atlas must hold at least one.
    ImFont* font = fonts_.empty() ? ImGui::GetIO().Fonts->Fonts[0] : FontFor(pixelSize);
    // No width limit and no wrapping. The explicit end is needed because a string_view need not be
    // null-terminated.
    return font->CalcTextSizeA(pixelSize, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

MeasureText UiPainter::Measurer() const {
    // The function holds a pointer to this painter and must not outlive it.
    return [this](std::string_view text, float px) { return Measure(text, px); };
}

const UiPainter::Texture* UiPainter::Picture(const std::string& name) {
    // An entry with id 0 records an earlier failure, so a missing picture costs no further disk
    // access or warning on later frames.
    if (auto it = textures_.find(name); it != textures_.end())
        return it->second.id != 0 ? &it->second : nullptr;
    // The entry is made before loading so that a failure is remembered too. Map entries do not
    // move, so pointers handed out stay valid as more pictures arrive.
    Texture& t = textures_[name];
    const std::string file = (std::filesystem::path(folder_) / (name + ".png")).string();
    int channels = 0;
    // The final 4 forces RGBA whatever the file holds, matching the upload below.
    unsigned char* pixels = stbi_load(file.c_str(), &t.width, &t.height, &channels, 4);
    if (pixels == nullptr) {
        missing_.push_back(name);
        pw::Log::Warning("window: picture '" + name + "' could not be loaded from " + file);
        return nullptr;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    // Pictures are drawn much smaller than they are rasterised: mipmaps keep them smooth.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps the opposite edge from bleeding in when the border is filtered.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Set last: a non-zero id is what marks the picture as usable.
    t.id = id;
    return &t;
}

void UiPainter::DrawPicture(ImDrawList& list, const std::string& name, const WindowRect& r, uint32_t colour,
                            float fill) {
    const Texture* t = Picture(name);
    if (t == nullptr || r.width <= 0 || r.height <= 0) return;
    const ImTextureID tex = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t->id));
    // The fill cuts the picture off rather than squeezing it: at 0.25 a 200 pixel wide bar shows
    // its first 50 pixels. The clip is intersected with the one already in force.
    list.PushClipRect({r.x, r.y}, {r.x + r.width * fill, r.Bottom()}, true);
    if (const Sliced* s = SlicedPicture(name)) {
        // Corners keep their size; edges stretch one way, the middle both ways.
        const float srcShort = static_cast<float>(std::min(t->width, t->height));
        // The source corner is square in texture pixels, so its two fractions differ: a 200 x 100
        // picture with corner 0.2 has 20 pixel corners, giving u = 0.1 and v = 0.2.
        const float u = s->corner * srcShort / static_cast<float>(t->width);
        const float v = s->corner * srcShort / static_cast<float>(t->height);
        // Limited to half of each side so that opposite corners cannot cross.
        const float corner =
            std::min({s->corner * std::min(r.width, r.height), r.width * 0.5f, r.height * 0.5f});
        const float xs[4] = {r.x, r.x + corner, r.Right() - corner, r.Right()};
        const float ys[4] = {r.y, r.y + corner, r.Bottom() - corner, r.Bottom()};
        const float us[4] = {0, u, 1 - u, 1};
        const float vs[4] = {0, v, 1 - v, 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Slices without width or height are skipped, such as the middle row of a bar.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                list.AddImage(tex, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                              {us[i + 1], vs[j + 1]}, colour);
            }
        }
    } else {
        const float aspect = static_cast<float>(t->width) / static_cast<float>(t->height);
        // Fits to the width first, then to the height if that is too tall. A 200 x 100 picture in
        // a 100 x 100 box becomes 100 x 50, placed 25 pixels down.
        float w = r.width, h = r.width / aspect;
        if (h > r.height) {
            h = r.height;
            w = h * aspect;
        }
        const float x = r.x + (r.width - w) * 0.5f, y = r.y + (r.height - h) * 0.5f;
        list.AddImage(tex, {x, y}, {x + w, y + h}, {0, 0}, {1, 1}, colour);
    }
    list.PopClipRect();
}

void UiPainter::DrawLabel(ImDrawList& list, const pw::TextLabel& label, const pw::ScreenRect& rect,
                          const render::Letterbox& box, bool disabled) {
    const LabelLayout layout = LayOutLabel(label, rect, box, Measurer());
    const bool outlined = !OnBackdrop(label);
    for (const PlacedRun& run : layout.runs) {
        pw::Color c = disabled ? Greyed(run.color) : run.color;
        // An invisible run is skipped entirely, or its shadow or outline would be the only concern
        // left to draw.
        if (c.a <= 0) continue;
        ImFont* font = FontFor(run.size);
        if (outlined) {
            // Over the world, where any colour may be behind it: a dark outline all round.
            const float o = std::max(1.0f, run.size * 0.06f);
            const ImU32 edge = IM_COL32(24, 26, 34, static_cast<int>(c.a * 220));
            // Diagonal copies use 0.7 of the offset, which puts them about as far from the text as
            // the straight ones.
            for (const auto& [dx, dy] : {std::pair{-o, 0.0f},
                                         {o, 0.0f},
                                         {0.0f, -o},
                                         {0.0f, o},
                                         {-o * 0.7f, -o * 0.7f},
                                         {o * 0.7f, -o * 0.7f},
                                         {-o * 0.7f, o * 0.7f},
                                         {o * 0.7f, o * 0.7f}})
                list.AddText(font, run.size, {run.x + dx, run.y + dy}, edge, run.text.c_str());
        } else {
            // On a button or panel: a soft drop shadow is enough.
            const float drop = std::max(1.0f, run.size * 0.05f);
            list.AddText(font, run.size, {run.x, run.y + drop}, IM_COL32(0, 0, 0, static_cast<int>(c.a * 90)),
                         run.text.c_str());
        }
        // The text itself goes last, over its own outline or shadow.
        list.AddText(font, run.size, {run.x, run.y}, Packed(c), run.text.c_str());
    }
}

void UiPainter::Draw(ImDrawList& list, const render::Letterbox& box, double realSeconds) {
    list.PushClipRect({box.x, box.y}, {box.x + box.width, box.y + box.height}, true);
    // Labels that belong to the world (an earn popup over a press) go under the screen's widgets.
    for (const WorldLabel& w : WorldLabels()) DrawLabel(list, *w.label, w.rect, box, false);
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
        const bool disabled = LooksDisabled(*w.widget);
        const WindowRect r = ToWindowRect(box, w.rect);
        auto tint = [&](pw::Color c) { return Packed(disabled ? Greyed(c) : c); };
        if (auto* label = dynamic_cast<pw::TextLabel*>(w.widget)) {
            DrawLabel(list, *label, w.rect, box, disabled);
        } else if (auto* image = dynamic_cast<pw::Image*>(w.widget)) {
            const float fill = image->ShownFill();
            // Without a sprite the image is a plain rounded box. Its rounding comes from the full
            // width, so a partial fill ends in a straight cut.
            if (image->sprite.empty()) {
                const float rounding = Rounding(r, box.scale);
                list.PushClipRect({r.x, r.y}, {r.x + r.width * fill, r.Bottom()}, true);
                list.AddRectFilled({r.x, r.y}, {r.Right(), r.Bottom()}, tint(image->color), rounding);
                list.PopClipRect();
            } else {
                // The frame is drawn whole whatever the fill, so an empty bar still shows its
                // outline.
                if (IsBar(image->sprite)) DrawPicture(list, "bar_frame", r, tint(pw::Color::white()), 1);
                DrawPicture(list, image->sprite, r, tint(image->color), fill);
            }
        } else if (auto* raw = dynamic_cast<pw::RawImage*>(w.widget)) {
            if (raw->texture.empty()) {
                list.AddRectFilled({r.x, r.y}, {r.Right(), r.Bottom()}, tint(raw->color),
                                   Rounding(r, box.scale));
            } else {
                DrawPicture(list, raw->texture, r, tint(raw->color), 1);
            }
        } else if (auto* drop = dynamic_cast<pw::Dropdown*>(w.widget)) {
            const bool off = !drop->IsPressable();
            const float rounding = std::min(r.width, r.height) * 0.2f;
            list.AddRectFilled({r.x, r.y}, {r.Right(), r.Bottom()},
                               off ? IM_COL32(70, 70, 76, 200) : IM_COL32(44, 52, 70, 235), rounding);
            list.AddRect({r.x, r.y}, {r.Right(), r.Bottom()}, IM_COL32(255, 255, 255, 140), rounding, 0,
                         std::max(1.0f, 3 * box.scale));
            const int v = drop->value();
            // A value outside the options leaves the box and arrow without text.
            if (v >= 0 && static_cast<size_t>(v) < drop->options.size()) {
                pw::TextLabel text;
                text.text = drop->options[static_cast<size_t>(v)];
                // In design pixels: a box 100 high gets size 40, and the cap applies from a height
                // of 120.
                text.fontSize = std::min(48.0f, w.rect.height * 0.4f);
                pw::ScreenRect inner{w.rect.x + w.rect.width * 0.06f, w.rect.y, w.rect.width * 0.7f,
                                     w.rect.height};
                DrawLabel(list, text, inner, box, off);
            }
            const float ax = r.Right() - r.width * 0.16f, ay = r.y + r.height * 0.5f, s = r.height * 0.12f;
            list.AddTriangleFilled({ax - s, ay - s * 0.5f}, {ax + s, ay - s * 0.5f}, {ax, ay + s * 0.7f},
                                   IM_COL32(255, 255, 255, 220));
        }
        // A button draws through its image and labels.
    }
    // Tap marks: a ring that widens and fades.
    taps_.erase(std::remove_if(taps_.begin(), taps_.end(),
                               [&](const TapMark& t) { return realSeconds - t.since > kTapMarkSeconds; }),
                taps_.end());
    // Expired marks are already gone, so k stays at or below 1 and the alpha cannot turn negative.
    // Halfway through, the radius is 60 design pixels and the alpha 110.
    for (const TapMark& t : taps_) {
        const float k = static_cast<float>((realSeconds - t.since) / kTapMarkSeconds);
        const float radius = (30 + 60 * k) * box.scale;
        const int alpha = static_cast<int>(220 * (1 - k));
        list.AddCircle({t.at.x, t.at.y}, radius, IM_COL32(255, 255, 255, alpha), 32,
                       std::max(2.0f, 9 * box.scale));
        list.AddCircleFilled({t.at.x, t.at.y}, radius * 0.45f, IM_COL32(255, 240, 160, alpha / 2), 24);
    }
    list.PopClipRect();
}

// The point is in window pixels and is not converted later. The time must come from the same clock
// that Draw is given, since the mark's age is their difference.
void UiPainter::AddTapMark(render::WindowPoint at, double realSeconds) {
    taps_.push_back({at, realSeconds});
}

}  // namespace app
