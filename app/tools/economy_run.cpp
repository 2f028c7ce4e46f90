#include "app/tools/economy_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

#include "app/tools/headless_runner.h"
#include "app/tools/players.h"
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

// A what-if copy of the run, forked right before a press.
struct Fork {
    pid_t pid = -1;
    int fd = -1;  // its answer: the money it earned over the next game minute
};

enum class Role { Main, With, Without };

Fork StartFork(Role& role, Role as) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        role = as;
        return Fork{0, fds[1]};
    }
    ::close(fds[1]);
    return Fork{pid, fds[0]};
}

// What the copy measured; nothing when it failed or took longer than any minute should.
std::optional<int64_t> Answer(Fork& f) {
    if (f.pid <= 0) return std::nullopt;
    std::optional<int64_t> value;
    pollfd p{f.fd, POLLIN, 0};
    int64_t earned = 0;
    if (::poll(&p, 1, 60 * 1000) == 1 && ::read(f.fd, &earned, sizeof earned) == sizeof earned)
        value = earned;
    if (!value) ::kill(f.pid, SIGKILL);
    ::close(f.fd);
    int status = 0;
    ::waitpid(f.pid, &status, 0);
    return value;
}

// The copy's part: buy nothing more, play on for a game minute, tell the money earned, and end
// without flushing anything of the run's own (its files belong to the run).
[[noreturn]] void PlayOnAndAnswer(HeadlessGame& game, const std::string& scene, double from, int fd) {
    game.player().StopBuying();
    const int64_t start = ReadMoney(scene);
    int64_t frames = static_cast<int64_t>(kEffectSeconds * 60 * 20) + 600;
    while (pw::Time::NowExact() < from + kEffectSeconds - 1e-9 && frames-- > 0) {
        game.Act();
        game.Advance();
    }
    const int64_t earned = ReadMoney(scene) - start;
    const ssize_t wrote = ::write(fd, &earned, sizeof earned);
    ::_exit(wrote == sizeof earned ? 0 : 1);
}

}  // namespace

bool ParseEffects(const std::string& text, EffectsMode& out, std::string& error) {
    if (text == "every") {
        out = {EffectsMode::Kind::Every, 0};
        return true;
    }
    if (text == "none") {
        out = {EffectsMode::Kind::None, 0};
        return true;
    }
    for (const auto& [prefix, kind] : {std::pair{std::string("first:"), EffectsMode::Kind::First},
                                       std::pair{std::string("sample:"), EffectsMode::Kind::Sample}}) {
        if (text.rfind(prefix, 0) != 0) continue;
        const std::string n = text.substr(prefix.size());
        if (!n.empty() && n.size() <= 7 && n.find_first_not_of("0123456789") == std::string::npos &&
            std::stoi(n) >= (kind == EffectsMode::Kind::Sample ? 1 : 0)) {
            out = {kind, std::stoi(n)};
            return true;
        }
    }
    error =
        "--effects: expected every, first:N (purchases a run), sample:S (game seconds between measured "
        "purchases) or none, found \"" +
        text + "\"";
    return false;
}

std::string EffectsText(const EffectsMode& mode) {
    switch (mode.kind) {
        case EffectsMode::Kind::Every:
            return "every";
        case EffectsMode::Kind::First:
            return "first:" + std::to_string(mode.count);
        case EffectsMode::Kind::Sample:
            return "sample:" + std::to_string(mode.count);
        case EffectsMode::Kind::None:
            break;
    }
    return "none";
}

int RunEconomy(const EconomyRunOptions& options, std::ostream& series, std::ostream& purchases,
               std::ostream& err) {
    SimOptions sim;
    sim.scene = options.scene;
    sim.seconds = options.minutes * 60;
    sim.secondsAreGame = true;
    sim.seed = options.seed;
    sim.saveDir = options.saveDir;
    sim.player = options.player;
    sim.overrides = options.overrides;
    HeadlessGame game(sim);
    if (!game.Start(err)) return 1;

    // A saved game's store lives on disk: a copy of the process would write into the same file.
    const EffectsMode effects =
        options.saveDir.empty() ? options.effects : EffectsMode{EffectsMode::Kind::None, 0};
    Role role = Role::Main;
    Fork with, without;
    int32_t pressed = 0;
    std::optional<int32_t> levelBefore;
    double forkedAt = 0, lastMeasured = -1;
    game.player().beforePress = [&](const std::string& what) {
        if (role != Role::Main) return true;
        levelBefore = game.player().LevelShown(what);
        if (!effects.Measures(pressed++, pw::Time::NowExact(), lastMeasured)) return true;
        lastMeasured = pw::Time::NowExact();
        std::cout.flush();
        std::cerr.flush();
        forkedAt = pw::Time::NowExact();
        with = StartFork(role, Role::With);
        if (role != Role::Main) return true;
        without = StartFork(role, Role::Without);
        return role != Role::Without;
    };

    char run[200];
    std::snprintf(run, sizeof run, "%s,%s,%s,%u", options.scene.c_str(), options.variant.c_str(),
                  options.player.c_str(), options.seed);
    std::vector<int64_t> earned;  // money plus what was spent so far, at each game second
    int64_t spent = 0;
    int32_t bought = 0;
    int64_t nextSecond = 0;
    const auto lastSecond = static_cast<int64_t>(options.minutes * 60 + 1e-9);
    struct Row {
        double second = 0;
        std::string what;
        std::optional<int32_t> levelBefore;
        int64_t before = 0, after = 0;
        std::optional<int64_t> with, without;
    };
    std::optional<Row> row;  // a purchase, written once the next frame shows the offer's new level
    auto level = [](const std::optional<int32_t>& l) { return l ? std::to_string(*l) : std::string(); };
    auto amount = [](const std::optional<int64_t>& v) { return v ? std::to_string(*v) : std::string(); };
    char line[400];
    while (!game.Done()) {
        const int64_t before = ReadMoney(options.scene);
        with = without = Fork{};
        levelBefore.reset();
        const std::string what = game.Act();
        if (role == Role::With) PlayOnAndAnswer(game, options.scene, forkedAt, with.fd);
        if (role == Role::Without) PlayOnAndAnswer(game, options.scene, forkedAt, without.fd);
        const std::optional<int64_t> withEarned = Answer(with), withoutEarned = Answer(without);
        if (!what.empty()) {
            const int64_t after = ReadMoney(options.scene);
            if (after < before) {
                spent += before - after;
                ++bought;
                row = Row{pw::Time::NowExact(), what, levelBefore, before, after, withEarned, withoutEarned};
            }
        }
        game.Advance();
        if (row) {
            std::optional<int64_t> effect;
            if (row->with && row->without) effect = *row->with - *row->without;
            const std::string after = level(game.player().LevelShown(row->what));
            std::snprintf(line, sizeof line, "%s,%.3f,%s,%s,%s,%lld,%lld,%lld,%s,%s,%s\n", run, row->second,
                          row->what.c_str(), level(row->levelBefore).c_str(), after.c_str(),
                          static_cast<long long>(row->before - row->after),
                          static_cast<long long>(row->before), static_cast<long long>(row->after),
                          amount(row->with).c_str(), amount(row->without).c_str(), amount(effect).c_str());
            purchases << line;
            row.reset();
        }
        while (nextSecond <= lastSecond && pw::Time::NowExact() >= static_cast<double>(nextSecond) - 1e-9) {
            const Reading r = Read(options.scene);
            const StandView stand = StandShown();
            earned.push_back(r.money + spent);
            const int64_t income =
                earned.back() - earned[static_cast<size_t>(std::max<int64_t>(0, nextSecond - 60))];
            std::snprintf(line, sizeof line, "%s,%lld,%lld,%lld,%d,%.3f,%d,%.2f,%d,%d,%d,%d\n", run,
                          static_cast<long long>(nextSecond), static_cast<long long>(r.money),
                          static_cast<long long>(income), r.level, r.progress, bought,
                          static_cast<double>(pw::Time::Scale()), stand.workers, stand.places, stand.topTier,
                          game.player().AnythingAffordable() ? 1 : 0);
            series << line;
            ++nextSecond;
        }
    }
    return 0;
}

}  // namespace app
