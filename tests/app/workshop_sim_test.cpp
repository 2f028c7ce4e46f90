// `pumpworks sim --scene workshop`: its minute lines and summary, and the same run from the same
// seed and save printing the same text, line for line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/tools/headless_runner.h"
#include "app/tools/workshop_report.h"
#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;

class WorkshopSimTest : public pwtest::SimTest {
protected:
    static std::string Sim(double minutes, uint32_t seed, const std::string& saveDir = {},
                           const std::string& player = "idle") {
        return SimTest::Sim("workshop", minutes, seed, saveDir, player);
    }
};

TEST_F(WorkshopSimTest, AMinuteLinePerGameMinuteAndASummary) {
    const std::vector<std::string> lines = Lines(Sim(3, 1));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("01:00  level ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("03:00  level ", 0), 0u) << lines[2];
    for (const char* part :
         {", progress ", ", money ", ", workers 1 [1 . . . . .]", ", tower ", ", time x1.00"})
        EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
    EXPECT_EQ(lines[3].rfind("frames stepped: ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("summary: level ", 0), 0u) << lines[4];

    // What the summary counted holds together: each tire and cut is one unit of level progress.
    const app::WorkshopTally& t = app::LastWorkshopTally();
    EXPECT_GT(t.tiresSent, 5);
    EXPECT_GE(t.tiresFitted, t.tiresSent - 1);
    EXPECT_GT(t.zombiesCut, 5);
    EXPECT_GE(t.levelUps, 2);
    EXPECT_EQ(t.progressUnits, t.tiresSent + t.zombiesCut);
    EXPECT_EQ(t.lowestMoney, 300);
    EXPECT_GT(t.mostZombiesAlive, 0);
}

TEST_F(WorkshopSimTest, TheSameSeedGivesTheSameRunLineForLine) {
    for (const char* player : {"idle", "tapper"}) {
        const std::string first = Sim(4, 42, {}, player);
        const std::string second = Sim(4, 42, {}, player);
        EXPECT_EQ(first, second) << player;
        EXPECT_EQ(Lines(first).size(), 6u) << player;
    }
}

// A run on a saved game goes on from it; two copies of one save give the same run.
TEST_F(WorkshopSimTest, TheSameSaveGivesTheSameRun) {
    const std::string save = Folder();
    const std::string firstDay = Sim(3, 7, save);
    const std::string a = Folder(), b = Folder();
    fs::copy(save, a, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(save, b, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    const std::string fromA = Sim(2, 7, a);
    const std::string fromB = Sim(2, 7, b);
    EXPECT_EQ(fromA, fromB);
    // Where the first day ended, the second goes on: no second first-run seeding.
    const std::vector<std::string> day1 = Lines(firstDay), day2 = Lines(fromA);
    EXPECT_NE(day1[2], day2[0]);
    EXPECT_GT(app::LastWorkshopTally().lowestMoney, 300);
}

}  // namespace
