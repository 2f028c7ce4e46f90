/*
 * Builds the coin press line in code, one object per helper, wired through the components' public
 * fields. Where fields must be ready for the hooks, a helper creates the object inactive, adds the
 * component, fills it in and activates it last, so the hooks meet a complete object. Templates
 * hang under one inactive root instead, which Templates() finds or makes for the popup and coin
 * helpers alike. The case steps the frames itself, then reads the outcome from the object tree
 * with EarnPopups() and Active().
 */
#include "support/press_fixture.h"

#include "platform/core/runtime.h"
#include "platform/host/settings.h"
#include "platform/services/render.h"
#include "platform/services/rigid_body.h"
#include "state/keys.h"

namespace pwtest {
namespace {

pw::TextLabel* Label(pw::SceneObject* parent, const std::string& name) {
    return pw::SceneObject::Create(name, parent)->AddComponent<pw::TextLabel>();
}

// Walks the whole subtree, inactive branches too, and counts objects by exact name. The hierarchy
// test matters: the template has the same name, but its holder is off, so it adds nothing.
void CountAll(const pw::SceneObject& o, int& n) {
    if (o.name == "EarnPopup" && o.activeInHierarchy()) ++n;
    for (const auto& c : o.children()) CountAll(*c, n);
}

pw::Keyframe Key(float time) {
    pw::Keyframe k;
    k.time = time;
    return k;
}

}  // namespace

void PressTest::SetUp() {
    RuntimeTest::SetUp();
    leftPoint = nullptr;
    rightPoint = nullptr;
}

pw::HapticController* PressTest::MakeHaptics() {
    pw::Settings::SetFloat(keys::VIBRATION, 1.0f);
    return pw::SceneObject::Create("Haptics")->AddComponent<pw::HapticController>();
}

AnimationController* PressTest::MakeSpeed(float animationSpeed) {
    auto* o = pw::SceneObject::Create("PressSpeed", nullptr, false);
    auto* c = o->AddComponent<AnimationController>();
    c->animationSpeed = animationSpeed;
    // Activation comes last: hooks that ran earlier would see the default speed instead of the one
    // asked for.
    o->SetActive(true);
    return c;
}

Knife* PressTest::MakeKnife() {
    auto* o = pw::SceneObject::Create("Cutter", nullptr, false);
    auto* k = o->AddComponent<Knife>();
    k->knifeMechanic = &pw::SceneObject::Create("Mechanic", o)->transform();
    // Models and rings are paired by index. Each is off by its own flag, so activating the cutter
    // below does not show them.
    for (int i = 0; i < 3; ++i) {
        k->knifes.emplace_back(pw::SceneObject::Create("Model" + std::to_string(i), o, false));
        k->circles.emplace_back(pw::SceneObject::Create("Ring" + std::to_string(i), o, false));
    }
    o->SetActive(true);
    return k;
}

CamAnim* PressTest::MakeCameraRig() {
    return pw::SceneObject::Create("CameraRig")->AddComponent<CamAnim>();
}

pw::Camera* PressTest::MakeMainCamera() {
    auto* o = pw::SceneObject::Create("MainCamera");
    o->tag = "MainCamera";
    return o->AddComponent<pw::Camera>();
}

UI_Manager* PressTest::MakeDialogManager() {
    auto* o = pw::SceneObject::Create("UI_Manager", nullptr, false);
    auto* m = o->AddComponent<UI_Manager>();
    m->Not_EnoughDialog = pw::SceneObject::Create("NotEnough", o, false);
    o->SetActive(true);
    return m;
}

TAP_TAP_to_speedUP_Manager* PressTest::MakeTapManager() {
    return pw::SceneObject::Create("TapToSpeed")->AddComponent<TAP_TAP_to_speedUP_Manager>();
}

// Looks the holder up by name among the roots instead of keeping a pointer, which could outlive a
// runtime reset. A case must not name another root Templates, or it would be taken for the holder.
pw::SceneObject* PressTest::Templates() {
    for (const auto& r : pw::Runtime::Get().Roots())
        if (r->name == "Templates") return r.get();
    return pw::SceneObject::Create("Templates", nullptr, false);
}

pw::SceneObject* PressTest::MakeEarnPopupTemplate() {
    auto* o = pw::SceneObject::Create("EarnPopup", Templates());
    auto* e = o->AddComponent<EarnMoney>();
    e->rectTransform = &o->transform();
    e->text = o->AddComponent<pw::TextLabel>();
    // Transparent from the start, so a copy's text stays unseen until its alpha is raised.
    e->text->color.a = 0.0f;
    return o;
}

MyUiManager* PressTest::MakePanel(int plateCount) {
    auto* o = pw::SceneObject::Create("Panel", nullptr, false);
    auto* p = o->AddComponent<MyUiManager>();
    p->cointext = Label(o, "Money");
    p->incomeButtonCoinText = Label(o, "IncomePrice");
    p->incomeValueButtonCoinText = Label(o, "IncomeValue");
    p->countButtonCoinText = Label(o, "CountPrice");
    p->speedButtonCoinText = Label(o, "SpeedPrice");
    p->countButton = pw::SceneObject::Create("CountButton", o)->AddComponent<pw::Button>();
    p->settingPanel = pw::SceneObject::Create("SettingPanel", o)->AddComponent<pw::Image>();
    p->settingPanel->SetEnabled(false);
    // Plates and scenery are roots of their own, so switching the panel off leaves them as they
    // are.
    auto* platesRoot = pw::SceneObject::Create("Plates");
    for (int i = 0; i < plateCount; ++i)
        p->plates.emplace_back(pw::SceneObject::Create("Plate" + std::to_string(i), platesRoot));
    p->levelUpgradeObject = pw::SceneObject::Create("Scenery");
    p->earnCanva = MakeEarnPopupTemplate();
    p->income_LVL_TXT = Label(o, "IncomeLevel");
    p->count_LVL_TXT = Label(o, "CountLevel");
    p->speed_LVL_TXT = Label(o, "SpeedLevel");
    const char* effects[] = {"IncomeEffect", "CountEffect", "SpeedEffect"};
    // Pointers to the panel's own references, so the assignment in the loop writes into its
    // fields: index 1 puts CountEffect into count_Effect_Obj.
    pw::Ref<pw::SceneObject>* slots[] = {&p->income_Effect_Obj, &p->count_Effect_Obj, &p->speed_Effect_Obj};
    for (int i = 0; i < 3; ++i) {
        auto* e = pw::SceneObject::Create(effects[i], o);
        e->AddComponent<pw::ParticleEffect>();
        *slots[i] = e;
    }
    o->SetActive(true);
    return p;
}

pw::SceneObject* PressTest::MakeBareCoin(const std::string& name, pw::Vector3 position, bool active) {
    auto* o = pw::SceneObject::Create(name, nullptr, false);
    o->tag = "Coin";
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<pw::BoxCollider>();
    box->SetSize(Coin::kBlankColliderSize);
    // Creation order fixes the child indices that Active() takes: 0 raw, 1 half pressed, 2
    // finished. The trail of a full coin is added later and comes after them.
    pw::SceneObject::Create("Raw", o, true);
    pw::SceneObject::Create("HalfPressed", o, false);
    pw::SceneObject::Create("Finished", o, false);
    o->SetActive(active);
    return o;
}

pw::SceneObject* PressTest::MakeCoinTemplate() {
    // Both points are made once and shared by later templates, but each call puts them back at x =
    // -1 and x = 1.
    if (!leftPoint) leftPoint = &pw::SceneObject::Create("LeftFall")->transform();
    if (!rightPoint) rightPoint = &pw::SceneObject::Create("RightFall")->transform();
    leftPoint->SetPosition({-1, 0, 0});
    rightPoint->SetPosition({1, 0, 0});

    // Stays inactive until it hangs under the holder; activated as a root, it would run its hooks.
    auto* o = MakeBareCoin("CoinObject", {0, 0, 0}, false);
    o->transform().SetParent(&Templates()->transform(), false);
    auto* body = o->AddComponent<pw::RigidBody>();
    body->useGravity = false;
    auto* animator = o->AddComponent<pw::Animator>();
    animator->defaultState = "Idle";
    // For "Left" this adds a state LeftRide, with a clip from 0 to 5 s, and a trigger Left that
    // starts it. The clip leaves the position alone, so the ride does not overwrite where the coin
    // is moved.
    for (const char* side : {"Left", "Right"}) {
        pw::AnimatorState state;
        state.name = std::string(side) + "Ride";
        state.clip.name = state.name;
        state.clip.animatePosition = false;
        state.clip.keys = {Key(0.0f), Key(5.0f)};
        animator->states.push_back(state);
        animator->triggers.push_back({side, state.name});
    }
    auto* trail = pw::SceneObject::Create("Trail", o)->AddComponent<pw::Trail>();
    auto* coin = o->AddComponent<Coin>();
    coin->leftPoint = leftPoint;
    coin->rightPoint = rightPoint;
    coin->animator = animator;
    coin->trailRenderer = trail;
    coin->rgdbody = body;
    o->SetActive(true);  // active itself; the inactive holder keeps its hooks from running
    return o;
}

PressMachine* PressTest::MakePress(StateWhichMhacine kind, pw::Vector3 head) {
    auto* o = pw::SceneObject::Create("Press", nullptr, false);
    auto* m = o->AddComponent<PressMachine>();
    m->stateWhichMhacine = kind;
    auto* headObject = pw::SceneObject::Create("Head", o);
    headObject->transform().SetPosition(head);
    m->press = &headObject->transform();
    auto* popupPoint = pw::SceneObject::Create("PopupPoint", o);
    // Two units above the head: a head at (0, 3, 0) puts the popup point at (0, 5, 0).
    popupPoint->transform().SetPosition(head + pw::Vector3{0, 2, 0});
    m->earnCanvaPoint = &popupPoint->transform();
    m->pressSteam = pw::SceneObject::Create("Steam", o)->AddComponent<pw::ParticleEffect>();
    m->conveyorAnimator = pw::SceneObject::Create("Conveyor", o)->AddComponent<pw::Animator>();
    m->conveyorAnimator->speed = 0.25f;
    o->SetActive(true);
    return m;
}

PoolManager* PressTest::MakePool(pw::SceneObject* coinTemplate, int size) {
    auto* o = pw::SceneObject::Create("Pool", nullptr, false);
    auto* p = o->AddComponent<PoolManager>();
    Pool pool;
    pool.objectTemplate = coinTemplate;
    pool.poolSize = size;
    p->pools.push_back(pool);
    o->SetActive(true);
    return p;
}

CoinController* PressTest::MakeFeedStock() {
    auto* o = pw::SceneObject::Create("FeedStock", nullptr, false);
    o->transform().SetPosition({0, 5, 0});
    auto* box = o->AddComponent<pw::BoxCollider>();
    box->isTrigger = true;
    auto* c = o->AddComponent<CoinController>();
    c->animator = o->AddComponent<pw::Animator>();
    pw::AnimatorState cut;
    cut.name = "Cut";
    cut.clip.name = "Cut";
    cut.clip.animatePosition = false;
    cut.clip.keys = {Key(0.0f), Key(1.0f)};
    // Idle is not among the listed states, so the animator has no clip to play until the trigger
    // Kesildi starts the one-second Cut.
    c->animator->defaultState = "Idle";
    c->animator->states.push_back(cut);
    c->animator->triggers.push_back({"Kesildi", "Cut"});
    auto* cutPoint = pw::SceneObject::Create("CutPoint", o);
    cutPoint->transform().SetPosition({0.5f, 5.5f, 0});
    c->coinBasePoint = &cutPoint->transform();
    c->invertory = &pw::SceneObject::Create("Inventory")->transform();
    o->SetActive(true);
    return c;
}

pw::BoxCollider* PressTest::MakeBlade(pw::Vector3 position) {
    auto* o = pw::SceneObject::Create("Blade", nullptr, false);
    o->tag = "Knife";
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<pw::BoxCollider>();
    box->isTrigger = true;
    box->SetSize({0.2f, 0.2f, 0.2f});
    o->SetActive(true);
    return box;
}

// Steps no frame itself; the case must do that before it checks for contacts.
void PressTest::Place(pw::SceneObject* object, pw::Vector3 position) {
    object->transform().SetPosition(position);
}

int PressTest::EarnPopups() {
    int n = 0;
    for (const auto& r : pw::Runtime::Get().Roots()) CountAll(*r, n);
    return n;
}

// Reads the child's own flag, so it also works on a coin that is inactive; the index must exist.
bool PressTest::Active(const pw::Transform& parent, int child) {
    return parent.GetChild(child)->gameObject().activeSelf();
}

}  // namespace pwtest
