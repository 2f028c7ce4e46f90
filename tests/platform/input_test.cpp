/*
 * Checks how fed touches and mouse events turn into what a behaviour sees in each frame step. A
 * watcher writes one line per update, so a test feeds input, runs some frames and compares the
 * list of lines with the phases it expects. Other tests cover input for unknown fingers and the
 * replaceable function that decides whether a pointer is over a control.
 */
#include "platform/services/input.h"

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"

namespace {

using pw::TouchPhase;
using pw::Vector2;

const char* Name(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

// Writes what its frame update sees: "-" for no touch, else "<finger>:<phase>" per touch.
class TouchWatcher : public pw::Behaviour {
    PW_COMPONENT(TouchWatcher)
public:
    std::vector<std::string> seen;
    bool tapInUpdate = false;
    void OnUpdate() override {
        if (tapInUpdate) {
            // Cleared before feeding, so only one touch is injected however many frames follow.
            tapInUpdate = false;
            pw::Input::InjectTouch(7, TouchPhase::Began, {1, 1});
        }
        std::string line;
        for (int i = 0; i < pw::Input::touchCount(); ++i) {
            pw::Touch t = pw::Input::GetTouch(i);
            if (!line.empty()) line += " ";
            line += std::to_string(t.fingerId) + ":" + Name(t.phase);
        }
        // An entry is written even without touches, so the position in the list tells which step
        // saw what.
        seen.push_back(line.empty() ? "-" : line);
    }
};

class InputTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        uiTest = pw::Input::CurrentPointerOverControlTest();  // the widgets' own, put back after
        watcher = pw::SceneObject::Create("watcher")->AddComponent<TouchWatcher>();
        Frame();  // the watcher's start hook
        // Drops what the start frame wrote, so that the first entry belongs to the first step a
        // test runs itself.
        watcher->seen.clear();
    }
    void TearDown() override {
        // A runtime reset keeps this function, so without putting it back a test's own function
        // would stay in force for later tests.
        pw::Input::SetPointerOverControlTest(uiTest);
        RuntimeTest::TearDown();
    }
    TouchWatcher* watcher = nullptr;
    pw::Input::PointerOverControlTest uiTest;
};

using Lines = std::vector<std::string>;

TEST_F(InputTest, EachPhaseIsSeenByExactlyOneStep) {
    pw::Input::InjectTouch(3, TouchPhase::Began, {10, 20});
    Frames(2);
    pw::Input::InjectTouch(3, TouchPhase::Moved, {15, 22});
    pw::Touch moved = pw::Input::GetTouch(0);  // what the next step will see
    Frames(2);
    pw::Input::InjectTouch(3, TouchPhase::Ended, {15, 22});
    Frames(2);
    // Began, moved and ended each last one step; a finger that stays down without new input reads
    // as stationary, and after the end the touch is gone.
    EXPECT_EQ(watcher->seen, (Lines{"3:began", "3:stationary", "3:moved", "3:stationary", "3:ended", "-"}));
    // From (10, 20) to (15, 22) is a change of (5, 2).
    EXPECT_EQ(moved.deltaPosition, (Vector2{5, 2}));
    EXPECT_EQ(moved.position, (Vector2{15, 22}));
}

TEST_F(InputTest, ATapFedBeforeOneStepShowsInTwoSteps) {
    pw::Input::Tap(1, {5, 5});
    pw::Input::InjectTouch(2, TouchPhase::Began, {50, 50});  // a second finger keeps its own pace
    Frames(3);
    // The tap's end is held back to the second step so that its beginning can be seen, while
    // finger 2 turns stationary in that same step.
    EXPECT_EQ(watcher->seen, (Lines{"1:began 2:began", "1:ended 2:stationary", "2:stationary"}));
}

TEST_F(InputTest, ATouchFedDuringAStepShowsFromTheNextStep) {
    watcher->tapInUpdate = true;
    Frames(2);
    // The touch is fed before the watcher reads the list, yet the first step still shows none: the
    // list does not change within a step.
    EXPECT_EQ(watcher->seen, (Lines{"-", "7:began"}));
}

TEST_F(InputTest, InputForAFingerThatIsNotDownIsIgnored) {
    pw::Input::InjectTouch(4, TouchPhase::Moved, {1, 1});
    pw::Input::InjectTouch(4, TouchPhase::Ended, {1, 1});
    pw::Input::InjectTouch(4, TouchPhase::Stationary, {1, 1});
    Frame();
    EXPECT_EQ(watcher->seen, (Lines{"-"}));
    // With no touches, index 0 gives a placeholder with finger -1 and the canceled phase.
    pw::Touch none = pw::Input::GetTouch(0);
    EXPECT_EQ(none.fingerId, -1);
    EXPECT_EQ(none.phase, TouchPhase::Canceled);
    // Three ignored inputs leave a single log entry.
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
}

TEST_F(InputTest, TheMouseButtonReadsAsFingerZero) {
    pw::Input::FeedMouseMotion({3, 4});  // button up: only the pointer moves
    Frame();
    pw::Input::FeedMouseButton(true, {100, 200});
    Frame();
    pw::Input::FeedMouseMotion({110, 200});
    Frame();
    pw::Input::FeedMouseButton(false, {110, 200});
    Frames(2);
    EXPECT_EQ(watcher->seen, (Lines{"-", "0:began", "0:moved", "0:ended", "-"}));
    EXPECT_EQ(pw::Input::mousePosition(), (Vector2{110, 200}));
}

TEST_F(InputTest, PointerOverControlAsksTheUiLayerWithTheFingersPosition) {
    pw::Input::InjectTouch(2, TouchPhase::Began, {40, 900});
    pw::Input::SetPointerOverControlTest(nullptr);
    EXPECT_FALSE(pw::Input::IsPointerOverControl(2));  // no UI layer: nothing is a control

    std::vector<std::string> asked;
    pw::Input::SetPointerOverControlTest([&asked](int finger, Vector2 at) {
        asked.push_back(std::to_string(finger) + "@" + std::to_string(int(at.x)) + "," +
                        std::to_string(int(at.y)));
        return at.y > 800;  // a button bar along the top
    });
    EXPECT_TRUE(pw::Input::IsPointerOverControl(2));
    pw::Input::FeedMouseMotion({10, 10});
    EXPECT_FALSE(pw::Input::IsPointerOverControl(-1));  // no such finger: the pointer's position
    EXPECT_EQ(asked, (Lines{"2@40,900", "-1@10,10"}));

    pw::Runtime::Get().Reset();  // the test belongs to the UI layer and stays; touches go
    EXPECT_EQ(pw::Input::touchCount(), 0);
    // With no touch left the function is still asked, which makes the third entry in the list.
    EXPECT_TRUE(pw::Input::IsPointerOverControl(0) == false);
    EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
