// `pumpworks sim --scene press`: its minute lines and summary, and the same run from the same seed
// and save printing the same text, line for line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/tools/headless_runner.h"
#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;

class PressSimTest : public pwtest::SimTest {
protected:
    static std::string Sim(double minutes, uint32_t seed, const std::string& saveDir = {},
                           const std::string& player = "idle") {
        return SimTest::Sim("press", minutes, seed, saveDir, player);
    }
};

TEST_F(PressSimTest, AMinuteLinePerGameMinuteAndASummary) {
    const std::vector<std::string> lines = Lines(Sim(2, 1));
    ASSERT_EQ(lines.size(), 4u);
    // A first run: 20 granted, one plate, the first stage, the pool as the scene makes it.
    EXPECT_EQ(lines[0].rfind("01:00  panel ", 0), 0u) << lines[0];
    for (const char* part :
         {"  income 1/coin  plates 1  stage 0  speed level 0  coins out ", "  pool 70 (waiting "})
        EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
    EXPECT_EQ(lines[1].rfind("02:00  panel ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("frames stepped: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("summary: ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find(" cuts, "), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].find("unaccounted"), std::string::npos) << lines[3];
}

TEST_F(PressSimTest, TheSameSeedGivesTheSameRunLineForLine) {
    for (const char* player : {"idle", "tapper"}) {
        const std::string first = Sim(3, 42, {}, player);
        const std::string second = Sim(3, 42, {}, player);
        EXPECT_EQ(first, second) << player;
        EXPECT_EQ(Lines(first).size(), 5u) << player;
    }
}

// A run on a saved game goes on from it; two copies of one save give the same run.
TEST_F(PressSimTest, TheSameSaveGivesTheSameRun) {
    const std::string save = Folder();
    const std::vector<std::string> firstDay = Lines(Sim(2, 7, save));
    const std::string a = Folder(), b = Folder();
    fs::copy(save, a, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(save, b, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    const std::string fromA = Sim(2, 7, a);
    const std::string fromB = Sim(2, 7, b);
    EXPECT_EQ(fromA, fromB);
    // The second day starts from the stored balance the first one ended with: the panel loads it.
    const std::vector<std::string> day2 = Lines(fromA);
    ASSERT_GE(firstDay.size(), 2u);
    ASSERT_GE(day2.size(), 1u);
    const auto stored = [](const std::string& line) {
        const size_t at = line.find("stored ");
        return std::stoi(line.substr(at + 7));
    };
    const auto panel = [](const std::string& line) {
        const size_t at = line.find("panel ");
        return std::stoi(line.substr(at + 6));
    };
    EXPECT_GT(panel(day2[0]), stored(firstDay[1]));
}

}  // namespace
