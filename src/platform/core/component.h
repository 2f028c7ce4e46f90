// Components: what hangs on a scene object. `Behaviour` is the base of every game class and
// of every engine component that can be switched on and off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/fields.h"
#include "platform/core/hook_walk.h"
#include "platform/core/object.h"
#include "platform/core/object_storage.h"

namespace pw {

class SceneObject;
class Transform;
class Collider;
class RigidBody;
class Routine;

// Declares the type name (as written in scene files) and the factory a copy needs.
#define PW_COMPONENT_NAMED(Class, Name)                           \
public:                                                           \
    static constexpr const char* kTypeName = Name;                \
    const char* TypeName() const override {                       \
        return kTypeName;                                         \
    }                                                             \
    std::unique_ptr<::pw::Component> NewSame() const override {   \
        return std::make_unique<Class>();                         \
    }                                                             \
    std::size_t SizeOfSame() const override {                     \
        return sizeof(Class);                                     \
    }                                                             \
    const ::pw::detail::WalkedHooks* HookCalls() const override { \
        return ::pw::detail::HookProbe::TableFor<Class>(*this);   \
    }                                                             \
    friend struct ::pw::detail::HookProbe;                        \
                                                                  \
private:

#define PW_COMPONENT(Class) PW_COMPONENT_NAMED(Class, #Class)

// The hooks the runtime walks every frame; a behaviour that does not override one is left out
// of that walk.
enum HookBit : unsigned { kHookUpdate = 1u, kHookFixedUpdate = 2u, kAllHooks = ~0u };

namespace detail {
struct HookProbe;

// Which walked hooks one class overrides, and the functions that run them (see hook_walk.h).
struct WalkedHooks {
    unsigned overridden;  // HookBit
    HookRun update;
    HookRun fixedUpdate;
};
}  // namespace detail

class Component : public Object {
public:
    static constexpr const char* kTypeName = "Component";

    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> NewSame() const = 0;
    // The bytes NewSame() asks for: a copy takes one block for its whole tree.
    virtual std::size_t SizeOfSame() const = 0;
    // The walked hooks the class overrides and how to call them; PW_COMPONENT fills it in.
    // Null: call every walked hook through the virtual table (a class that does not declare
    // itself with PW_COMPONENT, below one that does).
    virtual const detail::WalkedHooks* HookCalls() const { return nullptr; }
    // This component as a collider, or null: the physics asks it of every component of an
    // object that moved, without a dynamic cast.
    virtual Collider* AsCollider() { return nullptr; }
    // The same for a rigid body: every collider asks it on the way up to its body.
    virtual RigidBody* AsRigidBody() { return nullptr; }
    // The same for a behaviour: the lifecycle asks it of every component of an object that is
    // switched on or off, made or destroyed.
    virtual Behaviour* AsBehaviour() { return nullptr; }
    // The editor-set fields (see fields.h). The default has none.
    virtual void Fields(FieldVisitor&) {}

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& tag() const;
    const std::string& name() const;
    std::string Describe() const override;

    // Typed queries on the owning object, as a behaviour's code writes them.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

private:
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
};

class Behaviour : public Component {
public:
    static constexpr const char* kTypeName = "Behaviour";

    Behaviour* AsBehaviour() final { return this; }

    bool enabled() const { return enabled_; }
    // Runs OnEnable/OnDisable inside the call when the object is active.
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Hooks, in the order of a life.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedUpdate() {}
    virtual void OnUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Runs the routine at once up to its first wait; it then belongs to this behaviour's
    // object and stops when that object becomes inactive or is destroyed.
    void StartRoutine(Routine routine);
    // Stops every routine this behaviour started.
    void StopAllRoutines();

    // Engine bookkeeping.
    bool created() const { return created_; }
    bool started() const { return started_; }

private:
    friend class SceneObject;
    friend class Runtime;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableSent_ = false;  // OnEnable ran and OnDisable has not since
    bool startQueued_ = false;
    bool destroyed_ = false;
    const detail::WalkedHooks* hookCalls_ = nullptr;  // HookCalls(), read once when attached
    unsigned walking_ = 0;                            // the hook walks this behaviour is in (HookBit)
    size_t slot_ = 0;                                 // index in the runtime's list of behaviours
    uint64_t serial_ = 0;                             // creation order among behaviours
};

// The behaviour an entry of an object's component list holds, or null.
inline Behaviour* BehaviourIn(const std::unique_ptr<Component>& c) {
    return c ? c->AsBehaviour() : nullptr;
}

namespace detail {
// Tells from the type alone whether a class overrides a walked hook (a class that does not
// names the base's member), and makes the plain functions that call its hooks.
struct HookProbe {
    template <class C>
    static constexpr unsigned Of() {
        if constexpr (!std::is_base_of_v<Behaviour, C>) {
            return 0;
        } else {
            unsigned m = 0;
            if constexpr (!std::is_same_v<decltype(&C::OnUpdate), void (Behaviour::*)()>) m |= kHookUpdate;
            if constexpr (!std::is_same_v<decltype(&C::OnFixedUpdate), void (Behaviour::*)()>)
                m |= kHookFixedUpdate;
            return m;
        }
    }

    // The table of `C`, for a component whose dynamic type is `C` itself. A class further
    // down that does not declare itself may override a hook of `C`, so it gets no table here
    // and the runtime calls its hooks through the virtual table.
    template <class C>
    static const WalkedHooks* TableFor(const C& self) {
        if (typeid(self) != typeid(C)) return nullptr;
        if constexpr (!std::is_base_of_v<Behaviour, C>) {
            static constexpr WalkedHooks kNone{0, nullptr, nullptr};
            return &kNone;
        } else {
            static constexpr WalkedHooks kTable{Of<C>(), &RunUpdate<C>, &RunFixedUpdate<C>};
            return &kTable;
        }
    }

    // Named calls: the dynamic type is known to be `C`, so no virtual dispatch is needed.
    template <class C>
    static size_t RunUpdate(HookWalk& walk, size_t at, unsigned handOns) {
        return walk.RunFrom<C>(at, handOns, &RunUpdate<C>, [](C& b) { b.C::OnUpdate(); });
    }
    template <class C>
    static size_t RunFixedUpdate(HookWalk& walk, size_t at, unsigned handOns) {
        return walk.RunFrom<C>(at, handOns, &RunFixedUpdate<C>, [](C& b) { b.C::OnFixedUpdate(); });
    }
};

// Every walked hook, through the virtual table.
extern const WalkedHooks kVirtualHooks;
}  // namespace detail

}  // namespace pw
