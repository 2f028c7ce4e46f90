// Spinners, the texture scroller, the picture animation, the coin drop and the settings toggle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/services/animation.h"
#include "platform/services/render.h"
#include "platform/services/rigid_body.h"
#include "platform/services/ui.h"
#include "support/workshop_world_fixture.h"
#include "workshop/CoinCollider.h"
#include "workshop/GIF_Animation.h"
#include "workshop/Offset_Move.h"
#include "workshop/Rotate_OBJ_X.h"
#include "workshop/Rotate_OBJ_Z.h"
#include "workshop/UI_Manager.h"

namespace {

using pwtest::WorkshopWorldTest;

class PropsTest : public WorkshopWorldTest {};

// Both flags are set before the caller runs a frame, so the spinner's first frame already sees the
// chosen direction.
template <class Spinner>
Spinner* MakeSpinner(bool left, bool right) {
    auto* s = pw::SceneObject::Create("Spinner")->AddComponent<Spinner>();
    s->Left = left;
    s->right = right;
    return s;
}

// One row drives both spinners. The sign of turnPerFrame gives the direction, and the checks
// multiply it by 5 for the X spinner and 4 for the Z spinner.
struct FrameSpinnerCase {
    bool left, right;
    float scale;
    float turnPerFrame;  // in units of Value
};

TEST_F(PropsTest, FrameSpinnersTurnOnlyAtNormalSpeed) {
    const FrameSpinnerCase cases[] = {
        {false, false, 1.0f, 0},                                                  // neither way: never moves
        {true, false, 1.0f, 1},  {false, true, 1.0f, -1}, {true, true, 1.0f, 1},  // Left wins
        {true, false, 1.1f, 0},                                                   // a tap boost freezes it
        {true, false, 0.5f, 0},                                                   // so does slow motion
    };
    for (const auto& c : cases) {
        // A fresh runtime for each row keeps the scale set by the previous row out of the first
        // frame below.
        pw::Runtime::Get().Reset();
        auto* x = MakeSpinner<Rotate_OBJ_X>(c.left, c.right);
        auto* z = MakeSpinner<Rotate_OBJ_Z>(c.left, c.right);
        Frames(1);  // start hooks take the angles; this frame already turns at scale 1
        const pw::Vector3 x0 = x->angle, z0 = z->angle;
        pw::Time::SetScale(c.scale);
        Frames(3);
        SCOPED_TRACE(testing::Message() << "left " << c.left << " right " << c.right << " scale " << c.scale);
        // With Left at scale 1, three frames give 3 * 1 * 5 = 15 degrees here and 3 * 1 * 4 = 12
        // for Z; with only right set, -15 and -12.
        EXPECT_FLOAT_EQ(x->angle.x - x0.x, 3 * c.turnPerFrame * 5.0f);
        EXPECT_FLOAT_EQ(z->angle.z - z0.z, 3 * c.turnPerFrame * 4.0f);
        // The angle field can run below 0 while the transform is compared within one turn: four
        // frames to the right from 0 give -20, which is read back as 340.
        EXPECT_NEAR(x->transform().localEulerAngles().x, pw::math::Repeat360(x->angle.x), 1e-2f);
        EXPECT_NEAR(z->transform().localEulerAngles().z, pw::math::Repeat360(z->angle.z), 1e-2f);
    }
}

TEST_F(PropsTest, WheelSpinnerTurnsEveryPhysicsStepScaledByTheTimeScale) {
    auto* still = MakeSpinner<Rotate_Y_SubObj_Weapon>(false, false);
    auto* wheel = MakeSpinner<Rotate_Y_SubObj_Weapon>(true, false);
    Frames(1);
    pw::Time::SetScale(1.1f);
    const float start = wheel->angle.x;
    // The number of physics steps in two frames need not be two, so the steps are counted instead
    // of assumed.
    const int64_t steps0 = pw::Runtime::Get().FixedStepsDone();
    Frames(2);
    const int64_t steps = pw::Runtime::Get().FixedStepsDone() - steps0;
    // With no step done, the comparison below would hold for a wheel that never turns.
    ASSERT_GT(steps, 0);
    float expected = start;
    // 7 * 1.1 = 7.7 degrees a step, added one step at a time so that rounding builds up as in a
    // running sum.
    for (int64_t i = 0; i < steps; ++i) expected += 7.0f * 1.1f;
    EXPECT_FLOAT_EQ(wheel->angle.x, expected);
    EXPECT_EQ(still->angle.x, 0.0f);
}

TEST_F(PropsTest, TextureScrollsWithGameTime) {
    auto* strip = Obj("Belt");
    auto* rend = strip->AddComponent<pw::Renderer>();
    auto* original = Obj("Mat")->AddComponent<pw::Material>();
    rend->sharedMaterials.emplace_back(original);
    auto* scroller = strip->AddComponent<Offset_Move>();
    auto* shared = Obj("Shared")->AddComponent<pw::Material>();
    auto* upDown = Obj("Road")->AddComponent<Offset_Move>();
    upDown->IS_Y = true;
    // This scroller gets its material directly and has no renderer, so the shared material itself
    // is moved, along y and in the negative direction.
    upDown->Mat = shared;
    Frames(30);
    // The offset follows from the current time alone and is not wrapped. After 30 frames, about
    // 0.5 s, it is about 1.825.
    const float d = pw::Time::Now() * 3.65f;
    EXPECT_EQ(rend->material()->GetTextureOffset("_MainTex"), (pw::Vector2{d, 0}));
    EXPECT_EQ(original->GetTextureOffset("_MainTex"), (pw::Vector2{0, 0}));  // only this belt's copy moves
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), (pw::Vector2{0, -d}));
    EXPECT_FLOAT_EQ(scroller->scrollSpeed, 3.65f);
}

// The distinct pictures shown while `seconds` of game time pass.
std::vector<std::string> PicturesOver(pw::RawImage* image, double seconds) {
    std::vector<std::string> shown;
    const double end = pw::Time::NowExact() + seconds;
    // Time advances in whole frames, so the window can run over by part of one: 0.07 s takes five
    // frames of 1/60 s.
    while (pw::Time::NowExact() < end) {
        pw::Runtime::Get().Step(1.0 / 60);
        // Only repeats in a row are dropped; a picture that comes round again is listed again. One
        // already showing at the call is listed too, unless the caller clears the texture first.
        if (!image->texture.empty() && (shown.empty() || shown.back() != image->texture))
            shown.push_back(image->texture);
    }
    return shown;
}

TEST_F(PropsTest, PictureAnimationGoesOnAfterReEnabling) {
    // The object stays inactive until its pictures are filled in, so the 0.05 s wait begins at
    // SetActive.
    auto* o = Obj("Gif", nullptr, false);
    auto* image = o->AddComponent<pw::RawImage>();
    auto* gif = o->AddComponent<GIF_Animation>();
    gif->All_Img = {"a", "b", "c"};
    o->SetActive(true);

    RunGameSeconds(0.03);
    EXPECT_TRUE(image->texture.empty());  // the first frame comes 0.05 s after the enable
    // Counted from the enable, "a" comes at about 0.05 s and "b" at about 0.10 s; the window
    // closes before "c" at 0.15 s.
    EXPECT_EQ(PicturesOver(image, 0.07), (std::vector<std::string>{"a", "b"}));

    o->SetActive(false);
    // A second switched off would be worth twenty pictures, yet none are caught up: the animation
    // stays at "b" and goes on with "c".
    RunGameSeconds(1.0);
    EXPECT_EQ(image->texture, "b");
    o->SetActive(true);
    // Without this the "b" still showing would head the list.
    image->texture.clear();
    EXPECT_EQ(PicturesOver(image, 0.16), (std::vector<std::string>{"c", "a", "b"}));

    // Twenty pictures a second; switching only the behaviour off and on does not double that.
    gif->SetEnabled(false);
    gif->SetEnabled(true);
    int changes = 0;
    std::string last = image->texture;
    for (int i = 0; i < 30; ++i) {
        Frame();
        if (image->texture != last) ++changes;
        last = image->texture;
    }
    // 30 frames are 0.5 s, and 0.5 / 0.05 = 10. Neighbouring pictures differ, so each advance
    // counts as a change.
    EXPECT_EQ(changes, 10);
}

TEST_F(PropsTest, CoinDropsWhenItEntersTheTrigger) {
    auto* drop = Tagged("Drop")->AddComponent<CoinCollider>();
    auto make = [](const std::string& tag) {
        // Each object starts as a coin still held up, with gravity off and its animator on; the
        // two made here differ only in their tag.
        pw::SceneObject* o = Tagged(tag, {0, 0, 0}, false);
        o->AddComponent<pw::RigidBody>()->useGravity = false;
        o->AddComponent<pw::Animator>();
        return o;
    };
    pw::SceneObject* coin = make("Coin");
    pw::SceneObject* other = make("Knife");
    // The handler is called directly, so the result does not depend on the physics finding an
    // overlap.
    drop->OnTriggerEnter(ColliderOf(coin));
    drop->OnTriggerEnter(ColliderOf(other));
    EXPECT_TRUE(coin->GetComponent<pw::RigidBody>()->useGravity);
    EXPECT_FALSE(coin->GetComponent<pw::Animator>()->enabled());
    EXPECT_FALSE(other->GetComponent<pw::RigidBody>()->useGravity);
    EXPECT_TRUE(other->GetComponent<pw::Animator>()->enabled());

    // A coin without a body or animator is left alone.
    drop->OnTriggerEnter(ColliderOf(Tagged("Coin")));
}

TEST_F(PropsTest, TwoPressesOfTheSettingsButtonLeaveTheDialogAsItWas) {
    auto* holder = Obj("UI", nullptr, false);
    auto* ui = holder->AddComponent<UI_Manager>();
    pw::SceneObject* dialog = Obj("Settings", holder, false);
    ui->Setting_Dialog = dialog;
    // Activated only after the dialog is wired; the instance is expected to be set as soon as this
    // returns.
    holder->SetActive(true);
    EXPECT_EQ(UI_Manager::instance.Get(), ui);

    auto* button = Obj("SettingsButton")->AddComponent<pw::Button>();
    pw::UiBinding binding;
    binding.target = holder;
    // The method is bound by its name as text, so renaming BT_Setting in the class must be matched
    // here.
    binding.method = "BT_Setting";
    button->onClick.push_back(binding);

    ASSERT_TRUE(button->Click());
    EXPECT_TRUE(dialog->activeSelf());
    button->Click();
    EXPECT_FALSE(dialog->activeSelf());

    // Opened without the button: a toggle that kept its own flag instead of reading the dialog's
    // state would end closed after two presses.
    dialog->SetActive(true);
    button->Click();
    button->Click();
    EXPECT_TRUE(dialog->activeSelf());

    ui->Setting_Dialog = nullptr;  // an unwired dialog only makes the press do nothing
    button->Click();
}

}  // namespace
