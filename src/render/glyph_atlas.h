// The game's font as pixels: a TrueType file read with stb_truetype and baked at a few sizes
// into one atlas of coverage (one byte a texel), with the metrics to measure and place text at
// any size. A size is drawn from the smallest baked size at or above it, scaled down, so text
// stays sharp at every window size. No GL here: the painter uploads the atlas, and layout tests
// measure text without a context.
//
// Texts are Latin-1 (the game's labels); any other byte draws nothing and takes no room.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace render {

class GlyphAtlas {
public:
    static constexpr float kBakedSizes[] = {24, 40, 64, 104};

    // Reads and bakes the font file. False with the reason in `error`.
    bool Load(const std::string& fontFile, std::string& error);
    bool loaded() const { return !sizes_.empty(); }

    // Width in pixels of `text` drawn `pixelSize` pixels high (0 without a font).
    float Measure(std::string_view text, float pixelSize) const;

    // One glyph's quad: pixels from the pen (x right, y down from the line's top), and its
    // place in the atlas (0..1).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    // Calls `quad` for each visible glyph of `text` drawn `pixelSize` high with its line's top
    // left corner at (x, y).
    template <class F>
    void Lay(std::string_view text, float pixelSize, float x, float y, F&& quad) const {
        if (sizes_.empty() || pixelSize <= 0) return;
        const Baked& b = BakedFor(pixelSize);
        const float k = pixelSize / b.size;
        const float baseline = y + b.ascent * k;
        float pen = x;
        for (unsigned char c : text) {
            const Glyph& g = b.glyphs[c];
            if (g.u1 > g.u0)
                quad(Quad{pen + g.x0 * k, baseline + g.y0 * k, pen + g.x1 * k, baseline + g.y1 * k, g.u0,
                          g.v0, g.u1, g.v1});
            pen += g.advance * k;
        }
    }

    // The atlas: width x height bytes of coverage, rows from the top.
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // A texel of full coverage, for shapes drawn through the atlas (0..1).
    float solidU() const { return solidU_; }
    float solidV() const { return solidV_; }

private:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels from the pen at the baseline, at the baked size
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
    };
    struct Baked {
        float size = 0, ascent = 0;
        Glyph glyphs[256];
    };
    const Baked& BakedFor(float pixelSize) const;

    std::vector<Baked> sizes_;  // smallest first
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    float solidU_ = 0, solidV_ = 0;
};

// The game's font file: $PUMPWORKS_FONT when set, else the first of the rounded fonts the setup
// installs that is there (empty when none is).
std::string GameFontPath();

}  // namespace render
