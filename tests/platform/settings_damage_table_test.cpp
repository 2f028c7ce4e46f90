// Every cut and many single-bit flips of a small store's journal, then of its main file: the game
// always starts, keeps every value saved before the damage unless the damage hit that save, keeps
// the damaged file and says what happened in one line.
//
// Cuts are made at every length in the journal's and the frames' headers and at a stride of a
// few dozen bytes elsewhere (every length of the 12 KB journal and 8 KB main file would take half
// a minute in the debug build); the flips are 200 random ones of each file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "support/faulty_disk.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;
namespace fs = std::filesystem;

using pwtest::ReadFileBytes;
using pwtest::WriteFileBytes;

using Values = std::map<std::string, int32_t>;

const char* const kKeys[] = {"ZOMBIE_CURRENT_LVL", "Total_Money", "GOLD_SAVE_STRING", "Gem",
                             "UPG_SPEED_SLOT"};

Values Loaded() {
    Values v;
    for (const char* k : kKeys)
        if (S::HasKey(k)) v[k] = S::GetInt(k);
    return v;
}

// Files whose name holds ".damaged-" and ends in `suffix` ("" for main files).
std::vector<std::string> Kept(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".damaged-") == std::string::npos) continue;
        const bool isJournal = name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm"));
        if (suffix.empty() ? !isJournal : name.ends_with(suffix)) found.push_back(e.path().string());
    }
    return found;
}

class SettingsDamageTableTest : public pwtest::SettingsTest {
protected:
    // Hundreds of stores are opened: syncs, which these cases do not test, are skipped.
    void SetUp() override {
        SettingsTest::SetUp();
        pwtest::faulty_disk::Install();
        pwtest::faulty_disk::SetSyncs(false);
    }
    void TearDown() override {
        SettingsTest::TearDown();
        pwtest::faulty_disk::Uninstall();
    }

    // states[0] is in the main file; states[1..3] are one save each in the journal, in order.
    std::vector<Values> states;
    std::string templ;

    // A store as a killed game leaves it: the main file synced, three saves in the journal.
    void MakeJournalTemplate() {
        templ = MakeFolder();
        ASSERT_TRUE(S::Open(templ));
        Values v{{"ZOMBIE_CURRENT_LVL", 3}, {"Total_Money", 2538}, {"GOLD_SAVE_STRING", 20}, {"Gem", 1}};
        for (auto& [k, x] : v) S::SetInt(k, x);
        ASSERT_TRUE(S::Save());
        ASSERT_TRUE(S::WaitForDiskForTests());
        S::AutosaveCheck();  // empties the journal: everything is in the main file
        states.push_back(v);
        for (auto [k, x] :
             {std::pair{"ZOMBIE_CURRENT_LVL", 12}, {"Total_Money", 41012}, {"UPG_SPEED_SLOT", 4}}) {
            S::SetInt(k, x);
            v[k] = x;
            ASSERT_TRUE(S::Save());
            states.push_back(v);
        }
        // The files as they are now are what a kill would leave.
        for (const char* f : {"settings.db", "settings.db-wal", "settings.db-shm"})
            fs::copy_file(templ + "/" + f, templ + "/" + f + ".template");
        S::ResetForTests();
        for (const char* f : {"settings.db", "settings.db-wal", "settings.db-shm"})
            fs::rename(templ + "/" + f + ".template", templ + "/" + f);
    }

    // A folder holding the template's files, `file` replaced by `bytes`.
    std::string Damaged(const std::string& file, const std::string& bytes) {
        const std::string folder = MakeFolder();
        for (const auto& e : fs::directory_iterator(templ))
            fs::copy_file(e.path(), folder / e.path().filename());
        WriteFileBytes(folder + "/" + file, bytes);
        return folder;
    }

    // Opens a damaged copy; returns the index of the state found (-1 for none of them). Checks
    // the line and the kept file when anything was lost or reported.
    int OpenAndCheck(const std::string& folder, const std::string& file, const std::string& bytes, int newest,
                     const std::string& what) {
        SCOPED_TRACE(what);
        pw::Log::ClearCaptured();
        pw::Log::StartCapture();
        EXPECT_TRUE(S::Open(folder));
        const Values got = Loaded();
        int found = -1;
        for (int i = 0; i < static_cast<int>(states.size()); ++i)
            if (got == states[static_cast<size_t>(i)]) found = i;
        const size_t lines = pw::Log::Captured().size();
        EXPECT_LE(lines, 1u);
        if (found != newest || lines > 0) {
            EXPECT_EQ(lines, 1u) << "something was lost without a word";
            const std::vector<std::string> kept = Kept(folder, file == "settings.db" ? "" : "-wal");
            bool keptAsWas = false;
            for (const std::string& k : kept) keptAsWas = keptAsWas || ReadFileBytes(k) == bytes;
            EXPECT_TRUE(keptAsWas) << "the damaged " << file << " is not kept as it was"
                                   << (lines > 0 ? "; line: " + pw::Log::Captured()[0] : std::string());
        }
        S::ResetForTests();
        return found;
    }
};

// Copies the index (settings.db-shm) of an open store as a kill would leave it: a native test,
// since the browser build's file maps reach their file only when they are unmapped.
class SettingsDamageTableNativeTest : public SettingsDamageTableTest {};
TEST_F(SettingsDamageTableNativeTest,
       AJournalCutOrFlippedAnywhereNeverTakesTheGameBehindTheSavesBeforeTheDamage) {
    MakeJournalTemplate();
    const std::string wal = ReadFileBytes(templ + "/settings.db-wal");
    const size_t pageSize = 4096, frame = 24 + pageSize;
    ASSERT_EQ(wal.size(), 32 + 3 * frame) << "one frame per save is what this table assumes";
    // The saves before the frame holding `offset` must survive (frame k holds save k).
    auto savesBefore = [&](size_t offset) {
        return offset < 32 ? 0 : static_cast<int>((offset - 32) / frame);
    };

    int cuts = 0, reported = 0;
    for (size_t len = 0; len < wal.size(); ++len) {
        const size_t inFrame = len < 32 ? 0 : (len - 32) % frame;
        if (!(len < 40 || inFrame < 32 || len % 89 == 0)) continue;
        ++cuts;
        const std::string bytes = wal.substr(0, len);
        const int found = OpenAndCheck(Damaged("settings.db-wal", bytes), "settings.db-wal", bytes, 3,
                                       "cut to " + std::to_string(len) + " bytes");
        ASSERT_GE(found, savesBefore(len)) << "cut to " << len;
        reported += found < 3 ? 1 : 0;
    }
    std::mt19937 rng(15);
    for (int flip = 0; flip < 200; ++flip) {
        const size_t bit = rng() % (wal.size() * 8);
        std::string bytes = wal;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        const int found = OpenAndCheck(Damaged("settings.db-wal", bytes), "settings.db-wal", bytes, 3,
                                       "bit " + std::to_string(bit) + " flipped");
        ASSERT_GE(found, savesBefore(bit / 8)) << "bit " << bit;
    }
    EXPECT_GT(cuts, 200);
    EXPECT_GT(reported, 0);
}

TEST_F(SettingsDamageTableTest, WithoutItsIndexAFlippedFrameBeforeIntactOnesIsStillSeen) {
    // A player who copies settings.db and settings.db-wal but not settings.db-shm: a bad frame
    // followed by good frames of the same round cannot be an unfinished save.
    MakeJournalTemplate();
    std::filesystem::remove(templ + "/settings.db-shm");
    const std::string wal = ReadFileBytes(templ + "/settings.db-wal");
    const size_t frame = 24 + 4096;
    std::mt19937 rng(17);
    for (int flip = 0; flip < 40; ++flip) {
        const size_t offset = 32 + rng() % (2 * frame);  // in frame 1 or 2, never the last
        std::string bytes = wal;
        bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << (rng() % 8)));
        const std::string what = "byte " + std::to_string(offset) + " flipped";
        const int found = OpenAndCheck(Damaged("settings.db-wal", bytes), "settings.db-wal", bytes, 3, what);
        ASSERT_GE(found, static_cast<int>((offset - 32) / frame)) << what;
        ASSERT_LT(found, 3) << what;  // SQLite stops at the bad frame, and the line said so
    }
}

TEST_F(SettingsDamageTableTest, AMainFileCutOrFlippedAnywhereKeepsEverySoundValueAndSaysWhatWasLost) {
    templ = MakeFolder();
    ASSERT_TRUE(S::Open(templ));
    Values v{{"ZOMBIE_CURRENT_LVL", 12}, {"Total_Money", 41012}, {"GOLD_SAVE_STRING", 20}, {"Gem", 1}};
    for (auto& [k, x] : v) S::SetInt(k, x);
    S::Close();  // one file, no journal
    states = {v};
    const std::string db = ReadFileBytes(templ + "/settings.db");
    ASSERT_EQ(db.size(), 8192u);

    // A value may be missing only when it is said; a wrong value is never loaded.
    auto check = [&](const std::string& bytes, const std::string& what) -> size_t {
        SCOPED_TRACE(what);
        const std::string folder = Damaged("settings.db", bytes);
        pw::Log::ClearCaptured();
        pw::Log::StartCapture();
        EXPECT_TRUE(S::Open(folder));
        const Values got = Loaded();
        for (auto& [k, x] : got) EXPECT_EQ(x, v[k]) << k;
        const size_t lines = pw::Log::Captured().size();
        EXPECT_LE(lines, 1u);
        if (got != v) {
            EXPECT_EQ(lines, 1u);
            bool keptAsWas = false;
            for (const std::string& k : Kept(folder, "")) keptAsWas = keptAsWas || ReadFileBytes(k) == bytes;
            EXPECT_TRUE(keptAsWas);
        }
        // The game goes on: a new value is kept.
        S::SetInt("Gem", 2);
        EXPECT_TRUE(S::Save());
        S::ResetForTests();
        return v.size() - got.size();
    };
    for (size_t len = 0; len < db.size(); ++len) {
        if (!(len < 120 || len % 53 == 0)) continue;
        check(db.substr(0, len), "cut to " + std::to_string(len) + " bytes");
    }
    std::mt19937 rng(16);
    size_t lostInValuePage = 0, flipsInValuePage = 0;
    for (int flip = 0; flip < 200; ++flip) {
        const size_t bit = rng() % (db.size() * 8);
        std::string bytes = db;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        const size_t lost = check(bytes, "bit " + std::to_string(bit) + " flipped");
        if (bit / 8 >= 4096) {
            ++flipsInValuePage;
            lostInValuePage += lost;
        }
    }
    // A flip among the values costs at most the value it hit, mostly nothing.
    EXPECT_LE(lostInValuePage, flipsInValuePage);
}

TEST_F(SettingsDamageTableTest, WithoutItsIndexAJournalEndingInsideAFrameIsAnUnfinishedSaveNotDamage) {
    // A process killed while it writes a frame can leave any part of it: the kernel stops the
    // write between two pages of its cache. The saves before it are kept, and nothing is said.
    MakeJournalTemplate();
    std::filesystem::remove(templ + "/settings.db-shm");
    const std::string wal = ReadFileBytes(templ + "/settings.db-wal");
    const size_t frame = 24 + 4096;
    for (const size_t part : {size_t{1}, size_t{23}, size_t{24}, size_t{25}, size_t{1000}, frame - 1}) {
        const std::string bytes = wal.substr(0, 32 + 2 * frame + part);
        const std::string what = std::to_string(part) + " bytes of the last frame";
        const std::string folder = Damaged("settings.db-wal", bytes);
        EXPECT_EQ(OpenAndCheck(folder, "settings.db-wal", bytes, 2, what), 2) << what;
        EXPECT_TRUE(Kept(folder, "-wal").empty()) << what << ": set aside as damaged";
    }
}

}  // namespace
