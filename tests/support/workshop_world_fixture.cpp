#include "support/workshop_world_fixture.h"

#include "platform/audio.h"
#include "platform/settings.h"
#include "state/keys.h"

namespace pwtest {

pw::SceneObject* WorkshopWorldTest::Obj(const std::string& name, pw::SceneObject* parent, bool active) {
    return pw::SceneObject::Create(name, parent, active);
}

pw::SceneObject* WorkshopWorldTest::Tagged(const std::string& tag, pw::Vector3 position, bool trigger,
                                           pw::SceneObject* parent) {
    auto* o = Obj(tag, parent, false);
    o->tag = tag;
    o->transform().SetPosition(position);
    o->AddComponent<pw::BoxCollider>()->isTrigger = trigger;
    o->SetActive(true);
    return o;
}

pw::Collider& WorkshopWorldTest::ColliderOf(pw::SceneObject* o) {
    return *o->GetComponent<pw::Collider>();
}

Sound_Manager* WorkshopWorldTest::MakeSoundBoard() {
    pw::Settings::SetFloat(keys::Sound_Volume, 1.0f);
    auto* o = Obj("Sound_Manager", nullptr, false);
    auto* board = o->AddComponent<Sound_Manager>();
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
    rig.demo = Obj("DemoTruck", rig.group, false);
    auto* wheelObj = Obj("Wheel", rig.group);
    rig.wheel = wheelObj->AddComponent<Rotate_Y_SubObj_Weapon>();
    auto* rimApply = wheelObj->AddComponent<selected_rim_apply>();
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

int WorkshopWorldTest::OnlyActive(const std::vector<pw::SceneObject*>& objects) {
    int found = -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->activeSelf()) continue;
        if (found != -1) return -2;
        found = static_cast<int>(i);
    }
    return found;
}

}  // namespace pwtest
