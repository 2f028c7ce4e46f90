// A copy's objects share one block of memory, while the game still destroys them one at a time:
// every part stays whole as long as it lives, whatever outlives what, and the block is given
// back (kept for the next copy) only when its last resident is gone. The sanitizer build poisons
// what a block no longer holds, so a part read after its block went back fails there.
#include "platform/core/object_storage.h"

#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "support/runtime_fixture.h"

namespace {

std::vector<std::string> destroyed;

class Crate : public pw::Behaviour {
    PW_COMPONENT(Crate)
public:
    std::string label;
    std::vector<std::string> notes;
    pw::PlacedVector<pw::PlacedVector<int32_t>> steps;  // lists kept in the copy's block
    pw::Ref<pw::SceneObject> other;
    void Fields(pw::FieldVisitor& v) override {
        v("label", label);
        v("notes", notes);
        v("steps", steps);
        v("other", other);
    }
    void OnDestroy() override { destroyed.push_back(label); }
};

class Tag : public pw::Component {
    PW_COMPONENT(Tag)
};

class ObjectStorage : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        destroyed.clear();
        // A template "box" with two children; "lid" names its parent, "base" something outside.
        outside = pw::SceneObject::Create("outside");
        box = pw::SceneObject::Create("box", nullptr, false);
        Add(box, "box crate with a name past the short-string room", nullptr);
        Add(pw::SceneObject::Create("lid", box), "lid", box);
        Add(pw::SceneObject::Create("base", box), "base", outside);
        pw::detail::ReleaseKeptBlocks();
    }
    static void Add(pw::SceneObject* o, const std::string& label, pw::SceneObject* other) {
        auto* c = o->AddComponent<Crate>();
        c->label = label;
        c->notes = {label + " note one, long enough to need the heap", "two"};
        c->steps = {{1, 2, 3}, {4}};
        c->other = other;
    }
    pw::SceneObject* Copy() {
        pw::SceneObject* copy = pw::CreateCopy(*box);
        copy->SetActive(true);
        return copy;
    }
    static void ExpectWhole(pw::SceneObject* o, const std::string& label) {
        ASSERT_NE(o, nullptr);
        auto* c = o->GetComponent<Crate>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->label, label);
        EXPECT_EQ(c->notes.at(0), label + " note one, long enough to need the heap");
        ASSERT_GE(c->steps.size(), 2u);
        ASSERT_GE(c->steps[0].size(), 3u);
        EXPECT_EQ(std::vector<int32_t>(c->steps[0].begin(), c->steps[0].begin() + 3),
                  (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(c->steps[1].at(0), 4);
        EXPECT_EQ(&c->gameObject(), o);
        EXPECT_EQ(&o->transform().gameObject(), o);
    }
    pw::SceneObject* outside = nullptr;
    pw::SceneObject* box = nullptr;
};

TEST_F(ObjectStorage, PartsOfACopyOutliveItsRootInAnyOrder) {
    pw::SceneObject* copy = Copy();
    pw::SceneObject* lid = copy->FindChild("lid");
    pw::SceneObject* base = copy->FindChild("base");
    EXPECT_EQ(lid->GetComponent<Crate>()->other.Get(), copy);
    EXPECT_EQ(base->GetComponent<Crate>()->other.Get(), outside);

    // The lid moves out of the copy and its lists grow out of the block, a tag is added to the
    // base past the room the copy made for its components, and the copy's own crate goes alone.
    lid->transform().SetParent(&outside->transform(), true);
    for (int32_t i = 0; i < 100; ++i) lid->GetComponent<Crate>()->steps[0].push_back(i);
    lid->GetComponent<Crate>()->steps.emplace_back();
    base->AddComponent<Tag>();
    pw::Runtime::Get().Destroy(copy->GetComponent<Crate>());
    Frame();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"box crate with a name past the short-string room"}));

    pw::Runtime::Get().DestroyImmediate(copy);
    EXPECT_EQ(destroyed.back(), "base");
    EXPECT_FALSE(lid->GetComponent<Crate>()->other);  // its target is gone
    EXPECT_EQ(pw::detail::KeptBlocks(), 0u) << "the lid still lives in the copy's block";
    ExpectWhole(lid, "lid");
    Frame();
    ExpectWhole(lid, "lid");
    EXPECT_EQ(lid->GetComponent<Crate>()->steps[0].back(), 99);

    pw::Runtime::Get().DestroyImmediate(lid);
    EXPECT_EQ(destroyed.back(), "lid");
    EXPECT_EQ(pw::detail::KeptBlocks(), 1u);
    ExpectWhole(box->FindChild("lid"), "lid");  // the template is untouched
}

TEST_F(ObjectStorage, ACopyOfATemplateWhoseListsGrewIsWhole) {
    pw::SceneObject* first = Copy();
    auto& steps = box->FindChild("base")->GetComponent<Crate>()->steps;
    steps.resize(40, pw::PlacedVector<int32_t>(50, 7));  // more than the first copy's room
    for (int round = 0; round < 2; ++round) {
        pw::SceneObject* later = Copy();
        auto& copied = later->FindChild("base")->GetComponent<Crate>()->steps;
        EXPECT_EQ(copied, steps);
        pw::Runtime::Get().DestroyImmediate(later);
    }
    ExpectWhole(first->FindChild("base"), "base");
    EXPECT_EQ(first->FindChild("base")->GetComponent<Crate>()->steps.size(), 2u);
}

TEST_F(ObjectStorage, ACopyTakesTheBlockOfOneGoneBefore) {
    pw::SceneObject* first = Copy();
    pw::SceneObject* second = Copy();
    pw::Runtime::Get().DestroyImmediate(first);
    EXPECT_EQ(pw::detail::KeptBlocks(), 1u);

    pw::SceneObject* third = Copy();
    EXPECT_EQ(pw::detail::KeptBlocks(), 0u);
    ExpectWhole(third, "box crate with a name past the short-string room");
    ExpectWhole(third->FindChild("lid"), "lid");
    ExpectWhole(third->FindChild("base"), "base");
    EXPECT_EQ(third->FindChild("lid")->GetComponent<Crate>()->other.Get(), third);
    ExpectWhole(second->FindChild("lid"), "lid");
    EXPECT_EQ(second->FindChild("lid")->GetComponent<Crate>()->other.Get(), second);

    // A copy of the copy, made while the blocks of both are in use.
    pw::SceneObject* fourth = pw::CreateCopy(*third);
    EXPECT_EQ(fourth->FindChild("lid")->GetComponent<Crate>()->other.Get(), fourth);
    pw::Runtime::Get().Reset();
    EXPECT_EQ(pw::detail::KeptBlocks(), 3u);
}

TEST_F(ObjectStorage, KeptBlocksStayFew) {
    std::vector<pw::SceneObject*> copies;
    for (int i = 0; i < 300; ++i) copies.push_back(Copy());
    for (pw::SceneObject* c : copies) pw::Runtime::Get().DestroyImmediate(c);
    EXPECT_EQ(pw::detail::KeptBlocks(), 256u);
    EXPECT_LE(pw::detail::KeptBytes(), size_t{8} << 20);
    ExpectWhole(Copy(), "box crate with a name past the short-string room");
}

}  // namespace
