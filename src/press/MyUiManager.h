// The coin press line's economy and its on-screen panel: the panel's balance, the income paid per
// event, the Income, Count and Speed upgrades with their prices and level labels, the plates and
// cutter stages, the earn popup, and the settings, vibrate, quit and test buttons.
//
// The panel keeps working copies of the prices beside the stored values. Its balance is the stored
// balance itself: every payment of the line (press stroke, cut, touch) goes into the store through
// `Earn`, which shows it on the panel at once, every frame takes the store's figure again (the
// market spends it too), and every purchase tests and lowers the stored balance. An earlier panel
// kept a copy of its own that a cut never paid and a touch paid only half, so the player saw less
// than they owned and a relaunch made the money jump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/class_wide.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"
#include "press/VibrationState.h"

namespace Tarnwick {

class MyUiManager : public pw::Behaviour {
    PW_COMPONENT_NAMED(MyUiManager, "Tarnwick.MyUiManager")
public:
    static inline pw::Ref<MyUiManager> instance;
    // The cutter stage, shared with the coin objects' side choice.
    static inline pw::ClassWide<int32_t> knifeIndex{0};

    // editor-set
    VibrationState vibrationState = VibrationState::on;
    pw::Ref<pw::TextLabel> cointext;
    pw::Ref<pw::TextLabel> incomeButtonCoinText;
    pw::Ref<pw::TextLabel> incomeValueButtonCoinText;
    pw::Ref<pw::TextLabel> countButtonCoinText;
    pw::Ref<pw::TextLabel> speedButtonCoinText;
    pw::Ref<pw::Button> countButton;
    pw::Ref<pw::Image> settingPanel;
    // working
    int32_t coin = 0;        // the panel's balance, the stored balance as of the latest payment or frame
    int32_t incomeCoin = 0;  // paid per press stroke, cut and touch

private:
    // working
    int32_t _incomeButtonValue = 0;
    int32_t _countCoinValue = 0;
    int32_t _speedCoinValue = 0;

public:
    // editor-set
    std::vector<pw::Ref<pw::SceneObject>> plates;  // opened in array order
    // working
    int32_t platesCount = 0;
    // editor-set
    pw::Ref<pw::SceneObject> levelUpgradeObject;  // scenery shown from 5 open plates
    pw::Ref<pw::SceneObject> earnCanva;           // template of the earn popup
    // working
    // Rotation of every new earn popup; the second viewpoint gives it another.
    pw::Quaternion EarnCanva{0.116089985f, -0.219165f, 0.023649186f, 0.9684681f};
    // editor-set
    pw::Ref<pw::TextLabel> income_LVL_TXT;
    pw::Ref<pw::TextLabel> count_LVL_TXT;
    pw::Ref<pw::TextLabel> speed_LVL_TXT;
    // constant
    // Upgrade names that form the level keys "UPG_" + name + "_SLOT".
    const std::string Pref_Str1 = "INCOME";
    const std::string Pref_Str2 = "COUNT";
    const std::string Pref_Str3 = "SPEED";
    // editor-set
    pw::Ref<pw::SceneObject> income_Effect_Obj;
    pw::Ref<pw::SceneObject> count_Effect_Obj;
    pw::Ref<pw::SceneObject> speed_Effect_Obj;

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void Income();
    void Count();
    void Speed();
    void OpenPlates();
    void InstateEarnCanva(pw::Vector3 earnCanvaPoint_position);
    // Pays `amount` into the stored balance and shows the new balance on the panel at once.
    void Earn(int32_t amount);
    void Settings();
    void Resume();
    void Vibrate();
    void Quit();
    void BT_Direct_Add_Money_for_TEST();

private:
    void LoadBalance();  // `coin` and its label from the stored balance
    void LevelTextUpdate();
    void NotEnoughMoney();  // the workshop's not-enough dialog, through `UI_Manager::instance`
    void PlayEffect(const pw::Ref<pw::SceneObject>& effectObject);
    void ReportLevelStart();
    void Vibrate_Call();
    static int32_t StoredLevel(const std::string& upgradeName);
    static void RaiseStored(const std::string& upgradeName);

    // working: the money labels, made again only when the sum shown changes
    pw::ShownValue<int32_t> shownCoin_, shownIncomePrice_, shownIncome_, shownCountPrice_, shownSpeedPrice_;
};

}  // namespace Tarnwick
