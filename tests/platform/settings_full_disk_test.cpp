// A full or read-only disk, injected under SQLite: the save still loads, play goes on in memory,
// saving is retried at growing intervals and nothing is lost once the disk recovers.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/host/settings.h"
#include "support/faulty_disk.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;
namespace disk = pwtest::faulty_disk;

class SettingsFullDiskTest : public pwtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        disk::Install();
        pw::Log::StartCapture();
        UseFakeClock(1000);
    }
    void TearDown() override {
        disk::SetMode(disk::Mode::Healthy);
        SettingsTest::TearDown();
        disk::Uninstall();
    }
    // A store with a little progress, closed.
    std::string StoreWithProgress() {
        const std::string folder = MakeFolder();
        EXPECT_TRUE(S::Open(folder));
        S::SetInt("ZOMBIE_CURRENT_LVL", 12);
        S::SetInt("Total_Money", 41012);
        S::Close();
        return folder;
    }
    int Lines(const std::string& part) {
        int n = 0;
        for (const std::string& l : pw::Log::Captured()) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // Steps the autosave through `ms` of real time, 100 ms at a time; returns the failed writes.
    int Play(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 100) {
            clockMs += 100;
            S::AutosaveCheck();
        }
        return disk::TakeRefusedWrites();
    }
};

TEST_F(SettingsFullDiskTest, ADiskThatFillsDuringPlayLosesNothingOnceItRecovers) {
    const std::string folder = StoreWithProgress();
    ASSERT_TRUE(S::Open(folder));
    disk::SetMode(disk::Mode::Full);
    S::SetInt("Total_Money", 50000);
    EXPECT_FALSE(S::Save());
    EXPECT_EQ(Lines("could not be saved to " + folder + "/settings.db"), 1);
    disk::TakeRefusedWrites();

    // Retried after 1 s, then 2 s, 4 s, 8 s...: over 15 s, four tries, each failing quietly.
    int tries = 0;
    for (int second = 0; second < 15; ++second) tries += Play(1000) > 0 ? 1 : 0;
    EXPECT_EQ(tries, 4);
    // An explicit save between tries does not touch the disk either.
    S::SetInt("Gem", 3);
    EXPECT_FALSE(S::Save());
    EXPECT_EQ(disk::TakeRefusedWrites(), 0);
    EXPECT_EQ(Lines("could not be saved"), 1);
    EXPECT_EQ(S::GetInt("Total_Money"), 50000);  // play goes on from memory

    disk::SetMode(disk::Mode::Healthy);
    Play(20000);
    EXPECT_FALSE(S::HasUnsavedChanges());
    EXPECT_EQ(Lines("saved to " + folder + "/settings.db again"), 1);
    ASSERT_TRUE(Restart(folder));
    EXPECT_EQ(S::GetInt("Total_Money"), 50000);
    EXPECT_EQ(S::GetInt("Gem"), 3);
    EXPECT_EQ(S::GetInt("ZOMBIE_CURRENT_LVL"), 12);
}

TEST_F(SettingsFullDiskTest, AFullOrReadOnlyDiskAtStartStillLoadsTheSave) {
    for (disk::Mode mode : {disk::Mode::Full, disk::Mode::ReadOnly}) {
        SCOPED_TRACE(mode == disk::Mode::Full ? "full" : "read-only");
        pw::Log::ClearCaptured();
        pw::Log::StartCapture();
        const std::string folder = StoreWithProgress();
        disk::SetMode(mode);
        ASSERT_TRUE(S::Open(folder));
        EXPECT_EQ(S::GetInt("ZOMBIE_CURRENT_LVL"), 12);
        EXPECT_EQ(S::GetInt("Total_Money"), 41012);
        S::SetInt("Total_Money", 41100);
        EXPECT_FALSE(S::Save());
        Play(3000);
        EXPECT_EQ(S::GetInt("Total_Money"), 41100);

        disk::SetMode(disk::Mode::Healthy);
        Play(10000);
        EXPECT_FALSE(S::HasUnsavedChanges());
        ASSERT_TRUE(Restart(folder));
        EXPECT_EQ(S::GetInt("Total_Money"), 41100);
        EXPECT_EQ(S::GetInt("ZOMBIE_CURRENT_LVL"), 12);
        S::Close();
    }
}

TEST_F(SettingsFullDiskTest, PauseAndExitSayWhatCouldNotBeSavedAndSinceWhen) {
    const std::string folder = StoreWithProgress();
    ASSERT_TRUE(S::Open(folder));
    disk::SetMode(disk::Mode::Full);
    S::SetInt("Total_Money", 1);
    EXPECT_FALSE(S::Save());
    pw::Log::ClearCaptured();
    pw::Log::StartCapture();

    pw::Runtime::Get().SendApplicationPause(true);
    ASSERT_EQ(pw::Log::Captured().size(), 1u);
    const std::string pause = pw::Log::Captured()[0];
    EXPECT_NE(pause.find("Progress since "), std::string::npos) << pause;
    EXPECT_NE(pause.find(folder + "/settings.db"), std::string::npos) << pause;
    EXPECT_NE(pause.find("kept in memory"), std::string::npos) << pause;

    pw::Runtime::Get().SendApplicationPause(false);
    S::Close();
    ASSERT_EQ(pw::Log::Captured().size(), 2u);
    EXPECT_NE(pw::Log::Captured()[1].find("Progress since "), std::string::npos) << pw::Log::Captured()[1];
    EXPECT_NE(pw::Log::Captured()[1].find("lost"), std::string::npos) << pw::Log::Captured()[1];
    EXPECT_EQ(S::GetInt("Total_Money"), 1);  // still in memory after the store closed
}

}  // namespace
