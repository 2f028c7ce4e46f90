// A press-line run on a disk that is full from the start and never recovers: the run plays to
// its end from the save it found, exits with 0, and its last word on the store says since when
// progress could not be saved and where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "sim_fixture.h"
#include "support/faulty_disk.h"

namespace {

namespace disk = pwtest::faulty_disk;

class FullDiskSimTest : public pwtest::SimTest {
protected:
    void TearDown() override {
        disk::Uninstall();
        SimTest::TearDown();
    }
};

TEST_F(FullDiskSimTest, ARunWhoseDiskNeverRecoversEndsWithTheMessageAndStatusZero) {
    const std::string folder = Folder();
    ASSERT_TRUE(pw::Settings::Open(folder));
    pw::Settings::SetInt("GOLD_SAVE_STRING", 500);
    pw::Settings::Close();

    disk::Install();
    disk::SetMode(disk::Mode::Full);
    // The run resets the runtime and with it the log's sink: its lines are read from stderr.
    const std::string errFile = folder + "/stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, 2);
    const std::string out = Sim("press", 2, 1, folder);  // expects status 0
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    EXPECT_NE(out.find("summary:"), std::string::npos);
    std::vector<std::string> lines;
    std::ifstream in(errFile);
    for (std::string l; std::getline(in, l);)
        if (l.find("Stored settings") != std::string::npos || l.find("Progress since") != std::string::npos)
            lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    int failures = 0;
    for (const std::string& l : lines) failures += l.find("could not be saved") != std::string::npos ? 1 : 0;
    EXPECT_EQ(failures, 2) << "the first failure and the last word, nothing in between";
    const std::string& last = lines.back();
    EXPECT_NE(last.find("Progress since "), std::string::npos) << last;
    EXPECT_NE(last.find(folder + "/settings.db"), std::string::npos) << last;

    // What the run found on the disk is still there.
    disk::SetMode(disk::Mode::Healthy);
    ASSERT_TRUE(pw::Settings::Open(folder));
    EXPECT_GE(pw::Settings::GetInt("GOLD_SAVE_STRING"), 500);
    pw::Settings::Close();
}

}  // namespace
