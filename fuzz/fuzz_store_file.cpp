// The stored settings on any main file and journal: the game always starts (the store opens,
// maybe setting the file aside) and keeps working, and nothing crashes. An input is
// [4 bytes: length n of the main file, little-endian][n bytes: settings.db][rest: settings.db-wal];
// no rest means no journal. Seeds: fuzz/corpus/store_file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/host/settings.h"

namespace {

void Write(const std::string& path, const uint8_t* data, size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
}

const std::string& Folder() {
    static const std::string folder = [] {
        const char* shm = "/dev/shm";
        std::string base =
            std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path().string();
        return base + "/pumpworks-fuzz-store-" + std::to_string(::getpid());
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        pw::Log::SetSink([](pw::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size < 4) return 0;
    uint32_t mainSize;
    std::memcpy(&mainSize, data, 4);
    data += 4;
    size -= 4;
    if (mainSize > size) mainSize = static_cast<uint32_t>(size);

    namespace fs = std::filesystem;
    const std::string& folder = Folder();
    fs::remove_all(folder);
    fs::create_directories(folder);
    Write(folder + "/settings.db", data, mainSize);
    if (size > mainSize) Write(folder + "/settings.db-wal", data + mainSize, size - mainSize);

    pw::Settings::ResetForTests();
    if (!pw::Settings::Open(folder)) std::abort();  // the game must always start
    (void)pw::Settings::GetInt("ZOMBIE_CURRENT_LVL");
    (void)pw::Settings::GetString("NickName");
    pw::Settings::SetInt("Total_Money", pw::Settings::GetInt("Total_Money") + 1);
    if (!pw::Settings::Save()) std::abort();
    pw::Settings::ResetForTests();
    fs::remove_all(folder);
    return 0;
}
