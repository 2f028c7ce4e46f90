/*
 * Assembles the small object trees the cases run on, in code instead of from a scene file. Each
 * builder creates its objects through one creation helper, adds components, fills in their fields
 * and hands back plain pointers to the parts a test will inspect. Roots that carry wired
 * components are created inactive and activated last, so whatever runs on activation finds its
 * references filled in. Builders that depend on saved settings write those first, replacing the
 * values an earlier step left there.
 */
#include "support/workshop_world_fixture.h"

#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "state/keys.h"

namespace pwtest {

pw::SceneObject* WorkshopWorldTest::Obj(const std::string& name, pw::SceneObject* parent, bool active) {
    return pw::SceneObject::Create(name, parent, active);
}

pw::SceneObject* WorkshopWorldTest::Tagged(const std::string& tag, pw::Vector3 position, bool trigger,
                                           pw::SceneObject* parent) {
    // Starts inactive whatever the caller wants, so the tag, position and trigger flag are in
    // place before the collider first becomes active.
    auto* o = Obj(tag, parent, false);
    o->tag = tag;
    o->transform().SetPosition(position);
    o->AddComponent<pw::BoxCollider>()->isTrigger = trigger;
    o->SetActive(true);
    return o;
}

pw::Collider& WorkshopWorldTest::ColliderOf(pw::SceneObject* o) {
    // The result is dereferenced unchecked, so the object must carry a collider, as those from
    // Tagged and the truck root do.
    return *o->GetComponent<pw::Collider>();
}

Sound_Manager* WorkshopWorldTest::MakeSoundBoard() {
    pw::Settings::SetFloat(keys::Sound_Volume, 1.0f);
    auto* o = Obj("Sound_Manager", nullptr, false);
    auto* board = o->AddComponent<Sound_Manager>();
    // Each source sits on its own child of the board. Clearing playOnAwake while the board is
    // still inactive keeps activation from starting sounds that a test would mistake for answers
    // to events.
    auto source = [o](const char* name) {
        auto* s = Obj(name, o)->AddComponent<pw::AudioSource>();
        s->playOnAwake = false;
        s->clip.name = name;
        return s;
    };
    board->Playarea_BG = source("Playarea_BG");
    board->BT_Sound = source("BT_Sound");
    board->BT_upgrade_Sound = source("BT_upgrade_Sound");
    board->Zombie_Cut = source("Zombie_Cut");
    board->z_cut_clip = {{"zombie_cut", 1}};
    board->add_worker = source("add_worker");
    board->merge_worker = source("merge_worker");
    board->tire_fill_done = source("tire_fill_done");
    board->tire_fit = source("tire_fit");
    board->car_start = source("car_start");
    board->car_engine_clip = {{"car_engine", 1}};
    board->pump_airfill = source("pump_airfill");
    o->SetActive(true);
    return board;
}

pw::HapticController* WorkshopWorldTest::MakeHaptics() {
    pw::Settings::SetFloat(keys::VIBRATION, 1.0f);
    return Obj("Haptics")->AddComponent<pw::HapticController>();
}

WorkshopWorldTest::TruckRig WorkshopWorldTest::MakeTruck(int rims, pw::Vector3 position,
                                                         pw::SceneObject* parent) {
    TruckRig rig;
    auto* root = Obj("Truck", parent, false);
    root->transform().SetPosition(position);
    root->AddComponent<pw::BoxCollider>();
    rig.car = root->AddComponent<Car_MovementManager>();
    rig.group = Obj("Models", root);
    rig.sub = Obj("SubTruck", rig.group);
    // The demo model alone starts hidden, so a switch from the sub truck to it shows up in the
    // active flags.
    rig.demo = Obj("DemoTruck", rig.group, false);
    auto* wheelObj = Obj("Wheel", rig.group);
    rig.wheel = wheelObj->AddComponent<Rotate_Y_SubObj_Weapon>();
    auto* rimApply = wheelObj->AddComponent<selected_rim_apply>();
    // One index ties the lists together: with two rims, Rim1 and FitTire1 both sit at index 1 in
    // the rig and in the components. Zero rims leaves the lists empty. The tires hang under the
    // hidden demo truck, so their own active flag can be true while they are not shown.
    for (int i = 0; i < rims; ++i) {
        rig.rims.push_back(Obj("Rim" + std::to_string(i), wheelObj));
        rimApply->all_rim_obj.emplace_back(rig.rims.back());
        rig.fitTires.push_back(Obj("FitTire" + std::to_string(i), rig.demo));
        rig.car->all_Fit_tire_Obj.emplace_back(rig.fitTires.back());
    }
    rig.car->Sub_Truck_Obj = rig.sub;
    rig.car->Demo_truck_obj = rig.demo;
    rig.car->All_Car_Main_obj = rig.group;
    rig.car->all_Wheel_rotate_Obj.emplace_back(rig.wheel);
    root->SetActive(true);
    return rig;
}

GamePlayManager* WorkshopWorldTest::MakeGameplay(int32_t money) {
    // Level and money are stored before the component exists, so any hook that loads them sees
    // these values.
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 1);
    pw::Settings::SetInt(keys::Total_Money, money);
    auto* o = Obj("GamePlay", nullptr, false);
    auto* gm = o->AddComponent<GamePlayManager>();
    gm->Base_LVLTarget = 100;  // level 1: half of 100
    gm->LVL_UP_Effect = Obj("LevelUpEffect", o)->AddComponent<pw::ParticleEffect>();
    o->SetActive(true);
    return gm;
}

pw::SceneObject* WorkshopWorldTest::MakeTower(pw::Vector3 position) {
    // Can be created active because it has no component that could react before the tag and
    // position are set.
    auto* tower = Obj("Tower");
    tower->tag = "Player";
    tower->transform().SetPosition(position);
    return tower;
}

WorkshopWorldTest::ZombieRig WorkshopWorldTest::MakeZombie(int variants, pw::Vector3 position) {
    ZombieRig rig;
    auto* root = Obj("Zombie", nullptr, false);
    root->transform().SetPosition(position);
    rig.zombie = root->AddComponent<AI_Zombie>();
    rig.blood = Obj("Blood", root)->AddComponent<pw::ParticleEffect>();
    rig.zombie->Blood_Effect = rig.blood;
    for (int i = 0; i < variants; ++i) {
        auto* walker = Obj("Walk" + std::to_string(i), root);
        auto* anim = walker->AddComponent<pw::Animation>();
        // Without this a clip could start on activation and hide whether the zombie started it.
        anim->playAutomatically = false;
        for (const char* clip : {"Walk", "Attack"}) {
            pw::AnimationClip c;
            c.name = clip;
            // Both keys hold the same values apart from the first field, so playing the clip
            // leaves the walker's pose alone.
            c.keys = {{0, {}, {}, pw::Vector3::one()}, {1, {}, {}, pw::Vector3::one()}};
            anim->clips.push_back(c);
        }
        rig.walkers.push_back(walker);
        rig.zombie->all_Zombie_Walk.emplace_back(walker);
        // Cut models start active just like the walkers; nothing here hides either, so the initial
        // choice is left to the zombie.
        rig.cuts.push_back(Obj("Cut" + std::to_string(i), root));
        rig.zombie->all_Zombie_Cut.emplace_back(rig.cuts.back());
    }
    root->SetActive(true);
    return rig;
}

WorkshopWorldTest::ShopRig WorkshopWorldTest::MakeShop(std::vector<int32_t> prices) {
    ShopRig rig;
    auto* panel = Obj("Shop", nullptr, false);
    rig.shop = panel->AddComponent<Purchase_Script>();
    // Names count from 1 but the lists from 0, so Slot3 is at index 2. The four slots do not
    // follow the length of the price list, so callers pass four prices.
    for (int n = 1; n <= 4; ++n) {
        rig.slots.push_back(Obj("Slot" + std::to_string(n), panel)->AddComponent<pw::RawImage>());
        rig.shop->Item_RawImg.emplace_back(rig.slots.back());
        rig.shop->All_Skin_Img.push_back("skin" + std::to_string(n));
        rig.glows.push_back(Obj("Glow" + std::to_string(n), panel));
        rig.shop->Selected_Glow_Obj.emplace_back(rig.glows.back());
    }
    rig.notEnough = Obj("NotEnough", panel, false);
    rig.buy = Obj("Buy", panel);
    rig.price = Obj("Price", panel)->AddComponent<pw::TextLabel>();
    rig.particle = Obj("Sparkle", panel)->AddComponent<pw::ParticleEffect>();
    rig.shop->Not_Enough_Can = rig.notEnough;
    rig.shop->Buy_BTN_Obj = rig.buy;
    rig.shop->BuyPrice_TXT = rig.price;
    // The prices are moved out here, so the parameter must not be read afterwards.
    rig.shop->BuyPrice_Value_SKIN = std::move(prices);
    rig.shop->Particle_Obj = rig.particle;
    panel->SetActive(true);
    return rig;
}

int WorkshopWorldTest::OnlyActive(const std::vector<pw::SceneObject*>& objects) {
    int found = -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Looks at the object's own flag and ignores inactive parents. Flags off, on, off give 1;
        // on, off, on store 0 and then return -2 at index 2; an empty list gives -1.
        if (!objects[i]->activeSelf()) continue;
        if (found != -1) return -2;
        found = static_cast<int>(i);
    }
    return found;
}

}  // namespace pwtest
