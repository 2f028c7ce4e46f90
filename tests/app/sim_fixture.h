// Runs `pumpworks sim` inside a test and hands back what it printed; save folders of its own are
// removed when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/tools/headless_runner.h"
#include "support/runtime_fixture.h"

namespace pwtest {

class SimTest : public RuntimeTest {
protected:
    void TearDown() override {
        std::error_code ec;
        for (const std::filesystem::path& p : folders_) std::filesystem::remove_all(p, ec);
        RuntimeTest::TearDown();
    }

    // A new empty folder under the system's temporary folder, removed when the test ends.
    std::string Folder() {
        namespace fs = std::filesystem;
        fs::path p = fs::temp_directory_path() / ("pumpworks-sim-test-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(folders_.size()));
        fs::remove_all(p);
        fs::create_directories(p);
        folders_.push_back(p);
        return p.string();
    }

    // The output of `pumpworks sim --scene S --minutes M --seed N [--save-dir D] [--player P]`.
    static std::string Sim(const std::string& scene, double minutes, uint32_t seed,
                           const std::string& saveDir = {}, const std::string& player = "idle") {
        app::SimOptions o;
        o.scene = scene;
        o.seconds = minutes * 60;
        o.secondsAreGame = true;
        o.seed = seed;
        o.saveDir = saveDir;
        o.player = player;
        std::ostringstream out, err;
        EXPECT_EQ(app::RunSim(o, out, err), 0) << err.str();
        return out.str();
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::vector<std::filesystem::path> folders_;
};

}  // namespace pwtest
