// The coin press scene as the game ships it (scenes/press.json): it reads, its line runs for an
// hour without losing a coin, and its panel, menus and settings are wired to the behaviours they
// name. (That a run repeats exactly is tested on the sim's output, in tests/app/press_sim_test.cpp.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/register_components.h"
#include "menus/MarketManager.h"
#include "menus/register_components.h"
#include "monetisation/ADS_Manager.h"
#include "monetisation/Mediation_ADS_Manager.h"
#include "monetisation/register_components.h"
#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/social_sdk.h"
#include "platform/services/audio.h"
#include "platform/services/input.h"
#include "platform/services/render.h"
#include "platform/services/ui.h"
#include "pooling/register_components.h"
#include "press/Coin.h"
#include "press/CollectBox.h"
#include "press/GameManager.h"
#include "press/MyUiManager.h"
#include "press/PoolManager.h"
#include "press/PressMachine.h"
#include "press/coin_census.h"
#include "press/register_app_state_components.h"
#include "press/register_components.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "state/game_data.h"
#include "state/game_utility.h"
#include "state/keys.h"
#include "support/runtime_fixture.h"
#include "workshop/register_components.h"

namespace {

using Tarnwick::GameData;
using Tarnwick::MyUiManager;

struct Census {
    Tarnwick::CoinCensus counts;
    Tarnwick::CoinObjects objects;
};

Census TakeCensus() {
    Census c;
    c.counts = Tarnwick::TakeCoinCensus(scenes::kTemplatesRoot, &c.objects);
    return c;
}

// By path from the top, inactive objects included.
pw::SceneObject* Find(const std::string& path) {
    pw::SceneObject* found = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, slash - from);
        pw::SceneObject* next = nullptr;
        if (found == nullptr) {
            for (const auto& root : pw::Runtime::Get().Roots())
                if (root->name == name) next = root.get();
        } else {
            for (const auto& child : found->children())
                if (child->name == name) next = child.get();
        }
        found = next;
        if (found == nullptr) break;
        from = slash + 1;
    }
    EXPECT_NE(found, nullptr) << path;
    return found;
}

bool Press(const std::string& path) {
    pw::SceneObject* o = Find(path);
    return o && o->GetComponent<pw::Button>()->Click();
}

int Strokes(const char* side) {
    int n = 0;
    for (const char* press : {"Press_1", "Press_2"})
        n += Find(std::string("Conveyor/") + side + "/" + press)
                 ->GetComponent<Tarnwick::PressMachine>()
                 ->pressSteam->playCount();
    return n;
}

bool ShowsFinishedCoin(const pw::SceneObject& coin) {
    const pw::Transform& t = coin.transform();
    return !t.GetChild(0)->gameObject().activeSelf() && !t.GetChild(1)->gameObject().activeSelf() &&
           t.GetChild(2)->gameObject().activeSelf();
}

bool CanvasShown(const char* path) {
    return Find(path)->GetComponent<pw::Canvas>()->enabled();
}

class PressSceneTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        RegisterGameComponents();
        // Link buttons must not start a browser from a test.
        pw::Application::SetLauncher([](const std::vector<std::string>&) { return true; });
    }
    void TearDown() override {
        pw::Application::SetLauncher({});
        RuntimeTest::TearDown();
    }

    static void Load() {
        std::string error;
        ASSERT_TRUE(scenes::LoadSceneFile(scenes::ScenePath("press.json"), error)) << error;
        Frame();  // the start hooks
    }
    // A returning player with money in the store (the first-run grant already made).
    static void StoreMoney(int32_t coins) {
        pw::Settings::SetInt(keys::OneTime_DefaultCoin, 100);
        GameData::Coin(coins);
    }
    static MyUiManager& Panel() { return *MyUiManager::instance.Get(); }
    static pw::Vector2 Middle() { return pw::Ui::ScreenSize() * 0.5f; }

    // A player who buys what the panel's balance covers: a plate, then income, then cutter speed
    // while it still turns the cutter faster.
    static void BuyRound() {
        Press("HUD/UpgradePanel/CountButton");
        Press("HUD/UpgradePanel/IncomeButton");
        if (pw::Settings::GetInt(keys::UPG_SPEED_SLOT) < 35) Press("HUD/UpgradePanel/SpeedButton");
    }
    // What a run of the line with a buyer came to.
    struct LineRun {
        int poolSize = 0, growths = 0, boxedArrivals = 0;
        double firstGrowthAt = -1, stage1At = -1, stage2At = -1, allPlatesAt = -1;
    };

    // `seconds` of play with a buyer, looked at every tenth of a second (a coin object stays in a
    // box or in the queue for more than a second, so a look sees each stay): each coin object is in
    // the pool's queue, on the line or in a box, exactly once; none falls out of the line; every
    // coin that reaches a box was pressed twice; and the pool makes copies, five at a time, only
    // after its queue has run empty.
    static void RunTheLine(double seconds, LineRun& run) {
        Load();
        Census before = TakeCensus();
        ASSERT_EQ(before.counts.made, Tarnwick::PoolManager::Instance->pools[0].poolSize);
        const auto& queue = Tarnwick::PoolManager::Instance->pools[0].PooledObjects;
        std::set<pw::SceneObject*> inABox;
        int frame = 0;
        bool queueRanEmpty = false;
        double nextBuy = 20;
        while (pw::Time::NowExact() < seconds) {
            if (pw::Time::NowExact() >= nextBuy) {
                BuyRound();
                nextBuy += 20;
            }
            queueRanEmpty = queueRanEmpty || queue.empty();
            Frame();
            if (++frame % 6 != 0) continue;
            const Census now = TakeCensus();
            const Tarnwick::CoinCensus& n = now.counts;
            const double t = pw::Time::NowExact();
            ASSERT_EQ(n.waiting + n.onLine + n.inBoxes, n.made) << "at " << t << " s";
            for (const auto* list : {&now.objects.onLine, &now.objects.inBoxes})
                for (pw::SceneObject* c : *list)
                    ASSERT_GT(c->transform().position().y, -0.7f)
                        << c->Path() << " fell past the boxes at " << t << " s";
            std::set<const pw::SceneObject*> queued;
            for (const auto& q : queue) {
                ASSERT_TRUE(q) << "at " << t << " s";
                ASSERT_FALSE(q->activeSelf()) << "an active coin object waits in the pool at " << t << " s";
                ASSERT_TRUE(queued.insert(q.Get()).second)
                    << "a coin object is queued twice at " << t << " s";
            }
            for (pw::SceneObject* c : now.objects.inBoxes)
                if (inABox.insert(c).second) {
                    ++run.boxedArrivals;
                    EXPECT_TRUE(ShowsFinishedCoin(*c))
                        << c->Path() << " reached a box unpressed at " << t << " s";
                }
            for (pw::SceneObject* c : now.objects.inactive)
                inABox.erase(c);  // back in the pool: it may come again
            if (n.made > before.counts.made) {
                ++run.growths;
                if (run.firstGrowthAt < 0) run.firstGrowthAt = t;
                EXPECT_TRUE(queueRanEmpty) << "the pool grew with copies waiting at " << t << " s";
                EXPECT_EQ((n.made - before.counts.made) % 5, 0);
            }
            queueRanEmpty = false;
            if (run.stage1At < 0 && MyUiManager::knifeIndex == 1) run.stage1At = t;
            if (run.stage2At < 0 && MyUiManager::knifeIndex == 2) run.stage2At = t;
            if (run.allPlatesAt < 0 && Panel().platesCount == 16) run.allPlatesAt = t;
            before = now;
        }
        run.poolSize = before.counts.made;
        std::printf(
            "[   INFO   ] stage 1 at %.0f s, stage 2 at %.0f s, 16 plates at %.0f s; pool %d (%d growths, "
            "first "
            "at %.0f s); %d coins boxed, strokes %d + %d; speed level %d, income %d, panel %d, stored %d\n",
            run.stage1At, run.stage2At, run.allPlatesAt, run.poolSize, run.growths, run.firstGrowthAt,
            run.boxedArrivals, Strokes("Left"), Strokes("Right"), pw::Settings::GetInt(keys::UPG_SPEED_SLOT),
            Panel().incomeCoin, Panel().coin, GameData::Coin());
    }
};

TEST_F(PressSceneTest, TheSceneFileChecksOk) {
    EXPECT_EQ(scenes::CheckSceneFile(scenes::ScenePath("press.json")), std::nullopt);
}

// Ten minutes see the line grow past its first stage and the boxes go round.
TEST_F(PressSceneTest, TenMinutesOfTheLineLoseAndDuplicateNoCoin) {
    LineRun run;
    RunTheLine(10 * 60, run);
    if (HasFatalFailure()) return;
    EXPECT_GE(MyUiManager::knifeIndex, 1);
    EXPECT_GT(Strokes("Left"), 50);
    EXPECT_GT(Strokes("Right"), 200);
    EXPECT_GT(run.boxedArrivals, 150);
}

// An hour takes the line to its last stage, where it cuts faster than a box's worth comes back.
class PressSceneSoak : public PressSceneTest {};

TEST_F(PressSceneSoak, AnHourOfTheLineLosesAndDuplicatesNoCoin) {
    LineRun run;
    RunTheLine(60 * 60, run);
    if (HasFatalFailure()) return;
    EXPECT_EQ(MyUiManager::knifeIndex, 2);
    EXPECT_EQ(Panel().platesCount, 16);
    EXPECT_GT(Strokes("Left"), 1000);
    EXPECT_GT(Strokes("Right"), 1000);
    EXPECT_GT(run.boxedArrivals, 2000);
    // The pool of 70 covers a box and the line at the first stages; only the fastest line outruns it.
    EXPECT_GT(run.firstGrowthAt, 600.0);
    EXPECT_LE(run.growths, 2);
}

// The middle of the screen is the play area, also while the menu shows: a tap there pays the
// stored balance, shows the touch popup and speeds the game up.
TEST_F(PressSceneTest, ATapOnTheMiddleOfTheScreenTouchesThePlayArea) {
    Load();
    ASSERT_TRUE(CanvasShown("MenuCanvas"));
    EXPECT_FALSE(pw::Ui::IsPointerOverControl(Middle()));
    EXPECT_FALSE(pw::Ui::TapAt(Middle()));
    const int32_t stored = GameData::Coin();
    pw::Input::Tap(1, Middle());
    Frame();
    EXPECT_EQ(GameData::Coin(), stored + Panel().incomeCoin);
    EXPECT_FLOAT_EQ(pw::Time::Scale(), 1.1f);
    EXPECT_NE(pw::SceneObject::Find("TouchPopup"), nullptr);  // a copy of the template, at the top
}

// Every payment of the line (cut, stroke, touch) goes into the stored balance, and the money the
// panel shows and spends is that balance in every frame; a relaunch shows what was left.
TEST_F(PressSceneTest, ThePanelShowsTheStoredBalanceInEveryFrameAndAfterARelaunch) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("pumpworks-press-money-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(pw::Settings::Open(folder.string()));
    Load();
    const auto shown = [] { return Find("HUD/Money")->GetComponent<pw::TextLabel>()->text; };
    const auto money = [](int32_t amount) {
        return "$" + Dresk::Helper::GameUtility::FormatFloatToReadableString(static_cast<float>(amount));
    };
    int purchases = 0, mismatches = 0;
    for (int frame = 0; frame < 90 * 60; ++frame) {
        if (frame % 30 == 0) pw::Input::Tap(0, Middle());
        if (frame % 600 == 599) {
            const int32_t before = GameData::Coin();
            BuyRound();
            purchases += GameData::Coin() < before ? 1 : 0;
        }
        Frame();
        if (Panel().coin != GameData::Coin() || shown() != money(GameData::Coin())) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "panel " << Panel().coin << ", stored " << GameData::Coin();
    EXPECT_GT(purchases, 3);
    EXPECT_GT(Strokes("Right"), 0);

    const int32_t left = GameData::Coin();
    pw::Settings::Close();
    pw::Runtime::Get().Reset();
    ASSERT_TRUE(pw::Settings::Open(folder.string()));
    Load();
    EXPECT_EQ(shown(), money(left));
    EXPECT_EQ(Panel().coin, left);
    pw::Settings::Close();
    fs::remove_all(folder);
}

TEST_F(PressSceneTest, TheUpgradeButtonsBuyAndTheLabelsFollow) {
    Load();
    Frame();
    EXPECT_EQ(Find("HUD/Money")->GetComponent<pw::TextLabel>()->text, "$20");
    ASSERT_TRUE(Press("HUD/UpgradePanel/IncomeButton"));
    Frame();
    EXPECT_EQ(Panel().incomeCoin, 2);
    EXPECT_EQ(Find("HUD/Money")->GetComponent<pw::TextLabel>()->text, "$10");
    EXPECT_EQ(Find("HUD/UpgradePanel/IncomeButton/Price")->GetComponent<pw::TextLabel>()->text, "$45");
    EXPECT_EQ(Find("HUD/UpgradePanel/IncomeButton/Level")->GetComponent<pw::TextLabel>()->text, "LVL 2");
    EXPECT_EQ(Find("HUD/IncomeValue")->GetComponent<pw::TextLabel>()->text, "$2/Coin");
    EXPECT_EQ(pw::Audio::PlayCount("ui_click"), 1);

    // Short of money: the not-enough dialog shows, then hides itself.
    ASSERT_TRUE(Press("HUD/UpgradePanel/SpeedButton"));  // 10 left, price 10
    ASSERT_TRUE(Press("HUD/UpgradePanel/CountButton"));  // 0 left, price 10
    EXPECT_TRUE(Find("HUD/NotEnough")->activeSelf());
    EXPECT_EQ(Panel().platesCount, 1);
    RunGameSeconds(2);
    EXPECT_FALSE(Find("HUD/NotEnough")->activeSelf());
}

// Five plates open the left side: the cutter shows its second model and ring, the scenery
// comes, the camera rig moves to the second viewpoint and coins go to both sides.
TEST_F(PressSceneTest, TheFifthPlateOpensTheLeftSide) {
    StoreMoney(1000);
    Load();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Press("HUD/UpgradePanel/CountButton"));
    EXPECT_EQ(Panel().platesCount, 5);
    EXPECT_EQ(MyUiManager::knifeIndex, 1);
    EXPECT_TRUE(Find("Cutter/Mechanic/Model_1")->activeSelf());
    EXPECT_FALSE(Find("Cutter/Mechanic/Model_0")->activeSelf());
    EXPECT_TRUE(Find("Cutter/Ring_1")->activeSelf());
    EXPECT_TRUE(Find("Scenery")->activeSelf());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Find("Plates/Plate_" + std::to_string(i))->activeSelf());
    EXPECT_FALSE(Find("Plates/Plate_5")->activeSelf());
    RunGameSeconds(40);
    const pw::Vector3 rig = Find("CameraRig")->transform().position();
    EXPECT_NEAR(rig.x, 0.65f, 1e-4f);
    EXPECT_NEAR(rig.y, 2.1f, 1e-4f);
    EXPECT_NEAR(rig.z, -10.8f, 1e-4f);
    EXPECT_GT(Strokes("Left"), 4);
    EXPECT_GT(Strokes("Right"), 4);
}

TEST_F(PressSceneTest, SettingsStopTheGameUntilResumed) {
    Load();
    ASSERT_TRUE(Press("HUD/SettingsButton"));
    EXPECT_EQ(pw::Time::Scale(), 0.0f);
    pw::SceneObject* dialog = Find("HUD/SettingsDialog");
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(dialog->GetComponent<pw::Image>()->enabled());
    // The dialog covers the middle while it is open.
    EXPECT_TRUE(pw::Ui::IsPointerOverControl(Middle()));

    ASSERT_TRUE(Press("HUD/SettingsDialog/Privacy"));
    ASSERT_FALSE(pw::Application::OpenedUrls().empty());
    EXPECT_EQ(pw::Application::OpenedUrls().back().rfind("https://", 0), 0u);

    // The saved sound switch: off, then on again.
    ASSERT_TRUE(Press("HUD/SettingsDialog/SoundSwitch"));
    EXPECT_EQ(pw::Settings::GetFloat(keys::Sound_Volume), 0.0f);
    EXPECT_EQ(pw::AudioListener::volume, 0.0f);
    ASSERT_TRUE(Press("HUD/SettingsDialog/SoundSwitch"));
    EXPECT_EQ(pw::Settings::GetFloat(keys::Sound_Volume), 1.0f);

    // The session mute: the listener goes off (the stored flag starts false).
    ASSERT_TRUE(Press("HUD/SettingsDialog/Mute"));
    EXPECT_FALSE(Find("CameraRig/Main Camera")->GetComponent<pw::AudioListener>()->enabled());

    ASSERT_TRUE(Press("HUD/SettingsDialog/Resume"));
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(dialog->GetComponent<pw::Image>()->enabled());
}

TEST_F(PressSceneTest, TheMenusSwitchCanvasesAndTheMarketFillsItsSlots) {
    Load();
    EXPECT_EQ(Tarnwick::GameManager::Instance->state, Tarnwick::State::Gameplay);
    ASSERT_TRUE(Press("MenuCanvas/PlayButton"));
    for (const char* c : {"MenuCanvas", "EndCanvas", "LossCanvas", "RewardCanvas", "MarketCanvas"})
        EXPECT_FALSE(CanvasShown(c)) << c;
    ASSERT_TRUE(Press("HUD/MenuButton"));
    EXPECT_TRUE(CanvasShown("MenuCanvas"));

    ASSERT_TRUE(Press("MenuCanvas/MarketButton"));
    EXPECT_TRUE(CanvasShown("MarketCanvas"));
    EXPECT_FALSE(CanvasShown("MenuCanvas"));
    Tarnwick::MarketManager& market = *Tarnwick::MarketManager::Instance;
    auto shown = [&] {
        int n = 0;
        for (const auto& slot : market.Slots()) n += slot->gameObject().activeSelf() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(market.Slots().size(), 30u);
    EXPECT_EQ(market.CurrentMarket(), "Avatar");
    EXPECT_EQ(shown(), 8);
    ASSERT_TRUE(Press("MarketCanvas/ItemTab"));
    EXPECT_EQ(market.CurrentMarket(), "Item");
    EXPECT_EQ(shown(), 9);
    EXPECT_EQ(market.Slots()[1]->UnlockKey(), "ItemShopitem 1");
    ASSERT_TRUE(Press("MarketCanvas/Close"));
    EXPECT_TRUE(CanvasShown("MenuCanvas"));
    EXPECT_FALSE(CanvasShown("MarketCanvas"));
}

TEST_F(PressSceneTest, TheSceneStartsTheAdsAnalyticsAndSocialServices) {
    Load();
    EXPECT_TRUE(ADS_Manager::instance);
    EXPECT_TRUE(Mediation_ADS_Manager::instance);
    RunGameSeconds(101);
    EXPECT_TRUE(pw::AnalyticsSdk::IsInitialized());
    EXPECT_TRUE(pw::SocialSdk::IsInitialized());
    EXPECT_EQ(pw::Log::CountCaptured("Show Int"), 1);
}

}  // namespace
