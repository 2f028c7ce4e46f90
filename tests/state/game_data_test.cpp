/*
 * Pins how GameData properties map to the settings: the key each one writes, what it reads while
 * that key is absent, and which numbers count as true. Tables of getter and setter pointers drive
 * the int and bool checks, and the settings are cleared before each row so that no write reaches
 * the next. The remaining tests cover shared keys, a computed maximum, a key with a leading blank
 * and the moment a write is saved.
 */
#include "state/game_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/host/settings.h"
#include "state/keys.h"
#include "state/stored_settings2.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;
using Tarnwick::GameData;

class GameDataTest : public pwtest::SettingsTest {};

// Getter and setter are overloads of one name, and the pointer types of `get` and `set` choose
// between them. `absent` is what the getter returns while nothing is stored under `key`.
struct IntProperty {
    const char* name;
    int32_t (*get)();
    void (*set)(int32_t);
    std::string_view key;
    int32_t absent;
};

// The key is not always the property's name: Coin is stored under "GOLD_SAVE_STRING" and
// SelectItemNum under "SelectBallNum". Turn and Score share the keys of Save_Turn and Save_Score.
// Changing a key would cut the game off from values already saved under it.
const IntProperty kIntProperties[] = {
    {"BestScore", &GameData::BestScore, &GameData::BestScore, "BestScore", 0},
    {"BestTurn", &GameData::BestTurn, &GameData::BestTurn, "BestTurn", 0},
    {"PlayerLevel", &GameData::PlayerLevel, &GameData::PlayerLevel, "PlayerLevel", 1},
    {"ReviewCount", &GameData::ReviewCount, &GameData::ReviewCount, "ReviewCount", 0},
    {"Save_Turn", &GameData::Save_Turn, &GameData::Save_Turn, "Save_Turn", 80},
    {"Save_Score", &GameData::Save_Score, &GameData::Save_Score, "Save_Score", 0},
    {"Turn", &GameData::Turn, &GameData::Turn, "Save_Turn", 1},
    {"Score", &GameData::Score, &GameData::Score, "Save_Score", 0},
    {"Select_Icon", &GameData::Select_Icon, &GameData::Select_Icon, "Select_Icon", 0},
    {"CountPlay", &GameData::CountPlay, &GameData::CountPlay, "CountPlay", 0},
    {"CountBreakBricks", &GameData::CountBreakBricks, &GameData::CountBreakBricks, "CountBreakBricks", 0},
    {"CountAllClear", &GameData::CountAllClear, &GameData::CountAllClear, "CountAllClear", 0},
    {"CountLuckyBonus", &GameData::CountLuckyBonus, &GameData::CountLuckyBonus, "CountLuckyBonus", 0},
    {"CountHighestCombo", &GameData::CountHighestCombo, &GameData::CountHighestCombo, "CountHighestCombo", 0},
    {"BgmCount", &GameData::BgmCount, &GameData::BgmCount, "BgmCount", 10},
    {"Coin", &GameData::Coin, &GameData::Coin, "GOLD_SAVE_STRING", 0},
    {"PlayedLevelNumber", &GameData::PlayedLevelNumber, &GameData::PlayedLevelNumber, "PlayedLevelNumber", 0},
    {"Gem", &GameData::Gem, &GameData::Gem, "Gem", 1},
    {"SelectItemNum", &GameData::SelectItemNum, &GameData::SelectItemNum, "SelectBallNum", 0},
    {"SelectAvatarNum", &GameData::SelectAvatarNum, &GameData::SelectAvatarNum, "SelectAvatarNum", 0},
    {"SavePlayerSpec1", &GameData::SavePlayerSpec1, &GameData::SavePlayerSpec1, "SavePlayerSpec1", 1},
    {"SavePlayerSpec2", &GameData::SavePlayerSpec2, &GameData::SavePlayerSpec2, "SavePlayerSpec2", 10},
    {"SavePlayerSpec3", &GameData::SavePlayerSpec3, &GameData::SavePlayerSpec3, "SavePlayerSpec3", 10},
    {"knifeIndex", &GameData::knifeIndex, &GameData::knifeIndex, " knifeIndex", 0},
    {"SavePlayerSkin1", &GameData::SavePlayerSkin1, &GameData::SavePlayerSkin1, "SavePlayerSkin1", 0},
};

TEST_F(GameDataTest, IntPropertiesReadTheirAbsentValueAndWriteTheirKey) {
    for (const IntProperty& p : kIntProperties) {
        // Needed because rows share keys: the 42 written by the Save_Turn row would otherwise be
        // read by the Turn row, which expects 1.
        S::ResetForTests();
        EXPECT_EQ(p.get(), p.absent) << p.name;
        p.set(42);
        // The fallback of -7 is no property's absent value, so a setter that wrote another key
        // shows up.
        EXPECT_EQ(S::GetInt(p.key, -7), 42) << p.name;
        EXPECT_EQ(p.get(), 42) << p.name;
    }
}

// There is no absent value here, since all of these read false until something is stored.
struct BoolProperty {
    const char* name;
    bool (*get)();
    void (*set)(bool);
    std::string_view key;
};

// The last row has no property of its own. Its lambdas bind one key of StoredSettings2, to hold
// that class to the same rule.
const BoolProperty kBoolProperties[] = {
    {"ReviewSuccess", &GameData::ReviewSuccess, &GameData::ReviewSuccess, "ReviewSuccess"},
    {"SoundStatues", &GameData::SoundStatues, &GameData::SoundStatues, "SoundStatues"},
    {"VibrationStatues", &GameData::VibrationStatues, &GameData::VibrationStatues, "VibrationStatues"},
    {"RandomADs", &GameData::RandomADs, &GameData::RandomADs, "RandomADs"},
    {"NoADs", &GameData::NoADs, &GameData::NoADs, "NOADS_KEY"},
    {"HapticOff", &GameData::HapticOff, &GameData::HapticOff, "HapticOff"},
    {"AutoLogin", &GameData::AutoLogin, &GameData::AutoLogin, "AutoLogin"},
    {"StoredSettings2", [] { return Tarnwick::StoredSettings2::GetBool("Skinsitem 3"); },
     [](bool v) { Tarnwick::StoredSettings2::SetBool("Skinsitem 3", v); }, "Skinsitem 3"},
};

TEST_F(GameDataTest, BoolsAreTrueOnlyForExactlyOneAndWriteOneOrZero) {
    for (const BoolProperty& p : kBoolProperties) {
        S::ResetForTests();
        EXPECT_FALSE(p.get()) << p.name << " absent";
        // Being nonzero is not enough: 2, -1 and 100 must read as false just like 0.
        for (int32_t stored : {0, 2, -1, 100}) {
            S::SetInt(p.key, stored);
            EXPECT_FALSE(p.get()) << p.name << " over " << stored;
        }
        S::SetInt(p.key, 1);
        EXPECT_TRUE(p.get()) << p.name;
        // False is written over a stored 1, and the fallback of -7 tells a written 0 from a
        // removed key.
        p.set(false);
        EXPECT_EQ(S::GetInt(p.key, -7), 0) << p.name;
        p.set(true);
        EXPECT_EQ(S::GetInt(p.key, -7), 1) << p.name;
    }
}

TEST_F(GameDataTest, TheTwoPropertiesOverSave_TurnDifferOnlyWhileItIsAbsent) {
    EXPECT_EQ(GameData::Save_Turn(), 80);
    EXPECT_EQ(GameData::Turn(), 1);
    GameData::Turn(5);
    EXPECT_EQ(GameData::Save_Turn(), 5);
    EXPECT_EQ(GameData::Turn(), 5);
    GameData::Save_Score(9);
    EXPECT_EQ(GameData::Score(), 9);
}

TEST_F(GameDataTest, FloatAndStringPropertiesAndTheComputedMaximum) {
    EXPECT_EQ(GameData::PlayerExp(), 0.0f);
    EXPECT_EQ(GameData::Slider(), 0.0f);
    GameData::Slider(0.75f);
    EXPECT_EQ(S::GetFloat("Slider"), 0.75f);
    EXPECT_EQ(GameData::CountryCode(), "us");
    EXPECT_EQ(GameData::NickName(), "");
    GameData::NickName("Rin");
    EXPECT_EQ(S::GetString("NickName"), "Rin");

    EXPECT_EQ(GameData::PlayerMaxExp(), 500.0f);  // no "PlayerLevel" stored: level 1
    GameData::PlayerLevel(3);
    EXPECT_EQ(GameData::PlayerMaxExp(), 1500.0f);
    // 5,000,000 * 500 is 2.5 billion, above the int limit of 2,147,483,647. A float cannot hold
    // that limit exactly, so the expected value is its nearest neighbour, 2147483648.
    GameData::PlayerLevel(5'000'000);  // an edited save: the product stops at the int limit
    EXPECT_EQ(GameData::PlayerMaxExp(), 2147483648.0f);
}

TEST_F(GameDataTest, knifeIndexKeepsTheLeadingBlankOfItsKey) {
    // The key without the blank is filled first, to show that the getter does not read it and,
    // below, that the setter leaves it alone.
    S::SetInt("knifeIndex", 2);
    EXPECT_EQ(GameData::knifeIndex(), 0);
    GameData::knifeIndex(1);
    EXPECT_EQ(S::GetInt(" knifeIndex"), 1);
    EXPECT_EQ(S::GetInt("knifeIndex"), 2);
}

TEST_F(GameDataTest, OnlyACoinWriteSavesAtOnce) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    GameData::Gem(3);
    EXPECT_TRUE(S::HasUnsavedChanges());
    GameData::Coin(25);
    EXPECT_FALSE(S::HasUnsavedChanges());  // and the Gem went with it
    GameData::SavePlayerSpec1(2);
    EXPECT_TRUE(S::HasUnsavedChanges());
    // Emptying the settings in memory and opening the folder again means that the 25 can only come
    // from what the Coin write saved.
    S::ResetForTests();
    ASSERT_TRUE(S::Open(folder));
    EXPECT_EQ(GameData::Coin(), 25);
}

}  // namespace
