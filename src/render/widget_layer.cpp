/*
 * Keeps the widgets' picture in a texture between frames and blends it over the world, touching
 * just the tiles marked as drawn into. A caller asks Holds for the current size first, redraws
 * what changed between Begin or BeginArea and End, marking rectangles with MarkCovered, and calls
 * DrawOver for the frame. Marks collect in covered_, one byte a tile; DrawOver turns them into
 * triangles when rectanglesDirty_ says a redraw was begun since the last time. Widgets and tiles
 * count rows from the top while GL counts from the bottom, so BeginArea and BuildRectangles flip
 * y.
 */
#include "render/widget_layer.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// The covered tiles as rectangles in window pixels, each with the layer's texel under it.
const char* kLayerVertex = R"(
layout(location = 0) in vec2 aPixel;
uniform vec2 uSize;
out vec2 vUv;
void main() {
    vUv = aPixel / uSize;
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kLayerFragment = R"(
in vec2 vUv;
uniform sampler2D uLayer;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uLayer, vUv);
}
)";

}  // namespace

// Makes the GL names and the vertex format; the texture gets its storage and the framebuffer its
// attachment in Resize, called by Holds when the size differs.
bool WidgetLayer::Init(std::string& error) {
    program_ = CompileProgram("widget layer", kLayerVertex, kLayerFragment, error);
    if (!program_) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &texture_);
    return CheckGlError("widget layer init", &error);
}

void WidgetLayer::Shutdown() {
    if (!program_) return;
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
    program_ = vao_ = vbo_ = fbo_ = texture_ = 0;
    width_ = height_ = 0;
    valid_ = false;
}

bool WidgetLayer::Resize(int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width_ = width;
    height_ = height;
    // Rounded up so that a partial tile at the edge counts: a width of 100 gives (100 + 31) / 32 =
    // 4 columns, the last 4 pixels wide.
    columns_ = (width + kTile - 1) / kTile;
    rows_ = (height + kTile - 1) / kTile;
    return ok;
}

bool WidgetLayer::Holds(int width, int height) {
    if (width != width_ || height != height_) {
        // Resizing throws the old picture away, hence the reset of valid_, and leaves framebuffer
        // 0 bound.
        Resize(width, height);
        valid_ = false;
    }
    return valid_;
}

void WidgetLayer::Begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ++redraws_;
    covered_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
    rectanglesDirty_ = true;
    valid_ = true;
}

// covered_ is left as it was: tiles marked earlier stay marked, since widgets outside the area are
// not drawn again.
void WidgetLayer::BeginArea(float x0, float y0, float x1, float y1) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    const int left = std::clamp(static_cast<int>(std::floor(x0)), 0, width_);
    const int right = std::clamp(static_cast<int>(std::ceil(x1)), 0, width_);
    const int top = std::clamp(static_cast<int>(std::floor(y0)), 0, height_);
    const int bottom = std::clamp(static_cast<int>(std::ceil(y1)), 0, height_);
    glEnable(GL_SCISSOR_TEST);
    // GL's scissor starts at the bottom: in a layer 100 high, an area from y 10 to 30 starts at 70
    // and is 20 high.
    glScissor(left, height_ - bottom, std::max(right - left, 0), std::max(bottom - top, 0));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ++redraws_;
    rectanglesDirty_ = true;
}

void WidgetLayer::MarkCovered(float x0, float y0, float x1, float y1) {
    if (covered_.empty() || x1 <= x0 || y1 <= y0 || x1 <= 0 || y1 <= 0) return;
    // The far edge counts as inside: x from 40 to 64 marks columns 1 and 2. A tile too many merely
    // blends clear texels.
    const int c0 = std::clamp(static_cast<int>(x0) / kTile, 0, columns_ - 1);
    const int c1 = std::clamp(static_cast<int>(x1) / kTile, 0, columns_ - 1);
    const int r0 = std::clamp(static_cast<int>(y0) / kTile, 0, rows_ - 1);
    const int r1 = std::clamp(static_cast<int>(y1) / kTile, 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) covered_[static_cast<size_t>(r * columns_ + c)] = 1;
}

int WidgetLayer::CoveredTiles() const {
    return static_cast<int>(std::count(covered_.begin(), covered_.end(), 1));
}

void WidgetLayer::BuildRectangles() {
    // Runs of covered tiles along each row of tiles (rows from the top, as the widgets count).
    rectangles_.clear();
    for (int r = 0; r < rows_; ++r) {
        // With height 100, row 0 spans 100 down to 68 and row 3 spans 4 down to 0, cut at the
        // bottom edge.
        const float top = static_cast<float>(height_ - r * kTile);
        const float bottom = static_cast<float>(std::max(height_ - (r + 1) * kTile, 0));
        for (int c = 0; c < columns_;) {
            if (!covered_[static_cast<size_t>(r * columns_ + c)]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns_ && covered_[static_cast<size_t>(r * columns_ + c)]) ++c;
            const float left = static_cast<float>(first * kTile);
            const float right = static_cast<float>(std::min(c * kTile, width_));
            rectangles_.insert(rectangles_.end(), {left, bottom, right, bottom, right, top, left, bottom,
                                                   right, top, left, top});
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rectangles_.size() * sizeof(float)),
                 rectangles_.data(), GL_STATIC_DRAW);
    rectanglesDirty_ = false;
}

void WidgetLayer::End(GLuint target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void WidgetLayer::DrawOver() {
    if (covered_.empty()) return;
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour is already multiplied by alpha: half-transparent red is stored as (0.5, 0, 0, 0.5)
    // and gives (1, 0.5, 0.5) over white. GL_SRC_ALPHA here would darken it a second time.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUniform1i(glGetUniformLocation(program_, "uLayer"), 0);
    // MarkCovered does not set the flag, so marks must be made between a Begin or BeginArea and
    // the next DrawOver.
    if (rectanglesDirty_) BuildRectangles();
    if (rectangles_.empty()) return;
    glUniform2f(glGetUniformLocation(program_, "uSize"), static_cast<float>(width_),
                static_cast<float>(height_));
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(rectangles_.size() / 2));
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}

}  // namespace render
