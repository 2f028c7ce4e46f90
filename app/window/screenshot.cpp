/*
 * Reads the back buffer into memory, reverses its rows and encodes them as PNG; an empty size or a
 * failed write returns false with the reason in `error`.
 */
#include "app/window/screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <vector>

#include "render/gl.h"

namespace app {

bool WriteScreenshot(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size";
        return false;
    }
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    // Rows must be packed tight: at GL's default alignment of 4, a 3-pixel row takes 12 bytes, not
    // 9, and would overrun `pixels`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Call before the buffer swap, which leaves the back buffer undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom to top; a PNG's top to bottom.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
        // With height 3, y = 0 takes row 2 and y = 2 takes row 0.
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)),
                    row, flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    }
    if (stbi_write_png(path.c_str(), width, height, 3, flipped.data(), static_cast<int>(row)) == 0) {
        error = "the screenshot could not be written to " + path;
        return false;
    }
    return true;
}

}  // namespace app
