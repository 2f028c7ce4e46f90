// One run of `pumpworks report`: one player on one seed, its rows of series.csv (one a game
// second) and of purchases.csv (one a purchase), without the header rows.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace app {

struct EconomyRunOptions {
    std::string scene;
    double minutes = 1;
    std::string player;
    uint32_t seed = 1;
    std::string saveDir;  // empty: a fresh store in memory
};

inline constexpr const char* kSeriesHeader =
    "scene,player,seed,second,money,income_last_minute,level,level_progress,purchases,time_scale";
inline constexpr const char* kPurchasesHeader =
    "scene,player,seed,second,what,price,money_before,money_after";

// Returns the process exit status.
int RunEconomy(const EconomyRunOptions& options, std::ostream& series, std::ostream& purchases,
               std::ostream& err);

}  // namespace app
