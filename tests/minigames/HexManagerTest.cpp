// The move-water board's hex grid: cell centres as a table, and the side tables that link a
// cell to its neighbours and back.

#include <gtest/gtest.h>

#include <cmath>

#include "minigames/movewater/HexManager.h"

TEST(HexManager, CellToPixelPlacesCellsOnALeaningGrid) {
    struct Case {
        int x, y, transposed;
        float px, py;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0.0f},          // origin
        {1, 0, 0, 110.0f, 0.0f},        // one column: straight right
        {0, 1, 0, 55.0f, 95.26279f},    // one row: half a cell right, down
        {6, 6, 0, 990.0f, 571.5768f},   // the far corner of the 7 x 7 board
        {0, 1, 1, 95.26279f, 55.0f},    // transposed: the two exchanged
        {-1, 1, 0, -55.0f, 95.26279f},  // negative cells follow the formula
        {2, -3, 0, 55.0f, -285.7884f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " transposed " << c.transposed);
        const CHexManager hex(110.0f, c.transposed);
        const glm::vec2 p = hex.CellToPixel(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.px);
        EXPECT_NEAR(p.y, c.py, 0.001f);
    }
}

TEST(HexManager, EverySideLeadsToANeighbourWhoseOppositeSideLeadsBack) {
    const CHexManager hex(110.0f, 0);
    for (int side = 0; side < 6; ++side) {
        SCOPED_TRACE(side);
        const int opposite = (side + 3) % 6;
        const int nx = 3 + kHexSideSteps[side][0], ny = 3 + kHexSideSteps[side][1];
        EXPECT_EQ(nx + kHexSideSteps[opposite][0], 3);
        EXPECT_EQ(ny + kHexSideSteps[opposite][1], 3);
        // The neighbour lies one spacing away, in the side's direction ((side - 1) x 60 degrees).
        const glm::vec2 step = hex.CellToPixel(nx, ny) - hex.CellToPixel(3, 3);
        const float angle = float(side - 1) * 1.0471976f;
        EXPECT_NEAR(step.x, 110.0f * std::cos(angle), 0.01f);
        EXPECT_NEAR(step.y, 110.0f * std::sin(angle), 0.01f);
    }
    // The visiting order's tables: own side i leads to neighbour i, whose facing side is its
    // opposite.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kHexSideSteps[kHexOwnSides[i]][0], kHexNeighbourSteps[i][0]);
        EXPECT_EQ(kHexSideSteps[kHexOwnSides[i]][1], kHexNeighbourSteps[i][1]);
        EXPECT_EQ(kHexFacingSides[i], (kHexOwnSides[i] + 3) % 6);
    }
}
