// The pump stand: inflating against the rim's toughness, the tire change, the wheel size, and
// adding and merging workers.
#include <gtest/gtest.h>

#include "support/workshop_fixture.h"

namespace {

using pwtest::GameRig;
using pwtest::PanelRig;
using pwtest::SlotSpec;
using pwtest::StandRig;

// Most tests here build a stand without workers and play the pumps themselves through
// Tire_Air_Increase, so each change of the mesh weight comes from a known call. A pump adds 100 /
// toughness * tier to the weight, and at 99 or more the tire goes off, the game pauses and the
// next tire follows. The merge and add tests use slots with stored tiers instead, and compare the
// saved tier, the worker's own tier and the panel's buttons as game time passes. The stored level
// and rim link the stand to the gameplay manager, which changes them when a level is won.
class PumpStandTest : public pwtest::WorkshopTest {
protected:
    // Six non-default slots, with the given stored tiers (0: free).
    StandRig StandWithTiers(const std::vector<int>& tiers, PanelRig* panel = nullptr) {
        std::vector<SlotSpec> slots;
        for (size_t i = 0; i < 6; ++i) {
            slots.push_back({"Slot" + std::to_string(i)});
            // A slot's name is also the settings key of its tier. The keys have to be written
            // before the first frame, when the workers restore themselves from them. Slots past
            // the end of the list get no key and count as free.
            if (i < tiers.size()) pw::Settings::SetInt(slots.back().name, tiers[i]);
        }
        StandRig s;
        {
            Scene scene;
            s = MakeStand(slots, {20});
            if (panel) *panel = MakePanel();
        }
        // Runs the start hooks: stored workers appear, free slots switch off and the merge button
        // gets its first state, which tests check before they act.
        Frame();
        return s;
    }
    // Reads the saved tier and not the worker's Weapon_ID. The two differ during a merge, so the
    // tests check them separately.
    static int StoredTier(const StandRig& s, size_t slot) {
        return pw::Settings::GetInt(s.slots[slot]->name);
    }
};

TEST_F(PumpStandTest, ToughnessTwentyTakesTwentyTierOnePumpsOrSevenTierThree) {
    for (int tier : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "tier " << tier);
        pw::Runtime::Get().Reset();
        StandRig s = MakeStand({}, {20});
        Frame();
        // Toughness 20 makes a pump worth 5 per tier. Twenty tier-1 pumps give 100. Six tier-3
        // pumps give 90 and the seventh passes the limit with 105.
        const int needed = tier == 1 ? 20 : 7;
        for (int i = 1; i < needed; ++i) s.stand->Tire_Air_Increase(static_cast<float>(tier));
        EXPECT_EQ(s.Weight(0), static_cast<float>((needed - 1) * 5 * tier));  // 95 or 90: still below 99
        EXPECT_TRUE(s.mainTire->activeSelf());
        s.stand->Tire_Air_Increase(static_cast<float>(tier));
        EXPECT_EQ(s.Weight(0), 0.0f) << "a full tire goes off and the mesh is flat again";
        EXPECT_FALSE(s.mainTire->activeSelf());
        EXPECT_TRUE(s.movingTire->activeSelf());
        EXPECT_EQ(Paused(), 1);
    }
}

TEST_F(PumpStandTest, PumpsDuringTheTireChangeAreLostAndThePauseLastsTwoPointThreeSeconds) {
    pw::Settings::SetFloat(keys::Sound_Volume, 1.0f);
    Sound_Manager* board = MakeBoard();
    GameRig g = MakeGame();
    StandRig s = MakeStand({}, {20});
    Frame();
    ASSERT_TRUE(board->pump_airfill->isPlaying()) << "the stand starts the pump sound";

    // One pump of 20 is worth 20 * 5 = 100, so this single call fills the tire, counts one unit of
    // progress and mutes the pump sound.
    s.stand->Tire_Air_Increase(20.0f);  // full at once; frame 1
    EXPECT_EQ(g.game->LVL_CurrentKill, 1.0f);
    EXPECT_TRUE(g.shake->isPlaying());
    EXPECT_EQ(board->tire_fill_done->playCount(), 1);
    EXPECT_EQ(board->pump_airfill->volume, 0.0f);

    // 1.3 s (78 frames) until the next tire is on the stand, 1 s (60 frames) more until pumping counts.
    for (int f = 0; f < 137; ++f) {
        s.stand->Tire_Air_Increase(1.0f);
        Frame();
        ASSERT_EQ(Paused(), 1) << "frame " << f + 2;
        // Pass f ends in frame f + 2, since the start took frame 1. Pass 76 is therefore frame 78,
        // the last without a tire, and pass 77 is frame 79, 78 frames after the fill.
        if (f == 76) {
            EXPECT_FALSE(s.mainTire->activeSelf());
        }
        if (f == 77) {
            EXPECT_TRUE(s.mainTire->activeSelf());
        }
    }
    EXPECT_EQ(s.Weight(0), 0.0f) << "nothing carries over to the new tire";
    // This pump still comes before the frame that lifts the pause, 138 frames after the fill, so
    // it is lost like the others.
    s.stand->Tire_Air_Increase(1.0f);
    Frame();
    EXPECT_EQ(Paused(), 0);
    EXPECT_EQ(s.Weight(0), 0.0f);
    EXPECT_EQ(board->pump_airfill->volume, 0.2f);
    s.stand->Tire_Air_Increase(1.0f);
    EXPECT_EQ(s.Weight(0), 5.0f);
    // Still one unit: the pumps made during the change did not fill a second tire.
    EXPECT_EQ(g.game->LVL_CurrentKill, 1.0f);
}

TEST_F(PumpStandTest, AFullTireOnTheLastUnitOfALevelTakesTheNextRimsTire) {
    GameRig g = MakeGame({0, 2, 3});  // level 1 target: (0 + 2) / 2 = 1
    StandRig s = MakeStand({}, {20, 10, 8});
    Frame();
    s.stand->Tire_Air_Increase(20.0f);
    EXPECT_EQ(Level(), 2);
    EXPECT_EQ(pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM), 1);
    // Just past the 2.3 s of the change. The level-up stored rim 1 during the filling pump, so the
    // tire put on afterwards is already that rim's.
    RunGameSeconds(2.4);
    EXPECT_EQ(s.stand->Tire_Blandshape_Obj.Get(), s.tires[1]);
    s.stand->Tire_Air_Increase(1.0f);
    EXPECT_EQ(s.Weight(1), 10.0f) << "the rim-1 tire, toughness 10";
    EXPECT_EQ(s.Weight(0), 0.0f);
}

TEST_F(PumpStandTest, ARimWithoutATireOrToughnessKeepsThePreviousTireAndLosesThePump) {
    // The toughness list has a single entry, so rim 5 lies beyond its end. With toughness 20 the
    // pump below would have shown 15.
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, 5);
    StandRig s = MakeStand({}, {20});
    Frame();
    EXPECT_EQ(s.stand->Tire_Blandshape_Obj.Get(), s.tires[0]) << "the scene's tire stays";
    s.stand->Tire_Air_Increase(3.0f);
    EXPECT_EQ(s.Weight(0), 0.0f);
    EXPECT_GE(pw::Log::Captured().size(), 2u);
}

TEST_F(PumpStandTest, WheelSizeFollowsTheLevel) {
    const struct {
        int level;
        float scale;
    } cases[] = {{0, 0.6666667f}, {1, 0.6666667f}, {2, 0.73333335f}, {3, 0.8000001f}, {4, 0.8666667f},
                 {5, 0.9333334f}, {6, 1.0f},       {7, 1.0f},        {40, 1.0f}};
    StandRig s = MakeStand({}, {20});
    Frame();
    // The size grows by about 1/15 per level, from 2/3 at level 1 to full size at level 6, and is
    // held at both ends: level 0 looks like level 1, and level 40 like level 6.
    for (const auto& c : cases) {
        pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, c.level);
        // Called by hand because storing a level does not resize the wheel by itself.
        s.stand->Wheel_size_set_Level_Wise();
        EXPECT_EQ(s.mainTire->transform().GetChild(0)->localScale(), (pw::Vector3{c.scale, c.scale, c.scale}))
            << "level " << c.level;
        EXPECT_EQ(s.movingTire->transform().GetChild(0)->localScale(),
                  (pw::Vector3{c.scale, c.scale, c.scale}));
    }
}

TEST_F(PumpStandTest, DuringPlayTheWheelKeepsTheSizeOfTheLevelJustWon) {
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 2);
    GameRig g = MakeGame({0, 0, 1});  // target 0: the next unit is a level-up
    StandRig s = MakeStand({}, {20});
    Frame();
    EXPECT_EQ(s.mainTire->transform().GetChild(0)->localScale().x, 0.73333335f);
    // The level-up stores level 3, whose size would be about 0.8, but the wheel keeps level 2's
    // 0.7333 because its size was set at the start.
    g.game->LVL_Kill_Data_Increase();
    EXPECT_EQ(Level(), 3);
    EXPECT_EQ(s.mainTire->transform().GetChild(0)->localScale().x, 0.73333335f);
}

TEST_F(PumpStandTest, MergeOfTiersOneTwoOneTwoJoinsSlotsZeroAndTwo) {
    PanelRig p;
    StandRig s = StandWithTiers({1, 2, 1, 2}, &p);
    EXPECT_TRUE(p.mergeButton->interactable);
    s.stand->_Merge_Same_Blade();
    EXPECT_FALSE(p.mergeButton->interactable) << "no second merge while one runs";
    EXPECT_EQ(StoredTier(s, 2), 0) << "the leaving worker's tier is gone at once";
    EXPECT_EQ(StoredTier(s, 0), 1);

    RunGameSeconds(0.3);
    s.stand->_Merge_Same_Blade();  // ignored: a merge is running
    // Slot 2 is still spinning and active, so the new worker goes to slot 4 even though slot 2's
    // stored tier is already 0.
    s.stand->_Add_New_Blade();     // an add re-checks the pairs, but the running merge keeps it off
    EXPECT_FALSE(p.mergeButton->interactable);
    EXPECT_TRUE(s.slots[4]->activeSelf());
    // At 0.55 s the spin is over but the staying worker has not been raised yet. That happens by
    // 0.65 s, so the two checks bracket the step between them.
    RunGameSeconds(0.25);
    EXPECT_FALSE(s.slots[2]->activeSelf()) << "gone after its 0.5 s spin";
    EXPECT_EQ(s.workers[0]->Weapon_ID, 1);
    RunGameSeconds(0.1);
    EXPECT_EQ(s.workers[0]->Weapon_ID, 2);
    EXPECT_TRUE(s.ShowsModel(0, 2));
    EXPECT_EQ(StoredTier(s, 0), 2);
    EXPECT_EQ(s.mergeEffects[0]->playCount(), 1);
    EXPECT_TRUE(p.mergeButton->interactable) << "three tier-2 workers remain";
    EXPECT_EQ(p.panel->Total_Blade_Count, 4) << "slots 0, 1, 3 and the added 4";
    EXPECT_TRUE(p.addButton->interactable);
    for (size_t i : {1u, 3u}) EXPECT_EQ(StoredTier(s, i), 2) << "the ignored request touched nobody";

    // Extra time in which a second merge, had one been queued, would change the count.
    RunGameSeconds(1.0);
    EXPECT_EQ(p.panel->Total_Blade_Count, 4) << "exactly one merge happened";
}

TEST_F(PumpStandTest, MergeOfTiersTwoOneOneJoinsSlotsOneAndTwo) {
    PanelRig p;
    StandRig s = StandWithTiers({2, 1, 1}, &p);
    // Slot 0 holds the only tier 2, so the search moves on to slot 1 and finds slot 2. The raised
    // worker then matches slot 0, which is why the button comes back.
    s.stand->_Merge_Same_Blade();
    RunGameSeconds(0.6);
    EXPECT_EQ(s.workers[0]->Weapon_ID, 2);
    EXPECT_EQ(s.workers[1]->Weapon_ID, 2);
    EXPECT_FALSE(s.slots[2]->activeSelf());
    EXPECT_TRUE(p.mergeButton->interactable) << "two tier-2 workers";
}

TEST_F(PumpStandTest, InactiveSlotsAndTopTierPairsNeverMerge) {
    PanelRig p;
    // Slot 1 held tier 1 once but is free now; slots 2 and 3 are at the top tier (4 models).
    StandRig s = StandWithTiers({1, 0, 4, 4}, &p);
    // Gives the switched-off worker the same tier as slot 0 without storing it. If inactive slots
    // were searched, these two would pair.
    s.workers[1]->Weapon_ID = 1;
    EXPECT_FALSE(p.mergeButton->interactable);
    // Called although the button is off, so the stand itself has to turn the merge down.
    s.stand->_Merge_Same_Blade();
    RunGameSeconds(1.0);
    EXPECT_EQ(StoredTier(s, 2), 4);
    EXPECT_EQ(StoredTier(s, 3), 4);
    EXPECT_TRUE(s.slots[3]->activeSelf()) << "merging two top workers would only lose one";
}

TEST_F(PumpStandTest, AddFillsTheFirstFreeSlotAndIsIgnoredWhenAllAreTaken) {
    PanelRig p;
    StandRig s = StandWithTiers({3, 0, 1}, &p);
    EXPECT_FALSE(p.mergeButton->interactable);
    s.stand->_Add_New_Blade();
    EXPECT_TRUE(s.slots[1]->activeSelf());
    EXPECT_EQ(StoredTier(s, 1), 1);
    EXPECT_TRUE(p.mergeButton->interactable) << "slots 1 and 2 are now an equal pair";

    // Slot 1 is taken by now, so these three fill slots 3, 4 and 5 and the ring is full.
    for (int i = 0; i < 3; ++i) s.stand->_Add_New_Blade();
    s.stand->_Check_Blade_Count();
    EXPECT_EQ(p.panel->Total_Blade_Count, 6);
    EXPECT_FALSE(p.addButton->interactable);
    s.stand->_Add_New_Blade();
    // New workers start at tier 1, so only slot 0 keeps its 3, and the add on a full ring changed
    // no tier.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(StoredTier(s, i), i == 0 ? 3 : 1);
}

TEST_F(PumpStandTest, KnifeSpeedFigureMovesWithinItsBounds) {
    SeedFirstRunUpgrades();
    StandRig s = MakeStand({}, {20});
    Frame();
    EXPECT_EQ(s.stand->Value, 0.2f);
    s.stand->Call_Knife_Speed_Increase();  // not below 0.2: unchanged
    EXPECT_EQ(s.stand->Value, 0.2f);
    s.stand->Call_Knife_Speed_Decrease();
    EXPECT_EQ(s.stand->Value, 0.2f + 0.2f * -0.05f);
    for (int i = 0; i < 10; ++i) s.stand->Call_Knife_Speed_Decrease();
    // The first cut is 0.01, or 5 % of 0.2. The figure stops once it is at or below 0.14, so it
    // has to end less than one such step under that, above 0.13. Eleven cuts of 0.01 without a
    // floor would reach 0.09.
    EXPECT_LE(s.stand->Value, 0.2f * 0.7f);
    EXPECT_GT(s.stand->Value, 0.2f * 0.7f - 0.2f * 0.05f);
}

// A ring longer than the game's is searched by tier in one pass; it must pick the same pair as
// the pair-by-pair search: the first slot that can merge, with the first other slot of its tier.
TEST_F(PumpStandTest, ALongRingMergesTheSamePairAsAShortOne) {
    // The first layout has to skip the top-tier pair at the front and join the two tier-3 slots,
    // although a tier-1 pair exists too. The second pairs slot 1 with the last slot, and the third
    // has its only pair at the very end.
    const std::vector<std::vector<int>> layouts = {
        {4, 4, 0, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1},
        {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
        {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
    };
    for (const auto& tiers : layouts) {
        SCOPED_TRACE(testing::PrintToString(tiers));
        pw::Runtime::Get().Reset();
        pw::Settings::ResetForTests();
        // The expected pair, the plain way (tier 4 is the top: four models).
        size_t wantI = 0, wantJ = 0;
        bool found = false;
        // Both loops stop at the first hit. The partner always lies after slot i, because an
        // earlier slot of the same tier would have been found first as i itself.
        for (size_t i = 0; i < tiers.size() && !found; ++i)
            for (size_t j = 0; j < tiers.size() && !found; ++j)
                if (i != j && tiers[i] > 0 && tiers[i] < 4 && tiers[j] == tiers[i]) {
                    wantI = i;
                    wantJ = j;
                    found = true;
                }
        ASSERT_TRUE(found);
        std::vector<SlotSpec> slots;
        for (size_t i = 0; i < tiers.size(); ++i) {
            slots.push_back({"Slot" + std::to_string(i)});
            pw::Settings::SetInt(slots.back().name, tiers[i]);
        }
        StandRig s;
        {
            Scene scene;
            s = MakeStand(slots, {20});
        }
        Frame();
        s.stand->_Merge_Same_Blade();
        EXPECT_EQ(StoredTier(s, wantJ), 0) << "slot " << wantJ << " leaves";
        // Long enough for the 0.5 s spin and the raise that follows it.
        RunGameSeconds(0.7);
        EXPECT_EQ(StoredTier(s, wantI), tiers[wantI] + 1) << "slot " << wantI << " goes up a tier";
    }
}

}  // namespace
