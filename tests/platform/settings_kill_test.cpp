// Crash safety of the stored settings: a child process saves in a loop and is killed with SIGKILL
// at random moments, 200 times (PUMPWORKS_STORE_KILLS=N for more: scripts/stress-store). Takes a
// few seconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/host/settings.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;

int Kills() {
    const char* n = std::getenv("PUMPWORKS_STORE_KILLS");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 200;
}

// The values of one save, all derived from its counter, so a save torn in half shows.
float FloatFor(int32_t counter) {
    return std::bit_cast<float>(static_cast<uint32_t>(counter) * 2654435761u);
}
std::string TextFor(int32_t counter) {
    return "saved " + std::to_string(counter);
}

// The child: continue from what is stored, and report each counter on `out` once its Save() has
// returned true. Never returns.
[[noreturn]] void SaveForever(const std::string& folder, int out) {
    S::ResetForTests();
    if (!S::Open(folder)) _exit(2);
    for (int32_t counter = S::GetInt("counter") + 1;; ++counter) {
        S::SetInt("counter", counter);
        S::SetFloat("counter_float", FloatFor(counter));
        S::SetString("counter_text", TextFor(counter));
        S::SetInt("slot" + std::to_string(counter % 16), counter);  // new keys for a while, then updates
        if (!S::Save()) _exit(3);
        if (write(out, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) _exit(4);
        if (getppid() == 1) _exit(5);  // the test is gone
    }
}

// The last counter the child reported before it died (`last` when none).
int32_t LastReported(int in, int32_t last) {
    int32_t value = 0;
    ssize_t n;
    while ((n = read(in, &value, sizeof value)) == static_cast<ssize_t>(sizeof value)) last = value;
    return last;
}

bool SetAsideFileIn(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find("damaged") != std::string::npos) return true;
    return false;
}

// Forks the game to kill it: a native test.
class SettingsSigkillNativeTest : public pwtest::SettingsTest {};

TEST_F(SettingsSigkillNativeTest, SigkillAtRandomMoments200TimesLosesNoSavedValue) {
    const int kills = Kills();
    const std::string folder = MakeFolder();
    std::mt19937 rng(20240611u);
    // Mostly short delays, so kills land while the store is being created and opened too.
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int32_t stored = 0;
    int progressed = 0, failedOpens = 0, lost = 0, setAside = 0;

    for (int kill = 0; kill < kills; ++kill) {
        S::ResetForTests();  // nothing open (and no thread running) across the fork
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(folder, fds[1]);
        }
        close(fds[1]);
        // Every other kill waits for a first save, so that half of them surely land in the middle
        // of saving however slow the machine; the others may land anywhere, start-up included.
        int32_t first = 0;
        if (kill % 2 == 0) {
            ASSERT_EQ(read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first))
                << "kill " << kill;
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
        const int32_t reported = LastReported(fds[0], first);
        close(fds[0]);

        if (!S::Open(folder)) {
            ++failedOpens;
            ADD_FAILURE() << "kill " << kill << ": the store did not open";
            continue;
        }
        if (SetAsideFileIn(folder)) {
            ++setAside;
            ADD_FAILURE() << "kill " << kill << " left a store that could not be read";
            for (const auto& e : std::filesystem::directory_iterator(folder))
                if (e.path().filename().string().find("damaged") != std::string::npos)
                    std::filesystem::remove(e.path());
        }
        const int32_t counter = S::GetInt("counter");
        // The save after the last report may or may not have reached the disk; nothing before it
        // may be missing, and the values of one save come back together.
        const bool intact = counter >= reported && counter >= stored &&
                            counter <= (reported == 0 ? stored + 1 : reported + 1) &&
                            std::bit_cast<uint32_t>(S::GetFloat("counter_float")) ==
                                std::bit_cast<uint32_t>(FloatFor(counter)) &&
                            S::GetString("counter_text", TextFor(0)) == TextFor(counter);
        if (!intact) {
            ++lost;
            ADD_FAILURE() << "kill " << kill << ": counter " << counter << " after reported " << reported
                          << " and stored " << stored;
        }
        if (counter > stored) ++progressed;
        stored = std::max(stored, counter);
    }
    S::ResetForTests();
    std::printf(
        "store kills: %d, saves: %d, stores that failed to open: %d, set aside: %d, values lost: %d\n", kills,
        stored, failedOpens, setAside, lost);
    EXPECT_EQ(failedOpens, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_GE(progressed, kills / 2);
    EXPECT_GE(stored, kills / 2);
}

// One game per save: while a process has the save open, another one's Open refuses and names it,
// and the holder's progress stays as it saved it; a kill of the holder frees the save at once.
TEST_F(SettingsSigkillNativeTest, ASecondProcessIsRefusedWhileTheFirstHoldsTheSaveAndAKillFreesIt) {
    const std::string folder = MakeFolder();
    S::ResetForTests();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        S::ResetForTests();
        if (!S::Open(folder)) _exit(2);
        S::SetInt("level", 30);
        S::SetInt("money", 167704);
        if (!S::Save()) _exit(3);
        const char ready = 1;
        if (write(fds[1], &ready, 1) != 1) _exit(4);
        for (;;) pause();
    }
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1) << "the holder did not open the save";
    close(fds[0]);

    EXPECT_FALSE(S::Open(folder));
    EXPECT_EQ(S::OpenElsewhereBy(), static_cast<long>(child));
    EXPECT_EQ(S::OpenElsewhereIn(folder), static_cast<long>(child));
    EXPECT_EQ(S::FilePath(), "");
    S::SetInt("money", 12286);  // the refused one plays in memory at most: nothing reaches the file

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(S::OpenElsewhereIn(folder), 0);
    S::ResetForTests();
    ASSERT_TRUE(S::Open(folder));
    EXPECT_EQ(S::OpenElsewhereBy(), 0);
    EXPECT_EQ(S::GetInt("level"), 30);
    EXPECT_EQ(S::GetInt("money"), 167704);
    S::ResetForTests();
}

}  // namespace
