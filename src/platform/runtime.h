// The runtime: owns every scene object, runs the lifecycle and the frame step.
//
// One frame step, in this order:
//   1. pending start hooks
//   2. physics steps of 0.02 s game time each: every OnFixedUpdate, then the systems of
//      Phase::Physics (integration, trigger enter/exit messages)
//   3. OnUpdate of every enabled behaviour of every active object
//   4. timed routines whose wait has elapsed
//   5. Phase::Tweens, 6. Phase::Animations
//   7. destroys that are due (and a scene load asked for during the step)
//   8. wall-clock continuations that are due
//   9. Phase::Late (the settings autosave check)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_error.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace pw {

// An engine service that takes part in the frame step (physics, tweens, animation, ...).
class System {
public:
    virtual ~System() = default;
    virtual void Step() = 0;
    // Back to the state of a new run (the runtime is being reset).
    virtual void Reset() {}
};

enum class Phase { Physics, Tweens, Animations, Late };

class Runtime {
public:
    static Runtime& Get();

    // Advances one frame by `realSeconds` of real time.
    void Step(double realSeconds);
    // Destroys every object and routine, resets time, random seed, systems, the log capture and
    // every class-wide value. Tests call it first; so does a new run.
    void Reset();

    void AddSystem(Phase phase, System* system);  // not owned; kept across resets

    // Deep copy of a template tree; handles that point into the tree are redirected to the copy.
    // The copy's creation and enable hooks run inside the call when it is active.
    SceneObject* CreateCopy(const SceneObject& original, Vector3 position, Quaternion rotation,
                            SceneObject* parent = nullptr);
    SceneObject* CreateCopy(const SceneObject& original, SceneObject* parent = nullptr);  // keeps local pose

    // After `delaySeconds` of game time, at the end of that frame step: OnDisable (if active) and
    // OnDestroy for the whole tree, then handles to it read absent.
    void Destroy(SceneObject* object, float delaySeconds = 0);
    void Destroy(Component* component);  // a component alone, at the end of the step
    void DestroyImmediate(SceneObject* object);
    void KeepAcrossScenes(SceneObject* object);

    // Batches object building: hooks of objects made inside the scope run when the outermost
    // scope ends, in scene order, every creation hook before any start hook.
    class BuildScope {
    public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };

    // Scenes: a loader builds a scene's objects (inside a BuildScope); it returns false and an
    // error message when it cannot, and then nothing of the scene remains.
    using SceneLoader = std::function<bool(std::string& error)>;
    void RegisterScene(std::string name, SceneLoader loader);
    // Replaces the current scene: every object not kept across scenes is destroyed. Asked for
    // during a frame step, it happens at the end of the step.
    bool LoadScene(std::string_view name, std::string* error = nullptr);
    const std::string& CurrentScene() const { return currentScene_; }

    // Tells every behaviour (OnApplicationPause); the settings save on pause listens too.
    void SendApplicationPause(bool paused);
    void AddPauseListener(std::function<void(bool)> listener);  // kept across resets

    // All top-level objects in scene order.
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    size_t LiveObjectCount() const { return liveObjects_; }
    bool InsideStep() const { return insideStep_; }

    // Runs a hook; a use of an absent handle inside is logged and ends only that call.
    template <class F>
    void Invoke(Component* who, const char* hook, F&& f);

    // --- internal to the engine layer ---
    struct Internal;
    void ObjectMade(SceneObject* o);
    void BehaviourAttached(Behaviour* b);
    void QueueStart(Behaviour* b);
    void ActivateHooks(SceneObject* o);    // hooks for an object that became active in hierarchy
    void DeactivateHooks(SceneObject* o);  // and for one that stopped being
    bool Building() const { return buildDepth_ > 0; }
    void AddRoutine(Routine::Handle h);
    void KillRoutinesOf(SceneObject* o);
    void KillRoutinesStartedBy(const Behaviour* b);
    void RunHookGuarded(Component* who, const char* hook, const std::function<void()>& f);
    static void ReportAbsent(const Component* who, const char* hook, const std::string& field);
    SceneObject* AdoptRoot(std::unique_ptr<SceneObject> o);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject* o);

    double gameNow = 0, gameFrame = 0, realNow = 0, realFrame = 0, fixedNow = 0;
    bool inFixedStep = false;
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    int64_t fixedStepsDone = 0;

private:
    Runtime();
    void RunStarts();
    void RunFixedSteps();
    void RunUpdates();
    void RunRoutines();
    void RunDestroys();
    void RunSystems(Phase phase);
    void CompactBehaviours();
    void DestroyNow(SceneObject* o);
    void DestroyTreeHooks(SceneObject* o);
    void ForgetTree(SceneObject* o);
    bool DoLoadScene(const std::string& name, std::string* error);

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Behaviour*> behaviours_;  // every live behaviour, in creation order
    std::vector<Behaviour*> pendingStarts_;
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double dueGameTime;
    };
    std::vector<PendingDestroy> destroys_;
    std::vector<Routine::Handle> routines_;
    std::vector<std::pair<Phase, System*>> systems_;
    std::vector<std::function<void(bool)>> pauseListeners_;
    std::vector<std::pair<std::string, SceneLoader>> scenes_;
    std::vector<Ref<SceneObject>> buildQueue_;  // handles: an object may die before the scope ends
    std::string currentScene_;
    std::string pendingScene_;
    bool behavioursDirty_ = false;
    bool insideStep_ = false;
    int buildDepth_ = 0;
    size_t liveObjects_ = 0;
};

// Shorthands that read like the game's own vocabulary.
inline SceneObject* CreateCopy(const SceneObject& t, Vector3 p, Quaternion r, SceneObject* parent = nullptr) {
    return Runtime::Get().CreateCopy(t, p, r, parent);
}
inline SceneObject* CreateCopy(const SceneObject& t, SceneObject* parent = nullptr) {
    return Runtime::Get().CreateCopy(t, parent);
}
inline void Destroy(SceneObject* o, float delaySeconds = 0) {
    Runtime::Get().Destroy(o, delaySeconds);
}
inline void KeepAcrossScenes(SceneObject* o) {
    Runtime::Get().KeepAcrossScenes(o);
}

template <class F>
void Runtime::Invoke(Component* who, const char* hook, F&& f) {
    try {
        f();
    } catch (const detail::AbsentReferenceError& e) {
        ReportAbsent(who, hook, e.field);
    }
}

}  // namespace pw
