// A store file that cannot be read is set aside under a new name, reported, and the game starts
// as a fresh install.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;
namespace fs = std::filesystem;

using pwtest::ReadFileBytes;
using pwtest::WriteFileBytes;

// Works through its own SQLite connection, outside the store under test, and closes it before
// returning, so callers can read the finished bytes or open the file as a store.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Directory order is unspecified, so a caller that expects several files has to sort what it gets.
std::vector<std::string> SetAsideFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

class SettingsDamageTest : public pwtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        pw::Log::StartCapture();
    }

    // A store holding a little progress, closed, its path returned.
    std::string StoreWithProgress(const std::string& folder) {
        EXPECT_TRUE(S::Open(folder));
        S::SetInt("Total_Money", 4200);
        S::SetFloat("UPG_SPEED", 0.2f);
        S::SetString("NickName", "tester");
        const std::string path = S::FilePath();
        // Closing folds the journal into the main file, so the bytes a test reads and replaces
        // hold all of the progress.
        S::Close();
        return path;
    }
};

// One way to spoil a store: make gets the bytes of a good file and returns those to put in its
// place.
struct Damage {
    const char* name;
    std::function<std::string(const std::string& original)> make;
};

// An SQLite file starts with a 100-byte header, and that with a 16-byte signature, which the cut
// to 7 bytes does not even complete. The zeroed and random cases keep the original length, so size
// alone does not give them away.
const Damage kDamages[] = {
    {"cut to half", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    {"cut to its header", [](const std::string& b) { return b.substr(0, 100); }},
    {"cut to a few bytes", [](const std::string& b) { return b.substr(0, 7); }},
    {"zeroed", [](const std::string& b) { return std::string(b.size(), '\0'); }},
    {"random bytes",
     [](const std::string& b) {
         std::mt19937 rng(7);
         std::string r(b.size(), '\0');
         for (char& c : r) c = static_cast<char>(rng());
         return r;
     }},
    {"second page overwritten",
     [](const std::string& b) {
         std::string r = b;
         // Bytes 4096 to 8191 are the second page at SQLite's default page size. The header stays
         // valid, so the damage shows only once the pages behind it are read.
         for (size_t i = 4096; i < r.size() && i < 8192; ++i) r[i] = static_cast<char>(0xA5);
         return r;
     }},
    {"text", [](const std::string&) { return std::string("Total_Money=4200\n"); }},
};

TEST_F(SettingsDamageTest, ADamagedFileIsSetAsideReportedAndTheGameStartsFresh) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        // Each round counts on exactly one log line, so the lines of the round before have to go.
        pw::Log::ClearCaptured();
        pw::Log::StartCapture();
        const std::string folder = MakeFolder();
        const std::string path = StoreWithProgress(folder);
        const std::string damaged = d.make(ReadFileBytes(path));
        WriteFileBytes(path, damaged);

        ASSERT_TRUE(S::Open(folder));
        EXPECT_FALSE(S::HasKey("Total_Money"));
        EXPECT_EQ(S::GetString("NickName", "absent"), "absent");

        const std::vector<std::string> aside = SetAsideFiles(folder);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFileBytes(aside[0]), damaged) << "the damaged file is kept as it was";
        ASSERT_EQ(pw::Log::Captured().size(), 1u);
        const std::string& line = pw::Log::Captured()[0];
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(aside[0]), std::string::npos) << line;

        // The fresh store works and keeps what it is given.
        S::SetInt("Total_Money", 300);
        ASSERT_TRUE(Restart(folder));
        EXPECT_EQ(S::GetInt("Total_Money"), 300);
        S::Close();
    }
}

// SQLite reads these files without complaint, but they are not this store's, so they are replaced
// and kept, not written into.
TEST_F(SettingsDamageTest, AnotherProgramsDatabaseOrAnotherLayoutIsSetAside) {
    // The first sets no application_id. The second has the id but leaves user_version at 0 and has
    // two columns; the third has the id with version 7. The checksum test below loads the same id
    // with version 1.
    const char* sqls[] = {
        "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);",
        "PRAGMA application_id=1347900209; CREATE TABLE settings (key TEXT, value);",
        "PRAGMA application_id=1347900209; PRAGMA user_version=7; CREATE TABLE settings (key, kind, value);",
    };
    for (const char* sql : sqls) {
        SCOPED_TRACE(sql);
        const std::string folder = MakeFolder();
        const std::string path = folder + "/settings.db";
        RunSql(path, sql);
        const std::string before = ReadFileBytes(path);

        ASSERT_TRUE(S::Open(folder));
        const std::vector<std::string> aside = SetAsideFiles(folder);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFileBytes(aside[0]), before);
        S::SetInt("Gem", 2);
        ASSERT_TRUE(Restart(folder));
        EXPECT_EQ(S::GetInt("Gem"), 2);
        S::Close();
    }
}

TEST_F(SettingsDamageTest, EachDamageGetsItsOwnNameAndNoneIsOverwritten) {
    const std::string folder = MakeFolder();
    std::vector<std::string> contents;
    for (int i = 0; i < 3; ++i) {
        // From the second round on, this opens the store that replaced the last damaged one, so
        // all three files come from one path.
        const std::string path = StoreWithProgress(folder);
        // The digit makes each content distinct and ascending, so the sorted files can be compared
        // with contents as it stands.
        contents.push_back("garbage number " + std::to_string(i) + std::string(600, 'g'));
        WriteFileBytes(path, contents.back());
        ASSERT_TRUE(S::Open(folder));
        S::Close();
    }
    std::vector<std::string> kept;
    for (const std::string& f : SetAsideFiles(folder)) kept.push_back(ReadFileBytes(f));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, contents);  // all three, within the same second or not
}

// SQLite opens a zero-byte file as a new database without an error, so the size has to be looked
// at to notice one.
TEST_F(SettingsDamageTest, AnEmptyFileGetsALineOfItsOwnAndIsKept) {
    const std::string folder = MakeFolder();
    WriteFileBytes(folder + "/settings.db", "");
    ASSERT_TRUE(S::Open(folder));
    const std::vector<std::string> aside = SetAsideFiles(folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::file_size(aside[0]), 0u);
    ASSERT_EQ(pw::Log::Captured().size(), 1u);
    EXPECT_NE(pw::Log::Captured()[0].find("is empty (0 bytes)"), std::string::npos) << pw::Log::Captured()[0];
}

// Damage to single values costs only those values: the rest move to a new file, while the whole
// old file is set aside.
TEST_F(SettingsDamageTest, ValuesThatFailTheirChecksumAreNamedAndEveryOtherValueIsKept) {
    const std::string folder = MakeFolder();
    const std::string path = StoreWithProgress(folder);
    // A value changed on the disk (a flipped bit: 4200 became 4201), and rows written by hand.
    RunSql(path,
           "UPDATE settings SET value = 4201 WHERE key = 'Total_Money';"
           "INSERT INTO settings VALUES ('edited', 'float', 'not a number', NULL);"
           "INSERT INTO settings VALUES ('too_big', 'int', 9999999999, NULL);");
    const std::string before = ReadFileBytes(path);
    ASSERT_TRUE(S::Open(folder));
    // The update left the old checksum beside the new number, so 4201 no longer matches it.
    EXPECT_FALSE(S::HasKey("Total_Money"));
    EXPECT_FALSE(S::HasKey("edited"));
    // 9999999999 is beyond 2147483647, the largest int32_t.
    EXPECT_FALSE(S::HasKey("too_big"));
    EXPECT_EQ(S::GetString("NickName"), "tester");
    EXPECT_EQ(S::GetFloat("UPG_SPEED"), 0.2f);

    const std::vector<std::string> aside = SetAsideFiles(folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFileBytes(aside[0]), before);
    ASSERT_EQ(pw::Log::Captured().size(), 1u);
    const std::string& line = pw::Log::Captured()[0];
    for (const char* key : {"\"Total_Money\"", "\"edited\"", "\"too_big\"", aside[0].c_str()})
        EXPECT_NE(line.find(key), std::string::npos) << key << " in: " << line;

    // The sound values are in the new file; the next start is quiet.
    pw::Log::ClearCaptured();
    ASSERT_TRUE(Restart(folder));
    EXPECT_EQ(S::GetString("NickName"), "tester");
    EXPECT_TRUE(pw::Log::Captured().empty());
}

// Damage to a key's own spelling: the line names the key that is now missing, not the damaged one.
TEST_F(SettingsDamageTest, AKeyDamagedInItsSpellingIsNamedAsTheKeyThatIsMissing) {
    const std::string folder = MakeFolder();
    const std::string path = StoreWithProgress(folder);
    RunSql(path, "UPDATE settings SET key = 'Total_Mondy' WHERE key = 'Total_Money';");
    ASSERT_TRUE(S::Open(folder));
    EXPECT_FALSE(S::HasKey("Total_Money"));
    EXPECT_FALSE(S::HasKey("Total_Mondy"));
    EXPECT_EQ(S::GetString("NickName"), "tester");
    ASSERT_EQ(pw::Log::Captured().size(), 1u);
    const std::string& line = pw::Log::Captured()[0];
    EXPECT_NE(line.find("lost \"Total_Money\""), std::string::npos) << line;
    EXPECT_EQ(line.find("Total_Mondy"), std::string::npos) << line;
}

// A save far past what this game writes (a value of 2 MB, a hundred thousand and one rows) opens
// within bounds: the file is set aside as damaged, the values within the bounds are kept, and the
// line names what was left out.
TEST_F(SettingsDamageTest, AHugeValueOrTooManyRowsIsSetAsideKeepingWhatIsWithinBounds) {
    {
        const std::string folder = MakeFolder();
        const std::string path = StoreWithProgress(folder);
        RunSql(path, "INSERT INTO settings VALUES ('Huge', 'string', zeroblob(2000000), NULL);");
        ASSERT_TRUE(S::Open(folder));
        EXPECT_FALSE(S::HasKey("Huge"));
        EXPECT_EQ(S::GetString("NickName"), "tester");
        EXPECT_EQ(SetAsideFiles(folder).size(), 1u);
        ASSERT_EQ(pw::Log::Captured().size(), 1u);
        EXPECT_NE(pw::Log::Captured()[0].find("longer than 1 MiB"), std::string::npos)
            << pw::Log::Captured()[0];
        EXPECT_NE(pw::Log::Captured()[0].find("left out the too long \"Huge\""), std::string::npos)
            << pw::Log::Captured()[0];
        S::Close();
    }
    pw::Log::ClearCaptured();
    pw::Log::StartCapture();
    {
        const std::string folder = MakeFolder();
        const std::string path = StoreWithProgress(folder);
        RunSql(path,
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001) "
               "INSERT INTO settings SELECT 'row' || i, 'int', i, NULL FROM n;");
        ASSERT_TRUE(S::Open(folder));
        EXPECT_EQ(SetAsideFiles(folder).size(), 1u);
        ASSERT_EQ(pw::Log::Captured().size(), 1u);
        EXPECT_NE(pw::Log::Captured()[0].find("it holds more than 100000 values"), std::string::npos)
            << pw::Log::Captured()[0];
        S::Close();
    }
}

// A save without a checksum column is old, not damaged: it loads silently and is upgraded under
// the same path.
TEST_F(SettingsDamageTest, ASaveFromBeforeTheChecksumsLoadsAndGetsThem) {
    const std::string folder = MakeFolder();
    const std::string path = folder + "/settings.db";
    RunSql(path,
           "PRAGMA application_id=1347900209; PRAGMA user_version=1;"
           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK (kind IN "
           "('int', 'float', 'string')), value NOT NULL) WITHOUT ROWID;"
           "INSERT INTO settings VALUES ('ZOMBIE_CURRENT_LVL', 'int', 12);"
           "INSERT INTO settings VALUES ('UPG_SPEED', 'float', 1045220557);"
           "INSERT INTO settings VALUES ('NickName', 'string', CAST('old' AS BLOB));");
    // The first start reads the old layout and the second reads what the first left behind; both
    // must give the same values.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(start == 0 ? S::Open(folder) : Restart(folder));
        EXPECT_EQ(S::GetInt("ZOMBIE_CURRENT_LVL"), 12);
        // Floats are stored as their bit pattern: 1045220557 is 0x3E4CCCCD, which is 0.2f.
        EXPECT_EQ(S::GetFloat("UPG_SPEED"), 0.2f);
        EXPECT_EQ(S::GetString("NickName"), "old");
        EXPECT_TRUE(pw::Log::Captured().empty());
        EXPECT_TRUE(SetAsideFiles(folder).empty());
    }
    S::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Without a checksum column this fails and leaves st null, sqlite3_step then does not return
    // SQLITE_ROW, and the test stops there.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM settings WHERE checksum IS NOT NULL", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
