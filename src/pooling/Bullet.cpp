/*
 * Moves a bullet and announces the end of its life. OnEnable stamps the start time; OnUpdate moves
 * the bullet, then raises the event once the span has passed and drops the subscribers, so later
 * frames raise nothing until someone subscribes again.
 */
#include "pooling/Bullet.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/core/math.h"
#include "platform/core/time.h"

namespace Halvane::Pattern {

int32_t Bullet::FreedEvent::Subscribe(Handler handler) {
    const int32_t token = nextToken_;
    // Wraps to 1 before the increment could overflow, so tokens stay positive.
    nextToken_ = nextToken_ == INT32_MAX ? 1 : nextToken_ + 1;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

bool Bullet::FreedEvent::Unsubscribe(int32_t token) {
    auto it =
        std::find_if(handlers_.begin(), handlers_.end(), [token](const auto& h) { return h.first == token; });
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
}

void Bullet::FreedEvent::Raise() const {
    // Iterates a copy, since a handler that subscribes or unsubscribes would invalidate iterators
    // into the live list.
    const auto snapshot = handlers_;
    for (const auto& [token, handler] : snapshot)
        if (handler) handler();
}

void Bullet::Fields(pw::FieldVisitor& v) {
    v("lifeSpan", lifeSpan);
    v("speed", speed);
}

void Bullet::OnCreate() {
    _transform = &transform();
}

// Also runs when a pool wakes the bullet again: that restarts its life.
void Bullet::OnEnable() {
    _timeCount = pw::Time::Now();
}

void Bullet::OnUpdate() {
    _transform->Translate(pw::Vector3{0, speed * pw::Time::FrameSeconds(), 0}, pw::Space::World);
    if (lifeSpan < pw::Time::Now() - _timeCount) {
        if (freed.HasSubscribers()) freed.Raise();
        freed.Clear();
    }
}

}  // namespace Halvane::Pattern
