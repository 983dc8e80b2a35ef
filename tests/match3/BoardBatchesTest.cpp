// The board's cell passes on the shipped sheets: the base tiles, grounds, gems and rune cells
// and the level tileset's borders and decorations are parts of one picture, so a window of
// cells with all five parts each is drawn in as few draw calls as the batch buffer allows,
// whatever the passes switch between; into the board's picture (where frames are kept), one
// per pass and band of rows, so that a gem changed draws again only its rows' batches. Runs
// in a child process of its own: atlases and textures stay registered by path for the whole
// run, and other tests of this program register fixture sheets under the same paths.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"
#include "media/ParticleSystem.h"
#include "media/TiledMap.h"
#include "platform/GpuFixture.h"
#include "platform/gpu/Gpu.h"

namespace {

constexpr int kColumns = 20, kRows = 12;

// Draws a window of full cells (base tile, border, ground, gem and picture each) and hands
// the board to `check`. Exits 0 when every check held (gtest failures inside the child make it
// exit 1).
template <typename Check>
void WithAFullWindow(Check check) {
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
        for (Core::Geometry* sprite :
             {board->GetTileSprite(1, 0), board->GetTileSprite(1, 1), board->GetTileSprite(3, 0),
              board->GetTileSprite(5, 0), board->GetChipSprite(1), board->GetChipSprite(5), board->GetRuneSprite(0)}) {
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
        check(*board);
        board->TearDown();
    }
    Core::ShutdownRenderDevice();
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

// One frame of the board on the window: the render device's batches and the driver's draws
// it took (a held window draw reaches the driver only when the frame is shown).
struct FrameDraws {
    std::uint64_t batches = 0, driverDraws = 0;
};
FrameDraws DrawFrame(Match::CMatchBoard& board) {
    FrameDraws out;
    if (!Core::BeginRender(nullptr)) return out;
    Core::ClearRender(0, 0, 0, 255);
    const auto batches = Core::GetDrawCallCount();
    const auto driverDraws = Gpu::DriverDrawCount();
    board.Render();
    Core::EndRender();
    out.batches = Core::GetDrawCallCount() - batches;
    out.driverDraws = Gpu::DriverDrawCount() - driverDraws;
    return out;
}

// Base tile, border, ground, gem and picture: five quads a cell, each stored as four corners
// and six indices, in four passes (the effects pass draws nothing here).
constexpr unsigned kQuads = 5 * kColumns * kRows;
constexpr int kDrawingPasses = 4;

TEST(BoardBatches, AWindowOfFullCellsDrawsInAsFewCallsAsTheBufferAllows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WithAFullWindow([](Match::CMatchBoard& board) {
                    const unsigned perBatch = std::min(Core::kBatchVertexCapacity / 4, Core::kBatchIndexCapacity / 6);
                    for (int frame = 0; frame < 2; ++frame) {  // the first also makes the sheet's pixels
                        const FrameDraws drawn = DrawFrame(board);
                        if (board.GetPicture()) {
                            // Where the window's frame is kept, the passes go into the board's
                            // picture, each pass's band of rows a batch, and the picture onto
                            // the window is one call more.
                            constexpr int bands = (kRows + Match::CMatchBoard::kPictureBandRows - 1) /
                                                  Match::CMatchBoard::kPictureBandRows;
                            EXPECT_EQ(drawn.batches, unsigned(kDrawingPasses * bands + 1)) << "frame " << frame;
                        } else {
                            EXPECT_EQ(drawn.batches, (kQuads + perBatch - 1) / perBatch) << "frame " << frame;
                        }
                    }
                }),
                testing::ExitedWithCode(0), "");
}

// The board's picture keeps its frames: a frame draws it again only in boxes around what
// changed, each box with the batches that reach into it. A gem changed in the middle row
// draws again the batches of its rows only (without bands, every batch spans the picture
// and the box draws them all, as many draws as the whole picture), and the picture holds
// what drawing the frame whole gives.
TEST(BoardBatches, AGemChangedDrawsAgainOnlyTheBatchesOfItsRows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WithAFullWindow([](Match::CMatchBoard& board) {
                    DrawFrame(board);  // makes the sheet's pixels: the next frame draws the picture whole
                    const FrameDraws whole = DrawFrame(board);
                    ASSERT_NE(board.GetPicture(), nullptr) << "the window's frame is not kept here";
                    EXPECT_EQ(DrawFrame(board).driverDraws, 0u) << "an unchanged frame draws the picture again";
                    Match::Cell* cell = board.GetCell(kColumns / 2, kRows / 2);
                    cell->chipType = cell->chipType % 5 + 1;
                    cell->updateChipTransform();
                    const FrameDraws changed = DrawFrame(board);
                    EXPECT_GT(changed.driverDraws, 0u);
                    EXPECT_LE(changed.driverDraws * 3, whole.driverDraws)
                        << "a gem changed drew " << changed.driverDraws << " of the whole picture's "
                        << whole.driverDraws;
                    std::vector<std::uint8_t> partial, redrawn;
                    ASSERT_TRUE(Gpu::RedrawTargetFrameWhole(board.GetPicture()->gpu, partial, redrawn));
                    EXPECT_TRUE(partial == redrawn) << "the picture differs from its frame drawn whole";
                }),
                testing::ExitedWithCode(0), "");
}

// The drawing states made in the level's build are those its frames of play use: the driver
// makes its code for a state at the first draw with it, which can take longer than a frame.
// After MakeDrawingStatesAhead (which meets new states itself and draws no pixel: the picture's
// first frame is drawn whole, and equals that frame drawn whole), frames of the board fading in
// and at rest, with a gem changed (the picture drawn again in a box of its own) and with
// effects' particles over it (additive and blended) hand the driver no state it had not met.
TEST(BoardBatches, FramesOfPlayMeetOnlyDrawingStatesTheBuildMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        WithAFullWindow([](Match::CMatchBoard& board) {
            Gpu::SetDrawingStatesCounted(true);  // before the device's first draw
            Core::InitParticleSystem();
            // The window's own frames first, one drawn again in a box (the title's do so).
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(Core::BeginRender(nullptr));
                Core::ClearRender(0, 0, 0, 255);
                Core::SetTexture(nullptr);
                const float x = 10.0f * float(i);
                const Core::BatchVertex quad[6] = {
                    {x, 0.0f, 0.0f, 0xffffffffu, 0.0f, 0.0f},        {x + 8.0f, 0.0f, 0.0f, 0xffffffffu, 1.0f, 0.0f},
                    {x + 8.0f, 8.0f, 0.0f, 0xffffffffu, 1.0f, 1.0f}, {x, 0.0f, 0.0f, 0xffffffffu, 0.0f, 0.0f},
                    {x + 8.0f, 8.0f, 0.0f, 0xffffffffu, 1.0f, 1.0f}, {x, 8.0f, 0.0f, 0xffffffffu, 0.0f, 1.0f}};
                Core::DrawPrimitives(quad, 6, nullptr, 0, Core::PrimTriangleList);
                Core::EndRender();
                Core::PresentFrame();
            }
            ASSERT_TRUE(board.MakePicture()) << "the window's frame is not kept here";
            Texture* picture = board.GetPicture();
            const std::size_t before = Gpu::DrawingStatesUsed();
            board.MakeDrawingStatesAhead();
            const std::size_t made = Gpu::DrawingStatesUsed();
            EXPECT_GT(made, before);
            Gpu::SetDriverCallTiming(1e9);  // keeps only the calls that meet a state for the first time
            auto frame = [&] {
                DrawFrame(board);
                Core::PresentFrame();
            };
            board.SetAlpha(0.4f);
            frame();
            EXPECT_EQ(Gpu::LastTargetRedrawnPixels(picture->gpu), (long long)picture->width * picture->height);
            std::vector<std::uint8_t> partial, redrawn;
            ASSERT_TRUE(Gpu::RedrawTargetFrameWhole(picture->gpu, partial, redrawn));
            EXPECT_TRUE(partial == redrawn) << "the picture's first frame differs from its frame drawn whole";
            board.SetAlpha(1.0f);
            frame();
            Match::Cell* cell = board.GetCell(kColumns / 2, kRows / 2);
            cell->chipType = cell->chipType % 5 + 1;
            cell->updateChipTransform();
            frame();
            EXPECT_GT(Gpu::LastTargetRedrawnPixels(picture->gpu), 0);
            EXPECT_LT(Gpu::LastTargetRedrawnPixels(picture->gpu), (long long)picture->width * picture->height);
            for (const char* name : {"CellSplash", "VeinDestruct"}) {
                auto effect = CEmitter::Create(name);
                ASSERT_TRUE(effect) << name;
                effect->SetPosition(glm::vec2(400.0f, 300.0f));
                board.GetBoardEffects().push_back(effect);
            }
            for (int i = 0; i < 4; ++i) {
                Core::UpdateParticleSystem(50.0f);
                frame();
            }
            EXPECT_GT(Gpu::LastTargetRedrawnPixels(picture->gpu), 0) << "the effects drew nothing";
            EXPECT_EQ(Gpu::DrawingStatesUsed(), made);
            for (const Gpu::DriverCall& call : Gpu::TakeSlowDriverCalls())
                ADD_FAILURE() << "a frame met a drawing state the build did not make: "
                              << Gpu::DescribeDriverState(call.state) << " (" << call.width << " x " << call.height
                              << ")";
            Gpu::SetDriverCallTiming(0.0);
            board.GetBoardEffects().clear();
        }),
        testing::ExitedWithCode(0), "");
}

}  // namespace
