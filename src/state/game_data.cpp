/*
 * Maps typed reads and writes onto the platform's settings store, with one key constant and one
 * absent value per property. Values are stored as given, with no range checks, so keeping them
 * sensible is up to the callers. Two pairs of properties are views of the same stored entry: Turn
 * with Save_Turn, and Score with Save_Score. PlayerMaxExp has no entry of its own and is worked
 * out from PlayerLevel on each call.
 */
#include "state/game_data.h"

#include <cstdint>

#include "platform/host/settings.h"
#include "state/keys.h"
#include "state/saturating.h"

namespace Tarnwick {
namespace {

// An absent key reads as 0 and so as false; a stored 2 or -1 is false too. A flag that must start
// out true therefore cannot use this helper as it stands.
bool ReadBool(std::string_view key) {
    return pw::Settings::GetInt(key, 0) == 1;
}
// Writes exactly the 1 that ReadBool tests for; any other number for true would read back as
// false.
void WriteBool(std::string_view key, bool value) {
    pw::Settings::SetInt(key, value ? 1 : 0);
}

}  // namespace

int32_t GameData::BestScore() {
    return pw::Settings::GetInt(keys::BestScore, 0);
}
// Does not compare with the stored score: a lower value replaces a higher one, so the caller
// checks against BestScore() first. BestTurn works the same way.
void GameData::BestScore(int32_t value) {
    pw::Settings::SetInt(keys::BestScore, value);
}

int32_t GameData::BestTurn() {
    return pw::Settings::GetInt(keys::BestTurn, 0);
}
void GameData::BestTurn(int32_t value) {
    pw::Settings::SetInt(keys::BestTurn, value);
}

float GameData::PlayerExp() {
    return pw::Settings::GetFloat(keys::PlayerExp, 0.0f);
}
// Neither limits the value to PlayerMaxExp() nor raises the level; the caller does both and writes
// PlayerLevel separately.
void GameData::PlayerExp(float value) {
    pw::Settings::SetFloat(keys::PlayerExp, value);
}

float GameData::Slider() {
    return pw::Settings::GetFloat(keys::Slider, 0.0f);
}
void GameData::Slider(float value) {
    pw::Settings::SetFloat(keys::Slider, value);
}

// The stored level is outside input: a level past 4,294,967 would overflow the integer product, so
// the product stops at the int limits instead of wrapping to a negative maximum.
float GameData::PlayerMaxExp() {
    // One operand is widened first so that the multiplication itself runs in 64 bits. Level 3
    // gives 1500; level 5,000,000 gives 2,500,000,000, which the clamp brings down to
    // 2,147,483,647 before the conversion to float.
    const int64_t product = static_cast<int64_t>(PlayerLevel()) * 500;
    return static_cast<float>(saturating::Clamp(product));
}

// Absent reads as 1, not 0, so a fresh store has a PlayerMaxExp() of 500 rather than 0.
int32_t GameData::PlayerLevel() {
    return pw::Settings::GetInt(keys::PlayerLevel, 1);
}
void GameData::PlayerLevel(int32_t value) {
    pw::Settings::SetInt(keys::PlayerLevel, value);
}

int32_t GameData::ReviewCount() {
    return pw::Settings::GetInt(keys::ReviewCount, 0);
}
void GameData::ReviewCount(int32_t value) {
    pw::Settings::SetInt(keys::ReviewCount, value);
}

bool GameData::ReviewSuccess() {
    return ReadBool(keys::ReviewSuccess);
}
void GameData::ReviewSuccess(bool value) {
    WriteBool(keys::ReviewSuccess, value);
}

bool GameData::SoundStatues() {
    return ReadBool(keys::SoundStatues);
}
void GameData::SoundStatues(bool value) {
    WriteBool(keys::SoundStatues, value);
}

bool GameData::VibrationStatues() {
    return ReadBool(keys::VibrationStatues);
}
void GameData::VibrationStatues(bool value) {
    WriteBool(keys::VibrationStatues, value);
}

// Reads the entry that Turn() reads, but with 80 when it is absent. The two getters differ only
// until the first write through either setter.
int32_t GameData::Save_Turn() {
    return pw::Settings::GetInt(keys::Save_Turn, 80);
}
void GameData::Save_Turn(int32_t value) {
    pw::Settings::SetInt(keys::Save_Turn, value);
}

int32_t GameData::Save_Score() {
    return pw::Settings::GetInt(keys::Save_Score, 0);
}
void GameData::Save_Score(int32_t value) {
    pw::Settings::SetInt(keys::Save_Score, value);
}

int32_t GameData::Turn() {
    return pw::Settings::GetInt(keys::Save_Turn, 1);
}
// Overwrites what Save_Turn() returns: after Turn(12) both getters give 12. There is no separate
// running value to keep apart from the saved one.
void GameData::Turn(int32_t value) {
    pw::Settings::SetInt(keys::Save_Turn, value);
}

int32_t GameData::Score() {
    return pw::Settings::GetInt(keys::Save_Score, 0);
}
// Same entry as Save_Score, and here the absent values agree as well, so the two properties are
// interchangeable.
void GameData::Score(int32_t value) {
    pw::Settings::SetInt(keys::Save_Score, value);
}

int32_t GameData::Select_Icon() {
    return pw::Settings::GetInt(keys::Select_Icon, 0);
}
void GameData::Select_Icon(int32_t value) {
    pw::Settings::SetInt(keys::Select_Icon, value);
}

int32_t GameData::CountPlay() {
    return pw::Settings::GetInt(keys::CountPlay, 0);
}
// Replaces the total instead of adding to it; one more play is CountPlay(CountPlay() + 1). The
// brick, all-clear and lucky-bonus counters below follow the same pattern.
void GameData::CountPlay(int32_t value) {
    pw::Settings::SetInt(keys::CountPlay, value);
}

int32_t GameData::CountBreakBricks() {
    return pw::Settings::GetInt(keys::CountBreakBricks, 0);
}
void GameData::CountBreakBricks(int32_t value) {
    pw::Settings::SetInt(keys::CountBreakBricks, value);
}

int32_t GameData::CountAllClear() {
    return pw::Settings::GetInt(keys::CountAllClear, 0);
}
void GameData::CountAllClear(int32_t value) {
    pw::Settings::SetInt(keys::CountAllClear, value);
}

int32_t GameData::CountLuckyBonus() {
    return pw::Settings::GetInt(keys::CountLuckyBonus, 0);
}
void GameData::CountLuckyBonus(int32_t value) {
    pw::Settings::SetInt(keys::CountLuckyBonus, value);
}

int32_t GameData::CountHighestCombo() {
    return pw::Settings::GetInt(keys::CountHighestCombo, 0);
}
// Keeps no maximum by itself: the caller writes only when the new combo is higher than the stored
// one.
void GameData::CountHighestCombo(int32_t value) {
    pw::Settings::SetInt(keys::CountHighestCombo, value);
}

int32_t GameData::BgmCount() {
    return pw::Settings::GetInt(keys::BgmCount, 10);
}
void GameData::BgmCount(int32_t value) {
    pw::Settings::SetInt(keys::BgmCount, value);
}

bool GameData::RandomADs() {
    return ReadBool(keys::RandomADs);
}
void GameData::RandomADs(bool value) {
    WriteBool(keys::RandomADs, value);
}

bool GameData::NoADs() {
    return ReadBool(keys::NOADS_KEY);
}
// The key constant is named differently from the property; look for NOADS_KEY when tracing this
// entry.
void GameData::NoADs(bool value) {
    WriteBool(keys::NOADS_KEY, value);
}

std::string GameData::CountryCode() {
    return pw::Settings::GetString(keys::CountryCode, "us");
}
void GameData::CountryCode(std::string_view value) {
    pw::Settings::SetString(keys::CountryCode, value);
}

std::string GameData::NickName() {
    return pw::Settings::GetString(keys::NickName, "");
}
void GameData::NickName(std::string_view value) {
    pw::Settings::SetString(keys::NickName, value);
}

bool GameData::HapticOff() {
    return ReadBool(keys::HapticOff);
}
void GameData::HapticOff(bool value) {
    WriteBool(keys::HapticOff, value);
}

bool GameData::AutoLogin() {
    return ReadBool(keys::AutoLogin);
}
void GameData::AutoLogin(bool value) {
    WriteBool(keys::AutoLogin, value);
}

int32_t GameData::Coin() {
    return pw::Settings::GetInt(keys::GOLD_SAVE_STRING, 0);
}
// The one setter here that also calls Save(), so several changes in a row are better summed first
// and written once. The amount is stored unchecked: a caller that adds must keep the sum within
// int32_t, and one that spends must test the balance beforehand.
void GameData::Coin(int32_t value) {
    pw::Settings::SetInt(keys::GOLD_SAVE_STRING, value);
    pw::Settings::Save();
}

int32_t GameData::PlayedLevelNumber() {
    return pw::Settings::GetInt(keys::PlayedLevelNumber, 0);
}
void GameData::PlayedLevelNumber(int32_t value) {
    pw::Settings::SetInt(keys::PlayedLevelNumber, value);
}

// Starts at 1 where Coin() starts at 0, so adding one gem on a fresh store writes 2.
int32_t GameData::Gem() {
    return pw::Settings::GetInt(keys::Gem, 1);
}
void GameData::Gem(int32_t value) {
    pw::Settings::SetInt(keys::Gem, value);
}

// The stored entry goes by SelectBallNum. Changing the key to match the method would leave choices
// already stored unread.
int32_t GameData::SelectItemNum() {
    return pw::Settings::GetInt(keys::SelectBallNum, 0);
}
void GameData::SelectItemNum(int32_t value) {
    pw::Settings::SetInt(keys::SelectBallNum, value);
}

int32_t GameData::SelectAvatarNum() {
    return pw::Settings::GetInt(keys::SelectAvatarNum, 0);
}
void GameData::SelectAvatarNum(int32_t value) {
    pw::Settings::SetInt(keys::SelectAvatarNum, value);
}

int32_t GameData::SavePlayerSpec1() {
    return pw::Settings::GetInt(keys::SavePlayerSpec1, 1);
}
void GameData::SavePlayerSpec1(int32_t value) {
    pw::Settings::SetInt(keys::SavePlayerSpec1, value);
}

int32_t GameData::SavePlayerSpec2() {
    return pw::Settings::GetInt(keys::SavePlayerSpec2, 10);
}
void GameData::SavePlayerSpec2(int32_t value) {
    pw::Settings::SetInt(keys::SavePlayerSpec2, value);
}

int32_t GameData::SavePlayerSpec3() {
    return pw::Settings::GetInt(keys::SavePlayerSpec3, 10);
}
void GameData::SavePlayerSpec3(int32_t value) {
    pw::Settings::SetInt(keys::SavePlayerSpec3, value);
}

int32_t GameData::knifeIndex() {
    return pw::Settings::GetInt(keys::knifeIndex, 0);
}
void GameData::knifeIndex(int32_t value) {
    pw::Settings::SetInt(keys::knifeIndex, value);
}

int32_t GameData::SavePlayerSkin1() {
    return pw::Settings::GetInt(keys::SavePlayerSkin1, 0);
}
void GameData::SavePlayerSkin1(int32_t value) {
    pw::Settings::SetInt(keys::SavePlayerSkin1, value);
}

}  // namespace Tarnwick
