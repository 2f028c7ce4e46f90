// The report's players: reading the readable numbers on screen, the buyer buying the moment the
// money on screen reaches the cheapest price, no player buying above the money it sees, and no
// purchase while the press line's settings panel has the game stopped.
#include "app/tools/players.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tools/headless_runner.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/ui.h"
#include "press/MyUiManager.h"
#include "sim_fixture.h"
#include "state/game_utility.h"

namespace {

using app::ReadAmount;

TEST(ReadAmount, ReadsEveryFormOfTheReadableMoneyTextAsTheLeastAmountThatReadsSo) {
    const std::pair<const char*, std::optional<double>> cases[] = {{"0", 0},
                                                                   {"999", 999},
                                                                   {"-2500", -2500},
                                                                   {"1.00K", 1000},
                                                                   {"1.23K", 1230},
                                                                   {"9.50K", 9500},
                                                                   {"12.3K", 12300},
                                                                   {"99.9K", 99900},
                                                                   {"123K", 123000},
                                                                   {"1.00M", 1e6},
                                                                   {"12.3M", 12.3e6},
                                                                   {"2.14B", 2.14e9},
                                                                   {"1.00T", 1e12},
                                                                   {"1.00Q", 1e15},
                                                                   {"$1.23K", 1230},
                                                                   {"$12/Coin", 12},
                                                                   {"$45", 45},
                                                                   {"", std::nullopt},
                                                                   {"$", std::nullopt},
                                                                   {"abc", std::nullopt},
                                                                   {"1.2.3", std::nullopt},
                                                                   {"12X", std::nullopt},
                                                                   {"1.K", std::nullopt},
                                                                   {"1.23KK", std::nullopt}};
    for (const auto& [text, amount] : cases) EXPECT_EQ(ReadAmount(text), amount) << "'" << text << "'";
}

// Whatever the game writes reads back as an amount no higher than the real one and less than one
// step of the last shown digit below it.
TEST(ReadAmount, TheGamesOwnTextReadsBackWithinItsLastDigit) {
    for (int32_t v :
         {0, 7, 999, 1000, 1234, 1999, 9999, 10001, 123456, 999999, 1000000, 87654321, 2000000000}) {
        const std::string text =
            Dresk::Helper::GameUtility::FormatFloatToReadableString(static_cast<float>(v));
        const std::optional<double> read = ReadAmount(text);
        ASSERT_TRUE(read) << text;
        const double shown = static_cast<double>(static_cast<float>(v));
        double step = 1;
        while (step * 1000 <= shown) step *= 10;
        EXPECT_LE(*read, shown) << text;
        EXPECT_GT(*read + step, shown) << text;
    }
}

struct ScreenPaths {
    const char* scene;
    const char* money;
    std::vector<std::pair<const char*, const char*>> offers;  // what, button
};
const ScreenPaths kWorkshop{"workshop",
                            "UI/HUD/Money",
                            {{"speed", "UI/Buttons/Upgrades/Speed"},
                             {"worker", "UI/Buttons/Upgrades/AddWorker"},
                             {"income", "UI/Buttons/Upgrades/Income"},
                             {"merge", "UI/Buttons/Upgrades/Merge"}}};
const ScreenPaths kPress{"press",
                         "HUD/Money",
                         {{"income", "HUD/UpgradePanel/IncomeButton"},
                          {"count", "HUD/UpgradePanel/CountButton"},
                          {"speed", "HUD/UpgradePanel/SpeedButton"}}};

// What a person sees of the panel right now: the money, and each offer's price when its button
// can be pressed.
struct Seen {
    double money = 0;
    std::vector<std::pair<std::string, double>> prices;
};
Seen Look(const ScreenPaths& s) {
    Seen seen;
    seen.money =
        ReadAmount(pw::Ui::PlainText(app::FindPath(s.money)->GetComponent<pw::TextLabel>()->text)).value();
    for (const auto& [what, path] : s.offers) {
        auto* button = app::FindPath(path)->GetComponent<pw::Button>();
        if (!button->IsPressable() || !pw::Ui::IsVisible(*button)) continue;
        auto* price = app::FindPath(std::string(path) + "/Price")->GetComponent<pw::TextLabel>();
        seen.prices.emplace_back(what, ReadAmount(pw::Ui::PlainText(price->text)).value());
    }
    return seen;
}

class PlayersTest : public pwtest::SimTest {
protected:
    // A saved game holding these ints, in a folder of its own.
    std::string Save(std::initializer_list<std::pair<const char*, int32_t>> ints) {
        const std::string folder = Folder();
        EXPECT_TRUE(pw::Settings::Open(folder));
        for (const auto& [key, value] : ints) pw::Settings::SetInt(key, value);
        pw::Settings::Close();
        pw::Settings::ResetForTests();
        return folder;
    }
    static app::SimOptions Options(const char* scene, const char* player, double minutes,
                                   std::string save = {}) {
        app::SimOptions o;
        o.scene = scene;
        o.player = player;
        o.seconds = minutes * 60;
        o.secondsAreGame = true;
        o.saveDir = std::move(save);
        return o;
    }
};

// From a save with no money, the buyer's first purchase comes in the very look at which the money
// on screen first reaches the cheapest price on the panel, and it is that cheapest offer.
TEST_F(PlayersTest, TheBuyerBuysTheMomentTheMoneyOnScreenReachesTheCheapestPrice) {
    const std::pair<const ScreenPaths*, std::string> cases[] = {
        {&kWorkshop, Save({{"ZOMBIE_CURRENT_LVL", 1}, {"Total_Money", 0}})},
        {&kPress, Save({{"OneTime_DefaultCoin", 100}, {"GOLD_SAVE_STRING", 0}})}};
    for (const auto& [screen, save] : cases) {
        SCOPED_TRACE(screen->scene);
        app::HeadlessGame game(Options(screen->scene, "buyer", 5, save));
        ASSERT_TRUE(game.Start(std::cerr));
        game.Advance();  // the first frame draws the screen
        bool bought = false;
        double shownMoney = 0;
        while (!game.Done() && !bought) {
            const Seen seen = Look(*screen);
            std::optional<std::pair<std::string, double>> cheapest;
            for (const auto& p : seen.prices)
                if (!cheapest || p.second < cheapest->second) cheapest = p;
            const bool reached = cheapest && seen.money >= cheapest->second;
            const std::string pressed = game.Act();
            if (reached) {
                EXPECT_EQ(pressed, cheapest->first)
                    << "money " << seen.money << ", price " << cheapest->second;
                EXPECT_GT(seen.money, 0) << "the save starts with none: the money was earned first";
                shownMoney = seen.money;
                bought = true;
            } else {
                ASSERT_EQ(pressed, "") << "pressed at money " << seen.money;
            }
            game.Advance();
        }
        ASSERT_TRUE(bought);
        game.Step();  // the next look sees the price label moved on
        EXPECT_EQ(game.player().purchases(), 1) << "bought at " << shownMoney;
    }
}

// Every press of every buying player is of an offer whose price on screen is at most the money on
// screen; and the game took them (the money is never short).
TEST_F(PlayersTest, NoPlayerBuysAboveTheMoneyOnScreen) {
    for (const ScreenPaths* screen : {&kWorkshop, &kPress}) {
        for (const char* player : {"planner", "buyer+tap"}) {
            SCOPED_TRACE(std::string(screen->scene) + " " + player);
            app::HeadlessGame game(Options(screen->scene, player, 2));
            ASSERT_TRUE(game.Start(std::cerr));
            int presses = 0;
            while (!game.Done()) {
                const Seen seen = game.frames() > 0 ? Look(*screen) : Seen{};
                const std::string pressed = game.Act();
                if (!pressed.empty()) {
                    ++presses;
                    auto it = std::find_if(seen.prices.begin(), seen.prices.end(),
                                           [&](const auto& p) { return p.first == pressed; });
                    ASSERT_NE(it, seen.prices.end()) << pressed << " was not there to press";
                    EXPECT_LE(it->second, seen.money) << pressed << " at frame " << game.frames();
                }
                game.Advance();
            }
            EXPECT_GE(presses, 3);
            EXPECT_EQ(game.player().purchases(), presses);
        }
    }
}

// SET stops the press line (time scale 0) under its settings panel: no player presses anything
// until RESUME, even with money for everything; after RESUME they buy again.
TEST_F(PlayersTest, NothingIsBoughtWhileThePressLinesSettingsPanelHasTheGameStopped) {
    for (const char* player : {"buyer", "planner", "buyer+tap"}) {
        SCOPED_TRACE(player);
        app::HeadlessGame game(
            Options("press", player, 5, Save({{"OneTime_DefaultCoin", 100}, {"GOLD_SAVE_STRING", 100000}})));
        ASSERT_TRUE(game.Start(std::cerr));
        game.Advance();
        auto tap = [](const char* path) {
            const pw::ScreenRect r =
                app::FindPath(path)->GetComponent<pw::RectPlacement>()->ScreenRectangle();
            ASSERT_TRUE(pw::Ui::TapAt({r.x + r.width / 2, r.y + r.height / 2})) << path;
        };
        tap("HUD/SettingsButton");
        ASSERT_EQ(pw::Time::Scale(), 0.0f);
        const int32_t money = Tarnwick::MyUiManager::instance->coin;
        for (int frame = 0; frame < 60 * 30; ++frame) ASSERT_EQ(game.Step(), "") << "frame " << frame;
        EXPECT_EQ(Tarnwick::MyUiManager::instance->coin, money);
        EXPECT_EQ(game.player().purchases(), 0);

        tap("HUD/SettingsDialog/Resume");
        ASSERT_EQ(pw::Time::Scale(), 1.0f);
        for (int frame = 0; frame < 60 && game.player().purchases() == 0; ++frame) game.Step();
        EXPECT_EQ(game.player().purchases(), 1);
    }
}

}  // namespace

// The skin shop is the workshop players' only when asked: "+skins" players tap a skin to see its
// price and buy it with the shop's BUY button; the others leave the shop alone.
TEST_F(PlayersTest, SkinsAreBoughtOnlyWhenAsked) {
    for (const auto& [player, owned] : {std::pair{"buyer", 0}, std::pair{"buyer+skins", 1}}) {
        SCOPED_TRACE(player);
        app::HeadlessGame game(
            Options("workshop", player, 2, Save({{"ZOMBIE_CURRENT_LVL", 1}, {"Total_Money", 50000}})));
        ASSERT_TRUE(game.Start(std::cerr));
        std::vector<std::string> bought;
        while (!game.Done() && pw::Settings::GetInt("SKIN_2_BUY") == 0) {
            if (std::string what = game.Act(); !what.empty()) bought.push_back(what);
            game.Advance();
        }
        EXPECT_EQ(pw::Settings::GetInt("SKIN_2_BUY"), owned);
        EXPECT_EQ(std::count(bought.begin(), bought.end(), "skin 2"), owned);
        // Cheapest first: the skin of 750 came once the panel's prices had passed it.
        if (owned) {
            EXPECT_GT(bought.size(), 20u);
        }
    }
}
