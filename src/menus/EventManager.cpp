/*
 * Each public method raises one event: it passes its arguments and a label to that event's handler
 * list, which calls the subscribers in order. The hub stores nothing about what happened, so a
 * handler subscribed after a raise does not hear of it. Code reaches the hub through Instance, so
 * OnCreate has to run before anyone subscribes or raises.
 */
#include "menus/EventManager.h"

#include "platform/services/ui.h"

namespace Tarnwick {

// Every raise is bindable from the scene except LevelEnd, whose two numbers a binding cannot carry.
static const bool kButtonMethods =
    pw::ButtonMethods::Register<EventManager>("SoundAction", &EventManager::SoundAction) &&
    pw::ButtonMethods::Register<EventManager>("LevelStart", &EventManager::LevelStart) &&
    pw::ButtonMethods::Register<EventManager>("LevelLoss", &EventManager::LevelLoss) &&
    pw::ButtonMethods::Register<EventManager>("PlayerRevive", &EventManager::PlayerRevive) &&
    pw::ButtonMethods::Register<EventManager>("PlayerReward", &EventManager::PlayerReward) &&
    pw::ButtonMethods::Register<EventManager>("PlayerWatchRewarded", &EventManager::PlayerWatchRewarded) &&
    pw::ButtonMethods::Register<EventManager>("PlayerSpecChanged", &EventManager::PlayerSpecChanged) &&
    pw::ButtonMethods::Register<EventManager>("PlayerSkinChanged", &EventManager::PlayerSkinChanged) &&
    pw::ButtonMethods::Register<EventManager>("GameMenu", &EventManager::GameMenu) &&
    pw::ButtonMethods::Register<EventManager>("PlayerSkinShown", &EventManager::PlayerSkinShown) &&
    pw::ButtonMethods::Register<EventManager>("GameMenuChanged", &EventManager::GameMenuChanged);

// The handler lists are filled by code at run time; nothing is set in the editor.
void EventManager::Fields(pw::FieldVisitor&) {}

void EventManager::OnCreate() {
    // The latest hub takes over without a check. Handlers subscribed on an earlier hub stay in
    // that hub's lists and are not moved.
    Instance = this;
}

void EventManager::SoundAction(bool isAction) {
    // The text is only a label for the guarded invoke; the list it is raised on decides who is
    // called.
    SounChanged.Raise("SounChanged handler", isAction);
}
void EventManager::LevelStart() {
    levelStart.Raise("levelStart handler");
}
void EventManager::LevelLoss() {
    // Does not raise levelEnd as well, so a listener that needs both must subscribe to both.
    levelLose.Raise("levelLose handler");
}
void EventManager::LevelEnd(int32_t score, int32_t gold) {
    // Both values have the same type, so swapping them would still compile; handlers receive score
    // first, then gold.
    levelEnd.Raise("levelEnd handler", score, gold);
}
void EventManager::PlayerRevive() {
    playerRevive.Raise("playerRevive handler");
}
void EventManager::PlayerReward() {
    playerReward.Raise("playerReward handler");
}
void EventManager::PlayerWatchRewarded() {
    playerWatchRewarded.Raise("playerWatchRewarded handler");
}
void EventManager::PlayerSpecChanged() {
    playerSpecChanged.Raise("playerSpecChanged handler");
}
void EventManager::PlayerSkinChanged() {
    playerSkinChanged.Raise("playerSkinChanged handler");
}
void EventManager::GameMenu() {
    gameMenu.Raise("gameMenu handler");
}
void EventManager::PlayerSkinShown(int32_t number) {
    // The number is passed on without a range check, so handlers must check it before using it as
    // an index.
    playerShowSkin.Raise("playerShowSkin handler", number);
}
void EventManager::GameMenuChanged(bool open) {
    // A separate event from gameMenu, which carries no open state.
    inGameMenu.Raise("inGameMenu handler", open);
}

}  // namespace Tarnwick
