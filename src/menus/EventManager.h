// The menu template's event hub: one handler list per game event, raised by the canvas manager's
// buttons and listened to by the canvas manager and the app state.
//
// A handler is a method of a behaviour (target plus method), so it can be compared for
// unsubscribing and it never outlives what it calls:
//   - a handler whose behaviour has been destroyed is skipped (and dropped from its list);
//     a disabled behaviour or one on an inactive object is still called, as its subscription
//     stands until it unsubscribes;
//   - each handler runs through the engine's guarded invoke, so an absent reference inside one
//     handler ends that handler only and the rest of the raise goes on;
//   - a raise works on the list as it was when the raise began: handlers subscribed or
//     unsubscribed while it runs take effect from the next raise.
//
//   EventManager::Instance->levelStart.Subscribe(this, &GameManager::StateSelector);
//   EventManager::Instance->LevelStart();
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"

namespace Tarnwick {

class EventManager;

// One subscriber: a behaviour and one of its methods taking the event's arguments.
template <class... Args>
class EventHandler {
public:
    EventHandler() = default;
    template <class T>
    requires std::derived_from<T, pw::Behaviour> EventHandler(T* target, void (T::*method)(Args...))
        : target_(target), thunk_(&Call<T>) {
        using Method = void (T::*)(Args...);
        static_assert(sizeof(Method) <= sizeof(method_), "member function pointer too large to keep");
        targetId_ = target ? target->InstanceId() : 0;
        std::memcpy(method_, &method, sizeof(Method));
    }

    // False once the behaviour has been destroyed (or for an empty handler).
    bool TargetAlive() const { return static_cast<bool>(target_) && thunk_ != nullptr; }

    // Calls the method through the guarded invoke, unless the target is gone.
    void Invoke(const char* eventName, Args... args) const {
        pw::Behaviour* target = target_.Get();
        if (!target || !thunk_) return;
        pw::Runtime::Get().Invoke(target, eventName, [&] { thunk_(target, method_, args...); });
    }

    // Same behaviour and same method: what unsubscribe looks for.
    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return a.targetId_ == b.targetId_ && a.thunk_ == b.thunk_ &&
               std::memcmp(a.method_, b.method_, sizeof(a.method_)) == 0;
    }

private:
    using MethodBytes = unsigned char[2 * sizeof(void*)];
    using Thunk = void (*)(pw::Behaviour*, const MethodBytes&, Args...);

    template <class T>
    static void Call(pw::Behaviour* target, const MethodBytes& bytes, Args... args) {
        void (T::*method)(Args...) = nullptr;
        std::memcpy(&method, bytes, sizeof(method));
        (static_cast<T*>(target)->*method)(args...);
    }

    pw::Ref<pw::Behaviour> target_;
    uint64_t targetId_ = 0;  // identities are never reused, so this still compares after death
    Thunk thunk_ = nullptr;
    MethodBytes method_{};
};

// One event of the hub: an ordered list of handlers. Anyone may subscribe and unsubscribe; only
// the hub raises.
template <class... Args>
class GameEvent {
public:
    using Handler = EventHandler<Args...>;

    // Appends; the same handler may be in the list more than once and then runs once per entry.
    void Subscribe(const Handler& handler) { handlers_.push_back(handler); }
    template <class T>
    void Subscribe(T* target, void (T::*method)(Args...)) {
        Subscribe(Handler(target, method));
    }

    // Removes the last entry equal to the handler; without one the list is unchanged.
    void Unsubscribe(const Handler& handler) {
        for (size_t i = handlers_.size(); i-- > 0;) {
            if (handlers_[i] == handler) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    template <class T>
    void Unsubscribe(T* target, void (T::*method)(Args...)) {
        Unsubscribe(Handler(target, method));
    }

    size_t Count() const { return handlers_.size(); }
    bool Empty() const { return handlers_.empty(); }

private:
    friend class EventManager;

    void Raise(const char* eventName, Args... args) {
        std::erase_if(handlers_, [](const Handler& h) { return !h.TargetAlive(); });
        if (handlers_.empty()) return;
        // Handlers may subscribe, unsubscribe or raise again while this raise runs.
        const std::vector<Handler> snapshot = handlers_;
        for (const Handler& h : snapshot) h.Invoke(eventName, args...);
    }

    std::vector<Handler> handlers_;
};

class EventManager : public pw::Behaviour {
    PW_COMPONENT_NAMED(EventManager, "Tarnwick.EventManager")
public:
    using GameAction = EventHandler<>;
    using GameActionInt = EventHandler<int32_t>;
    using GameAction2Int = EventHandler<int32_t, int32_t>;
    using GameActionBool = EventHandler<bool>;
    using GameActionString = EventHandler<const std::string&>;

    static inline pw::Ref<EventManager> Instance;

    // working
    GameEvent<bool> SounChanged;
    GameEvent<> levelStart;
    GameEvent<> levelLose;
    GameEvent<int32_t, int32_t> levelEnd;
    GameEvent<> playerRevive;
    GameEvent<> playerReward;
    GameEvent<> playerWatchRewarded;
    GameEvent<> playerSpecChanged;
    GameEvent<> playerSkinChanged;
    GameEvent<> gameMenu;
    GameEvent<int32_t> playerShowSkin;
    GameEvent<bool> inGameMenu;

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;

    void SoundAction(bool isAction);
    void LevelStart();
    void LevelLoss();
    void LevelEnd(int32_t score, int32_t gold);
    void PlayerRevive();
    void PlayerReward();
    void PlayerWatchRewarded();
    void PlayerSpecChanged();
    void PlayerSkinChanged();
    void GameMenu();
    void PlayerSkinShown(int32_t number);
    void GameMenuChanged(bool open);
};

}  // namespace Tarnwick
