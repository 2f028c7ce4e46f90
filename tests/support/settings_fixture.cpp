/*
 * Gives settings tests a store that is reset before and after each test, real folders to open it
 * in, and a clock that controls its autosave.
 */
#include "support/settings_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/wall_clock.h"

namespace pwtest {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SettingsTest::SetUp() {
    RuntimeTest::SetUp();
    pw::Settings::ResetForTests();
}

void SettingsTest::TearDown() {
    // Resets the store before its folder is deleted below; a failed delete goes into ec and
    // neither throws nor fails the test.
    pw::Settings::ResetForTests();
    RuntimeTest::TearDown();
    if (!root_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

std::string SettingsTest::MakeFolder() {
    if (root_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pumpworks-settings-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so pattern then holds the real path. Later
        // calls reuse it and add store1, store2 and so on after store0.
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
        root_ = pattern;
    }
    std::string folder = root_ + "/store" + std::to_string(folders_++);
    std::filesystem::create_directories(folder);
    return folder;
}

void SettingsTest::UseFakeClock(int64_t startMs) {
    clockMs = startMs;
    pw::WallClock::SetSource([this] { return clockMs; });
    pw::Settings::SetAutosaveClock([this] { return clockMs; });
}

bool SettingsTest::Restart(const std::string& folder) {
    pw::Settings::Close();
    return pw::Settings::Open(folder);
}

}  // namespace pwtest
