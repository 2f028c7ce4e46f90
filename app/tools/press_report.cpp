/*
 * Turns the state of the press scene into two lines of text, one with the figures of the moment
 * and one that sums up the run. Both begin at the panel instance, answer with a fixed sentence
 * when there is none, and count the coin objects afresh, so nothing is kept between calls.
 * PressReport hands the two functions out as pointers, and its caller decides when each one runs.
 */
#include "app/tools/press_report.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/AudioManager.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "press/MyUiManager.h"
#include "press/coin_census.h"
#include "scenes/scene_file.h"
#include "state/game_data.h"
#include "state/keys.h"

namespace app {
namespace {

Tarnwick::CoinCensus TakeCensus() {
    return Tarnwick::TakeCoinCensus(scenes::kTemplatesRoot);
}

// Cuts are told by how often the cut sound was played. With no audio manager the answer is 0.
int Cuts() {
    if (!AudioManager::Instance) return 0;
    return pw::Audio::PlayCount(AudioManager::Instance->cutEffect.name);
}

std::string MinuteLine() {
    Tarnwick::MyUiManager* panel = Tarnwick::MyUiManager::instance.Get();
    if (panel == nullptr) return "no press panel in the scene";
    const Tarnwick::CoinCensus c = TakeCensus();
    char line[320];
    std::snprintf(line, sizeof line,
                  "panel %d  stored %d  income %d/coin  plates %d  stage %d  speed level %d  "
                  "coins out %d (line %d, boxes %d)  pool %d (waiting %d)",
                  panel->coin, Tarnwick::GameData::Coin(), panel->incomeCoin, panel->platesCount,
                  static_cast<int>(Tarnwick::MyUiManager::knifeIndex),
                  pw::Settings::GetInt(keys::UPG_SPEED_SLOT, 0), c.onLine + c.inBoxes, c.onLine, c.inBoxes,
                  c.made, c.waiting);
    return line;
}

std::string Summary() {
    Tarnwick::MyUiManager* panel = Tarnwick::MyUiManager::instance.Get();
    if (panel == nullptr) return "no press panel in the scene";
    const Tarnwick::CoinCensus c = TakeCensus();
    // A coin object queued twice, or inactive outside the queue, would show here.
    const int unaccounted = c.made - c.waiting - c.onLine - c.inBoxes;
    // Nothing is added when the parts sum up: 40 made with 25 waiting, 10 on the line and 4 in
    // boxes reads "1 unaccounted". A coin counted twice makes the number negative.
    const std::string odd = unaccounted == 0 ? "" : ", " + std::to_string(unaccounted) + " unaccounted";
    char line[320];
    std::snprintf(
        line, sizeof line,
        "%d cuts, %d press strokes; %d coin objects made (%d waiting, %d on the line, %d in boxes%s); "
        "panel %d, stored %d",
        Cuts(), c.strokes, c.made, c.waiting, c.onLine, c.inBoxes, odd.c_str(), panel->coin,
        Tarnwick::GameData::Coin());
    return line;
}

}  // namespace

SceneReport PressReport() {
    return {&MinuteLine, &Summary};
}

}  // namespace app
