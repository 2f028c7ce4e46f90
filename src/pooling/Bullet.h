// A pooled projectile: flies up the world's y axis and announces, once its life span has passed
// since its latest activation, that it is done.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace Halvane::Pattern {

class Bullet : public pw::Behaviour {
    PW_COMPONENT_NAMED(Bullet, "Halvane.Pattern.Bullet")
public:
    // An event without arguments. Subscribe returns a token for Unsubscribe.
    class FreedEvent {
    public:
        using Handler = std::function<void()>;
        int32_t Subscribe(Handler handler);
        bool Unsubscribe(int32_t token);
        bool HasSubscribers() const { return !handlers_.empty(); }
        // Runs the handlers as the list was when the raise began.
        void Raise() const;
        void Clear() { handlers_.clear(); }

    private:
        std::vector<std::pair<int32_t, Handler>> handlers_;
        int32_t nextToken_ = 1;
    };

    // editor-set
    float lifeSpan = 1;  // game seconds after the activation
    float speed = 5;     // units per game second

private:
    // working
    float _timeCount = 0;  // game time of the latest activation
    pw::Ref<pw::Transform> _transform;

public:
    // working
    FreedEvent freed;  // raised once per activation; subscribers are dropped after each raise

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
};

}  // namespace Halvane::Pattern
