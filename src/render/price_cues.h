// The affordability look: each frame, every price on screen is held against the money on screen,
// and a price the player cannot pay yet (with its button) takes a muted look, unlike the grey of a
// control that cannot be pressed. Presentation only: it reads what the screen shows (the money
// label, the price labels; in the shop the balances it shows) and changes no rule of the game.
//
// A price is a visible label on an object named "Price". Its money is the scene's money label
// (the visible label named "Money"), or in a shop slot the coin or gem balance the shop shows, as
// the slot's coin or gem icon says. Its button is the nearest object above it with a button, or
// the "Buy" button beside it.
#pragma once

#include <optional>
#include <vector>

#include "platform/services/ui.h"

namespace render {

class PriceCues {
public:
    // Reads the screen afresh (call once a frame, before drawing).
    void Update();

    // The money the scene's money label shows this frame, if it shows an amount.
    std::optional<double> money() const { return money_; }
    // The shop's balances, as it shows them (the stored coin and gem balances).
    static double CoinBalance();
    static double GemBalance();

    // A price label the money on screen does not reach, or a widget of such a price's button.
    bool MutedLabel(const pw::SceneObject& label) const;
    bool MutedButton(const pw::SceneObject* button) const;
    // The price shown with a button (nothing when it has none or it is not on screen).
    const pw::TextLabel* PriceOf(const pw::SceneObject& button) const;
    // The money a price label is held against: the money label's, or a shop balance.
    std::optional<double> MoneyFor(const pw::TextLabel& price) const;

private:
    struct Price {
        const pw::TextLabel* label;
        const pw::SceneObject* button;
        bool muted;
    };
    std::optional<double> money_;
    std::vector<Price> prices_;
};

// The nearest object at or above `o` with a button component (null when there is none).
const pw::SceneObject* ButtonObjectOf(const pw::SceneObject* o);

// The muted look of a price the player cannot pay yet, and of its button: the hue kept,
// darker and duller (a control that cannot be pressed is grey instead).
pw::Color MutedPrice(pw::Color c);
pw::Color MutedButtonColour(pw::Color c);

}  // namespace render
