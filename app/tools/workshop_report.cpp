#include "app/tools/workshop_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "state/keys.h"
#include "workshop/AI_Zombie.h"
#include "workshop/Car_MovementManager.h"
#include "workshop/Current_Weapon_Length_Power.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"

namespace app {
namespace {

int32_t Money() {
    return pw::Settings::GetInt(keys::Total_Money);
}
int32_t Level() {
    return pw::Settings::GetInt(keys::ZOMBIE_CURRENT_LVL);
}

// Watches the workshop at the end of every frame step, for the counts of the summary. It looks
// only at what the behaviours show (objects switched on and off, public fields), so it counts the
// same whatever the scene's names are.
class Tracker final : public pw::System {
public:
    void Begin() {
        tally = {};
        game_ = GamePlayManager::Instance;
        stand_ = Rotate_OBJ_Y_Knif_Manager::instance;
        carry_ = stand_ ? stand_->Tire_Move_Animation_Obj : pw::Ref<pw::SceneObject>();
        truckShown_ = {};
        for (auto& root : pw::Runtime::Get().Roots())
            if (auto* truck = root->GetComponent<Car_MovementManager>()) truckShown_ = truck->Demo_truck_obj;
        tower_ = game_ ? game_->Tower_Main_Obj : pw::Ref<pw::SceneObject>();
        carryWas_ = carry_ && carry_->activeSelf();
        truckWas_ = truckShown_ && truckShown_->activeSelf();
        towerWas_ = !tower_ || tower_->activeSelf();
        started_ = false;
        cutAlive_.clear();
        // Walkers are copies made later: every object of the scene as loaded is older.
        sceneNewest_ = 0;
        for (auto& root : pw::Runtime::Get().Roots())
            sceneNewest_ = std::max(sceneNewest_, root->InstanceId());
    }

    void Step() override {
        if (!game_) return;
        ++tally.frames;
        Rise(carry_, carryWas_, tally.tiresSent);
        Rise(truckShown_, truckWas_, tally.tiresFitted);
        if (tower_) {
            const bool standing = tower_->activeSelf();
            if (towerWas_ && !standing) ++tally.towerBlasts;
            towerWas_ = standing;
        }
        CountProgress();
        CountZombies();
        tally.lowestMoney = std::min(tally.lowestMoney, Money());
    }

    void Reset() override {
        game_ = {};
        stand_ = {};
        carry_ = truckShown_ = tower_ = {};
        cutAlive_.clear();
    }

    WorkshopTally tally;

private:
    static void Rise(const pw::Ref<pw::SceneObject>& o, bool& was, int32_t& count) {
        if (!o) return;
        const bool now = o->activeSelf();
        if (now && !was) ++count;
        was = now;
    }

    void CountProgress() {
        const int32_t level = Level();
        const float kill = game_->LVL_CurrentKill;
        if (!started_) {
            // The first frame's start hooks set the first level, its target and the first money.
            started_ = true;
            tally.lowestMoney = Money();
        } else if (level != level_) {
            // The level-up reset the progress: what was left of the old target, then the new start.
            if (level > level_) tally.levelUps += level - level_;
            tally.progressUnits +=
                static_cast<int64_t>(std::ceil(target_ - kill_)) + static_cast<int64_t>(kill);
        } else {
            tally.progressUnits += static_cast<int64_t>(kill - kill_);
        }
        level_ = level;
        kill_ = kill;
        target_ = game_->LVL_TotalKill;
    }

    // A walker counts once, in the frame it is first seen cut; the ones seen cut so far and still
    // alive are remembered by identity (they go 4 s after the cut).
    void CountZombies() {
        next_.clear();
        int32_t alive = 0;
        for (auto& root : pw::Runtime::Get().Roots()) {
            if (root->InstanceId() <= sceneNewest_) continue;
            auto* zombie = root->GetComponent<AI_Zombie>();
            if (zombie == nullptr || root->destroyPending) continue;
            ++alive;
            if (!zombie->IS_onetime) continue;
            const uint64_t id = zombie->InstanceId();
            next_.push_back(id);
            if (std::find(cutAlive_.begin(), cutAlive_.end(), id) == cutAlive_.end()) ++tally.zombiesCut;
        }
        cutAlive_.swap(next_);
        tally.mostZombiesAlive = std::max(tally.mostZombiesAlive, alive);
    }

    pw::Ref<GamePlayManager> game_;
    pw::Ref<Rotate_OBJ_Y_Knif_Manager> stand_;
    pw::Ref<pw::SceneObject> carry_, truckShown_, tower_;
    bool carryWas_ = false, truckWas_ = false, towerWas_ = true;
    bool started_ = false;
    int32_t level_ = 0;
    float kill_ = 0, target_ = 0;
    uint64_t sceneNewest_ = 0;
    std::vector<uint64_t> cutAlive_, next_;
};

Tracker& TheTracker() {
    static Tracker tracker;
    static const bool installed = [] {
        pw::Runtime::Get().AddSystem(pw::Phase::Late, &tracker);
        return true;
    }();
    (void)installed;
    return tracker;
}

// "3 [2 1 . . . .]": the number of workers, then each slot's tier in slot order ("." a free slot).
std::string Workers() {
    auto* stand = Rotate_OBJ_Y_Knif_Manager::instance.Get();
    if (stand == nullptr) return "-";
    int32_t count = 0;
    std::string tiers;
    for (auto& slot : stand->All_Blade_Obj) {
        if (!tiers.empty()) tiers += ' ';
        auto* worker = slot ? slot->GetComponent<Current_Weapon_Length_Power>() : nullptr;
        if (worker == nullptr || !slot->activeSelf()) {
            tiers += '.';
            continue;
        }
        ++count;
        tiers += std::to_string(worker->Weapon_ID);
    }
    return std::to_string(count) + " [" + tiers + "]";
}

std::string TimeScale() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "x%.2f", static_cast<double>(pw::Time::Scale()));
    return buf;
}

std::string MinuteLine() {
    std::string line = "level " + std::to_string(Level());
    if (auto* game = GamePlayManager::Instance.Get()) {
        line +=
            ", progress " + pw::FloatText(game->LVL_CurrentKill) + "/" + pw::FloatText(game->LVL_TotalKill);
        line += ", money " + std::to_string(Money());
        line += ", workers " + Workers();
        line += ", tower " + pw::FloatText(std::max(0.0f, game->Player_Health)) + "/" +
                pw::FloatText(game->Player_Health_Init);
    } else {
        line += ", money " + std::to_string(Money()) + ", workers " + Workers();
    }
    line += ", time " + TimeScale();
    return line;
}

std::string Summary() {
    const WorkshopTally& t = TheTracker().tally;
    return "level " + std::to_string(Level()) + " (" + std::to_string(t.levelUps) + " level-ups), money " +
           std::to_string(Money()) + " (lowest " + std::to_string(t.lowestMoney) + "), tires " +
           std::to_string(t.tiresSent) + " (" + std::to_string(t.tiresFitted) +
           " fitted to the truck), zombies cut " + std::to_string(t.zombiesCut) + " (at most " +
           std::to_string(t.mostZombiesAlive) + " alive), tower blasts " + std::to_string(t.towerBlasts) +
           ", workers " + Workers();
}

}  // namespace

SceneReport WorkshopReport() {
    TheTracker().Begin();
    return {MinuteLine, Summary};
}

const WorkshopTally& LastWorkshopTally() {
    return TheTracker().tally;
}

}  // namespace app
