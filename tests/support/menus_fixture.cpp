/*
 * Builds menu and market scenes from bare objects and turns their state into values that are easy
 * to compare. The canvas index ties MakeScreens, the manager's fields and the letters of Shown
 * together, so a change of order has to be made in all of them. MakeMarket names the children of
 * the slot template, and Part finds them in a slot by those names.
 */
#include "support/menus_fixture.h"

namespace pwtest {

using namespace Tarnwick;

Tarnwick::EventManager* MenusTest::MakeHub() {
    return pw::SceneObject::Create("Events")->AddComponent<EventManager>();
}

EventRecorder* MenusTest::MakeRecorder(const std::string& name) {
    return pw::SceneObject::Create(name)->AddComponent<EventRecorder>();
}

MenusTest::Screens MenusTest::MakeScreens(int skinOptions) {
    Screens s;
    auto* root = pw::SceneObject::Create("Menus");
    static constexpr std::array<const char*, 5> kNames = {"MenuCanvas", "EndCanvas", "LossCanvas",
                                                          "RewardCanvas", "MarketCanvas"};
    // The place in kNames is the index behind the k constants: 0 is the menu and 4 the market.
    for (size_t i = 0; i < kNames.size(); ++i)
        s.canvases[i] = pw::SceneObject::Create(kNames[i], root)->AddComponent<pw::Canvas>();
    s.skinSelect = pw::SceneObject::Create("SkinSelect", root)->AddComponent<pw::Dropdown>();
    // Three options read "skin 0" to "skin 2"; zero leaves the list empty.
    for (int i = 0; i < skinOptions; ++i) s.skinSelect->options.push_back("skin " + std::to_string(i));
    // The root is already active here, so setting the fields afterwards relies on the start hook
    // not running inside AddComponent.
    s.manager = root->AddComponent<UIManager>();
    s.manager->menuCanvas = s.canvases[kMenu];
    s.manager->endCanvas = s.canvases[kEnd];
    s.manager->lossCanvas = s.canvases[kLoss];
    s.manager->rewardCanvas = s.canvases[kReward];
    s.manager->market = s.canvases[kMarket];
    s.manager->skinSelect = s.skinSelect;
    return s;
}

std::string MenusTest::Shown(const Screens& s) {
    // K is the market, since M is taken by the menu: with just those two enabled the result is
    // "M...K".
    static constexpr char kLetters[] = "MELRK";
    std::string out;
    for (size_t i = 0; i < s.canvases.size(); ++i) out += s.canvases[i]->enabled() ? kLetters[i] : '.';
    return out;
}

void MenusTest::ShowAll(const Screens& s) {
    for (auto* c : s.canvases) c->SetEnabled(true);
}

MarketItemData MenusTest::Item(const std::string& itemName, CostType type, int32_t cost) {
    MarketItemData d;
    d.itemName = itemName;
    d.costType = type;
    d.cost = cost;
    d.sprite = itemName + ".png";
    return d;
}

// Numbering from zero keeps the names distinct: a count of two gives "item0" and "item1", with the
// sprites "item0.png" and "item1.png". Type and cost are the same throughout.
std::vector<MarketItemData> MenusTest::Items(int count, CostType type, int32_t cost) {
    std::vector<MarketItemData> out;
    for (int i = 0; i < count; ++i) out.push_back(Item("item" + std::to_string(i), type, cost));
    return out;
}

// The object's name and `marketDataName` are separate values, so a case can make them differ and
// see which one the code uses.
MarketData* MenusTest::MakeMarketData(const std::string& assetName, const std::string& marketDataName,
                                      std::vector<MarketItemData> items) {
    auto* data = pw::SceneObject::Create(assetName)->AddComponent<MarketData>();
    data->marketDataName = marketDataName;
    data->marketItemDataes = std::move(items);
    return data;
}

MarketManager* MenusTest::MakeMarket(MarketData* avatarData) {
    // The template is an inactive root outside the grid, so it is not among the grid's children.
    auto* tmpl = pw::SceneObject::Create("Slot", nullptr, false);
    auto child = [tmpl](const char* name) { return pw::SceneObject::Create(name, tmpl); };
    tmpl->AddComponent<pw::Button>();
    auto* slot = tmpl->AddComponent<MarketItem>();
    // The price icons sit in the price group, as in the scene.
    auto* cost = child("Cost");
    slot->costIcon = {pw::SceneObject::Create("CoinIcon", cost), pw::SceneObject::Create("GemIcon", cost)};
    slot->textCost = child("CostText")->AddComponent<pw::TextLabel>();
    slot->textName = child("NameText")->AddComponent<pw::TextLabel>();
    slot->textAdsFree = child("AdsText")->AddComponent<pw::TextLabel>();
    slot->selected = child("Selected");
    slot->select = child("Select");
    slot->objCost = cost;
    slot->objAds = child("Ads");
    slot->imageItem = child("Picture")->AddComponent<pw::Image>();
    slot->sliderAds = child("AdsBar")->AddComponent<pw::Image>();

    auto* root = pw::SceneObject::Create("Market");
    auto* grid = pw::SceneObject::Create("Grid", root);
    auto* market = root->AddComponent<MarketManager>();
    market->marketAvatarData = avatarData;
    market->slotTemplate = slot;
    market->holder = &grid->transform();
    return market;
}

int MenusTest::ActiveSlots(const MarketManager& market) {
    int n = 0;
    // Reads each slot's own flag, so slots count even while an object above them is inactive.
    for (const auto& slot : market.Slots()) n += slot->gameObject().activeSelf() ? 1 : 0;
    return n;
}

pw::SceneObject& MenusTest::Part(const MarketItem& slot, const char* child) {
    pw::SceneObject* part = slot.gameObject().FindChild(child);
    if (!part) ADD_FAILURE() << "slot has no part " << child;
    return *part;
}

}  // namespace pwtest
