// Lays out the active children of its object in a grid: left to right, then top to bottom, from
// the top-left corner of the object's own placement. Each child's placement is moved and sized to
// its cell. Children past the last row go on below it (a list longer than its panel overflows).
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace pw {

class GridLayout final : public Behaviour {
    PW_COMPONENT(GridLayout)
public:
    Vector2 cellSize{100, 100};  // pixels
    Vector2 spacing{0, 0};       // pixels between cells
    int32_t columns = 1;         // 1 or more

    // Places the children now; the frame update does it every frame, so children shown or hidden
    // by the game close up at once.
    void Arrange();

    void OnEnable() override { Arrange(); }
    void OnUpdate() override { Arrange(); }
    void Fields(FieldVisitor& v) override;
};

}  // namespace pw
