#include "app/tools/players.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "platform/core/runtime.h"
#include "platform/services/input.h"
#include "state/readable_amount.h"

namespace app {
namespace {

// The tapper's bursts, in frames of real time: a burst every 15 s, six taps 9 frames apart.
constexpr int64_t kBurstEvery = 60 * 15;
constexpr int64_t kTapEvery = 9;
constexpr int kTapsPerBurst = 6;

// The planner's look at its income: 20 s of real time before and after a purchase.
constexpr int64_t kMeasureFrames = 60 * 20;
constexpr int64_t kSampleEvery = 60;
constexpr int64_t kStaleFrames = 60 * 180;

struct ScreenOffer {
    const char* what;
    const char* button;  // the price label is its child "Price"
};
struct Screen {
    const char* money;
    std::vector<ScreenOffer> offers;
    std::vector<const char*> dialogs;  // while one is up, the player keeps its hands off
};

// What each scene shows: the money label, the panel's buttons in the order they sit, the dialogs.
std::optional<Screen> ScreenOf(const std::string& scene) {
    if (scene == "workshop")
        return Screen{"UI/HUD/Money",
                      {{"speed", "UI/Buttons/Upgrades/Speed"},
                       {"worker", "UI/Buttons/Upgrades/AddWorker"},
                       {"income", "UI/Buttons/Upgrades/Income"},
                       {"merge", "UI/Buttons/Upgrades/Merge"}},
                      {"Popups/Settings"}};
    if (scene == "press")
        return Screen{"HUD/Money",
                      {{"income", "HUD/UpgradePanel/IncomeButton"},
                       {"count", "HUD/UpgradePanel/CountButton"},
                       {"speed", "HUD/UpgradePanel/SpeedButton"}},
                      {"HUD/SettingsDialog"}};
    return std::nullopt;
}

}  // namespace

template <class T>
Player::Seen<T> Player::See(std::string_view path) {
    Seen<T> s;
    pw::SceneObject* o = FindPath(path);
    if (o == nullptr) return s;
    s.widget = pw::Ref<T>(o->GetComponent<T>());
    s.placed = o->GetComponent<pw::RectPlacement>() != nullptr;
    for (const pw::SceneObject* up = o; up != nullptr; up = up->parent())
        for (const auto& c : up->components())
            if (auto* canvas = dynamic_cast<pw::Canvas*>(c.get())) s.canvases.emplace_back(canvas);
    return s;
}

template <class T>
bool Player::Seen<T>::Visible() const {
    const T* w = widget.Get();
    if (w == nullptr || !w->enabled() || !placed || !w->gameObject().activeInHierarchy()) return false;
    return std::none_of(canvases.begin(), canvases.end(),
                        [](const pw::Ref<pw::Canvas>& c) { return c && !c->enabled(); });
}

template <class T>
bool Player::Seen<T>::Pressable() const {
    return widget && widget->interactable && Visible();
}

std::vector<std::pair<std::string, std::string>> OfferButtons(const std::string& scene) {
    std::vector<std::pair<std::string, std::string>> out;
    if (const std::optional<Screen> screen = ScreenOf(scene))
        for (const ScreenOffer& o : screen->offers) out.emplace_back(o.what, o.button);
    return out;
}

std::optional<PlayerKind> ParsePlayer(std::string_view name) {
    PlayerKind k;
    if (name == "idle") return k;
    if (name == "tapper") {
        k.taps = true;
        return k;
    }
    if (name.ends_with("+jitter")) {
        k.jitter = true;
        name.remove_suffix(7);
        if (name == "idle" || name == "tapper") {
            std::optional<PlayerKind> plain = ParsePlayer(name);
            plain->jitter = true;
            return plain;
        }
    }
    if (name.ends_with("+skins")) {
        k.skins = true;
        name.remove_suffix(6);
    }
    if (name.ends_with("+tap")) {
        k.taps = true;
        name.remove_suffix(4);
    }
    if (name == "buyer")
        k.buying = PlayerKind::Buying::Buyer;
    else if (name == "planner")
        k.buying = PlayerKind::Buying::Planner;
    else
        return std::nullopt;
    return k;
}

const std::vector<std::string>& PlayerNames() {
    static const std::vector<std::string> names{"idle",      "tapper",     "buyer", "planner",
                                                "buyer+tap", "planner+tap"};  // +skins, +jitter too
    return names;
}

std::optional<double> ReadAmount(std::string_view text) {
    return readable::ReadAmount(text);
}

pw::SceneObject* FindPath(std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view top = path.substr(0, slash);
    for (const auto& root : pw::Runtime::Get().Roots()) {
        if (root->name != top) continue;
        if (slash == std::string_view::npos) return root.get();
        if (pw::SceneObject* o = root->FindChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

StandView StandShown() {
    StandView v;
    const pw::SceneObject* stand = FindPath("Stand");
    if (stand == nullptr) return v;
    for (const auto& mount : stand->children()) {
        if (mount->name.rfind("Mount_", 0) != 0) continue;
        ++v.places;
        for (const auto& slot : mount->children()) {
            const pw::SceneObject* person = slot->FindChild("Person");
            if (person == nullptr || !slot->activeInHierarchy()) continue;
            ++v.workers;
            for (const auto& look : person->children())
                if (look->activeInHierarchy() && look->name.rfind("Tier_", 0) == 0)
                    v.topTier = std::max(v.topTier, std::atoi(look->name.c_str() + 5));
        }
    }
    return v;
}

bool Player::AnythingAffordable() const {
    if (!money_) return false;
    const std::optional<double> money = ReadAmount(pw::Ui::PlainText(money_->text));
    if (!money) return false;
    return std::any_of(offers_.begin(), offers_.end(), [&](const Offer& o) {
        if (IsSkin(o) || !o.button.Pressable()) return false;
        const std::optional<double> price = Price(o);
        return price && *price <= *money;
    });
}

void Player::Begin(const std::string& scene) {
    scene_ = scene;
    loadedScene_ = pw::Runtime::Get().CurrentScene();
    offers_.clear();
    dialogs_.clear();
    money_ = {};
    sawMoney_ = false;
    const std::optional<Screen> screen = ScreenOf(scene);
    if (!screen) return;
    money_ = See<pw::TextLabel>(screen->money).widget;
    sawMoney_ = static_cast<bool>(money_);
    for (const ScreenOffer& s : screen->offers) {
        Offer o;
        o.what = s.what;
        o.button = See<pw::Button>(s.button);
        o.price = See<pw::TextLabel>(std::string(s.button) + "/Price");
        o.level = See<pw::TextLabel>(std::string(s.button) + "/Level");
        offers_.push_back(std::move(o));
    }
    if (kind_.skins && scene == "workshop") {
        // Skin 1 is everyone's from the start; 2 to 4 are for sale.
        for (int n = 2; n <= 4; ++n) {
            Offer o;
            o.what = "skin " + std::to_string(n);
            o.look = See<pw::Button>("UI/Buttons/Shop/Skin_" + std::to_string(n));
            o.button = See<pw::Button>("UI/Buttons/Shop/Buy");
            o.price = See<pw::TextLabel>("UI/Buttons/Shop/Buy/Price");
            offers_.push_back(std::move(o));
        }
    }
    refusedAt_.assign(offers_.size(), std::string());
    for (const char* d : screen->dialogs) dialogs_.emplace_back(FindPath(d));
}

std::string Player::Act(int64_t frame) {
    if (kind_.taps) Tap(frame);
    // Before the first frame the screen has not been drawn yet: nothing on it to go by.
    if (kind_.buying == PlayerKind::Buying::None || frame == 0) return {};
    // A scene loaded since (another, or the same one again): what was found went with the old one.
    if (pw::Runtime::Get().CurrentScene() != loadedScene_ || (sawMoney_ && !money_)) Begin(scene_);
    if (!money_) return {};
    moneyText_ = pw::Ui::PlainText(money_->text);
    const std::string& moneyText = moneyText_;
    const std::optional<double> money = ReadAmount(moneyText);
    if (!money) return {};
    if (frame % kSampleEvery == 0) {
        earned_.emplace_back(frame, Earned(*money));
        // Only the last measuring window is ever looked at (and the one a purchase is being
        // judged over): older samples go, so a week-long run keeps a few hundred, not 600,000.
        if (earned_.size() > 4 * (kMeasureFrames / kSampleEvery)) {
            int64_t keepFrom = frame - kMeasureFrames;
            if (measuring_) keepFrom = std::min(keepFrom, measuring_->frame);
            auto keep = std::lower_bound(earned_.begin(), earned_.end(), std::make_pair(keepFrom, -1e300));
            earned_.erase(earned_.begin(), keep);
        }
    }
    if (pending_) {
        Judge(frame);
        // A person takes a moment before the next look that may buy.
        if (kind_.jitter) restUntil_ = frame + 6 + Draw(31);
        return {};
    }
    if (frame < restUntil_) return {};
    if (DialogUp()) return {};
    SeeShop();
    const std::optional<size_t> choice = Choose(*money, frame);
    if (!choice) {
        // Nothing to buy now: a good moment to look at a skin whose price it has not seen.
        for (size_t i = 0; i < offers_.size(); ++i)
            if (IsSkin(offers_[i]) && !offers_[i].owned && !offers_[i].seenPrice && Pressable(offers_[i])) {
                LookAt(i);
                break;
            }
        return {};
    }
    if (!Press(*choice, moneyText)) return {};
    return offers_[*choice].what;
}

std::optional<int32_t> Player::LevelShown(const std::string& what) const {
    for (const Offer& o : offers_) {
        if (o.what != what || !o.level) continue;
        const std::string text = pw::Ui::PlainText(o.level->text);
        const size_t digit = text.find_first_of("0123456789");
        if (digit == std::string::npos) return std::nullopt;
        return static_cast<int32_t>(std::strtol(text.c_str() + digit, nullptr, 10));
    }
    return std::nullopt;
}

bool Player::DialogUp() const {
    return std::any_of(dialogs_.begin(), dialogs_.end(),
                       [](const pw::Ref<pw::SceneObject>& d) { return d && d->activeInHierarchy(); });
}

bool Player::Pressable(const Offer& o) const {
    return !o.owned && (IsSkin(o) ? o.look : o.button).Pressable();
}

std::optional<double> Player::Price(const Offer& o) const {
    if (IsSkin(o)) return o.seenPrice;
    if (!o.price.Visible()) return std::nullopt;
    return ReadAmount(pw::Ui::PlainText(o.price->text));
}

void Player::LookAt(size_t offer) {
    const auto* place = offers_[offer].look->gameObject().GetComponent<pw::RectPlacement>();
    if (place == nullptr) return;
    const pw::ScreenRect r = place->ScreenRectangle();
    if (pw::Ui::TapAt({r.x + r.width / 2, r.y + r.height / 2})) lookingAt_ = offer;
}

// What the shop shows of the skin looked at: its price, and a BUY button only while it is not owned.
void Player::SeeShop() {
    if (!lookingAt_) return;
    Offer& o = offers_[*lookingAt_];
    if (o.price.Visible()) o.seenPrice = ReadAmount(pw::Ui::PlainText(o.price->text));
    o.owned = !(o.button && o.button->gameObject().activeInHierarchy());
}

uint32_t Player::Draw(uint32_t below) {
    // xorshift32: small, and the same on every platform.
    habits_ ^= habits_ << 13;
    habits_ ^= habits_ >> 17;
    habits_ ^= habits_ << 5;
    return habits_ % below;
}

void Player::Tap(int64_t frame) {
    if (kind_.jitter) {
        // Bursts 10 to 20 s apart, their taps 6 to 12 frames apart.
        if (tapsLeft_ == 0 && frame >= nextBurst_) {
            tapsLeft_ = kTapsPerBurst;
            nextTap_ = frame;
            nextBurst_ = frame + 600 + Draw(601);
        }
        if (tapsLeft_ == 0 || frame < nextTap_) return;
        --tapsLeft_;
        nextTap_ = frame + 6 + Draw(7);
    } else {
        const int64_t inBurst = frame % kBurstEvery;
        if (inBurst % kTapEvery != 0 || inBurst / kTapEvery >= kTapsPerBurst) return;
    }
    if (DialogUp()) return;
    // A tap on a control presses it; anywhere else it touches the play area, as a finger would.
    const pw::Vector2 p = pw::Ui::ScreenSize() * 0.5f;
    if (!pw::Ui::TapAt(p)) pw::Input::Tap(1, p);
    ++taps_;
}

// The press of the last look went through when its price label moved on; otherwise the game
// refused it (not enough money after all, or the game would not sell just then).
void Player::Judge(int64_t frame) {
    const Pending p = *pending_;
    pending_.reset();
    Offer& o = offers_[p.offer];
    // A panel offer's price moves on when it sells; a skin's BUY button goes once it is owned.
    const std::string priceNow = o.price ? pw::Ui::PlainText(o.price->text) : std::string();
    const bool sold =
        IsSkin(o) ? !(o.button && o.button->gameObject().activeInHierarchy()) : priceNow != p.priceText;
    if (sold && IsSkin(o)) o.owned = true;
    if (!sold) {
        refusedAt_[p.offer] = p.moneyText;
        return;
    }
    ++purchases_;
    // The earnings go on without a step: what the money label lost is what was spent.
    spent_ += p.price;
    if (kind_.buying == PlayerKind::Buying::Planner) {
        // A look still running is spoilt by this purchase and starts over for this one.
        const int64_t from = std::max<int64_t>(lastPurchaseFrame_, frame - kMeasureFrames);
        measuring_ = Measuring{p.offer, frame, RateOver(from, frame)};
    }
    lastPurchaseFrame_ = frame;
    o.boughtAt = frame;
}

double Player::RateOver(int64_t from, int64_t to) const {
    auto first = std::lower_bound(earned_.begin(), earned_.end(), std::make_pair(from, -1e300));
    if (first == earned_.end()) return 0;
    auto last = std::upper_bound(earned_.begin(), earned_.end(), std::make_pair(to, 1e300));
    if (last == earned_.begin()) return 0;
    --last;
    if (last->first - first->first < kSampleEvery * 3) return 0;
    return (last->second - first->second) / (static_cast<double>(last->first - first->first) / 60.0);
}

std::optional<size_t> Player::Choose(double money, int64_t frame) {
    std::optional<size_t> best;
    double bestScore = std::numeric_limits<double>::infinity();
    const bool planner = kind_.buying == PlayerKind::Buying::Planner;
    if (planner && measuring_) {
        Offer& o = offers_[measuring_->offer];
        if (frame - measuring_->frame >= kMeasureFrames) {
            // What the purchase added, as a share of the income before it: a share keeps its
            // meaning while the income grows.
            if (measuring_->rateBefore > 0) {
                const double gain = RateOver(measuring_->frame, frame) / measuring_->rateBefore - 1;
                o.gain = o.gain ? (*o.gain + gain) / 2 : gain;
            }
            measuring_.reset();
        } else if (!o.gain) {
            return std::nullopt;  // the first look at what this offer does: nothing else meanwhile
        }
    }
    const double rate = std::max(RateOver(frame - kMeasureFrames, frame), 0.01);
    // What it knows of an offer holds for a few minutes after buying it; after that (or before
    // it has looked at all) the offer is hoped to be as good as the best it knows now.
    auto known = [&](const Offer& o) { return o.gain && frame - o.boughtAt < kStaleFrames; };
    std::optional<double> bestKnown;
    for (const Offer& o : offers_)
        if (known(o) && (!bestKnown || *o.gain > *bestKnown)) bestKnown = *o.gain;
    for (size_t i = 0; i < offers_.size(); ++i) {
        const Offer& o = offers_[i];
        if (!Pressable(o)) continue;
        const std::optional<double> price = Price(o);
        if (!price) continue;
        double score;
        if (!planner) {
            if (*price > money || refusedAt_[i] == moneyText_) continue;
            score = *price;
        } else {
            // Seconds until it has paid for itself: the wait to afford it, then the price over the
            // income it adds (its share as measured, of today's income). Knowing nothing yet, it
            // tries the cheapest first.
            const double wait = std::max(0.0, *price - money) / rate;
            const std::optional<double> gain = known(o) ? o.gain : bestKnown;
            score = gain ? wait + *price / (std::max(*gain, 0.01) * rate) : -1e12 + *price;
        }
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (!best || !planner) return best;
    // The planner saves for its choice: it presses only once the money on screen covers the price.
    const std::optional<double> price = Price(offers_[*best]);
    if (!price || *price > money || refusedAt_[*best] == moneyText_) return std::nullopt;
    return best;
}

bool Player::Press(size_t offer, const std::string& moneyText) {
    const Offer& o = offers_[offer];
    if (!o.button || !o.price) return false;  // a screen without the widget: nothing to press
    if (IsSkin(o) && lookingAt_ != offer) {
        LookAt(offer);  // the shop shows BUY for the skin looked at: look first, buy at the next look
        return false;
    }
    const auto* place = o.button->gameObject().GetComponent<pw::RectPlacement>();
    if (place == nullptr) return false;
    const pw::ScreenRect r = place->ScreenRectangle();
    const std::optional<double> price = Price(o);
    Pending p;
    p.offer = offer;
    p.moneyText = moneyText;
    p.priceText = pw::Ui::PlainText(o.price->text);
    p.price = price.value_or(0);
    if (beforePress && !beforePress(o.what)) return false;
    if (!pw::Ui::TapAt({r.x + r.width / 2, r.y + r.height / 2})) return false;
    pending_ = p;
    return true;
}

}  // namespace app
