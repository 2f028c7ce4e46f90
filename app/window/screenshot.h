// Writes what the window shows (the GL back buffer of the frame just drawn) as a PNG file.
#pragma once

#include <string>

namespace app {
bool WriteScreenshot(const std::string& path, int width, int height, std::string& error);
}
