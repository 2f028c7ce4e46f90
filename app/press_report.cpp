#include "app/press_report.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/AudioManager.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scene_object.h"
#include "platform/settings.h"
#include "press/Coin.h"
#include "press/CollectBox.h"
#include "press/MyUiManager.h"
#include "press/PoolManager.h"
#include "press/PressMachine.h"
#include "scenes/scene_file.h"
#include "state/game_data.h"
#include "state/keys.h"

namespace app {
namespace {

// Where every coin object of the line is right now. A coin object is never destroyed, so
// `made` is also how far the pool has grown.
struct CoinCensus {
    int made = 0;     // copies of the coin template in the scene
    int waiting = 0;  // queued in the pool, ready for the next cut
    int inBoxes = 0;  // active, inside a collection box
    int onLine = 0;   // active anywhere else: dropping, riding, falling
    int strokes = 0;  // paying press strokes so far (each plays its steam once)
};

void Walk(const pw::SceneObject& o, CoinCensus& c) {
    if (o.GetComponent<Tarnwick::Coin>() != nullptr) {
        ++c.made;
        if (o.activeInHierarchy()) {
            const pw::SceneObject* parent = o.parent();
            if (parent != nullptr && parent->GetComponent<Tarnwick::CollectBox>() != nullptr)
                ++c.inBoxes;
            else
                ++c.onLine;
        }
        return;  // nothing of the line lives inside a coin object
    }
    if (const auto* press = o.GetComponent<Tarnwick::PressMachine>(); press && press->pressSteam)
        c.strokes += press->pressSteam->playCount();
    for (const auto& child : o.children()) Walk(*child, c);
}

CoinCensus TakeCensus() {
    CoinCensus c;
    for (const auto& root : pw::Runtime::Get().Roots())
        if (root->name != scenes::kTemplatesRoot) Walk(*root, c);
    if (Tarnwick::PoolManager::Instance && !Tarnwick::PoolManager::Instance->pools.empty())
        c.waiting = static_cast<int>(Tarnwick::PoolManager::Instance->pools[0].PooledObjects.size());
    return c;
}

// Counts cuts by how often the cut effect's sound has played, looked up by its name; without an
// AudioManager the count is 0.
int Cuts() {
    if (!AudioManager::Instance) return 0;
    return pw::Audio::PlayCount(AudioManager::Instance->cutEffect.name);
}

std::string MinuteLine() {
    Tarnwick::MyUiManager* panel = Tarnwick::MyUiManager::instance.Get();
    if (panel == nullptr) return "no press panel in the scene";
    const CoinCensus c = TakeCensus();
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
    const CoinCensus c = TakeCensus();
    // A coin object queued twice, or inactive outside the queue, would show here.
    const int unaccounted = c.made - c.waiting - c.onLine - c.inBoxes;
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
