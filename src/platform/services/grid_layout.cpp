/*
 * Places active children that have a RectPlacement into grid cells; others are skipped and take up
 * no cell.
 */
#include "platform/services/grid_layout.h"

#include "platform/core/scene_object.h"
#include "platform/services/ui.h"

namespace pw {

void GridLayout::Fields(FieldVisitor& v) {
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("columns", columns);
}

void GridLayout::Arrange() {
    const int32_t cols = columns > 0 ? columns : 1;
    int32_t index = 0;
    for (const auto& child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        auto* place = child->GetComponent<RectPlacement>();
        if (!place) continue;
        const int32_t row = index / cols, col = index % cols;
        // Anchored top-left, so rows go down in negative y: with 3 columns, cells of 100 and
        // spacing 10, index 4 lands at (110, -110).
        place->anchor = {0, 1};
        place->pivot = {0, 1};
        place->position = {static_cast<float>(col) * (cellSize.x + spacing.x),
                           -static_cast<float>(row) * (cellSize.y + spacing.y)};
        place->size = cellSize;
        ++index;
    }
}

}  // namespace pw
