// The morning star in fixed steps: armed and started by its button, the pointer's pictures
// while it runs, the clicks it takes (the swing and the blow 0.07 s later), what a blow does
// to gems of each kind, a crate and a glowing piece, a cell that stops being a target before
// the blow lands, the right button and the buttons it blocks, and its end handing the pointer
// back to the matching state. Also the power-up mouse state's previews of the tornado and
// the morning star.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/CellActions.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/powerups/MorningStar.h"
#include "match3/board/powerups/PowerUpBoardFixture.h"
#include "match3/board/powerups/PowerUpButtonClick.h"
#include "match3/board/powerups/Tornado.h"
#include "media/Emitter.h"

namespace morningstar {
namespace {

using Match::Cell;
using powerup2test::ResourcesDouble;

std::vector<glm::ivec2> StrikePositions(const std::vector<boardtest::RecordingStrategy::Value>& values) {
    std::vector<glm::ivec2> out;
    for (const auto& v : values) out.push_back(v.pos);
    return out;
}

class MorningStarBlowTest : public powerup2test::PowerUpBoardFixture {
protected:
    void SetUp() override {
        PowerUpBoardFixture::SetUp();
        resources = std::make_shared<ResourcesDouble>();
        Core::GetLayer("match3_ui")->AttachNode(resources);
        for (int y = 0; y <= 10; ++y)
            for (int x = 0; x <= 10; ++x) Gem(x, y, 1 + (x + 2 * y) % 5);
        mace = Core::CreateNode();
        mace->SetName("powerup");
        GetCursorRoot()->attach_node(mace);
        star = std::dynamic_pointer_cast<Match::CMorningStar>(Fire(7, 0, 0));
        ASSERT_NE(star, nullptr);
    }
    std::shared_ptr<ResourcesDouble> resources;
    std::shared_ptr<Core::CNode> mace;
    std::shared_ptr<Match::CMorningStar> star;
};

TEST_F(MorningStarBlowTest, EveryClickSwingsTheMaceAndTheBlowLandsSevenHundredthsLater) {
    UseSounds({"morningstar_hit"});
    Cell* cell = Match::GetGridCell(4, 4);
    cell->tileType = Match::TT_Sand;
    EXPECT_TRUE(star->OnCellHit(cell));
    EXPECT_EQ(Playing("morningstar_hit"), 1);
    EXPECT_EQ(TutorialMessages().back(), "HideHint:");
    // Steps of 5 ms; each link of the swing starts a step after the one before ends.
    const float dt = 0.005f;
    Step(0.025f, dt);
    EXPECT_NEAR(mace->GetRotation(), 10.0f, 1e-3f);  // swung back
    Step(0.04f, dt);
    EXPECT_TRUE(Values(Match::BVT_CellStrike).empty());
    EXPECT_TRUE(cell->HasChip());
    Step(0.015f, dt);
    // The blow: at the bottom of the swing, the cell reported and struck.
    EXPECT_NEAR(mace->GetRotation(), -45.0f, 3.0f);
    EXPECT_EQ(StrikePositions(Values(Match::BVT_CellStrike)), (std::vector<glm::ivec2>{{4, 4}}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "s match 0 1"), 1);
    Step(0.06f);
    EXPECT_FLOAT_EQ(mace->GetRotation(), 0.0f);
    EXPECT_FALSE(cell->HasChip());
    EXPECT_NE(cell->tileType, Match::TT_Sand);
    // The burst on the cell, above the chips.
    const auto& effects = board->GetBoardEffects();
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back()->GetPosition(), glm::vec2(304.0f, 304.0f));
    EXPECT_FLOAT_EQ(effects.back()->GetZOrder(), 2.0f);
}

TEST_F(MorningStarBlowTest, GemsOneToThreeYieldOneUnitOfTheirResourceAndTheOthersNone) {
    const glm::ivec2 cells[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    for (int gem = 1; gem <= 5; ++gem) {
        const glm::ivec2 at = cells[gem - 1];
        Match::GetGridCell(at.x, at.y)->chipType = gem;
        star->OnCellHit(Match::GetGridCell(at.x, at.y));
    }
    Step(0.15f);
    EXPECT_EQ(resources->gains, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(StrikePositions(Values(Match::BVT_CellStrike)),
              std::vector<glm::ivec2>(std::begin(cells), std::end(cells)));
    for (glm::ivec2 at : cells) EXPECT_FALSE(Match::GetGridCell(at.x, at.y)->HasChip());
}

TEST_F(MorningStarBlowTest, ABlowBreaksACrateAndSetsOffAGlowingPieceWithItsBlast) {
    board->SetMatchStrategy(Match::MakeDefaultMatchStrategy());
    Cell* crate = Match::GetGridCell(2, 2);
    crate->cellType = Match::CT_Crate;
    crate->tileType = Match::TT_Crate;
    crate->chipType = 0;
    crate->enabled = false;
    Match::createGlowingPiece(Match::GetGridCell(7, 7), 5);
    Match::RunningCellActionCount = 0;
    star->OnCellHit(crate);
    star->OnCellHit(Match::GetGridCell(7, 7));
    Step(0.15f);
    EXPECT_EQ(crate->cellType, Match::CT_Normal);
    EXPECT_TRUE(crate->enabled);
    EXPECT_EQ(StrikePositions(Values(Match::BVT_CellStrike)), (std::vector<glm::ivec2>{{2, 2}, {7, 7}}));
    // The piece was a gem of kind 2: one unit of wood; the crate yields nothing.
    EXPECT_EQ(resources->gains, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(CountValues(Match::BVT_GlowingPieceExplode), 1);
    for (int x = 6; x <= 8; ++x)
        for (int y = 6; y <= 8; ++y) EXPECT_FALSE(Match::GetGridCell(x, y)->HasChip()) << x << "," << y;
    EXPECT_TRUE(Match::GetGridCell(9, 9)->HasChip());
}

TEST_F(MorningStarBlowTest, ACellThatStopsBeingATargetBeforeTheBlowLandsIsNotStruck) {
    Cell* falling = Match::GetGridCell(3, 3);
    Cell* emptied = Match::GetGridCell(5, 5);
    star->OnCellHit(falling);
    star->OnCellHit(emptied);
    Step(0.03f);
    falling->locked = true;
    emptied->chipType = 0;
    Step(0.1f);
    EXPECT_TRUE(Values(Match::BVT_CellStrike).empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "s match 0 1"), 0);
    EXPECT_TRUE(falling->HasChip());
    // Two quick blows on one cell: the second finds it taken.
    Cell* twice = Match::GetGridCell(6, 6);
    star->OnCellHit(twice);
    Step(0.02f);
    star->OnCellHit(twice);
    Step(0.15f);
    EXPECT_EQ(StrikePositions(Values(Match::BVT_CellStrike)), (std::vector<glm::ivec2>{{6, 6}}));
}

TEST_F(MorningStarBlowTest, WithoutAMaceTheBlowsStillLandOnTime) {
    GetCursorRoot()->RemoveChild(mace);
    auto bare = std::dynamic_pointer_cast<Match::CMorningStar>(Fire(7, 0, 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetMace(), nullptr);
    bare->OnCellHit(Match::GetGridCell(8, 2));
    Step(0.065f, 0.005f);
    EXPECT_TRUE(Values(Match::BVT_CellStrike).empty());
    Step(0.015f, 0.005f);
    EXPECT_EQ(StrikePositions(Values(Match::BVT_CellStrike)), (std::vector<glm::ivec2>{{8, 2}}));
}

class MorningStarTest : public powerup2test::LayerObjectFixture {
protected:
    void SetUp() override {
        LayerObjectFixture::SetUp();
        own = Core::CreateNode();
        own->SetName("CustomCursorNode");
        // The level hangs its glow cursor on the cursor root.
        glow = GetCursorRoot()->GetChild("Cursor glow");
        ASSERT_NE(glow, nullptr);
        GetCursorRoot()->attach_node(own);
        g_Setting().User().GetCustomCursor() = true;
    }
    void TearDown() override {
        g_Setting().User().GetCustomCursor() = false;
        LayerObjectFixture::TearDown();
    }
    std::shared_ptr<Core::CNode> own;
    std::shared_ptr<Core::CNode> glow;
};

TEST_F(MorningStarTest, ItsButtonArmsAndStartsItAndItsEndGivesThePointerBack) {
    ASSERT_TRUE(PowerUpButtonClick(7, true));
    EXPECT_EQ(Kind(), Match::CBoardMouseStateBase::PowerUpKind);
    EXPECT_EQ(b->GetActivePowerUp(), 7);
    ASSERT_EQ(b->GetPanelWorker().GetActionCount(), 1u);
    auto* star = dynamic_cast<Match::CMorningStar*>(b->GetPanelWorker().GetRunningActions().front().get());
    ASSERT_NE(star, nullptr);
    const auto root = GetCursorRoot();
    ASSERT_NE(root->GetChild("powerup"), nullptr);
    EXPECT_EQ(star->GetMace(), root->GetChild("powerup"));
    auto sunburst = std::dynamic_pointer_cast<CEmitter>(root->GetChild("powerup_sunburst"));
    ASSERT_NE(sunburst, nullptr);
    EXPECT_TRUE(sunburst->IsLooped());
    EXPECT_FLOAT_EQ(sunburst->GetZOrder(), -1.0f);
    EXPECT_EQ(sunburst->GetPosition(), glm::vec2(-35.0f, -50.0f));
    EXPECT_FALSE(own->IsVisible());
    EXPECT_FALSE(glow->IsVisible());
    EXPECT_FLOAT_EQ(star->RemainingTime, 11.0f);

    // A click on a gem is the mace's; nothing else is made of it.
    object->MouseMove(Centre(4, 4));
    EXPECT_TRUE(b->GetCell(4, 4)->highlighted);
    object->MouseDown(Centre(4, 4), 1);
    EXPECT_EQ(b->GetPanelWorker().GetActionCount(), 1u);
    StepLevel(0.15f);
    EXPECT_FALSE(b->GetCell(4, 4)->HasChip());
    // The right button keeps it; the bomb, lightning and tornado buttons do nothing.
    object->MouseDown(Centre(5, 5), 3);
    EXPECT_EQ(Kind(), Match::CBoardMouseStateBase::PowerUpKind);
    EXPECT_EQ(b->GetActivePowerUp(), 7);
    for (int type : {1, 3, 6}) EXPECT_FALSE(PowerUpButtonClick(type, true)) << type;
    EXPECT_EQ(b->GetActivePowerUp(), 7);

    StepLevel(10.75f);
    EXPECT_EQ(Kind(), Match::CBoardMouseStateBase::PowerUpKind);
    StepLevel(0.2f);
    EXPECT_FALSE(b->GetPanelWorker().HasActions());
    EXPECT_EQ(Kind(), Match::CBoardMouseStateBase::MatchingKind);
    EXPECT_EQ(b->GetActivePowerUp(), 0);
    EXPECT_EQ(root->GetChild("powerup"), nullptr);
    EXPECT_EQ(root->GetChild("powerup_sunburst"), nullptr);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_TRUE(glow->IsVisible());
}

TEST_F(MorningStarTest, TheLevelsEndMidSwingGivesThePointerBack) {
    ASSERT_TRUE(PowerUpButtonClick(7, true));
    object->MouseMove(Centre(4, 4));
    object->MouseDown(Centre(4, 4), 1);
    StepLevel(0.03f);
    object->ReceiveMessage(Message("uninit_map", ""));
    EXPECT_EQ(object->GetBoard(), nullptr);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup_sunburst"), nullptr);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_EQ(GetCursorRoot()->GetChild("Cursor glow"), nullptr) << "the level's glow leaves with it";
}

TEST_F(MorningStarTest, ThePreviewsAreTheTornadosRoundAreaAndTheMorningStarsOneCell) {
    auto lit = [this] {
        std::vector<glm::ivec2> cells;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (b->GetCell(x, y)->highlighted) cells.push_back({x, y});
        return cells;
    };
    Cell* rune = b->GetCell(2, 2);
    rune->cellType = Match::CT_Rune;
    rune->enabled = false;
    b->SetActivePowerUp(6);
    object->ReceiveMessage(Message("mouse_powerup_activated", "PowerUpTornado"));
    object->MouseMove(Centre(5, 5));
    EXPECT_EQ(lit().size(), 21u);
    EXPECT_FALSE(b->GetCell(3, 3)->highlighted);  // a corner
    // Aimed at a rune stone (the bomb's test): its area leaves the rune out, which is lit
    // only as the target.
    object->MouseMove(Centre(2, 2));
    const Match::CellList area = Match::GetTornadoCells(*b, 2, 2);
    EXPECT_EQ(area.size(), 20u);
    EXPECT_EQ(std::count(area.begin(), area.end(), rune), 0);
    EXPECT_EQ(lit().size(), 21u);
    EXPECT_TRUE(rune->highlighted);

    object->ReceiveMessage(Message("ui_clicked", "PowerUpTornado"));
    b->SetActivePowerUp(7);
    object->ReceiveMessage(Message("mouse_powerup_activated", "PowerUpMorningStar"));
    object->MouseMove(Centre(5, 5));
    EXPECT_EQ(lit(), (std::vector<glm::ivec2>{{5, 5}}));
    object->MouseMove(Centre(2, 2));
    EXPECT_TRUE(lit().empty());
    EXPECT_EQ(dynamic_cast<Match::CBoardMousePowerUpState*>(object->GetMouseState())->GetTarget(), nullptr);
}

}  // namespace

}  // namespace morningstar
