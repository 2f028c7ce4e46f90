/*
 * Holds the workshop's running state and is reached by the other components through Instance.
 * Money, level, kill progress and the pause flag live in the stored settings; tower health and the
 * tap bar live only in memory. A cut zombie pays in and counts a kill here, a bite lowers the
 * tower's health, and taps raise a bar that sinks again once they stop. The frame update only
 * displays these values. Start must settle the level number before a target is loaded or drawn,
 * since targets grow with the level.
 */
#include "workshop/GamePlayManager.h"

#include <cmath>
#include <limits>
#include <string>

#include "audio/haptic_gate.h"
#include "monetisation/analytics_lvl_data_sent_manager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/tween_animation.h"
#include "state/game_utility.h"
#include "state/keys.h"
#include "state/saturating.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"
#include "workshop/tap_speed_rule.h"

namespace {
// Registration runs as a side effect of initialising this constant, before any scene needs the
// names. The second method is registered only if the first call returns true.
[[maybe_unused]] const bool kButtonMethods =
    pw::ButtonMethods::Register<GamePlayManager>("BT_Tap_To_Speed_Inc",
                                                 &GamePlayManager::BT_Tap_To_Speed_Inc) &&
    pw::ButtonMethods::Register<GamePlayManager>("BT_TEST_Coin_BTN", &GamePlayManager::BT_TEST_Coin_BTN);

int32_t Level() {
    return pw::Settings::GetInt(keys::ZOMBIE_CURRENT_LVL);
}
}  // namespace

void GamePlayManager::Fields(pw::FieldVisitor& v) {
    v("NotEnough_Dialog", NotEnough_Dialog);
    v("TotalMoneyTXT", TotalMoneyTXT);
    v("Anim_TXT_obj", Anim_TXT_obj);
    v("TAP_processBar", TAP_processBar);
    v("LVL_processBar", LVL_processBar);
    v("LVL_Target_TXT", LVL_Target_TXT);
    v("LVL_Number_TXT", LVL_Number_TXT);
    v("Base_LVLTarget", Base_LVLTarget);
    v("MIN_LVL_Target", MIN_LVL_Target);
    v("MAX_LVL_Target", MAX_LVL_Target);
    v("LVL_UP_Effect", LVL_UP_Effect);
    v("Player_Health_Init", Player_Health_Init);
    v("P_HealthBar", P_HealthBar);
    v("CAM_1", CAM_1);
    v("Tower_Main_Obj", Tower_Main_Obj);
    v("TowerBlast_Particle_Obj", TowerBlast_Particle_Obj);
    v("All_Envi_Obj", All_Envi_Obj);
}

void GamePlayManager::OnCreate() {
    Instance = this;
}

void GamePlayManager::OnStart() {
    StartRoutine(Wait_For_RESET_speed());
    // Full scale of the tap bar: a CurrentTAP of 0.1 fills a quarter of it.
    TotalTAP = 0.4f;
    pw::Application::SetSleepTimeout(pw::Application::kSleepNever);
    pw::Application::SetTargetFrameRate(60);
    // The level doubles as the workshop's first-run marker.
    if (Level() == 0) {
        pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 1);
        pw::Settings::SetInt(keys::Total_Money, 300);
    }
    // Resumes the stored level when its data still fits, otherwise draws a new target and starts
    // from zero kills.
    if (!Kept_LVL_Data_Load()) Current_LVL_Data_SET();
    // A tower blast sets this stored flag for about 4 s; closing the game in that time would
    // otherwise leave the next session paused.
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 0);
    Player_Health = Player_Health_Init;
}

void GamePlayManager::OnUpdate() {
    if (TotalMoneyTXT) {
        const auto money = static_cast<float>(pw::Settings::GetInt(keys::Total_Money));
        shownMoney_.Show(*TotalMoneyTXT.Get(), money,
                         Dresk::Helper::GameUtility::FormatFloatToReadableString);
    }
    if (TAP_processBar) TAP_processBar->fillAmount = CurrentTAP / TotalTAP;
    if (P_HealthBar) P_HealthBar->fillAmount = Player_Health / Player_Health_Init;
    if (LVL_Target_TXT)
        shownTarget_.Show(
            *LVL_Target_TXT.Get(), KillCount{LVL_CurrentKill, LVL_TotalKill},
            [](const KillCount& k) { return pw::FloatText(k.current) + "/" + pw::FloatText(k.total); });
    if (LVL_processBar) LVL_processBar->fillAmount = LVL_CurrentKill / LVL_TotalKill;
}

void GamePlayManager::Current_LVL_Data_SET() {
    if (LVL_Number_TXT) LVL_Number_TXT->text = std::to_string(Level());
    LVL_CurrentKill = 0;
    // The upper bound is exclusive, so MAX_LVL_Target itself is never drawn unless it equals the
    // minimum.
    LVL_TotalKill = LVL_Target_For(pw::Random::IntInRange(MIN_LVL_Target, MAX_LVL_Target));
    pw::Settings::SetInt(keys::LVL_CURRENT_KILL, 0);
    pw::Settings::SetFloat(keys::LVL_TOTAL_KILL, LVL_TotalKill);
    if (Analytics_LVL_Data_sent_Manager::Instance)
        Analytics_LVL_Data_sent_Manager::Instance->Corvel_LVL_Start_Data_Sent(Level());
}

float GamePlayManager::LVL_Target_For(int32_t addend) const {
    // With a base of 10 and an addend of 3, level 6 needs 63 kills, while level 3 gives 33, halved
    // in whole numbers to 16.
    const float target = Base_LVLTarget * static_cast<float>(Level()) + static_cast<float>(addend);
    // The first four levels are short: half the target, always whole.
    if (Level() <= 4) return static_cast<float>(saturating::TruncateToInt(target) / 2);
    return target;
}

// The kept target must be one the stored level can draw with today's scene, and the kept progress
// must lie below it; anything else (a damaged value, a retuned scene) starts the level afresh.
bool GamePlayManager::Kept_LVL_Data_Load() {
    // The default is not a number, so a target that was never stored fails the finite check below.
    const float target =
        pw::Settings::GetFloat(keys::LVL_TOTAL_KILL, std::numeric_limits<float>::quiet_NaN());
    // Matches the exclusive upper bound of the draw; with equal limits the single possible addend
    // is the minimum. At level 3 with base 10 and limits 0 and 5, targets from 15 to 17 are
    // accepted.
    const int32_t highest = MAX_LVL_Target > MIN_LVL_Target ? MAX_LVL_Target - 1 : MIN_LVL_Target;
    if (!std::isfinite(target) || target < LVL_Target_For(MIN_LVL_Target) || target > LVL_Target_For(highest))
        return false;
    const int32_t progress = pw::Settings::GetInt(keys::LVL_CURRENT_KILL);
    if (progress < 0 || static_cast<float>(progress) >= target) return false;

    if (LVL_Number_TXT) LVL_Number_TXT->text = std::to_string(Level());
    LVL_CurrentKill = static_cast<float>(progress);
    LVL_TotalKill = target;
    if (Analytics_LVL_Data_sent_Manager::Instance)
        Analytics_LVL_Data_sent_Manager::Instance->Corvel_LVL_Start_Data_Sent(Level());
    return true;
}

// Below the target it only stores the new progress, so a restart resumes there. Reaching the
// target moves environment, rim, level and zombie variant on and starts the next level.
void GamePlayManager::LVL_Kill_Data_Increase() {
    LVL_CurrentKill += 1.0f;
    // A fractional target needs the next whole kill: 20.5 is reached at 21.
    if (LVL_CurrentKill < LVL_TotalKill) {
        pw::Settings::SetInt(keys::LVL_CURRENT_KILL, saturating::TruncateToInt(LVL_CurrentKill));
        return;
    }

    const int32_t environment = pw::Settings::GetInt(keys::CURRENT_LVL_ENVIRONMENT);
    // Signed on purpose: with an empty list the test below compares against -1 and yields 0, where
    // an unsigned size would wrap to a huge number. Three environments run 0, 1, 2, 0.
    const auto environments = static_cast<int64_t>(All_Envi_Obj.size());
    pw::Settings::SetInt(keys::CURRENT_LVL_ENVIRONMENT, environment < environments - 1 ? environment + 1 : 0);

    const int32_t rim = pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM);
    // Runs through 0 to 8 and then starts over. The truck picks up the new rim at its next reset.
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, rim <= 7 ? rim + 1 : 0);

    // Before the level number moves on: during play the wheel keeps the size of the level just won.
    if (Rotate_OBJ_Y_Knif_Manager::instance) Rotate_OBJ_Y_Knif_Manager::instance->Wheel_size_set_Level_Wise();

    // Has to come before the call below, which draws the target and shows the number from the
    // stored level.
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, saturating::Add(Level(), 1));
    Current_LVL_Data_SET();

    // Cycles through 0 to 5. Zombies read it when they start, so those already walking keep their
    // model.
    pw::Settings::SetInt(keys::LVL_SELECTED_ZOMBIE,
                         saturating::Add(pw::Settings::GetInt(keys::LVL_SELECTED_ZOMBIE), 1));
    if (pw::Settings::GetInt(keys::LVL_SELECTED_ZOMBIE) > 5)
        pw::Settings::SetInt(keys::LVL_SELECTED_ZOMBIE, 0);

    if (LVL_UP_Effect) LVL_UP_Effect->Play();
}

// Shows the amount on a label at once but adds the money only after the delay. The wait runs on
// this manager, so it does not depend on the object that earned the payment.
void GamePlayManager::IncreaseCurrency(int32_t val, float delay) {
    if (!Anim_TXT_obj.empty()) {
        // Labels are used in turn, so payments close together appear on different ones. The index
        // may run one past the end after the last label and is brought back to 0 here.
        if (Anim_TXT_ID < 0 || static_cast<size_t>(Anim_TXT_ID) >= Anim_TXT_obj.size()) Anim_TXT_ID = 0;
        // A missing label only loses its text; the money still comes.
        if (auto& label = Anim_TXT_obj[static_cast<size_t>(Anim_TXT_ID)]) {
            label->text = "+" + std::to_string(val);
            label->gameObject().SetActive(true);
        }
        ++Anim_TXT_ID;
    }
    StartRoutine(Money_Inc_Delay(val, delay));
}

pw::Routine GamePlayManager::Money_Inc_Delay(int32_t val, float delay) {
    co_await pw::WaitSeconds{delay};
    // Read now, not when the payment was made, so that what landed meanwhile is kept.
    pw::Settings::SetInt(keys::Total_Money, saturating::Add(pw::Settings::GetInt(keys::Total_Money), val));
}

// Adds the money at once and shows no label, unlike the version with a delay.
void GamePlayManager::IncreaseCurrency(int32_t val) {
    pw::Settings::SetInt(keys::Total_Money, saturating::Add(pw::Settings::GetInt(keys::Total_Money), val));
}

// The balance is not checked here, so a price has to be compared with the stored money before the
// call.
void GamePlayManager::DecreaseCurrency(int32_t val) {
    pw::Settings::SetInt(keys::Total_Money, saturating::Sub(pw::Settings::GetInt(keys::Total_Money), val));
}

// CAM_1 must be set, since it is used without a test; both callers check it first.
void GamePlayManager::Shake(float duration, pw::Vector3 strength) {
    auto* shake = CAM_1->GetComponent<pw::TweenAnimation>();
    if (shake == nullptr) {
        pw::Log::Warning(Describe() + ": CAM_1 '" + CAM_1->name + "' has no shake tween");
        return;
    }
    // Duration and strength are set before the restart so that this run uses them.
    shake->duration = duration;
    shake->strength = strength;
    shake->Restart();
}

void GamePlayManager::ScreenShake_Call() {
    if (CAM_1) Shake(0.3f, {0.2f, 0.0f, 0.2f});
}

void GamePlayManager::TowerHealth_Deduction(int32_t val) {
    Player_Health -= static_cast<float>(val);
    // Health 5 with bites of 3 goes to 2 and then -1, which starts the blast. Bites landing during
    // the blast lower the number further but cannot start a second one.
    if (Player_Health > 0 || IS_TowerBlast) return;

    IS_TowerBlast = true;
    // Zombies stop and pump workers earn nothing until the reset routine clears this flag.
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 1);
    if (Tower_Main_Obj) Tower_Main_Obj->SetActive(false);
    if (TowerBlast_Particle_Obj) TowerBlast_Particle_Obj->Play();
    if (CAM_1) Shake(1.0f, {2.0f, 0.0f, 2.0f});
    Vibrate_Call_Strong();
    StartRoutine(Wait_For_RESET_Player_Health());
}

// The tower is gone for 3 s and then stands for 1 s before play goes on. Health is set rather than
// added to, so bites that landed during the blast are forgotten.
pw::Routine GamePlayManager::Wait_For_RESET_Player_Health() {
    co_await pw::WaitSeconds{3.0f};
    if (Tower_Main_Obj) Tower_Main_Obj->SetActive(true);
    co_await pw::WaitSeconds{1.0f};
    // No wait separates these last three steps, so no bite can meet a cleared blast flag with the
    // health still empty.
    IS_TowerBlast = false;
    Player_Health = Player_Health_Init;
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 0);
}

void GamePlayManager::Vibrate_Call_Strong() {
    haptics::GatedPulse(haptics::PulseKind::Strong);
}

void GamePlayManager::BT_Tap_To_Speed_Inc() {
    // Both the watchdog and the slow-down chain judge from this time whether tapping has stopped.
    Tap_timeCount = pw::Time::Now();
    IS_TAP_TAP = true;
    tap_speed::StepUp(CurrentTAP);
}

pw::Routine GamePlayManager::Wait_For_RESET_speed() {
    co_await pw::WaitSeconds{tap_speed::kWatchdogPeriod};
    // Clearing the flag makes one pause in tapping start one slow-down chain; without it each
    // later check would add another and the bar would sink faster. The next tap sets it again.
    if (tap_speed::TapsStopped(Tap_timeCount) && IS_TAP_TAP) {
        IS_TAP_TAP = false;
        StartRoutine(Slow_Speed_Slow());
    }
    // Starts the next check whatever the result, so the watchdog keeps running from start on.
    StartRoutine(Wait_For_RESET_speed());
}

pw::Routine GamePlayManager::Slow_Speed_Slow() {
    co_await pw::WaitSeconds{tap_speed::kSlowDownPeriod};
    // Takes one step per period and ends when tapping resumes or StepDown returns false. After new
    // taps the watchdog starts a fresh chain.
    if (tap_speed::TapsStopped(Tap_timeCount) && tap_speed::StepDown(CurrentTAP))
        StartRoutine(Slow_Speed_Slow());
}

void GamePlayManager::BT_TEST_Coin_BTN() {
    IncreaseCurrency(10000);
}
