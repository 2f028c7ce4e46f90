// Spawns bullets from the class-wide GlobalPool<Bullet> and hands them back by a wall-clock timer.
// Creating one starts the class-wide bullet pool over (destroying the bullets of the old one).
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "pooling/Bullet.h"

namespace Halvane::Pattern {

class GlobalBulletSpawn : public pw::Behaviour {
    PW_COMPONENT_NAMED(GlobalBulletSpawn, "Halvane.Pattern.GlobalBulletSpawn")
public:
    // editor-set
    int32_t itemSpanMilliseconds = 1000;  // wall clock; 0 or less: never freed
    float span = 0.2f;                    // game seconds between spawns

private:
    // working
    float _timer = 0;

public:
    // editor-set
    pw::Ref<pw::Transform> root;
    pw::Ref<Bullet> templateItem;
    bool isPaused = false;

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void Spawn();

private:
    void DelayedFree(const pw::Ref<Bullet>& bullet);
};

}  // namespace Halvane::Pattern
