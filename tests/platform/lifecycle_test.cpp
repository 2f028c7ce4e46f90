/*
 * Checks the order in which behaviours get their create, enable, start, update, disable and
 * destroy hooks as objects are built, switched, copied and destroyed. Recorders append each hook
 * call to one shared journal, which a test clears first and then compares with the expected
 * sequence. Further behaviours cover routines, the use of an absent reference inside a hook, and
 * what an enable hook sees of its children.
 */
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "support/runtime_fixture.h"

namespace {

// Shared by all recorders and not emptied by the fixture, so each test that reads it clears it
// first.
std::vector<std::string> journal;

// Records its hook calls as "name:hook".
class Recorder : public pw::Behaviour {
    PW_COMPONENT(Recorder)
public:
    std::string label;
    pw::Ref<pw::SceneObject> other;
    // The copy test relies on both members: the label has to reach the copy, and the reference has
    // to be redirected if it points inside the template.
    void Fields(pw::FieldVisitor& v) override {
        v("label", label);
        v("other", other);
    }
    void OnCreate() override { journal.push_back(label + ":create"); }
    void OnEnable() override { journal.push_back(label + ":enable"); }
    void OnStart() override { journal.push_back(label + ":start"); }
    void OnUpdate() override {
        // Updates are left out unless asked for, which is why the expected journals below hold
        // none.
        if (logUpdates) journal.push_back(label + ":update");
        if (spawnOnUpdate && !spawned) {
            spawned = true;
            // Made inactive so that the label is in place before the create hook writes it;
            // activating it then runs create and enable at once.
            auto* o = pw::SceneObject::Create("spawned", nullptr, false);
            o->AddComponent<Recorder>()->label = "spawned";
            o->SetActive(true);
        }
        if (copyOnUpdate) {
            copyOnUpdate = false;
            // Needs the reference to be set; the flag is cleared beforehand, so one request makes
            // one copy.
            pw::CreateCopy(*other.Get());
        }
    }
    void OnDisable() override { journal.push_back(label + ":disable"); }
    void OnDestroy() override { journal.push_back(label + ":destroy"); }
    bool logUpdates = false;
    bool spawnOnUpdate = false;
    bool spawned = false;
    bool copyOnUpdate = false;
};

Recorder* Make(const std::string& label, pw::SceneObject* parent = nullptr, bool active = true) {
    // Created inactive whatever is asked for, since on an active object the create hook could run
    // before the label is set.
    auto* o = pw::SceneObject::Create(label, parent, false);
    auto* r = o->AddComponent<Recorder>();
    r->label = label;
    if (active) o->SetActive(true);
    return r;
}

using Lifecycle = pwtest::RuntimeTest;

TEST_F(Lifecycle, SceneBuildRunsEveryCreateBeforeAnyStart) {
    journal.clear();
    {
        // Holds back the hooks of everything built inside until the scope closes, so the labels
        // can be set on objects that are already active.
        pw::Runtime::BuildScope scene;
        for (std::string n : {"a", "b"}) {
            auto* o = pw::SceneObject::Create(n);
            o->AddComponent<Recorder>()->label = n;
        }
        auto* off = pw::SceneObject::Create("off", nullptr, false);
        off->AddComponent<Recorder>()->label = "off";
        auto* dis = pw::SceneObject::Create("dis");
        auto* d = dis->AddComponent<Recorder>();
        d->label = "dis";
        // A disabled behaviour on an active object still gets its create hook, but neither enable
        // nor start; one on an inactive object gets none of them.
        d->SetEnabled(false);
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable", "dis:create"}));
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start"}));
}

TEST_F(Lifecycle, ActivationAndReactivation) {
    journal.clear();
    Recorder* r = Make("x", nullptr, false);
    EXPECT_TRUE(journal.empty());
    r->gameObject().SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"x:create", "x:enable"}));
    Frame();
    r->gameObject().SetActive(false);
    r->gameObject().SetActive(true);
    Frame();
    // Create and start happen once; switching the object off and on repeats only disable and
    // enable.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"x:create", "x:enable", "x:start", "x:disable", "x:enable"}));
}

TEST_F(Lifecycle, ParentActivationReachesChildren) {
    journal.clear();
    auto* parent = pw::SceneObject::Create("p", nullptr, false);
    // The child is switched on itself, but its inactive parent keeps its hooks from running.
    Make("child", parent);
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"child:create", "child:enable"}));
    parent->SetActive(false);
    EXPECT_EQ(journal.back(), "child:disable");
}

TEST_F(Lifecycle, ObjectMadeDuringUpdateWalkJoinsAfterIt) {
    journal.clear();
    Recorder* r = Make("maker");
    r->spawnOnUpdate = true;
    Frame();  // maker starts and updates; the spawned object is created and enabled, not updated
    EXPECT_EQ(journal, (std::vector<std::string>{"maker:create", "maker:enable", "maker:start",
                                                 "spawned:create", "spawned:enable"}));
    journal.clear();
    Frame();
    // The object made during the last walk gets its start hook only now, one frame after its
    // create and enable.
    EXPECT_EQ(journal, (std::vector<std::string>{"spawned:start"}));
}

TEST_F(Lifecycle, CreateCopyInsideUpdateRedirectsInnerReferences) {
    journal.clear();
    // Kept inactive so that its recorders run no hooks while the labels and references are still
    // being filled in.
    auto* tmpl = pw::SceneObject::Create("tmpl", nullptr, false);
    auto* inner = pw::SceneObject::Create("inner", tmpl);
    auto* tr = tmpl->AddComponent<Recorder>();
    tr->label = "copy";
    tr->other = inner;
    // Lies outside the template's tree, so a copy has to go on pointing at this same object.
    auto* outside = pw::SceneObject::Create("outside");
    auto* ir = inner->AddComponent<Recorder>();
    ir->label = "innercopy";
    ir->other = outside;

    Recorder* maker = Make("maker");
    maker->other = tmpl;
    Frame();
    tmpl->SetActive(true);  // templates copy their own active flag
    tmpl->SetActive(false);
    journal.clear();
    // Copy of an inactive template is inactive: no hooks.
    maker->copyOnUpdate = true;
    Frame();
    EXPECT_TRUE(journal.empty());
    auto& roots = pw::Runtime::Get().Roots();
    // The copy has no parent and was made last, so it is the last root.
    pw::SceneObject* copy = roots.back().get();
    ASSERT_EQ(copy->name, "tmpl");
    ASSERT_NE(copy, tmpl);
    auto* cr = copy->GetComponent<Recorder>();
    EXPECT_EQ(cr->label, "copy");
    EXPECT_EQ(cr->other.Get(), copy->FindChild("inner"));  // redirected into the copy
    EXPECT_EQ(copy->FindChild("inner")->GetComponent<Recorder>()->other.Get(), outside);  // kept outside
    copy->SetActive(true);
    // The parent's hooks come first, then those of its child.
    EXPECT_EQ(journal, (std::vector<std::string>{"copy:create", "copy:enable", "innercopy:create",
                                                 "innercopy:enable"}));
}

TEST_F(Lifecycle, DestroyWithDelayThenHandlesReadAbsent) {
    journal.clear();
    Recorder* r = Make("d");
    pw::Ref<Recorder> handle(r);
    pw::Ref<pw::SceneObject> obj(&r->gameObject());
    Frame();
    pw::Destroy(&r->gameObject(), 0.5f);
    Frames(29);  // 0.483 s
    EXPECT_TRUE(handle);
    Frame();  // 0.5 s: destroyed at the end of this step
    EXPECT_FALSE(handle);
    EXPECT_FALSE(obj);
    EXPECT_EQ(journal.back(), "d:destroy");
    // Destroying an enabled behaviour runs its disable hook before its destroy hook.
    EXPECT_EQ(journal[journal.size() - 2], "d:disable");
}

class Timer : public pw::Behaviour {
    PW_COMPONENT(Timer)
public:
    int ticks = 0;
    // Each run waits one second, counts, and starts the next run, so the chain lasts only as long
    // as a new routine can be started and woken.
    pw::Routine Tick() {
        co_await pw::WaitSeconds{1.0f};
        ++ticks;
        StartRoutine(Tick());
    }
    void OnStart() override { StartRoutine(Tick()); }
};

TEST_F(Lifecycle, RoutineStopsWithItsObjectNotWithItsBehaviour) {
    auto* o = pw::SceneObject::Create("t", nullptr, false);
    auto* t = o->AddComponent<Timer>();
    o->SetActive(true);
    Frame();
    // Slightly more than two seconds, so that the second wake falls safely inside the span.
    RunGameSeconds(2.01);
    EXPECT_EQ(t->ticks, 2);
    t->SetEnabled(false);  // a disabled behaviour's routines go on
    RunGameSeconds(1.0);
    EXPECT_EQ(t->ticks, 3);
    t->SetEnabled(true);
    o->SetActive(false);  // an inactive object's do not, and do not come back
    RunGameSeconds(3.0);
    o->SetActive(true);
    RunGameSeconds(3.0);
    // Deactivation ended the chain, and since the start hook does not run a second time nothing
    // begins a new one.
    EXPECT_EQ(t->ticks, 3);
}

class Broken : public pw::Behaviour {
    PW_COMPONENT(Broken)
public:
    pw::Ref<pw::SceneObject> missing;
    int before = 0, after = 0;
    void Fields(pw::FieldVisitor& v) override { v("missing", missing); }
    void OnUpdate() override {
        ++before;
        // The reference is never set, so using it ends this call here: over three frames the
        // counter before it reaches 3 and the one after it stays at 0.
        missing->SetActive(false);
        ++after;
    }
};

TEST_F(Lifecycle, AbsentHandleEndsOnlyThatHookCall) {
    auto* o = pw::SceneObject::Create("b", nullptr, false);
    auto* b = o->AddComponent<Broken>();
    // Gives the handle the name that the log message below reports.
    b->missing.SetFieldName("missing");
    o->SetActive(true);
    Frames(3);
    EXPECT_EQ(b->before, 3);  // the start frame updates too
    EXPECT_EQ(b->after, 0);
    ASSERT_FALSE(pw::Log::Captured().empty());
    EXPECT_EQ(pw::Log::Captured().front(),
              "Broken on 'b': OnUpdate used the absent reference missing; the rest of that call was skipped");
}

}  // namespace

namespace {
TEST_F(Lifecycle, ObjectDestroyedInsideABuildIsSkippedAtItsEnd) {
    journal.clear();
    {
        pw::Runtime::BuildScope scope;
        auto* gone = pw::SceneObject::Create("gone");
        gone->AddComponent<Recorder>()->label = "gone";
        auto* kept = pw::SceneObject::Create("kept");
        kept->AddComponent<Recorder>()->label = "kept";
        // Destroyed before its held-back hooks were due, so it gets no create or enable, and no
        // disable or destroy either.
        pw::Runtime::Get().DestroyImmediate(gone);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"kept:create", "kept:enable"}));
}
}  // namespace

namespace {
class ChildWatcher : public pw::Behaviour {
    PW_COMPONENT(ChildWatcher)
public:
    bool childActiveAtEnable = false;
    // Reads the first child without a check, so the object must have one before it is enabled.
    void OnEnable() override { childActiveAtEnable = gameObject().children().front()->activeInHierarchy(); }
};

TEST_F(Lifecycle, EnableHookSeesItsChildrenAlreadyActive) {
    auto* parent = pw::SceneObject::Create("p", nullptr, false);
    pw::SceneObject::Create("child", parent);
    auto* w = parent->AddComponent<ChildWatcher>();
    // Activation has to mark the whole tree active before it runs the parent's enable hook.
    parent->SetActive(true);
    EXPECT_TRUE(w->childActiveAtEnable);
}
}  // namespace
