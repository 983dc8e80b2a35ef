// The tornado in fixed steps: its round area (corners, crates, runes, locked and fixed chips,
// the view window), the glowing pieces taken at its start and its start report (empty without
// them), the pulled cells held, the funnel of rings, the suction radius over time and the
// chips it reaches, and its end: the report of every pulled cell (also one whose chip went
// meanwhile), the chips taken, the rings flown off and the clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "match3/board/CellActions.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/powerups/PowerUpBoardFixture.h"
#include "match3/board/powerups/Tornado.h"
#include "media/Emitter.h"

namespace tornado {
namespace {

using Match::Cell;
using Match::CellList;

std::vector<glm::ivec2> Positions(const CellList& cells) {
    std::vector<glm::ivec2> out;
    for (const Cell* c : cells) out.push_back(c->boardPos);
    return out;
}

class TornadoTest : public powerup2test::PowerUpBoardFixture {
protected:
    void SetUp() override {
        PowerUpBoardFixture::SetUp();
        board->SetViewWindow(0, 0, 19, 14);
        for (int y = 0; y <= 14; ++y)
            for (int x = 0; x <= 19; ++x) Gem(x, y, 1 + (x + 2 * y) % 5);
    }
    Match::CTornado* Tornado(const std::shared_ptr<Match::CPowerUpsBase>& p) {
        return dynamic_cast<Match::CTornado*>(p.get());
    }
    std::vector<std::string> Matches() const {
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.rfind("s match", 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(TornadoTest, TheAreaIsTheFiveByFiveBlockWithoutCornersOfFreeChipsAndCrates) {
    std::vector<glm::ivec2> block;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (std::abs(dx) + std::abs(dy) < 4) block.push_back({6 + dx, 6 + dy});
    EXPECT_EQ(Positions(Match::GetTornadoCells(*board, 6, 6)), block);
    ASSERT_EQ(block.size(), 21u);

    Cell* crate = Match::GetGridCell(5, 6);
    crate->cellType = Match::CT_Crate;
    crate->chipType = 0;
    crate->enabled = false;
    Cell* rune = Match::GetGridCell(7, 6);
    rune->cellType = Match::CT_Rune;
    rune->chipType = 3;
    rune->enabled = false;
    Match::GetGridCell(6, 5)->locked = true;
    Match::GetGridCell(6, 7)->chipAttributes.insert(Match::CA_DontMove);
    Match::GetGridCell(4, 4)->chipType = 0;
    board->SetViewWindow(0, 0, 7, 14);  // column 8 is off screen
    std::vector<glm::ivec2> expected;
    for (glm::ivec2 p : block)
        if (p != glm::ivec2{7, 6} && p != glm::ivec2{6, 5} && p != glm::ivec2{6, 7} && p != glm::ivec2{4, 4} &&
            p.x != 8)
            expected.push_back(p);
    EXPECT_EQ(Positions(Match::GetTornadoCells(*board, 6, 6)), expected);
    // At the map's corner only the cells that exist.
    EXPECT_EQ(Positions(Match::GetTornadoCells(*board, 0, 0)),
              (std::vector<glm::ivec2>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}));
}

TEST_F(TornadoTest, AtItsStartTheAreasFreeCellsAreHeldUnderSmogAndAFunnelAndAnEmptyMatchIsReported) {
    UseSounds({"tornado"});
    Match::GetGridCell(6, 4)->locked = true;  // falling: not pulled
    auto p = Fire(6, 6, 6);
    ASSERT_NE(p, nullptr);
    Match::CTornado* tornado = Tornado(p);
    EXPECT_EQ(Playing("tornado"), 1);
    EXPECT_EQ(Matches(), std::vector<std::string>{"s match 0 0"});
    EXPECT_EQ(tornado->GetPulledCells().size(), 20u);
    for (Cell* cell : tornado->GetPulledCells()) EXPECT_TRUE(cell->locked);
    EXPECT_EQ(std::count(tornado->GetPulledCells().begin(), tornado->GetPulledCells().end(), Match::GetGridCell(6, 4)),
              0);
    // The smog on the clicked cell, the rings rising 20 pixels apart and widening upward.
    const glm::vec2 centre(456.0f, 456.0f);
    ASSERT_NE(tornado->GetSmog(), nullptr);
    EXPECT_EQ(tornado->GetSmog()->GetPosition(), centre);
    EXPECT_FLOAT_EQ(tornado->GetSmog()->GetOpacity(), 0.7f);
    EXPECT_EQ(tornado->GetSmog()->GetParent(), board->GetTopNode());
    const auto& rings = tornado->GetRings();
    ASSERT_EQ(rings.size(), 20u);
    EXPECT_EQ(rings[0]->GetPosition(), centre);
    EXPECT_EQ(rings[19]->GetPosition(), centre - glm::vec2(0.0f, 380.0f));
    EXPECT_FLOAT_EQ(rings[0]->GetScale().x, 0.5f);
    EXPECT_FLOAT_EQ(rings[10]->GetScale().x, 0.75f);
    for (const auto& ring : rings) EXPECT_EQ(ring->GetParent(), board->GetTopNode());
}

TEST_F(TornadoTest, AGlowingPieceInTheAreaGoesOffAtOnceWithItsBlastAndIsNotPulled) {
    board->SetMatchStrategy(Match::MakeDefaultMatchStrategy());
    Match::createGlowingPiece(Match::GetGridCell(7, 6), 5);
    Match::RunningCellActionCount = 0;
    auto p = Fire(6, 6, 6);
    Match::CTornado* tornado = Tornado(p);
    // The piece and its 3 by 3 blast are the start's match, taken without a refresh.
    EXPECT_EQ(Matches(), std::vector<std::string>{"s match 0 9"});
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 1);
    for (int x = 6; x <= 8; ++x)
        for (int y = 5; y <= 7; ++y) {
            const Cell* cell = Match::GetGridCell(x, y);
            EXPECT_EQ(std::count(tornado->GetPulledCells().begin(), tornado->GetPulledCells().end(), cell), 0);
        }
    EXPECT_EQ(tornado->GetPulledCells().size(), 21u - 9u);
    Run(0.05f);
    EXPECT_FALSE(Match::GetGridCell(7, 6)->HasChip());
    EXPECT_FALSE(Match::GetGridCell(8, 7)->HasChip());
}

TEST_F(TornadoTest, TheSuctionRadiusGrowsToThreeHundredEightyPixelsAndReachedChipsSpiralUpAndLoseTheirGround) {
    Match::GetGridCell(6, 4)->tileType = Match::TT_Grass;  // 152 pixels from the centre
    auto p = Fire(6, 6, 6);
    Match::CTornado* tornado = Tornado(p);
    Cell* centre = Match::GetGridCell(6, 6);
    Cell* near = Match::GetGridCell(6, 5);  // 76 pixels: pulled once the radius passes 101
    Cell* far = Match::GetGridCell(8, 5);   // 170 pixels: pulled once it passes 227
    Step(1.0f);
    EXPECT_NEAR(tornado->GetRadius(), 95.0f, 0.5f);
    // The chip at the centre only rises (22 pixels times the pull's progress a frame) and
    // turns (0.2 degree a frame); the others wait for the radius.
    EXPECT_NEAR(centre->chipOffset.y, -22.0f * 0.0025f * 5050.0f, 0.5f);
    EXPECT_NEAR(centre->chipOffset.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre->chipRotation, -20.0f, 0.01f);
    EXPECT_EQ(near->chipOffset, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(far->chipOffset, glm::vec2(0.0f, 0.0f));
    Step(0.5f);
    EXPECT_NEAR(tornado->GetRadius(), 142.5f, 0.5f);
    // Whirled about the centre and turned.
    EXPECT_GT(std::abs(near->chipOffset.x) + std::abs(near->chipOffset.y), 1.0f);
    EXPECT_LT(near->chipRotation, 0.0f);
    EXPECT_EQ(far->chipOffset, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(Match::GetGridCell(6, 4)->tileType, Match::TT_Grass);
    Step(0.5f);
    EXPECT_NEAR(tornado->GetRadius(), 190.0f, 0.5f);
    // Reached at 152 pixels: the grass breaks, once.
    EXPECT_NE(Match::GetGridCell(6, 4)->tileType, Match::TT_Grass);
    Step(0.5f);
    EXPECT_NE(far->chipOffset, glm::vec2(0.0f, 0.0f));
    Step(1.0f);
    std::vector<glm::ivec2> tiles;
    for (const auto& v : Values(Match::BVT_TileGet)) tiles.push_back(v.pos);
    EXPECT_EQ(tiles, (std::vector<glm::ivec2>{{6, 4}}));
    // The rings wobble about the centre, turn and widen with the radius.
    const auto& rings = tornado->GetRings();
    EXPECT_NEAR(rings[19]->GetScale().x, (tornado->GetRadius() * 0.95f * 0.5f + 10.0f) / 200.0f, 1e-4f);
    EXPECT_NEAR(rings[19]->GetRotation(), -350.0f * 0.11f * 57.29578f, 1.0f);
    EXPECT_FLOAT_EQ(rings[19]->GetPosition().y, 456.0f - 380.0f);
    EXPECT_LE(std::abs(rings[19]->GetPosition().x - 456.0f), 19.0f + 1e-3f);
    EXPECT_EQ(Matches().size(), 1u);
}

TEST_F(TornadoTest, AtFourSecondsEveryPulledCellIsReportedAndTakenAndASecondLaterTheFunnelIsGone) {
    auto p = Fire(6, 6, 6);
    Match::CTornado* tornado = Tornado(p);
    const CellList pulled = tornado->GetPulledCells();
    ASSERT_EQ(pulled.size(), 21u);
    Step(2.0f);
    // A chip that goes mid-pull is not moved any more, but still belongs to the report.
    Cell* gone = Match::GetGridCell(6, 5);
    gone->chipType = 0;
    const glm::vec2 left = gone->chipOffset;
    Step(1.95f);
    EXPECT_EQ(gone->chipOffset, left);
    EXPECT_EQ(Matches(), std::vector<std::string>{"s match 0 0"});
    Step(0.06f);
    EXPECT_EQ(Matches(), (std::vector<std::string>{"s match 0 0", "s match 0 21"}));
    Run(0.05f);
    for (Cell* cell : pulled) {
        EXPECT_FALSE(cell->HasChip());
        EXPECT_FALSE(cell->locked);
        EXPECT_EQ(cell->chipOffset, glm::vec2(0.0f, 0.0f));
    }
    // The rings fly off upward and fade; then they and the smog go, and the tornado ends.
    const auto rings = tornado->GetRings();
    const float y19 = rings[19]->GetPosition().y;
    Step(0.5f);
    EXPECT_LT(rings[19]->GetPosition().y, y19);
    EXPECT_LT(rings[19]->GetOpacity(), 1.0f);
    EXPECT_FALSE(p->IsFinished());
    Step(0.55f);
    EXPECT_TRUE(board->GetTopNode()->GetChildren().empty());
    EXPECT_TRUE(tornado->GetRings().empty());
    Step(0.01f);
    EXPECT_FALSE(board->GetPanelWorker().HasActions());
}

}  // namespace

}  // namespace tornado
