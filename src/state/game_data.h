// GameData: the press line's, the menus' and the market's view of the stored settings.
//
// Every property is class-wide and goes to the store on each use (nothing is cached). Convention:
// a property `P` is a pair of overloads, `P()` to read and `P(value)` to write, named letter for
// letter after the property, so `GameData::Coin(GameData::Coin() + 5)` reads like the property it
// stands for. Integer properties read with the absent value noted; bool properties read the key as
// an integer and are true only for exactly 1, and write 1 or 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tarnwick {

class GameData {
public:
    GameData() = default;

    static int32_t BestScore();  // "BestScore", 0
    static void BestScore(int32_t value);
    static int32_t BestTurn();  // "BestTurn", 0
    static void BestTurn(int32_t value);
    static float PlayerExp();  // "PlayerExp", 0.0
    static void PlayerExp(float value);
    static float Slider();  // "Slider", 0.0
    static void Slider(float value);
    // PlayerLevel × 500 as integers, then converted to float. Read only.
    static float PlayerMaxExp();
    static int32_t PlayerLevel();  // "PlayerLevel", 1
    static void PlayerLevel(int32_t value);
    static int32_t ReviewCount();  // "ReviewCount", 0
    static void ReviewCount(int32_t value);
    static bool ReviewSuccess();  // "ReviewSuccess"
    static void ReviewSuccess(bool value);
    static bool SoundStatues();  // "SoundStatues"
    static void SoundStatues(bool value);
    static bool VibrationStatues();  // "VibrationStatues"
    static void VibrationStatues(bool value);
    static int32_t Save_Turn();  // "Save_Turn", 80
    static void Save_Turn(int32_t value);
    static int32_t Save_Score();  // "Save_Score", 0
    static void Save_Score(int32_t value);
    static int32_t Turn();  // "Save_Turn" too, but 1 when absent
    static void Turn(int32_t value);
    static int32_t Score();  // "Save_Score", 0
    static void Score(int32_t value);
    static int32_t Select_Icon();  // "Select_Icon", 0
    static void Select_Icon(int32_t value);
    static int32_t CountPlay();  // "CountPlay", 0
    static void CountPlay(int32_t value);
    static int32_t CountBreakBricks();  // "CountBreakBricks", 0
    static void CountBreakBricks(int32_t value);
    static int32_t CountAllClear();  // "CountAllClear", 0
    static void CountAllClear(int32_t value);
    static int32_t CountLuckyBonus();  // "CountLuckyBonus", 0
    static void CountLuckyBonus(int32_t value);
    static int32_t CountHighestCombo();  // "CountHighestCombo", 0
    static void CountHighestCombo(int32_t value);
    static int32_t BgmCount();  // "BgmCount", 10
    static void BgmCount(int32_t value);
    static bool RandomADs();  // "RandomADs"
    static void RandomADs(bool value);
    static bool NoADs();  // "NOADS_KEY"
    static void NoADs(bool value);
    static std::string CountryCode();  // "CountryCode", "us"
    static void CountryCode(std::string_view value);
    static std::string NickName();  // "NickName", empty
    static void NickName(std::string_view value);
    static bool HapticOff();  // "HapticOff"
    static void HapticOff(bool value);
    static bool AutoLogin();  // "AutoLogin"
    static void AutoLogin(bool value);
    static int32_t Coin();  // "GOLD_SAVE_STRING", 0
    // Writes and then saves the store at once: the press line's money must survive a crash.
    static void Coin(int32_t value);
    static int32_t PlayedLevelNumber();  // "PlayedLevelNumber", 0
    static void PlayedLevelNumber(int32_t value);
    static int32_t Gem();  // "Gem", 1
    static void Gem(int32_t value);
    static int32_t SelectItemNum();  // "SelectBallNum", 0
    static void SelectItemNum(int32_t value);
    static int32_t SelectAvatarNum();  // "SelectAvatarNum", 0
    static void SelectAvatarNum(int32_t value);
    static int32_t SavePlayerSpec1();  // "SavePlayerSpec1", 1
    static void SavePlayerSpec1(int32_t value);
    static int32_t SavePlayerSpec2();  // "SavePlayerSpec2", 10
    static void SavePlayerSpec2(int32_t value);
    static int32_t SavePlayerSpec3();  // "SavePlayerSpec3", 10
    static void SavePlayerSpec3(int32_t value);
    static int32_t knifeIndex();  // " knifeIndex" (leading blank), 0
    static void knifeIndex(int32_t value);
    static int32_t SavePlayerSkin1();  // "SavePlayerSkin1", 0
    static void SavePlayerSkin1(int32_t value);
};

}  // namespace Tarnwick
