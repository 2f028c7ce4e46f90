/*
 * Checks the bookkeeping behind the haptic presets: a controller's trigger passes through the
 * master switch and is then counted either under its kind or as muted. The platform's own
 * vibration has a separate counter and ignores that switch. The tests also pin down which
 * controller the shared instance refers to, and what a listener for felt pulses hears across
 * muting and a runtime reset.
 */
#include "platform/services/haptics.h"

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"

namespace {

using Haptics = pwtest::RuntimeTest;

TEST_F(Haptics, EachPresetIsRecordedUnderItsOwnKind) {
    auto* controller = pw::SceneObject::Create("Haptics")->AddComponent<pw::HapticController>();
    // Asserted rather than expected, because the loop below calls through this instance.
    ASSERT_EQ(pw::HapticController::Instance.Get(), controller);

    // Pairs each trigger method with the kind it must record, so a method wired to another's kind
    // fails on its own row.
    const struct {
        void (pw::HapticController::*trigger)();
        pw::HapticPulse kind;
    } cases[] = {
        {&pw::HapticController::Selection, pw::HapticPulse::Selection},
        {&pw::HapticController::Success, pw::HapticPulse::Success},
        {&pw::HapticController::Warning, pw::HapticPulse::Warning},
        {&pw::HapticController::Failure, pw::HapticPulse::Failure},
        {&pw::HapticController::LightImpact, pw::HapticPulse::LightImpact},
        {&pw::HapticController::MediumImpact, pw::HapticPulse::MediumImpact},
        {&pw::HapticController::HeavyImpact, pw::HapticPulse::HeavyImpact},
        {&pw::HapticController::RigidImpact, pw::HapticPulse::RigidImpact},
        {&pw::HapticController::SoftImpact, pw::HapticPulse::SoftImpact},
        {&pw::HapticController::Vibrate, pw::HapticPulse::Vibrate},
    };
    int fired = 0;
    for (const auto& c : cases) {
        (pw::HapticController::Instance.Get()->*c.trigger)();
        ++fired;
        EXPECT_EQ(pw::Haptics::Count(c.kind), 1) << pw::HapticPulseName(c.kind);
        EXPECT_EQ(pw::Haptics::Recent().back(), c.kind);
        // The running total grows by exactly one per trigger, so a preset that also recorded a
        // second pulse would show here.
        EXPECT_EQ(pw::Haptics::Total(), fired);
    }
    // The controller's Vibrate preset is a library pulse and leaves the platform's counter alone.
    EXPECT_EQ(pw::Handheld::VibrateCount(), 0);
}

TEST_F(Haptics, TheMasterSwitchMutesTheLibraryButNotThePlatformVibrate) {
    auto* controller = pw::SceneObject::Create("Haptics")->AddComponent<pw::HapticController>();
    pw::Haptics::SetEnabled(false);
    controller->Selection();
    controller->Failure();
    pw::Handheld::Vibrate();
    // Fired through the controller, this kind still gets past the switch; with the direct call
    // above it makes the count of 2.
    controller->Fire(pw::HapticPulse::PlatformVibrate);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Selection), 0);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Failure), 0);
    EXPECT_EQ(pw::Haptics::MutedCount(), 2);
    EXPECT_EQ(pw::Handheld::VibrateCount(), 2);

    pw::Haptics::SetEnabled(true);
    controller->Selection();
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Selection), 1);

    // A reset clears the counts and destroys the controller, which leaves the instance empty.
    pw::Runtime::Get().Reset();
    EXPECT_TRUE(pw::Haptics::Enabled());
    EXPECT_EQ(pw::Haptics::Total(), 0);
    EXPECT_FALSE(pw::HapticController::Instance);
}

TEST_F(Haptics, TheInstanceIsTheLatestControllerAndGoesWithIt) {
    auto* first = pw::SceneObject::Create("A")->AddComponent<pw::HapticController>();
    auto* second = pw::SceneObject::Create("B")->AddComponent<pw::HapticController>();
    EXPECT_EQ(pw::HapticController::Instance.Get(), second);
    pw::Runtime::Get().DestroyImmediate(&second->gameObject());
    EXPECT_FALSE(pw::HapticController::Instance);  // absent, not the older one
    pw::Runtime::Get().DestroyImmediate(&first->gameObject());
    EXPECT_FALSE(pw::HapticController::Instance);
}

TEST_F(Haptics, TheFeltListenerHearsWhatIsFeltAndNothingMuted) {
    std::vector<pw::HapticPulse> felt;
    // The listener holds a reference to the local vector and survives a reset, so it has to be
    // removed before this test returns.
    pw::Haptics::SetFeltListener([&](pw::HapticPulse k) { felt.push_back(k); });
    auto* controller = pw::SceneObject::Create("Haptics")->AddComponent<pw::HapticController>();
    controller->LightImpact();
    pw::Haptics::SetEnabled(false);
    controller->Success();       // muted: not felt
    pw::Handheld::Vibrate();     // the platform's own: felt all the same
    pw::Runtime::Get().Reset();  // the listener belongs to the front end, not to a run
    pw::Handheld::Vibrate();
    pw::Haptics::SetFeltListener({});
    pw::Handheld::Vibrate();
    // One light impact, then one platform vibration before the reset and one after it; the last
    // call came after the listener was removed.
    EXPECT_EQ(felt,
              (std::vector<pw::HapticPulse>{pw::HapticPulse::LightImpact, pw::HapticPulse::PlatformVibrate,
                                            pw::HapticPulse::PlatformVibrate}));
}

}  // namespace
