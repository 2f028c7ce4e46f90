// The tire workshop as its scene file holds it: the file reads, every piece is wired and placed
// where the camera and the player's finger find it, and long headless runs keep the economy and the
// world sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/Sound_Manager.h"
#include "audio/Sound_Music_Vibrate_Manager.h"
#include "audio/register_components.h"
#include "monetisation/ADS_Manager.h"
#include "monetisation/Mediation_ADS_Manager.h"
#include "monetisation/analytics_lvl_data_sent_manager.h"
#include "monetisation/register_components.h"
#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/animation.h"
#include "platform/services/camera.h"
#include "platform/services/collider.h"
#include "platform/services/haptics.h"
#include "platform/services/render.h"
#include "platform/services/tween_animation.h"
#include "platform/services/ui.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "state/keys.h"
#include "support/runtime_fixture.h"
#include "workshop/AI_Zombie.h"
#include "workshop/Car_MovementManager.h"
#include "workshop/Current_Weapon_Length_Power.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Purchase_Script.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"
#include "workshop/Spawn_Manager.h"
#include "workshop/Tutorial_Manager.h"
#include "workshop/UI_Manager.h"
#include "workshop/Upgrade_Manage.h"
#include "workshop/register_components.h"

namespace {

const char* const kScene = "workshop.json";

template <class T>
std::vector<T*> AllOf() {
    std::vector<T*> out;
    for (auto& root : pw::Runtime::Get().Roots())
        for (T* t : root->GetComponentsInChildren<T>(true)) out.push_back(t);
    return out;
}

// The centre of a widget's rectangle, where a finger presses it.
pw::Vector2 CentreOf(const pw::SceneObject& widget) {
    pw::ScreenRect r = widget.GetComponent<pw::RectPlacement>()->ScreenRectangle();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

template <class T>
bool Carries(const pw::SceneObject& o) {
    return o.GetComponent<T>() != nullptr;
}

size_t ObjectsIn(const pw::SceneObject& tree) {
    size_t n = 1;
    for (auto& child : tree.children()) n += ObjectsIn(*child);
    return n;
}

// An object by its path from the top, whether it is active or not.
pw::SceneObject& At(std::string_view path) {
    const std::string_view top = path.substr(0, path.find('/'));
    for (auto& root : pw::Runtime::Get().Roots()) {
        if (root->name != top) continue;
        if (top.size() == path.size()) return *root;
        if (pw::SceneObject* o = root->FindChild(path.substr(top.size() + 1))) return *o;
    }
    ADD_FAILURE() << "no object " << path;
    return *pw::Runtime::Get().Roots().front();
}

pw::ScreenRect RectOf(std::string_view path) {
    return At(path).GetComponent<pw::RectPlacement>()->ScreenRectangle();
}

class WorkshopSceneTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        RegisterGameComponents();
    }

    static void Load() {
        std::string error;
        ASSERT_TRUE(scenes::LoadSceneFile(scenes::ScenePath(kScene), error)) << error;
    }

    static GamePlayManager& Game() { return *GamePlayManager::Instance; }
    static Rotate_OBJ_Y_Knif_Manager& Stand() { return *Rotate_OBJ_Y_Knif_Manager::instance; }
    static Upgrade_Manage& Panel() { return *Upgrade_Manage::instance; }
    static int32_t Money() { return pw::Settings::GetInt(keys::Total_Money); }
    static int32_t Level() { return pw::Settings::GetInt(keys::ZOMBIE_CURRENT_LVL); }

    static int ActiveSlots() {
        int n = 0;
        for (auto& slot : Stand().All_Blade_Obj) n += slot->activeSelf() ? 1 : 0;
        return n;
    }
    // What the panel charges now for index `k` (its prices are worked out from the same values).
    static int32_t Price(int k, const char* name) {
        return Panel().Base_UPG_Price[static_cast<size_t>(k)] +
               pw::Settings::GetInt(keys::UpgradeSlot(name)) * Panel().Increase_Val;
    }
    // A finger on the centre of an on-screen control.
    static bool Press(const char* path) {
        pw::SceneObject* o = pw::SceneObject::Find(path);
        return o != nullptr && pw::Ui::TapAt(CentreOf(*o));
    }
    static bool Pressable(const char* path) {
        pw::SceneObject* o = pw::SceneObject::Find(path);
        return o != nullptr && o->GetComponent<pw::Button>()->IsPressable();
    }

    // What a run of play came to.
    struct PlayRun {
        int32_t tires = 0, fitted = 0, cuts = 0, lowest = 0;
        int purchases = 0, skins = 0;
    };

    // `seconds` of a player who taps now and then and spends whatever buys the most, checked frame by
    // frame: money never negative, every tire and every cut counted once towards the level, and no
    // walker outlives what the spawn rate allows.
    static void PlayFor(double seconds, PlayRun& run) {
        Load();
        constexpr double kMostLife = 40.0;  // game seconds from spawn to gone, pauses included

        const size_t baseline = pw::Runtime::Get().LiveObjectCount();
        std::vector<Spawn_Manager*> spawners = AllOf<Spawn_Manager>();
        int32_t mostZombies = 0;
        size_t perZombie = 0;
        for (Spawn_Manager* s : spawners) {
            mostZombies +=
                static_cast<int32_t>(std::ceil(kMostLife / s->Wait_Time)) + (s->IS_OneTime ? 1 : 0);
            perZombie = ObjectsIn(*s->Object_Template);
        }
        ASSERT_GT(perZombie, 1u);
        pw::SceneObject& carry = *Stand().Tire_Move_Animation_Obj;
        pw::SceneObject& truckDriving = *AllOf<Car_MovementManager>().front()->Demo_truck_obj;

        struct Walker {
            double born;
            bool cut;
        };
        std::map<uint64_t, Walker> walkers;
        int32_t level = 0;
        double completed = 0;  // level progress of the levels already won
        float target = 0;
        bool carryWas = false, truckWas = false;
        int64_t frame = 0;
        double nextDecision = 10.0;

        while (pw::Time::NowExact() < seconds) {
            // The player: six quick taps every twenty seconds, and a purchase whenever one pays.
            if (frame % 1200 < 54 && frame % 9 == 0) pw::Ui::TapAt(pw::Ui::ScreenSize() * 0.5f);
            if (pw::Time::NowExact() >= nextDecision) {
                nextDecision += 1.0;
                const int workers = ActiveSlots();
                const int32_t money = Money();
                bool bought = false;
                if (workers < 6 && Pressable("UI/Buttons/Upgrades/AddWorker") && money >= Price(1, "LENGTH"))
                    bought = Press("UI/Buttons/Upgrades/AddWorker");
                else if (workers == 6 && Pressable("UI/Buttons/Upgrades/Merge") && money >= Price(3, "MERGE"))
                    bought = Press("UI/Buttons/Upgrades/Merge");
                else if (money >= Price(2, "INCOME") * 2)
                    bought = Press("UI/Buttons/Upgrades/Income");
                else if (run.skins < 3 &&
                         money >= Purchase_Script::instance->BuyPrice_Value_SKIN[run.skins + 1] * 3) {
                    const std::string skin = "UI/Buttons/Shop/Skin_" + std::to_string(run.skins + 2);
                    bought = Press(skin.c_str()) && Press("UI/Buttons/Shop/Buy");
                    run.skins += bought ? 1 : 0;
                }
                run.purchases += bought ? 1 : 0;
            }
            Frame();
            ++frame;

            if (frame == 1) {
                run.lowest = Money();
                level = Level();
                target = Game().LVL_TotalKill;
            }
            run.lowest = std::min(run.lowest, Money());
            if (carry.activeSelf() && !carryWas) ++run.tires;
            carryWas = carry.activeSelf();
            if (truckDriving.activeSelf() && !truckWas) ++run.fitted;
            truckWas = truckDriving.activeSelf();

            std::set<uint64_t> alive;
            for (auto& root : pw::Runtime::Get().Roots()) {
                auto* zombie = root->GetComponent<AI_Zombie>();
                if (zombie == nullptr) continue;
                alive.insert(zombie->InstanceId());
                auto [it, fresh] = walkers.insert({zombie->InstanceId(), {pw::Time::NowExact(), false}});
                if (zombie->IS_onetime && !it->second.cut) {
                    it->second.cut = true;
                    ++run.cuts;
                }
                ASSERT_LE(pw::Time::NowExact() - it->second.born, kMostLife) << "a walker that never goes";
            }
            for (auto it = walkers.begin(); it != walkers.end();)
                it = alive.count(it->first) ? std::next(it) : walkers.erase(it);
            ASSERT_LE(static_cast<int32_t>(alive.size()), mostZombies);
            ASSERT_EQ(pw::Runtime::Get().LiveObjectCount(), baseline + alive.size() * perZombie)
                << "only walkers come and go";

            if (Level() != level) {
                completed += target;
                level = Level();
            }
            target = Game().LVL_TotalKill;
            ASSERT_EQ(completed + Game().LVL_CurrentKill, run.tires + run.cuts)
                << "each full tire and each cut walker is one unit of level progress, at "
                << pw::Time::NowExact();
            ASSERT_GE(Money(), 0);
        }
    }
};

TEST_F(WorkshopSceneTest, TheSceneFileReadsWithoutAFault) {
    const auto problem = scenes::CheckSceneFile(scenes::ScenePath(kScene));
    EXPECT_FALSE(problem.has_value()) << problem.value_or("");
}

TEST_F(WorkshopSceneTest, EveryPartOfTheWorkshopIsThereAndWired) {
    Load();
    Frame();

    ASSERT_TRUE(GamePlayManager::Instance);
    ASSERT_TRUE(Rotate_OBJ_Y_Knif_Manager::instance);
    ASSERT_TRUE(Upgrade_Manage::instance);
    EXPECT_TRUE(Purchase_Script::instance);
    EXPECT_TRUE(Sound_Manager::instance);
    EXPECT_TRUE(UI_Manager::instance);
    EXPECT_TRUE(pw::HapticController::Instance);
    EXPECT_EQ(AllOf<Tutorial_Manager>().size(), 1u);
    EXPECT_TRUE(Analytics_LVL_Data_sent_Manager::Instance);
    EXPECT_TRUE(ADS_Manager::instance);
    EXPECT_TRUE(Mediation_ADS_Manager::instance);

    // The stand: one tire per rim, each with a toughness and an inflation blend shape.
    ASSERT_EQ(Stand().all_Fit_tire_Obj.size(), 9u);
    ASSERT_EQ(Stand().Tire_power_percentage.size(), 9u);
    for (size_t r = 0; r < 9; ++r) {
        EXPECT_GT(Stand().Tire_power_percentage[r], 0.0f) << r;
        ASSERT_TRUE(Stand().all_Fit_tire_Obj[r]) << r;
        EXPECT_NE(Stand().all_Fit_tire_Obj[r]->GetComponent<pw::SkinnedMesh>(), nullptr) << r;
    }
    // Worker slots: their names are their stored keys, so no two alike; one worker from the start.
    std::set<std::string> names;
    int defaults = 0;
    for (auto& slot : Stand().All_Blade_Obj) {
        ASSERT_TRUE(slot);
        names.insert(slot->name);
        auto* worker = slot->GetComponent<Current_Weapon_Length_Power>();
        ASSERT_NE(worker, nullptr) << slot->name;
        defaults += worker->IS_Default ? 1 : 0;
        EXPECT_GE(worker->All_Weapon.size(), 2u) << slot->name;
        EXPECT_NE(slot->GetComponentInChildren<pw::ParticleEffect>(true), nullptr) << slot->name;
    }
    EXPECT_EQ(names.size(), Stand().All_Blade_Obj.size());
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(ActiveSlots(), 1) << "a fresh save has the default worker only";

    // The full tire's trip: tagged for the truck, and a clip that carries it off and hides it.
    pw::SceneObject& carry = *Stand().Tire_Move_Animation_Obj;
    EXPECT_EQ(carry.tag, "NEW_TIRE_FIT");
    ASSERT_NE(carry.GetComponent<pw::BoxCollider>(), nullptr);
    EXPECT_TRUE(carry.GetComponent<pw::BoxCollider>()->isTrigger);
    auto* trip = carry.GetComponent<pw::Animation>();
    ASSERT_NE(trip, nullptr);
    ASSERT_FALSE(trip->clips.empty());
    const pw::AnimationClip& clip = trip->clips.front();
    ASSERT_GE(clip.keys.size(), 2u);
    EXPECT_GT(pw::Vector3::Distance(clip.keys.front().position, clip.keys.back().position), 3.0f);
    ASSERT_FALSE(clip.events.empty());
    EXPECT_EQ(clip.events.back().function, "deactivate");

    // The truck's road and the tower's blades.
    for (const char* tag : {"Waiting_CAR_POS", "VEHICLE_RESET_POS", "BLADE"}) {
        pw::SceneObject* o = pw::SceneObject::FindWithTag(tag);
        ASSERT_NE(o, nullptr) << tag;
        ASSERT_NE(o->GetComponent<pw::BoxCollider>(), nullptr) << tag;
        EXPECT_TRUE(o->GetComponent<pw::BoxCollider>()->isTrigger) << tag;
    }
    ASSERT_EQ(AllOf<Car_MovementManager>().size(), 1u);
    Car_MovementManager& truck = *AllOf<Car_MovementManager>().front();
    EXPECT_EQ(truck.all_Fit_tire_Obj.size(), 9u);
    EXPECT_EQ(truck.all_Wheel_rotate_Obj.size(), 4u);
    EXPECT_NE(truck.GetComponent<pw::BoxCollider>(), nullptr);
    EXPECT_NE(pw::SceneObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(Game().Tower_Main_Obj->parent(), pw::SceneObject::FindWithTag("Player"))
        << "the tower blows up below the object the walkers aim at, which stays";

    // The camera and its shake.
    pw::Camera* camera = pw::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject().tag, "MainCamera");
    EXPECT_EQ(Game().CAM_1.Get(), &camera->gameObject());
    EXPECT_NE(camera->GetComponent<pw::TweenAnimation>(), nullptr);

    // Walkers: six variants, each with its cut model.
    std::vector<Spawn_Manager*> spawners = AllOf<Spawn_Manager>();
    ASSERT_FALSE(spawners.empty());
    for (Spawn_Manager* spawner : spawners) {
        ASSERT_TRUE(spawner->Object_Template);
        auto* zombie = spawner->Object_Template->GetComponent<AI_Zombie>();
        ASSERT_NE(zombie, nullptr);
        EXPECT_EQ(zombie->all_Zombie_Walk.size(), 6u);
        ASSERT_EQ(zombie->all_Zombie_Cut.size(), 6u);
        for (size_t v = 0; v < 6; ++v) {
            EXPECT_TRUE(zombie->all_Zombie_Walk[v]);
            EXPECT_TRUE(zombie->all_Zombie_Cut[v]);
        }
    }

    // Shop and panel: four of each.
    EXPECT_EQ(Purchase_Script::instance->BuyPrice_Value_SKIN.size(), 4u);
    EXPECT_EQ(Purchase_Script::instance->Item_RawImg.size(), 4u);
    EXPECT_EQ(Purchase_Script::instance->Selected_Glow_Obj.size(), 4u);
    EXPECT_EQ(Panel().Base_UPG_Price.size(), 4u);
    EXPECT_EQ(Panel().UPG_Price_TXT.size(), 4u);
    EXPECT_EQ(Panel().UPG_LVL_TXT.size(), 4u);
    EXPECT_EQ(Panel().UPG_Prticle_obj.size(), 4u);
    EXPECT_EQ(Panel().UPG_Price_TXT[1]->text, "$150");
    EXPECT_EQ(Panel().UPG_LVL_TXT[1]->text, "LVL 1");

    // Every sound of the board has its source.
    Sound_Manager& board = *Sound_Manager::instance;
    for (auto* source :
         {&board.Playarea_BG, &board.BT_Sound, &board.BT_upgrade_Sound, &board.Zombie_Cut, &board.add_worker,
          &board.merge_worker, &board.tire_fill_done, &board.tire_fit, &board.car_start, &board.pump_airfill})
        EXPECT_TRUE(*source);
    EXPECT_FALSE(board.z_cut_clip.empty());
    EXPECT_FALSE(board.car_engine_clip.empty());
}

// Each button binding names a behaviour that offers the method on its target.
TEST_F(WorkshopSceneTest, EveryButtonCallsAMethodItsTargetOffers) {
    Load();
    using Offers = bool (*)(const pw::SceneObject&);
    const std::map<std::string, Offers> offeredBy = {
        {"BT_Tap_To_Speed_Inc", &Carries<GamePlayManager>},
        {"BT_TEST_Coin_BTN", &Carries<GamePlayManager>},
        {"BT_UPGRADE_Speed", &Carries<Upgrade_Manage>},
        {"BT_UPG_AddBlade", &Carries<Upgrade_Manage>},
        {"BT_UPGRADE_Income", &Carries<Upgrade_Manage>},
        {"BT_UPG_MERGE_Blade", &Carries<Upgrade_Manage>},
        {"BT_Item_Select", &Carries<Purchase_Script>},
        {"BT_Knifobj_Purchase_Click", &Carries<Purchase_Script>},
        {"BT_Setting", &Carries<UI_Manager>},
        {"Sound_Music_ON_Off", &Carries<Sound_Music_Vibrate_Manager>},
        {"BT_CLICK_Sound", &Carries<Sound_Manager>},
    };
    std::set<std::string> bound;
    for (pw::Button* button : AllOf<pw::Button>()) {
        EXPECT_FALSE(button->onClick.empty()) << button->Describe();
        for (const pw::UiBinding& b : button->onClick) {
            ASSERT_TRUE(b.target) << button->Describe() << " " << b.method;
            EXPECT_TRUE(pw::ButtonMethods::Known(b.method)) << b.method;
            auto it = offeredBy.find(b.method);
            ASSERT_NE(it, offeredBy.end()) << "unexpected method " << b.method;
            EXPECT_TRUE(it->second(*b.target)) << button->Describe() << " " << b.method;
            bound.insert(b.method);
        }
    }
    EXPECT_EQ(bound.size(), offeredBy.size()) << "every button method of the workshop has its button";
}

TEST_F(WorkshopSceneTest, TheWorldIsWhereTheCameraAndTheFingerFindIt) {
    Load();
    Frame();
    const pw::Camera& camera = *pw::Camera::main();
    // The play area lies between the buttons at the bottom and the bars at the top.
    const float bottom =
        std::max(RectOf("UI/Buttons/Shop/Skin_1").y + RectOf("UI/Buttons/Shop/Skin_1").height,
                 RectOf("UI/Buttons/Upgrades/Speed").y + RectOf("UI/Buttons/Upgrades/Speed").height);
    const float top = RectOf("UI/HUD/TowerBar").y;
    auto onPlayArea = [&](pw::Vector3 world, const std::string& what) {
        pw::Vector3 s = camera.WorldToScreenPoint(world);
        EXPECT_GT(s.x, 0.0f) << what;
        EXPECT_LT(s.x, 1080.0f) << what;
        EXPECT_GT(s.y, bottom) << what;
        EXPECT_LT(s.y, top) << what;
    };
    onPlayArea(Stand().Main_Tire_Obj->transform().position(), "tire");
    for (auto& slot : Stand().All_Blade_Obj) onPlayArea(slot->transform().position(), slot->name);
    onPlayArea(pw::SceneObject::FindWithTag("Player")->transform().position(), "tower");
    onPlayArea(pw::SceneObject::FindWithTag("BLADE")->transform().position(), "blade");
    // Where the truck waits, and where the full tire lands.
    const pw::Vector3 wait = pw::SceneObject::FindWithTag("Waiting_CAR_POS")->transform().position();
    onPlayArea(wait, "waiting truck");
    const pw::AnimationClip& trip =
        Stand().Tire_Move_Animation_Obj->GetComponent<pw::Animation>()->clips.front();
    onPlayArea(trip.keys.back().position, "tire at the truck");
    // The truck starts and turns back out of sight, under the bars.
    Car_MovementManager& truck = *AllOf<Car_MovementManager>().front();
    EXPECT_LT(camera.WorldToScreenPoint(truck.transform().position()).y, bottom);
    const pw::Vector3 reset = pw::SceneObject::FindWithTag("VEHICLE_RESET_POS")->transform().position();
    EXPECT_GT(camera.WorldToScreenPoint(reset).y, top);
    // The tire lands where the truck waits: the truck's box reaches the landing point.
    const auto* box = truck.GetComponent<pw::BoxCollider>();
    EXPECT_NEAR(trip.keys.back().position.x, truck.transform().position().x, box->size().x / 2);

    // A finger in the middle of the screen taps the play area, which speeds the game up.
    ASSERT_TRUE(pw::Ui::TapAt(pw::Ui::ScreenSize() * 0.5f));
    EXPECT_EQ(pw::Time::Scale(), 1.1f);
}

TEST_F(WorkshopSceneTest, TheIntroductionGivesTheButtonsBackAndTheyBuy) {
    Load();
    Frame();
    EXPECT_EQ(pw::SceneObject::Find("UI/Buttons"), nullptr) << "hidden while the introduction plays";
    RunGameSeconds(9.0);
    ASSERT_NE(pw::SceneObject::Find("UI/Buttons"), nullptr);
    EXPECT_EQ(pw::Time::Scale(), 1.0f);

    const int32_t before = Money();
    ASSERT_GE(before, Price(1, "LENGTH"));
    ASSERT_TRUE(Press("UI/Buttons/Upgrades/AddWorker"));
    EXPECT_EQ(ActiveSlots(), 2);
    EXPECT_EQ(Money(), before - 150);
    EXPECT_EQ(Panel().UPG_Price_TXT[1]->text, "$200");
    EXPECT_EQ(Panel().UPG_LVL_TXT[1]->text, "LVL 2");

    // Two tier-1 workers: the merge button lights up; merging leaves one tier-2 worker.
    ASSERT_TRUE(Pressable("UI/Buttons/Upgrades/Merge"));
    RunGameSeconds(20.0);
    ASSERT_GE(Money(), Price(3, "MERGE"));
    ASSERT_TRUE(Press("UI/Buttons/Upgrades/Merge"));
    RunGameSeconds(1.0);
    EXPECT_EQ(ActiveSlots(), 1);
    EXPECT_EQ(Stand().All_Blade_Obj[0]->GetComponent<Current_Weapon_Length_Power>()->Weapon_ID, 2);

    // The skin shop: looking at a skin shows its buy button; too little money opens the dialog.
    ASSERT_TRUE(Press("UI/Buttons/Shop/Skin_4"));
    ASSERT_NE(pw::SceneObject::Find("UI/Buttons/Shop/Buy"), nullptr);
    ASSERT_TRUE(Press("UI/Buttons/Shop/Buy"));
    EXPECT_NE(pw::SceneObject::Find("Popups/NotEnough"), nullptr);
    RunGameSeconds(2.0);
    EXPECT_EQ(pw::SceneObject::Find("Popups/NotEnough"), nullptr) << "the dialog hides itself";

    // The settings button opens the dialog and its close button shuts it.
    ASSERT_TRUE(Press("UI/Buttons/SettingsButton"));
    ASSERT_NE(pw::SceneObject::Find("Popups/Settings"), nullptr);
    ASSERT_TRUE(Press("Popups/Settings/Close"));
    EXPECT_EQ(pw::SceneObject::Find("Popups/Settings"), nullptr);
}

// A skin bought and selected shows on the tower's blade at once, each in a colour of its own, and
// the price stays only beside a skin still for sale.
TEST_F(WorkshopSceneTest, TheBladeWearsTheSelectedSkinAndOwnedSkinsShowNoPrice) {
    Load();
    RunGameSeconds(13.0);  // past the introduction, which hides the buttons
    const pw::Shape& blade = *pw::SceneObject::Find("Tower/BladeArm/Blade")->GetComponent<pw::Shape>();
    const pw::Color first = blade.color;
    pw::Settings::SetInt(keys::Total_Money, 100000);
    std::vector<pw::Color> seen{first};
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Press(("UI/Buttons/Shop/Skin_" + std::to_string(n)).c_str()));
        Frame();
        EXPECT_NE(pw::SceneObject::Find("UI/Buttons/Shop/Buy/Price"), nullptr) << "for sale: its price shows";
        EXPECT_EQ(blade.color, seen.back()) << "looking is not buying";
        ASSERT_TRUE(Press("UI/Buttons/Shop/Buy"));
        Frame();
        EXPECT_EQ(pw::SceneObject::Find("UI/Buttons/Shop/Buy/Price"), nullptr) << "owned: no price beside it";
        for (const pw::Color& c : seen) EXPECT_NE(blade.color, c);
        seen.push_back(blade.color);
    }
    ASSERT_TRUE(Press("UI/Buttons/Shop/Skin_1"));  // owned from the start: selected again
    Frame();
    EXPECT_EQ(blade.color, first);
}

TEST_F(WorkshopSceneTest, TenIdleMinutesFromAFreshSaveLevelUpAndNeverGoIntoDebt) {
    Load();
    int32_t lowest = 0;
    double firstLevelUp = -1;
    int32_t moneyAtOneMinute = -1;
    bool started = false;
    while (pw::Time::NowExact() < 600.0) {
        Frame();
        if (!started) {
            started = true;
            lowest = Money();
        }
        lowest = std::min(lowest, Money());
        if (firstLevelUp < 0 && Level() >= 2) firstLevelUp = pw::Time::NowExact();
        if (moneyAtOneMinute < 0 && pw::Time::NowExact() >= 60.0) moneyAtOneMinute = Money();
    }
    EXPECT_GE(lowest, 0);
    EXPECT_GE(Level(), 2);
    EXPECT_GT(firstLevelUp, 0.0);
    EXPECT_LT(firstLevelUp, 120.0) << "the first level-up comes within two minutes";
    // Enough for the upgrades a first purchase is made of, without any tapping.
    EXPECT_GE(moneyAtOneMinute, Price(1, "LENGTH") + Price(2, "INCOME"));
}

// Quitting inside a level and starting again on the saved game goes on where the player stopped:
// the same level, progress and target; a save from before the progress was kept starts at 0.
TEST_F(WorkshopSceneTest, ARelaunchGoesOnInsideTheLevel) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("pumpworks-workshop-level-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(pw::Settings::Open(folder.string()));
    Load();
    while (pw::Time::NowExact() < 200.0 && (Level() < 2 || Game().LVL_CurrentKill < 2)) Frame();
    ASSERT_GE(Game().LVL_CurrentKill, 2.0f);
    const int32_t level = Level();
    const float progress = Game().LVL_CurrentKill, target = Game().LVL_TotalKill;
    const auto shown = [] {
        return pw::SceneObject::Find("UI/HUD/LevelTarget")->GetComponent<pw::TextLabel>()->text;
    };
    const std::string before = shown();
    EXPECT_EQ(before, pw::FloatText(progress) + "/" + pw::FloatText(target));

    const auto relaunch = [&] {
        pw::Settings::Close();
        pw::Runtime::Get().Reset();
        RegisterGameComponents();
        ASSERT_TRUE(pw::Settings::Open(folder.string()));
        Load();
        Frames(2);
    };
    relaunch();
    EXPECT_EQ(Level(), level);
    EXPECT_EQ(Game().LVL_CurrentKill, progress);
    EXPECT_EQ(Game().LVL_TotalKill, target);
    EXPECT_EQ(shown(), before);

    pw::Settings::Close();
    fs::remove_all(folder);

    // A save from before the progress was kept: the stored level, no progress, no target.
    pw::Runtime::Get().Reset();
    RegisterGameComponents();
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, level);
    Load();
    Frames(2);
    EXPECT_EQ(Level(), level);
    EXPECT_EQ(Game().LVL_CurrentKill, 0.0f);
    EXPECT_GT(Game().LVL_TotalKill, 0.0f);
    EXPECT_EQ(pw::Settings::GetFloat(keys::LVL_TOTAL_KILL), Game().LVL_TotalKill);
}

// Ten minutes: the first purchases, a few levels, the truck takes the tires.
TEST_F(WorkshopSceneTest, TenMinutesOfPlayKeepTheWorldSound) {
    PlayRun run;
    PlayFor(10 * 60, run);
    if (HasFatalFailure()) return;
    EXPECT_GE(run.lowest, 0);
    EXPECT_GE(run.fitted, run.tires - 1) << "the truck takes every tire (the last may still be on its way)";
    EXPECT_LE(run.fitted, run.tires);
    EXPECT_GT(run.purchases, 10);
    EXPECT_GE(Level(), 3);
}

// An hour: every worker slot filled, merged workers and every skin bought.
class WorkshopSceneSoak : public WorkshopSceneTest {};

TEST_F(WorkshopSceneSoak, AnHourOfPlayKeepsTheWorldSound) {
    PlayRun run;
    PlayFor(60 * 60, run);
    if (HasFatalFailure()) return;
    EXPECT_GE(run.lowest, 0);
    EXPECT_GE(run.fitted, run.tires - 1) << "the truck takes every tire (the last may still be on its way)";
    EXPECT_LE(run.fitted, run.tires);
    EXPECT_GT(run.purchases, 100);
    EXPECT_EQ(run.skins, 3);
    EXPECT_EQ(ActiveSlots(), 6);
    EXPECT_GE(Level(), 10);
    int highest = 0;
    for (auto& slot : Stand().All_Blade_Obj)
        highest = std::max(highest, slot->GetComponent<Current_Weapon_Length_Power>()->Weapon_ID);
    EXPECT_GE(highest, 3);
    RecordProperty("tires", run.tires);
    RecordProperty("cuts", run.cuts);
    RecordProperty("level", Level());
    RecordProperty("money", Money());
    RecordProperty("purchases", run.purchases);
}

// A truck that meets the full tire before its waiting point has its tire: it drives on to the end
// of the road instead of waiting at the spot for a tire it will never take.
TEST_F(WorkshopSceneTest, ATruckThatTookItsTireEarlyDrivesOn) {
    const char* road = R"({ "objects": [
      { "name": "Truck", "components": [
          { "type": "Car_MovementManager", "fields": { "speed": 10, "all_Fit_tire_Obj": ["Fitted"] } },
          { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [1, 1, 2] } } ] },
      { "name": "Fitted", "active": false },
      { "name": "Tire", "tag": "NEW_TIRE_FIT", "transform": { "position": [0, 0, 4] },
        "components": [ { "type": "BoxCollider", "fields": { "isTrigger": true } } ] },
      { "name": "Wait", "tag": "Waiting_CAR_POS", "transform": { "position": [0, 0, 8] },
        "components": [ { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [2, 2, 0.4] } } ] },
      { "name": "End", "tag": "VEHICLE_RESET_POS", "transform": { "position": [0, 0, 20] },
        "components": [ { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [2, 2, 1] } } ] } ] })";
    std::string error;
    ASSERT_TRUE(scenes::LoadSceneText(road, "road.json", error)) << error;
    Car_MovementManager& truck = *AllOf<Car_MovementManager>().front();
    pw::SceneObject& tire = *pw::SceneObject::Find("Tire");

    // The boxes touch once the truck is at 2.5; a little later the tire's ride takes it away.
    for (int i = 0; i < 60 && truck.transform().position().z < 3.2f; ++i) Frame();
    tire.SetActive(false);
    float farthest = 0;
    // Past the waiting point without stopping, then back at the start of the road.
    bool stopped = false, reset = false;
    for (int i = 0; i < 180 && !reset; ++i) {
        Frame();
        const float z = truck.transform().position().z;
        stopped = stopped || !truck.IS_Running;
        reset = z < farthest - 5.0f;
        farthest = std::max(farthest, z);
    }
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(reset);
    EXPECT_GT(farthest, 15.0f);
    // Coming in again without a tire, it waits at the spot.
    for (int i = 0; i < 120 && truck.IS_Running; ++i) Frame();
    EXPECT_FALSE(truck.IS_Running);
    EXPECT_NEAR(truck.transform().position().z, 6.8f, 0.3f);
}

}  // namespace
