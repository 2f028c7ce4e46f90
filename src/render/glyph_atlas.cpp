/*
 * Bakes a TrueType font into one sheet of coverage and measures text against it. Load packs the
 * glyphs of each baked size into a sheet 1024 texels wide, crops it, and turns the packer's
 * results into pixel metrics and texture coordinates in sizes_. A non-empty sizes_ is what marks
 * the font as loaded. Measure and the header's Lay both choose their glyphs through BakedFor, so
 * measured and drawn widths agree.
 */
#include "render/glyph_atlas.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace render {

namespace {

// The game's texts: printable ASCII and the printable half of Latin-1.
struct Span {
    int first, count;
};
// Codes 32 to 126 and 160 to 255. The glyph tables have 256 slots, so a span has to end below 256.
constexpr Span kSpans[] = {{32, 95}, {160, 96}};

// Small sizes get twice the texels across, so that a glyph placed at a fraction of a pixel
// keeps its shape; the large ones are drawn scaled down and need none.
int OversampleFor(float size) {
    return size <= 40 ? 2 : 1;
}

// An empty file counts as a failure, so the font parser gets at least some bytes.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

}  // namespace

bool GlyphAtlas::Load(const std::string& fontFile, std::string& error) {
    // Cleared first, so a load that fails leaves loaded() false even after an earlier success.
    sizes_.clear();
    std::vector<unsigned char> ttf;
    std::error_code ec;
    if (fontFile.empty() || !std::filesystem::is_regular_file(fontFile, ec)) {
        error = "the game's font was not found (" +
                (fontFile.empty() ? std::string("none installed") : fontFile) + "); run scripts/setup";
        return false;
    }
    stbtt_fontinfo info;
    if (!ReadFile(fontFile, ttf) ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "the game's font could not be read: " + fontFile;
        return false;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);

    // Packs every size into one atlas, taller each time it does not fit.
    constexpr int kWidth = 1024;
    std::vector<stbtt_packedchar> packed;
    for (int height = 1024; height <= 8192; height *= 2) {
        pixels_.assign(static_cast<size_t>(kWidth) * static_cast<size_t>(height), 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, pixels_.data(), kWidth, height, 0, 1, nullptr)) break;
        // Indexed by size, then by character code: code 65 at the second size is entry 256 + 65 =
        // 321. Slots outside the spans stay zero.
        packed.assign(std::size(kBakedSizes) * 256, stbtt_packedchar{});
        bool fits = true;
        for (size_t s = 0; s < std::size(kBakedSizes) && fits; ++s) {
            const int over = OversampleFor(kBakedSizes[s]);
            // The packer applies this to the ranges packed after it, so it is set again before
            // each size.
            stbtt_PackSetOversampling(&pack, static_cast<unsigned>(over), 1);
            for (const Span& span : kSpans) {
                if (!stbtt_PackFontRange(&pack, ttf.data(), 0, kBakedSizes[s], span.first, span.count,
                                         &packed[s * 256 + static_cast<size_t>(span.first)])) {
                    fits = false;
                    break;
                }
            }
        }
        stbtt_PackEnd(&pack);
        if (!fits) continue;
        width_ = kWidth;
        height_ = height;
        break;
    }
    if (height_ == 0) {
        error = "the game's font does not fit its atlas: " + fontFile;
        return false;
    }
    // Crop to the rows in use, then a few rows of full coverage below them for solid shapes.
    int used = 0;
    // y1 is one past a glyph's last row, so the largest is the number of rows in use.
    for (const stbtt_packedchar& c : packed) used = std::max<int>(used, c.y1);
    height_ = used + 4;
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    for (int y = used; y < height_; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, 4, std::uint8_t{255});
    // The middle of the 4 x 4 block filled above, two texels from each side, so linear filtering
    // mixes in nothing but full coverage.
    solidU_ = 2.0f / static_cast<float>(width_);
    solidV_ = (static_cast<float>(used) + 2.0f) / static_cast<float>(height_);

    const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
    for (size_t s = 0; s < std::size(kBakedSizes); ++s) {
        Baked b;
        b.size = kBakedSizes[s];
        b.ascent = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, b.size);
        for (const Span& span : kSpans)
            for (int c = span.first; c < span.first + span.count; ++c) {
                const stbtt_packedchar& p = packed[s * 256 + static_cast<size_t>(c)];
                Glyph& g = b.glyphs[c];
                // Set before the skip below: a space still moves the pen, while its zero u0 and u1
                // keep Lay from drawing it.
                g.advance = p.xadvance;
                if (p.x1 <= p.x0 || p.y1 <= p.y0) continue;  // a space
                g.x0 = p.xoff;
                g.y0 = p.yoff;
                g.x1 = p.xoff2;
                g.y1 = p.yoff2;
                // Divided by the cropped size, so this has to come after the crop.
                g.u0 = static_cast<float>(p.x0) * iw;
                g.v0 = static_cast<float>(p.y0) * ih;
                g.u1 = static_cast<float>(p.x1) * iw;
                g.v1 = static_cast<float>(p.y1) * ih;
            }
        sizes_.push_back(b);
    }
    return true;
}

// Needs a non-empty sizes_, which callers check first. A 30 pixel text uses the 40 size; a 120
// pixel one falls through to 104 and is scaled up.
const GlyphAtlas::Baked& GlyphAtlas::BakedFor(float pixelSize) const {
    for (const Baked& b : sizes_)
        if (b.size >= pixelSize) return b;
    return sizes_.back();
}

float GlyphAtlas::Measure(std::string_view text, float pixelSize) const {
    if (sizes_.empty() || pixelSize <= 0) return 0;
    const Baked& b = BakedFor(pixelSize);
    float width = 0;
    for (unsigned char c : text) width += b.glyphs[c].advance;
    // Advances are in pixels at the baked size: a sum of 100 at size 40, asked for at 30, gives
    // 75.
    return width * pixelSize / b.size;
}

std::string GameFontPath() {
    if (const char* env = std::getenv("PUMPWORKS_FONT"); env && *env) return env;
    for (const char* p : {"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

}  // namespace render
