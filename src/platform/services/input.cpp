#include "platform/services/input.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace pw {

namespace {

bool Finished(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

// What the frame steps see, and the changes fed that a step has not seen yet. A touch that
// changed since the last step ended is "fresh": a further change to that finger waits, so that
// every phase a finger goes through is seen by exactly one step.
class TouchInput final : public System {
public:
    struct Event {
        int fingerId;
        TouchPhase phase;
        Vector2 position;
    };
    struct Live {
        Touch touch;
        bool fresh;
    };

    std::vector<Live> touches;
    std::vector<Event> pending;
    Input::PointerOverControlTest overControl;  // kept across resets
    bool mouseDown = false;
    Vector2 pointer;

    TouchInput() {
        touches.reserve(10);
        pending.reserve(16);
    }

    // End of every frame step: what was seen moves on, then waiting changes become visible.
    void Step() override {
        std::erase_if(touches, [](const Live& t) { return Finished(t.touch.phase); });
        for (Live& t : touches) {
            if (t.touch.phase == TouchPhase::Began || t.touch.phase == TouchPhase::Moved)
                t.touch.phase = TouchPhase::Stationary;
            t.touch.deltaPosition = {};
            t.fresh = false;
        }
        size_t kept = 0;
        for (size_t r = 0; r < pending.size(); ++r) {
            Event e = pending[r];
            bool waits = false;
            if (Live* t = Find(e.fingerId)) waits = t->fresh;
            for (size_t k = 0; k < kept && !waits; ++k) waits = pending[k].fingerId == e.fingerId;
            if (waits)
                pending[kept++] = e;
            else
                Apply(e);
        }
        pending.resize(kept);
    }

    void Reset() override {
        touches.clear();
        pending.clear();
        mouseDown = false;
        pointer = {};
    }

    Live* Find(int fingerId) {
        for (Live& t : touches)
            if (t.touch.fingerId == fingerId) return &t;
        return nullptr;
    }

    bool HasPending(int fingerId) const {
        for (const Event& e : pending)
            if (e.fingerId == fingerId) return true;
        return false;
    }

    void Feed(Event e) {
        if (e.phase == TouchPhase::Stationary) return;
        pointer = e.position;
        // Between steps a change shows at once (in the next step), unless the finger already has
        // one waiting to be seen; during a step, what the step sees must not change under it.
        if (!Runtime::Get().InsideStep() && !HasPending(e.fingerId)) {
            Live* t = Find(e.fingerId);
            if (!t || !t->fresh) {
                Apply(e);
                return;
            }
        }
        if (e.phase == TouchPhase::Moved) {
            for (size_t k = pending.size(); k-- > 0;) {
                if (pending[k].fingerId != e.fingerId) continue;
                if (pending[k].phase == TouchPhase::Moved) {
                    pending[k].position = e.position;  // only the latest position of a drag matters
                    return;
                }
                break;
            }
        }
        pending.push_back(e);
    }

    void Apply(const Event& e) {
        Live* t = Find(e.fingerId);
        if (e.phase == TouchPhase::Began) {
            if (t) {
                t->touch = Touch{e.fingerId, e.position, {}, TouchPhase::Began};
                t->fresh = true;
            } else {
                touches.push_back({Touch{e.fingerId, e.position, {}, TouchPhase::Began}, true});
            }
            return;
        }
        if (!t || Finished(t->touch.phase)) return;  // nothing down under that finger
        t->touch.deltaPosition = e.position - t->touch.position;
        t->touch.position = e.position;
        t->touch.phase = e.phase;
        t->fresh = true;
    }
};

TouchInput& State() {
    static TouchInput input;
    return input;
}

}  // namespace

namespace detail {
System& TouchInputSystem() {
    return State();
}
}  // namespace detail

namespace Input {

int touchCount() {
    return static_cast<int>(State().touches.size());
}

Touch GetTouch(int index) {
    auto& s = State();
    if (index < 0 || static_cast<size_t>(index) >= s.touches.size()) {
        Log::Error("touch " + std::to_string(index) + " asked for while " + std::to_string(s.touches.size()) +
                   " are down");
        return Touch{};
    }
    return s.touches[static_cast<size_t>(index)].touch;
}

bool IsPointerOverControl(int fingerId) {
    auto& s = State();
    if (!s.overControl) return false;
    Vector2 at = s.pointer;
    for (const auto& t : s.touches)
        if (t.touch.fingerId == fingerId) at = t.touch.position;
    return s.overControl(fingerId, at);
}

const PointerOverControlTest& CurrentPointerOverControlTest() {
    return State().overControl;
}

void SetPointerOverControlTest(PointerOverControlTest test) {
    State().overControl = std::move(test);
}

Vector2 mousePosition() {
    return State().pointer;
}

void InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
    State().Feed({fingerId, phase, position});
}

void Tap(int fingerId, Vector2 position) {
    InjectTouch(fingerId, TouchPhase::Began, position);
    InjectTouch(fingerId, TouchPhase::Ended, position);
}

void FeedMouseButton(bool down, Vector2 position) {
    auto& s = State();
    s.pointer = position;
    if (down == s.mouseDown) return;
    s.mouseDown = down;
    InjectTouch(kMouseFingerId, down ? TouchPhase::Began : TouchPhase::Ended, position);
}

void FeedMouseMotion(Vector2 position) {
    auto& s = State();
    s.pointer = position;
    if (s.mouseDown) InjectTouch(kMouseFingerId, TouchPhase::Moved, position);
}

}  // namespace Input
}  // namespace pw
