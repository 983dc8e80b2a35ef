// The board's cell passes on the shipped sheets: the base tiles, grounds, gems and rune cells
// and the level tileset's borders and decorations are parts of one picture, so a window of
// cells with all five parts each is drawn in as few draw calls as the batch buffer allows,
// whatever the passes switch between. Runs in a child process of its own: atlases and
// textures stay registered by path for the whole run, and other tests of this program
// register fixture sheets under the same paths.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "core/RenderDevice.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "media/TiledMap.h"
#include "platform/GpuFixture.h"

namespace {

constexpr int kColumns = 20, kRows = 12;

// Exits 0 when every check held (gtest failures inside the child make it exit 1).
void DrawAFullWindow() {
    std::filesystem::current_path(STONEROW_GAME_DIR);
    if (!OpenTestDevice(1366, 768)) std::exit(2);
    Core::SetProjectionTransform(glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -100.0f, 100.0f));
    {
        auto map = std::make_shared<TiledMap>("data/levels/level_1.tmx");
        Match::CreateGridCells();
        auto board = std::make_unique<Match::CMatchBoard>();
        board->SetMapSize(kColumns, kRows);
        board->SetScale(0.8f, 0.8f);
        board->SetOffset(100.0f, 100.0f);  // every cell inside the frame: nothing is culled
        board->SetViewWindow(0, 0, kColumns - 1, kRows - 1);
        Core::Geometry* border = map->GetTileGeometry(37);
        Core::Geometry* picture = map->GetTileGeometry(47);
        ASSERT_NE(border, nullptr);
        ASSERT_NE(picture, nullptr);
        // One picture under the board's sprites and the map's tiles.
        const Core::TextureSlot* sheet = border->texture();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(picture->texture(), sheet);
        for (Core::Geometry* sprite : {board->GetTileSprite(1, 0), board->GetTileSprite(1, 1), board->GetTileSprite(3, 0),
                                       board->GetTileSprite(5, 0), board->GetChipSprite(1), board->GetChipSprite(5),
                                       board->GetRuneSprite(0)}) {
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->texture(), sheet);
        }
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                Match::Cell* cell = board->GetCell(x, y);
                cell->cellType = Match::CT_Normal;
                cell->tileType = 2 + (x + y) % 3;
                cell->chipType = 1 + (x * 3 + y) % 5;
                cell->updateTileTransform();
                cell->updateChipTransform();
                cell->setBorderGeometry(border, -1, 0.0f, {1.0f, 1.0f});
                cell->setCellGeometry(picture, -1, 0.0f, {1.0f, 1.0f});
            }
        // Base tile, border, ground, gem and picture: five quads a cell, each stored as four
        // corners and six indices.
        const unsigned quads = 5 * kColumns * kRows;
        const unsigned perBatch = std::min(Core::kBatchVertexCapacity / 4, Core::kBatchIndexCapacity / 6);
        for (int frame = 0; frame < 2; ++frame) {  // the first also makes the sheet's pixels
            ASSERT_TRUE(Core::BeginRender(nullptr));
            Core::ClearRender(0, 0, 0, 255);
            const auto before = Core::GetDrawCallCount();
            board->Render();
            Core::EndRender();
            // Where the window's frame is kept, the passes go into the board's picture, and the
            // picture onto the window is one call more.
            const unsigned picture = board->GetPicture() ? 1 : 0;
            EXPECT_EQ(Core::GetDrawCallCount() - before, (quads + perBatch - 1) / perBatch + picture) << "frame " << frame;
        }
        board->TearDown();
    }
    Core::ShutdownRenderDevice();
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

TEST(BoardBatches, AWindowOfFullCellsDrawsInAsFewCallsAsTheBufferAllows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DrawAFullWindow(), testing::ExitedWithCode(0), "");
}

}  // namespace
