// A drop-down's list: a tap on a drop-down opens its options over whatever lies under it (below
// it when there is room, else above), a tap on an option chooses it through the drop-down's own
// value path (`Dropdown::Choose`, which runs its value-change handlers), and a tap anywhere else
// closes the list. While it is open the list takes every tap.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/services/ui.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "render/ui_layout.h"

namespace render {

class DropdownList {
public:
    bool open() const { return static_cast<bool>(drop_); }
    const pw::Dropdown* dropdown() const { return drop_.Get(); }
    void Open(pw::Dropdown& drop) { drop_ = pw::Ref<pw::Dropdown>(&drop); }
    void Close() { drop_ = {}; }

    // A tap at a design point while the list is open: an option is chosen or the list closes.
    // True when the list took the tap (always, while it is open).
    bool Tap(pw::Vector2 design);
    void Draw(Painter& painter, const Letterbox& box,
              const std::function<void(const std::string&, const pw::ScreenRect&, pw::Color)>& label);

    // Where option `i` of the open list lies, in design pixels (nothing when closed or out of range).
    std::optional<pw::ScreenRect> OptionRect(size_t i) const;

private:
    pw::Ref<pw::Dropdown> drop_;
};

}  // namespace render
