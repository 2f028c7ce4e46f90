#include "menus/MarketData.h"

#include "menus/MarketManager.h"
#include "platform/core/log.h"

namespace Tarnwick {

// A scene binding cannot pass a reference as its argument, so a tab that switches markets
// targets the data it shows and calls this.
static const bool kButtonMethods =
    pw::ButtonMethods::Register<MarketData>("ChangeMarket", &MarketData::ChangeMarket);

void MarketData::Fields(pw::FieldVisitor& v) {
    v("marketDataName", marketDataName);
    v("marketItemDataes", marketItemDataes);
}

void MarketData::ChangeMarket() {
    if (!MarketManager::Instance) {
        pw::Log::Error("MarketData '" + name() + "': no market in the scene to show it");
        return;
    }
    MarketManager::Instance->ChangeMarket(*this);
}

}  // namespace Tarnwick
