/*
 * Counts the coins by walking the scene tree depth first, while the waiting figure comes
 * separately from the pool's queue. A coin that is inactive but not queued therefore raises only
 * the made count, and the sum no longer matches.
 */
#include "press/coin_census.h"

#include "platform/core/runtime.h"
#include "platform/services/render.h"
#include "press/Coin.h"
#include "press/CollectBox.h"
#include "press/PoolManager.h"
#include "press/PressMachine.h"

namespace Tarnwick {
namespace {

void Walk(pw::SceneObject& o, CoinCensus& c, CoinObjects* objects) {
    if (o.GetComponent<Coin>() != nullptr) {
        ++c.made;
        // Inactivity is tested before the parent because a coin handed back to the pool keeps its
        // parent and could otherwise count as boxed.
        if (!o.activeInHierarchy()) {
            if (objects) objects->inactive.push_back(&o);
        } else if (o.parent() != nullptr && o.parent()->GetComponent<CollectBox>() != nullptr) {
            ++c.inBoxes;
            if (objects) objects->inBoxes.push_back(&o);
        } else {
            ++c.onLine;
            if (objects) objects->onLine.push_back(&o);
        }
        return;  // nothing of the line lives inside a coin object
    }
    // A press without steam adds no strokes, and its children are still walked.
    if (const auto* press = o.GetComponent<PressMachine>(); press && press->pressSteam)
        c.strokes += press->pressSteam->playCount();
    for (const auto& child : o.children()) Walk(*child, c, objects);
}

}  // namespace

CoinCensus TakeCoinCensus(std::string_view templatesRoot, CoinObjects* objects) {
    CoinCensus c;
    for (const auto& root : pw::Runtime::Get().Roots())
        if (root->name != templatesRoot) Walk(*root, c, objects);
    if (PoolManager::Instance && !PoolManager::Instance->pools.empty())
        c.waiting = static_cast<int>(PoolManager::Instance->pools[0].PooledObjects.size());
    return c;
}

}  // namespace Tarnwick
