/*
 * Records a frame's 2D shapes, pictures and text as quads, then draws them with one shader in as
 * few texture changes as their order allows. A frame starts with Begin; the drawing calls then
 * apply the current transform, and mostly go through AddQuad, which cuts to the current clip and
 * appends to vertices_ and batches_. Render uploads and draws that list, while CompareWithPrevious
 * sets it against the last frame's list to find what changed. The font has to be loaded before
 * Init, which uploads its atlas, and the GL calls need a current context.
 */
#include "render/painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"

namespace render {

namespace {

// Takes window pixels with y down and turns them into clip space: in a window 100 high, y 0
// becomes 1 (the top) and y 100 becomes -1. The other attributes pass through for the fragment
// stage to choose by kind.
const char* kPainterVertex = R"(
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aColour;
layout(location = 5) in float aKind;
uniform vec2 uSize;
out vec2 vUv;
out vec2 vLocal;
out vec4 vShape;
out vec4 vColour;
out float vKind;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vShape = aShape;
    vColour = aColour;
    vKind = aKind;
    gl_Position = vec4(aPixel.x / uSize.x * 2.0 - 1.0, 1.0 - aPixel.y / uSize.y * 2.0, 0.0, 1.0);
}
)";

// A picture texel times the colour; the font's coverage as the colour's alpha; or a rounded
// rectangle (a ring when vShape.w is above 0) by its distance, a pixel of soft edge.
const char* kPainterFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec4 vShape;
in vec4 vColour;
in float vKind;
uniform sampler2D uPicture;
uniform sampler2D uGlyphs;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColour;
    if (vKind < 0.5) {
        c *= texture(uPicture, vUv);
    } else if (vKind < 1.5) {
        c.a *= texture(uGlyphs, vUv).r;
    } else {
        vec2 q = abs(vLocal) - vShape.xy + vec2(vShape.z);
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vShape.z;
        float cover = clamp(0.5 - d, 0.0, 1.0);
        if (vShape.w > 0.0) cover *= clamp(0.5 + d + vShape.w, 0.0, 1.0);
        c.a *= cover;
    }
    fragColor = c;
}
)";

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// Alpha is the top byte and the colour bits below it are kept: alpha 200 with k 0.5 becomes 100. k
// is clamped, so an overshooting animation cannot overflow into a wrong alpha.
std::uint32_t Faded(std::uint32_t rgba, float k) {
    const float a = static_cast<float>(rgba >> 24) * std::clamp(k, 0.0f, 1.0f);
    return (rgba & 0x00ffffffu) | static_cast<std::uint32_t>(std::lround(a)) << 24;
}

std::uint32_t RgbaOf(float r, float g, float b, float a) {
    // Values outside 0..1 are clamped before scaling; 0.5 gives 127.5, which rounds to 128.
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Rgba(ch(r), ch(g), ch(b), ch(a));
}

Painter::~Painter() {
    // This makes GL calls when anything was created, so the context has to outlive the painter or
    // Shutdown has to be called earlier.
    Shutdown();
}

bool Painter::LoadFont(const std::string& fontFile, std::string& error) {
    return font_.Load(fontFile, error);
}

bool Painter::Init(std::string& error) {
    program_ = CompileProgram("painter", kPainterVertex, kPainterFragment, error);
    if (!program_) return false;
    glUseProgram(program_);
    sizeUniform_ = glGetUniformLocation(program_, "uSize");
    // The samplers are tied to their units once: 0 for pictures, 1 for the glyph atlas. Render
    // binds its textures to match.
    glUniform1i(glGetUniformLocation(program_, "uPicture"), 0);
    glUniform1i(glGetUniformLocation(program_, "uGlyphs"), 1);
    glUseProgram(0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array remembers this binding, so it is made while vao_ is bound; Render then gets
    // the index buffer just by binding vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // With a buffer bound, GL takes the pointer argument as a byte offset into it.
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, lx)));
    glEnableVertexAttribArray(3);
    // One vec4 read from four neighbouring floats: halfW, halfH, radius and edge. They must stay
    // together and in this order in Vertex.
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, halfW)));
    glEnableVertexAttribArray(4);
    // Four bytes normalised to 0..1. On a little-endian machine the top byte, alpha, comes last
    // and so lands in the shader's a.
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, rgba)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, kind)));
    glBindVertexArray(0);

    glGenTextures(1, &glyphTexture_);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    // Rows are packed one byte a texel; GL's default alignment of 4 would misread widths that are
    // not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without a font a single empty texel is uploaded, so the shader still has a complete texture
    // to sample.
    const std::uint8_t none = 0;
    const bool hasFont = font_.loaded();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, hasFont ? font_.width() : 1, hasFont ? font_.height() : 1, 0,
                 GL_RED, GL_UNSIGNED_BYTE, hasFont ? font_.pixels().data() : &none);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return CheckGlError("painter init", &error);
}

void Painter::Shutdown() {
    // Pictures go before the program check below, because Picture can create textures whether or
    // not Init succeeded.
    for (auto& [name, t] : textures_)
        if (t.id != 0) glDeleteTextures(1, &t.id);
    textures_.clear();
    if (!program_) return;
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteTextures(1, &glyphTexture_);
    // Zeroed names make a second call harmless, as when the destructor follows an explicit
    // Shutdown.
    program_ = vao_ = vbo_ = ibo_ = glyphTexture_ = 0;
    // A later Init makes a new, empty index buffer; zero here makes Render fill it.
    indexQuads_ = 0;
}

// Loads a picture on first use and answers from the cache after that. A failure is cached too, as
// an entry with id 0, so a missing file is reported once and then gives nullptr without touching
// the disk each frame.
const Texture* Painter::Picture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end())
        return it->second.id != 0 ? &it->second : nullptr;
    // Creates the entry before loading; if the load fails, this is what remembers the failure.
    Texture& t = textures_[name];
    const std::string file = (std::filesystem::path(folder_) / (name + ".png")).string();
    PictureFiles::Pixels decoded = files_.Take(file);
    t.width = decoded.width;
    t.height = decoded.height;
    const unsigned char* pixels = decoded.rgba.get();
    if (pixels == nullptr) {
        missing_.push_back(name);
        pw::Log::Warning("window: picture '" + name + "' could not be loaded from " + file);
        return nullptr;
    }
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Pictures are drawn much smaller than they are rasterised: mipmaps keep them smooth.
    int w = t.width, h = t.height;
    // The levels list starts at the first reduction, hence level + 1. Sizes are halved and rounded
    // down, never below 1: 300 x 200 gives 150 x 100, 75 x 50, 37 x 25. The data of each level has
    // to match these sizes.
    for (size_t level = 0; level < decoded.levels.size(); ++level) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level + 1), GL_RGBA8, w, h, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, decoded.levels[level].data());
    }
    // Only when the decoder brought no reductions of its own. The mipmap filter below needs a full
    // chain, or the texture would be incomplete.
    if (decoded.levels.empty()) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return &t;
}

void Painter::Begin(int width, int height) {
    // Saved before the new size overwrites it, for CompareWithPrevious to see a resize.
    previousWidth_ = width_;
    previousHeight_ = height_;
    width_ = width;
    height_ = height;
    // The finished frame becomes the previous one, and the older list's storage is reused for the
    // new frame after clearing.
    std::swap(vertices_, previousVertices_);
    std::swap(batches_, previousBatches_);
    vertices_.clear();
    batches_.clear();
    clips_.clear();
    // The whole window is the bottom clip. AddQuad and PushClip read clips_.back(), so the stack
    // must never be empty while drawing.
    clips_.push_back({0, 0, static_cast<float>(width), static_cast<float>(height)});
    ResetTransform();
}

// Only stores the values. They are applied as each shape is recorded, so a change affects later
// shapes and not those already in the list.
void Painter::SetTransform(float scale, float cx, float cy, float dx, float dy) {
    scale_ = scale;
    cx_ = cx;
    cy_ = cy;
    dx_ = dx;
    dy_ = dy;
}

void Painter::PushClip(const Rect& given) {
    // Converted to window pixels now, so a transform set later does not move a clip already
    // pushed.
    const Rect r{X(given.x), Y(given.y), given.width * scale_, given.height * scale_};
    const Rect& c = clips_.back();
    const float x0 = std::max(c.x, r.x), y0 = std::max(c.y, r.y);
    const float x1 = std::min(c.Right(), r.Right()), y1 = std::min(c.Bottom(), r.Bottom());
    // The overlap with the enclosing clip, so a nested clip can only shrink. Rectangles that do
    // not meet give a zero size, and AddQuad then drops whatever is drawn.
    clips_.push_back({x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)});
}

void Painter::PopClip() {
    // The window clip from Begin stays even if there is one pop too many.
    if (clips_.size() > 1) clips_.pop_back();
}

// Takes a quad in the caller's coordinates, transforms it, cuts it to the clip and appends it to
// the current batch. kind selects the shader branch: 0 a picture, 1 glyph coverage, 2 a rounded
// shape. texture is 0 for everything but pictures.
void Painter::AddQuad(Quad q, float halfW, float halfH, float radius, float edge, std::uint32_t rgba,
                      float kind, GLuint texture) {
    if ((rgba >> 24) == 0) return;
    if (scale_ != 1 || dx_ != 0 || dy_ != 0) {
        q.x0 = X(q.x0);
        q.x1 = X(q.x1);
        q.y0 = Y(q.y0);
        q.y1 = Y(q.y1);
        // The shape's measures scale with its corners, because the shader works out distances in
        // window pixels; the soft edge thus stays a pixel wide at any scale.
        for (float* v : {&q.lx0, &q.ly0, &q.lx1, &q.ly1, &halfW, &halfH, &radius, &edge}) *v *= scale_;
    }
    // Cut to the clip rectangle: every attribute is linear across the quad.
    const Rect& c = clips_.back();
    // Comes before the cut, which divides by the width and the height.
    if (q.x1 <= q.x0 || q.y1 <= q.y0) return;
    // Trims one axis and moves the paired attributes by the same fractions. A quad from 0 to 100
    // cut to 25..75 has t0 0.25 and t1 0.75, so a u of 0..1 becomes 0.25..0.75. Returns false when
    // nothing is left.
    auto cut = [](float& a0, float& a1, float lo, float hi, float* pairs[][2], int n) {
        const float w = a1 - a0;
        const float t0 = std::max(0.0f, (lo - a0) / w), t1 = std::min(1.0f, (hi - a0) / w);
        if (t1 <= t0) return false;
        for (int i = 0; i < n; ++i) {
            const float p0 = *pairs[i][0], p1 = *pairs[i][1];
            *pairs[i][0] = Lerp(p0, p1, t0);
            *pairs[i][1] = Lerp(p0, p1, t1);
        }
        // a0 is overwritten next, but a1 still has to be worked out from the old value.
        const float b0 = a0;
        a0 = b0 + w * t0;
        a1 = b0 + w * t1;
        return true;
    };
    float* xs[][2] = {{&q.u0, &q.u1}, {&q.lx0, &q.lx1}};
    float* ys[][2] = {{&q.v0, &q.v1}, {&q.ly0, &q.ly1}};
    // halfW, halfH and radius are left whole: the cut shape keeps its true outline and gets no new
    // rounded corners at the clip's edge.
    if (!cut(q.x0, q.x1, c.x, c.Right(), xs, 2) || !cut(q.y0, q.y1, c.y, c.Bottom(), ys, 2)) return;

    // A new batch starts only when two different pictures meet. Shapes and text read no picture,
    // so they join any batch, and a batch begun by them takes the first picture that follows. A
    // rectangle, picture A, text and picture B make two batches, still drawn in the order given.
    if (batches_.empty() ||
        (texture != 0 && batches_.back().texture != 0 && batches_.back().texture != texture))
        batches_.push_back({texture, static_cast<std::uint32_t>(vertices_.size() / 4), 0});
    if (texture != 0) batches_.back().texture = texture;
    ++batches_.back().quads;
    // Corners run top-left, top-right, bottom-right, bottom-left, the order Render's index pattern
    // expects.
    const float px[4] = {q.x0, q.x1, q.x1, q.x0}, py[4] = {q.y0, q.y0, q.y1, q.y1};
    const float pu[4] = {q.u0, q.u1, q.u1, q.u0}, pv[4] = {q.v0, q.v0, q.v1, q.v1};
    const float plx[4] = {q.lx0, q.lx1, q.lx1, q.lx0}, ply[4] = {q.ly0, q.ly0, q.ly1, q.ly1};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(
            {px[i], py[i], pu[i], pv[i], plx[i], ply[i], halfW, halfH, radius, edge, rgba, kind});
}

// Shared by the rectangles and circles. The local coordinates are measured from the shape's
// centre, where the shader's distance has its origin; edge 0 means filled, and above 0 it is the
// thickness of a ring running inward from the outline.
void Painter::RoundedShape(const Rect& r, std::uint32_t rgba, float radius, float edge) {
    if (r.width <= 0 || r.height <= 0) return;
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // No more than half the shorter side: a 100 x 20 bar asked for a rounding of 40 gets 10 and
    // becomes a pill.
    radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    // Half a pixel of room all round for the soft edge.
    constexpr float m = 1;
    // The quad and its local coordinates grow by the same margin, while hw and hh keep the real
    // size, so the outline does not move.
    AddQuad({r.x - m, r.y - m, r.Right() + m, r.Bottom() + m, 0, 0, 0, 0, -hw - m, -hh - m, hw + m, hh + m},
            hw, hh, radius, edge, rgba, 2, 0);
}

void Painter::FillRect(const Rect& r, std::uint32_t rgba, float rounding) {
    RoundedShape(r, rgba, rounding, 0);
}

void Painter::StrokeRect(const Rect& r, std::uint32_t rgba, float rounding, float thickness) {
    // A thickness of 0 would mean a filled shape, so at least half a pixel is passed.
    RoundedShape(r, rgba, rounding, std::max(thickness, 0.5f));
}

void Painter::FillCircle(float cx, float cy, float radius, std::uint32_t rgba) {
    RoundedShape({cx - radius, cy - radius, 2 * radius, 2 * radius}, rgba, radius, 0);
}

void Painter::StrokeCircle(float cx, float cy, float radius, std::uint32_t rgba, float thickness) {
    // The ring is centred on the given radius: radius 20 with thickness 4 covers 18 to 22.
    const float outer = radius + thickness * 0.5f;
    RoundedShape({cx - outer, cy - outer, 2 * outer, 2 * outer}, rgba, outer, std::max(thickness, 0.5f));
}

void Painter::FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, std::uint32_t rgba) {
    if ((rgba >> 24) == 0) return;
    // The corners are transformed here because triangles do not go through AddQuad.
    x0 = X(x0);
    x1 = X(x1);
    x2 = X(x2);
    y0 = Y(y0);
    y1 = Y(y1);
    y2 = Y(y2);
    const Rect& c = clips_.back();
    const float minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    const float minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    // Drops a triangle whose bounding box lies wholly outside the clip.
    if (maxX <= c.x || minX >= c.Right() || maxY <= c.y || minY >= c.Bottom()) return;
    // Drawn through the atlas's solid texels as a quad whose last corner repeats the third.
    // (Not cut to the clip: the game's triangles lie inside their widgets.)
    if (batches_.empty()) batches_.push_back({0, static_cast<std::uint32_t>(vertices_.size() / 4), 0});
    // Any batch will do: kind 1 reads the glyph atlas on its own unit, whatever picture the batch
    // has.
    ++batches_.back().quads;
    const float u = font_.solidU(), v = font_.solidV();
    // The repeated corner makes the quad's second half an empty triangle, so the shared index
    // pattern still fits.
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y1}, {x2, y2}, {x2, y2}})
        vertices_.push_back({x, y, u, v, 0, 0, 0, 0, 0, 0, rgba, 1});
}

void Painter::Image(const Texture& t, const Rect& r, float u0, float v0, float u1, float v1,
                    std::uint32_t rgba) {
    if (t.id == 0) return;
    AddQuad({r.x, r.y, r.Right(), r.Bottom(), u0, v0, u1, v1, 0, 0, 0, 0}, 0, 0, 0, 0, rgba, 0, t.id);
}

// corner is a fraction of the shorter side, in the picture and on screen alike. A 200 x 100
// picture with 0.25 has 25 texel corners (u 0.125, v 0.25); drawn at 400 x 80 they are 20 pixels.
// Corners keep their shape while the edges and the middle stretch.
void Painter::NineSlice(const Texture& t, const Rect& r, float corner, std::uint32_t rgba) {
    if (t.id == 0 || r.width <= 0 || r.height <= 0) return;
    const float srcShort = static_cast<float>(std::min(t.width, t.height));
    const float u = corner * srcShort / static_cast<float>(t.width);
    const float v = corner * srcShort / static_cast<float>(t.height);
    // Held to half of each side, so opposite corners meet but never overlap.
    const float c = std::min({corner * std::min(r.width, r.height), r.width * 0.5f, r.height * 0.5f});
    const float xs[4] = {r.x, r.x + c, r.Right() - c, r.Right()};
    const float ys[4] = {r.y, r.y + c, r.Bottom() - c, r.Bottom()};
    const float us[4] = {0, u, 1 - u, 1};
    const float vs[4] = {0, v, 1 - v, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // When the corners take the whole width or height, the middle strip is empty.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            AddQuad({xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], 0, 0, 0, 0}, 0,
                    0, 0, 0, rgba, 0, t.id);
        }
}

void Painter::Text(std::string_view text, float pixelSize, float x, float y, std::uint32_t rgba) {
    font_.Lay(text, pixelSize, x, y, [&](const GlyphAtlas::Quad& g) {
        AddQuad({g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, 0, 0, 0, 0}, 0, 0, 0, 0, rgba, 1, 0);
    });
}

// Draws the recorded list over the current framebuffer and leaves it in place, so it can be drawn
// again or compared. area, in window pixels with y down, limits which pixels are touched; nullptr
// means the whole window.
void Painter::Render(const Rect* area) {
    if (!program_ || vertices_.empty()) return;
    const size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    // The index pattern is the same for every quad, so the buffer is rebuilt only when it is too
    // short, and at least doubles to make that rare. Quad 1 gets 4, 5, 6, 4, 6, 7.
    if (quads > indexQuads_) {
        indexQuads_ = std::max(quads, indexQuads_ * 2);
        std::vector<std::uint32_t> indices;
        indices.reserve(indexQuads_ * 6);
        for (std::uint32_t q = 0; q < indexQuads_; ++q)
            for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha is blended with its own factor so an opaque target stays opaque: half-transparent over
    // alpha 1 gives 0.5 + 0.5 = 1, where the colour's factor would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (area) {
        // Rounded outward so pixels the area only partly covers are redrawn too, then held inside
        // the window.
        const int left = std::clamp(static_cast<int>(std::floor(area->x)), 0, width_);
        const int right = std::clamp(static_cast<int>(std::ceil(area->Right())), 0, width_);
        const int top = std::clamp(static_cast<int>(std::floor(area->y)), 0, height_);
        const int bottom = std::clamp(static_cast<int>(std::ceil(area->Bottom())), 0, height_);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom: in a window 1000 high, an area ending at y 300 starts at
        // row 700.
        glScissor(left, height_ - bottom, std::max(right - left, 0), std::max(bottom - top, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glUseProgram(program_);
    glUniform2f(sizeUniform_, static_cast<float>(width_), static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches_) {
        // A batch without a picture never samples unit 0; the atlas just keeps a valid texture
        // bound there.
        glBindTexture(GL_TEXTURE_2D, b.texture != 0 ? b.texture : glyphTexture_);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // Scissor and blending are switched off again, but the depth test and culling also stay off,
    // so drawing that needs them has to enable them itself.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// Meant for after the frame's shapes are recorded and before the next Begin, which replaces the
// previous list. Quads are compared by their place in the list, so one added or removed quad makes
// the whole window count as changed.
Painter::Change Painter::CompareWithPrevious() const {
    Change change;
    bool sameShape = width_ == previousWidth_ && height_ == previousHeight_ &&
                     vertices_.size() == previousVertices_.size() &&
                     batches_.size() == previousBatches_.size();
    // Batches are compared as well, since two pictures swapped in place can leave the vertices
    // identical.
    for (size_t i = 0; sameShape && i < batches_.size(); ++i)
        sameShape = batches_[i].texture == previousBatches_[i].texture &&
                    batches_[i].firstQuad == previousBatches_[i].firstQuad &&
                    batches_[i].quads == previousBatches_[i].quads;
    if (!sameShape) {
        change.any = change.all = true;
        change.area = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
        return change;
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t q = 0; q * 4 < vertices_.size(); ++q) {
        const Vertex* now = &vertices_[q * 4];
        const Vertex* was = &previousVertices_[q * 4];
        if (std::memcmp(now, was, 4 * sizeof(Vertex)) == 0) continue;
        change.any = true;
        // Both the old and the new corners count, so the area covers where a shape was and where
        // it is now: a 10 pixel square moved from x 0 to x 30 gives 0 to 40.
        for (const Vertex* v : {now, was})
            for (int k = 0; k < 4; ++k) {
                x0 = std::min(x0, v[k].x);
                y0 = std::min(y0, v[k].y);
                x1 = std::max(x1, v[k].x);
                y1 = std::max(y1, v[k].y);
            }
    }
    if (change.any) change.area = {x0, y0, x1 - x0, y1 - y0};
    return change;
}

}  // namespace render
