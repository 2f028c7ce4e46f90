// The pictures read ahead hand out what reading each file then and there gives, once each, and
// nothing for a file that cannot be read.
#include "render/picture_files.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

TEST_F(PictureFilesTest, StartingAgainOrClosingWhileReadingLosesNothing) {
    render::PictureFiles files;
    files.Start(folder_.string());
    files.Start(folder_.string());  // the first threads stop; the new ones read everything again
    EXPECT_TRUE(files.Take(File(7)).rgba);
    render::PictureFiles closing;
    closing.Start(folder_.string());  // destroyed at once, its threads still reading
}

}  // namespace
