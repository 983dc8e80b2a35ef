// The mini-map, the jump meter and the obstacle card in the real game, on level 2 (44 by 24
// cells, larger than the screen): the map is painted and its frame follows the view; the
// pointer over the map zooms it, the next move brings the lens, a click flies the view to
// the clicked place and the meter drops; a second jump waits for the flight's end; J refills
// the meter. O opens the card with each sample obstacle in turn and O again closes it. A
// frame's changes repaint and upload the map once, to the pixels of a whole repaint.
// STONEROW_SHOTS=<folder> keeps pictures of the lens and of the gate's card.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Texture.h"
#include "e2e/GameSession.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/JumpMapDebug.h"
#include "match3/panels/JumpMeterPanel.h"
#include "match3/panels/MiniMap.h"
#include "match3/panels/ObstaclePopup.h"
#include "ui/Text.h"

namespace jumpmap {
namespace {

class JumpMap : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

class FlightRecorder : public Match::IBoardStrategy {
public:
    void OnBoardValue(Match::CMatchBoard&, int type, int, float, const glm::ivec2& pos) override {
        if (type == Match::BVT_FlyStart) starts.push_back(pos);
        ends += type == Match::BVT_FlyFinished;
    }
    std::vector<glm::ivec2> starts;
    int ends = 0;
};

void SaveShot(const E2E::Frame& frame, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

float Meter() { return g_Setting().User().GetJumpMeter(); }

// The layout point over the map's cell (x, y) under the map's current transform.
glm::ivec2 OverCell(CMiniMap& map, int x, int y) {
    const glm::mat4 world = map.GetMapNode()->GetWorldMatrix();
    const glm::vec4 p = world * glm::vec4(4.0f * x + 2.0f, 4.0f * y + 2.0f, 0.0f, 1.0f);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

int PaintedPixels(const CMiniMap& map) {
    int painted = 0;
    const auto& pixels = map.GetPixels();
    for (std::size_t i = 3; i < pixels.size(); i += 4) painted += pixels[i] != 0;
    return painted;
}

void JumpOnLevelTwo() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=2";
    ASSERT_TRUE(game.Start());
    g_Setting().SetTutorialShowed("Tutorial_20");
    ASSERT_TRUE(game.Step());
    auto object = Core::GetLayer("match3_layer")->GetChildAs<Match::MatchLayerObject>("match3_object");
    ASSERT_NE(object, nullptr);
    const auto board = object->GetBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetMapSize(), glm::ivec2(44, 24));
    auto ui = Core::GetLayer("match3_ui");
    auto map = ui->GetChildAs<CMiniMap>("MiniMap");
    auto meter = ui->GetChildAs<CJumpMeterPanel>("JumpMeterPanel");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(meter, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_LevelIntro; }, 3.0f));
    ASSERT_TRUE(game.Run(2.0f));
    game.Click({1700, 900});
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 3.0f));
    auto flights = std::make_shared<FlightRecorder>();
    board->AddStrategy(flights);

    // A new level: one jump ready, the explored part of the map painted, the frame over it.
    EXPECT_EQ(Meter(), 100.0f);
    Texture* texture = map->GetTexture();
    ASSERT_NE(texture, nullptr);
    const int painted = PaintedPixels(*map);
    EXPECT_GT(painted, 16 * 40);
    EXPECT_LT(painted, 44 * 24 * 16);
    const glm::vec2 frameBefore = map->GetViewFrame()->GetPosition();

    // The pointer over the map: first the zoom, then (next move) the lens.
    game.MoveTo(OverCell(*map, 30, 12));
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FLOAT_EQ(map->GetScale().x, 1.0f);
    EXPECT_FALSE(map->IsLensActive());
    game.MoveTo(OverCell(*map, 38, 5));
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_TRUE(map->IsLensActive());
    SaveShot(game.ReadFrame(), "jump_lens.png");

    // The click: the view flies to the cell, the meter drops, the frame follows.
    game.Click(OverCell(*map, 38, 5));
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_EQ(flights->starts.size(), 1u);
    EXPECT_EQ(flights->starts.front(), glm::ivec2(38, 5));
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_EQ(Meter(), 0.0f);
    // J fills the meter again while the view is still on its way: no second jump yet.
    game.PressKey(SDLK_j);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_EQ(Meter(), 100.0f);
    game.Click(OverCell(*map, 10, 5));
    ASSERT_TRUE(game.Run(0.1f));
    EXPECT_EQ(flights->starts.size(), 1u);
    ASSERT_TRUE(game.RunUntil([&] { return flights->ends > 0; }, 3.0f));
    EXPECT_FALSE(map->IsJumpUsed());
    EXPECT_GT(map->GetViewFrame()->GetPosition().x, frameBefore.x);
    EXPECT_GT(PaintedPixels(*map), painted);  // the cells around the landing were explored
    EXPECT_EQ(map->GetTexture(), texture);    // repainted in place
    EXPECT_GT(Core::GetTextureAlpha(texture, 4 * 38 + 1, 4 * 5 + 1), 0);

    // After the flight the next jump goes.
    game.MoveTo(OverCell(*map, 10, 5));
    ASSERT_TRUE(game.Run(0.1f));
    game.Click(OverCell(*map, 10, 5));
    ASSERT_TRUE(game.Run(0.1f));
    ASSERT_EQ(flights->starts.size(), 2u);
    EXPECT_EQ(flights->starts.back(), glm::ivec2(10, 5));
    // Away from the map: it shrinks and the lens goes.
    game.MoveTo({960, 400});
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_FALSE(map->IsLensActive());
    EXPECT_FLOAT_EQ(map->GetScale().x, 0.55f);

    // O: each sample obstacle's card in turn; O again closes it.
    auto popup = Core::GetLayer("ObstaclePopupLayer")->GetChildAs<CObstaclePopup>("ObstaclePopup");
    ASSERT_NE(popup, nullptr);
    for (std::size_t i = 0; i < GetSampleObstacleCount(); ++i) {
        const ObstacleUnlockingData& sample = GetSampleObstacle(i);
        SCOPED_TRACE(sample.type);
        game.PressKey(SDLK_o);
        ASSERT_TRUE(game.Run(0.5f));
        ASSERT_TRUE(LayersController::HasLayer("ObstaclePopupLayer"));
        EXPECT_EQ(popup->GetData().type, sample.type);
        EXPECT_NE(popup->GetChildAs<Core::CText>("CaptionLabel")->GetText().find(L"Obstacle."), 0u);
        EXPECT_NE(popup->GetChild("Back")->GetGeometry(), nullptr);
        if (sample.type == "gate") {
            EXPECT_NE(popup->GetChild("CharacterPlace")->GetChild("Gatekeeper"), nullptr);
            SaveShot(game.ReadFrame(), "obstacle_gate.png");
        }
        game.PressKey(SDLK_o);
        ASSERT_TRUE(game.Run(0.5f));
        EXPECT_FALSE(LayersController::HasLayer("ObstaclePopupLayer"));
    }

    // The changes of a frame (cleared cells, cells explored, an edge faded out) cost one
    // repaint and one upload, and the texture then holds what painting every cell anew gives.
    ASSERT_TRUE(game.Run(1.2f));  // the last repaint after the earlier bursts is done
    const struct {
        int row, tileType;
        bool explore;
    } frames[] = {{2, 3, false}, {20, 4, true}, {21, 1, true}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.row);
        const int uploads = map->GetUploadCount();
        for (int x = 3; x < 40; x += 6) {
            Match::Cell* cell = board->GetCell(x, f.row);
            ASSERT_NE(cell, nullptr);
            cell->tileType = f.tileType;
            cell->explored = cell->explored || f.explore;
            if (!cell->borderLayers.empty()) cell->fadeAlpha = 0.0f;
            board->SetBoardValue(Match::BVT_TileGet, 1, 2.0f, {x, f.row});
        }
        ASSERT_TRUE(game.Step());
        EXPECT_EQ(map->GetUploadCount(), uploads + 1);
        CMiniMap whole("WholeRepaint", nullptr);
        whole.PaintCells();
        const auto& expected = whole.GetPixels();
        Core::LockTexture(texture, true);
        ASSERT_NE(texture->lockBits, nullptr);
        int differing = 0;
        for (std::size_t i = 0; i < expected.size(); i += 4) {
            const std::uint8_t* shown = texture->lockBits + i;  // B, G, R, A
            differing += shown[0] != expected[i + 2] || shown[1] != expected[i + 1] || shown[2] != expected[i] ||
                         shown[3] != expected[i + 3];
        }
        Core::UnlockTexture(texture);
        EXPECT_EQ(differing, 0);
    }
    game.Shutdown();
}

TEST_F(JumpMap, TheMapZoomsOffersTheLensAndJumpsAndTheCardShowsEachObstacle) { E2E_RUN_ISOLATED(JumpOnLevelTwo); }

}  // namespace

}  // namespace jumpmap
