/*
 * Runs tweens on simulated frames and checks where their targets stand at chosen moments. A test
 * begins a tween, advances frames or game seconds, and compares the pose, the handle's state or
 * the completion count. Points along the way are compared with a tolerance, while many end values
 * are compared exactly, because a finished tween has to land on the value it was given. The last
 * tests drive the same kind of motion through a component whose fields are set before it plays.
 */
#include "platform/services/tween.h"

#include <cmath>
#include <string>

#include "platform/services/tween_animation.h"
#include "support/runtime_fixture.h"

namespace {

using Tweens = pwtest::RuntimeTest;

pw::SceneObject* MakeObject(pw::Vector3 position = {}) {
    auto* o = pw::SceneObject::Create("mover");
    o->transform().SetPosition(position);
    return o;
}

// The tolerance is per axis. It is far below the distance a tween here covers in one frame, so a
// tween running a frame early or late still fails.
void ExpectNear(pw::Vector3 a, pw::Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A label stand-in: anything with a `Color color` field can be faded.
class FakeLabel : public pw::Behaviour {
    PW_COMPONENT(FakeLabel)
public:
    pw::Color color{0.2f, 0.4f, 0.6f, 0};
};

// Begins a move in its first frame update and then moves the object, as the coin's drop does.
class BeginsThenMoves : public pw::Behaviour {
    PW_COMPONENT(BeginsThenMoves)
public:
    void OnUpdate() override {
        // One tween is enough: without this guard each later frame would begin another and put the
        // object back at x = 4.
        if (done) return;
        done = true;
        pw::Tweens::Move(transform(), {10, 0, 0}, 1).SetEase(pw::Ease::Linear);
        transform().SetPosition({4, 0, 0});
    }
    bool done = false;
};

TEST(Ease, EndsAreExactAndMidpointsAreTheCurves) {
    // Covers the values from 0 up to InOutBounce, so an ease added after that one needs this bound
    // moved.
    for (int e = 0; e <= static_cast<int>(pw::Ease::InOutBounce); ++e) {
        auto ease = static_cast<pw::Ease>(e);
        EXPECT_EQ(pw::EaseValue(ease, 0), 0.0f) << e;
        EXPECT_EQ(pw::EaseValue(ease, 1), 1.0f) << e;
    }
    // Values at half time tell the curves apart where the ends cannot. InCubic gives 0.5 * 0.5 *
    // 0.5 = 0.125 and OutCubic its mirror, 0.875; InBack is negative because it first pulls back
    // behind the start.
    struct Case {
        pw::Ease ease;
        float half;
    } cases[] = {
        {pw::Ease::Linear, 0.5f},         {pw::Ease::InQuad, 0.25f},       {pw::Ease::OutQuad, 0.75f},
        {pw::Ease::InOutQuad, 0.5f},      {pw::Ease::InCubic, 0.125f},     {pw::Ease::OutCubic, 0.875f},
        {pw::Ease::InOutCubic, 0.5f},     {pw::Ease::InSine, 0.29289323f}, {pw::Ease::OutSine, 0.70710677f},
        {pw::Ease::InOutSine, 0.5f},      {pw::Ease::InBack, -0.0876975f}, {pw::Ease::InOutElastic, 0.5f},
        {pw::Ease::OutBounce, 0.765625f},
    };
    for (auto& c : cases) EXPECT_NEAR(pw::EaseValue(c.ease, 0.5f), c.half, 1e-5f) << static_cast<int>(c.ease);
    // Tests below that set no ease work out their midpoints with this curve.
    EXPECT_EQ(pw::kDefaultEase, pw::Ease::OutQuad);
}

// Tweens alone names the fixture here, so the tested class has to be written pw::Tweens.
TEST_F(Tweens, StartValueIsTakenAtTheFirstAdvanceNotWhenBegun) {
    // Begun between frames: the object is moved before the next step, which is the first advance.
    auto* a = MakeObject();
    pw::Tweens::Move(a->transform(), {10, 0, 0}, 1).SetEase(pw::Ease::Linear);
    a->transform().SetPosition({6, 0, 0});
    RunGameSeconds(0.5);
    // Half of the way from 6 to 10. A start value captured when the tween was begun would give 5
    // instead.
    ExpectNear(a->transform().position(), {8, 0, 0});

    // Begun inside a frame update and moved right after: the tween starts from the new place, and its
    // time counts from the moment it was begun.
    auto* b = MakeObject();
    b->AddComponent<BeginsThenMoves>();
    Frame();  // start hook, then the update that begins the tween and moves the object
    ExpectNear(b->transform().position(), {4, 0, 0});
    RunGameSeconds(0.5);
    // From 4, half of the remaining 6 makes 7. At 6 units a second, counting the frame that began
    // the tween would add about 0.1 and fail the check.
    ExpectNear(b->transform().position(), {7, 0, 0});
}

TEST_F(Tweens, DefaultEaseDelayAndExactEnd) {
    auto* o = MakeObject({0, 1, 0});
    int done = 0;
    pw::Tweens::Move(o->transform(), {0.1f, 0.9f, 0.3f}, 0.3f).SetDelay(0.5f).OnComplete([&] { ++done; });
    RunGameSeconds(0.25);
    ExpectNear(o->transform().position(), {0, 1, 0});
    o->transform().SetPosition({0, 2, 0});  // moved during the delay: still the start
    // 0.65 s have now passed since the start; less the 0.5 s delay that leaves 0.15 s, half of the
    // 0.3 s duration.
    RunGameSeconds(0.25 + 0.15);
    // Half the duration with out-quad: three quarters of the way.
    ExpectNear(o->transform().position(), {0.075f, 2 - 1.1f * 0.75f, 0.225f});
    RunGameSeconds(0.15);
    // Compared exactly: the last step must yield the end value itself, not a start plus a
    // difference with its rounding error.
    EXPECT_EQ(o->transform().position(), (pw::Vector3{0.1f, 0.9f, 0.3f}));
    EXPECT_EQ(done, 1);
    // Runs well past the end to show that the completion callback does not come a second time.
    RunGameSeconds(1);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, FollowsTheGlobalTimeScale) {
    auto* o = MakeObject();
    pw::Tween t = pw::Tweens::Move(o->transform(), {1, 0, 0}, 1).SetEase(pw::Ease::Linear);
    pw::Time::SetScale(0);
    // Two real seconds, longer than the whole tween. With no game time passing it must neither
    // move nor count as paused or finished.
    Frames(120);
    EXPECT_EQ(o->transform().position().x, 0.0f);
    EXPECT_TRUE(t.IsPlaying());
    pw::Time::SetScale(2);
    Frames(15);  // a quarter of a real second is half a game second
    EXPECT_NEAR(o->transform().position().x, 0.5f, 1e-4f);
    Frames(15);
    EXPECT_EQ(o->transform().position().x, 1.0f);
    // Completion also releases the tween, so the handle kept by the caller reports it as no longer
    // active.
    EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweens, InactiveTargetKeepsGoingDestroyedTargetDiesQuietly) {
    auto* hidden = MakeObject();
    auto* doomed = MakeObject();
    int hiddenDone = 0, doomedDone = 0;
    pw::Tweens::Move(hidden->transform(), {1, 0, 0}, 0.5f).OnComplete([&] { ++hiddenDone; });
    // Five seconds long, so that the six seconds run below would finish it if it outlived its
    // target.
    pw::Tween d = pw::Tweens::MoveY(doomed->transform(), 3, 5).OnComplete([&] { ++doomedDone; });
    hidden->SetActive(false);
    Frame();
    pw::Destroy(doomed);
    RunGameSeconds(6);
    EXPECT_EQ(hidden->transform().position().x, 1.0f);
    EXPECT_EQ(hiddenDone, 1);
    EXPECT_EQ(doomedDone, 0);
    EXPECT_FALSE(d.IsActive());
    EXPECT_EQ(pw::Tweens::ActiveCount(), 0);
    // A target destroyed in mid-tween is an ordinary event and must leave nothing in the log.
    EXPECT_TRUE(pw::Log::Captured().empty());
}

TEST_F(Tweens, FailingCallbackIsLoggedAndOthersGoOn) {
    auto* o = MakeObject();
    int other = 0;
    // An unset handle whose use inside the callback is the failure. It gets a field name so that
    // the log line can be recognised by it.
    pw::Ref<pw::SceneObject> missing;
    missing.SetFieldName("missing");
    pw::Tweens::Move(o->transform(), {1, 0, 0}, 0.1f).OnComplete([&] { missing->SetActive(true); });
    // Same length as the failing tween, so both complete on the same step and the failure of the
    // first must not cut off the second.
    pw::Tweens::Move(o->transform(), {1, 0, 0}, 0.1f).OnComplete([&] { ++other; });
    RunGameSeconds(0.2);
    EXPECT_EQ(other, 1);
    ASSERT_EQ(pw::Log::Captured().size(), 1u);
    EXPECT_NE(pw::Log::Captured()[0].find("missing"), std::string::npos);
}

TEST_F(Tweens, ChainedStrokeKeepsItsTimeline) {
    // Down over 0.25 s; from the completion, back up over 0.25 s after a pause of 0.1 s.
    auto* head = MakeObject({0, 1, 0});
    bool bottom = false;
    pw::Tweens::Move(head->transform(), {0, 0.9f, 0}, 0.25f).OnComplete([&] {
        bottom = true;
        // Begun from inside a completion callback, so the tween list has to accept additions while
        // it is being advanced. The delay counts from this completion.
        pw::Tweens::Move(head->transform(), {0, 1, 0}, 0.25f).SetDelay(0.1f);
    });
    RunGameSeconds(0.25);
    EXPECT_TRUE(bottom);
    RunGameSeconds(0.1);
    // At 0.35 s the pause has just ended and the head is still exactly at the bottom; the way up
    // then ends at 0.6 s.
    EXPECT_EQ(head->transform().position().y, 0.9f);
    RunGameSeconds(0.25);
    EXPECT_EQ(head->transform().position().y, 1.0f);
    EXPECT_EQ(pw::Tweens::ActiveCount(), 0);
}

// From 350 to 10 degrees is 20 degrees forward through zero, not 340 back. A quarter of the way is
// therefore 355, and half is 0.
TEST_F(Tweens, RotateTakesTheShortestWay) {
    auto* o = MakeObject();
    o->transform().SetEulerAngles({0, 0, 350});
    pw::Tweens::Rotate(o->transform(), {0, 0, 10}, 1).SetEase(pw::Ease::Linear);
    RunGameSeconds(0.25);
    // DeltaAngle compares across the wrap, so a reading just under 360 counts as close to 0.
    EXPECT_NEAR(pw::math::DeltaAngle(o->transform().eulerAngles().z, 355), 0, 0.01f);
    RunGameSeconds(0.25);
    EXPECT_NEAR(pw::math::DeltaAngle(o->transform().eulerAngles().z, 0), 0, 0.01f);
    RunGameSeconds(0.5);
    EXPECT_NEAR(o->transform().eulerAngles().z, 10, 0.001f);
}

TEST_F(Tweens, LocalRotateReachesTheQuaternion) {
    auto* o = MakeObject();
    pw::Quaternion open{-0.878456f, 0, 0, 0.47782338f};
    o->transform().SetLocalRotation(open);
    pw::Tweens::LocalRotate(o->transform(), pw::Quaternion::identity(), 0.6f).SetEase(pw::Ease::Linear);
    RunGameSeconds(0.3);
    // The start is turned by 2 * acos(0.4778), about 122.9 degrees, from the identity; at constant
    // speed half of that is left at half time.
    EXPECT_NEAR(pw::Quaternion::Angle(o->transform().localRotation(), pw::Quaternion::identity()), 122.9f / 2,
                0.1f);
    RunGameSeconds(0.3);
    EXPECT_EQ(o->transform().localRotation(), pw::Quaternion::identity());
}

TEST_F(Tweens, PunchSwingsAndReturnsToTheStartScale) {
    auto* o = MakeObject();
    o->transform().SetLocalScale({2, 2, 2});
    pw::Tweens::PunchScale(o->transform(), {1, 1, 1}, 0.5f, 10, 1);
    float furthest = 0;
    // The punch lasts 30 frames, so 29 of them look at the swing while it is still running.
    for (int i = 0; i < 29; ++i) {
        Frame();
        furthest = std::max(furthest, std::fabs(o->transform().localScale().x - 2));
    }
    EXPECT_GT(furthest, 0.3f);
    RunGameSeconds(0.1);
    // The scale has to come back exactly, or repeated punches would slowly change the object's
    // size.
    EXPECT_EQ(o->transform().localScale(), (pw::Vector3{2, 2, 2}));

    // A zero punch is a timer: nothing moves, the callback comes on time.
    bool done = false;
    pw::Tweens::PunchScale(o->transform(), {}, 0.3f, 10, 1).OnComplete([&] { done = true; });
    RunGameSeconds(0.28);
    EXPECT_FALSE(done);
    EXPECT_EQ(o->transform().localScale(), (pw::Vector3{2, 2, 2}));
    RunGameSeconds(0.02);
    EXPECT_TRUE(done);
}

TEST_F(Tweens, JumpHopsAndEndsExactlyAtTheEndPoint) {
    auto* o = MakeObject({0.3f, 0, -1.7f});
    pw::Vector3 end{1.3f, 0.05f + 0.7f, -2.1f};
    pw::Tweens::Jump(o->transform(), end, 0.1f, 1, 0.3f).SetEase(pw::Ease::Linear);
    RunGameSeconds(0.15);
    // Half-way along, and a whole jump height above the straight line.
    ExpectNear(o->transform().position(), {0.8f, 0.375f + 0.1f, -1.9f});
    RunGameSeconds(0.15);
    EXPECT_EQ(o->transform().position(), end);
}

TEST_F(Tweens, FadeAlphaKeepsTheHueAndEndsOnTheAlpha) {
    auto* label = MakeObject()->AddComponent<FakeLabel>();
    pw::Tweens::FadeAlpha(*label, 1, 0.7f);
    RunGameSeconds(0.35);
    // With the default ease, half the time gives 1 - 0.5 * 0.5 = 0.75 of the way from alpha 0 to
    // 1.
    EXPECT_NEAR(label->color.a, 0.75f, 1e-3f);
    RunGameSeconds(0.35);
    EXPECT_EQ(label->color, (pw::Color{0.2f, 0.4f, 0.6f, 1}));

    // A popup destroyed while its label fades: the fade ends quietly with it.
    bool done = false;
    pw::Tweens::FadeAlpha(*label, 0, 0.7f).OnComplete([&] { done = true; });
    RunGameSeconds(0.2);
    // The label goes with its object, so from here on the test looks at its own flag and the tween
    // count, not at the label.
    pw::Destroy(&label->gameObject());
    RunGameSeconds(1);
    EXPECT_FALSE(done);
    EXPECT_EQ(pw::Tweens::ActiveCount(), 0);
}

TEST_F(Tweens, HandlesKillPauseAndLoops) {
    auto* o = MakeObject();
    int done = 0;
    pw::Tween t =
        pw::Tweens::Move(o->transform(), {1, 0, 0}, 1).SetEase(pw::Ease::Linear).OnComplete([&] { ++done; });
    RunGameSeconds(0.25);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    RunGameSeconds(1);
    // The second spent paused does not count: after Play, another 0.25 s brings the object to 0.5
    // rather than to its end.
    EXPECT_NEAR(o->transform().position().x, 0.25f, 1e-4f);
    t.Play();
    RunGameSeconds(0.25);
    EXPECT_NEAR(o->transform().position().x, 0.5f, 1e-4f);
    // Kill leaves the object where it is and skips the completion callback; it does not jump to
    // the end value.
    t.Kill();
    RunGameSeconds(1);
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(o->transform().position().x, 0.5f, 1e-4f);

    // A spin looping forever never completes and keeps adding turns.
    auto* wheel = MakeObject();
    pw::Tween spin = pw::Tweens::LocalSpin(wheel->transform(), {0, 360, 0}, 1)
                         .SetEase(pw::Ease::Linear)
                         .SetLoops(-1)
                         .OnComplete([&] { ++done; });
    RunGameSeconds(2.25);
    // 2.25 turns are 810 degrees, which reads as 90 once the whole turns are taken off.
    EXPECT_NEAR(wheel->transform().localEulerAngles().y, 90, 0.05f);
    EXPECT_TRUE(spin.IsPlaying());
    EXPECT_EQ(done, 0);

    // Yoyo: there and back again.
    auto* bob = MakeObject();
    pw::Tweens::LocalMove(bob->transform(), {0, 1, 0}, 0.5f)
        .SetEase(pw::Ease::Linear)
        .SetLoops(2, pw::LoopType::Yoyo);
    // Two loops of 0.5 s: at 0.75 s the object is half-way back down, and at 1 s it rests at its
    // start value, not at the end value.
    RunGameSeconds(0.75);
    EXPECT_NEAR(bob->transform().localPosition().y, 0.5f, 1e-4f);
    RunGameSeconds(0.25);
    EXPECT_EQ(bob->transform().localPosition().y, 0.0f);
}

TEST_F(Tweens, GoToMovesAndTurnsOverTheirOwnDurations) {
    auto* source = MakeObject();
    auto* target = MakeObject({4, 0, 0});
    target->transform().SetEulerAngles({0, 90, 0});
    // The turn takes 1 s and the move 2 s. After the first second the rotation is complete while
    // the position is half-way, and the returned handle is still playing.
    pw::Tween move = pw::Tweens::GoTo(source->transform(), target->transform(), 1, 2, pw::Ease::Linear);
    RunGameSeconds(1);
    EXPECT_NEAR(source->transform().position().x, 2, 1e-4f);
    EXPECT_NEAR(source->transform().eulerAngles().y, 90, 0.01f);
    EXPECT_TRUE(move.IsPlaying());
    RunGameSeconds(1);
    EXPECT_EQ(source->transform().position(), (pw::Vector3{4, 0, 0}));
}

// --- the scene-placed tween -----------------------------------------------------------------

using SceneTween = pwtest::RuntimeTest;

TEST_F(SceneTween, ShakeRestartsFromTheBeginningWithNewSettings) {
    auto* cam = pw::SceneObject::Create("cam", nullptr, false);
    cam->transform().SetLocalPosition({0, 5, -10});
    auto* shake = cam->AddComponent<pw::TweenAnimation>();
    // Set while the object is inactive, because activation is what would start the animation.
    shake->autoPlay = false;
    cam->SetActive(true);
    Frames(10);
    EXPECT_FALSE(shake->isPlaying());
    EXPECT_EQ(cam->transform().localPosition(), (pw::Vector3{0, 5, -10}));

    shake->duration = 0.3f;
    shake->strength = {0.2f, 0, 0.2f};
    shake->Restart();
    float moved = 0;
    // Nine frames are 0.15 s, half of the shake, so the next Restart really interrupts one that is
    // running.
    for (int i = 0; i < 9; ++i) {
        Frame();
        pw::Vector3 p = cam->transform().localPosition();
        EXPECT_EQ(p.y, 5.0f);  // no strength on y
        EXPECT_LE(std::fabs(p.x), 0.2f + 1e-5f);
        moved = std::max(moved, std::fabs(p.x) + std::fabs(p.z + 10));
    }
    EXPECT_GT(moved, 0.01f);
    // Restarted mid-shake: back to the first pose, then a full new shake with the new duration.
    shake->duration = 1;
    shake->strength = {2, 0, 2};
    shake->Restart();
    // Checked before any frame runs: Restart itself puts the pose back. Starting from the
    // displaced pose instead would let the camera drift with each restart.
    EXPECT_EQ(cam->transform().localPosition(), (pw::Vector3{0, 5, -10}));
    // Three times the old duration; still playing here means that the new one was read at Restart.
    RunGameSeconds(0.9);
    EXPECT_TRUE(shake->isPlaying());
    RunGameSeconds(0.1);
    EXPECT_FALSE(shake->isPlaying());
    EXPECT_EQ(cam->transform().localPosition(), (pw::Vector3{0, 5, -10}));
}

TEST_F(SceneTween, PropSpinPlaysPausesAndLoopsForever) {
    auto* prop = pw::SceneObject::Create("wheel", nullptr, false);
    auto* spin = prop->AddComponent<pw::TweenAnimation>();
    spin->animationType = pw::TweenAnimationType::Rotate;
    spin->endValue = {360, 0, 0};
    spin->duration = 1;
    spin->ease = pw::Ease::Linear;
    spin->loops = -1;
    prop->SetActive(true);  // autoPlay: playing from the creation hook
    EXPECT_TRUE(spin->isPlaying());
    spin->Pause();  // as a manager's start hook does
    RunGameSeconds(1);
    // Paused before the first frame, so not even one step of rotation may have been applied.
    EXPECT_EQ(prop->transform().localRotation(), pw::Quaternion::identity());
    spin->Play();
    RunGameSeconds(3.25);
    EXPECT_TRUE(spin->isPlaying());
    // 3.25 turns about x leave a quarter turn. Measuring the angle between the two rotations
    // ignores the whole turns.
    EXPECT_NEAR(pw::Quaternion::Angle(prop->transform().localRotation(), pw::Quaternion::Euler(90, 0, 0)), 0,
                0.05f);
    spin->Pause();
    pw::Quaternion held = prop->transform().localRotation();
    RunGameSeconds(1);
    EXPECT_EQ(prop->transform().localRotation(), held);
}

}  // namespace
