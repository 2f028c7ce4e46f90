// The pictures read ahead hand out what reading each file then and there gives, once each, and
// nothing for a file that cannot be read; their mipmaps are the software renderer's own.
#include "render/picture_files.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/gl.h"
#include "render/world_renderer.h"

namespace {

namespace fs = std::filesystem;

class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("pumpworks-pictures-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Pictures of different sizes and colours, more than there are threads to read them.
        for (int i = 0; i < 12; ++i) {
            const int w = 8 + i, h = 4 + 2 * i;
            std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4));
            for (size_t k = 0; k < rgba.size(); ++k) rgba[k] = static_cast<unsigned char>(k * 7 + i * 31);
            ASSERT_NE(stbi_write_png(File(i).c_str(), w, h, 4, rgba.data(), w * 4), 0);
            expected_.push_back(rgba);
        }
        std::ofstream(folder_ / "broken.png") << "not a picture";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string File(int i) const {
        return (folder_ / ("picture_" + std::to_string(100 + i) + ".png")).string();
    }

    fs::path folder_;
    std::vector<std::vector<unsigned char>> expected_;
};

TEST_F(PictureFilesTest, EachFileComesOutAsReadingItGivesOnceAndAgainWhenAskedAgain) {
    render::PictureFiles files;
    files.Start(folder_.string());
    // Asked for out of order, some while the threads may still be at them.
    for (int i : {11, 0, 5, 3, 1, 2, 4, 6, 7, 8, 9, 10}) {
        const render::PictureFiles::Pixels p = files.Take(File(i));
        ASSERT_TRUE(p.rgba) << i;
        EXPECT_EQ(p.width, 8 + i);
        EXPECT_EQ(p.height, 4 + 2 * i);
        EXPECT_EQ(std::vector<unsigned char>(p.rgba.get(), p.rgba.get() + expected_[i].size()), expected_[i])
            << i;
    }
    const render::PictureFiles::Pixels again = files.Take(File(3));
    ASSERT_TRUE(again.rgba);
    EXPECT_EQ(std::vector<unsigned char>(again.rgba.get(), again.rgba.get() + expected_[3].size()),
              expected_[3]);
    EXPECT_FALSE(files.Take((folder_ / "broken.png").string()).rgba);
    EXPECT_FALSE(files.Take((folder_ / "missing.png").string()).rgba);
}

// Mesa's software renderer makes glGenerateMipmap's levels exactly as the files' threads do, so a
// picture looks the same whichever made them; a square, a wide and a tall picture, down to 1 x 1.
TEST_F(PictureFilesTest, TheMipmapsAreTheSoftwareRenderersOwn) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("mipmaps", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    ASSERT_TRUE(gl) << SDL_GetError();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = renderer && render::IsSoftwareRenderer(renderer);
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{128, 16}, std::pair{8, 32}}) {
        std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4));
        for (size_t k = 0; k < rgba.size(); ++k)
            rgba[k] = static_cast<unsigned char>((k * 2654435761u) >> 13);
        const std::string file =
            (folder_ / ("mip_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
        ASSERT_NE(stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4), 0);
        render::PictureFiles files;
        files.Start(folder_.string());
        const render::PictureFiles::Pixels p = files.Take(file);
        ASSERT_TRUE(p.rgba);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.get());
        glGenerateMipmap(GL_TEXTURE_2D);
        int lw = w, lh = h;
        ASSERT_EQ(p.levels.size(), static_cast<size_t>(std::log2(std::max(w, h)))) << w << "x" << h;
        for (size_t level = 0; level < p.levels.size(); ++level) {
            lw = std::max(1, lw / 2);
            lh = std::max(1, lh / 2);
            ASSERT_EQ(p.levels[level].size(), static_cast<size_t>(lw * lh * 4));
            std::vector<unsigned char> made(p.levels[level].size());
            glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level + 1), GL_RGBA, GL_UNSIGNED_BYTE,
                          made.data());
            int most = 0;
            for (size_t k = 0; k < made.size(); ++k)
                most = std::max(most, std::abs(made[k] - p.levels[level][k]));
            if (software)
                EXPECT_EQ(most, 0) << w << "x" << h << " level " << level + 1;
            else
                EXPECT_LE(most, 2) << w << "x" << h << " level " << level + 1 << " on " << renderer;
        }
        glDeleteTextures(1, &texture);
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_GL_ResetAttributes();
    SDL_Quit();
}

TEST_F(PictureFilesTest, StartingAgainOrClosingWhileReadingLosesNothing) {
    render::PictureFiles files;
    files.Start(folder_.string());
    files.Start(folder_.string());  // the first threads stop; the new ones read everything again
    EXPECT_TRUE(files.Take(File(7)).rgba);
    render::PictureFiles closing;
    closing.Start(folder_.string());  // destroyed at once, its threads still reading
}

}  // namespace
