/*
 * Checks that a grid places its active children row by row from the top left, and that a later
 * arrange closes the gap left by a deactivated one.
 */
#include "platform/services/grid_layout.h"

#include "platform/services/ui.h"
#include "support/runtime_fixture.h"

namespace {

using GridLayoutTest = pwtest::RuntimeTest;

TEST_F(GridLayoutTest, ActiveChildrenFillRowsFromTheTopLeftAndCloseUpGaps) {
    auto* holder = pw::SceneObject::Create("Grid", nullptr, false);
    auto* area = holder->AddComponent<pw::RectPlacement>();
    area->size = {960, 1100};
    auto* grid = holder->AddComponent<pw::GridLayout>();
    grid->cellSize = {300, 200};
    grid->spacing = {30, 25};
    grid->columns = 3;
    std::vector<pw::RectPlacement*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(pw::SceneObject::Create("cell", holder)->AddComponent<pw::RectPlacement>());
    holder->SetActive(true);  // laid out at once

    const pw::ScreenRect top = area->ScreenRectangle();
    struct Case {
        int cell;
        float x, yTop;
    };
    // A column step is 300 + 30 = 330 and a row step 200 + 25 = 225, so cell 4, in the second
    // column of the second row, sits at (330, 225).
    for (Case c : {Case{0, 0, 0}, Case{2, 660, 0}, Case{3, 0, 225}, Case{4, 330, 225}}) {
        pw::ScreenRect r = cells[static_cast<size_t>(c.cell)]->ScreenRectangle();
        EXPECT_FLOAT_EQ(r.x - top.x, c.x) << "cell " << c.cell;
        // Screen y grows upwards, so the distance from the top is taken between the upper edges, y
        // + height.
        EXPECT_FLOAT_EQ((top.y + top.height) - (r.y + r.height), c.yTop) << "cell " << c.cell;
        EXPECT_FLOAT_EQ(r.width, 300);
        EXPECT_FLOAT_EQ(r.height, 200);
    }
    cells[1]->gameObject().SetActive(false);
    grid->Arrange();
    EXPECT_FLOAT_EQ(cells[2]->ScreenRectangle().x - top.x, 330);  // moved into the gap
}

}  // namespace
