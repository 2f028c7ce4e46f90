// The truck beside the workshop: it comes in, waits at the fitting spot, takes the finished
// tire, drives off with spinning wheels and, at the end of the road, jumps back to where it
// started and comes in again showing the rim of the new level.
//
//   coming in   (running, not fitted)  -> "Waiting_CAR_POS"   -> waiting
//   waiting     (stopped, not fitted)  -> "NEW_TIRE_FIT"      -> driving off
//   driving off (running, fitted)      -> "VEHICLE_RESET_POS" -> coming in
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/services/collider.h"
#include "workshop/Rotate_Y_SubObj_Weapon.h"

class Car_MovementManager final : public pw::Behaviour {
    PW_COMPONENT(Car_MovementManager)
public:
    // working
    bool IS_Running = false;
    // editor-set
    float speed = 4;  // world units per second of game time
    // The tire shown on the truck once fitted; the current rim's fitted tire replaces it.
    pw::Ref<pw::SceneObject> Blank_Tire_Obj;
    pw::Ref<pw::SceneObject> Sub_Truck_Obj;     // shown while coming in and waiting
    pw::Ref<pw::SceneObject> Demo_truck_obj;    // shown while driving off
    pw::Ref<pw::SceneObject> All_Car_Main_obj;  // the whole model group, restarted at every reset
    std::vector<pw::Ref<Rotate_Y_SubObj_Weapon>> all_Wheel_rotate_Obj;
    std::vector<pw::Ref<pw::SceneObject>> all_Fit_tire_Obj;  // one per rim index

    void Fields(pw::FieldVisitor& v) override;

    void selected_fit_Tire_Set();

    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(pw::Collider& other) override;

private:
    void Wheels_Spin(bool on);

    // working
    pw::Vector3 Init_pos;
    pw::Vector3 Init_rot;
    bool _OneTime = false;
};
