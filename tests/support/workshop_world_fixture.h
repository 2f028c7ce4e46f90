// The objects the truck, zombie, shop and prop cases need: tagged colliders, a sound board with
// the workshop's event sources, the haptics component, and a truck rig.
#pragma once

#include <string>
#include <vector>

#include "audio/Sound_Manager.h"
#include "platform/core/scene_object.h"
#include "platform/services/animation.h"
#include "platform/services/collider.h"
#include "platform/services/haptics.h"
#include "platform/services/render.h"
#include "support/runtime_fixture.h"
#include "workshop/AI_Zombie.h"
#include "workshop/Car_MovementManager.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Purchase_Script.h"
#include "workshop/Rotate_Y_SubObj_Weapon.h"
#include "workshop/selected_rim_apply.h"

namespace pwtest {

class WorkshopWorldTest : public RuntimeTest {
protected:
    static pw::SceneObject* Obj(const std::string& name, pw::SceneObject* parent = nullptr,
                                bool active = true);
    // An object carrying a unit box collider and `tag`, at a world position.
    static pw::SceneObject* Tagged(const std::string& tag, pw::Vector3 position = {}, bool trigger = true,
                                   pw::SceneObject* parent = nullptr);
    static pw::Collider& ColliderOf(pw::SceneObject* o);

    // The sound board with a source per workshop event (clips named after the sources), sound on.
    static Sound_Manager* MakeSoundBoard();
    // The haptics component, vibration on.
    static pw::HapticController* MakeHaptics();

    // A truck facing +z at `position` under `parent`, with `rims` fitted tires and a wheel that
    // shows one of `rims` rim models. Built inactive and activated once wired.
    struct TruckRig {
        Car_MovementManager* car = nullptr;
        pw::SceneObject* sub = nullptr;
        pw::SceneObject* demo = nullptr;
        pw::SceneObject* group = nullptr;
        std::vector<pw::SceneObject*> fitTires;
        std::vector<pw::SceneObject*> rims;
        Rotate_Y_SubObj_Weapon* wheel = nullptr;
    };
    static TruckRig MakeTruck(int rims, pw::Vector3 position = {}, pw::SceneObject* parent = nullptr);
    // The gameplay manager at level 1 with a target of 50, `money` in the bank and its level-up
    // effect; its start hook runs in the next frame.
    static GamePlayManager* MakeGameplay(int32_t money = 0);
    // The tower: an object tagged "Player".
    static pw::SceneObject* MakeTower(pw::Vector3 position = {});

    // A zombie at `position` with `variants` walking models (each with "Walk" and "Attack"
    // clips) and as many cut models. Built inactive and activated once wired.
    struct ZombieRig {
        AI_Zombie* zombie = nullptr;
        std::vector<pw::SceneObject*> walkers;
        std::vector<pw::SceneObject*> cuts;
        pw::ParticleEffect* blood = nullptr;
    };
    static ZombieRig MakeZombie(int variants, pw::Vector3 position = {});

    // The skin shop with four skins priced `prices`, its slots, highlights, dialog and button.
    struct ShopRig {
        Purchase_Script* shop = nullptr;
        std::vector<pw::RawImage*> slots;
        std::vector<pw::SceneObject*> glows;
        pw::SceneObject* notEnough = nullptr;
        pw::SceneObject* buy = nullptr;
        pw::TextLabel* price = nullptr;
        pw::ParticleEffect* particle = nullptr;
    };
    static ShopRig MakeShop(std::vector<int32_t> prices);

    // Steps frames until `done` holds, at most `maxFrames`; returns whether it came to hold.
    template <class F>
    static bool FramesUntil(F done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    }
    // Which of `objects` are active (by index); -1 when none, -2 when more than one.
    static int OnlyActive(const std::vector<pw::SceneObject*>& objects);
};

}  // namespace pwtest
