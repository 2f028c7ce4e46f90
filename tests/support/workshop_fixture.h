// Small workshop rigs: the gameplay manager with its display, the pump stand with named worker
// slots and one tire per rim, the upgrade panel, the tap manager and the introduction. Each case
// builds only the rigs it needs; building them inside one `Scene` scope runs every creation hook
// before any start hook, as a scene load does.
#pragma once

#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/host/settings.h"
#include "platform/services/render.h"
#include "platform/services/tween_animation.h"
#include "platform/services/ui.h"
#include "state/keys.h"
#include "support/audio_fixture.h"
#include "workshop/Current_Weapon_Length_Power.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"
#include "workshop/TAP_TAP_to_speedUP_Manager.h"
#include "workshop/Tutorial_Manager.h"
#include "workshop/Upgrade_Manage.h"

namespace pwtest {

struct GameRig {
    GamePlayManager* game = nullptr;
    pw::TextLabel* money = nullptr;
    std::vector<pw::TextLabel*> floating;
    pw::Image* tapBar = nullptr;
    pw::Image* levelBar = nullptr;
    pw::TextLabel* target = nullptr;
    pw::TextLabel* levelNumber = nullptr;
    pw::Image* healthBar = nullptr;
    pw::ParticleEffect* levelUp = nullptr;
    pw::SceneObject* camera = nullptr;
    pw::TweenAnimation* shake = nullptr;
    pw::SceneObject* tower = nullptr;
    pw::ParticleEffect* blast = nullptr;
    pw::SceneObject* dialog = nullptr;
};

struct GameOptions {
    float baseTarget = 5;
    int minAddend = 3;  // with maxAddend = minAddend + 1 the addend is always minAddend
    int maxAddend = 4;
    int floatingLabels = 3;
    int environments = 3;
};

struct SlotSpec {
    std::string name;
    bool isDefault = false;
    int sceneTier = 1;  // Weapon_ID as the scene gives it
};

struct StandRig {
    Rotate_OBJ_Y_Knif_Manager* stand = nullptr;
    std::vector<pw::SceneObject*> slots;
    std::vector<Current_Weapon_Length_Power*> workers;
    std::vector<pw::Animation*> people;  // each worker's "pump" animation
    std::vector<pw::ParticleEffect*> mergeEffects;
    std::vector<pw::SceneObject*> tires;  // one per rim
    std::vector<pw::SkinnedMesh*> tireMeshes;
    pw::SceneObject* mainTire = nullptr;
    pw::SceneObject* movingTire = nullptr;

    // The model of `tier` (1-based) on slot `slot` is the one shown.
    bool ShowsModel(size_t slot, int tier) const;
    float Weight(size_t rim) const { return tireMeshes[rim]->GetBlendShapeWeight(0); }
};

struct PanelRig {
    Upgrade_Manage* panel = nullptr;
    std::vector<pw::TextLabel*> prices;
    std::vector<pw::TextLabel*> levels;
    std::vector<pw::ParticleEffect*> effects;
    pw::Button* addButton = nullptr;
    pw::Button* mergeButton = nullptr;
};

struct TapRig {
    TAP_TAP_to_speedUP_Manager* tap = nullptr;
    std::vector<pw::TweenAnimation*> wheels;
};

struct TutorialRig {
    Tutorial_Manager* tutorial = nullptr;
    pw::SceneObject* buttons = nullptr;
    pw::SceneObject* tapHint = nullptr;
    pw::SceneObject* upgradeHint = nullptr;
};

class WorkshopTest : public AudioTest {
protected:
    // Defers every hook of the objects made inside it to its end, as a scene load does.
    using Scene = pw::Runtime::BuildScope;

    GameRig MakeGame(const GameOptions& options = {});
    // Slots in the order given, `models` worker models each, and one tire per toughness entry.
    StandRig MakeStand(const std::vector<SlotSpec>& slots, const std::vector<float>& toughness,
                       int models = 4);
    PanelRig MakePanel(const std::vector<int32_t>& basePrices = {100, 200, 300, 400});
    TapRig MakeTapManager(int wheels = 2);
    TutorialRig MakeTutorial();

    // The values the upgrade panel seeds on a first run, written straight into the store.
    static void SeedFirstRunUpgrades();

    static int32_t Money() { return pw::Settings::GetInt(keys::Total_Money); }
    static int32_t Paused() { return pw::Settings::GetInt(keys::IS_GAMEPAUSED); }
    static int32_t Level() { return pw::Settings::GetInt(keys::ZOMBIE_CURRENT_LVL); }
};

}  // namespace pwtest
