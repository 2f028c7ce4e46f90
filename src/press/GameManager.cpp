/*
 * Sets up the scene's global state at start and offers the state operations to buttons by name.
 * OnCreate publishes Instance; OnStart then sets the state, subscribes to levelStart and applies
 * the display settings.
 */
#include "press/GameManager.h"

#include "menus/EventManager.h"
#include "platform/core/log.h"
#include "platform/host/application.h"
#include "platform/services/ui.h"

namespace Tarnwick {
namespace {
constexpr int kFramesPerSecond = 60;
}  // namespace

// Runs during static initialisation; the && chain stops at the first registration that returns
// false.
static const bool kButtonMethods =
    pw::ButtonMethods::Register<GameManager>("StateSelector", &GameManager::StateSelector) &&
    pw::ButtonMethods::Register<GameManager>("UIState", &GameManager::UIState) &&
    pw::ButtonMethods::Register<GameManager>("GameplayState", &GameManager::GameplayState);

void GameManager::Fields(pw::FieldVisitor& v) {
    v("state", state);
}

void GameManager::OnCreate() {
    Instance = this;
}

void GameManager::OnStart() {
    // Replaces whatever value the editor set for state.
    state = State::Gameplay;
    if (EventManager::Instance) {
        EventManager::Instance->levelStart.Subscribe(this, &GameManager::StateSelector);
    } else {
        // A missing event hub is logged but does not end the start-up: the display settings below
        // still apply.
        pw::Log::Error("GameManager on '" + gameObject().Path() +
                       "': no event hub in the scene; levelStart not heard");
    }
    pw::Application::SetSleepTimeout(pw::Application::kSleepNever);
    pw::Application::SetTargetFrameRate(kFramesPerSecond);
}

void GameManager::StateSelector() {}
void GameManager::UIState() {}
void GameManager::GameplayState() {}

}  // namespace Tarnwick
