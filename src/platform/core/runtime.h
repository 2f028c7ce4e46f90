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

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_error.h"
#include "platform/core/field_copy.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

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
inline constexpr size_t kPhaseCount = 4;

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

    // The last line of defence against a copy that copies itself: past this many live scene
    // objects (the game uses a few thousand) CreateCopy makes nothing, logs one line naming the
    // template and its caller, and returns null. Tests may lower it; a reset restores it.
    static constexpr size_t kMaxLiveObjects = 1'000'000;
    void SetLiveObjectCap(size_t cap) { liveObjectCap_ = cap; }
    size_t LiveObjectCap() const { return liveObjectCap_; }
    // The same in bytes, which a count cannot bound (a copy of a template of many children and
    // long lists): past this many bytes of live copies, counted from the room each copy takes,
    // CreateCopy makes nothing, with the same one line. 256 MiB fits a phone; a reset restores it.
    static constexpr size_t kMaxCopyBytes = size_t{256} << 20;
    void SetCopyByteCap(size_t cap) { copyByteCap_ = cap; }
    size_t CopyByteCap() const { return copyByteCap_; }
    size_t LiveCopyBytes() const { return liveCopyBytes_; }

    // The hook or timed routine running now and its behaviour, for the engine's messages.
    struct Caller {
        const Component* who = nullptr;
        const char* what = nullptr;  // "OnUpdate", the routine's name, ...
    };
    const Caller& CurrentCaller() const { return caller_; }
    bool InsideStep() const { return insideStep_; }

    // Runs a hook; a use of an absent handle inside is logged and ends only that call.
    template <class F>
    void Invoke(Component* who, const char* hook, F&& f);

    // The clock, as of the current frame step (see time.h for the game's view of it).
    double GameSeconds() const { return gameNow_; }  // game time of this frame step
    // Game time as the game reads it: inside a physics step, the time of that step.
    double NowSeconds() const { return inFixedStep_ ? fixedNow_ : gameNow_; }
    double FrameGameSeconds() const { return gameFrame_; }
    double RealSeconds() const { return realNow_; }
    double FrameRealSeconds() const { return realFrame_; }
    bool InFixedStep() const { return inFixedStep_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0.0f; }
    int64_t FrameCount() const { return frameCount_; }
    int64_t FixedStepsDone() const { return fixedStepsDone_; }
    // Calls made by the frame and physics-step walks (OnUpdate, OnFixedUpdate) since the reset:
    // the benchmarks' floor counts what a frame calls.
    int64_t HooksWalked() const { return hooksWalked_; }

    // --- internal to the engine layer ---
    struct Internal;
    void ObjectMade(SceneObject* o);
    void BehaviourAttached(Behaviour* b);
    void QueueStart(Behaviour* b);
    // The lifecycle steps of one behaviour, each written once.
    void SendCreate(Behaviour* b);       // the creation hook, the first time only
    void SendEnable(Behaviour* b);       // the enable hook, then the start hook is queued
    void SendDisable(Behaviour* b);      // the disable hook when an enable hook ran since the last
    void SendDestroy(Behaviour* b);      // the destroy hook of a created behaviour
    void DetachBehaviour(Behaviour* b);  // the behaviour leaves every list of the runtime
    // A behaviour's started, enabled, destroyed or active-in-hierarchy state changed: it joins
    // or leaves the walks of the hooks it overrides.
    void RefreshWalks(Behaviour* b);
    void ActivateHooks(SceneObject* o);    // hooks for an object that became active in hierarchy
    void DeactivateHooks(SceneObject* o);  // and for one that stopped being
    bool Building() const { return buildDepth_ > 0; }
    std::vector<SceneObject*>& ActivationList() { return activationList_; }  // see SetActive
    void AddRoutine(Routine::Handle h);
    void KillRoutinesOf(SceneObject* o);
    void KillRoutinesStartedBy(const Behaviour* b);
    static void ReportAbsent(const Component* who, const char* hook, const std::string& field);
    SceneObject* AdoptRoot(std::unique_ptr<SceneObject> o);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject* o);

private:
    Runtime();

    // Suspended routines. Those waiting for game time sit in a heap by wake time; those waiting
    // for the next frame in a list. A frame resumes what is due in the order the routines were
    // started, so it costs what wakes, not what waits.
    struct Waiting {
        double wakeGameTime;
        uint64_t serial;         // start order
        Routine::Handle handle;  // null once killed
    };
    void WalkHook(detail::HookWalk& walk);
    void Suspend(Routine::Handle h);  // after a run up to a wait: into the heap or the list
    void Finish(Routine::Handle h);   // a routine that ended, failed or was killed
    bool KillWhere(Waiting& w, uint64_t ownerId, const Behaviour* starter);

    void RunStarts();
    void RunFixedSteps();
    void RunUpdates();
    void RunRoutines();
    void RunDestroys();
    void RunSystems(Phase phase);
    void CompactBehaviours();
    void DestroyNow(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void DestroyTreeHooks(SceneObject* o);
    void ForgetTree(SceneObject* o);
    bool DoLoadScene(const std::string& name, std::string* error);

    double gameNow_ = 0, gameFrame_ = 0, realNow_ = 0, realFrame_ = 0, fixedNow_ = 0;
    bool inFixedStep_ = false;
    float timeScale_ = 1.0f;
    int64_t frameCount_ = 0;
    int64_t fixedStepsDone_ = 0;
    int64_t hooksWalked_ = 0;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Behaviour*> behaviours_;  // every live behaviour, in creation order
    uint64_t nextBehaviourSerial_ = 1;
    detail::HookWalk updates_, fixedUpdates_;  // see hook_walk.h
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Behaviour*> startBatch_;
    std::vector<SceneObject*> activationList_;
    // CreateCopy's working lists, kept from copy to copy.
    std::vector<std::pair<Object*, Object*>> copyMap_;
    std::vector<std::pair<Component*, Component*>> copyPairs_;
    FieldCopier copier_;
    bool copying_ = false;
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double dueGameTime;
    };
    std::vector<PendingDestroy> destroys_;
    std::vector<PendingDestroy> destroysKept_;
    std::vector<Waiting> sleeping_;   // a min-heap by (wake time, serial)
    std::vector<Waiting> nextFrame_;  // by serial
    std::vector<Waiting> due_;        // the batch being resumed, by serial
    size_t deadSleeping_ = 0;         // killed entries still in the heap
    uint64_t nextRoutineSerial_ = 1;
    std::vector<std::pair<Phase, System*>> systems_;  // in the order added (their resets run so)
    std::vector<System*> phaseSystems_[kPhaseCount];  // the same, by phase
    std::vector<std::function<void(bool)>> pauseListeners_;
    std::vector<std::pair<std::string, SceneLoader>> scenes_;
    std::vector<Ref<SceneObject>> buildQueue_;  // handles: an object may die before the scope ends
    std::string currentScene_;
    std::string pendingScene_;
    bool behavioursDirty_ = false;
    bool insideStep_ = false;
    int buildDepth_ = 0;
    size_t liveObjects_ = 0;
    size_t liveObjectCap_ = kMaxLiveObjects;
    size_t liveCopyBytes_ = 0;
    size_t copyByteCap_ = kMaxCopyBytes;
    const SceneObject* refusedCopyOf_ = nullptr;  // the last copy refused, and the counts then
    size_t refusedAtBytes_ = 0, refusedAtObjects_ = 0;
    bool copyRefused_ = false;  // the cap's line is written once until a copy is made again
    Caller caller_;
    bool CopyWithinCap(const SceneObject& original, size_t bytes);
    friend struct CallerScope;
};

// Sets the current caller for the length of a hook or a routine's run.
struct CallerScope {
    CallerScope(Runtime& rt, const Component* who, const char* what) : rt(rt), outer(rt.caller_) {
        rt.caller_ = {who, what};
    }
    ~CallerScope() { rt.caller_ = outer; }
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;
    Runtime& rt;
    Runtime::Caller outer;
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
    CallerScope caller(*this, who, hook);
    try {
        f();
    } catch (const detail::AbsentReferenceError& e) {
        ReportAbsent(who, hook, e.field);
    }
}

}  // namespace pw
