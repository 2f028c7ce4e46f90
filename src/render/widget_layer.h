// The widgets kept in a window-sized layer of their own, for the light frame: the layer is drawn
// afresh only when what the widgets draw changed, and each frame one plain pass lays it over the
// world. A software renderer then pays for the widgets' pixels (text, pictures, blended panels)
// only on the frames where they change.
//
// The layer holds premultiplied colour: drawn with the usual "source over" blending (colour by
// source alpha, alpha by one) onto a clear layer, so that laying it over the world gives the
// picture drawing the widgets straight over the world would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/gl.h"

namespace render {

class WidgetLayer {
public:
    WidgetLayer() = default;
    WidgetLayer(const WidgetLayer&) = delete;
    WidgetLayer& operator=(const WidgetLayer&) = delete;

    // Needs a current GL context. False with the reason in `error`.
    bool Init(std::string& error);
    void Shutdown();

    // Makes the layer `width` x `height`. False when it holds no widgets of that size yet (made
    // anew, resized, or never drawn): the next redraw must be a whole one.
    bool Holds(int width, int height);
    // Binds the layer, cleared, as the framebuffer to draw all the widgets into; End binds `target`.
    void Begin();
    // The same for a part that changed (window pixels, origin top-left): only it is cleared, and
    // the widgets drawn again must keep inside it (their clip rectangles cut to it).
    void BeginArea(float x0, float y0, float x1, float y1);
    void End(GLuint target);
    // After Begin: the widgets drew into this rectangle (window pixels, origin top-left).
    // Only the tiles so marked are laid over the world.
    void MarkCovered(float x0, float y0, float x1, float y1);
    // Lays the marked tiles of the layer over the bound framebuffer (of the layer's size).
    void DrawOver();
    int CoveredTiles() const;

    static constexpr int kTile = 32;  // pixels a side

    int redraws() const { return redraws_; }

private:
    bool Resize(int width, int height);
    void BuildRectangles();

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, fbo_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    std::vector<std::uint8_t> covered_;  // per tile, rows from the top
    std::vector<float> rectangles_;      // two triangles each, window pixels from the bottom left
    bool rectanglesDirty_ = true;
    bool valid_ = false;  // the layer holds widgets drawn at its size
    int redraws_ = 0;
};

}  // namespace render
