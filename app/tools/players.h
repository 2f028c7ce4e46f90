// The players of the headless runs. Each one looks at the screen as a person would (the texts of
// the labels, whether a button can be pressed, whether a dialog is up) and acts by tapping the
// screen: a tap on a button runs the button's own handlers, so every price, refusal and
// not-enough dialog is the game's own. No player reads the game's stored values or fields.
//
//   idle       only watches
//   tapper     taps the middle of the play area in bursts
//   buyer      buys whatever it can afford as soon as it can, cheapest first
//   planner    saves for the purchase that pays back soonest, judged from the income it has
//              measured on the money label in the 20 s before and after its earlier purchases
//              (it tries each offer once first, buys nothing else while it first measures one,
//              and after a few minutes without buying an offer gives it another chance)
//   buyer+tap, planner+tap   the same, tapping in bursts as the tapper does
//   +skins after any buying player (workshop): the skin shop's skins are offers too; the player
//              taps a skin to see its price, and buys it with the shop's BUY button
//   +jitter last, after any player: a person's habits drawn from the seed: a reaction time of
//              0.1 to 0.6 s before each look that may buy, and bursts of taps 10 to 20 s apart
//              with the taps 6 to 12 frames apart (drawn from a generator of the player's own, so
//              the game's own random numbers stay as they are)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"

namespace app {

struct PlayerKind {
    enum class Buying { None, Buyer, Planner };
    Buying buying = Buying::None;
    bool taps = false;
    bool skins = false;
    bool jitter = false;
};

// The kind of a player by its name; nothing for a name that is not a player.
std::optional<PlayerKind> ParsePlayer(std::string_view name);
// The players' names, as the help lists them.
const std::vector<std::string>& PlayerNames();

// The amount a readable-number label shows, as the least amount that reads so: "$1.23K" is 1230,
// "999" is 999, "$12/Coin" is 12, "-40" is -40. Nothing for a text that is not an amount.
std::optional<double> ReadAmount(std::string_view text);

// The offers a scene's screen shows: the name the player gives each, and its button's path.
std::vector<std::pair<std::string, std::string>> OfferButtons(const std::string& scene);

// The object at a path of names from the top ("UI/HUD/Money"), active or not; null when absent.
pw::SceneObject* FindPath(std::string_view path);

// What the workshop's stand shows: its places ("Stand/Mount_3"), the workers standing on them and
// the highest tier among those, told by the look a worker wears ("Worker_Slot_3/Person/Tier_2").
// All zero where there is no stand.
struct StandView {
    int places = 0, workers = 0, topTier = 0;
};
StandView StandShown();

class Player {
public:
    explicit Player(PlayerKind kind, uint32_t seed = 1)
        : kind_(kind), habits_(seed * 2654435761u + 0x9e3779b9u) {}

    // Finds what the player looks at on the scene's screen; call once the scene has loaded. The
    // widgets are found once per scene: a later look that finds the scene changed finds them anew.
    void Begin(const std::string& scene);
    // One look at the screen before the frame step `frame` (60 a second of real time), with at
    // most one press on a button. Returns the offer pressed, empty when none.
    std::string Act(int64_t frame);

    // Asked right before each press on a panel offer or a skin's BUY, with the offer's name: false
    // keeps the player's hands off that once (the press is not made). The report forks its
    // what-if runs here.
    std::function<bool(const std::string& what)> beforePress;
    // From now on the player buys nothing (it still taps, if it taps).
    void StopBuying() { kind_.buying = PlayerKind::Buying::None; }
    // The level an offer's button shows ("LVL 7" is 7); nothing when it shows none.
    std::optional<int32_t> LevelShown(const std::string& what) const;

    // Whether some offer of the panel shows a price that the money on screen covers, on a button
    // that can be pressed (the skins, out of sight in their shop, do not count).
    bool AnythingAffordable() const;

    int taps() const { return taps_; }
    // Offers pressed that the game took (the price label moved on).
    int purchases() const { return purchases_; }

private:
    // A widget as found once per scene: the widget, whether it is placed on the screen, and the
    // canvases above it (any of them disabled hides it). Looking at it then costs a few flags, not
    // a walk up the tree asking each component what it is.
    template <class T>
    struct Seen {
        pw::Ref<T> widget;
        std::vector<pw::Ref<pw::Canvas>> canvases;
        bool placed = false;

        explicit operator bool() const { return static_cast<bool>(widget); }
        T* operator->() const { return widget.Get(); }
        // As pw::Ui::IsVisible: enabled, active, placed and under no disabled canvas.
        bool Visible() const;
        // As pw::Button::IsPressable, and visible.
        bool Pressable() const;
    };
    template <class T>
    static Seen<T> See(std::string_view path);

    struct Offer {
        std::string what;
        Seen<pw::Button> button;
        Seen<pw::TextLabel> price;
        Seen<pw::TextLabel> level;
        // What the planner has learnt: the share by which a purchase raised the income.
        std::optional<double> gain;
        int64_t boughtAt = 0;  // frame
        // A skin: its slot in the shop, tapped to look at it (`button` is then the shop's BUY and
        // `price` the shop's price label), and what the player has seen of it.
        Seen<pw::Button> look;
        std::optional<double> seenPrice;
        bool owned = false;
    };
    struct Pending {  // a press that the next look will judge
        size_t offer = 0;
        std::string moneyText, priceText;
        double price = 0;
    };
    struct Measuring {  // the planner's look at the income after a purchase
        size_t offer = 0;
        int64_t frame = 0;
        double rateBefore = 0;
    };

    bool DialogUp() const;
    bool Pressable(const Offer& o) const;
    std::optional<double> Price(const Offer& o) const;
    void Tap(int64_t frame);
    void Judge(int64_t frame);
    std::optional<size_t> Choose(double money, int64_t frame);
    double Earned(double money) const { return money + spent_; }
    double RateOver(int64_t from, int64_t to) const;  // earned per second between two frames
    bool Press(size_t offer, const std::string& moneyText);
    bool IsSkin(const Offer& o) const { return static_cast<bool>(o.look); }
    // Taps a skin's slot; the next look sees its price and whether it is owned.
    void LookAt(size_t offer);
    void SeeShop();

    PlayerKind kind_;
    std::string scene_, loadedScene_;  // the screen's scene; the runtime's scene when it was found
    bool sawMoney_ = false;
    pw::Ref<pw::TextLabel> money_;
    std::string moneyText_;  // what the money label shows at this look
    std::vector<pw::Ref<pw::SceneObject>> dialogs_;
    std::vector<Offer> offers_;
    std::optional<Pending> pending_;
    std::optional<Measuring> measuring_;
    // Refused presses: the money text they were refused at; pressed again once it changes.
    std::vector<std::string> refusedAt_;
    // What the money label has shown plus what was spent, once a second: the earnings so far.
    std::vector<std::pair<int64_t, double>> earned_;
    double spent_ = 0;
    int64_t lastPurchaseFrame_ = -1;
    std::optional<size_t> lookingAt_;  // the skin the shop shows, once the player has tapped one
    int taps_ = 0;
    int purchases_ = 0;
    // +jitter: the player's own generator and where it stands in its rhythm.
    uint32_t habits_;
    uint32_t Draw(uint32_t below);  // 0 to below-1
    int64_t restUntil_ = 0;         // frame of the next look that may buy
    int64_t nextBurst_ = 0, nextTap_ = 0;
    int tapsLeft_ = 0;
};

}  // namespace app
