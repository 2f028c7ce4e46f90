/*
 * Checks that press behaviours can be created from their registered names, and that a pooled coin
 * uses its own components. The first test registers the behaviours, then creates each listed name
 * and compares the name it reports. The second fills a pool of one from a template and looks at
 * where the copy's references lead.
 */
#include <string>

#include "platform/core/component_registry.h"
#include "press/register_components.h"
#include "support/press_fixture.h"

namespace {

class PressRegistrationTest : public pwtest::PressTest {};

TEST_F(PressRegistrationTest, EveryBehaviourIsKnownToSceneFilesByItsNamespacedName) {
    RegisterPressComponents();
    for (const char* name : {"Tarnwick.PressMachine", "Tarnwick.Coin", "Tarnwick.Change_Coin_Fix_Manager",
                             "Tarnwick.PoolManager", "Tarnwick.CoinController", "Tarnwick.CollectBox",
                             "Tarnwick.MyUiManager", "Tarnwick.EarnMoney", "Tarnwick.UpgradeController",
                             "Tarnwick.CamAnim", "Tarnwick.Knife", "Tarnwick.AnimationController"}) {
        auto made = pw::ComponentRegistry::Create(name);
        ASSERT_NE(made, nullptr) << name;
        // The std::string makes this a comparison of text, not of pointers.
        EXPECT_EQ(std::string(made->TypeName()), name);
    }
}

// The pool's copies of a coin object must steer their own parts, not the template's.
TEST_F(PressRegistrationTest, CoinCopiesPointAtTheirOwnParts) {
    pw::SceneObject* coinTemplate = MakeCoinTemplate();
    auto* pool = MakePool(coinTemplate, 1);
    pw::SceneObject* copy = pool->GetPoolObject(0);
    auto* coin = copy->GetComponent<Tarnwick::Coin>();
    EXPECT_EQ(&coin->animator->gameObject(), copy);
    EXPECT_EQ(&coin->rgdbody->gameObject(), copy);
    // The trail sits on a child of the coin, so its parent is compared.
    EXPECT_EQ(coin->trailRenderer->gameObject().parent(), copy);
    EXPECT_EQ(coin->rightPoint.Get(), rightPoint);  // scene points outside the template stay shared
}

}  // namespace
