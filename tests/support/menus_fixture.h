// The least a menu, hub or market case needs: a hub, a journal of the handlers it called, the
// canvas manager with its five canvases and skin drop-down, and a market grid with its data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "menus/EventManager.h"
#include "menus/MarketData.h"
#include "menus/MarketItem.h"
#include "menus/MarketManager.h"
#include "menus/UIManager.h"
#include "platform/core/class_wide.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"
#include "support/runtime_fixture.h"

namespace pwtest {

// Writes every call into one shared journal as "<object name>.<method>(<arguments>)".
class EventRecorder : public pw::Behaviour {
    PW_COMPONENT(EventRecorder)
public:
    static inline pw::ClassWide<std::vector<std::string>> journal{std::vector<std::string>{}};

    void Action() { Note("Action()"); }
    void Number(int32_t n) { Note("Number(" + std::to_string(n) + ")"); }
    void Pair(int32_t a, int32_t b) { Note("Pair(" + std::to_string(a) + "," + std::to_string(b) + ")"); }
    void Flag(bool on) { Note(on ? "Flag(true)" : "Flag(false)"); }
    void Text(const std::string& s) { Note("Text(" + s + ")"); }

private:
    void Note(const std::string& call) { journal.get().push_back(name() + "." + call); }
};

class MenusTest : public RuntimeTest {
protected:
    static Tarnwick::EventManager* MakeHub();
    static EventRecorder* MakeRecorder(const std::string& name);
    static std::vector<std::string>& Journal() { return EventRecorder::journal.get(); }

    // The canvas manager's scene: canvases in the order menu, end, loss, reward, market. The
    // start hook has not run yet.
    struct Screens {
        Tarnwick::UIManager* manager = nullptr;
        std::array<pw::Canvas*, 5> canvases{};
        pw::Dropdown* skinSelect = nullptr;
    };
    static constexpr int kMenu = 0, kEnd = 1, kLoss = 2, kReward = 3, kMarket = 4;
    static Screens MakeScreens(int skinOptions = 5);
    // Which canvases are shown, as five letters ("M....": only the menu).
    static std::string Shown(const Screens& s);
    static void ShowAll(const Screens& s);

    // The market: data on an object named `assetName`, and a grid whose slot template is an
    // inactive object. The start hook has not run yet.
    static Tarnwick::MarketItemData Item(const std::string& itemName, Tarnwick::CostType type, int32_t cost);
    static std::vector<Tarnwick::MarketItemData> Items(int count,
                                                       Tarnwick::CostType type = Tarnwick::CostType::Coin,
                                                       int32_t cost = 10);
    static Tarnwick::MarketData* MakeMarketData(const std::string& assetName,
                                                const std::string& marketDataName,
                                                std::vector<Tarnwick::MarketItemData> items);
    static Tarnwick::MarketManager* MakeMarket(Tarnwick::MarketData* avatarData);
    static int ActiveSlots(const Tarnwick::MarketManager& market);
    static pw::SceneObject& Part(const Tarnwick::MarketItem& slot, const char* child);
};

}  // namespace pwtest
