#include "platform/services/animation.h"

#include <string>

#include "support/runtime_fixture.h"

namespace {

using Clips = pwtest::RuntimeTest;

pw::Keyframe Key(float t, pw::Vector3 position, pw::Vector3 rotation = {}) {
    pw::Keyframe k;
    k.time = t;
    k.position = position;
    k.rotation = rotation;
    return k;
}

// A ride along a conveyor: 3 units back over 1.5 s, then the object switches itself off.
pw::AnimationClip Ride(std::string name, float side) {
    pw::AnimationClip c;
    c.name = std::move(name);
    c.keys = {Key(0, {side, 0, 0}), Key(1.5f, {side, 0, -3})};
    // The event sits on the last key's time, so it must still fire when playback reaches the very
    // end of the clip.
    c.events = {{1.5f, "deactivate"}};
    return c;
}

// The first state is the one the animator starts in, and idle has no keys, so it leaves the
// transform alone. Each trigger pair gives the trigger name first and the state it starts second.
pw::Animator* MakeCoinAnimator(pw::SceneObject* o) {
    auto* a = o->AddComponent<pw::Animator>();
    pw::AnimatorState idle;
    idle.name = "Idle";
    pw::AnimatorState left, right;
    left.name = "Left";
    left.clip = Ride("left_ride", -1);
    right.name = "Right";
    right.clip = Ride("right_ride", 1);
    a->states = {idle, left, right};
    a->triggers = {{"Left", "Left"}, {"Right", "Right"}};
    return a;
}

class Counter : public pw::Behaviour {
    PW_COMPONENT(Counter)
public:
    void Tick() { ++ticks; }
    int ticks = 0;
};

TEST_F(Clips, AnimatorTriggerPlaysItsClipAndTheEndEventDeactivates) {
    auto* coin = pw::SceneObject::Create("coin", nullptr, false);
    coin->transform().SetLocalPosition({5, 5, 5});
    auto* animator = MakeCoinAnimator(coin);
    coin->SetActive(true);
    Frames(5);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(coin->transform().localPosition(), (pw::Vector3{5, 5, 5}));  // an idle state moves nothing

    animator->SetTrigger("Right");
    RunGameSeconds(0.75);
    EXPECT_EQ(animator->currentState(), "Right");
    // The keys hold absolute local positions: x goes from 5 to 1 and is not offset by the place
    // where the coin stood.
    EXPECT_EQ(coin->transform().localPosition().x, 1.0f);
    EXPECT_NEAR(coin->transform().localPosition().z, -1.5f, 1e-4f);
    // The ride covers 2 units per second of clip time. At double speed the next 0.25 s move the
    // clip from 0.75 to 1.25 s, so z becomes -2.5. Another 0.25 s would reach 1.75 s, which is
    // past the end, so the pose stops at the last key and the event fires.
    animator->speed = 2;
    RunGameSeconds(0.25);
    EXPECT_NEAR(coin->transform().localPosition().z, -2.5f, 1e-4f);
    EXPECT_TRUE(coin->activeSelf());
    RunGameSeconds(0.25);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(coin->transform().localPosition(), (pw::Vector3{1, 0, -3}));

    // Back from the pool: the default state again, no trigger left over.
    coin->SetActive(true);
    Frame();
    EXPECT_EQ(animator->currentState(), "Idle");
    // No trigger has this name, which costs one log message and nothing else. It is also the only
    // message of the whole test.
    animator->SetTrigger("Up");
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
}

TEST_F(Clips, DisabledAnimatorFreezesAndWaitsWithItsTrigger) {
    auto* coin = pw::SceneObject::Create("coin");
    auto* animator = MakeCoinAnimator(coin);  // states filled in after the enable hook
    animator->SetEnabled(false);
    animator->SetTrigger("Left");
    RunGameSeconds(1);
    EXPECT_EQ(coin->transform().localPosition(), pw::Vector3::zero());
    // The trigger set while disabled is used now, and the ride starts at its beginning: 0.5 s at 2
    // units per second give z = -1.
    animator->SetEnabled(true);
    RunGameSeconds(0.5);
    EXPECT_NEAR(coin->transform().localPosition().z, -1, 1e-4f);
    animator->SetEnabled(false);  // a coin falling off the belt: the ride lets go of it
    coin->transform().SetLocalPosition({0, -4, 0});
    // Only 1 s of the ride was left, so if the clip still ran, it would have moved the coin and
    // switched it off within these 2 s.
    RunGameSeconds(2);
    EXPECT_EQ(coin->transform().localPosition(), (pw::Vector3{0, -4, 0}));
    EXPECT_TRUE(coin->activeSelf());
}

TEST_F(Clips, AnimatorStateFollowsOnToItsNextState) {
    auto* stock = pw::SceneObject::Create("stock");
    auto* a = stock->AddComponent<pw::Animator>();
    pw::AnimatorState idle, cut;
    idle.name = "Idle";
    cut.name = "Cut";
    cut.clip.keys = {Key(0, {0, 0, 0}), Key(0.5f, {0, -1, 0})};
    cut.next = "Idle";
    a->states = {idle, cut};
    a->triggers = {{"Kesildi", "Cut"}};
    Frame();
    a->SetTrigger("Kesildi");
    RunGameSeconds(0.5);
    // The follow-on state is entered in the frame that ends the cut. Idle has no keys, so the last
    // pose, y = -1, stays.
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_EQ(stock->transform().localPosition().y, -1.0f);
    a->SetTrigger("Kesildi");
    RunGameSeconds(0.25);
    EXPECT_EQ(a->currentState(), "Cut");  // a trigger always starts its state from the beginning
    EXPECT_NEAR(stock->transform().localPosition().y, -0.5f, 1e-4f);
}

TEST_F(Clips, AnimationPlaysAutomaticallyOnEveryActivation) {
    auto* tire = pw::SceneObject::Create("moving_tire", nullptr, false);
    auto* anim = tire->AddComponent<pw::Animation>();
    anim->clips = {Ride("to_truck", 0)};
    RunGameSeconds(1);
    EXPECT_FALSE(anim->isPlaying());

    // The ride's end event switches the object off, so the second SetActive is a real activation
    // and has to play the clip from the start again.
    for (int trip = 0; trip < 2; ++trip) {
        tire->SetActive(true);
        RunGameSeconds(0.75);
        EXPECT_TRUE(anim->IsPlaying("to_truck"));
        EXPECT_NEAR(tire->transform().localPosition().z, -1.5f, 1e-4f) << trip;
        RunGameSeconds(0.75);
        EXPECT_FALSE(tire->activeSelf()) << trip;
        EXPECT_FALSE(anim->isPlaying());
    }
}

TEST_F(Clips, AnimationClipSpeedFreezeAndUnknownNames) {
    auto* worker = pw::SceneObject::Create("worker", nullptr, false);
    auto* anim = worker->AddComponent<pw::Animation>();
    pw::AnimationClip pump;
    pump.name = "pump";
    pump.wrapMode = pw::WrapMode::Loop;
    // Only rotation is driven, so the clip leaves the position to other code.
    pump.animatePosition = false;
    pump.animateRotation = true;
    pump.keys = {Key(0, {}, {0, 0, 0}), Key(1, {}, {0, 360, 0})};  // more than half a turn between keys
    anim->clips = {pump};
    anim->SetSpeed("pump", 2.5f);
    worker->SetActive(true);
    RunGameSeconds(0.5);  // 1.25 turns of clip time
    // 0.5 s at speed 2.5 are 1.25 clip seconds, or 450 degrees, which is 90 after a full turn. The
    // angles themselves have to be interpolated: as orientations, 0 and 360 degrees are equal and
    // nothing would turn.
    EXPECT_NEAR(worker->transform().localEulerAngles().y, 90, 0.05f);

    anim->SetEnabled(false);  // the pause flag freezes the pose
    pw::Quaternion held = worker->transform().localRotation();
    RunGameSeconds(1);
    EXPECT_EQ(worker->transform().localRotation(), held);
    anim->SetEnabled(true);
    RunGameSeconds(0.1);
    // The clip resumes at 1.25 s, without the second spent frozen: 0.1 s more at speed 2.5 gives
    // 1.5 turns, which reads as 180 degrees.
    EXPECT_NEAR(worker->transform().localEulerAngles().y, 180, 0.05f);

    // Unknown clip names are reported, one message for each of these two calls, and the clip that
    // is playing goes on.
    EXPECT_FALSE(anim->Play("Walk"));
    anim->SetSpeed("Attack", 1.2f);
    EXPECT_EQ(pw::Log::Captured().size(), 2u);
    EXPECT_TRUE(anim->IsPlaying("pump"));
}

TEST_F(Clips, EventsCallRegisteredMethodsAndDeactivateTheParent) {
    pw::AnimationEvents::Register<Counter>("Tick", &Counter::Tick);
    auto* group = pw::SceneObject::Create("label_group");
    auto* label = pw::SceneObject::Create("label", group, false);
    auto* counter = label->AddComponent<Counter>();
    auto* anim = label->AddComponent<pw::Animation>();
    pw::AnimationClip rise;
    rise.name = "rise";
    rise.keys = {Key(0, {0, 0, 0}), Key(1, {0, 1, 0})};
    rise.events = {{0, "Tick"}, {0.5f, "Tick"}, {1, "deactivateParent"}};
    anim->clips = {rise};
    label->SetActive(true);
    RunGameSeconds(0.5);
    // Both events have fired: the one at time 0, and the one at 0.5 s as soon as the clip reaches
    // that time.
    EXPECT_EQ(counter->ticks, 2);
    RunGameSeconds(0.5);
    EXPECT_FALSE(group->activeSelf());
    // Only the parent's own flag was cleared. The label keeps its flag, so switching the group on
    // again below also brings the label back and replays the clip.
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(counter->ticks, 2);

    anim->clips[0].events = {{0, "NoSuchMethod"}};
    group->SetActive(true);
    Frame();
    EXPECT_EQ(pw::Log::CountCaptured("Animation event 'NoSuchMethod' on 'label_group/label' has no receiver"),
              1);
}

}  // namespace
