// Paints the on-screen widgets through the UI toolkit's draw lists: the game's pictures as
// textures (rasterised from assets/pictures by the build), text in the game's font at the
// window's scale, rich text, fills, a greyed look for buttons that cannot be pressed, and a
// short mark where a tap touched the play area.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/ui_layout.h"
#include "render/letterbox.h"

struct ImDrawList;
struct ImFont;

namespace app {

// The game's font file: $PUMPWORKS_FONT when set, else the first of the rounded fonts the
// setup installs that is there.
std::string GameFontPath();
// The rasterised pictures: $PUMPWORKS_PICTURES when set, else the build's pictures folder.
std::string PicturesFolder();

class UiPainter {
public:
    UiPainter() = default;
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;
    ~UiPainter();

    // Adds the game's font to the toolkit's font atlas at a few sizes: call after the toolkit's
    // context is made and before its first frame. False (and a message) without the font file;
    // text then falls back to the toolkit's own font.
    bool LoadFont(const std::string& path, std::string& error);
    void SetPicturesFolder(std::string folder) { folder_ = std::move(folder); }

    // Width of plain text at a pixel size in the game's font.
    float Measure(std::string_view text, float pixelSize) const;
    MeasureText Measurer() const;
    // The game's font baked nearest above `pixelSize` (the toolkit's own without the font file).
    ImFont* FontFor(float pixelSize) const;

    // Draws every visible widget in canvas order, then the tap marks (GL context current).
    void Draw(ImDrawList& list, const render::Letterbox& box, double realSeconds);
    void AddTapMark(render::WindowPoint at, double realSeconds);

    // Names of pictures that were asked for but could not be loaded (each reported once).
    const std::vector<std::string>& MissingPictures() const { return missing_; }

private:
    struct Texture {
        uint32_t id = 0;
        int width = 0, height = 0;
    };
    const Texture* Picture(const std::string& name);
    void DrawPicture(ImDrawList& list, const std::string& name, const WindowRect& r, uint32_t colour,
                     float fill);
    void DrawLabel(ImDrawList& list, const pw::TextLabel& label, const pw::ScreenRect& rect,
                   const render::Letterbox& box, bool disabled);

    std::vector<std::pair<float, ImFont*>> fonts_;  // baked size, font; smallest first
    std::string folder_;
    std::map<std::string, Texture, std::less<>> textures_;
    std::vector<std::string> missing_;
    struct TapMark {
        render::WindowPoint at;
        double since;
    };
    std::vector<TapMark> taps_;
};

}  // namespace app
