/*
 * Keeps scene objects as trees owned through their roots and moves them through their life: build,
 * hooks, frame step, destroy. Step() drives everything, advancing the clocks and then running the
 * stages in a fixed order that the hooks can rely on. Other stages work on lists of raw behaviour
 * pointers and coroutine handles, so whatever is removed while a list is being walked is nulled
 * first and swept out later. Per-behaviour flags (created_, enableSent_, startQueued_, started_,
 * destroyed_) decide which hook may still run, and keep enable and disable paired. Object building
 * is batched by BuildScope, which holds hooks back until the outermost scope ends.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/class_wide.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/wall_clock.h"

namespace pw {

void InstallEngineServices();  // engine_services.cpp

namespace {
constexpr double kFixedStep = 0.02;
// Waits are compared with a little slack so that thirty frames of 1/60 s make exactly 0.5 s.
constexpr double kTimeSlack = 1e-6;
// Reset() seeds with this value, so runs that begin with a reset draw the same random sequence.
constexpr uint32_t kDefaultSeed = 12345u;

// Visits a parent before its children. The child count is read again on each turn, so children
// appended by a hook during the walk are visited too.
template <class F>
void WalkTree(SceneObject* o, F&& f) {
    f(o);
    for (size_t i = 0; i < o->children().size(); ++i) WalkTree(o->children()[i].get(), f);
}
}  // namespace

Runtime& Runtime::Get() {
    static Runtime runtime;
    static bool installed = false;
    if (!installed) {
        // Set before the call: the services may ask for Get() while they are being installed, and
        // must then receive the finished runtime instead of starting a second installation.
        installed = true;
        InstallEngineServices();
    }
    return runtime;
}

Runtime::Runtime() = default;

void Runtime::ReportAbsent(const Component* who, const char* hook, const std::string& field) {
    Log::Error((who ? who->Describe() : std::string("engine")) + ": " + hook + " used the absent reference " +
               field + "; the rest of that call was skipped");
}

// Non-template way into Invoke. Just AbsentReferenceError is caught there; any other exception
// passes through to the caller.
void Runtime::RunHookGuarded(Component* who, const char* hook, const std::function<void()>& f) {
    Invoke(who, hook, f);
}

// ---- objects -------------------------------------------------------------------------------

SceneObject* Runtime::AdoptRoot(std::unique_ptr<SceneObject> o) {
    // Read before the move empties `o`. The pointer stays good when roots_ grows, since the vector
    // moves the owners and not the objects.
    SceneObject* raw = o.get();
    roots_.push_back(std::move(o));
    return raw;
}

// Hands ownership to the caller, so dropping the result deletes the tree. Returns null when the
// object is not a root.
std::unique_ptr<SceneObject> Runtime::DetachRoot(SceneObject* o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == o; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

// Counts the object until ForgetTree takes it off again. Inside a build scope it is also queued,
// so that its hooks can run when the batch is complete.
void Runtime::ObjectMade(SceneObject* o) {
    ++liveObjects_;
    if (Building()) buildQueue_.push_back(o);
}

// slot_ records the position in behaviours_, which lets a destroy clear the entry directly instead
// of searching for it.
void Runtime::BehaviourAttached(Behaviour* b) {
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
}

// The two flags allow one queue entry at a time and one OnStart per behaviour, however often it is
// disabled and enabled again.
void Runtime::QueueStart(Behaviour* b) {
    if (b->started_ || b->startQueued_) return;
    b->startQueued_ = true;
    pendingStarts_.push_back(b);
}

// Runs what is still owed to the object's behaviours, in component order. An object may be queued
// twice in one batch; created_ and enableSent_ make the second visit do nothing for hooks already
// sent.
void Runtime::ActivateHooks(SceneObject* o) {
    if (Building()) {
        buildQueue_.push_back(o);
        return;
    }
    if (!o->activeInHierarchy()) return;  // a hook switched it off meanwhile
    const auto& comps = o->components();
    for (size_t i = 0; i < comps.size() && o->activeInHierarchy(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (!b || b->destroyed_) continue;
        if (!b->created_) {
            // Set before the hook, so that a re-entrant activation, or a hook cut short by an
            // absent reference, does not lead to a second OnCreate.
            b->created_ = true;
            Invoke(b, "OnCreate", [b] { b->OnCreate(); });
        }
        // Tested again after OnCreate, which may have disabled the behaviour or switched the
        // object off. In that case no OnEnable is sent and no start is queued.
        if (b->enabled_ && !b->enableSent_ && o->activeInHierarchy() && !b->destroyed_) {
            b->enableSent_ = true;
            Invoke(b, "OnEnable", [b] { b->OnEnable(); });
            QueueStart(b);
        }
    }
}

void Runtime::DeactivateHooks(SceneObject* o) {
    if (o->activeInHierarchy()) return;  // a hook switched it back on meanwhile
    const auto& comps = o->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        // OnDisable goes just to behaviours that were sent OnEnable; clearing the flag first keeps
        // a nested deactivation from sending it twice.
        if (b && b->enableSent_) {
            b->enableSent_ = false;
            Invoke(b, "OnDisable", [b] { b->OnDisable(); });
        }
    }
    // Deactivation ends the object's timed routines for good; switching it on again does not
    // resume them.
    KillRoutinesOf(o);
}

Runtime::BuildScope::BuildScope() {
    ++Runtime::Get().buildDepth_;
}

Runtime::BuildScope::~BuildScope() {
    auto& rt = Runtime::Get();
    // Inner scopes just lower the count. At zero Building() is false, so ActivateHooks below runs
    // the hooks instead of queueing them again.
    if (--rt.buildDepth_ > 0) return;
    // Everything of the batch exists now: run the hooks in scene order.
    std::vector<Ref<SceneObject>> queue;
    // Taken out whole, because a hook may open a scope of its own and fill buildQueue_ while this
    // loop runs.
    queue.swap(rt.buildQueue_);
    for (auto& r : queue) {
        SceneObject* o = r.Get();
        if (o && o->activeInHierarchy() && !o->destroyPending) rt.ActivateHooks(o);
    }
}

namespace {
// Deep copy of the objects and components; fields and handles are filled afterwards.
SceneObject* CopyObjects(const SceneObject& src, SceneObject* parent,
                         std::unordered_map<Object*, Object*>& map,
                         std::vector<std::pair<Component*, Component*>>& pairs) {
    SceneObject* dst = SceneObject::Create(src.name, parent, src.activeSelf());
    dst->tag = src.tag;
    // The map takes originals to their copies. The transform has its own entry because a handle
    // may point at it rather than at its object.
    map[const_cast<SceneObject*>(&src)] = dst;
    map[const_cast<Transform*>(&src.transform())] = &dst->transform();
    dst->transform().localPosition = src.transform().localPosition;
    dst->transform().localRotation = src.transform().localRotation;
    dst->transform().localScale = src.transform().localScale;
    for (auto& c : src.components()) {
        // The new object already has a transform, and its pose was copied above.
        if (dynamic_cast<Transform*>(c.get())) continue;
        Component* nc = dst->AttachComponent(c->NewSame());
        if (auto* sb = dynamic_cast<Behaviour*>(c.get())) {
            auto* db = static_cast<Behaviour*>(nc);
            db->SetEnabled(sb->enabled());
        }
        map[c.get()] = nc;
        // Fields wait until the whole tree exists: a handle may point to an object that comes
        // later in the walk and has no map entry yet.
        pairs.emplace_back(c.get(), nc);
    }
    for (auto& ch : src.children()) CopyObjects(*ch, dst, map, pairs);
    return dst;
}
}  // namespace

// Works in two passes: CopyObjects builds the tree and the map, then each component's fields are
// written to a FieldValue and read back into its copy. The scope holds the hooks back until the
// fields are filled.
SceneObject* Runtime::CreateCopy(const SceneObject& original, SceneObject* parent) {
    BuildScope scope;
    std::unordered_map<Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;
    SceneObject* copy = CopyObjects(original, parent, map, pairs);
    auto toValue = [](Object* o) {
        FieldValue::RefValue rv;
        rv.object = o;
        rv.isNull = o == nullptr;
        return rv;
    };
    // A template's handle to its own child becomes a handle to the copy's child. A handle to
    // something outside the template has no map entry and keeps its target.
    auto resolve = [&map](const FieldValue::RefValue& rv, Object*& out, std::string&) {
        out = rv.object;
        if (out) {
            auto it = map.find(out);
            if (it != map.end()) out = it->second;  // into the copied tree: the copy's own
        }
        return true;
    };
    for (auto& pair : pairs) {
        Component* src = pair.first;
        Component* dst = pair.second;
        FieldValue fv = WriteFields([src](FieldVisitor& v) { src->Fields(v); }, toValue);
        FieldReadError err;
        if (!ReadFields(
                fv, [dst](FieldVisitor& v) { dst->Fields(v); }, resolve, err))
            Log::Error("copy of " + src->Describe() + ": field " + err.fieldPath + ": " + err.message);
    }
    return copy;
}

SceneObject* Runtime::CreateCopy(const SceneObject& original, Vector3 position, Quaternion rotation,
                                 SceneObject* parent) {
    // This outer scope keeps the count above zero when the inner CreateCopy ends its own, so
    // OnCreate already sees the requested position and rotation.
    BuildScope scope;
    SceneObject* copy = CreateCopy(original, parent);
    copy->transform().SetPosition(position);
    copy->transform().SetRotation(rotation);
    return copy;
}

void Runtime::Destroy(SceneObject* object, float delaySeconds) {
    if (!object) return;
    // Zero, negative and NaN delays all become 0, which makes the destroy due in the next
    // RunDestroys pass. With gameNow at 3.0, a delay of 0.5 gives a due time of 3.5.
    double delay = delaySeconds > 0 ? delaySeconds : 0.0;
    // Held as a handle: if the object is gone by then, or was queued twice, the later entry finds
    // it absent and is dropped.
    destroys_.push_back({Ref<SceneObject>(object), {}, gameNow + delay});
}

void Runtime::Destroy(Component* component) {
    if (!component) return;
    destroys_.push_back({{}, Ref<Component>(component), gameNow});
}

void Runtime::KeepAcrossScenes(SceneObject* object) {
    if (!object) return;
    while (object->parent()) object = object->parent();
    // The flag goes on the root because DoLoadScene looks at roots alone; keeping a child
    // therefore keeps its whole tree.
    object->keepAcrossScenes = true;
}

void Runtime::DestroyTreeHooks(SceneObject* root) {
    // Marks the whole tree before any hook runs, so a hook that destroys an object of this tree
    // makes DestroyNow return at once. The separate walks below send OnDisable across the tree
    // before the first OnDestroy.
    WalkTree(root, [](SceneObject* o) { o->destroyPending = true; });
    WalkTree(root, [this](SceneObject* o) {
        for (size_t i = 0; i < o->components().size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(o->components()[i].get());
            if (b && b->enableSent_) {
                b->enableSent_ = false;
                Invoke(b, "OnDisable", [b] { b->OnDisable(); });
            }
        }
    });
    WalkTree(root, [this](SceneObject* o) {
        for (size_t i = 0; i < o->components().size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(o->components()[i].get());
            // A behaviour whose OnCreate never ran, such as one on an object that was never
            // active, gets no OnDestroy.
            if (b && b->created_ && !b->destroyed_) Invoke(b, "OnDestroy", [b] { b->OnDestroy(); });
        }
        KillRoutinesOf(o);
    });
}

// Runs after the hooks and before the memory goes, removing the runtime's raw pointers to the
// behaviours. Slots are nulled, not erased, because a walk over behaviours_ by index may be in
// progress; CompactBehaviours closes the gaps later.
void Runtime::ForgetTree(SceneObject* root) {
    WalkTree(root, [this](SceneObject* o) {
        --liveObjects_;
        for (auto& c : o->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b) continue;
            b->destroyed_ = true;
            if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
                behaviours_[b->slot_] = nullptr;
                behavioursDirty_ = true;
            }
            if (b->startQueued_)
                std::replace(pendingStarts_.begin(), pendingStarts_.end(), b, (Behaviour*)nullptr);
        }
    });
}

void Runtime::DestroyNow(SceneObject* o) {
    if (!o || o->destroyPending) return;
    DestroyTreeHooks(o);
    ForgetTree(o);
    // Declared outside the branches so that the tree is deleted after it has left its parent's
    // list or the roots. The parent is looked up after the hooks, which may have moved the object.
    std::unique_ptr<SceneObject> owned;
    if (SceneObject* p = o->parent()) {
        auto& sib = p->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == o; });
        if (it != sib.end()) {
            owned = std::move(*it);
            sib.erase(it);
        }
    } else {
        owned = DetachRoot(o);
    }
    // `owned` dies here: every handle into the tree reads absent from now on.
}

void Runtime::DestroyImmediate(SceneObject* object) {
    DestroyNow(object);
}

void Runtime::RunDestroys() {
    // Destroy hooks may ask for more destroys; those that are due join this same pass.
    for (size_t i = 0; i < destroys_.size();) {
        if (destroys_[i].dueGameTime > gameNow + kTimeSlack) {
            ++i;
            continue;
        }
        // Copied and erased before any hook runs: a hook may add to destroys_ and make the vector
        // reallocate.
        PendingDestroy d = destroys_[i];
        destroys_.erase(destroys_.begin() + static_cast<std::ptrdiff_t>(i));
        if (SceneObject* o = d.object.Get()) {
            DestroyNow(o);
        } else if (Component* c = d.component.Get()) {
            if (dynamic_cast<Transform*>(c)) continue;  // an object always keeps its transform
            // Fetched while the component still exists; the owner is needed to release it at the
            // end.
            SceneObject& owner = c->gameObject();
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                if (b->enableSent_) {
                    b->enableSent_ = false;
                    Invoke(b, "OnDisable", [b] { b->OnDisable(); });
                }
                if (b->created_) Invoke(b, "OnDestroy", [b] { b->OnDestroy(); });
                // Routines started by the object's other components go on, unlike in
                // KillRoutinesOf.
                KillRoutinesStartedBy(b);
                b->destroyed_ = true;
                if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
                    behaviours_[b->slot_] = nullptr;
                    behavioursDirty_ = true;
                }
                if (b->startQueued_)
                    std::replace(pendingStarts_.begin(), pendingStarts_.end(), b, (Behaviour*)nullptr);
            }
            auto& comps = owner.components_;
            comps.erase(std::remove_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; }),
                        comps.end());
        }
        // Entries not yet due are simply passed over again. The loop ends when a full pass from
        // the start finds nothing due.
        i = 0;  // the list may have changed under us
    }
}

// ---- routines ------------------------------------------------------------------------------

void Runtime::AddRoutine(Routine::Handle h) {
    auto& p = h.promise();
    // These defaults let a routine that sets no other wait resume in the next frame: waitFrame
    // holds it for this one, and the wake time lies far in the past.
    p.waitFrame = frameCount;
    p.wakeGameTime = -1e300;
    p.running = true;
    const Behaviour* starter = p.starter;
    try {
        // Runs the routine up to its first suspension right inside this call, so a routine without
        // waits finishes here and is never stored.
        h.resume();
    } catch (...) {
    }
    p.running = false;
    // During this first run the routine is not yet in routines_, so KillRoutinesOf cannot find it.
    // This check catches an owner that the routine itself switched off.
    bool ownerActive = starter && !starter->destroyed_ && starter->gameObject().activeInHierarchy();
    if (h.done() || p.killed || !ownerActive) {
        if (h.done() && p.failure) {
            try {
                std::rethrow_exception(p.failure);
            } catch (const detail::AbsentReferenceError& e) {
                ReportAbsent(const_cast<Behaviour*>(starter), "a timed routine", e.field);
            } catch (...) {
                Log::Error("a timed routine failed");
            }
        }
        h.destroy();
        return;
    }
    routines_.push_back(h);
    // Counts just the stored routines; KillRoutinesOf relies on it to skip the search when an
    // object has none.
    ++starter->gameObject().liveRoutines;
}

void Runtime::KillRoutinesOf(SceneObject* o) {
    if (o->liveRoutines <= 0) return;
    uint64_t id = o->InstanceId();
    for (auto& h : routines_) {
        if (!h || h.promise().ownerObject != id || h.promise().killed) continue;
        // A coroutine must not be destroyed while it executes, as when it deactivates its own
        // object. It is then just marked, and RunRoutines destroys it and lowers the count once
        // resume() returns.
        h.promise().killed = true;
        if (!h.promise().running) {
            h.destroy();
            h = nullptr;
            --o->liveRoutines;
        }
    }
}

void Runtime::KillRoutinesStartedBy(const Behaviour* b) {
    for (auto& h : routines_) {
        if (!h || h.promise().starter != b || h.promise().killed) continue;
        h.promise().killed = true;
        if (!h.promise().running) {
            h.destroy();
            h = nullptr;
            --b->gameObject().liveRoutines;
        }
    }
}

void Runtime::RunRoutines() {
    // Routines added during the walk have already had their first run and wait for the next frame.
    // The handle is copied out by index because adding one may reallocate the vector.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = routines_[i];
        if (!h) continue;
        auto& p = h.promise();
        if (!p.killed) {
            // Both conditions must be met: a later frame than the one it suspended in, and an
            // elapsed wait. With a wake time of 1.5, a gameNow of 1.4999995 is enough thanks to
            // the slack.
            if (p.waitFrame >= frameCount || gameNow + kTimeSlack < p.wakeGameTime) continue;
            p.running = true;
            h.resume();
            p.running = false;
        }
        if (h.done() || p.killed) {
            if (h.done() && p.failure) {
                // Rethrown just to tell an absent reference, which is reported with its field,
                // from other failures.
                try {
                    std::rethrow_exception(p.failure);
                } catch (const detail::AbsentReferenceError& e) {
                    ReportAbsent(const_cast<Behaviour*>(p.starter), "a timed routine", e.field);
                } catch (...) {
                    Log::Error("a timed routine failed");
                }
            }
            // The owner is alive here: destroys happen later in the step.
            if (p.starter) --p.starter->gameObject().liveRoutines;
            h.destroy();
            routines_[i] = nullptr;
        }
    }
    // Removes the holes left by finished and killed routines, now that no index into the list is
    // in use.
    routines_.erase(std::remove(routines_.begin(), routines_.end(), nullptr), routines_.end());
}

// ---- the frame step ------------------------------------------------------------------------

void Runtime::AddSystem(Phase phase, System* system) {
    systems_.emplace_back(phase, system);
}

// Systems of the same phase run in the order they were added.
void Runtime::RunSystems(Phase phase) {
    for (auto& [ph, s] : systems_)
        if (ph == phase) s->Step();
}

void Runtime::RunStarts() {
    if (pendingStarts_.empty()) return;
    std::vector<Behaviour*> batch;
    // A start queued by an OnStart hook goes into the emptied list and runs in the next frame.
    batch.swap(pendingStarts_);
    for (Behaviour* b : batch) {
        if (!b) continue;
        b->startQueued_ = false;
        if (b->started_ || b->destroyed_) continue;
        if (!b->isActiveAndEnabled()) continue;  // queued again when it is enabled
        b->started_ = true;
        Invoke(b, "OnStart", [b] { b->OnStart(); });
    }
}

void Runtime::RunFixedSteps() {
    // After a long frame (a stall, a debugger) physics does not try to run the whole gap.
    const auto owed = static_cast<int64_t>(std::floor((gameNow + kTimeSlack) / kFixedStep)) - fixedStepsDone;
    // Steps beyond the cap are counted as done without being run, so fixed time jumps ahead. With
    // 30 steps owed and a cap of 10, the count moves on by 20 and the loop runs the last 10.
    const auto maxSteps = static_cast<int64_t>(Time::kMaxPhysicsSecondsPerFrame / kFixedStep);
    if (owed > maxSteps) fixedStepsDone += owed - maxSteps;
    // At a gameNow of 0.05, steps 1 (0.02) and 2 (0.04) run and step 3 (0.06) waits. Times are
    // computed from the step count, not summed up, so rounding errors do not build up.
    while (static_cast<double>(fixedStepsDone + 1) * kFixedStep <= gameNow + kTimeSlack) {
        ++fixedStepsDone;
        fixedNow = static_cast<double>(fixedStepsDone) * kFixedStep;
        inFixedStep = true;
        size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->started_ && b->enabled_ && !b->destroyed_ && b->gameObject().activeInHierarchy())
                Invoke(b, "OnFixedUpdate", [b] { b->OnFixedUpdate(); });
        }
        RunSystems(Phase::Physics);
        inFixedStep = false;
    }
}

void Runtime::RunUpdates() {
    size_t n = behaviours_.size();  // behaviours made during the walk join after it
    // Goes by index because a hook may attach behaviours and reallocate the list. Null entries
    // belong to behaviours destroyed since the last compaction.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->enabled_ && !b->destroyed_ && b->gameObject().activeInHierarchy())
            Invoke(b, "OnUpdate", [b] { b->OnUpdate(); });
    }
}

// Closes the gaps and keeps creation order: [A, null, C] becomes [A, C], and C's slot_ changes
// from 2 to 1. Without that update a later destroy would miss its entry.
void Runtime::CompactBehaviours() {
    if (!behavioursDirty_) return;
    behavioursDirty_ = false;
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r) {
        if (!behaviours_[r]) continue;
        behaviours_[w] = behaviours_[r];
        behaviours_[w]->slot_ = w;
        ++w;
    }
    behaviours_.resize(w);
}

void Runtime::Step(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    insideStep_ = true;
    // Raised before the stages, so that routines suspended in the previous frame pass their
    // waitFrame test in this one.
    ++frameCount;
    realFrame = realSeconds;
    realNow += realSeconds;
    // With a timeScale of 0.5, a real 0.016 s adds 0.008 s of game time. At 0 no new physics steps
    // fall due, but OnUpdate still runs.
    gameFrame = realSeconds * static_cast<double>(timeScale);
    gameNow += gameFrame;

    // Comes first because the fixed and update walks skip behaviours that have not started.
    RunStarts();
    RunFixedSteps();
    RunUpdates();
    RunRoutines();
    RunSystems(Phase::Tweens);
    RunSystems(Phase::Animations);
    RunDestroys();
    if (!pendingScene_.empty()) {
        std::string name;
        // Emptied before loading: a hook that asks for another scene during the load sets
        // pendingScene_ again, and that request is served in the next frame.
        name.swap(pendingScene_);
        std::string error;
        if (!DoLoadScene(name, &error)) Log::Error(error);
    }
    WallClock::RunDue();
    RunSystems(Phase::Late);
    CompactBehaviours();
    insideStep_ = false;
}

// ---- scenes, pause, reset ------------------------------------------------------------------

void Runtime::RegisterScene(std::string name, SceneLoader loader) {
    // Registering a known name replaces its loader in place.
    for (auto& [n, l] : scenes_)
        if (n == name) {
            l = std::move(loader);
            return;
        }
    scenes_.emplace_back(std::move(name), std::move(loader));
}

bool Runtime::LoadScene(std::string_view name, std::string* error) {
    // Checked now so that the caller hears of an unknown name even when the load is put off.
    bool known = std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.first == name; });
    if (!known) {
        if (error) *error = "no scene named \"" + std::string(name) + "\"";
        return false;
    }
    if (insideStep_) {
        // A later request in the same step replaces this one. True here just means accepted; if
        // the loader fails afterwards, Step logs the error.
        pendingScene_ = std::string(name);
        return true;
    }
    return DoLoadScene(std::string(name), error);
}

bool Runtime::DoLoadScene(const std::string& name, std::string* error) {
    SceneLoader* loader = nullptr;
    for (auto& [n, l] : scenes_)
        if (n == name) loader = &l;
    if (!loader) {
        if (error) *error = "no scene named \"" + name + "\"";
        return false;
    }
    // Collected before the loader adds its own roots, which is what tells old from new. Handles
    // are used because one object's OnDestroy may destroy another on the list.
    std::vector<Ref<SceneObject>> old;
    for (auto& r : roots_)
        if (!r->keepAcrossScenes) old.emplace_back(r.get());
    std::string err;
    BuildScope scope;
    if (!(*loader)(err)) {
        if (error) *error = err;
        return false;  // the loader leaves nothing behind, and the old scene stays
    }
    // The new scene is built; the old one goes before the new one's hooks run.
    for (auto& r : old)
        if (SceneObject* o = r.Get()) DestroyNow(o);
    // Set before the scope ends, so the new scene's first hooks already read its name from
    // CurrentScene().
    currentScene_ = name;
    return true;
}

void Runtime::SendApplicationPause(bool paused) {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Unlike the update walk this does not ask for started_, so a behaviour can hear of a
        // pause before its OnStart.
        if (b && b->enabled_ && !b->destroyed_ && b->gameObject().activeInHierarchy())
            Invoke(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
    }
    // Listeners come after the behaviours, so one that saves settings includes what the hooks have
    // just changed.
    for (auto& l : pauseListeners_) l(paused);
}

void Runtime::AddPauseListener(std::function<void(bool)> listener) {
    pauseListeners_.push_back(std::move(listener));
}

void Runtime::Reset() {
    // Routines go before the objects, since their frames may still hold references to them.
    for (auto& h : routines_)
        if (h) h.destroy();
    routines_.clear();
    // Objects go without hooks: a reset is not part of any game's life.
    std::vector<std::unique_ptr<SceneObject>> roots;
    // Swapped out so that roots_ is already empty while the objects are being destructed.
    roots.swap(roots_);
    for (auto& r : roots) {
        WalkTree(r.get(), [](SceneObject* o) {
            for (auto& c : o->components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->destroyed_ = true;
        });
    }
    roots.clear();
    behaviours_.clear();
    pendingStarts_.clear();
    destroys_.clear();
    buildQueue_.clear();
    pendingScene_.clear();
    currentScene_.clear();
    behavioursDirty_ = false;
    buildDepth_ = 0;
    // Set directly, because the objects went without ForgetTree, which normally counts them down.
    liveObjects_ = 0;
    gameNow = gameFrame = realNow = realFrame = fixedNow = 0;
    inFixedStep = false;
    timeScale = 1.0f;
    frameCount = 0;
    fixedStepsDone = 0;
    insideStep_ = false;
    // Systems return to their initial state but stay registered, as do the scenes and pause
    // listeners.
    for (auto& [ph, s] : systems_) s->Reset();
    WallClock::Reset();
    Random::Seed(kDefaultSeed);
    Log::ClearCaptured();
    Log::SetSink(nullptr);
    detail::ResetAllClassWide();
}

}  // namespace pw
