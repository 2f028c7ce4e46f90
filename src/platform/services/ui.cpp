/*
 * Places widgets on the screen, finds the control under a tap and calls the handlers bound to it.
 * Drawing and hit testing share one list: VisibleWidgets walks the object tree, pairs widgets with
 * their rectangles and sorts them by canvas order, and ControlAt reads the result from the back. A
 * tap that lands on a button goes to Button::Click, which runs scene bindings through
 * ButtonMethods::Run and then the listeners added in code; a dropdown change takes the same two
 * steps with its new value. The screen size and the method table are function-local statics, and
 * Ui::Reset restores only the size.
 */
#include "platform/services/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace pw {

namespace {

constexpr Vector2 kDefaultScreen{1080, 1920};

Vector2& Screen() {
    static Vector2 size = kDefaultScreen;
    return size;
}

// A disabled canvas on the object or any ancestor hides everything below it.
bool HiddenByCanvas(const SceneObject* o) {
    for (; o != nullptr; o = o->parent()) {
        // Looks at each component rather than the first canvas found, so one disabled canvas is
        // enough even when an object carries several.
        for (const auto& c : o->components()) {
            if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->enabled())
                return true;
        }
    }
    return false;
}

// The nearest canvas decides alone and orders do not add up: below a canvas of order 2 nested in
// one of order 5, widgets sort at 2. Without a canvas the order is 0.
int SortingOrderOf(const SceneObject* o) {
    for (; o != nullptr; o = o->parent()) {
        if (auto* canvas = o->GetComponent<Canvas>()) return canvas->sortingOrder;
    }
    return 0;
}

bool IsWidget(const Component* c) {
    return dynamic_cast<const TextLabel*>(c) || dynamic_cast<const Image*>(c) ||
           dynamic_cast<const RawImage*>(c) || dynamic_cast<const Button*>(c) ||
           dynamic_cast<const Dropdown*>(c);
}

// Controls take touches away from the play area.
bool IsControl(const Component* c) {
    if (dynamic_cast<const Button*>(c) || dynamic_cast<const Dropdown*>(c)) return true;
    if (auto* i = dynamic_cast<const Image*>(c)) return i->raycastTarget;
    if (auto* r = dynamic_cast<const RawImage*>(c)) return r->raycastTarget;
    return false;
}

struct Collected {
    Ui::PlacedWidget placed;
    int sortingOrder;
};

// Appends in pre-order, parents before children and siblings in their stored order. VisibleWidgets
// relies on this for widgets with equal sorting order.
void Collect(const SceneObject& o, std::vector<Collected>& out) {
    // Returning here or at a disabled canvas drops the whole subtree, so ancestors need no second
    // check further down.
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
        if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->enabled()) return;
    }
    const auto* placement = o.GetComponent<RectPlacement>();
    // An object without a placement adds no widget itself, but its children are still visited and
    // may be placed.
    if (placement != nullptr) {
        for (const auto& c : o.components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b == nullptr || !b->enabled() || !b->Alive() || !IsWidget(b)) continue;
            out.push_back({{b, placement->ScreenRectangle()}, SortingOrderOf(&o)});
        }
    }
    for (const auto& child : o.children()) Collect(*child, out);
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

// --- RectPlacement --------------------------------------------------------------------------

ScreenRect RectPlacement::ScreenRectangle() const {
    // The whole screen is the parent unless an ancestor has a placement. Ancestors without one are
    // skipped, and the nearest placed one works out its own rectangle the same way, so nothing is
    // cached and moving a parent moves its children.
    ScreenRect parentRect{0, 0, Screen().x, Screen().y};
    for (const SceneObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
        if (const auto* rp = p->GetComponent<RectPlacement>()) {
            parentRect = rp->ScreenRectangle();
            break;
        }
    }
    ScreenRect r;
    r.width = size.x;
    r.height = size.y;
    // With the default 1080 x 1920 screen, anchor and pivot 0.5, position 0 and size 100, x is 0 +
    // 540 + 0 - 50 = 490 and y is 0 + 960 + 0 - 50 = 910.
    r.x = parentRect.x + anchor.x * parentRect.width + position.x - pivot.x * size.x;
    r.y = parentRect.y + anchor.y * parentRect.height + position.y - pivot.y * size.y;
    return r;
}

void RectPlacement::Fields(FieldVisitor& v) {
    v("anchor", anchor);
    v("pivot", pivot);
    v("position", position);
    v("size", size);
}

// --- Bindings ---------------------------------------------------------------------------------

void UiBinding::Fields(FieldVisitor& v) {
    v("target", target);
    v("component", component);
    v("method", method);
    v("intArgument", intArgument);
    v("floatArgument", floatArgument);
    v("boolArgument", boolArgument);
    v("stringArgument", stringArgument);
}

namespace ButtonMethods {
namespace {
struct Entry {
    std::string typeName;
    std::string method;
    Parameter parameter;
    bool (*accepts)(Component*);
    Invoker invoker;
};
// Built on the first call, so registrations made by static initialisers in other source files work
// whatever order those files are initialised in.
std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}
}  // namespace

bool RegisterRaw(std::string typeName, std::string method, Parameter parameter, bool (*accepts)(Component*),
                 Invoker invoker) {
    // Type and method name together are the key. A repeated registration overwrites its entry in
    // place, which keeps the table free of duplicates.
    for (Entry& e : Table()) {
        if (e.typeName == typeName && e.method == method) {
            e.parameter = parameter;
            e.accepts = accepts;
            e.invoker = std::move(invoker);
            return true;
        }
    }
    Table().push_back({std::move(typeName), std::move(method), parameter, accepts, std::move(invoker)});
    return true;
}

bool Known(std::string_view method) {
    return std::any_of(Table().begin(), Table().end(), [&](const Entry& e) { return e.method == method; });
}

bool Run(const UiBinding& binding, const char* sourceDescription, const int32_t* dynamicInt) {
    SceneObject* target = binding.target.Get();
    if (target == nullptr) {
        Log::Warning(std::string(sourceDescription) + ": handler " + Quoted(binding.method) +
                     " has no target object; skipped");
        return false;
    }
    Component* chosen = nullptr;
    const Entry* entry = nullptr;
    // Components form the outer loop, so the object's component order, not the registration order,
    // picks the behaviour when several offer the method. Only Alive() is tested: a disabled
    // behaviour can still be chosen.
    for (const auto& c : target->components()) {
        if (!c->Alive()) continue;
        if (!binding.component.empty() && binding.component != c->TypeName()) continue;
        for (const Entry& e : Table()) {
            if (e.method == binding.method && e.accepts(c.get())) {
                chosen = c.get();
                entry = &e;
                break;
            }
        }
        if (chosen != nullptr) break;
    }
    if (chosen == nullptr) {
        std::string what = binding.component.empty() ? "no behaviour" : "no " + binding.component;
        Log::Error(std::string(sourceDescription) + ": " + what + " on " + Quoted(target->Path()) +
                   " offers " + Quoted(binding.method) + "; skipped");
        return false;
    }
    Arguments args;
    // All four values are filled in and the invoker reads just the one its parameter type needs.
    // The string is a view into the binding, so the binding must outlive the handler; Click and
    // Notify ensure this by passing their own copies.
    args.intValue = dynamicInt != nullptr ? *dynamicInt : binding.intArgument;
    args.floatValue = binding.floatArgument;
    args.boolValue = binding.boolArgument;
    args.stringValue = binding.stringArgument;
    Invoker invoker = entry->invoker;  // the table may grow while the handler runs
    Runtime::Get().Invoke(chosen, binding.method.c_str(), [&] { invoker(*chosen, args); });
    // True means the handler was handed to the guarded invoke, even if it was cut short there.
    return true;
}
}  // namespace ButtonMethods

// --- Widgets ----------------------------------------------------------------------------------

void Canvas::Fields(FieldVisitor& v) {
    v("sortingOrder", sortingOrder);
}

void TextLabel::Fields(FieldVisitor& v) {
    v("text", text);
    v("color", color);
    v("fontSize", fontSize);
}

float Image::ShownFill() const {
    // NaN, as from a 0/0 ratio, is settled before the clamp because it fails every comparison; it
    // shows as empty. Otherwise 1.4 shows as 1 and -0.2 as 0, while fillAmount keeps what was
    // written.
    if (std::isnan(fillAmount)) return 0;
    return math::Clamp01(fillAmount);
}

void Image::Fields(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("fillAmount", fillAmount);
    v("raycastTarget", raycastTarget);
}

void RawImage::Fields(FieldVisitor& v) {
    v("texture", texture);
    v("color", color);
    v("raycastTarget", raycastTarget);
}

bool Button::IsPressable() const {
    // No placement is required here, so Click called from code works on an unplaced button,
    // although a tap can never find it.
    return interactable && enabled() && gameObject().activeInHierarchy() && !HiddenByCanvas(&gameObject());
}

bool Button::Click() {
    if (!IsPressable()) return false;
    // Handlers may change this button, its bindings or destroy it: work on copies.
    const std::string source = "Button on " + Quoted(gameObject().Path());
    const std::vector<UiBinding> bindings = onClick;
    const std::vector<Listener> listeners = listeners_;
    for (const UiBinding& b : bindings) ButtonMethods::Run(b, source.c_str());
    for (const Listener& l : listeners) {
        // The owner is looked up just before its call, so a listener whose owner was destroyed by
        // an earlier handler is skipped. One removed by an earlier handler still runs for this
        // click, being in the copy.
        if (Behaviour* owner = l.owner.Get()) Runtime::Get().Invoke(owner, "onClick", l.handler);
    }
    return true;
}

void Button::AddListener(Behaviour* owner, std::function<void()> handler) {
    listeners_.push_back({Ref<Behaviour>(owner), std::move(handler)});
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("onClick", onClick);
}

int32_t Dropdown::Clamped(int32_t v) const {
    // Negatives go first, which makes the cast to size_t below valid. With three options -1 gives
    // 0 and 7 gives 2; with no options 7 stays 7, as there is no count to hold it to.
    if (v < 0) return 0;
    if (!options.empty() && static_cast<size_t>(v) >= options.size())
        return static_cast<int32_t>(options.size() - 1);
    return v;
}

void Dropdown::SetValue(int32_t v) {
    const int32_t next = Clamped(v);
    // Compared after clamping: with three options and value 2, setting 9 clamps to 2 and runs no
    // handlers.
    if (next == value_) return;
    // Stored before Notify, so handlers that read value() already see the new one.
    value_ = next;
    Notify();
}

void Dropdown::SetValueWithoutNotify(int32_t v) {
    value_ = Clamped(v);
}

bool Dropdown::IsPressable() const {
    return interactable && enabled() && gameObject().activeInHierarchy() && !HiddenByCanvas(&gameObject());
}

bool Dropdown::Choose(int32_t v) {
    if (!IsPressable()) return false;
    SetValue(v);
    return true;
}

void Dropdown::Notify() {
    // Fixed for this round. If a handler sets another value, a nested round runs to its end with
    // that value, then the remaining handlers here still receive the older one.
    const int32_t value = value_;
    const std::string source = "Dropdown on " + Quoted(gameObject().Path());
    const std::vector<UiBinding> bindings = onValueChanged;
    const std::vector<Listener> listeners = listeners_;
    for (const UiBinding& b : bindings) ButtonMethods::Run(b, source.c_str(), &value);
    for (const Listener& l : listeners) {
        if (Behaviour* owner = l.owner.Get()) {
            const auto& handler = l.handler;
            Runtime::Get().Invoke(owner, "onValueChanged", [&] { handler(value); });
        }
    }
}

void Dropdown::AddListener(Behaviour* owner, std::function<void(int32_t)> handler) {
    listeners_.push_back({Ref<Behaviour>(owner), std::move(handler)});
}

void Dropdown::RemoveAllListeners() {
    listeners_.clear();
}

void Dropdown::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("options", options);
    // Visits the stored value directly rather than through SetValue, so no change handlers run
    // from here.
    v("value", value_);
    v("onValueChanged", onValueChanged);
}

// --- Screen -----------------------------------------------------------------------------------

namespace Ui {

void SetScreenSize(Vector2 pixels) {
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(pixels.x > 0) || !(pixels.y > 0)) {
        Log::Warning("Ui: screen size must be positive; kept " + FloatText(Screen().x) + " x " +
                     FloatText(Screen().y));
        return;
    }
    Screen() = pixels;
}

Vector2 ScreenSize() {
    return Screen();
}

std::vector<PlacedWidget> VisibleWidgets() {
    std::vector<Collected> all;
    for (const auto& root : Runtime::Get().Roots()) Collect(*root, all);
    // The sort must be stable to keep scene order within one sorting order: A(0), B(1), C(0)
    // becomes A, C, B.
    std::stable_sort(all.begin(), all.end(),
                     [](const Collected& a, const Collected& b) { return a.sortingOrder < b.sortingOrder; });
    std::vector<PlacedWidget> out;
    out.reserve(all.size());
    for (const Collected& c : all) out.push_back(c.placed);
    return out;
}

bool IsVisible(const Behaviour& widget) {
    const SceneObject& o = widget.gameObject();
    return widget.enabled() && o.activeInHierarchy() && o.GetComponent<RectPlacement>() != nullptr &&
           !HiddenByCanvas(&o);
}

bool IsPointerOverControl(Vector2 screen) {
    // Only whether a control is hit matters here, so the list can be read in any direction, unlike
    // in ControlAt.
    for (const PlacedWidget& w : VisibleWidgets()) {
        if (IsControl(w.widget) && w.rect.Contains(screen)) return true;
    }
    return false;
}

Behaviour* ControlAt(Vector2 screen) {
    const std::vector<PlacedWidget> widgets = VisibleWidgets();
    // The last widget drawn lies on top, hence the walk from the back.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if (IsControl(it->widget) && it->rect.Contains(screen)) return it->widget;
    return nullptr;
}

bool TapAt(Vector2 screen) {
    Behaviour* control = ControlAt(screen);
    if (control == nullptr) return false;
    if (auto* button = dynamic_cast<Button*>(control)) button->Click();
    return true;  // the topmost control takes the tap, pressable or not
}

std::string PlainText(std::string_view text) {
    static constexpr std::string_view kTags[] = {"color", "/color", "size", "/size", "b", "/b", "i", "/i"};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view inner = text.substr(i + 1, close - i - 1);
                // Without '=' find gives npos and the whole inner text is the name, so
                // "color=#ff0000" and "b" both match. The match is exact and case-sensitive.
                std::string_view name = inner.substr(0, inner.find('='));
                if (std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown tag or a lone '<' is kept, and only one character is passed so that a real
        // tag further on is still found: "<3 <b>x" gives "<3 x".
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

void Reset() {
    // Registered methods stay, since static initialisers fill the table only once per run.
    Screen() = kDefaultScreen;
}

}  // namespace Ui
}  // namespace pw
