// The coin press scene's top-level state and the display settings it asks of the platform when
// the scene starts: a screen that never sleeps and 60 frames per second.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace Tarnwick {

enum class State : int32_t {
    UI = 0,
    Gameplay = 1,
};

class GameManager : public pw::Behaviour {
    PW_COMPONENT_NAMED(GameManager, "Tarnwick.GameManager")
public:
    static inline pw::Ref<GameManager> Instance;

    // editor-set
    State state = State::UI;

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnStart() override;

    // The scene's levelStart handler. The three state operations have no effect of their own.
    void StateSelector();
    void UIState();
    void GameplayState();
};

}  // namespace Tarnwick
