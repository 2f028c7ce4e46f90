/*
 * Assembles workshop scenes in code and returns each as a rig, a bundle of bare pointers to the
 * parts a case checks. Each Make function opens a Scene first, then creates objects, adds the
 * managers and fills their fields; the hooks wait until that scope, or one the case opened around
 * it, closes, and so find everything wired. The rigs own nothing and are good only while the
 * scene's objects live. Upgrade values sit in the settings store instead, so
 * SeedFirstRunUpgrades() has to run before the hooks that read them.
 */
#include "support/workshop_fixture.h"

#include "platform/services/animation.h"

namespace pwtest {

namespace {
pw::TextLabel* Label(const std::string& name, pw::SceneObject* parent, bool active = true) {
    return pw::SceneObject::Create(name, parent, active)->AddComponent<pw::TextLabel>();
}
pw::Image* Bar(const std::string& name, pw::SceneObject* parent) {
    return pw::SceneObject::Create(name, parent)->AddComponent<pw::Image>();
}
pw::Animation* PumpAnimation(const std::string& name, pw::SceneObject* parent, const std::string& clip) {
    auto* a = pw::SceneObject::Create(name, parent)->AddComponent<pw::Animation>();
    pw::AnimationClip c;
    c.name = clip;
    c.wrapMode = pw::WrapMode::Loop;
    // Two keys one second apart that differ by 0.1 in y; with looping on, the clip does not end by
    // itself.
    c.keys = {{0, {}, {}, {1, 1, 1}}, {1, {0, 0.1f, 0}, {}, {1, 1, 1}}};
    a->clips.push_back(c);
    return a;
}
}  // namespace

// Checks the whole set, not just one model: for tier 2 of four, index 1 must be on and 0, 2 and 3
// off. Tier 0 asks for no model at all. It reads the models' own flags, so an inactive slot can
// still pass.
bool StandRig::ShowsModel(size_t slot, int tier) const {
    const auto& models = workers[slot]->All_Weapon;
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i]->activeSelf() != (static_cast<int>(i) + 1 == tier)) return false;
    return true;
}

GameRig WorkshopTest::MakeGame(const GameOptions& options) {
    Scene scene;
    GameRig r;
    auto* root = pw::SceneObject::Create("GamePlay");
    auto* hud = pw::SceneObject::Create("Hud", root);
    r.money = Label("Money", hud);
    for (int i = 0; i < options.floatingLabels; ++i)
        r.floating.push_back(Label("Plus" + std::to_string(i), hud, false));
    r.tapBar = Bar("TapBar", hud);
    r.levelBar = Bar("LevelBar", hud);
    r.target = Label("Target", hud);
    r.levelNumber = Label("LevelNumber", hud);
    r.healthBar = Bar("HealthBar", hud);
    r.levelUp = pw::SceneObject::Create("LevelUpFx", root)->AddComponent<pw::ParticleEffect>();
    r.camera = pw::SceneObject::Create("Camera", root);
    r.shake = r.camera->AddComponent<pw::TweenAnimation>();
    // Keeps the shake from starting by itself; it has to be set before the hooks run at the end of
    // the scope.
    r.shake->autoPlay = false;
    r.tower = pw::SceneObject::Create("Tower", root);
    r.blast = pw::SceneObject::Create("TowerBlast", root)->AddComponent<pw::ParticleEffect>();
    r.dialog = pw::SceneObject::Create("NotEnough", hud, false);

    auto* g = root->AddComponent<GamePlayManager>();
    g->NotEnough_Dialog = r.dialog;
    g->TotalMoneyTXT = r.money;
    for (auto* l : r.floating) g->Anim_TXT_obj.emplace_back(l);
    g->TAP_processBar = r.tapBar;
    g->LVL_processBar = r.levelBar;
    g->LVL_Target_TXT = r.target;
    g->LVL_Number_TXT = r.levelNumber;
    g->Base_LVLTarget = options.baseTarget;
    g->MIN_LVL_Target = options.minAddend;
    g->MAX_LVL_Target = options.maxAddend;
    g->LVL_UP_Effect = r.levelUp;
    g->P_HealthBar = r.healthBar;
    g->CAM_1 = r.camera;
    g->Tower_Main_Obj = r.tower;
    g->TowerBlast_Particle_Obj = r.blast;
    for (int i = 0; i < options.environments; ++i)
        g->All_Envi_Obj.emplace_back(pw::SceneObject::Create("Environment" + std::to_string(i), root));
    r.game = g;
    return r;
}

StandRig WorkshopTest::MakeStand(const std::vector<SlotSpec>& slots, const std::vector<float>& toughness,
                                 int models) {
    Scene scene;
    StandRig r;
    auto* root = pw::SceneObject::Create("PumpStand");
    r.mainTire = pw::SceneObject::Create("MainTire", root);
    auto* wheel = pw::SceneObject::Create("Wheel", r.mainTire);
    // The moving tire starts hidden and has a child Wheel of its own, like the main tire, but no
    // rim tires or meshes.
    r.movingTire = pw::SceneObject::Create("TireToTruck", root, false);
    r.movingTire->tag = "NEW_TIRE_FIT";
    pw::SceneObject::Create("Wheel", r.movingTire);
    // One tire per toughness entry, so index rim means the same tire in r.tires, all_Fit_tire_Obj
    // and Tire_power_percentage. An empty toughness list makes none.
    for (size_t rim = 0; rim < toughness.size(); ++rim) {
        auto* tire = pw::SceneObject::Create("Tire" + std::to_string(rim), wheel);
        auto* mesh = tire->AddComponent<pw::SkinnedMesh>();
        // A single shape at weight 0, the one StandRig::Weight() reads at index 0.
        mesh->blendShapeNames = {"inflate"};
        mesh->blendShapeWeights = {0};
        r.tires.push_back(tire);
        r.tireMeshes.push_back(mesh);
    }
    for (const SlotSpec& slotDef : slots) {
        auto* slot = pw::SceneObject::Create(slotDef.name, root);
        std::vector<pw::Ref<pw::SceneObject>> modelRefs;
        // Tiers count from 1: with sceneTier 2 and four models, Tier2 is on and the rest are off.
        // A tier outside 1 to models leaves all of them off, while Weapon_ID still carries it.
        for (int m = 1; m <= models; ++m)
            modelRefs.emplace_back(
                pw::SceneObject::Create("Tier" + std::to_string(m), slot, m == slotDef.sceneTier));
        auto* person = PumpAnimation("Person", slot, "pump");
        auto* hose = PumpAnimation("Hose", slot, "pump_pipe");
        // Handed to the worker through no field; it just hangs under the slot, after the models,
        // Person and Hose.
        auto* fx = pw::SceneObject::Create("MergeFx", slot)->AddComponent<pw::ParticleEffect>();
        auto* w = slot->AddComponent<Current_Weapon_Length_Power>();
        w->All_Weapon = modelRefs;
        w->Weapon_ID = slotDef.sceneTier;
        w->IS_Default = slotDef.isDefault;
        w->People_anim_obj = person;
        w->pipe_anim_obj = hose;
        r.slots.push_back(slot);
        r.workers.push_back(w);
        r.people.push_back(person);
        r.mergeEffects.push_back(fx);
    }
    auto* s = root->AddComponent<Rotate_OBJ_Y_Knif_Manager>();
    for (auto* slot : r.slots) s->All_Blade_Obj.emplace_back(slot);
    // Starts on the first rim's tire, or on null when there are none.
    s->Tire_Blandshape_Obj = r.tires.empty() ? nullptr : r.tires[0];
    s->Main_Tire_Obj = r.mainTire;
    s->Tire_Move_Animation_Obj = r.movingTire;
    for (auto* t : r.tires) s->all_Fit_tire_Obj.emplace_back(t);
    s->Tire_power_percentage = toughness;
    r.stand = s;
    return r;
}

PanelRig WorkshopTest::MakePanel(const std::vector<int32_t>& basePrices) {
    Scene scene;
    PanelRig r;
    auto* root = pw::SceneObject::Create("UpgradePanel");
    auto* p = root->AddComponent<Upgrade_Manage>();
    // Index k ties together the price label, level label and effect of one upgrade. The panel gets
    // the effect's object, while the rig keeps its component.
    for (int k = 0; k < 4; ++k) {
        r.prices.push_back(Label("Price" + std::to_string(k), root));
        r.levels.push_back(Label("Level" + std::to_string(k), root));
        auto* fxObj = pw::SceneObject::Create("Effect" + std::to_string(k), root);
        r.effects.push_back(fxObj->AddComponent<pw::ParticleEffect>());
        p->UPG_Price_TXT.emplace_back(r.prices.back());
        p->UPG_LVL_TXT.emplace_back(r.levels.back());
        p->UPG_Prticle_obj.emplace_back(fxObj);
    }
    p->Base_UPG_Price = basePrices;
    r.addButton = pw::SceneObject::Create("AddWorker", root)->AddComponent<pw::Button>();
    r.mergeButton = pw::SceneObject::Create("Merge", root)->AddComponent<pw::Button>();
    p->BTN_AddBlade = r.addButton;
    p->BTN_MergeBlade = r.mergeButton;
    r.panel = p;
    return r;
}

TapRig WorkshopTest::MakeTapManager(int wheels) {
    Scene scene;
    TapRig r;
    auto* root = pw::SceneObject::Create("TapToSpeed");
    auto* t = root->AddComponent<TAP_TAP_to_speedUP_Manager>();
    for (int i = 0; i < wheels; ++i) {
        auto* wheel = pw::SceneObject::Create("Wheel" + std::to_string(i), root);
        auto* spin = wheel->AddComponent<pw::TweenAnimation>();
        spin->animationType = pw::TweenAnimationType::Rotate;
        // A full turn about z, repeated without end by loops = -1. Linear easing keeps the speed
        // constant; another ease would make the wheel slow down and speed up within each turn.
        spin->endValue = {0, 0, 360};
        spin->loops = -1;
        spin->ease = pw::Ease::Linear;
        t->all_chakar_Obj.emplace_back(wheel);
        r.wheels.push_back(spin);
    }
    r.tap = t;
    return r;
}

TutorialRig WorkshopTest::MakeTutorial() {
    Scene scene;
    TutorialRig r;
    auto* root = pw::SceneObject::Create("Tutorial");
    // The buttons start visible and both hints hidden, so a case can tell when the tutorial
    // changes either.
    r.buttons = pw::SceneObject::Create("Buttons", root);
    r.tapHint = pw::SceneObject::Create("TapHint", root, false);
    r.upgradeHint = pw::SceneObject::Create("UpgradeHint", root, false);
    auto* t = root->AddComponent<Tutorial_Manager>();
    t->UI_Button_Obj = r.buttons;
    t->UI_TAP_TAP_Icon = r.tapHint;
    t->UI_TAP_TAP_Icon_UPG = r.upgradeHint;
    // Both zombies start active and are not in the rig; a case reaches them through r.tutorial.
    t->Tutorial_Zombie_Obj = pw::SceneObject::Create("TutorialZombie", root);
    t->LEVEL_Zombie_Obj = pw::SceneObject::Create("LevelZombie", root);
    r.tutorial = t;
    return r;
}

void WorkshopTest::SeedFirstRunUpgrades() {
    // Each row starts at its minimum: SPEED gets 0.2 in a range of 0.2 to 1.3, and LENGTH gets 1
    // in a range of 1 to 3.
    const struct {
        const char* name;
        float value, min, max;
    } seeds[] = {{"SPEED", 0.2f, 0.2f, 1.3f}, {"LENGTH", 1, 1, 3}, {"INCOME", 1, 1, 60}, {"MERGE", 1, 1, 60}};
    for (const auto& s : seeds) {
        pw::Settings::SetFloat(keys::Upgrade(s.name), s.value);
        pw::Settings::SetFloat(keys::UpgradeMin(s.name), s.min);
        pw::Settings::SetFloat(keys::UpgradeMax(s.name), s.max);
        pw::Settings::SetInt(keys::UpgradeSlot(s.name), 0);
    }
    pw::Settings::SetInt(keys::UPG_DEFAULT_VALUE_NEW_4, 100);
}

}  // namespace pwtest
