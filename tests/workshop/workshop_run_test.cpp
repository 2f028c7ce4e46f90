// A small workshop run headless for two minutes of game time from a fresh store.
#include <gtest/gtest.h>

#include "monetisation/analytics_lvl_data_sent_manager.h"
#include "support/workshop_fixture.h"

namespace {

using pwtest::GameRig;
using pwtest::PanelRig;
using pwtest::SlotSpec;
using pwtest::StandRig;

class WorkshopRunTest : public pwtest::WorkshopTest {};

// The working, from the rules:
//
// Set-up. Level targets: base 5, addend always 3, halved up to level 4:
//   level 1: (5 + 3) / 2 = 4 tires, level 2: 13 / 2 = 6, level 3: 18 / 2 = 9, level 4: 23 / 2 = 11.
// One default worker of tier 1 on Slot0; the other five slots are free. Its animation speed is
// max(0.2, 0.5) + 0.15 = 0.65, so each half of a pump cycle waits 0.65 / 3 = 0.21666665 s. At 60
// frames a second that is 13 frames (13/60 s is within the engine's microsecond slack), so the
// worker pumps in frames 13 + 26k: pump k = 0, 1, 2, ...  Two minutes are 7200 frames, so pumps
// k = 0 to 276 happen (k = 277 would be frame 7215).
//
// Tires. Toughness by rim: 20, 10, 5, ... A tier-1 pump adds 100 / p: 5, 10 or 20 points, so a
// tire is full (99 or more) at the 20th, 10th or 5th pump. The filling pump sets the pause flag
// before the worker looks at it, so it pays nothing. The change lasts 1.3 s + 1 s = 138 frames,
// during which the next five pumps (26 ... 130 frames later) are lost; the sixth (156) counts.
// So a tire of N pumps takes N + 5 pump slots and N - 1 of them count towards a reward.
//   level 1, rim 0 (N = 20): 4 tires, slots 0 ..  99, fills at 19, 44, 69, 94; 4 x 19 = 76 counted
//   level 2, rim 1 (N = 10): 6 tires, slots 100 .. 189, fills at 109 ... 184;   6 x 9 = 54 counted
//   level 3, rim 2 (N = 5):  9 tires from slot 190, fills at 194, 204, ..., 274; 9 x 4 = 36 counted
// The fill at slot 274 (frame 13 + 26 * 274 = 7137) is the 9th of level 3: level 4 begins, with
// progress 0 of 11, and the pumps at slots 275 and 276 fall into its tire change, which is still
// running at the end (the pause ends at frame 7137 + 138 = 7275, the tire is back at 7215).
//
// Money. 76 + 54 + 36 = 166 counted pumps pay 83 rewards of 1 * 3 + 1 * 7 = 10. The last one
// is paid at slot 273 (frame 7111) and arrives one second later, frame 7171, within the run.
// So the money is 300 (first run) + 830 = 1130.
//
// Cycles. Three level-ups: rim 0 -> 3, walker type 0 -> 3, environment (two of them) 0 -> 1 -> 0 -> 1.
// Nineteen tires filled, each with the fill sound (sound is on from the switches' first start).
TEST_F(WorkshopRunTest, TwoMinutesFromAFreshStore) {
    std::vector<SlotSpec> slots = {{"Slot0", true, 1}};
    for (int i = 1; i < 6; ++i) slots.push_back({"Slot" + std::to_string(i)});
    GameRig g;
    StandRig s;
    PanelRig p;
    Sound_Manager* board = nullptr;
    {
        Scene scene;
        board = MakeBoard();
        MakeSwitches();
        pw::SceneObject::Create("Analytics")->AddComponent<Analytics_LVL_Data_sent_Manager>();
        g = MakeGame({5, 3, 4, 3, 2});
        s = MakeStand(slots, {20, 10, 5, 20, 20, 20, 20, 20, 20});
        p = MakePanel();
    }
    RunGameSeconds(120.0);
    EXPECT_EQ(pw::Time::FrameCount(), 7200);

    EXPECT_EQ(Money(), 1130);
    EXPECT_EQ(Level(), 4);
    EXPECT_EQ(g.game->LVL_CurrentKill, 0.0f);
    EXPECT_EQ(g.game->LVL_TotalKill, 11.0f);
    EXPECT_EQ(pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM), 3);
    EXPECT_EQ(pw::Settings::GetInt(keys::LVL_SELECTED_ZOMBIE), 3);
    EXPECT_EQ(pw::Settings::GetInt(keys::CURRENT_LVL_ENVIRONMENT), 1);
    EXPECT_EQ(board->tire_fill_done->playCount(), 19);
    EXPECT_EQ(g.levelUp->playCount(), 3);
    EXPECT_EQ(Paused(), 1) << "the last tire change is still running";
    EXPECT_FALSE(s.mainTire->activeSelf());

    EXPECT_EQ(g.money->text, "1.13K");
    EXPECT_EQ(g.levelNumber->text, "4");
    EXPECT_EQ(g.target->text, "0/11");
    EXPECT_EQ(p.levels[0]->text, "LVL 1");
    EXPECT_EQ(p.panel->Total_Blade_Count, 1);
    EXPECT_TRUE(p.addButton->interactable);
    EXPECT_FALSE(p.mergeButton->interactable);
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(s.slots[static_cast<size_t>(i)]->activeSelf());
    EXPECT_EQ(pw::Settings::GetInt("Slot0"), 0) << "the scene's default worker was never re-tiered";
}

}  // namespace
