#include "workshop/Car_MovementManager.h"

#include <string>

#include "audio/Sound_Manager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/host/settings.h"
#include "state/keys.h"

void Car_MovementManager::Fields(pw::FieldVisitor& v) {
    v("speed", speed);
    v("Blank_Tire_Obj", Blank_Tire_Obj);
    v("Sub_Truck_Obj", Sub_Truck_Obj);
    v("Demo_truck_obj", Demo_truck_obj);
    v("All_Car_Main_obj", All_Car_Main_obj);
    v("all_Wheel_rotate_Obj", all_Wheel_rotate_Obj);
    v("all_Fit_tire_Obj", all_Fit_tire_Obj);
}

void Car_MovementManager::selected_fit_Tire_Set() {
    const int32_t r = pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM);
    if (r < 0 || static_cast<size_t>(r) >= all_Fit_tire_Obj.size()) {
        // The truck keeps the tire it has; a stored rim the truck has no tire for is a save or
        // scene mismatch worth seeing.
        pw::Log::Warning(Describe() + ": no fitted tire for rim " + std::to_string(r) + " (have " +
                         std::to_string(all_Fit_tire_Obj.size()) + ")");
        return;
    }
    for (auto& tire : all_Fit_tire_Obj)
        if (tire) tire->SetActive(false);
    Blank_Tire_Obj = all_Fit_tire_Obj[static_cast<size_t>(r)];
}

void Car_MovementManager::OnStart() {
    Init_pos = transform().position();
    Init_rot = transform().localEulerAngles();
    IS_Running = true;
    Wheels_Spin(false);
    selected_fit_Tire_Set();
}

void Car_MovementManager::OnUpdate() {
    if (!IS_Running) return;
    transform().Translate(pw::Vector3::forward() * speed * pw::Time::FrameSeconds(), pw::Space::Self);
}

void Car_MovementManager::OnTriggerEnter(pw::Collider& other) {
    const std::string& otherTag = other.gameObject().tag;

    if (otherTag == "NEW_TIRE_FIT" && !_OneTime) {
        _OneTime = true;
        if (Blank_Tire_Obj) Blank_Tire_Obj->SetActive(true);
        IS_Running = true;
        if (Sound_Manager::instance) {
            Sound_Manager::instance->Tire_Fit_Sound();
            Sound_Manager::instance->Car_start_Sound();
        }
        if (Sub_Truck_Obj && Demo_truck_obj) {
            Sub_Truck_Obj->SetActive(false);
            Demo_truck_obj->SetActive(true);
        }
        Wheels_Spin(true);
    }

    // A truck that took its tire before it reached the fitting spot drives on: stopping there
    // with the tire on board would leave it waiting for ever, since it takes no second tire.
    if (otherTag == "Waiting_CAR_POS" && !_OneTime) IS_Running = false;

    if (otherTag == "VEHICLE_RESET_POS") {
        IS_Running = false;
        _OneTime = false;
        transform().SetPosition(Init_pos);
        transform().SetLocalEulerAngles(Init_rot);
        if (Blank_Tire_Obj) Blank_Tire_Obj->SetActive(false);
        selected_fit_Tire_Set();
        IS_Running = true;
        // Switching the group off and on re-runs the enable hooks below it, which show the new
        // rim on the wheels and push the blast pieces again.
        if (All_Car_Main_obj) {
            All_Car_Main_obj->SetActive(false);
            All_Car_Main_obj->SetActive(true);
        }
        if (Sub_Truck_Obj && Demo_truck_obj) {
            Sub_Truck_Obj->SetActive(true);
            Demo_truck_obj->SetActive(false);
        }
        Wheels_Spin(false);
    }
}

void Car_MovementManager::Wheels_Spin(bool on) {
    for (auto& wheel : all_Wheel_rotate_Obj)
        if (wheel) wheel->SetEnabled(on);
}
