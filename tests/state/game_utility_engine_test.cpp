// The utility operations that go through the engine: tweens, the main camera, blend shapes, the
// navigation agent, colours of widgets and shapes, and the UI ray cast at the pointer.
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/services/camera.h"
#include "platform/services/input.h"
#include "platform/services/navigation.h"
#include "platform/services/render.h"
#include "platform/services/ui.h"
#include "state/game_utility.h"
#include "support/runtime_fixture.h"

namespace {

using Dresk::Helper::GameUtility;
using pw::Vector2;
using pw::Vector3;

class GameUtilityEngineTest : public pwtest::RuntimeTest {};

// Any behaviour will do to own a routine.
class RoutineOwner final : public pw::Behaviour {
    PW_COMPONENT(RoutineOwner)
};

// Compares axis by axis, so a failure names the coordinate that is off.
void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(GameUtilityEngineTest, GoToTransformMovesOverTheLongerTimeAndTurnsOverTheGivenOne) {
    auto* source = pw::SceneObject::Create("source");
    auto* target = pw::SceneObject::Create("target");
    target->transform().SetPosition({4, 2, 0});
    target->transform().SetEulerAngles({0, 90, 0});

    pw::Tween move =
        GameUtility::GoToTransform(source->transform(), target->transform(), 1, 2, pw::Ease::Linear);
    // The turn lasts 1 s and the move 2 s. After one second the linear move is half way, at {2, 1,
    // 0}, while the turn has already reached its 90 degrees.
    RunGameSeconds(1);
    ExpectNear(source->transform().position(), {2, 1, 0}, 1e-4f, "half way after one second");
    EXPECT_NEAR(source->transform().eulerAngles().y, 90, 0.01f);
    EXPECT_TRUE(move.IsPlaying());  // the handle is the move's, still running
    RunGameSeconds(1);
    // The end is compared exactly: the move must land on the target itself and not merely near it.
    EXPECT_EQ(source->transform().position(), (Vector3{4, 2, 0}));
    EXPECT_FALSE(move.IsActive());
}

TEST_F(GameUtilityEngineTest, CameraConversionsThroughTheMainCamera) {
    // Gives an aspect ratio of 2 and puts the screen centre at pixel {500, 250}, which the pointer
    // checks below rely on.
    pw::Screen::SetSize(1000, 500);
    EXPECT_FLOAT_EQ(GameUtility::GetAspectRatio(), 2);

    // Nothing to convert with yet: a plain answer and a line saying why.
    EXPECT_EQ(GameUtility::GetScreenRatioOfWorldPosition({0, 0, 10}), (Vector2{0, 0}));
    EXPECT_EQ(pw::Log::CountCaptured("GameUtility.GetScreenRatioOfWorldPosition: no main camera"), 1);
    EXPECT_EQ(GameUtility::MouseWorldPosition(10), (Vector3{0, 0, 0}));

    auto* camObject = pw::SceneObject::Create("cam");
    // The tag marks this as the main camera, since the conversions take no camera as an argument.
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<pw::Camera>();
    camObject->transform().SetPosition({1, 2, 3});

    // The camera stands at {1, 2, 3} unturned and looks along +z, so a point 10 units ahead, at z
    // = 13, falls on the middle of the screen, which is the ratio 0.5 on both axes.
    const Vector2 centre = GameUtility::GetScreenRatioOfWorldPosition({1, 2, 13});
    EXPECT_NEAR(centre.x, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-6f);
    // The right edge of the view at that depth.
    const Vector3 rightEdge = cam->ScreenToWorldPoint({1000, 250, 10});
    EXPECT_NEAR(GameUtility::GetScreenRatioOfWorldPosition(rightEdge).x, 1, 1e-5f);

    // A canvas of 800 x 600 has its centre at 0: the right edge is +400, the centre 0.
    const Vector2 onCanvas = GameUtility::GetCanvasPositionFromWorldPosition(rightEdge, Vector2{800, 600});
    // The ratio counts from the canvas centre: (1 - 0.5) * 800 = 400 across and (0.5 - 0.5) * 600
    // = 0 up.
    EXPECT_NEAR(onCanvas.x, 400, 1e-3f);
    EXPECT_NEAR(onCanvas.y, 0, 1e-3f);
    // The other overload takes a placement and must use its size in the same way.
    auto* canvas = pw::SceneObject::Create("canvas")->AddComponent<pw::RectPlacement>();
    canvas->size = {800, 600};
    const Vector2 centreOnCanvas = GameUtility::GetCanvasPositionFromWorldPosition({1, 2, 13}, *canvas);
    EXPECT_NEAR(centreOnCanvas.x, 0, 1e-3f);
    EXPECT_NEAR(centreOnCanvas.y, 0, 1e-3f);

    pw::Input::FeedMouseMotion({500, 250});
    // The way back: the centre pixel at depth 10 gives the point that was projected to the centre
    // above.
    ExpectNear(GameUtility::MouseWorldPosition(10), {1, 2, 13}, 1e-4f, "pointer at the screen centre");
    pw::Input::FeedMouseMotion({1000, 250});
    ExpectNear(GameUtility::MouseWorldPosition(10), rightEdge, 1e-4f, "pointer at the right edge");
}

TEST_F(GameUtilityEngineTest, BlendShapeIndexByExactName) {
    auto* mesh = pw::SceneObject::Create("face")->AddComponent<pw::SkinnedMesh>();
    mesh->blendShapeNames = {"Smile", "Blink", "Inflate"};
    const struct {
        const char* name;
        int index;
    } cases[] = {{"Smile", 0}, {"Inflate", 2}, {"inflate", -1}, {"Frown", -1}, {"", -1}};
    // The match is exact and case counts, so "inflate" does not find "Inflate". No match, the
    // empty name included, gives -1.
    for (const auto& c : cases) EXPECT_EQ(GameUtility::GetBSIndexByName(*mesh, c.name), c.index) << c.name;
}

class AgentFollow : public GameUtilityEngineTest {
protected:
    void SetUp() override {
        GameUtilityEngineTest::SetUp();
        auto* walker = pw::SceneObject::Create("walker");
        agent = walker->AddComponent<pw::NavAgent>();
        agent->speed = 2;
        // The owner sits on the walker itself, so a routine it starts ends when the walker is
        // deactivated. The last test of this fixture uses a second owner elsewhere to avoid just
        // that.
        owner = walker->AddComponent<RoutineOwner>();
        target = &pw::SceneObject::Create("target")->transform();
    }
    // Counts the routines on the agent's object only, and reads through `agent`, so it must not be
    // called once the agent is destroyed.
    int Running() const { return agent->gameObject().liveRoutines; }

    pw::NavAgent* agent = nullptr;
    RoutineOwner* owner = nullptr;
    pw::Transform* target = nullptr;
};

TEST_F(AgentFollow, ChasesAMovingTargetEveryFifthOfASecondAndEndsWithinTheDistance) {
    target->SetPosition({0, 0, 10});
    // The routine runs up to its first wait inside StartRoutine, which is why the destination is
    // already set with no frame played.
    owner->StartRoutine(GameUtility::AgentFollowTarget(agent, target, 1));
    EXPECT_EQ(agent->destination(), (Vector3{0, 0, 10}));

    target->SetPosition({0, 0, 20});
    // 0.1 s is short of the 0.2 s wait, so the old destination stands. Another 0.15 s makes 0.25 s
    // and takes the routine past it.
    RunGameSeconds(0.1);
    EXPECT_EQ(agent->destination(), (Vector3{0, 0, 10}));  // not before the wait is over
    RunGameSeconds(0.15);
    EXPECT_EQ(agent->destination(), (Vector3{0, 0, 20}));

    target->SetPosition({0, 0, 4});
    RunGameSeconds(3);  // 2 units a second: long since within 1 of z = 4
    EXPECT_EQ(Running(), 0);
    // Moved after the routine has ended, so a destination still at z = 4 shows that nothing
    // follows the target any more.
    target->SetPosition({0, 0, 30});
    RunGameSeconds(1);
    EXPECT_EQ(agent->destination(), (Vector3{0, 0, 4}));  // no longer followed
}

TEST_F(AgentFollow, MeasuresOnlyTheGroundPlane) {
    // With the height counted the distance would be about 50 and the chase would begin. Over the
    // ground it is 0.5, within the limit of 1, so the routine ends in its first step without
    // giving the agent a path.
    target->SetPosition({0.5f, 50, 0});  // far above, but 0.5 away over the ground
    owner->StartRoutine(GameUtility::AgentFollowTarget(agent, target, 1));
    EXPECT_EQ(Running(), 0);
    EXPECT_FALSE(agent->hasPath());
}

TEST_F(AgentFollow, StopsWithItsObjectAndWhenAPartnerIsDestroyed) {
    // 100 units at 2 units a second cannot be covered in this test, so no routine here ends by
    // arriving.
    target->SetPosition({0, 0, 100});
    owner->StartRoutine(GameUtility::AgentFollowTarget(agent, target, 1));
    // Deactivating the object ends its routine at once; no frame is run before the count.
    agent->gameObject().SetActive(false);
    EXPECT_EQ(Running(), 0);

    // Started by a behaviour elsewhere: ends once the target is gone, and likewise the agent.
    auto* director = pw::SceneObject::Create("director")->AddComponent<RoutineOwner>();
    agent->gameObject().SetActive(true);
    director->StartRoutine(GameUtility::AgentFollowTarget(agent, target, 1));
    EXPECT_EQ(director->gameObject().liveRoutines, 1);
    // The director's object stays alive, so nothing stops this routine from outside: it has to
    // notice the missing target by itself. The 0.5 s below give it more than two of its waits to
    // do so.
    pw::Runtime::Get().Destroy(&target->gameObject());
    RunGameSeconds(0.5);
    EXPECT_EQ(director->gameObject().liveRoutines, 0);

    // The first target is gone, so the agent's half of the test needs a new one, again too far off
    // to reach.
    auto* other = &pw::SceneObject::Create("other target")->transform();
    other->SetPosition({0, 0, -100});
    director->StartRoutine(GameUtility::AgentFollowTarget(agent, other, 1));
    pw::Runtime::Get().Destroy(&agent->gameObject());
    RunGameSeconds(0.5);
    // The count is taken from the director because `agent` now points to a destroyed object.
    EXPECT_EQ(director->gameObject().liveRoutines, 0);
    // The message after << is evaluated only on failure, when there is a first line to show.
    EXPECT_TRUE(pw::Log::Captured().empty()) << pw::Log::Captured().front();  // ended, not failed
}

TEST_F(GameUtilityEngineTest, AlphaSettersKeepTheColour) {
    const pw::Color start{0.1f, 0.2f, 0.3f, 1};
    const pw::Color faded{0.1f, 0.2f, 0.3f, 0.4f};
    auto* o = pw::SceneObject::Create("hud");
    auto* shape = o->AddComponent<pw::Shape>();
    auto* image = o->AddComponent<pw::Image>();
    auto* raw = o->AddComponent<pw::RawImage>();
    auto* text = o->AddComponent<pw::TextLabel>();
    // One chained assignment gives all four the same start colour, which differs from `faded` in
    // its alpha alone.
    auto reset = [&] { shape->color = image->color = raw->color = text->color = start; };

    reset();
    GameUtility::ChangeAlphaSprite(*shape, 0.4f);
    GameUtility::ChangeAlphaImage(*image, 0.4f);
    GameUtility::ChangeAlphaText(*text, 0.4f);
    EXPECT_EQ(shape->color, faded);
    EXPECT_EQ(image->color, faded);
    EXPECT_EQ(text->color, faded);

    // Without this the second round would find the alpha left by the first and pass whatever the
    // function did.
    reset();
    // The list needs one common type, hence the casts. They also leave the function nothing but a
    // Behaviour, so it must find out for itself which kind of graphic it was given.
    for (pw::Behaviour* graphic : {static_cast<pw::Behaviour*>(image), static_cast<pw::Behaviour*>(raw),
                                   static_cast<pw::Behaviour*>(text)})
        GameUtility::ChangeAlphaMaskableGraphic(*graphic, 0.4f);
    EXPECT_EQ(image->color, faded);
    EXPECT_EQ(raw->color, faded);
    EXPECT_EQ(text->color, faded);

    // A behaviour that is not a graphic is reported in one log line that names it.
    auto* button = o->AddComponent<pw::Button>();  // no colour of its own
    GameUtility::ChangeAlphaMaskableGraphic(*button, 0.4f);
    EXPECT_EQ(pw::Log::CountCaptured("GameUtility.ChangeAlphaMaskableGraphic: " + button->Describe() +
                                     " is not a UI graphic"),
              1);
}

class UIUnderMouse : public GameUtilityEngineTest {
protected:
    // A full-screen canvas with, from bottom to top: a "Slot" image at 100..300 and an "Icon"
    // image at 200..400 (both ray cast targets), and a plain picture over both at 150..350.
    void SetUp() override {
        GameUtilityEngineTest::SetUp();
        auto* root = pw::SceneObject::Create("Canvas");
        canvas = root->AddComponent<pw::Canvas>();
        Widget(root, "Slot 3", "Slot", {200, 200}, true);
        Widget(root, "Icon", "Icon", {300, 300}, true);
        Widget(root, "Backdrop", "Untagged", {250, 250}, false);
        auto* other = pw::SceneObject::Create("Popup");
        popup = other->AddComponent<pw::Canvas>();
        // A canvas of its own for the one widget far from the others, so that a search can be
        // limited to either canvas.
        popup->sortingOrder = 5;
        Widget(other, "Close", "Icon", {900, 900}, true);
    }
    static void Widget(pw::SceneObject* parent, const char* name, const char* tag, Vector2 centre, bool hit) {
        auto* o = pw::SceneObject::Create(name, parent);
        o->tag = tag;
        auto* place = o->AddComponent<pw::RectPlacement>();
        // With the anchor at zero, positions count from the same corner as the pointer's
        // coordinates. A centre of {200, 200} and a size of 200 then cover 100 to 300 on both
        // axes.
        place->anchor = {0, 0};
        place->position = centre;
        place->size = {200, 200};
        // Only an image that is a ray cast target can be found under the pointer; the backdrop
        // passes false.
        o->AddComponent<pw::Image>()->raycastTarget = hit;
    }
    // Turns null into a word, so that the cases can state a miss as plain text.
    static std::string NameOf(const pw::SceneObject* o) { return o ? o->name : "nothing"; }

    pw::Canvas* canvas = nullptr;
    pw::Canvas* popup = nullptr;
};

TEST_F(UIUnderMouse, FindsTheFirstHitByTagOrName) {
    // Each key is tried both as a tag and as a name, which must not be mixed up: "Slot" is only a
    // tag and "Slot 3" only a name. The search goes on past a hit that does not match, so the slot
    // is found beneath the icon.
    const struct {
        Vector2 pointer;
        const char* key;
        const char* byTag;   // GetUIElementOnMouse(null, key)
        const char* byName;  // GetUIElementOnMouseByName(null, key)
    } cases[] = {
        {{250, 250}, "Slot", "Slot 3", "nothing"},  // covered by the icon, still hit
        {{250, 250}, "Icon", "Icon", "Icon"},
        {{250, 250}, "Slot 3", "nothing", "Slot 3"},
        {{350, 350}, "Slot", "nothing", "nothing"},      // only the icon there
        {{250, 250}, "Untagged", "nothing", "nothing"},  // the picture is no ray cast target
        {{250, 250}, "Backdrop", "nothing", "nothing"},
        {{600, 600}, "Icon", "nothing", "nothing"},  // empty screen
        {{900, 900}, "Icon", "Close", "nothing"},
    };
    for (const auto& c : cases) {
        pw::Input::FeedMouseMotion(c.pointer);
        // A null canvas means all canvases, which is how the popup's "Close" is found at {900,
        // 900}.
        EXPECT_EQ(NameOf(GameUtility::GetUIElementOnMouse(nullptr, c.key)), c.byTag) << c.key;
        EXPECT_EQ(NameOf(GameUtility::GetUIElementOnMouseByName(nullptr, c.key)), c.byName) << c.key;
    }
}

TEST_F(UIUnderMouse, OnlyTheGivenCanvasAndOnlyWhatIsShown) {
    pw::Input::FeedMouseMotion({900, 900});
    EXPECT_EQ(NameOf(GameUtility::GetUIElementOnMouse(popup, "Icon")), "Close");
    // The popup has a match under the pointer, but a search limited to the other canvas must not
    // return it.
    EXPECT_EQ(NameOf(GameUtility::GetUIElementOnMouse(canvas, "Icon")), "nothing");

    pw::Input::FeedMouseMotion({250, 250});
    EXPECT_EQ(NameOf(GameUtility::GetUIElementOnMouse(canvas, "Icon")), "Icon");
    canvas->SetEnabled(false);  // a hidden canvas is hit by nothing
    // The icon was the match here a moment ago, so disabling its canvas is what removes it, even
    // from a search over all canvases.
    EXPECT_EQ(NameOf(GameUtility::GetUIElementOnMouse(nullptr, "Icon")), "nothing");
}

}  // namespace
