/*
 * These tests check a hub that keeps a separate handler list for each event and has a raise method
 * for each. Recorder components write lines such as "r.Pair(-4,7)" into one shared journal, which
 * shows which handlers ran, in what order and with what arguments. The journal only grows, so a
 * test clears it before a raise it wants to see alone. Two helper behaviours act from inside a
 * raise: one changes the handler lists or raises again, the other fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menus/EventManager.h"
#include "platform/core/log.h"
#include "support/menus_fixture.h"

namespace {

using Tarnwick::EventManager;
using Strings = std::vector<std::string>;

class EventHubTest : public pwtest::MenusTest {};

TEST_F(EventHubTest, RaisesWithoutHandlersDoNothingAndReportNothing) {
    EventManager* hub = MakeHub();
    EXPECT_EQ(EventManager::Instance.Get(), hub);
    hub->SoundAction(true);
    hub->LevelStart();
    hub->LevelLoss();
    hub->LevelEnd(1, 2);
    hub->PlayerRevive();
    hub->PlayerReward();
    hub->PlayerWatchRewarded();
    hub->PlayerSpecChanged();
    hub->PlayerSkinChanged();
    hub->GameMenu();
    hub->PlayerSkinShown(3);
    hub->GameMenuChanged(false);
    // A raise over an empty list must not count as an error; the captured log would show a report.
    EXPECT_TRUE(pw::Log::Captured().empty());
}

// Each raise reaches its own event only: a crossed wire between two look-alike names shows here.
TEST_F(EventHubTest, EachRaiseCallsTheHandlersOfItsOwnEvent) {
    EventManager* hub = MakeHub();
    auto* r = MakeRecorder("r");
    using Plain = Tarnwick::GameEvent<> EventManager::*;
    // Events without arguments share one type, so a pointer to member lets the loop below
    // subscribe to each in turn. Events with arguments have other types and are checked after the
    // loop.
    const std::vector<std::pair<Plain, const char*>> plain = {
        {&EventManager::levelStart, "levelStart"},
        {&EventManager::levelLose, "levelLose"},
        {&EventManager::playerRevive, "playerRevive"},
        {&EventManager::playerReward, "playerReward"},
        {&EventManager::playerWatchRewarded, "playerWatchRewarded"},
        {&EventManager::playerSpecChanged, "playerSpecChanged"},
        {&EventManager::playerSkinChanged, "playerSkinChanged"},
        {&EventManager::gameMenu, "gameMenu"},
    };
    // Each entry is named after the event it must reach, not after the method called: LevelLoss()
    // stands under levelLose.
    const std::vector<std::pair<const char*, std::function<void()>>> raises = {
        {"levelStart", [hub] { hub->LevelStart(); }},
        {"levelLose", [hub] { hub->LevelLoss(); }},
        {"playerRevive", [hub] { hub->PlayerRevive(); }},
        {"playerReward", [hub] { hub->PlayerReward(); }},
        {"playerWatchRewarded", [hub] { hub->PlayerWatchRewarded(); }},
        {"playerSpecChanged", [hub] { hub->PlayerSpecChanged(); }},
        {"playerSkinChanged", [hub] { hub->PlayerSkinChanged(); }},
        {"gameMenu", [hub] { hub->GameMenu(); }},
    };
    // All 8 x 8 pairs are tried with one handler subscribed at a time, so only the 8 pairs with
    // equal names may write a line. The unsubscribe at the end of each pass keeps a handler from
    // leaking into the next pair.
    for (const auto& [raiseName, raise] : raises) {
        for (const auto& [event, eventName] : plain) {
            SCOPED_TRACE(std::string(raiseName) + " with a handler on " + eventName);
            (hub->*event).Subscribe(r, &pwtest::EventRecorder::Action);
            Journal().clear();
            raise();
            EXPECT_EQ(Journal().size(), std::string(raiseName) == eventName ? 1u : 0u);
            (hub->*event).Unsubscribe(r, &pwtest::EventRecorder::Action);
        }
    }

    hub->SounChanged.Subscribe(r, &pwtest::EventRecorder::Flag);
    hub->levelEnd.Subscribe(r, &pwtest::EventRecorder::Pair);
    hub->playerShowSkin.Subscribe(r, &pwtest::EventRecorder::Number);
    hub->inGameMenu.Subscribe(r, &pwtest::EventRecorder::Flag);
    Journal().clear();
    hub->SoundAction(true);
    // Two different numbers, one negative, show that the arguments arrive unchanged and in order.
    hub->LevelEnd(-4, 7);
    hub->PlayerSkinShown(12);
    hub->GameMenuChanged(false);
    EXPECT_EQ(Journal(), (Strings{"r.Flag(true)", "r.Pair(-4,7)", "r.Number(12)", "r.Flag(false)"}));
}

TEST_F(EventHubTest, AHandlerSubscribedTwiceRunsTwiceAndOneUnsubscribeLeavesOne) {
    EventManager* hub = MakeHub();
    auto* a = MakeRecorder("a");
    auto* b = MakeRecorder("b");
    hub->levelStart.Subscribe(a, &pwtest::EventRecorder::Action);
    hub->levelStart.Subscribe(b, &pwtest::EventRecorder::Action);
    hub->levelStart.Subscribe(a, &pwtest::EventRecorder::Action);
    hub->LevelStart();
    EXPECT_EQ(Journal(), (Strings{"a.Action()", "b.Action()", "a.Action()"}));

    // The last equal entry goes, so the order of the rest stays.
    hub->levelStart.Unsubscribe(a, &pwtest::EventRecorder::Action);
    Journal().clear();
    hub->LevelStart();
    // The list was a, b, a. Removing the first a instead would have left b, a, and the journal
    // would show that order.
    EXPECT_EQ(Journal(), (Strings{"a.Action()", "b.Action()"}));

    // Another method of the same behaviour, or the same method of another, is not equal.
    hub->playerShowSkin.Subscribe(a, &pwtest::EventRecorder::Number);
    // Recorder c was never subscribed, so the same method on a different target must remove
    // nothing and the count stays at 2.
    hub->levelStart.Unsubscribe(MakeRecorder("c"), &pwtest::EventRecorder::Action);
    EXPECT_EQ(hub->levelStart.Count(), 2u);
    hub->inGameMenu.Subscribe(a, &pwtest::EventRecorder::Flag);
    // SounChanged and inGameMenu take the same kind of handler but keep separate lists, so
    // removing from one leaves the other's entry.
    hub->SounChanged.Unsubscribe(a, &pwtest::EventRecorder::Flag);
    EXPECT_EQ(hub->inGameMenu.Count(), 1u);

    hub->levelStart.Unsubscribe(a, &pwtest::EventRecorder::Action);
    hub->levelStart.Unsubscribe(a, &pwtest::EventRecorder::Action);  // none left: unchanged
    Journal().clear();
    hub->LevelStart();
    EXPECT_EQ(Journal(), (Strings{"b.Action()"}));
}

// The three recorders share one journal, so a single comparison checks both the arguments and the
// calling order.
TEST_F(EventHubTest, LevelEndPassesBothNumbersToEveryHandlerInSubscriptionOrder) {
    EventManager* hub = MakeHub();
    for (const char* name : {"first", "second", "third"})
        hub->levelEnd.Subscribe(MakeRecorder(name), &pwtest::EventRecorder::Pair);
    hub->LevelEnd(5, 10);
    EXPECT_EQ(Journal(), (Strings{"first.Pair(5,10)", "second.Pair(5,10)", "third.Pair(5,10)"}));
}

// A handler that changes the list while the raise runs.
class Rewirer : public pw::Behaviour {
    PW_COMPONENT(Rewirer)
public:
    // The test must set this before a raise reaches AddOther or DropOther, as both pass it on to
    // the hub.
    pwtest::EventRecorder* other = nullptr;
    void AddOther() {
        // The line is written before the list changes, so the journal shows where in the raise the
        // change was made.
        pwtest::EventRecorder::journal.get().push_back("AddOther");
        EventManager::Instance->levelStart.Subscribe(other, &pwtest::EventRecorder::Action);
    }
    void DropOther() {
        pwtest::EventRecorder::journal.get().push_back("DropOther");
        EventManager::Instance->levelStart.Unsubscribe(other, &pwtest::EventRecorder::Action);
    }
    void RaiseAgain() {
        pwtest::EventRecorder::journal.get().push_back("RaiseAgain");
        // It removes itself before raising; otherwise each nested raise would call it again
        // without end.
        EventManager::Instance->gameMenu.Unsubscribe(this, &Rewirer::RaiseAgain);
        EventManager::Instance->GameMenu();
    }
};

TEST_F(EventHubTest, ChangesMadeDuringARaiseTakeEffectFromTheNextRaise) {
    EventManager* hub = MakeHub();
    auto* rewirer = pw::SceneObject::Create("rewirer")->AddComponent<Rewirer>();
    rewirer->other = MakeRecorder("other");

    hub->levelStart.Subscribe(rewirer, &Rewirer::AddOther);
    hub->LevelStart();
    // The raise runs over the handlers present when it began, so the one added during it stays
    // silent.
    EXPECT_EQ(Journal(), (Strings{"AddOther"}));
    Journal().clear();
    hub->LevelStart();
    // This raise also ran AddOther again, so other is now subscribed twice. That is why two
    // unsubscribes follow below.
    EXPECT_EQ(Journal(), (Strings{"AddOther", "other.Action()"}));

    // Unsubscribing during a raise: the handler removed still runs in this raise.
    hub->levelStart.Unsubscribe(rewirer, &Rewirer::AddOther);
    hub->levelStart.Unsubscribe(rewirer->other, &pwtest::EventRecorder::Action);
    hub->levelStart.Unsubscribe(rewirer->other, &pwtest::EventRecorder::Action);
    hub->levelStart.Subscribe(rewirer, &Rewirer::DropOther);
    hub->levelStart.Subscribe(rewirer->other, &pwtest::EventRecorder::Action);
    Journal().clear();
    hub->LevelStart();
    EXPECT_EQ(Journal(), (Strings{"DropOther", "other.Action()"}));
    Journal().clear();
    hub->LevelStart();
    EXPECT_EQ(Journal(), (Strings{"DropOther"}));

    // A raise from inside a handler of the same event.
    hub->gameMenu.Subscribe(rewirer, &Rewirer::RaiseAgain);
    hub->gameMenu.Subscribe(rewirer->other, &pwtest::EventRecorder::Action);
    Journal().clear();
    hub->GameMenu();
    // The outer raise began with RaiseAgain and other. RaiseAgain leaves the list and raises
    // again, which calls other once; the outer raise then goes on to its own call of other, giving
    // two lines.
    EXPECT_EQ(Journal(), (Strings{"RaiseAgain", "other.Action()", "other.Action()"}));
}

// The test never assigns missing, so Touch fails when it goes through the empty reference.
class Careless : public pw::Behaviour {
    PW_COMPONENT(Careless)
public:
    pw::Ref<pw::SceneObject> missing;
    void Fields(pw::FieldVisitor& v) override { v("missing", missing); }
    void Touch() { missing->SetActive(true); }
};

TEST_F(EventHubTest, DestroyedTargetsAreSkippedAndAFailingHandlerEndsOnlyItself) {
    EventManager* hub = MakeHub();
    auto* gone = MakeRecorder("gone");
    auto* careless = pw::SceneObject::Create("careless")->AddComponent<Careless>();
    hub->levelStart.Subscribe(gone, &pwtest::EventRecorder::Action);
    hub->levelStart.Subscribe(careless, &Careless::Touch);
    hub->levelStart.Subscribe(MakeRecorder("kept"), &pwtest::EventRecorder::Action);
    // The recorder is destroyed while still subscribed, and the frame lets the destruction finish
    // before the raise.
    pw::Destroy(&gone->gameObject());
    Frame();

    hub->LevelStart();
    // The kept recorder was subscribed last, so its line shows that the raise went on past both
    // the destroyed target and the failure.
    EXPECT_EQ(Journal(), (Strings{"kept.Action()"}));
    // A single entry also means that skipping the destroyed target is not reported.
    EXPECT_EQ(pw::Log::Captured().size(), 1u);  // the absent reference in Touch
    // Of three entries two remain: a handler that fails stays subscribed.
    EXPECT_EQ(hub->levelStart.Count(), 2u);     // the destroyed one is dropped
}

}  // namespace
