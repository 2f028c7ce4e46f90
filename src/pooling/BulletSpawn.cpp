#include "pooling/BulletSpawn.h"

#include <memory>

namespace Halvane::Pattern {

void BulletSpawn::Spawn() {
    if (!_pool) return;
    pw::Ref<Bullet> bullet = _pool->Get(false);
    if (!bullet) return;
    // The bullet drops its subscribers after each raise, so every spawn subscribes anew.
    std::weak_ptr<Pool<Bullet>> pool = _pool;
    bullet->freed.Subscribe([pool, bullet] {
        if (std::shared_ptr<Pool<Bullet>> live = pool.lock()) live->Free(bullet);
    });
    if (root) bullet->transform().SetPosition(root->position());
}

}  // namespace Halvane::Pattern
