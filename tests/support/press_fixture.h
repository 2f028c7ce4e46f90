// The coin press line's objects, each built with just the parts a case needs. Templates sit under
// an inactive holder, as scene files keep them, so a copy of one runs its hooks and the template
// never does.
#pragma once

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/services/animation.h"
#include "platform/services/camera.h"
#include "platform/services/collider.h"
#include "platform/services/haptics.h"
#include "platform/services/ui.h"
#include "press/AnimationController.h"
#include "press/CamAnim.h"
#include "press/Coin.h"
#include "press/CoinController.h"
#include "press/CollectBox.h"
#include "press/EarnMoney.h"
#include "press/Knife.h"
#include "press/MyUiManager.h"
#include "press/PoolManager.h"
#include "press/PressMachine.h"
#include "press/UpgradeController.h"
#include "support/runtime_fixture.h"
#include "workshop/TAP_TAP_to_speedUP_Manager.h"
#include "workshop/UI_Manager.h"

namespace pwtest {

using namespace Tarnwick;

class PressTest : public RuntimeTest {
protected:
    void SetUp() override;

    // The haptics component with the stored switch on, so gated pulses fire.
    pw::HapticController* MakeHaptics();
    AnimationController* MakeSpeed(float animationSpeed = 1.0f);
    // A cutter with three models and three rings, all off.
    Knife* MakeKnife();
    CamAnim* MakeCameraRig();
    // The main camera at the origin, looking along +z.
    pw::Camera* MakeMainCamera();
    // The workshop's dialog holder, whose not-enough dialog starts hidden; it publishes itself as
    // `UI_Manager::instance`.
    UI_Manager* MakeDialogManager();
    // The workshop's tap-to-speed manager, without wheels.
    TAP_TAP_to_speedUP_Manager* MakeTapManager();
    // The panel with every label, the Count button, the settings panel, `plateCount` plates, the
    // scenery, three effect objects and the earn popup template. Its hooks run inside the call.
    MyUiManager* MakePanel(int plateCount = 14);
    // A template's holder (inactive), made on first use.
    pw::SceneObject* Templates();
    // The earn popup template: EarnMoney with its label.
    pw::SceneObject* MakeEarnPopupTemplate();

    // A bare coin object: tag "Coin", a blank-sized box collider, three child models (raw on) and
    // nothing else, for the presses, volumes and boxes.
    pw::SceneObject* MakeBareCoin(const std::string& name, pw::Vector3 position, bool active = true);
    // A full coin object template under Templates(): the bare parts plus the Coin behaviour with
    // falling points, a ride animator ("Left" and "Right" start "LeftRide" and "RightRide"), a
    // gravity-free rigid body and a trail on a child of its own.
    pw::SceneObject* MakeCoinTemplate();
    pw::Transform* leftPoint = nullptr;
    pw::Transform* rightPoint = nullptr;

    PressMachine* MakePress(StateWhichMhacine kind, pw::Vector3 head);
    PoolManager* MakePool(pw::SceneObject* coinTemplate, int size);
    CoinController* MakeFeedStock();
    // A blade of the cutter: a trigger box tagged "Knife".
    pw::BoxCollider* MakeBlade(pw::Vector3 position);

    // Moves `object` to `position` and lets the physics step see it.
    static void Place(pw::SceneObject* object, pw::Vector3 position);

    // Copies of the earn popup alive now.
    static int EarnPopups();
    static bool Active(const pw::Transform& parent, int child);
};

}  // namespace pwtest
