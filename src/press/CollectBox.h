// A collection box at the end of the conveyor. It gathers coin objects; at 65 it closes its cover
// and rides off while the other box comes into the collection area, then hands its coins back to
// the pool and parks at the waiting spot. The two boxes of the scene take turns.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/services/animation.h"
#include "platform/services/collider.h"

namespace Tarnwick {

class CollectBox : public pw::Behaviour {
    PW_COMPONENT_NAMED(CollectBox, "Tarnwick.CollectBox")
public:
    // editor-set
    pw::Ref<pw::Animator> conveyor_Animator;  // runs only while a full box leaves
    pw::Ref<pw::Transform> other_Box;
    pw::Ref<pw::Transform> box_cover;

private:
    // working
    std::vector<pw::Ref<pw::Transform>> transforms_Coins;  // gathered, in arrival order
    int32_t ID = 0;                                        // identity of the collider that entered last

public:
    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;
    void OnTriggerEnter(pw::Collider& other) override;

    size_t GatheredCount() const { return transforms_Coins.size(); }

    static constexpr int kFullBox = 65;
    static constexpr pw::Vector3 _collectionArea{1.122f, -0.38f, -7.767f};
    static constexpr pw::Vector3 kSwapPoint{1.122f, -0.38f, -6.795f};
    static constexpr pw::Vector3 kWaitingSpot{1.906f, -0.38f, -6.795f};
    // The open turn of an incoming box's child 1, about -122.9 degrees around its x axis.
    static constexpr pw::Quaternion kOpenRotation{-0.878456f, 0.0f, 0.0f, 0.47782338f};

private:
    void InBox(pw::Transform& coin);
    void GoBox();
    void GetBox();
    void SetPoolObject();
    void ClearLists();
};

}  // namespace Tarnwick
