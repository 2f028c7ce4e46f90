/*
 * Works out once a frame which visible prices exceed the money they are held against, and answers
 * queries about those labels and their buttons. Update rebuilds the list from the visible widgets,
 * and the queries only search it, so they reflect the last Update. The list holds plain pointers
 * into the scene and owns nothing. Two colour functions give the muted look.
 */
#include "render/price_cues.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "state/game_data.h"
#include "state/readable_amount.h"

namespace render {

namespace {

const pw::SceneObject* Child(const pw::SceneObject* o, std::string_view name) {
    if (!o) return nullptr;
    for (const auto& c : o->children())
        if (c->name == name) return c.get();
    return nullptr;
}

bool Shown(const pw::SceneObject* o) {
    return o && o->activeInHierarchy();
}

// The button a price belongs to: the nearest one above it, or the "Buy" button beside it.
const pw::SceneObject* ButtonFor(const pw::SceneObject& price) {
    // A button above the price wins; a "Buy" sibling counts only if it has a button component
    // itself.
    if (const pw::SceneObject* b = ButtonObjectOf(&price)) return b;
    const pw::SceneObject* buy = Child(price.parent(), "Buy");
    return buy && buy->GetComponent<pw::Button>() ? buy : nullptr;
}

}  // namespace

const pw::SceneObject* ButtonObjectOf(const pw::SceneObject* o) {
    for (; o != nullptr; o = o->parent())
        if (o->GetComponent<pw::Button>() != nullptr) return o;
    return nullptr;
}

double PriceCues::CoinBalance() {
    return Tarnwick::GameData::Coin();
}

double PriceCues::GemBalance() {
    return Tarnwick::GameData::Gem();
}

std::optional<double> PriceCues::MoneyFor(const pw::TextLabel& price) const {
    // A shop slot's price sits beside its coin or gem icon.
    const pw::SceneObject* group = price.gameObject().parent();
    // A hidden icon does not count, and the gem is asked first, so it wins if both are shown. With
    // neither, the scene's money is used.
    if (Shown(Child(group, "GemIcon"))) return GemBalance();
    if (Shown(Child(group, "CoinIcon"))) return CoinBalance();
    return money_;
}

void PriceCues::Update() {
    money_.reset();
    prices_.clear();
    std::vector<const pw::TextLabel*> labels;
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
        const auto* label = dynamic_cast<const pw::TextLabel*>(w.widget);
        if (!label) continue;
        const std::string& name = label->gameObject().name;
        // The first "Money" label that reads as an amount wins; one that does not leaves the next
        // a chance.
        if (name == "Money" && !money_) money_ = readable::ReadAmount(pw::Ui::PlainText(label->text));
        if (name == "Price") labels.push_back(label);
    }
    // Prices wait for this second pass because the money label may come after them among the
    // widgets.
    for (const pw::TextLabel* label : labels) {
        const std::optional<double> price = readable::ReadAmount(pw::Ui::PlainText(label->text));
        const std::optional<double> money = MoneyFor(*label);
        // An unreadable price or unknown money leaves the price unmuted, and so does an exact
        // match: 50 against 50 can be paid.
        prices_.push_back({label, ButtonFor(label->gameObject()), price && money && *price > *money});
    }
}

bool PriceCues::MutedLabel(const pw::SceneObject& label) const {
    return std::any_of(prices_.begin(), prices_.end(),
                       [&](const Price& p) { return p.muted && &p.label->gameObject() == &label; });
}

bool PriceCues::MutedButton(const pw::SceneObject* button) const {
    // Prices without a button store null, so a null argument would otherwise match a muted one of
    // those.
    return button && std::any_of(prices_.begin(), prices_.end(),
                                 [&](const Price& p) { return p.muted && p.button == button; });
}

const pw::TextLabel* PriceCues::PriceOf(const pw::SceneObject& button) const {
    for (const Price& p : prices_)
        if (p.button == &button) return p.label;
    return nullptr;
}

pw::Color MutedPrice(pw::Color c) {
    // The weights add up to 1, so white has brightness 1 and becomes 0.78, 0.72, 0.72 at nine
    // tenths of its alpha.
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    auto dull = [&](float v) { return (0.45f * v + 0.55f * l) * 0.72f; };
    return {dull(c.r) + 0.06f, dull(c.g), dull(c.b), c.a * 0.9f};
}

pw::Color MutedButtonColour(pw::Color c) {
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    // Keeps more of the colour than the price does: pure red becomes about 0.54, 0.06, 0.06, and
    // alpha is untouched.
    auto dull = [&](float v) { return (0.7f * v + 0.3f * l) * 0.68f; };
    return {dull(c.r), dull(c.g), dull(c.b), c.a};
}

}  // namespace render
