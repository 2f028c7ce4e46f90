/*
 * Drives the UI layer without drawing: buttons, dropdowns, labels, images, placement and taps. The
 * fixture builds a small canvas with a panel and a button, and tests bind handlers to the button
 * by method name. Handlers append a line to a shared list, so comparing that list checks which
 * ones ran, in what order and with what argument. Binding by name works because the handlers are
 * registered beforehand, and the fixture checks that registration before each test.
 */
#include "platform/services/ui.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"

namespace {

// Shared by the handlers of all panels and the code listeners below; SetUp empties it, so no test
// sees calls left by another.
std::vector<std::string> calls;

// A panel behaviour with the kinds of handlers scenes bind to buttons.
class Panel : public pw::Behaviour {
    PW_COMPONENT(Panel)
public:
    pw::Ref<pw::SceneObject> missing;  // never set: using it is a wiring fault

    void BT_Count() { calls.push_back("count"); }
    void BT_Item_Select(int32_t val) { calls.push_back("select " + std::to_string(val)); }
    void Golink(std::string link) { calls.push_back("link " + link); }
    void Sound_Music_ON_Off(const std::string& s) { calls.push_back("switch " + s); }
    void Volume(float v) { calls.push_back("volume " + std::to_string(v)); }
    void Mute(bool on) { calls.push_back(on ? "mute on" : "mute off"); }
    void Tag(std::string_view t) { calls.push_back("tag " + std::string(t)); }
    void BT_Broken() {
        calls.push_back("broken before");
        // Using the unset handle ends the handler here, which is why "broken after" must not turn
        // up in the list.
        missing->SetActive(false);
        calls.push_back("broken after");
    }
    void Fields(pw::FieldVisitor& v) override { v("missing", missing); }
};

// A second type offering a method of the same name, to show the `component` choice.
class OtherPanel : public pw::Behaviour {
    PW_COMPONENT(OtherPanel)
public:
    void BT_Count() { calls.push_back("other count"); }
};

// Registration happens as this constant is initialised. The chain stops at the first Register that
// returns false, leaving the later names unregistered, so SetUp checks the result. BT_Count is
// registered once for each type; the type and the name together identify a method.
const bool kRegistered =
    pw::ButtonMethods::Register<Panel>("BT_Count", &Panel::BT_Count) &&
    pw::ButtonMethods::Register<Panel>("BT_Item_Select", &Panel::BT_Item_Select) &&
    pw::ButtonMethods::Register<Panel>("Golink", &Panel::Golink) &&
    pw::ButtonMethods::Register<Panel>("Sound_Music_ON_Off", &Panel::Sound_Music_ON_Off) &&
    pw::ButtonMethods::Register<Panel>("BT_Broken", &Panel::BT_Broken) &&
    pw::ButtonMethods::Register<Panel>("Volume", &Panel::Volume) &&
    pw::ButtonMethods::Register<Panel>("Mute", &Panel::Mute) &&
    pw::ButtonMethods::Register<Panel>("Tag", &Panel::Tag) &&
    pw::ButtonMethods::Register<OtherPanel>("BT_Count", &OtherPanel::BT_Count);

// Leaves the component name and the arguments at their defaults; a test sets just the ones it is
// about.
pw::UiBinding Bind(pw::SceneObject* target, std::string method) {
    pw::UiBinding b;
    b.target = target;
    b.method = std::move(method);
    return b;
}

// Canvas (full screen) > Panel object > Button object with a placement.
class UiTest : public pwtest::RuntimeTest {
protected:
    // The base fixture goes first, since the objects below are created in the runtime. A failed
    // assertion here is fatal and keeps the test body from running on a half-built scene.
    void SetUp() override {
        pwtest::RuntimeTest::SetUp();
        calls.clear();
        ASSERT_TRUE(kRegistered);
        canvasObject = pw::SceneObject::Create("Canvas");
        canvas = canvasObject->AddComponent<pw::Canvas>();
        panelObject = pw::SceneObject::Create("Shop", canvasObject);
        panel = panelObject->AddComponent<Panel>();
        buttonObject = pw::SceneObject::Create("Buy", panelObject);
        button = buttonObject->AddComponent<pw::Button>();
        auto* place = buttonObject->AddComponent<pw::RectPlacement>();
        // Anchor and pivot are both at the bottom centre, so the button stays centred at any
        // screen width and covers heights 100 to 180.
        place->anchor = {0.5f, 0.0f};
        place->pivot = {0.5f, 0.0f};
        place->position = {0, 100};
        place->size = {200, 80};
    }

    // Plain pointers into the scene; the fixture does not delete what they point to.
    pw::SceneObject* canvasObject = nullptr;
    pw::Canvas* canvas = nullptr;
    pw::SceneObject* panelObject = nullptr;
    Panel* panel = nullptr;
    pw::SceneObject* buttonObject = nullptr;
    pw::Button* button = nullptr;
};

TEST_F(UiTest, ShownValueFormatsOnlyWhenTheValueChangesAndKeepsTheLabelTrue) {
    auto* label = pw::SceneObject::Create("money")->AddComponent<pw::TextLabel>();
    pw::ShownValue<float> shown;
    int formatted = 0;
    auto format = [&formatted](float v) {
        // Counts how often text is really built, which the label alone could not show.
        ++formatted;
        return std::to_string(static_cast<int>(v));
    };
    shown.Show(*label, 12.0f, format);
    shown.Show(*label, 12.0f, format);
    EXPECT_EQ(label->text, "12");
    EXPECT_EQ(formatted, 1);
    label->text = "written elsewhere";
    shown.Show(*label, 12.0f, format);  // the same value: the kept text goes back on the label
    EXPECT_EQ(label->text, "12");
    EXPECT_EQ(formatted, 1);
    shown.Show(*label, -0.0f, format);  // compared bit for bit: 0 and -0 are two values
    shown.Show(*label, 0.0f, format);
    shown.Show(*label, 13.0f, format);
    EXPECT_EQ(label->text, "13");
    // One for 12, then one each for -0, 0 and 13. An ordinary float comparison would treat -0 and
    // 0 as equal and stop at 3.
    EXPECT_EQ(formatted, 4);
}

TEST_F(UiTest, ClickRunsHandlersBoundByNameInOrderWithTheirArguments) {
    auto select = Bind(panelObject, "BT_Item_Select");
    select.intArgument = 3;
    auto link = Bind(panelObject, "Golink");
    link.stringArgument = "https://example.com/privacy";
    auto toggle = Bind(panelObject, "Sound_Music_ON_Off");
    toggle.stringArgument = "VIBRATE";
    // Each handler gets the argument of its own parameter's kind, whatever else the binding holds.
    auto volume = Bind(panelObject, "Volume");
    volume.floatArgument = 0.5f;
    // A decoy: Volume takes a float, so this int must be left alone. The string on the Mute
    // binding below serves the same purpose.
    volume.intArgument = 7;
    auto mute = Bind(panelObject, "Mute");
    mute.boolArgument = true;
    mute.stringArgument = "ignored";
    auto tag = Bind(panelObject, "Tag");
    tag.stringArgument = "Knife";
    button->onClick = {Bind(panelObject, "BT_Count"), select, link, toggle, volume, mute, tag};
    // Comes last in the expected list: handlers bound by name run before listeners added in code.
    button->AddListener(panel, [] { calls.push_back("code listener"); });

    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, (std::vector<std::string>{"count", "select 3", "link https://example.com/privacy",
                                               "switch VIBRATE", "volume 0.500000", "mute on", "tag Knife",
                                               "code listener"}));
}

TEST_F(UiTest, AButtonThatCannotBePressedRunsNothing) {
    button->onClick = {Bind(panelObject, "BT_Count")};
    // Each row makes one obstacle and then removes it, so that a refused click can be blamed on
    // that row alone.
    struct Case {
        const char* what;
        std::function<void()> make, undo;
    };
    const Case cases[] = {
        {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
        {"button disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
        {"canvas hidden", [&] { canvas->SetEnabled(false); }, [&] { canvas->SetEnabled(true); }},
        {"parent inactive", [&] { panelObject->SetActive(false); }, [&] { panelObject->SetActive(true); }},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_FALSE(button->Click()) << c.what;
        EXPECT_TRUE(calls.empty()) << c.what;
        c.undo();
    }
    // Shows that the obstacles were lifted and that the refused clicks were not stored up: the
    // handler runs once.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, std::vector<std::string>{"count"});
}

TEST_F(UiTest, AnAbsentHandleInsideAHandlerEndsOnlyThatHandler) {
    button->onClick = {Bind(panelObject, "BT_Broken"), Bind(panelObject, "BT_Count")};
    // A handler that breaks off does not make the click fail; the result says that the button was
    // pressed.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, (std::vector<std::string>{"broken before", "count"}));
    int reported = 0;
    // Each matching line adds 1, so the failure must be reported exactly once, under the name of
    // the method that failed.
    for (const auto& line : pw::Log::Captured())
        reported += line.find("BT_Broken used the absent reference") != std::string::npos;
    EXPECT_EQ(reported, 1);
}

TEST_F(UiTest, MiswiredBindingsAreLoggedAndSkipped) {
    auto* stray = pw::SceneObject::Create("Stray");
    // Three separate faults: a name no one registered, no target at all, and a target that has no
    // behaviour offering the method. Each costs one log line, and the sound binding after them
    // still runs.
    auto wrongMethod = Bind(panelObject, "BT_Nothing");
    auto noTarget = Bind(nullptr, "BT_Count");
    auto wrongObject = Bind(stray, "BT_Count");
    button->onClick = {wrongMethod, noTarget, wrongObject, Bind(panelObject, "BT_Count")};
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, std::vector<std::string>{"count"});
    EXPECT_EQ(pw::Log::Captured().size(), 3u);
}

TEST_F(UiTest, TheComponentNamePicksAmongBehavioursOfferingTheSameMethod) {
    panelObject->AddComponent<OtherPanel>();
    auto other = Bind(panelObject, "BT_Count");
    other.component = "OtherPanel";
    // Both bindings point at the same object and method name. The first names no component and
    // reaches Panel, which was added first; the second has to name OtherPanel to get past it.
    button->onClick = {Bind(panelObject, "BT_Count"), other};
    button->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"count", "other count"}));
}

TEST_F(UiTest, ListenersOfADestroyedOwnerAreSkipped) {
    auto* owner = pw::SceneObject::Create("Owner")->AddComponent<Panel>();
    // The owner passed here ties the listener to that behaviour's life, although the lambda itself
    // uses nothing of it.
    button->AddListener(owner, [] { calls.push_back("gone"); });
    button->AddListener(panel, [] { calls.push_back("kept"); });
    // Destroyed at once, so the click that follows needs no frame in between to see the owner
    // gone.
    pw::Runtime::Get().DestroyImmediate(&owner->gameObject());
    button->Click();
    EXPECT_EQ(calls, std::vector<std::string>{"kept"});
}

TEST_F(UiTest, ACopyOfATemplateBindsItsButtonToTheCopy) {
    auto* slot = pw::SceneObject::Create("Slot");
    slot->AddComponent<Panel>();
    auto* slotButton = slot->AddComponent<pw::Button>();
    auto pick = Bind(slot, "BT_Item_Select");
    pick.intArgument = 7;
    slotButton->onClick = {pick};

    auto* copy = pw::CreateCopy(*slot);
    ASSERT_NE(copy, nullptr);
    auto* copiedButton = copy->GetComponent<pw::Button>();
    ASSERT_EQ(copiedButton->onClick.size(), 1u);
    // A reference from the template to itself must be turned into one to the copy, or pressing the
    // copied button would act on the template. Plain arguments are carried over as they are.
    EXPECT_EQ(copiedButton->onClick[0].target.Get(), copy);
    EXPECT_EQ(copiedButton->onClick[0].intArgument, 7);
}

TEST_F(UiTest, DropdownNotifiesOnChangeOnlyAndKeepsItsValueWithinTheOptions) {
    auto* dropObject = pw::SceneObject::Create("Skins", canvasObject);
    auto* drop = dropObject->AddComponent<pw::Dropdown>();
    drop->options = {"red", "green", "blue"};
    drop->onValueChanged = {Bind(panelObject, "BT_Item_Select"), Bind(panelObject, "BT_Count")};
    std::vector<int32_t> seen;
    drop->AddListener(panel, [&](int32_t v) { seen.push_back(v); });

    drop->SetValue(2);
    EXPECT_EQ(drop->value(), 2);
    // The bound int handler receives the newly chosen index, although its binding set no argument;
    // a handler without parameters is simply called.
    EXPECT_EQ(calls, (std::vector<std::string>{"select 2", "count"}));
    calls.clear();
    drop->SetValue(2);  // no change, no notice
    EXPECT_TRUE(calls.empty());
    // Clamped to the last index, 2, which is already the value, so this gives no notice either.
    // The -4 below becomes 0, a real change, and does.
    drop->SetValue(9);  // a stale stored index
    EXPECT_EQ(drop->value(), 2);
    drop->SetValue(-4);
    EXPECT_EQ(drop->value(), 0);
    drop->SetValueWithoutNotify(1);
    EXPECT_EQ(drop->value(), 1);
    // Four calls with differing outcomes: 2 and 0 were announced, while the clamped 9 and the
    // silent 1 were not.
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 0}));

    drop->interactable = false;
    // Choose respects the interactable flag and reports the refusal, leaving the value as it was.
    EXPECT_FALSE(drop->Choose(2));
    EXPECT_EQ(drop->value(), 1);
}

TEST_F(UiTest, ImageShowsFillsOutsideZeroToOneAsEmptyOrFull) {
    auto* image = pw::SceneObject::Create("Bar")->AddComponent<pw::Image>();
    // The rows cover both sides of the range, a value one rounding error above 1, and NaN, which
    // compares false with everything and has to come out as empty.
    const struct {
        float written, shown;
    } cases[] = {{-0.5f, 0},      {0, 0}, {0.25f, 0.25f},
                 {1.0000002f, 1}, {3, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        image->fillAmount = c.written;
        EXPECT_EQ(image->ShownFill(), c.shown) << c.written;
    }
    image->fillAmount = -0.5f;
    // Limiting happens when the fill is read through ShownFill, so code reading the field gets
    // back what it wrote.
    EXPECT_EQ(image->fillAmount, -0.5f);  // kept as written
}

TEST_F(UiTest, PlacementsNestInTheirParentsAndDecideWhatIsUnderThePointer) {
    pw::Ui::SetScreenSize({1000, 2000});
    // The button: bottom centre, 100 px up, 200 x 80.
    const pw::ScreenRect r = buttonObject->GetComponent<pw::RectPlacement>()->ScreenRectangle();
    // The anchor is at 0.5 * 1000 = 500, and half the width of 200 lies left of it, which gives
    // 400.
    EXPECT_EQ(r.x, 400);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.width, 200);
    EXPECT_EQ(r.height, 80);

    // A label inside the button, centred in it.
    auto* caption = pw::SceneObject::Create("Caption", buttonObject);
    caption->AddComponent<pw::TextLabel>()->text = "Buy";
    auto* cp = caption->AddComponent<pw::RectPlacement>();
    cp->size = {50, 20};
    const pw::ScreenRect c = cp->ScreenRectangle();
    // Centred in the parent: 400 + 100 - 25 = 475 across and 100 + 40 - 10 = 130 up.
    EXPECT_EQ(c.x, 475);
    EXPECT_EQ(c.y, 130);

    EXPECT_TRUE(pw::Ui::IsPointerOverControl({500, 140}));
    EXPECT_FALSE(pw::Ui::IsPointerOverControl({500, 300}));
    // One pixel left of the button's edge at 400; the point before it lies above the top edge at
    // 180.
    EXPECT_FALSE(pw::Ui::IsPointerOverControl({399, 140}));

    // A label alone is no control; an image is one only when marked as a raycast target.
    auto* backdrop = pw::SceneObject::Create("Backdrop", canvasObject);
    auto* image = backdrop->AddComponent<pw::Image>();
    auto* bp = backdrop->AddComponent<pw::RectPlacement>();
    bp->size = {1000, 2000};
    EXPECT_FALSE(pw::Ui::IsPointerOverControl({500, 1000}));
    image->raycastTarget = true;
    EXPECT_TRUE(pw::Ui::IsPointerOverControl({500, 1000}));
    // Switched off again so that the checks below depend on the button alone.
    image->raycastTarget = false;

    canvas->SetEnabled(false);
    EXPECT_FALSE(pw::Ui::IsPointerOverControl({500, 140}));
    EXPECT_TRUE(pw::Ui::VisibleWidgets().empty());
}

TEST_F(UiTest, ATapPressesTheTopmostButtonUnderIt) {
    button->onClick = {Bind(panelObject, "BT_Count")};
    auto* overlayObject = pw::SceneObject::Create("Overlay");
    // The higher order puts this canvas in front of the fixture's, whose order is left at its
    // default.
    overlayObject->AddComponent<pw::Canvas>()->sortingOrder = 5;
    auto* coverObject = pw::SceneObject::Create("Cover", overlayObject);
    auto* cover = coverObject->AddComponent<pw::Button>();
    auto* place = coverObject->AddComponent<pw::RectPlacement>();
    place->anchor = {0.5f, 0};
    place->pivot = {0.5f, 0};
    // Covers heights 0 to 400 and so hides the button, which lies between 100 and 180; a tap at
    // 120 is within both.
    place->size = {1080, 400};
    cover->onClick = {Bind(panelObject, "BT_Item_Select")};

    EXPECT_TRUE(pw::Ui::TapAt({540, 120}));
    // The cover's binding sets no argument, so its handler gets 0. The absence of "count" shows
    // that the button underneath was not pressed as well.
    EXPECT_EQ(calls, std::vector<std::string>{"select 0"});
    calls.clear();
    cover->interactable = false;  // still covers the button, so the tap goes nowhere
    // True means that the tap landed on a control, not that a handler ran; the tap at 1500 meets
    // none and returns false.
    EXPECT_TRUE(pw::Ui::TapAt({540, 120}));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(pw::Ui::TapAt({540, 1500}));
}

TEST_F(UiTest, PlainTextDropsRichTextTags) {
    EXPECT_EQ(pw::Ui::PlainText("watchAd\n<color=#ffffff><size=20>2/3</size></color>"), "watchAd\n2/3");
    // Known tags go and their content stays. A lone less-than sign and an unrecognised tag are
    // ordinary text and must survive.
    EXPECT_EQ(pw::Ui::PlainText("a < b <b>bold</b> <unknown>"), "a < b bold <unknown>");
}

}  // namespace
