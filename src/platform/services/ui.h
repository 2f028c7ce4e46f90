// On-screen widgets: canvases, text labels, images, raw images, buttons and dropdowns, each
// placed on the screen by a `RectPlacement` on the same object.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y up, the same
// frame the touch input reports. Nothing here draws: the window reads the widgets and their
// rectangles (Ui::VisibleWidgets) and paints them; headless runs just keep the values.
//
// Click handlers are bound by name. A behaviour offers the methods a button may call, in its
// own .cpp at namespace scope, so that the table is filled wherever the class is linked:
//
//   static const bool kButtonMethods =
//       pw::ButtonMethods::Register<Purchase_Script>("BT_Item_Select", &Purchase_Script::BT_Item_Select) &&
//       pw::ButtonMethods::Register<Purchase_Script>("BT_Knifobj_Purchase_Click",
//                                                    &Purchase_Script::BT_Knifobj_Purchase_Click);
//
// and the scene names target object, method and (for methods taking one) the argument:
//   "onClick": [{"target": "Canvas/Shop", "method": "BT_Item_Select", "intArgument": 2}]
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace pw {

class SceneObject;

// Pictures are named assets; the window looks them up by name, headless runs keep the name.
using TextureName = std::string;
using SpriteName = std::string;

// A rectangle on the screen, in pixels (origin bottom-left, y up).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// Where a widget sits: anchored in its parent's rectangle (the nearest ancestor object with a
// placement, else the whole screen), offset by `position` pixels, `size` pixels large, with
// `pivot` the point of the widget that sits on the anchor (0..1 in each axis).
class RectPlacement final : public Component {
    PW_COMPONENT(RectPlacement)
public:
    Vector2 anchor{0.5f, 0.5f};  // 0..1 of the parent rectangle
    Vector2 pivot{0.5f, 0.5f};   // 0..1 of this rectangle
    Vector2 position;            // pixels from the anchor
    Vector2 size{100, 100};      // pixels

    ScreenRect ScreenRectangle() const;
    void Fields(FieldVisitor& v) override;
};

// One click (or value-change) handler as the scene writes it: a method registered with
// ButtonMethods, on a behaviour of `target`. `component` picks the behaviour by type name when
// several on the object offer the same method; empty takes the first that does. The argument
// that matches the method's parameter is passed (none for a method without one).
struct UiBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    int32_t intArgument = 0;
    float floatArgument = 0;
    bool boolArgument = false;
    std::string stringArgument;

    void Fields(FieldVisitor& v);
};

// The table of methods that scene bindings may call, kept for the whole run (not reset).
namespace ButtonMethods {
enum class Parameter { None, Int, Float, Bool, String };
struct Arguments {
    int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string_view stringValue;
};
using Invoker = std::function<void(Component&, const Arguments&)>;

// Registers `method` of type `typeName`; `accepts` tells whether a component is of that type.
// Registering the same type and name again replaces the entry. Returns true (for static init).
bool RegisterRaw(std::string typeName, std::string method, Parameter parameter, bool (*accepts)(Component*),
                 Invoker invoker);

// What a handler's one parameter takes from a binding's arguments.
template <class P>
struct Argument {
    static_assert(sizeof(P) == 0, "a button method takes nothing, or one int32_t, float, bool or string");
};
template <>
struct Argument<int32_t> {
    static constexpr Parameter kKind = Parameter::Int;
    static int32_t From(const Arguments& a) { return a.intValue; }
};
template <>
struct Argument<float> {
    static constexpr Parameter kKind = Parameter::Float;
    static float From(const Arguments& a) { return a.floatValue; }
};
template <>
struct Argument<bool> {
    static constexpr Parameter kKind = Parameter::Bool;
    static bool From(const Arguments& a) { return a.boolValue; }
};
template <>
struct Argument<std::string> {
    static constexpr Parameter kKind = Parameter::String;
    static std::string From(const Arguments& a) { return std::string(a.stringValue); }
};
template <>
struct Argument<std::string_view> {
    static constexpr Parameter kKind = Parameter::String;
    static std::string_view From(const Arguments& a) { return a.stringValue; }
};

template <class... P>
constexpr Parameter KindOf() {
    if constexpr (sizeof...(P) == 0)
        return Parameter::None;
    else
        return (Argument<std::remove_cvref_t<P>>::kKind, ...);
}

// Registers `method`, a member of T taking nothing or one argument (int32_t, float, bool, or a
// string by value, const reference or view), under T's scene type name.
template <class T, class... P>
bool Register(std::string method, void (T::*m)(P...)) {
    static_assert(sizeof...(P) <= 1, "a button method takes at most one argument");
    return RegisterRaw(
        T::kTypeName, std::move(method), KindOf<P...>(),
        [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
        [m](Component& c, const Arguments& a) {
            (static_cast<T&>(c).*m)(Argument<std::remove_cvref_t<P>>::From(a)...);
        });
}

// Whether some registered type offers `method` (for scene checks and the inspector).
bool Known(std::string_view method);
// Runs one binding through the runtime's guarded invoke: a use of an absent handle inside the
// handler is logged and ends only that handler. A binding without a live target, or whose target
// has no behaviour offering the method, writes one log line and does nothing. `dynamicInt`, when
// given, replaces the int argument (a dropdown passes its new value). Returns whether it ran.
bool Run(const UiBinding& binding, const char* sourceDescription, const int32_t* dynamicInt = nullptr);
}  // namespace ButtonMethods

// A screen layer. Hiding a canvas is disabling this component (its object stays active); every
// widget on its object and below it is then neither drawn nor pressable.
class Canvas final : public Behaviour {
    PW_COMPONENT(Canvas)
public:
    int32_t sortingOrder = 0;  // higher draws on top
    void Fields(FieldVisitor& v) override;
};

class TextLabel final : public Behaviour {
    PW_COMPONENT(TextLabel)
public:
    std::string text;              // may hold <color=#rrggbb> and <size=N> tags; Ui::PlainText strips them
    Color color = Color::white();  // the alpha fades the label
    float fontSize = 36;           // pixels

    void Fields(FieldVisitor& v) override;
};

// What a label written every frame shows: its text is made again only when the value shown
// changes (the same value gives the same text), and written into the label only when it differs.
// `Value` is compared bit for bit: a plain value or a struct of them, without padding.
template <class Value>
class ShownValue {
public:
    template <class Format>
    void Show(TextLabel& label, const Value& value, Format&& format) {
        if (!known_ || std::memcmp(&value, &value_, sizeof(Value)) != 0) {
            text_ = format(value);
            value_ = value;
            known_ = true;
        }
        if (label.text != text_) label.text = text_;
    }

private:
    Value value_{};
    std::string text_;
    bool known_ = false;
};

class Image final : public Behaviour {
    PW_COMPONENT(Image)
public:
    SpriteName sprite;
    Color color = Color::white();
    // Share of the picture shown, left to right. Kept as written (a ratio may leave 0..1);
    // ShownFill() is what is drawn: below 0 empty, above 1 full.
    float fillAmount = 1;
    bool raycastTarget = false;  // true: counts as a control for the pointer-over-control test

    float ShownFill() const;
    void Fields(FieldVisitor& v) override;
};

class RawImage final : public Behaviour {
    PW_COMPONENT(RawImage)
public:
    TextureName texture;
    Color color = Color::white();
    bool raycastTarget = false;

    void Fields(FieldVisitor& v) override;
};

class Button final : public Behaviour {
    PW_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<UiBinding> onClick;

    // A press by the player: when the button is pressable (see below), runs every scene binding
    // and then every listener added in code, in order, each guarded on its own. Returns whether
    // the press was taken.
    bool Click();
    // Pressable: interactable, enabled, its object active, and no disabled canvas above it.
    bool IsPressable() const;

    // A handler added by code (not written to scenes, not copied). It runs only while `owner`
    // lives, through the guarded invoke in the owner's name.
    void AddListener(Behaviour* owner, std::function<void()> handler);
    void RemoveAllListeners();

    void Fields(FieldVisitor& v) override;

private:
    struct Listener {
        Ref<Behaviour> owner;
        std::function<void()> handler;
    };
    std::vector<Listener> listeners_;
};

// A drop-down list with an integer value (the index of the chosen option).
class Dropdown final : public Behaviour {
    PW_COMPONENT(Dropdown)
public:
    bool interactable = true;
    std::vector<std::string> options;
    // Runs when the value changes. Methods taking an int receive the new value.
    std::vector<UiBinding> onValueChanged;

    int32_t value() const { return value_; }
    // Sets the value and, when it changed, runs the value-change handlers. The value is kept at
    // 0 or above and, with options present, below their count (a stored index may be stale).
    void SetValue(int32_t v);
    void SetValueWithoutNotify(int32_t v);
    // The player picks an option (only while pressable, as for a button).
    bool Choose(int32_t v);
    bool IsPressable() const;

    void AddListener(Behaviour* owner, std::function<void(int32_t)> handler);
    void RemoveAllListeners();

    void Fields(FieldVisitor& v) override;

private:
    int32_t Clamped(int32_t v) const;
    void Notify();

    int32_t value_ = 0;
    struct Listener {
        Ref<Behaviour> owner;
        std::function<void(int32_t)> handler;
    };
    std::vector<Listener> listeners_;
};

namespace Ui {
// The drawable size of the screen in pixels; the window sets it. Default 1080 x 1920.
void SetScreenSize(Vector2 pixels);
Vector2 ScreenSize();

// A widget as the window draws it, in draw order (canvases by sorting order, then scene order).
struct PlacedWidget {
    Behaviour* widget;  // a TextLabel, Image, RawImage, Button or Dropdown
    ScreenRect rect;
};
std::vector<PlacedWidget> VisibleWidgets();
// Visible: enabled, its object active, no disabled canvas on or above it, and placed.
bool IsVisible(const Behaviour& widget);

// True when a visible control lies under the screen point: a button, a dropdown, or an image
// or raw image marked as a raycast target. Touches on controls do not reach the play area.
bool IsPointerOverControl(Vector2 screen);
// The topmost visible control under a screen point (the one a tap there goes to), or null.
Behaviour* ControlAt(Vector2 screen);
// A player's tap at a screen point: presses the topmost pressable button under it (a dropdown
// there takes the tap without changing). Returns whether a control took the tap.
bool TapAt(Vector2 screen);

// The text without rich-text tags (<color=...>, </color>, <size=...>, </size>, <b>, <i>).
std::string PlainText(std::string_view text);

void Reset();  // screen size back to the default
}  // namespace Ui

}  // namespace pw
