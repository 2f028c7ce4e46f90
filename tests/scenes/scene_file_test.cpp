/*
 * Exercises the scene reader, writer and checker against a live runtime. Tests feed in JSON text
 * or files and judge the outcome by the objects that then exist, by a text snapshot of them, or by
 * the exact error string. Probe appends its hook calls to one shared journal, so both the order
 * and the absence of hooks can be asserted. The fixture registers the test components and empties
 * the journal before a test runs. Tests that compare two loads reset the runtime in between, so
 * the second result can come from the written text alone.
 */
#include "scenes/scene_file.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/services/ui.h"
#include "support/runtime_fixture.h"

namespace {

// Hook calls in the order they ran, as "object:hook". It is global because the runtime creates the
// Probes; tests that look at a single later step clear it again first.
std::vector<std::string> journal;

// The values have a gap, so "mood": 2 gives Busy only when the number is taken as the enumerator's
// value; as a position in the list it would be out of range.
enum class Mood { Calm = 0, Busy = 2 };

// Element type of Probe::Stats. It is visited through its own Fields, which is where message paths
// such as Stats[1].level come from. The reference inside it makes resolving and copying reach into
// a struct within a list.
struct Stat {
    int32_t level = 0;
    float price = 0;
    pw::Ref<pw::SceneObject> where;
    void Fields(pw::FieldVisitor& v) {
        v("level", level);
        v("price", price);
        v("where", where);
    }
};

// A behaviour with a field of every kind a scene file carries.
class Probe : public pw::Behaviour {
    PW_COMPONENT(Probe)
public:
    int32_t Count = 0;
    float Speed = 0;
    bool Flag = false;
    std::string Label;
    pw::Vector2 Size;
    pw::Vector3 Offset;
    pw::Color Tint;
    pw::Quaternion Turn;
    Mood mood = Mood::Calm;
    pw::Ref<pw::SceneObject> Target;
    // Scene text can give a component reference as a plain path, which takes the first Probe on
    // that object, or as an object with "component" and "index" to reach a later one.
    pw::Ref<Probe> Partner;
    pw::Ref<pw::Transform> Anchor;
    std::vector<pw::Ref<pw::SceneObject>> Items;
    std::vector<Stat> Stats;
    std::vector<int32_t> Numbers;

    // The strings are the JSON keys. The "no such field" message lists them in the order of these
    // calls, so adding, renaming or moving a field also changes the text expected in
    // EachFaultGetsItsOwnMessageAndLoadsNothing.
    void Fields(pw::FieldVisitor& v) override {
        v("Count", Count);
        v("Speed", Speed);
        v("Flag", Flag);
        v("Label", Label);
        v("Size", Size);
        v("Offset", Offset);
        v("Tint", Tint);
        v("Turn", Turn);
        v("mood", mood);
        v("Target", Target);
        v("Partner", Partner);
        v("Anchor", Anchor);
        v("Items", Items);
        v("Stats", Stats);
        v("Numbers", Numbers);
    }

    // Stays -1 when the creation hook has not run or found no partner. It is left out of Fields,
    // so it is neither read, written nor shown in a snapshot.
    int partnerCountAtCreate = -1;
    // Reads the partner from inside the hook: a correct count here proves that the reference was
    // resolved and the partner's own fields were filled in before any creation hook ran.
    void OnCreate() override {
        journal.push_back(name() + ":create");
        if (Partner) partnerCountAtCreate = Partner->Count;
    }
    void OnEnable() override { journal.push_back(name() + ":enable"); }
    void OnStart() override { journal.push_back(name() + ":start"); }
};

// A component that is not a behaviour (it cannot be switched off).
class Plain : public pw::Component {
    // Scene text has to say "Test.Plain", not the class name, so this type also covers names that
    // differ from the C++ identifier.
    PW_COMPONENT_NAMED(Plain, "Test.Plain")
public:
    int32_t value = 0;
    void Fields(pw::FieldVisitor& v) override { v("value", value); }
};

// Never registered.
class Unlisted : public pw::Behaviour {
    PW_COMPONENT(Unlisted)
};

// Every object, component and field value of the running game as text, written without the
// scene writer so that it can judge the writer.
std::string ValueText(const pw::FieldValue& v) {
    // One overload for each alternative the variant can hold. Lists and maps call ValueText again
    // for their elements, so nested values print in full: the numbers 1 and 2 in a list give
    // "[1;2;]".
    struct Visit {
        std::string operator()(std::monostate) const { return "-"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return pw::FloatText(f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        // The quotes keep the text 5 apart from the number 5, and make an empty string visible.
        std::string operator()(const std::string& s) const { return "'" + s + "'"; }
        std::string operator()(pw::Vector2 a) const { return pw::FloatText(a.x) + "," + pw::FloatText(a.y); }
        std::string operator()(pw::Vector3 a) const {
            return pw::FloatText(a.x) + "," + pw::FloatText(a.y) + "," + pw::FloatText(a.z);
        }
        std::string operator()(pw::Quaternion q) const {
            return pw::FloatText(q.x) + "," + pw::FloatText(q.y) + "," + pw::FloatText(q.z) + "," +
                   pw::FloatText(q.w);
        }
        std::string operator()(pw::Color c) const {
            return pw::FloatText(c.r) + "," + pw::FloatText(c.g) + "," + pw::FloatText(c.b) + "," +
                   pw::FloatText(c.a);
        }
        std::string operator()(const pw::FieldValue::RefValue& r) const {
            return r.isNull ? "null" : "->" + r.path;
        }
        std::string operator()(const pw::FieldValue::List& l) const {
            std::string s = "[";
            for (auto& e : l) s += ValueText(e) + ";";
            return s + "]";
        }
        std::string operator()(const pw::FieldValue::Map& m) const {
            std::string s = "{";
            for (auto& [k, e] : m) s += k + "=" + ValueText(e) + ";";
            return s + "}";
        }
    };
    return std::visit(Visit{}, v.value);
}

// Gives four decimals as a whole number, so 0.70710678 becomes "7071". Differences in the last
// digits of a float then do not make two snapshots unequal, and a tiny negative prints as "0"
// because lround returns an integer.
std::string Rounded(float f) {
    return std::to_string(std::lround(f * 10000.0f));
}

// Appends a line for the object, one for each component besides the transform, and then its
// children, depth first. The order of components and siblings is thus part of what gets compared.
void SnapObject(pw::SceneObject& o, std::string& out) {
    pw::Transform& t = o.transform();
    pw::Quaternion q = t.localRotation();
    // Settles on the form with w not negative, so that two loads arriving at opposite signs print
    // alike: (0, -0.7071, 0, -0.7071) comes out as 0,7071,0,7071.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};  // the same rotation
    out += o.Path() + " tag=" + o.tag + " active=" + (o.activeSelf() ? "1" : "0") +
           " pos=" + ValueText(pw::FieldValue{t.localPosition()}) +
           " scale=" + ValueText(pw::FieldValue{t.localScale()}) + " rot=" + Rounded(q.x) + "," +
           Rounded(q.y) + "," + Rounded(q.z) + "," + Rounded(q.w) + "\n";
    for (auto& c : o.components()) {
        // The transform is already on the object's own line.
        if (dynamic_cast<pw::Transform*>(c.get())) continue;
        auto* b = dynamic_cast<pw::Behaviour*>(c.get());
        pw::Component* raw = c.get();
        // Collects the component's fields through the same Fields method that loading uses. The
        // second callback decides how a reference is spelt. It uses Describe instead of a scene
        // path, so comparing two loads relies on Describe giving the same text for the same object
        // in both.
        pw::FieldValue fields = pw::WriteFields([raw](pw::FieldVisitor& v) { raw->Fields(v); },
                                                [](pw::Object* x) {
                                                    pw::FieldValue::RefValue rv;
                                                    rv.path = x->Describe();
                                                    return rv;
                                                });
        // A component that is not a behaviour has no enabled flag and prints as "on".
        out += "  " + std::string(c->TypeName()) + (b && !b->enabled() ? " off " : " on ") +
               ValueText(fields) + "\n";
    }
    for (auto& ch : o.children()) SnapObject(*ch, out);
}

// The roots include the inactive holder of the templates, so templates are compared along with the
// playing objects.
std::string Snapshot() {
    std::string out;
    for (auto& r : pw::Runtime::Get().Roots()) SnapObject(*r, out);
    return out;
}

// Gives a test registered components, an empty journal and, when it asks for one, a folder of its
// own on disk that is removed afterwards.
class SceneFiles : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        pw::ComponentRegistry::Register<Probe>();
        pw::ComponentRegistry::Register<Plain>();
        // The journal outlives a single test, so entries from an earlier one would otherwise show
        // up in the next.
        journal.clear();
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        if (!dir_.empty()) {
            // With an error code, remove_all reports a failure instead of throwing, so a folder
            // that cannot be deleted does not disturb the teardown.
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    // A fresh folder for files of this test.
    std::string Dir() {
        // The folder is made on first use, and an empty dir_ tells TearDown that there is nothing
        // to remove. Process id plus test name keep test processes that run side by side out of
        // each other's files.
        if (dir_.empty()) {
            dir_ = (std::filesystem::temp_directory_path() /
                    ("pumpworks-scenes-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                       .string();
            std::filesystem::create_directories(dir_);
        }
        return dir_;
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        std::string path = Dir() + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned. Binary mode writes the text byte for
        // byte.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A failed ASSERT_TRUE returns from Load, not from the test that called it, and it needs a
    // function returning void, which is why the loaded objects are fetched separately through Top.
    static void Load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(scenes::LoadSceneText(text, "test.json", error)) << error;
    }
    // Returns the first root of that name, or null. It looks at roots alone, not at children, and
    // unlike SceneObject::Find it also sees the holder of the templates.
    static pw::SceneObject* Top(const std::string& name) {
        for (auto& r : pw::Runtime::Get().Roots())
            if (r->name == name) return r.get();
        return nullptr;
    }

private:
    std::string dir_;
};

// Forward references, component references by index, template references, every field kind.
const char* kRich = R"({
  // hand-written files may carry notes
  "scene": "rich",
  "objects": [
    { "name": "Stand", "tag": "Player",
      "transform": { "position": [1, 2.5, -3], "rotation": [0, 90, 30], "scale": [2, 2, 2] },
      "components": [
        { "type": "Probe", "fields": {
            "Count": -7, "Speed": 0.1, "Flag": true, "Label": "stand \"one\"", "Size": [0.5, 1],
            "Offset": [1, 2, 3], "Tint": [1, 0.5, 0.25, 0.75], "Turn": [0, 0.7071068, 0, 0.7071068], "mood": 2,
            "Target": "Stand/Slot_1/Bolt",
            "Partner": {"object": "Later", "component": "Probe", "index": 1},
            "Anchor": "Later",
            "Items": ["Later", null, "#templates/Zombie/Head"],
            "Stats": [ {"level": 3, "price": 12.5, "where": "Later"}, {"level": 4} ],
            "Numbers": [2147483647, -2147483648, 0] } },
        { "type": "Test.Plain", "fields": {"value": 9} } ],
      "children": [
        { "name": "Slot_1", "active": false, "children": [ {"name": "Bolt"} ] } ] },
    { "name": "Later",
      "components": [
        { "type": "Probe", "enabled": false, "fields": {"Count": 1} },
        { "type": "Probe", "fields": {"Count": 2, "Partner": "Stand"} } ] }
  ],
  "templates": [
    { "name": "Zombie", "components": [ {"type": "Probe", "fields": {"Target": "#templates/Zombie/Head"}} ],
      "children": [ {"name": "Head"} ] }
  ]
})";

// Stand refers to its own grandchild, to Later and to a template, all of which come further down
// in the text, so references can be resolved only once the objects they name are known.
TEST_F(SceneFiles, ReadsEveryKindOfFieldAndResolvesPathsForwardToo) {
    Load(kRich);
    pw::SceneObject* stand = Top("Stand");
    pw::SceneObject* later = Top("Later");
    ASSERT_TRUE(stand && later);
    EXPECT_EQ(stand->tag, "Player");
    EXPECT_EQ(stand->transform().localPosition(), (pw::Vector3{1, 2.5f, -3}));
    EXPECT_NEAR(stand->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FALSE(stand->FindChild("Slot_1")->activeSelf());

    auto* p = stand->GetComponent<Probe>();
    EXPECT_EQ(p->Count, -7);
    // Compared exactly: the decimal 0.1 must become the very float that the literal 0.1f denotes.
    EXPECT_EQ(p->Speed, 0.1f);
    EXPECT_TRUE(p->Flag);
    EXPECT_EQ(p->Label, "stand \"one\"");
    EXPECT_EQ(p->Size, (pw::Vector2{0.5f, 1}));
    EXPECT_EQ(p->Tint, (pw::Color{1, 0.5f, 0.25f, 0.75f}));
    EXPECT_EQ(p->mood, Mood::Busy);
    EXPECT_EQ(p->Target.Get(), stand->FindChild("Slot_1/Bolt"));  // an inactive object is still a target
    // The reference's index counts Probes alone, from zero, so index 1 is the second Probe. This
    // list also holds the transform at [0], which puts that Probe at [2].
    auto* secondProbe = dynamic_cast<Probe*>(later->components()[2].get());
    EXPECT_EQ(p->Partner.Get(), secondProbe);         // forward, and the second of its type
    EXPECT_EQ(p->Anchor.Get(), &later->transform());  // a plain path in a transform field
    ASSERT_EQ(p->Items.size(), 3u);
    EXPECT_EQ(p->Items[0].Get(), later);
    // A null entry keeps its place in the list; dropping it would shift the template reference
    // that follows.
    EXPECT_FALSE(p->Items[1]);
    pw::SceneObject* holder = Top(scenes::kTemplatesRoot);
    ASSERT_NE(holder, nullptr);
    // "#templates" in a path stands for the holder object, and the rest is looked up below it.
    EXPECT_EQ(p->Items[2].Get(), holder->FindChild("Zombie/Head"));
    ASSERT_EQ(p->Stats.size(), 2u);
    EXPECT_EQ(p->Stats[0].price, 12.5f);
    EXPECT_EQ(p->Stats[0].where.Get(), later);
    EXPECT_EQ(p->Stats[1].level, 4);
    // The minimum is written as a subtraction because 2147483648 does not fit in an int, so
    // -2147483648 would have a wider type.
    EXPECT_THAT(p->Numbers, ::testing::ElementsAre(2147483647, -2147483647 - 1, 0));
    EXPECT_EQ(stand->GetComponent<Plain>()->value, 9);
    // GetComponent returns a switched-off component as well, here the first of the two Probes.
    EXPECT_FALSE(later->GetComponent<Probe>()->enabled());
    EXPECT_EQ(secondProbe->Partner.Get(), stand->GetComponent<Probe>());  // the first Probe there
}

TEST_F(SceneFiles, ReadWriteReadGivesTheSameObjectsAndValues) {
    Load(kRich);
    // Taken before the reset, since it describes the objects that the reset removes.
    const std::string first = Snapshot();
    std::string text, error;
    ASSERT_TRUE(scenes::WriteSceneText("rich", text, error)) << error;
    // Widened to double, this float would print as 0.10000000149011612. The comma in the expected
    // text rules out such extra digits.
    EXPECT_THAT(text, ::testing::HasSubstr("\"Speed\": 0.1,"));  // floats in their short form
    // Later has two Probes and the second is meant, so the written reference has to carry the
    // index to find the same one again.
    EXPECT_THAT(text,
                ::testing::HasSubstr(R"("Partner": {"object": "Later", "component": "Probe", "index": 1})"));

    pw::Runtime::Get().Reset();
    Load(text);
    EXPECT_EQ(Snapshot(), first);
    std::string again;
    ASSERT_TRUE(scenes::WriteSceneText("rich", again, error)) << error;
    // Writing what was read from the written text changes nothing, so repeated loading and saving
    // of this scene does not drift.
    EXPECT_EQ(again, text);
}

TEST_F(SceneFiles, SavedFileLoadsBackAndChecksClean) {
    Load(kRich);
    const std::string first = Snapshot();
    const std::string path = Dir() + "/rich.json";
    std::string error;
    ASSERT_TRUE(scenes::SaveSceneFile(path, "rich", error)) << error;
    // The checker reports a fault as a message, so nullopt means that it found none. It runs while
    // the scene is still loaded, before the reset.
    EXPECT_EQ(scenes::CheckSceneFile(path), std::nullopt);
    pw::Runtime::Get().Reset();
    ASSERT_TRUE(scenes::LoadSceneFile(path, error)) << error;
    EXPECT_EQ(Snapshot(), first);
}

TEST_F(SceneFiles, EveryCreationHookRunsAfterTheWholeSceneIsBuiltAndBeforeAnyStart) {
    Load(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "fields": {"Partner": "B"}}]},
      {"name": "Off", "active": false, "components": [{"type": "Probe"}]},
      {"name": "B", "components": [{"type": "Probe", "fields": {"Count": 5}}, {"type": "Probe", "enabled": false}]}
    ]})");
    // A's creation hook already saw B's fields, though B comes later in the file.
    EXPECT_EQ(Top("A")->GetComponent<Probe>()->partnerCountAtCreate, 5);
    // Off is missing because its object is inactive. The last entry is B's second Probe: being
    // disabled, it gets its creation hook but no enable.
    EXPECT_THAT(journal, ::testing::ElementsAre("A:create", "A:enable", "B:create", "B:enable", "B:create"));
    // Start hooks wait for the first frame. Two of the four Probes get one; the disabled Probe and
    // the one on the inactive object do not.
    Frame();
    EXPECT_THAT(journal, ::testing::ElementsAre("A:create", "A:enable", "B:create", "B:enable", "B:create",
                                                "A:start", "B:start"));
}

TEST_F(SceneFiles, TemplatesAreInactiveAndCopiesPointIntoThemselves) {
    Load(R"({"objects": [
      {"name": "Spawner", "components": [{"type": "Probe", "fields": {"Target": "#templates/Zombie", "Items": ["#templates/Ghost"]}}]}
    ], "templates": [
      {"name": "Zombie", "components": [{"type": "Probe", "fields": {
          "Target": "#templates/Zombie/Head",
          "Partner": {"object": "#templates/Zombie/Head", "component": "Probe"},
          "Anchor": "#templates/Zombie",
          "Items": ["#templates/Zombie/Head", "Spawner"],
          "Stats": [{"where": "#templates/Zombie/Head"}]}}],
        "children": [{"name": "Head", "components": [{"type": "Probe", "fields": {"Count": 3}}]}]},
      {"name": "Ghost", "active": false, "components": [{"type": "Probe"}]}
    ]})");
    EXPECT_THAT(journal,
                ::testing::ElementsAre("Spawner:create", "Spawner:enable"));  // no template ran a hook
    pw::SceneObject* holder = Top(scenes::kTemplatesRoot);
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->activeSelf());
    auto* spawner = Top("Spawner")->GetComponent<Probe>();
    const pw::SceneObject* zombie = spawner->Target.Get();
    ASSERT_NE(zombie, nullptr);
    // Zombie's own flag is on; it is the inactive holder above it that keeps it out of play. This
    // is why a copy without that parent comes alive at once.
    EXPECT_FALSE(zombie->activeInHierarchy());
    EXPECT_EQ(pw::SceneObject::Find("Zombie"), nullptr);  // templates are not in the playing scene

    journal.clear();
    // The copy gets no parent, so its own active flag now decides, and the hooks run before
    // CreateCopy returns.
    pw::SceneObject* copy = pw::CreateCopy(*zombie, pw::Vector3{4, 0, 0}, pw::Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());  // it takes the template's own flag
    // The parent finishes both hooks before its child begins. No start appears because no frame
    // has run yet.
    EXPECT_THAT(journal,
                ::testing::ElementsAre("Zombie:create", "Zombie:enable", "Head:create", "Head:enable"));
    auto* cp = copy->GetComponent<Probe>();
    pw::SceneObject* head = copy->FindChild("Head");
    ASSERT_NE(head, nullptr);
    // References to something inside the copied tree must move to the matching part of the copy.
    // The checks from here on cover that for an object, a component, a transform, a list item and
    // a struct field inside a list, since missing any one would leave the copy steering its
    // template.
    EXPECT_EQ(cp->Target.Get(), head);
    EXPECT_EQ(cp->Partner.Get(), head->GetComponent<Probe>());
    EXPECT_EQ(cp->Partner->Count, 3);
    EXPECT_EQ(cp->Anchor.Get(), &copy->transform());
    ASSERT_EQ(cp->Items.size(), 2u);
    EXPECT_EQ(cp->Items[0].Get(), head);
    EXPECT_EQ(cp->Items[1].Get(), Top("Spawner"));  // outside the copied tree: unchanged
    EXPECT_EQ(cp->Stats[0].where.Get(), head);
    EXPECT_EQ(zombie->GetComponent<Probe>()->Target.Get(),
              zombie->FindChild("Head"));  // the template keeps its own

    journal.clear();
    // Items[0] is Ghost, whose own flag is off. Its copy therefore stays inactive without any
    // hook, and creation and enabling both wait for SetActive.
    pw::SceneObject* ghost = pw::CreateCopy(*spawner->Items[0].Get());
    EXPECT_FALSE(ghost->activeSelf());  // the caller activates it, as the game does
    EXPECT_TRUE(journal.empty());
    ghost->SetActive(true);
    EXPECT_THAT(journal, ::testing::ElementsAre("Ghost:create", "Ghost:enable"));
}

TEST_F(SceneFiles, EngineComponentsLoadByNameAndWriteBackTheSame) {
    // Adds the engine's components to the test types from SetUp, so Names() below lists both
    // groups.
    pw::ComponentRegistry::RegisterEngineComponents();
    std::string text = R"({"objects": [
      {"name": "Canvas", "components": [
        {"type": "Canvas", "fields": {"sortingOrder": 2}},
        {"type": "TextLabel", "fields": {"text": "120", "color": [1, 0.8, 0, 1]}},
        {"type": "Button", "fields": {"onClick": [{"target": "Canvas", "component": "Probe", "method": "Tap"}]}},
        {"type": "Probe"}]})";
    // Puts each registered type on an object of its own without fields, so a newly registered
    // component is covered with no change here. Canvas is already in the list, hence the leading
    // comma. Names() must not include the transform, which the reader refuses as a component.
    for (auto& name : pw::ComponentRegistry::Names())
        text += R"(, {"name": "with )" + name + R"(", "components": [{"type": ")" + name + R"("}]})";
    text += "]}";
    Load(text);
    auto* button = Top("Canvas")->GetComponent<pw::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.size(), 1u);
    // The target inside a button's click entry is resolved like any other object reference, here
    // to the object that the button itself sits on.
    EXPECT_EQ(button->onClick[0].target.Get(), Top("Canvas"));
    EXPECT_EQ(Top("Canvas")->GetComponent<pw::TextLabel>()->text, "120");

    std::string first, second, error;
    ASSERT_TRUE(scenes::WriteSceneText("ui", first, error)) << error;
    const std::string snapshot = Snapshot();
    pw::Runtime::Get().Reset();
    Load(first);
    EXPECT_EQ(Snapshot(), snapshot);
    ASSERT_TRUE(scenes::WriteSceneText("ui", second, error)) << error;
    EXPECT_EQ(second, first);
}

// Names matter only when a path has to pick one object. Nothing refers to a Cell here, so both
// reading and writing succeed; a reference to one makes either side refuse.
TEST_F(SceneFiles, DuplicateSiblingNamesAreFineUntilAReferenceUsesThem) {
    Load(R"({"objects": [{"name": "Row", "children": [{"name": "Cell"}, {"name": "Cell"}]}]})");
    EXPECT_EQ(Top("Row")->children().size(), 2u);
    std::string text, error;
    EXPECT_TRUE(scenes::WriteSceneText("row", text, error)) << error;
}

// One scene with a slot for the fault, so that each case also has a healthy object (with hooks)
// before the fault that must not be built.
std::string WithFields(const std::string& fields) {
    // The argument is the inside of the "fields" braces of the Probe on Stand/Slot_1. The rest
    // serves as targets for references: First has exactly one Probe, Stand has none, the two Twins
    // make a path ambiguous, and Zombie is the one template.
    return R"({"scene": "broken", "objects": [
  {"name": "First", "components": [{"type": "Probe"}]},
  {"name": "Stand", "children": [
    {"name": "Slot_1", "components": [{"type": "Probe", "fields": {)" +
           fields + R"(}}, {"type": "Test.Plain"}]},
    {"name": "Twin"}, {"name": "Twin"}]}
], "templates": [{"name": "Zombie"}]})";
}

struct BrokenCase {
    const char* title;
    std::string text;
    std::string message;  // the whole message
};

TEST_F(SceneFiles, EachFaultGetsItsOwnMessageAndLoadsNothing) {
    // Names the place where WithFields inserts its text, so the two have to change together.
    const std::string at = "broken.json: object \"Stand/Slot_1\", component Probe, field ";
    // In the nesting case, 1558 bytes is the length of the full path before shortening: 49
    // characters through "Items", then "[0]" 503 times. Items is itself the ninth open level, and
    // 503 more make the 512 allowed. In the bad JSON case, lines and columns count from one: four
    // spaces and 13 characters come before the brace at column 18. The value -2147483649 is one
    // below the smallest 32-bit number.
    const std::vector<BrokenCase> cases = {
        {"wrong type", WithFields(R"("Count": "five")"),
         at + "Count: expected a whole number, found text \"five\""},
        {"fraction for a whole number", WithFields(R"("Count": 2.5)"),
         at + "Count: expected a whole number, found a number 2.5"},
        {"text for a number", WithFields(R"("Speed": "fast")"),
         at + "Speed: expected a number, found text \"fast\""},
        {"out of range", WithFields(R"("Count": 5000000000)"),
         at + "Count: expected a whole number from -2147483648 to 2147483647 (32 bits), found the whole "
              "number 5000000000"},
        {"below range", WithFields(R"("Numbers": [1, -2147483649])"),
         at + "Numbers[1]: expected a whole number from -2147483648 to 2147483647 (32 bits), found the whole "
              "number -2147483649"},
        {"short vector", WithFields(R"("Offset": [1, 2])"),
         at + "Offset: expected a list of 3 numbers [x, y, z], found a list of 2 items"},
        {"colour with text", WithFields(R"("Tint": [1, 1, "red", 1])"),
         at + "Tint: expected a colour of 4 numbers [r, g, b, a], found a list whose item [2] is text "
              "\"red\""},
        {"struct list element", WithFields(R"("Stats": [{"level": 1}, {"level": true}])"),
         at + "Stats[1].level: expected a whole number, found true"},
        {"unknown field", WithFields(R"("Cuont": 1)"),
         at + "Cuont: no such field (the fields here are: Count, Speed, Flag, Label, Size, Offset, Tint, "
              "Turn, mood, "
              "Target, Partner, Anchor, Items, Stats, Numbers)"},
        {"unknown field in a struct", WithFields(R"("Stats": [{"lvl": 1}])"),
         at + "Stats[0].lvl: no such field (the fields here are: level, price, where)"},
        {"dangling reference", WithFields(R"("Target": "Stand/Slot_9")"),
         at + "Target: the reference \"Stand/Slot_9\" names nothing: object \"Stand\" has no child named "
              "\"Slot_9\""},
        {"dangling top-level reference", WithFields(R"("Items": ["Nowhere"])"),
         at + "Items[0]: the reference \"Nowhere\" names nothing: the top level has no object named "
              "\"Nowhere\""},
        {"dangling template", WithFields(R"("Target": "#templates/Skeleton")"),
         at + "Target: the reference \"#templates/Skeleton\" names nothing: there is no template named "
              "\"Skeleton\""},
        {"ambiguous reference", WithFields(R"("Target": "Stand/Twin")"),
         at + "Target: the reference \"Stand/Twin\" is ambiguous: object \"Stand\" has 2 children named "
              "\"Twin\" "
              "(give them different names)"},
        {"missing component", WithFields(R"("Partner": {"object": "Stand", "component": "Probe"})"),
         at + "Partner: the reference {\"object\":\"Stand\",\"component\":\"Probe\"} names nothing: object "
              "\"Stand\" "
              "has no component Probe"},
        {"component index past the end",
         WithFields(R"("Partner": {"object": "First", "component": "Probe", "index": 1})"),
         at + "Partner: the reference {\"object\":\"First\",\"component\":\"Probe\",\"index\":1} names "
              "nothing: object "
              "\"First\" has 1 component Probe, so there is no index 1"},
        {"component of the wrong type",
         WithFields(R"("Partner": {"object": "Stand/Slot_1", "component": "Test.Plain"})"),
         at + "Partner: expected a reference to Probe, found the component Test.Plain on object "
              "\"Stand/Slot_1\""},
        {"plain path without that type", WithFields(R"("Partner": "Stand")"),
         at + "Partner: the reference \"Stand\" names object \"Stand\", which has no Probe"},
        {"component where an object is wanted",
         WithFields(R"("Target": {"object": "First", "component": "Probe"})"),
         at + "Target: expected a reference to SceneObject, found the component Probe on object \"First\""},
        {"number for a reference", WithFields(R"("Target": 3)"),
         at + "Target: expected a reference to SceneObject (a path such as \"Canvas/Money\", {\"object\": "
              "path, "
              "\"component\": type} or null), found a whole number 3"},
        {"deeply nested value",
         WithFields(R"("Items": [)" + std::string(50000, '[') + std::string(50000, ']') + "]"),
         "broken.json: at "
         "objects[1].children[0].components[0].fields.Items[0][0][0][0...[0][0][0][0][0][0][0][0]"
         "[0][0][0][0][0][0][0][0][0][0][0][0] (1558 bytes): not a valid scene: the JSON is nested more than "
         "512 "
         "levels deep"},
        {"nested value for a reference", WithFields(R"("Items": [[[[1]]]])"),
         at + "Items[0]: expected a reference to SceneObject (a path such as \"Canvas/Money\", {\"object\": "
              "path, "
              "\"component\": type} or null), found a list of 1 item"},
        {"nested reference key", WithFields(R"("Target": {"object": "First", "at": [[1]]})"),
         at + "Target: the reference {\"object\":\"First\",\"at\":[...]} has the unknown key \"at\" (the "
              "keys of a "
              "reference are \"object\", \"component\", \"index\")"},
        {"bad JSON", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
         "broken.json: line 3, column 18: not valid JSON: syntax error while parsing object key - unexpected "
         "'}'; "
         "expected string literal"},
        {"empty file", " \n",
         "broken.json: the file holds nothing but blank space (a scene file is a JSON object {\"objects\": "
         "[...]})"},
        {"key twice", R"({"objects": [{"name": "A", "name": "B"}]})",
         "broken.json: at objects[0]: not a valid scene: the key \"name\" appears twice in one JSON object "
         "(the second "
         "would "
         "silently replace the first)"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Prob"}]}]})",
         "broken.json: object \"A\", component Prob: unknown component type \"Prob\" (no type of that name "
         "is "
         "registered; did you mean \"Probe\"?)"},
        {"transform as a component", R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
         "broken.json: object \"A\", component Transform: the transform is written under \"transform\" of "
         "the object, "
         "not as a component"},
        {"switching off a plain component",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Plain", "enabled": false}]}]})",
         "broken.json: object \"A\", component Test.Plain: \"enabled\": false, but this component is not a "
         "behaviour "
         "and cannot be switched off"},
        {"bad transform", R"({"objects": [{"name": "A", "transform": {"position": [0, "up", 0]}}]})",
         "broken.json: object \"A\", transform, field position: expected a list of 3 numbers [x, y, z], "
         "found a list "
         "whose item [1] is text \"up\""},
        {"unknown object key", R"({"objects": [{"name": "A", "childs": []}]})",
         "broken.json: object \"A\": unknown key \"childs\" (the keys here are \"name\", \"tag\", "
         "\"active\", "
         "\"transform\", \"components\", \"children\")"},
        {"nameless child", R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
         "broken.json: object \"A\", children[0]: \"name\" is missing (every object needs one)"},
        {"slash in a name", R"({"objects": [{"name": "A/B"}]})",
         "broken.json: objects[0]: \"name\": \"A/B\" contains \"/\", which separates the names of a path"},
        {"reserved name", R"({"objects": [{"name": "__templates"}]})",
         "broken.json: objects[0]: the name \"__templates\" is kept for the holder of the templates"},
        {"top is a list", "[]",
         "broken.json: expected a JSON object {\"scene\": name, \"objects\": [...], \"templates\": [...]} at "
         "the top, "
         "found an empty list"},
        {"active as text", R"({"objects": [{"name": "A", "active": "yes"}]})",
         "broken.json: object \"A\": \"active\": expected true or false, found text \"yes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Starts each case from an empty runtime, so the count of zero below speaks for this case
        // alone.
        pw::Runtime::Get().Reset();
        journal.clear();
        std::string error;
        EXPECT_FALSE(scenes::LoadSceneText(c.text, "broken.json", error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pw::Runtime::Get().LiveObjectCount(), 0u);
        // Runs a frame so that a hook merely put off until the next update would show up in the
        // journal too.
        Frame();
        EXPECT_TRUE(journal.empty());
        // The checker must give the same message as the loader, so that a file it passes or faults
        // gets the same verdict when loaded.
        EXPECT_EQ(scenes::CheckSceneText(c.text, "broken.json"), c.message);
    }
}

TEST_F(SceneFiles, ChildrenNestedTooDeepAreRefusedNotRecursedInto) {
    std::string text = R"({"objects": [)";
    // Each round opens an object and an array, so 200 rounds plus the outer two make 402 JSON
    // levels. That is under the limit of 512 for the JSON itself, so the refusal has to come from
    // the separate limit of 100 nested objects.
    for (int i = 0; i < 200; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < 200; ++i) text += "]}";
    text += "]}";
    std::string error;
    EXPECT_FALSE(scenes::LoadSceneText(text, "deep.json", error));
    // Compares the end alone, because the start of the message holds the place of the fault.
    EXPECT_THAT(error, ::testing::EndsWith(": objects are nested more than 100 deep"));
    EXPECT_EQ(pw::Runtime::Get().LiveObjectCount(), 0u);
}

TEST_F(SceneFiles, MissingOrUnreadableFilesSaySo) {
    const std::string missing = Dir() + "/missing.json";
    std::string error;
    EXPECT_FALSE(scenes::LoadSceneFile(missing, error));
    // The words in brackets are the system's own text for a file that does not exist.
    EXPECT_EQ(error, missing + ": cannot open the file (No such file or directory)");
    EXPECT_EQ(scenes::CheckSceneFile(missing), error);
    // A folder gets its own message instead of a failure to read or parse it.
    EXPECT_EQ(scenes::CheckSceneFile(Dir()),
              Dir() + ": is a folder, not a scene file (only a regular file is read)");
    EXPECT_EQ(pw::Runtime::Get().LiveObjectCount(), 0u);
}

TEST_F(SceneFiles, CheckingBuildsNothing) {
    EXPECT_EQ(scenes::CheckSceneText(kRich, "rich.json"), std::nullopt);
    // The runtime was empty before, so a count of zero shows that even a valid scene is examined,
    // references included, without creating objects.
    EXPECT_EQ(pw::Runtime::Get().LiveObjectCount(), 0u);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SceneFiles, NamedScenesLoadFromTheScenesFolderAndAFaultKeepsTheOldScene) {
    ::setenv("PUMPWORKS_SCENES", Dir().c_str(), 1);
    EXPECT_EQ(scenes::ScenesFolder(), Dir());
    // A leading "scenes/" is replaced by the folder, not added below it. That is why
    // "scenes/good.json" and the plain "bad.json" registered below both lead to files in Dir().
    EXPECT_EQ(scenes::ScenePath("scenes/a.json"), Dir() + "/a.json");
    WriteFile("good.json",
              R"({"scene": "good", "objects": [{"name": "Keeper", "components": [{"type": "Probe"}]}]})");
    WriteFile("bad.json", WithFields(R"("Count": "five")"));
    scenes::RegisterSceneFile("good", "scenes/good.json");
    scenes::RegisterSceneFile("bad", "bad.json");
    // No such file is written. Registering merely ties the name to a path, and the fault appears
    // when the scene is loaded.
    scenes::RegisterSceneFile("gone", "gone.json");

    std::string error;
    ASSERT_TRUE(pw::Runtime::Get().LoadScene("good", &error)) << error;
    // This reference turns false once its object is destroyed, so it can tell the original Keeper
    // from a new one of the same name.
    pw::Ref<pw::SceneObject> keeper(Top("Keeper"));
    ASSERT_TRUE(keeper);
    EXPECT_FALSE(pw::Runtime::Get().LoadScene("bad", &error));
    EXPECT_EQ(
        error,
        Dir() +
            "/bad.json: object \"Stand/Slot_1\", component Probe, field Count: expected a whole number, "
            "found text \"five\"");
    EXPECT_FALSE(pw::Runtime::Get().LoadScene("gone", &error));
    EXPECT_EQ(error, Dir() + "/gone.json: cannot open the file (No such file or directory)");
    // After two failed loads the old scene is still whole: the same Keeper is alive, nothing was
    // added beside it, and the current name is unchanged. The count of 1 covers objects, not the
    // components on them.
    EXPECT_TRUE(keeper);
    EXPECT_EQ(pw::Runtime::Get().LiveObjectCount(), 1u);
    EXPECT_EQ(pw::Runtime::Get().CurrentScene(), "good");

    ASSERT_TRUE(pw::Runtime::Get().LoadScene("good", &error)) << error;  // replaces, read afresh
    // Loading the scene that is already current still destroys its objects and builds new ones, so
    // the old reference is gone while a Keeper exists.
    EXPECT_FALSE(keeper);
    EXPECT_NE(Top("Keeper"), nullptr);
    ::unsetenv("PUMPWORKS_SCENES");
}

TEST_F(SceneFiles, WritingRefusesWhatCouldNotReadBack) {
    auto* row = pw::SceneObject::Create("Row");
    pw::SceneObject::Create("Cell", row);
    auto* cell = pw::SceneObject::Create("Cell", row);
    // The reference is what makes the scene unwritable: "Row/Cell" fits both children, so reading
    // it back could not tell which one was meant.
    row->AddComponent<Probe>()->Target = cell;
    std::string text, error;
    EXPECT_FALSE(scenes::WriteSceneText("row", text, error));
    EXPECT_EQ(
        error,
        "Probe on 'Row' refers to object 'Row/Cell', which no path can name: 2 objects beside each other "
        "are named \"Cell\"");

    // Clears the first scene, whose ambiguous reference would also make the second write fail.
    pw::Runtime::Get().Reset();
    // Adding a component by its C++ type works without registration; reading it from a file goes
    // by name and needs the registry, so the writer refuses it.
    pw::SceneObject::Create("A")->AddComponent<Unlisted>();
    EXPECT_FALSE(scenes::WriteSceneText("a", text, error));
    EXPECT_EQ(error,
              "Unlisted on 'A': the type Unlisted is not registered, so the file could not be read back");
}

}  // namespace
