// One run of `pumpworks report`: one player on one seed of one variant, its rows of series.csv
// (one a game second) and of purchases.csv (one a purchase), without the header rows.
//
// What each purchase did: right before the player presses, the run forks into two copies of
// itself (the process, so the copies are the game at that very frame). One makes the purchase,
// the other keeps its hands off; from then on neither buys anything, and each measures the money
// it earns over the next game minute. Runs are deterministic, so the difference is the purchase
// alone: 0 is a dead purchase, below 0 a harmful one.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/tools/scene_overrides.h"

namespace app {

// Which purchases get their effect measured. Each measured purchase costs two game minutes of
// play, and a buyer buys every few seconds: `every` makes a report several times slower, so the
// default samples one purchase a game minute (the first after each minute's mark).
struct EffectsMode {
    enum class Kind { Every, First, Sample, None };
    Kind kind = Kind::Sample;
    int count = 60;  // First: the first N purchases of each run; Sample: game seconds between samples
    // Whether the purchase-th purchase of the run (from 0), at game second `at`, is measured,
    // given the game second of the last one measured (below 0 for none yet).
    bool Measures(int purchase, double at, double lastMeasured) const {
        switch (kind) {
            case Kind::Every:
                return true;
            case Kind::First:
                return purchase < count;
            case Kind::Sample:
                return lastMeasured < 0 ||
                       static_cast<int64_t>(at / count) > static_cast<int64_t>(lastMeasured / count);
            case Kind::None:
                break;
        }
        return false;
    }
};
// "every", "first:N", "sample:S", "none"; false with `error` for anything else.
bool ParseEffects(const std::string& text, EffectsMode& out, std::string& error);
std::string EffectsText(const EffectsMode& mode);

struct EconomyRunOptions {
    std::string scene;
    double minutes = 1;
    std::string player;
    uint32_t seed = 1;
    std::string saveDir;  // empty: a fresh store in memory
    std::string variant = "base";
    std::vector<SceneOverride> overrides;
    EffectsMode effects;  // measured only on a fresh store (a saved game's store is on disk)
};

inline constexpr const char* kSeriesHeader =
    "scene,variant,player,seed,second,money,income_last_minute,level,level_progress,purchases,time_scale,"
    "workers,stand_places,top_tier,affordable";
inline constexpr const char* kPurchasesHeader =
    "scene,variant,player,seed,second,what,level_before,level_after,price,money_before,money_after,"
    "income_next_minute,income_without,effect";

// The game minute the effect of a purchase is measured over, in game seconds.
inline constexpr double kEffectSeconds = 60;

// Returns the process exit status.
int RunEconomy(const EconomyRunOptions& options, std::ostream& series, std::ostream& purchases,
               std::ostream& err);

}  // namespace app
