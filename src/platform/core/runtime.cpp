/*
 * Drives the game one frame step at a time: it moves the clocks, then runs starts, fixed steps,
 * updates, timed routines, tweens, animations and destroys, then a waiting scene load, wall-clock
 * work and the late systems. Hooks run game code that may attach, switch off or destroy things in
 * the middle of a walk, so lists are walked by index, entries are nulled in place, and the
 * behaviour list is closed up at the end of the step. While a BuildScope is open, new objects only
 * queue, and their hooks run once the outermost scope closes. Routines move between a next-frame
 * list, a heap ordered by wake time and the list of those due now.
 */
#include "platform/core/runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/core/class_wide.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/wall_clock.h"

namespace pw {

void InstallEngineServices();  // engine_services.cpp

namespace {
constexpr double kFixedStep = Time::kFixedStepSeconds;
// Game time is a sum of rounded frame lengths and can fall a hair short of a due moment, so the
// checks for destroys, routines and fixed steps add this slack.
constexpr double kTimeSlack = Time::kSlackSeconds;
constexpr uint32_t kDefaultSeed = 12345u;

// Visits a parent before its children. The child count is read again at each turn, so children
// added by `f` at the end are visited too.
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
        // Set before the call, so a service that asks for the runtime while it is being installed
        // gets the finished object and does not start a second installation.
        installed = true;
        InstallEngineServices();
    }
    return runtime;
}

Runtime::Runtime() : updates_("OnUpdate"), fixedUpdates_("OnFixedUpdate") {
    updates_.caller = fixedUpdates_.caller = &caller_.who;
}

void Runtime::ReportAbsent(const Component* who, const char* hook, const std::string& field) {
    Log::Error((who ? who->Describe() : std::string("engine")) + ": " + hook + " used the absent reference " +
               field + "; the rest of that call was skipped");
}

// ---- objects -------------------------------------------------------------------------------

SceneObject* Runtime::AdoptRoot(std::unique_ptr<SceneObject> o) {
    SceneObject* raw = o.get();
    roots_.push_back(std::move(o));
    return raw;
}

// Hands ownership to the caller and keeps the order of the other roots. An object that is not a
// root gives null and changes nothing.
std::unique_ptr<SceneObject> Runtime::DetachRoot(SceneObject* o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == o; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Runtime::ObjectMade(SceneObject* o) {
    ++liveObjects_;
    // The queue holds handles, so an object destroyed before the build ends reads absent there and
    // is passed over.
    if (Building()) buildQueue_.push_back(o);
}

void Runtime::BehaviourAttached(Behaviour* b) {
    // The slot lets DetachBehaviour find the entry without a search, so whatever moves entries
    // must rewrite it, as CompactBehaviours does. The serial only grows and is the behaviour's key
    // in the hook walks, for joining and for leaving.
    b->slot_ = behaviours_.size();
    b->serial_ = nextBehaviourSerial_++;
    b->hookCalls_ = b->HookCalls();
    if (!b->hookCalls_) b->hookCalls_ = &detail::kVirtualHooks;
    behaviours_.push_back(b);
}

void Runtime::QueueStart(Behaviour* b) {
    // The two flags keep a behaviour from being queued twice. RunStarts clears startQueued_, so
    // one that was switched off when its turn came can be queued again by its next enable.
    if (b->started_ || b->startQueued_) return;
    b->startQueued_ = true;
    pendingStarts_.push_back(b);
}

void Runtime::SendCreate(Behaviour* b) {
    if (b->created_) return;
    // Set before the hook runs, so an OnCreate that switches its own object off and on does not
    // receive a second OnCreate.
    b->created_ = true;
    Invoke(b, "OnCreate", [b] { b->OnCreate(); });
}

void Runtime::SendEnable(Behaviour* b) {
    // Pairs the hooks: SendDisable does nothing unless this is set, so each OnDisable answers an
    // earlier OnEnable.
    b->enableSent_ = true;
    Invoke(b, "OnEnable", [b] { b->OnEnable(); });
    QueueStart(b);
}

void Runtime::SendDisable(Behaviour* b) {
    if (!b->enableSent_) return;
    b->enableSent_ = false;
    Invoke(b, "OnDisable", [b] { b->OnDisable(); });
}

void Runtime::SendDestroy(Behaviour* b) {
    // A behaviour that never received OnCreate, because its object was never active, gets no
    // OnDestroy either.
    if (b->created_ && !b->destroyed_) Invoke(b, "OnDestroy", [b] { b->OnDestroy(); });
}

void Runtime::DetachBehaviour(Behaviour* b) {
    // Must come before RefreshWalks, which reads this flag to take the behaviour out of both
    // walks.
    b->destroyed_ = true;
    RefreshWalks(b);
    if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
        // Nulled and not erased: the slots of the later behaviours stay right, and a walk by index
        // going on at this moment skips nobody.
        behaviours_[b->slot_] = nullptr;
        behavioursDirty_ = true;
    }
    if (b->startQueued_) std::replace(pendingStarts_.begin(), pendingStarts_.end(), b, (Behaviour*)nullptr);
}

// ---- the walks over one hook ---------------------------------------------------------------

namespace detail {
void ReportAbsentInHook(const Component* who, const char* hook, const std::string& field) {
    Runtime::ReportAbsent(who, hook, field);
}
}  // namespace detail

// The caller before the walk is put back once at its end instead of after every call (the walk
// over a thousand empty updates is mostly this); every hook inside it restores the caller it
// found, so only the behaviour changes from call to call.
void Runtime::WalkHook(detail::HookWalk& walk) {
    const Caller outer = caller_;
    caller_.what = walk.hook;
    walk.Prepare();
    hooksWalked_ += static_cast<int64_t>(walk.entries.size());
    walk.Walk();
    caller_ = outer;
}

// Brings the behaviour's place in the two walks into line with its state. It has to be called
// after a change to any of the conditions read here, or the behaviour is walked when it should not
// be, or missed.
void Runtime::RefreshWalks(Behaviour* b) {
    const bool walked = b->started_ && b->enabled_ && !b->destroyed_ && b->gameObject().activeInHierarchy();
    // Only overridden hooks count, so a behaviour without an OnUpdate of its own adds no entry to
    // that walk.
    const unsigned want = walked ? (b->hookCalls_->overridden & (kHookUpdate | kHookFixedUpdate)) : 0u;
    if (want == b->walking_) return;
    auto apply = [&](unsigned bit, detail::HookWalk& walk, detail::HookRun run) {
        // Only the hook whose bit changed is touched: going from update alone to update and fixed
        // update joins the fixed walk and leaves the update entry where it is.
        if ((want & bit) == (b->walking_ & bit)) return;
        if (want & bit)
            walk.Join(b, run, b->serial_);
        else
            walk.Leave(b->serial_);
    };
    apply(kHookUpdate, updates_, b->hookCalls_->update);
    apply(kHookFixedUpdate, fixedUpdates_, b->hookCalls_->fixedUpdate);
    b->walking_ = want;
}

void Runtime::ActivateHooks(SceneObject* o) {
    if (Building()) {
        buildQueue_.push_back(o);
        return;
    }
    if (!o->activeInHierarchy()) return;  // a hook switched it off meanwhile
    const auto& comps = o->components();
    // The size and the active state are read again at each turn, because a hook may attach a
    // component or switch the object off; the remaining components are then left alone.
    for (size_t i = 0; i < comps.size() && o->activeInHierarchy(); ++i) {
        auto* b = BehaviourIn(comps[i]);
        if (!b || b->destroyed_) continue;
        SendCreate(b);
        // Checked after SendCreate, since OnCreate may have disabled the behaviour or already
        // caused its OnEnable to be sent.
        if (b->enabled_ && !b->enableSent_ && o->activeInHierarchy() && !b->destroyed_) SendEnable(b);
    }
}

void Runtime::DeactivateHooks(SceneObject* o) {
    if (o->activeInHierarchy()) return;  // a hook switched it back on meanwhile
    const auto& comps = o->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (auto* b = BehaviourIn(comps[i])) SendDisable(b);
    // Switching an object off ends its routines for good; switching it on again does not resume
    // them.
    KillRoutinesOf(o);
}

Runtime::BuildScope::BuildScope() {
    ++Runtime::Get().buildDepth_;
}

Runtime::BuildScope::~BuildScope() {
    auto& rt = Runtime::Get();
    // Scopes nest by count, and an inner one leaves the queue to the outermost.
    if (--rt.buildDepth_ > 0) return;
    // Everything of the batch exists now: run the hooks in scene order.
    std::vector<Ref<SceneObject>> queue;
    // Taken out first, so that a build started by one of these hooks fills an empty queue and does
    // not change the list being walked. The depth is zero by now, so ActivateHooks runs the hooks
    // and does not queue the object again.
    queue.swap(rt.buildQueue_);
    for (auto& r : queue) {
        SceneObject* o = r.Get();
        if (o && o->activeInHierarchy() && !o->destroyPending) rt.ActivateHooks(o);
    }
    // The list's room goes back for the next build, unless a hook started one meanwhile.
    queue.clear();
    if (rt.buildQueue_.empty()) rt.buildQueue_.swap(queue);
}

void Runtime::Destroy(SceneObject* object, float delaySeconds) {
    if (!object) return;
    double delay = delaySeconds > 0 ? delaySeconds : 0.0;
    // The due moment is in game time: asked at 10 with a delay of 2.5, it falls at 12.5, and a
    // time scale of zero holds it off. A delay of zero or less is due at the next RunDestroys.
    destroys_.push_back({Ref<SceneObject>(object), {}, gameNow_ + delay});
}

void Runtime::Destroy(Component* component) {
    if (!component) return;
    destroys_.push_back({{}, Ref<Component>(component), gameNow_});
}

void Runtime::KeepAcrossScenes(SceneObject* object) {
    if (!object) return;
    while (object->parent()) object = object->parent();
    // The mark goes on the root because DoLoadScene looks at roots alone, so the whole tree above
    // and around the given object is kept.
    object->keepAcrossScenes = true;
}

// Three walks, so that the whole tree is marked before any hook runs and every OnDisable comes
// before the first OnDestroy. The mark makes DestroyNow ignore a hook's request to destroy an
// object already going.
void Runtime::DestroyTreeHooks(SceneObject* root) {
    WalkTree(root, [](SceneObject* o) { o->destroyPending = true; });
    WalkTree(root, [this](SceneObject* o) {
        for (size_t i = 0; i < o->components().size(); ++i)
            if (auto* b = BehaviourIn(o->components()[i])) SendDisable(b);
    });
    WalkTree(root, [this](SceneObject* o) {
        for (size_t i = 0; i < o->components().size(); ++i)
            if (auto* b = BehaviourIn(o->components()[i])) SendDestroy(b);
        KillRoutinesOf(o);
    });
}

void Runtime::ForgetTree(SceneObject* root) {
    // The refusal is remembered by address, which a later object could receive, so it is dropped
    // whenever a tree goes.
    refusedCopyOf_ = nullptr;
    WalkTree(root, [this](SceneObject* o) {
        --liveObjects_;
        // The count is unsigned, so the subtraction stops at zero: 300 bytes taken from 100 leave
        // 0 and do not wrap round to a huge number.
        liveCopyBytes_ -= std::min(liveCopyBytes_, o->copyBytes_);
        for (auto& c : o->components())
            if (auto* b = BehaviourIn(c)) DetachBehaviour(b);
    });
}

// Hooks run while the tree is still whole and linked; then the runtime's counts and lists let go
// of it, and only then is the memory freed. A null object or one already on its way out is
// ignored.
void Runtime::DestroyNow(SceneObject* o) {
    if (!o || o->destroyPending) return;
    DestroyTreeHooks(o);
    ForgetTree(o);
    std::unique_ptr<SceneObject> owned;
    if (SceneObject* p = o->parent()) {
        auto& sib = p->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == o; });
        if (it != sib.end()) {
            // Ownership moves out before the erase, so the destructors run after the sibling list
            // is in order again.
            owned = std::move(*it);
            sib.erase(it);
        }
    } else {
        owned = DetachRoot(o);
    }
    // `owned` dies here: every handle into the tree reads absent from now on.
}

void Runtime::DestroyComponentNow(Component* c) {
    if (dynamic_cast<Transform*>(c)) return;  // an object always keeps its transform
    SceneObject& owner = c->gameObject();
    if (auto* b = c->AsBehaviour()) {
        SendDisable(b);
        SendDestroy(b);
        // Done while the behaviour is still there, because ending a routine reaches the object's
        // count through its starter.
        KillRoutinesStartedBy(b);
        DetachBehaviour(b);
    }
    auto& comps = owner.components_;
    comps.erase(std::remove_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; }),
                comps.end());
}

void Runtime::DestroyImmediate(SceneObject* object) {
    DestroyNow(object);
}

void Runtime::RunDestroys() {
    // One pass in the order asked; destroys asked for by destroy hooks join the end of it, and
    // those already due are done in this same pass.
    destroysKept_.clear();
    for (size_t i = 0; i < destroys_.size(); ++i) {
        PendingDestroy d = destroys_[i];  // a copy: hooks may add to the list
        if (d.dueGameTime > gameNow_ + kTimeSlack) {
            destroysKept_.push_back(d);
            continue;
        }
        if (SceneObject* o = d.object.Get()) {
            DestroyNow(o);
        } else if (Component* c = d.component.Get()) {
            DestroyComponentNow(c);
        }
    }
    // What is not yet due becomes the new queue in its old order, and swapping lets both lists
    // keep their room from step to step.
    destroys_.swap(destroysKept_);
    destroysKept_.clear();
}

// ---- routines ------------------------------------------------------------------------------

namespace {
// The heap's order: the earliest wake on top, the earlier start first among equal wakes.
struct WakesLater {
    template <class W>
    bool operator()(const W& a, const W& b) const {
        // The standard heap functions keep the greatest element on top, so "less" here means
        // "wakes later": of wakes at 3 and 5 the 3 comes out first, and of two at 3 the one with
        // the lower serial.
        return a.wakeGameTime != b.wakeGameTime ? a.wakeGameTime > b.wakeGameTime : a.serial > b.serial;
    }
};

// Names the behaviour, its object and the routine: "Spawn_Manager on 'Spawner': the timed
// routine Wait_For_New_Spawn failed: std::bad_alloc".
void ReportFailure(Routine::promise_type& p) {
    if (!p.failure) return;
    const std::string routine = std::string("the timed routine ") + (p.function ? p.function : "?");
    try {
        // An exception_ptr can only be looked into by throwing it again; the clauses are tried in
        // order, so an absent reference gets its own message.
        std::rethrow_exception(p.failure);
    } catch (const detail::AbsentReferenceError& e) {
        Runtime::ReportAbsent(const_cast<Behaviour*>(p.starter), routine.c_str(), e.field);
        return;
    } catch (const std::exception& e) {
        Log::Error((p.starter ? p.starter->Describe() : std::string("engine")) + ": " + routine +
                   " failed: " + e.what());
    } catch (...) {
        Log::Error((p.starter ? p.starter->Describe() : std::string("engine")) + ": " + routine + " failed");
    }
}
}  // namespace

// Takes over the handle and runs the routine at once up to its first wait. From there it either
// ends here or is counted on its object and put in one of the waiting lists.
void Runtime::AddRoutine(Routine::Handle h) {
    auto& p = h.promise();
    p.waitFrame = frameCount_;
    p.wakeGameTime = -1e300;
    p.running = true;
    const Behaviour* starter = p.starter;
    try {
        CallerScope caller(*this, starter, p.function);
        h.resume();
    } catch (...) {
    }
    p.running = false;
    // During the first run the handle is in no list, so the kill functions cannot find it; a
    // routine that switched off its own object is caught here. One without a starter also ends
    // after this first run.
    bool ownerActive = starter && !starter->destroyed_ && starter->gameObject().activeInHierarchy();
    if (h.done() || p.killed || !ownerActive) {
        if (h.done()) ReportFailure(p);
        h.destroy();
        return;
    }
    // Must match the routines held for this object, because KillRoutinesOf returns early on zero.
    // Finish and KillWhere each take one off when they destroy a frame.
    ++starter->gameObject().liveRoutines;
    p.serial = nextRoutineSerial_++;  // after its first run: a routine it started comes first
    Suspend(h);
}

void Runtime::Suspend(Routine::Handle h) {
    auto& p = h.promise();
    // An exact comparison works because the wait for the next frame stores this same literal. Such
    // routines need no ordering by time and stay out of the heap.
    if (p.wakeGameTime == -1e300) {
        nextFrame_.push_back({p.wakeGameTime, p.serial, h});
        return;
    }
    sleeping_.push_back({p.wakeGameTime, p.serial, h});
    std::push_heap(sleeping_.begin(), sleeping_.end(), WakesLater{});
}

void Runtime::Finish(Routine::Handle h) {
    auto& p = h.promise();
    if (h.done()) ReportFailure(p);
    // The owner is alive here: destroys happen later in the step.
    if (p.starter) --p.starter->gameObject().liveRoutines;
    h.destroy();
}

// Matches by starter when one is given, otherwise by the owner's id. True means that the frame was
// destroyed and its entry left empty.
bool Runtime::KillWhere(Waiting& w, uint64_t ownerId, const Behaviour* starter) {
    if (!w.handle) return false;
    auto& p = w.handle.promise();
    if (p.killed || (starter ? p.starter != starter : p.ownerObject != ownerId)) return false;
    p.killed = true;
    // A coroutine must not be destroyed while its body runs. The killed mark makes RunRoutines
    // finish it after the resume, and Finish lowers the count, so it is lowered once either way.
    if (p.running) return false;  // it ends when it comes back
    if (p.starter) --p.starter->gameObject().liveRoutines;
    w.handle.destroy();
    // The entry keeps its own wake time and serial, so the heap's order holds without the handle.
    w.handle = nullptr;
    return true;
}

void Runtime::KillRoutinesOf(SceneObject* o) {
    if (o->liveRoutines <= 0) return;
    const uint64_t id = o->InstanceId();
    // Only the heap's empty entries are counted; the other two lists are cleared of theirs by each
    // run of RunRoutines.
    for (auto& w : sleeping_)
        if (KillWhere(w, id, nullptr)) ++deadSleeping_;
    for (auto& w : nextFrame_) KillWhere(w, id, nullptr);
    for (auto& w : due_) KillWhere(w, id, nullptr);
}

void Runtime::KillRoutinesStartedBy(const Behaviour* b) {
    for (auto& w : sleeping_)
        if (KillWhere(w, 0, b)) ++deadSleeping_;
    for (auto& w : nextFrame_) KillWhere(w, 0, b);
    for (auto& w : due_) KillWhere(w, 0, b);
}

void Runtime::RunRoutines() {
    // Killed routines left in the heap are dropped once they outnumber the live ones.
    if (deadSleeping_ > 64 && deadSleeping_ * 2 > sleeping_.size()) {
        // With 100 empty entries of 150 this runs, since 200 is more than 150; with 70 of 200 it
        // does not. Erasing breaks the heap's order, so the heap is made anew.
        sleeping_.erase(std::remove_if(sleeping_.begin(), sleeping_.end(), [](auto& w) { return !w.handle; }),
                        sleeping_.end());
        std::make_heap(sleeping_.begin(), sleeping_.end(), WakesLater{});
        deadSleeping_ = 0;
    }
    // What is due now, in start order; anything started or suspended during the walk waits for
    // the next frame step.
    due_.clear();
    const double now = gameNow_ + kTimeSlack;
    size_t keptNextFrame = 0;
    for (auto& w : nextFrame_) {
        if (!w.handle) continue;
        // A wait begun in this frame stays in the list, moved down over the entries that leave it.
        if (w.handle.promise().waitFrame >= frameCount_)
            nextFrame_[keptNextFrame++] = w;
        else
            due_.push_back(w);
    }
    nextFrame_.resize(keptNextFrame);
    while (!sleeping_.empty() && !(now < sleeping_.front().wakeGameTime)) {
        std::pop_heap(sleeping_.begin(), sleeping_.end(), WakesLater{});
        Waiting w = sleeping_.back();
        sleeping_.pop_back();
        if (!w.handle) {
            --deadSleeping_;
            continue;
        }
        due_.push_back(w);
    }
    if (due_.empty()) return;
    // Routines suspended earlier in this frame step (started by a frame update, say) go back to
    // sleep untouched.
    std::sort(due_.begin(), due_.end(),
              [](const Waiting& a, const Waiting& b) { return a.serial < b.serial; });
    // The sort has merged both sources, so a sleeper and a next-frame waiter due together resume
    // in start order, whichever kind of wait they used.
    for (size_t i = 0; i < due_.size(); ++i) {
        Routine::Handle h = due_[i].handle;
        if (!h) continue;  // killed by a routine resumed before it
        auto& p = h.promise();
        // A WaitSeconds of 0 begun in this frame's update is already due by the clock, but still
        // has to wait for the next frame.
        if (p.waitFrame >= frameCount_) {
            due_[i].handle = nullptr;
            Suspend(h);
            continue;
        }
        p.running = true;
        {
            CallerScope caller(*this, p.starter, p.function);
            h.resume();
        }
        p.running = false;
        // Emptied before the handle moves on: left here as well as in a waiting list, the same
        // frame could be destroyed twice by a later kill.
        due_[i].handle = nullptr;
        if (h.done() || p.killed)
            Finish(h);
        else
            Suspend(h);
    }
    due_.clear();
}

// ---- the frame step ------------------------------------------------------------------------

void Runtime::AddSystem(Phase phase, System* system) {
    // Kept twice: by phase for stepping, and in one list so that Reset reaches all of them.
    systems_.emplace_back(phase, system);
    phaseSystems_[static_cast<size_t>(phase)].push_back(system);
}

void Runtime::RunSystems(Phase phase) {
    for (System* s : phaseSystems_[static_cast<size_t>(phase)]) s->Step();
}

void Runtime::RunStarts() {
    if (pendingStarts_.empty()) return;
    startBatch_.clear();
    // Starts queued by an OnStart go into the emptied list and run in the next step.
    startBatch_.swap(pendingStarts_);
    for (Behaviour* b : startBatch_) {
        if (!b) continue;
        b->startQueued_ = false;
        if (b->started_ || b->destroyed_) continue;
        if (!b->isActiveAndEnabled()) continue;  // queued again when it is enabled
        // Set before RefreshWalks, which lets only started behaviours into the walks. Joining
        // here, ahead of RunUpdates, gives the behaviour its first OnUpdate in the same step as
        // its OnStart.
        b->started_ = true;
        RefreshWalks(b);
        Invoke(b, "OnStart", [b] { b->OnStart(); });
    }
    startBatch_.clear();
}

void Runtime::RunFixedSteps() {
    // After a long frame (a stall, a debugger) physics does not try to run the whole gap.
    const auto owed =
        static_cast<int64_t>(std::floor((gameNow_ + kTimeSlack) / kFixedStep)) - fixedStepsDone_;
    const auto maxSteps = static_cast<int64_t>(Time::kMaxPhysicsSecondsPerFrame / kFixedStep);
    // Steps over the limit are counted as done without being run: with 30 owed and 10 allowed, 20
    // are skipped and the loop below runs 10.
    if (owed > maxSteps) fixedStepsDone_ += owed - maxSteps;
    while (static_cast<double>(fixedStepsDone_ + 1) * kFixedStep <= gameNow_ + kTimeSlack) {
        ++fixedStepsDone_;
        // Multiplied from the count and not added up step by step, so rounding errors do not pile
        // up over a long run.
        fixedNow_ = static_cast<double>(fixedStepsDone_) * kFixedStep;
        inFixedStep_ = true;
        WalkHook(fixedUpdates_);
        RunSystems(Phase::Physics);
        inFixedStep_ = false;
    }
}

void Runtime::RunUpdates() {
    WalkHook(updates_);
}

// Closes the gaps without changing the order: A, null, C becomes A, C, and C's slot goes from 2 to
// 1.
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
    // Raised before anything runs, because routines compare it with the frame in which their wait
    // began.
    ++frameCount_;
    realFrame_ = realSeconds;
    realNow_ += realSeconds;
    gameFrame_ = realSeconds * static_cast<double>(timeScale_);
    gameNow_ += gameFrame_;

    // Starts come before updates so that OnStart precedes a behaviour's first OnUpdate. Destroys
    // come after the routines and systems, which can therefore still reach objects whose queued
    // destroy falls due in this step.
    RunStarts();
    RunFixedSteps();
    RunUpdates();
    RunRoutines();
    RunSystems(Phase::Tweens);
    RunSystems(Phase::Animations);
    RunDestroys();
    if (!pendingScene_.empty()) {
        std::string name;
        // The name is taken out first, so that a scene asked for by a hook during this load is
        // kept for the next step.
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
    // A name registered again gets the new loader in its old place, so names stay unique.
    for (auto& [n, l] : scenes_)
        if (n == name) {
            l = std::move(loader);
            return;
        }
    scenes_.emplace_back(std::move(name), std::move(loader));
}

bool Runtime::LoadScene(std::string_view name, std::string* error) {
    bool known = std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.first == name; });
    if (!known) {
        if (error) *error = "no scene named \"" + std::string(name) + "\"";
        return false;
    }
    // In a step, true means only that the request was accepted: the load comes after the destroys,
    // a failure then goes to the log, and a later request in the same step replaces this one.
    if (insideStep_) {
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
    // Gathered before the loader adds its own roots, and as handles, because the hooks of one old
    // tree may destroy another.
    std::vector<Ref<SceneObject>> old;
    for (auto& r : roots_)
        if (!r->keepAcrossScenes) old.emplace_back(r.get());
    std::string err;
    // Holds back the new objects' hooks until this function returns; by then the old scene is gone
    // and currentScene_ has the new name.
    BuildScope scope;
    if (!(*loader)(err)) {
        if (error) *error = err;
        return false;  // the loader leaves nothing behind, and the old scene stays
    }
    // The new scene is built; the old one goes before the new one's hooks run.
    for (auto& r : old)
        if (SceneObject* o = r.Get()) DestroyNow(o);
    currentScene_ = name;
    return true;
}

void Runtime::SendApplicationPause(bool paused) {
    // Behaviours attached by these hooks lie past this count and are not told of the pause.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->enabled_ && !b->destroyed_ && b->gameObject().activeInHierarchy())
            Invoke(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
    }
    for (auto& l : pauseListeners_) l(paused);
}

void Runtime::AddPauseListener(std::function<void(bool)> listener) {
    pauseListeners_.push_back(std::move(listener));
}

// Returns the runtime to its starting state. Systems, registered scenes and pause listeners stay
// in place.
void Runtime::Reset() {
    auto destroyAll = [](std::vector<Waiting>& list) {
        for (auto& w : list)
            if (w.handle) w.handle.destroy();
        list.clear();
    };
    // Frames go before the objects, so destructors of a routine's locals run while the scene still
    // exists.
    destroyAll(sleeping_);
    destroyAll(nextFrame_);
    destroyAll(due_);
    deadSleeping_ = 0;
    // Objects go without hooks: a reset is not part of any game's life.
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.swap(roots_);
    for (auto& r : roots) {
        WalkTree(r.get(), [](SceneObject* o) {
            // With this mark SendDestroy sends nothing and RefreshWalks lets the behaviour into no
            // walk while the trees are taken down.
            for (auto& c : o->components())
                if (auto* b = BehaviourIn(c)) b->destroyed_ = true;
        });
    }
    // Emptied before the roots are freed, as the walks' entries refer to behaviours in those
    // trees.
    updates_.Clear();
    fixedUpdates_.Clear();
    roots.clear();
    behaviours_.clear();
    pendingStarts_.clear();
    destroys_.clear();
    buildQueue_.clear();
    pendingScene_.clear();
    currentScene_.clear();
    behavioursDirty_ = false;
    buildDepth_ = 0;
    liveObjects_ = 0;
    liveObjectCap_ = kMaxLiveObjects;
    liveCopyBytes_ = 0;
    copyByteCap_ = kMaxCopyBytes;
    refusedCopyOf_ = nullptr;
    copyRefused_ = false;
    caller_ = {};
    gameNow_ = gameFrame_ = realNow_ = realFrame_ = fixedNow_ = 0;
    inFixedStep_ = false;
    timeScale_ = 1.0f;
    frameCount_ = 0;
    fixedStepsDone_ = 0;
    hooksWalked_ = 0;
    insideStep_ = false;
    for (auto& [ph, s] : systems_) s->Reset();
    WallClock::Reset();
    // The same seed the generator begins with, so a run after a reset draws the numbers of a fresh
    // start.
    Random::Seed(kDefaultSeed);
    Log::ClearCaptured();
    Log::SetSink(nullptr);
    detail::ResetAllClassWide();
}

}  // namespace pw
