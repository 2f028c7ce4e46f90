#include "app/tools/economy_report.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "state/game_utility.h"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kLongWait = 5 * 60;       // game seconds between two purchases of the buyer
constexpr double kSlowLevelFactor = 3;      // a level taking this many times the one before
constexpr int64_t kSlowLevelAtLeast = 60;   // game seconds: a quicker level is never slow
constexpr int64_t kMoneyStalled = 10 * 60;  // game seconds without the money growing

struct Job {
    std::string player;
    uint32_t seed = 0;
    std::string base;  // the run's files in the scratch folder, without their endings
};

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    size_t at = 0;
    while (true) {
        const size_t comma = line.find(',', at);
        cells.push_back(line.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return cells;
}

// One run's rows as its process wrote them (scene, player, seed, then the values).
RunData ReadRun(const Job& job, const std::string& series, const std::string& purchases) {
    RunData r;
    r.player = job.player;
    r.seed = job.seed;
    std::istringstream s(series);
    for (std::string line; std::getline(s, line);) {
        const std::vector<std::string> c = Split(line);
        if (c.size() != 10) continue;
        SeriesPoint p;
        p.second = std::stoll(c[3]);
        p.money = std::stoll(c[4]);
        p.income = std::stoll(c[5]);
        p.level = std::stoi(c[6]);
        p.progress = std::stod(c[7]);
        p.purchases = std::stoi(c[8]);
        p.scale = std::stod(c[9]);
        r.series.push_back(p);
    }
    std::istringstream b(purchases);
    for (std::string line; std::getline(b, line);) {
        const std::vector<std::string> c = Split(line);
        if (c.size() != 8) continue;
        PurchasePoint p;
        p.second = std::stod(c[3]);
        p.what = c[4];
        p.price = std::stoll(c[5]);
        p.before = std::stoll(c[6]);
        p.after = std::stoll(c[7]);
        r.purchases.push_back(p);
    }
    return r;
}

std::string SelfExecutable() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

pid_t Spawn(const std::string& exe, const ReportOptions& o, const Job& job, std::string& error) {
    std::vector<std::string> args{exe,           "report-run",
                                  "--scene",     o.scene,
                                  "--minutes",   Number(o.minutes),
                                  "--player",    job.player,
                                  "--seed",      std::to_string(job.seed),
                                  "--series",    job.base + ".series",
                                  "--purchases", job.base + ".purchases"};
    if (!o.saveDir.empty()) {
        args.push_back("--save-dir");
        args.push_back(job.base + ".save");
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = job.base + ".log";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + exe + " (" + std::strerror(rc) + ")";
        return -1;
    }
    return pid;
}

class Progress {
public:
    Progress(bool on, size_t total) : on_(on), total_(total), began_(std::chrono::steady_clock::now()) {}
    void Show(size_t done) {
        if (!on_) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        constexpr int kWidth = 30;
        const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(kWidth, '.');
        std::string left = "--:--";
        if (done > 0)
            left = GameClock(elapsed / static_cast<double>(done) * static_cast<double>(total_ - done));
        std::fprintf(stderr, "\r[%s] %zu/%zu runs  %s elapsed  %s left ", bar.c_str(), done, total_,
                     GameClock(elapsed).c_str(), left.c_str());
        if (done == total_) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

private:
    bool on_;
    size_t total_;
    std::chrono::steady_clock::time_point began_;
};

Spread SpreadOf(std::vector<double> v) {
    Spread s;
    s.count = static_cast<int>(v.size());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.low = v.front();
    s.high = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

std::string Span(int64_t from, int64_t to) {
    return GameClock(static_cast<double>(to - from)) + ", from " + GameClock(static_cast<double>(from)) +
           " to " + GameClock(static_cast<double>(to));
}

bool IsBuyer(const std::string& player) {
    return player == "buyer" || player.rfind("buyer+", 0) == 0;
}

void WarnAbout(const RunData& run, int64_t end, std::vector<Warning>& out) {
    const std::string who = run.player + " seed " + std::to_string(run.seed) + ": ";
    // The buyer's waits, from the start to its first purchase, between purchases, and to the end.
    if (IsBuyer(run.player)) {
        int64_t last = 0;
        auto gap = [&](int64_t at) {
            if (at - last > kLongWait)
                out.push_back(
                    {"long wait", run.player, run.seed, last, at, who + "no purchase for " + Span(last, at)});
            last = at;
        };
        for (const PurchasePoint& p : run.purchases) gap(static_cast<int64_t>(p.second));
        gap(end);
    }
    // Levels: each one's time against the one before it.
    std::vector<std::pair<int32_t, int64_t>> reached;  // level, second it began
    for (const SeriesPoint& p : run.series)
        if (reached.empty() || p.level > reached.back().first) reached.push_back({p.level, p.second});
    for (size_t i = 1; i < reached.size(); ++i) {
        const int64_t before = reached[i].second - reached[i - 1].second;
        const bool last = i + 1 == reached.size();
        const int64_t took = (last ? end : reached[i + 1].second) - reached[i].second;
        // A last level with nothing left to reach (the press line with every plate open) is no wait.
        if (last && run.series.back().progress >= 1) continue;
        if (before > 0 && took > kSlowLevelAtLeast &&
            static_cast<double>(took) > kSlowLevelFactor * static_cast<double>(before)) {
            out.push_back({"slow level", run.player, run.seed, reached[i].second, reached[i].second + took,
                           who + "level " + std::to_string(reached[i].first) +
                               (last ? " still running after " : " took ") +
                               Span(reached[i].second, reached[i].second + took) +
                               ", more than three times level " + std::to_string(reached[i - 1].first) +
                               " (" + GameClock(static_cast<double>(before)) + ")"});
        }
    }
    // Money that stops growing: a stretch of 10 game minutes without a purchase in which the money
    // never rises above what it was at the stretch's start.
    std::vector<int64_t> boughtAt;
    for (const PurchasePoint& p : run.purchases)
        boughtAt.push_back(static_cast<int64_t>(std::ceil(p.second)));
    const std::vector<SeriesPoint>& s = run.series;
    size_t start = 0;
    while (start < s.size()) {
        size_t j = start + 1;
        auto nextBuy = std::lower_bound(boughtAt.begin(), boughtAt.end(), s[start].second + 1);
        const int64_t buyAt = nextBuy == boughtAt.end() ? INT64_MAX : *nextBuy;
        while (j < s.size() && s[j].money <= s[start].money && s[j].second < buyAt) ++j;
        const int64_t stretch = s[j - 1].second - s[start].second;
        if (stretch >= kMoneyStalled) {
            out.push_back({"money stalled", run.player, run.seed, s[start].second, s[j - 1].second,
                           who + "money not growing for " + Span(s[start].second, s[j - 1].second) +
                               " (stayed at " + std::to_string(s[start].money) + " or less)"});
            start = j;
        } else {
            ++start;
        }
    }
}

}  // namespace

std::vector<std::string> GroupedWarnings(const std::vector<Warning>& warnings) {
    struct Group {
        std::string player, rest;
        std::vector<uint32_t> seeds;
    };
    std::vector<Group> groups;
    for (const Warning& w : warnings) {
        const std::string prefix = w.player + " seed " + std::to_string(w.seed) + ": ";
        const std::string rest = w.text.rfind(prefix, 0) == 0 ? w.text.substr(prefix.size()) : w.text;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.player == w.player && g.rest == rest; });
        if (it == groups.end()) {
            groups.push_back({w.player, rest, {w.seed}});
        } else {
            it->seeds.push_back(w.seed);
        }
    }
    std::vector<std::string> out;
    for (Group& g : groups) {
        std::sort(g.seeds.begin(), g.seeds.end());
        std::string seeds;
        for (size_t i = 0; i < g.seeds.size();) {
            size_t j = i;
            while (j + 1 < g.seeds.size() && g.seeds[j + 1] == g.seeds[j] + 1) ++j;
            seeds += (seeds.empty() ? "" : ",") + std::to_string(g.seeds[i]);
            if (j > i) seeds += "-" + std::to_string(g.seeds[j]);
            i = j + 1;
        }
        out.push_back(g.player + (g.seeds.size() > 1 ? " seeds " : " seed ") + seeds + ": " + g.rest);
    }
    return out;
}

std::string GameClock(double seconds) {
    const auto s = static_cast<long long>(std::floor(seconds + 1e-6));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

ReportSummary Summarise(const std::string& scene, double minutes, int seeds,
                        const std::vector<std::string>& players, const std::vector<RunData>& runs) {
    ReportSummary summary;
    summary.scene = scene;
    summary.minutes = minutes;
    summary.seeds = seeds;
    const auto end = static_cast<int64_t>(minutes * 60 + 1e-9);
    for (const std::string& name : players) {
        PlayerSummary ps;
        ps.player = name;
        std::map<int32_t, std::vector<double>> levelTimes;
        std::vector<std::string> kinds;
        std::vector<double> total, wait, money, level;
        for (const RunData& r : runs) {
            if (r.player != name) continue;
            if (!r.purchases.empty()) ps.buys = true;
            int32_t seen = r.series.empty() ? 0 : r.series.front().level;
            for (const SeriesPoint& p : r.series)
                while (p.level > seen) levelTimes[++seen].push_back(static_cast<double>(p.second));
            for (const PurchasePoint& p : r.purchases)
                if (std::find(kinds.begin(), kinds.end(), p.what) == kinds.end()) kinds.push_back(p.what);
            total.push_back(static_cast<double>(r.purchases.size()));
            int64_t last = 0, longest = 0;
            for (const PurchasePoint& p : r.purchases) {
                longest = std::max(longest, static_cast<int64_t>(p.second) - last);
                last = static_cast<int64_t>(p.second);
            }
            wait.push_back(static_cast<double>(std::max(longest, end - last)));
            money.push_back(r.series.empty() ? 0 : static_cast<double>(r.series.back().money));
            level.push_back(r.series.empty() ? 0 : r.series.back().level);
        }
        for (auto& [l, times] : levelTimes) ps.levels.push_back({l, SpreadOf(times)});
        for (const std::string& kind : kinds) {
            std::vector<double> counts;
            for (const RunData& r : runs) {
                if (r.player != name) continue;
                counts.push_back(static_cast<double>(
                    std::count_if(r.purchases.begin(), r.purchases.end(),
                                  [&](const PurchasePoint& p) { return p.what == kind; })));
            }
            ps.purchases.push_back({kind, SpreadOf(counts)});
        }
        ps.totalPurchases = SpreadOf(total);
        ps.longestWait = SpreadOf(wait);
        ps.moneyAtEnd = SpreadOf(money);
        ps.levelAtEnd = SpreadOf(level);
        summary.players.push_back(std::move(ps));
    }
    for (const std::string& name : players)
        for (const RunData& r : runs)
            if (r.player == name) WarnAbout(r, end, summary.warnings);
    return summary;
}

std::string SummaryJson(const ReportSummary& s) {
    using nlohmann::ordered_json;
    auto spread = [](const Spread& v) {
        return ordered_json{{"median", v.median}, {"lowest", v.low}, {"highest", v.high}};
    };
    ordered_json players = ordered_json::array();
    for (const PlayerSummary& p : s.players) {
        ordered_json levels = ordered_json::array();
        for (const LevelTime& l : p.levels) {
            levels.push_back({{"level", l.level},
                              {"median", l.second.median},
                              {"lowest", l.second.low},
                              {"highest", l.second.high},
                              {"seeds_reaching", l.second.count}});
        }
        ordered_json kinds = ordered_json::object();
        for (const auto& [kind, v] : p.purchases) kinds[kind] = spread(v);
        players.push_back({{"player", p.player},
                           {"seconds_to_level", levels},
                           {"purchases", kinds},
                           {"purchases_in_all", spread(p.totalPurchases)},
                           {"longest_wait_seconds", p.buys ? spread(p.longestWait) : ordered_json()},
                           {"money_at_end", spread(p.moneyAtEnd)},
                           {"level_at_end", spread(p.levelAtEnd)}});
    }
    ordered_json warnings = ordered_json::array();
    for (const Warning& w : s.warnings)
        warnings.push_back({{"kind", w.kind},
                            {"player", w.player},
                            {"seed", w.seed},
                            {"from_second", w.from},
                            {"to_second", w.to},
                            {"text", w.text}});
    const ordered_json doc{{"scene", s.scene},
                           {"minutes", s.minutes},
                           {"seeds", s.seeds},
                           {"players", players},
                           {"warnings", warnings}};
    return doc.dump(2) + "\n";
}

std::string SummaryTable(const ReportSummary& s) {
    auto number = [](double v) {
        char buf[32];
        if (v == std::floor(v))
            std::snprintf(buf, sizeof buf, "%.0f", v);
        else
            std::snprintf(buf, sizeof buf, "%.1f", v);
        return std::string(buf);
    };
    // Money reads as the game shows it (1.72K); counts as plain numbers, a median of two halves
    // with its ".5".
    auto money = [](double v) {
        return Dresk::Helper::GameUtility::FormatFloatToReadableString(static_cast<float>(v));
    };
    enum class As { Number, Clock, Money };
    auto spread = [&](const Spread& v, As as) {
        auto f = [&](double x) {
            return as == As::Clock ? GameClock(x) : as == As::Money ? money(x) : number(x);
        };
        if (v.low == v.high) return f(v.median);
        return f(v.median) + " (" + f(v.low) + "-" + f(v.high) + ")";
    };
    auto cell = [](std::string text, size_t width) {
        if (text.size() < width) text.resize(width, ' ');
        return text + "  ";
    };
    std::ostringstream out;
    out << s.scene << ", " << number(s.minutes) << (s.minutes == 1 ? " game minute, " : " game minutes, ")
        << s.seeds
        << (s.seeds == 1 ? " seed a player: the one run's figures\n\n"
                         : " seeds a player: median (lowest-highest) over the seeds\n\n");
    size_t w = 6;
    for (const PlayerSummary& p : s.players) w = std::max(w, p.player.size());
    out << cell("player", w) << cell("level at end", 14) << cell("money at end", 26) << cell("purchases", 16)
        << cell("longest wait", 20) << "bought\n";
    for (const PlayerSummary& p : s.players) {
        std::string kinds;
        for (const auto& [kind, v] : p.purchases)
            kinds += (kinds.empty() ? "" : ", ") + kind + " " + number(v.median);
        out << cell(p.player, w) << cell(spread(p.levelAtEnd, As::Number), 14)
            << cell(spread(p.moneyAtEnd, As::Money), 26) << cell(spread(p.totalPurchases, As::Number), 16)
            << cell(p.buys ? spread(p.longestWait, As::Clock) : "-", 20) << (kinds.empty() ? "-" : kinds)
            << "\n";
    }
    int32_t top = 0;
    for (const PlayerSummary& p : s.players)
        for (const LevelTime& l : p.levels) top = std::max(top, l.level);
    if (top > 0) {
        out << "\ntime to level (median; (k/n) when only k of the n seeds got there)\n" << cell("level", 5);
        for (const PlayerSummary& p : s.players) out << cell(p.player, 20);
        out << "\n";
        int32_t first = top;
        for (const PlayerSummary& p : s.players)
            if (!p.levels.empty()) first = std::min(first, p.levels.front().level);
        for (int32_t l = first; l <= top; ++l) {
            out << cell(std::to_string(l), 5);
            for (const PlayerSummary& p : s.players) {
                auto it = std::find_if(p.levels.begin(), p.levels.end(),
                                       [&](const LevelTime& t) { return t.level == l; });
                std::string text = "-";
                if (it != p.levels.end()) {
                    text = GameClock(it->second.median);
                    if (it->second.count < s.seeds)
                        text += " (" + std::to_string(it->second.count) + "/" + std::to_string(s.seeds) + ")";
                }
                out << cell(text, 20);
            }
            out << "\n";
        }
    }
    // One line a warning as listed: the same warning of several seeds is one line naming the seeds.
    const std::vector<std::string> grouped = GroupedWarnings(s.warnings);
    out << "\nwarnings: " << (grouped.empty() ? "none" : std::to_string(grouped.size())) << "\n";
    for (const std::string& text : grouped) out << "  " << text << "\n";
    return out.str();
}

int RunReport(const ReportOptions& o, std::ostream& out, std::ostream& err) {
    const std::string exe = o.executable.empty() ? SelfExecutable() : o.executable;
    if (exe.empty()) {
        err << "pumpworks: cannot find this program to run the games\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(o.outDir, ec);
    if (ec || !fs::is_directory(o.outDir)) {
        err << "pumpworks: cannot make the folder " << o.outDir << " (" << ec.message() << ")\n";
        return 1;
    }
    const fs::path scratch = fs::path(o.outDir) / ".runs";
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    if (ec) {
        err << "pumpworks: cannot make the folder " << scratch.string() << " (" << ec.message() << ")\n";
        return 1;
    }
    const fs::path savedGame = o.saveDir.empty() ? fs::path() : fs::path(o.saveDir) / "settings.db";
    if (!o.saveDir.empty() && !fs::is_regular_file(savedGame)) {
        err << "pumpworks: --save-dir: no saved game in " << o.saveDir << " (no settings.db there)\n";
        return 1;
    }

    std::vector<Job> jobs;
    for (const std::string& player : o.players)
        for (int seed = 1; seed <= o.seeds; ++seed) {
            Job j{player, static_cast<uint32_t>(seed), (scratch / std::to_string(jobs.size())).string()};
            if (!o.saveDir.empty()) {
                // Every run starts from its own copy of the saved game; the folder given stays as it was.
                fs::create_directories(j.base + ".save", ec);
                fs::copy_file(savedGame, fs::path(j.base + ".save") / "settings.db", ec);
                if (ec) {
                    err << "pumpworks: cannot copy " << savedGame.string() << " (" << ec.message() << ")\n";
                    return 1;
                }
            }
            jobs.push_back(std::move(j));
        }

    const int parallel =
        o.jobs > 0 ? o.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    Progress progress(o.progress, jobs.size());
    progress.Show(0);
    std::map<pid_t, size_t> running;
    size_t next = 0, done = 0;
    int failed = -1;
    while (done < jobs.size()) {
        while (failed < 0 && next < jobs.size() && static_cast<int>(running.size()) < parallel) {
            std::string error;
            const pid_t pid = Spawn(exe, o, jobs[next], error);
            if (pid < 0) {
                err << "pumpworks: " << error << "\n";
                failed = static_cast<int>(next);
                break;
            }
            running[pid] = next++;
        }
        if (running.empty()) break;
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const size_t index = it->second;
        running.erase(it);
        ++done;
        progress.Show(done);
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && failed < 0) failed = static_cast<int>(index);
    }
    if (failed >= 0) {
        const Job& j = jobs[static_cast<size_t>(failed)];
        err << "pumpworks: the run of " << j.player << " on seed " << j.seed << " failed\n"
            << ReadAll(j.base + ".log");
        fs::remove_all(scratch, ec);
        return 1;
    }

    std::string series = std::string(kSeriesHeader) + "\n", purchases = std::string(kPurchasesHeader) + "\n";
    std::vector<RunData> runs;
    for (const Job& j : jobs) {
        const std::string s = ReadAll(j.base + ".series"), p = ReadAll(j.base + ".purchases");
        series += s;
        purchases += p;
        runs.push_back(ReadRun(j, s, p));
    }
    fs::remove_all(scratch, ec);
    const ReportSummary summary = Summarise(o.scene, o.minutes, o.seeds, o.players, runs);
    const std::pair<const char*, std::string> files[] = {{"series.csv", series},
                                                         {"purchases.csv", purchases},
                                                         {"summary.json", SummaryJson(summary)},
                                                         {"index.html", ReportPage(summary, runs)}};
    for (const auto& [name, text] : files) {
        const fs::path path = fs::path(o.outDir) / name;
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f.flush()) {
            err << "pumpworks: cannot write " << path.string() << "\n";
            return 1;
        }
    }
    out << SummaryTable(summary);
    return 0;
}

}  // namespace app
