// The widgets' painter: a frame's flat drawing (pictures, nine-slice frames, rounded panels,
// rings, text in the game's font) collected as quads and drawn in a few batched draw calls on
// top of whatever the framebuffer holds. Every front end paints its widgets through it (the
// desktop window and the web page alike): nothing here knows of SDL or of a desktop GL.
//
// Coordinates are window pixels, origin top-left, y down. Colours are 8-bit RGBA packed as
// `Rgba(r, g, b, a)`, not premultiplied. Clipping is done on the quads themselves (no scissor),
// so the painter knows exactly which pixels each quad covers.
//
// The shaders are written in the part of GLSL that 3.30 core and ES 3.00 share (see gl.h), and
// blending writes premultiplied alpha into the target's alpha, as the widget layer expects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/gl.h"
#include "render/glyph_atlas.h"
#include "render/picture_files.h"
#include "render/rect.h"

namespace render {

constexpr std::uint32_t Rgba(int r, int g, int b, int a = 255) {
    return static_cast<std::uint32_t>(r & 255) | static_cast<std::uint32_t>(g & 255) << 8 |
           static_cast<std::uint32_t>(b & 255) << 16 | static_cast<std::uint32_t>(a & 255) << 24;
}
// The colour with its alpha multiplied by `k` (0..1).
std::uint32_t Faded(std::uint32_t rgba, float k);
// From 0..1 channels (clamped).
std::uint32_t RgbaOf(float r, float g, float b, float a);

// A picture as a texture; `id` 0 when it could not be loaded.
struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
};

class Painter {
public:
    Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    // Compiles the painter's program and uploads the font's atlas (GL context current). False
    // with the reason in `error`; text then draws nothing but everything else does.
    bool Init(std::string& error);
    // Bakes the game's font (no GL needed: measuring works before Init). False with the reason.
    bool LoadFont(const std::string& fontFile, std::string& error);
    void Shutdown();

    // Pictures by name, from `folder`/<name>.png, loaded on first use.
    // Where the pictures are (NAME.png); their files are read ahead from there (picture_files.h).
    void SetPicturesFolder(std::string folder) {
        folder_ = std::move(folder);
        files_.Start(folder_);
    }
    const Texture* Picture(const std::string& name);
    // Names that were asked for but could not be loaded (each reported once).
    const std::vector<std::string>& MissingPictures() const { return missing_; }

    const GlyphAtlas& font() const { return font_; }
    float Measure(std::string_view text, float pixelSize) const { return font_.Measure(text, pixelSize); }

    // --- one frame ----------------------------------------------------------------------
    // Starts a frame of a `width` x `height` target; everything added until the next Begin is
    // drawn by Render.
    void Begin(int width, int height);
    // What is added from now on (clips pushed included) is scaled by `scale` about (cx, cy) and
    // then moved by (dx, dy): a control's press-down or shake. Reset puts it back to none.
    void SetTransform(float scale, float cx, float cy, float dx = 0, float dy = 0);
    void ResetTransform() { SetTransform(1, 0, 0); }
    // Quads added after a push keep inside the rectangle (and inside the clips pushed before it).
    void PushClip(const Rect& r);
    void PopClip();

    void FillRect(const Rect& r, std::uint32_t rgba, float rounding = 0);
    void StrokeRect(const Rect& r, std::uint32_t rgba, float rounding, float thickness);
    void FillCircle(float cx, float cy, float radius, std::uint32_t rgba);
    void StrokeCircle(float cx, float cy, float radius, std::uint32_t rgba, float thickness);
    void FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, std::uint32_t rgba);
    // A part (u0, v0)-(u1, v1) of a texture stretched over `r`, tinted.
    void Image(const Texture& t, const Rect& r, float u0, float v0, float u1, float v1, std::uint32_t rgba);
    // A frame drawn in nine slices: corners keep their size (`corner` of the picture's shorter
    // side, and of the rectangle's), edges stretch one way, the middle both.
    void NineSlice(const Texture& t, const Rect& r, float corner, std::uint32_t rgba);
    // Text with its line's top-left corner at (x, y), `pixelSize` high.
    void Text(std::string_view text, float pixelSize, float x, float y, std::uint32_t rgba);

    // Draws the frame's quads into the bound framebuffer (viewport = the whole target).
    // `area` (window pixels), when given, limits the drawing to it by a scissor.
    void Render(const Rect* area = nullptr);

    // How this frame's quads differ from the previous frame's (the one before the last Begin):
    // not at all, all over (another number or order of quads or pictures), or only where some
    // quads moved or changed colour (the rectangle both their places cover).
    struct Change {
        bool any = false, all = false;
        Rect area;
    };
    Change CompareWithPrevious() const;
    // Calls `f(x0, y0, x1, y1)` with each quad's covered box (after clipping).
    template <class F>
    void ForEachQuadBox(F&& f) const {
        for (size_t q = 0; q * 4 < vertices_.size(); ++q) {
            const Vertex* v = &vertices_[q * 4];
            f(std::min({v[0].x, v[1].x, v[2].x, v[3].x}), std::min({v[0].y, v[1].y, v[2].y, v[3].y}),
              std::max({v[0].x, v[1].x, v[2].x, v[3].x}), std::max({v[0].y, v[1].y, v[2].y, v[3].y}));
        }
    }
    size_t QuadCount() const { return vertices_.size() / 4; }
    size_t DrawCalls() const { return batches_.size(); }

private:
    struct Vertex {
        float x, y, u, v;
        float lx, ly;                      // pixels from a shape's centre (rounded shapes)
        float halfW, halfH, radius, edge;  // the shape; edge 0 fills, above 0 draws a ring that wide
        std::uint32_t rgba;
        float kind;  // 0 picture, 1 glyph coverage, 2 rounded shape
    };
    struct Batch {
        GLuint texture = 0;  // the picture bound for it (0: none needed yet)
        std::uint32_t firstQuad = 0, quads = 0;
    };
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        float lx0, ly0, lx1, ly1;
    };
    void AddQuad(Quad q, float halfW, float halfH, float radius, float edge, std::uint32_t rgba, float kind,
                 GLuint texture);
    void RoundedShape(const Rect& r, std::uint32_t rgba, float radius, float edge);

    float X(float x) const { return cx_ + (x - cx_) * scale_ + dx_; }
    float Y(float y) const { return cy_ + (y - cy_) * scale_ + dy_; }

    GlyphAtlas font_;
    float scale_ = 1, cx_ = 0, cy_ = 0, dx_ = 0, dy_ = 0;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, glyphTexture_ = 0;
    GLint sizeUniform_ = -1;
    size_t indexQuads_ = 0;  // quads the index buffer has room for
    int width_ = 0, height_ = 0;
    std::vector<Rect> clips_;
    std::vector<Vertex> vertices_, previousVertices_;
    std::vector<Batch> batches_, previousBatches_;
    int previousWidth_ = -1, previousHeight_ = -1;

    std::string folder_;
    PictureFiles files_;
    std::map<std::string, Texture, std::less<>> textures_;
    std::vector<std::string> missing_;
};

}  // namespace render
