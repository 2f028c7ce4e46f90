// Every key of the stored settings, named once. The texts are the saved game's own and must never
// change: a renamed key is a lost value on every installed copy.
//
// Types and absent values (what a read yields for a key never written) are given beside each key;
// the accessor classes GameData, StoredSettings2 and Data read through these names.
#pragma once

#include <string>
#include <string_view>

namespace keys {

// ---- tire workshop ------------------------------------------------------------------------
inline constexpr std::string_view Total_Money = "Total_Money";                // int, 0; seeded 300
inline constexpr std::string_view ZOMBIE_CURRENT_LVL = "ZOMBIE_CURRENT_LVL";  // int, 0; its own marker
inline constexpr std::string_view CURRENT_LVL_ENVIRONMENT = "CURRENT_LVL_ENVIRONMENT";  // int, 0
inline constexpr std::string_view CURRENT_WHEEL_RIM = "CURRENT_WHEEL_RIM";              // int, 0 (0..8)
inline constexpr std::string_view LVL_SELECTED_ZOMBIE = "LVL_SELECTED_ZOMBIE";          // int, 0 (0..5)
// The current level's progress and target, kept so that a new start goes on where the player
// stopped; a save from before they were kept has neither and starts the level at 0.
inline constexpr std::string_view LVL_CURRENT_KILL = "LVL_CURRENT_KILL";          // int, 0
inline constexpr std::string_view LVL_TOTAL_KILL = "LVL_TOTAL_KILL";              // float, absent: none kept
inline constexpr std::string_view IS_GAMEPAUSED = "IS_GAMEPAUSED";                // int, 0
inline constexpr std::string_view PLAYER_SELECTED_SKIN = "PLAYER_SELECTED_SKIN";  // int, 0; seeded 1
inline constexpr std::string_view FirstTime_SHOP_DEFAULT_Value_NEW =
    "FirstTime_SHOP_DEFAULT_Value_NEW";                                                 // marker
inline constexpr std::string_view UPG_DEFAULT_VALUE_NEW_4 = "UPG_DEFAULT_VALUE_NEW_4";  // int marker
inline constexpr std::string_view Show_Tutorial_Info = "Show_Tutorial_Info";            // int, 0
// Each pump-worker slot stores its tier under its own scene object's name (int, 0 = empty).

// ---- upgrades: "UPG_" + name (float), + "_MIN" / "_MAX" (float), + "_SLOT" (int) --------------
inline constexpr std::string_view UPG_Prefix = "UPG_";
inline constexpr std::string_view UPG_MinSuffix = "_MIN";
inline constexpr std::string_view UPG_MaxSuffix = "_MAX";
inline constexpr std::string_view UPG_SlotSuffix = "_SLOT";
// Upgrade names: the workshop uses SPEED, LENGTH, INCOME, MERGE; the press line INCOME, COUNT,
// SPEED (its slots only), so "UPG_SPEED_SLOT" and "UPG_INCOME_SLOT" are shared by both lines.
inline constexpr std::string_view UpgradeSPEED = "SPEED";
inline constexpr std::string_view UpgradeLENGTH = "LENGTH";
inline constexpr std::string_view UpgradeINCOME = "INCOME";
inline constexpr std::string_view UpgradeMERGE = "MERGE";
inline constexpr std::string_view UpgradeCOUNT = "COUNT";
// The upgrade keys read outside the upgrade panels, spelled out.
inline constexpr std::string_view UPG_SPEED = "UPG_SPEED";              // float, 0.0; seeded 0.2
inline constexpr std::string_view UPG_INCOME = "UPG_INCOME";            // float, 0.0; seeded 1.0
inline constexpr std::string_view UPG_SPEED_SLOT = "UPG_SPEED_SLOT";    // int, 0 (both lines)
inline constexpr std::string_view UPG_INCOME_SLOT = "UPG_INCOME_SLOT";  // int, 0 (both lines)
inline constexpr std::string_view UPG_COUNT_SLOT = "UPG_COUNT_SLOT";    // int, 0 (press line)

inline std::string Upgrade(std::string_view name) {
    return std::string(UPG_Prefix).append(name);
}
inline std::string UpgradeMin(std::string_view name) {
    return Upgrade(name).append(UPG_MinSuffix);
}
inline std::string UpgradeMax(std::string_view name) {
    return Upgrade(name).append(UPG_MaxSuffix);
}
inline std::string UpgradeSlot(std::string_view name) {
    return Upgrade(name).append(UPG_SlotSuffix);
}

// ---- skins: "SKIN_" + n + "_BUY" (int, 0; 1 = owned), n 1-based in plain decimal ------------
inline std::string SkinBuy(int n) {
    return "SKIN_" + std::to_string(n) + "_BUY";
}

// ---- sound and haptics ----------------------------------------------------------------------
inline constexpr std::string_view Sound_Volume = "Sound_Volume";  // float, 0.0; seeded 1.0
inline constexpr std::string_view VIBRATION = "VIBRATION";        // float, 0.0; seeded 1.0
inline constexpr std::string_view Music_Volume = "Music_Volume";  // float, 0.0; seeded 1.0
inline constexpr std::string_view S_M_V_DEFAULT_ValueSET = "S_M_V_DEFAULT_ValueSET";  // int marker

// ---- coin press line, menus and market --------------------------------------------------------
inline constexpr std::string_view OneTime_DefaultCoin = "OneTime_DefaultCoin";  // int marker
// The rest are the GameData properties' keys, in the order of its properties.
inline constexpr std::string_view BestScore = "BestScore";
inline constexpr std::string_view BestTurn = "BestTurn";
inline constexpr std::string_view PlayerExp = "PlayerExp";
inline constexpr std::string_view Slider = "Slider";
inline constexpr std::string_view PlayerLevel = "PlayerLevel";
inline constexpr std::string_view ReviewCount = "ReviewCount";
inline constexpr std::string_view ReviewSuccess = "ReviewSuccess";
inline constexpr std::string_view SoundStatues = "SoundStatues";
inline constexpr std::string_view VibrationStatues = "VibrationStatues";
inline constexpr std::string_view Save_Turn =
    "Save_Turn";  // read by Save_Turn (absent 80) and Turn (absent 1)
inline constexpr std::string_view Save_Score = "Save_Score";  // read by Save_Score and Score
inline constexpr std::string_view Select_Icon = "Select_Icon";
inline constexpr std::string_view CountPlay = "CountPlay";
inline constexpr std::string_view CountBreakBricks = "CountBreakBricks";
inline constexpr std::string_view CountAllClear = "CountAllClear";
inline constexpr std::string_view CountLuckyBonus = "CountLuckyBonus";
inline constexpr std::string_view CountHighestCombo = "CountHighestCombo";
inline constexpr std::string_view BgmCount = "BgmCount";
inline constexpr std::string_view RandomADs = "RandomADs";
inline constexpr std::string_view NOADS_KEY = "NOADS_KEY";  // property NoADs
inline constexpr std::string_view CountryCode = "CountryCode";
inline constexpr std::string_view NickName = "NickName";
inline constexpr std::string_view HapticOff = "HapticOff";
inline constexpr std::string_view AutoLogin = "AutoLogin";
inline constexpr std::string_view GOLD_SAVE_STRING = "GOLD_SAVE_STRING";  // property Coin
inline constexpr std::string_view PlayedLevelNumber = "PlayedLevelNumber";
inline constexpr std::string_view Gem = "Gem";
inline constexpr std::string_view SelectBallNum = "SelectBallNum";  // property SelectItemNum
inline constexpr std::string_view SelectAvatarNum = "SelectAvatarNum";
inline constexpr std::string_view SavePlayerSpec1 = "SavePlayerSpec1";
inline constexpr std::string_view SavePlayerSpec2 = "SavePlayerSpec2";
inline constexpr std::string_view SavePlayerSpec3 = "SavePlayerSpec3";
inline constexpr std::string_view knifeIndex = " knifeIndex";  // the leading blank is part of the key
inline constexpr std::string_view SavePlayerSkin1 = "SavePlayerSkin1";

// ---- the settings data class (Brindlecove.Foundation.Data) ----------------------------------
inline constexpr std::string_view VolumeEffect = "VolumeEffect";  // float, 1.0
inline constexpr std::string_view VolumeMusic = "VolumeMusic";    // float, 1.0

// ---- market items ---------------------------------------------------------------------------
// An item's unlock key (an int holding a bool, through StoredSettings2) comes from the template
// `dataSaveString`: the market data asset's name directly followed by "item {0}", with "{0}"
// replaced by the item id in decimal ("Skinsitem 3"). The same key directly followed by
// "adsValue" holds an ad-priced item's progress (int, absent 3).
inline constexpr std::string_view MarketItemTemplate = "item {0}";
inline constexpr std::string_view MarketAdsValueSuffix = "adsValue";

inline std::string MarketTemplateFor(std::string_view assetName) {
    return std::string(assetName).append(MarketItemTemplate);
}
// Every "{0}" of the template becomes the id.
inline std::string MarketItemKey(std::string_view dataSaveString, int id) {
    const std::string idText = std::to_string(id);
    std::string out;
    out.reserve(dataSaveString.size() + idText.size());
    for (size_t i = 0; i < dataSaveString.size();) {
        if (dataSaveString.compare(i, 3, "{0}") == 0) {
            out += idText;
            i += 3;
        } else {
            out += dataSaveString[i++];
        }
    }
    return out;
}
inline std::string MarketAdsValueKey(std::string_view dataSaveString, int id) {
    return MarketItemKey(dataSaveString, id).append(MarketAdsValueSuffix);
}

}  // namespace keys
