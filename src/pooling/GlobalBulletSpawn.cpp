#include "pooling/GlobalBulletSpawn.h"

#include <memory>

#include "platform/core/time.h"
#include "platform/core/wall_clock.h"
#include "pooling/BehaviourPoolCycle.h"
#include "pooling/GlobalPool.h"

namespace Halvane::Pattern {

void GlobalBulletSpawn::Fields(pw::FieldVisitor& v) {
    v("itemSpanMilliseconds", itemSpanMilliseconds);
    v("span", span, pw::Wait());  // shorter would spawn every frame
    v("root", root);
    v("templateItem", templateItem);
    v("isPaused", isPaused);
}

void GlobalBulletSpawn::OnCreate() {
    GlobalPool<Bullet>::SetPoolableCycle(std::make_shared<BehaviourPoolCycle<Bullet>>(templateItem, root));
}

void GlobalBulletSpawn::OnStart() {
    _timer = span;
}

// The class-wide pool answers nothing while it has no cycle, so there is no pool to check here.
void GlobalBulletSpawn::OnUpdate() {
    if (isPaused) return;
    _timer = _timer - pw::Time::FrameSeconds();
    if (_timer <= 0) {
        _timer = span;
        Spawn();
    }
}

void GlobalBulletSpawn::Spawn() {
    pw::Ref<Bullet> bullet = GlobalPool<Bullet>::Get();
    if (!bullet) return;
    if (root) {
        bullet->transform().SetParent(root.Get(), true);
        bullet->transform().SetPosition(root->position());
    }
    DelayedFree(bullet);
}

// Goes back through the class-wide pool: a bullet of a pool that was started over since is not
// known there and stays as it is.
void GlobalBulletSpawn::DelayedFree(const pw::Ref<Bullet>& bullet) {
    if (itemSpanMilliseconds <= 0) return;
    pw::WallClock::After(itemSpanMilliseconds, [bullet] { GlobalPool<Bullet>::Free(bullet); });
}

}  // namespace Halvane::Pattern
