#include "app/tools/economy_run.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/tools/headless_runner.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "press/MyUiManager.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "workshop/GamePlayManager.h"

namespace app {
namespace {

// What the report measures of a line, read from the game itself (the players see only the screen;
// the measuring may look closer).
struct Reading {
    int64_t money = 0;
    int32_t level = 0;
    double progress = 0;  // 0..1 of the way to the next level
};

// The money alone, as Read gives it: looked at around every press, so kept to one look-up.
int64_t ReadMoney(const std::string& scene) {
    if (scene == "workshop") return pw::Settings::GetInt(keys::Total_Money);
    if (scene == "press")
        if (auto* panel = Tarnwick::MyUiManager::instance.Get()) return panel->coin;
    return 0;
}

Reading Read(const std::string& scene) {
    Reading r;
    if (scene == "workshop") {
        r.money = pw::Settings::GetInt(keys::Total_Money);
        r.level = pw::Settings::GetInt(keys::ZOMBIE_CURRENT_LVL);
        if (auto* game = GamePlayManager::Instance.Get(); game && game->LVL_TotalKill > 0)
            r.progress =
                std::clamp(static_cast<double>(game->LVL_CurrentKill / game->LVL_TotalKill), 0.0, 1.0);
    } else if (scene == "press") {
        // The line's level is the one it reports at every Count purchase: the plates bought, plus 1.
        // Its way there is the share of the Count price that the panel's money covers.
        r.level = pw::Settings::GetInt(keys::UPG_COUNT_SLOT) + 1;
        if (auto* panel = Tarnwick::MyUiManager::instance.Get()) {
            r.money = panel->coin;
            const int32_t price = Tarnwick::GameData::SavePlayerSpec2();
            if (price > 0) r.progress = std::clamp(static_cast<double>(panel->coin) / price, 0.0, 1.0);
            // Every plate open: the line is complete, there is no next level.
            if (panel->countButton && !panel->countButton->interactable) r.progress = 1;
        }
    }
    return r;
}

}  // namespace

int RunEconomy(const EconomyRunOptions& options, std::ostream& series, std::ostream& purchases,
               std::ostream& err) {
    SimOptions sim;
    sim.scene = options.scene;
    sim.seconds = options.minutes * 60;
    sim.secondsAreGame = true;
    sim.seed = options.seed;
    sim.saveDir = options.saveDir;
    sim.player = options.player;
    HeadlessGame game(sim);
    if (!game.Start(err)) return 1;

    char run[160];
    std::snprintf(run, sizeof run, "%s,%s,%u", options.scene.c_str(), options.player.c_str(), options.seed);
    std::vector<int64_t> earned;  // money plus what was spent so far, at each game second
    int64_t spent = 0;
    int32_t bought = 0;
    int64_t nextSecond = 0;
    const auto lastSecond = static_cast<int64_t>(options.minutes * 60 + 1e-9);
    char line[320];
    while (!game.Done()) {
        const int64_t before = ReadMoney(options.scene);
        const std::string what = game.Act();
        if (!what.empty()) {
            const int64_t after = ReadMoney(options.scene);
            if (after < before) {
                spent += before - after;
                ++bought;
                std::snprintf(line, sizeof line, "%s,%.3f,%s,%lld,%lld,%lld\n", run, pw::Time::NowExact(),
                              what.c_str(), static_cast<long long>(before - after),
                              static_cast<long long>(before), static_cast<long long>(after));
                purchases << line;
            }
        }
        game.Advance();
        while (nextSecond <= lastSecond && pw::Time::NowExact() >= static_cast<double>(nextSecond) - 1e-9) {
            const Reading r = Read(options.scene);
            earned.push_back(r.money + spent);
            const int64_t income =
                earned.back() - earned[static_cast<size_t>(std::max<int64_t>(0, nextSecond - 60))];
            std::snprintf(line, sizeof line, "%s,%lld,%lld,%lld,%d,%.3f,%d,%.2f\n", run,
                          static_cast<long long>(nextSecond), static_cast<long long>(r.money),
                          static_cast<long long>(income), r.level, r.progress, bought,
                          static_cast<double>(pw::Time::Scale()));
            series << line;
            ++nextSecond;
        }
    }
    return 0;
}

}  // namespace app
