// Crash safety of the stored settings: a child process saves in a loop and is killed with SIGKILL
// at random moments, 200 times. Takes a few seconds (the slowest test of the platform suite).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;

constexpr int kKills = 200;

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

class SettingsSigkillTest : public pwtest::SettingsTest {};

TEST_F(SettingsSigkillTest, SigkillAtRandomMoments200TimesLosesNoSavedValue) {
    const std::string folder = MakeFolder();
    std::mt19937 rng(20240611u);
    // Mostly short delays, so kills land while the store is being created and opened too.
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int32_t stored = 0;
    int progressed = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        S::ResetForTests();  // nothing open across the fork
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

        ASSERT_TRUE(S::Open(folder)) << "kill " << kill;
        ASSERT_FALSE(SetAsideFileIn(folder)) << "kill " << kill << " left a store that could not be read";
        const int32_t counter = S::GetInt("counter");
        // The save after the last report may or may not have reached the disk; nothing before it
        // may be missing.
        ASSERT_GE(counter, reported) << "kill " << kill;
        ASSERT_LE(counter, reported == 0 ? stored + 1 : reported + 1) << "kill " << kill;
        ASSERT_GE(counter, stored) << "kill " << kill;
        ASSERT_EQ(std::bit_cast<uint32_t>(S::GetFloat("counter_float")),
                  std::bit_cast<uint32_t>(FloatFor(counter)));
        ASSERT_EQ(S::GetString("counter_text", TextFor(0)), TextFor(counter));
        if (counter > stored) ++progressed;
        stored = counter;
    }
    S::ResetForTests();
    EXPECT_GE(progressed, kKills / 2);
    EXPECT_GE(stored, kKills / 2);
}

}  // namespace
