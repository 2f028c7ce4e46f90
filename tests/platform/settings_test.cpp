#include "platform/host/settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/wall_clock.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;
using pwtest::SettingsTest;

// Floats are compared as bits because a NaN never equals itself and -0.0f equals 0.0f, so ==
// cannot tell whether either came back unchanged.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}
float FromBits(uint32_t b) {
    return std::bit_cast<float>(b);
}

TEST_F(SettingsTest, EveryTypeSurvivesARestartBitForBit) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));

    // 2147483648.0f is one more than the largest int32_t, so it would not survive being kept as an
    // integer value.
    const uint32_t floats[] = {
        Bits(0.2f),
        Bits(1.3f),
        Bits(-0.0f),
        Bits(0.0f),
        0x00000001u,  // the smallest denormal
        0x807fffffu,  // the largest negative denormal
        0x7fc00000u,
        0x7fc00001u,
        0xffc12345u,  // quiet NaNs with payloads
        0x7f800001u,  // a signalling NaN
        Bits(std::numeric_limits<float>::infinity()),
        Bits(-std::numeric_limits<float>::infinity()),
        Bits(std::numeric_limits<float>::max()),
        Bits(2147483648.0f),
    };
    const int32_t ints[] = {
        0, 1, -1, 300, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // The explicit length 10 keeps the text behind the nul; without it the string would end after
    // its first three characters.
    const std::string strings[] = {"", "us", "Ünïcödé ✓", std::string("nul\0inside", 10),
                                   std::string(20000, 'x')};

    for (size_t i = 0; i < std::size(floats); ++i) S::SetFloat("f" + std::to_string(i), FromBits(floats[i]));
    for (size_t i = 0; i < std::size(ints); ++i) S::SetInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(strings); ++i) S::SetString("s" + std::to_string(i), strings[i]);

    ASSERT_TRUE(Restart(folder));
    // The fallbacks 7 and "absent" are not among the values written, so a lost key cannot pass for
    // a stored zero or empty string.
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(Bits(S::GetFloat("f" + std::to_string(i), 7.0f)), floats[i]) << "float " << i;
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(S::GetInt("i" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(S::GetString("s" + std::to_string(i), "absent"), strings[i]) << "string " << i;
}

// The first pass asks the store in memory, the second what was loaded from the file. HasKey comes
// after the reads, so it also shows that a read with a fallback does not create the key.
TEST_F(SettingsTest, AbsentKeysYieldTheGivenValueBeforeAndAfterARestart) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetInt("present", 1);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(S::GetInt("missing"), 0);
        EXPECT_EQ(S::GetInt("missing", 80), 80);
        EXPECT_EQ(Bits(S::GetFloat("missing")), Bits(0.0f));
        EXPECT_EQ(S::GetFloat("missing", 1.0f), 1.0f);
        EXPECT_EQ(S::GetString("missing"), "");
        EXPECT_EQ(S::GetString("missing", "us"), "us");
        EXPECT_FALSE(S::HasKey("missing"));
        EXPECT_TRUE(S::HasKey("present"));
        ASSERT_TRUE(Restart(folder));
    }
}

TEST_F(SettingsTest, KeysMatchExactlyWithTheirBlanksAndCase) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetInt(" knifeIndex", 2);
    S::SetInt("knifeIndex", 5);
    S::SetInt("total_money", 9);
    ASSERT_TRUE(Restart(folder));
    EXPECT_EQ(S::GetInt(" knifeIndex"), 2);
    EXPECT_EQ(S::GetInt("knifeIndex"), 5);
    EXPECT_EQ(S::GetInt("knifeIndex "), 0);
    EXPECT_EQ(S::GetInt("Total_Money"), 0);
}

TEST_F(SettingsTest, AKeyKeepsTheTypeOfItsFirstWrite) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetInt("UPG_SPEED_SLOT", 3);
    S::SetFloat("UPG_SPEED_SLOT", 2.5f);
    S::SetString("UPG_SPEED_SLOT", "x");
    EXPECT_EQ(S::GetInt("UPG_SPEED_SLOT"), 3);
    EXPECT_EQ(S::GetFloat("UPG_SPEED_SLOT", -1.0f), -1.0f);  // read as another type: absent
    EXPECT_EQ(S::GetString("UPG_SPEED_SLOT", "absent"), "absent");
    // One line for the key, however often the wrong write comes (it may come every frame).
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
    ASSERT_TRUE(Restart(folder));
    EXPECT_EQ(S::GetInt("UPG_SPEED_SLOT"), 3);
    EXPECT_EQ(S::GetFloat("UPG_SPEED_SLOT", -1.0f), -1.0f);
}

TEST_F(SettingsTest, WithoutAFolderTheStoreWorksInMemory) {
    S::SetInt("Total_Money", 300);
    EXPECT_TRUE(S::Save());
    EXPECT_EQ(S::GetInt("Total_Money"), 300);
    EXPECT_EQ(S::FilePath(), "");

    // A folder that cannot exist (its parent is a file) is reported, and play goes on in memory.
    const std::string folder = MakeFolder();
    // Opening and closing leaves settings.db behind as a plain file, which makes the sub folder
    // below it impossible to create.
    ASSERT_TRUE(S::Open(folder));
    S::Close();
    EXPECT_FALSE(S::Open(folder + "/settings.db/sub"));
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
    S::SetInt("Total_Money", 301);
    EXPECT_EQ(S::GetInt("Total_Money"), 301);
}

TEST_F(SettingsTest, ChangesMadeBeforeOpeningAreKeptAndSaved) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetInt("early", 1);
    S::SetInt("other", 2);
    S::ResetForTests();

    // Set with nothing open, so it waits in memory. Open then merges: early keeps 5 over the
    // stored 1, and other comes from the file as 2.
    S::SetInt("early", 5);  // newer than the file
    ASSERT_TRUE(S::Open(folder));
    EXPECT_EQ(S::GetInt("early"), 5);
    EXPECT_EQ(S::GetInt("other"), 2);
    ASSERT_TRUE(Restart(folder));
    EXPECT_EQ(S::GetInt("early"), 5);
}

TEST_F(SettingsTest, AutosaveRunsAtMostOnceASecondOfRealTimeWhileSomethingIsUnsaved) {
    UseFakeClock(10'000);
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));

    struct Step {
        int64_t atMs;
        std::optional<int> write;
        bool unsavedAfterFrame;
    };
    // Each row sets the clock, perhaps writes, and runs a frame. The save at 11'000 starts the
    // next second, so 2 and 3, written at 11'200 and 11'999, are both covered by the save at
    // 12'000. After the jump back to 500 the wait is counted from there: at 1'499 only 999 ms have
    // passed, and 1'500 saves.
    const Step steps[] = {
        {10'000, 1, true},  // just opened: the second has not passed
        {10'999, std::nullopt, true},
        {11'000, std::nullopt, false},  // one second: saved by the frame's late phase
        {11'200, 2, true},
        {11'999, 3, true},
        {12'000, std::nullopt, false},
        {15'000, std::nullopt, false},  // nothing unsaved, nothing to do
        {15'001, 3, false},             // the same value again is no change
        {500, 4, true},                 // the clock was replaced and went back: a second from here
        {1'499, std::nullopt, true},
        {1'500, std::nullopt, false},
    };
    for (const Step& s : steps) {
        clockMs = s.atMs;
        if (s.write) S::SetInt("Total_Money", *s.write);
        Frame();
        EXPECT_EQ(S::HasUnsavedChanges(), s.unsavedAfterFrame) << "at " << s.atMs << " ms";
    }
    ASSERT_TRUE(Restart(folder));
    EXPECT_EQ(S::GetInt("Total_Money"), 4);
}

TEST_F(SettingsTest, PausingTheApplicationSaves) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetFloat("VIBRATION", 1.0f);
    // Resuming is no reason to save; only the pause below writes, and it has finished when the
    // call returns.
    pw::Runtime::Get().SendApplicationPause(false);
    EXPECT_TRUE(S::HasUnsavedChanges());
    pw::Runtime::Get().SendApplicationPause(true);
    EXPECT_FALSE(S::HasUnsavedChanges());
}

TEST_F(SettingsTest, ARuntimeResetLeavesAnEmptyStoreWithNothingOpen) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetInt("Total_Money", 300);
    // Reset has to save before it empties memory; the other way round the 300 would be gone, as
    // nothing here called Save.
    pw::Runtime::Get().Reset();
    EXPECT_EQ(S::FilePath(), "");
    EXPECT_FALSE(S::HasKey("Total_Money"));
    ASSERT_TRUE(S::Open(folder));  // what was pending was saved first
    EXPECT_EQ(S::GetInt("Total_Money"), 300);
}

// Sets an environment variable for one scope and puts the old state back at the end. A null value
// unsets it, which differs from setting it to an empty string. Only the pointer to the name is
// kept, so the name must outlive the object, as a literal does.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied, because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(SettingsTest, TheDefaultFolderFollowsOverrideThenEnvironmentThenHome) {
    struct Case {
        const char* overrideDir;
        const char* saveDir;
        const char* xdg;
        const char* expected;
    };
    // An empty string counts as not given: in the third row both the override and the save folder
    // are passed over. Those two are used as they stand, while the XDG and home folders get
    // pumpworks added.
    const Case cases[] = {
        {"/given", "/env", "/xdg", "/given"},
        {"", "/env", "/xdg", "/env"},
        {"", "", "/xdg", "/xdg/pumpworks"},
        {"", nullptr, "relative/xdg", "/home/p/.local/share/pumpworks"},  // a relative XDG path is ignored
        {"", nullptr, nullptr, "/home/p/.local/share/pumpworks"},
    };
    ScopedEnv home("HOME", "/home/p");
    for (const Case& c : cases) {
        ScopedEnv save("PUMPWORKS_SAVE_DIR", c.saveDir);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(S::DefaultDirectory(c.overrideDir), c.expected) << c.expected;
    }
}

}  // namespace

namespace {

// The main file alone, read without its journal, as a player who copies settings.db has it.
int32_t InMainFileAlone(const std::string& folder, const char* key) {
    // SQLite finds a journal by the database's name, so under another name the copy is read
    // without settings.db-wal.
    const std::string copy = folder + "/copy.db";
    std::filesystem::copy_file(folder + "/settings.db", copy,
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    // -1 stands for no answer: the copy did not open, the query could not be prepared or the key
    // has no row.
    int32_t value = -1;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    // The -wal and -shm files go too, or a leftover journal could be applied to the next copy.
    // Removing one that is not there is no error.
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(copy + s);
    return value;
}

TEST_F(SettingsTest, ASaveReachesTheMainFileWithinAboutASecond) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetInt("Total_Money", 41012);
    ASSERT_TRUE(S::Save());
    EXPECT_TRUE(std::filesystem::exists(folder + "/settings.db-wal"));
    // The background thread syncs once a second (without threads, the frame's autosave check
    // does); a slow machine is given a little more.
    const auto start = std::chrono::steady_clock::now();
    while (InMainFileAlone(folder, "Total_Money") != 41012 &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        S::AutosaveCheck();
    }
    EXPECT_EQ(InMainFileAlone(folder, "Total_Money"), 41012);
    // At close the journal is folded in and goes.
    S::Close();
    EXPECT_FALSE(std::filesystem::exists(folder + "/settings.db-wal"));
}

}  // namespace
