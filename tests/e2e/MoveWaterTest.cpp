// The move-water puzzle in the real game: a new player opens level 0 from the puzzles
// screen, reads the instructions, carries the first pipe with two clicks (under the slot
// light) and drags the others until the water runs; the bars and lamps light, the sound
// plays, the caption shows and the game returns to the puzzles screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/MinigameType.h"
#include "minigames/WinAnim.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "ui/Text.h"

namespace movewater {
namespace {

// Layout points (data/layers/menu.xml and minigames.xml; the host's layer stands at
// (277, 156)).
constexpr glm::ivec2 kAside{1700, 250};
constexpr glm::ivec2 kHost{277, 156};
glm::ivec2 MoveWaterButton(int index) { return {1072 + 160 * index, 810}; }

class MoveWaterPuzzle : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<MiniGameLayerObject> Host() {
    auto layer = Core::GetLayer("minigame_layer");
    return layer ? layer->GetChildAs<MiniGameLayerObject>("minigame") : nullptr;
}
std::shared_ptr<CMoveWaterCore> MoveWater() {
    auto host = Host();
    return host ? std::dynamic_pointer_cast<CMoveWaterCore>(host->GetCore()) : nullptr;
}
// Where a cell's pipe rests on the screen.
glm::ivec2 Cell(const CMoveWaterCore& core, glm::ivec2 cell) {
    return glm::ivec2(core.GetSlot(cell.x, cell.y)->GetPosition()) + kHost;
}
std::vector<int> SidesOf(const CMoveWaterPipe& pipe) {
    std::vector<int> sides;
    for (int e = 0; e < 6; ++e) sides.push_back(pipe.GetSideValue(e));
    return sides;
}

struct Move {
    glm::ivec2 from, to;
};
// The moves that put every movable pipe back where the level file has it, worked out on a
// copy of the board (a move swaps the two cells' pipes).
std::vector<Move> MovesToSolve(const CMoveWaterCore& core) {
    const CMoveWaterData data(0);
    std::vector<std::vector<int>> board(25);
    for (int k = 0; k < 25; ++k)
        if (auto pipe = core.GetSlot(1 + k / 5, 1 + k % 5)->GetPipe()) board[size_t(k)] = SidesOf(*pipe);
    std::vector<Move> moves;
    for (int k = 0; k < 25; ++k) {
        const auto& item = *data.items[size_t(k)];
        const std::vector<int> wanted(item.m, item.m + 6);
        if (item.t != 0 || board[size_t(k)] == wanted) continue;
        for (int j = k + 1; j < 25; ++j) {
            if (data.items[size_t(j)]->t != 0 || board[size_t(j)] != wanted) continue;
            moves.push_back({{1 + j / 5, 1 + j % 5}, {1 + k / 5, 1 + k % 5}});
            std::swap(board[size_t(j)], board[size_t(k)]);
            break;
        }
    }
    return moves;
}

void NewPlayerLetsTheWaterRun() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    game.PressKey(E2E::kPuzzlesKey);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_EQ(game.TopLayer(), "puzzles_layer");
    game.Click(MoveWaterButton(0));
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "minigame_layer");
    const auto core = MoveWater();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetType(), MGT_MoveWater);
    EXPECT_EQ(core->GetLevel(), 0);
    EXPECT_EQ(core->GetShownStreams(), (std::vector<int>{0, 5}));
    ASSERT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Shown);
    EXPECT_EQ(Host()->GetInstructionsText()->GetText().rfind(L"Lead the water through the mill yard.", 0), 0u);
    game.Click(kAside);
    ASSERT_TRUE(game.Run(0.7f));
    ASSERT_EQ(Host()->GetInstructionsState(), MiniGameLayerObject::Hidden);

    std::vector<Move> moves = MovesToSolve(*core);
    // A shuffle that left every pipe in place: carry one off and back (it flies home).
    const bool inPlace = moves.empty();
    if (inPlace) moves.push_back({{2, 3}, {5, 5}});
    const Move first = moves.front();
    const E2E::Frame before = game.ReadFrame();

    // The sounds are read from the log: the real clock may outrun a short sound while a
    // slow machine draws the frames.
    testing::internal::CaptureStdout();
    // The first pipe by two clicks: it follows the pointer in between, the light under it.
    game.Click(Cell(*core, first.from));
    ASSERT_TRUE(core->IsClickCarry());
    const auto carried = core->GetHeldPipe();
    ASSERT_NE(carried, nullptr);
    game.MoveTo(Cell(*core, first.to) + glm::ivec2(10, 5));
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(core->GetHoverCell(), inPlace ? glm::ivec2(-1, -1) : first.to);
    // (Cell drops the slot's fraction of a unit; the pointer lands on whole units.)
    const glm::vec2 carriedTo = carried->GetPosition() + glm::vec2(kHost);
    EXPECT_LE(glm::distance(carriedTo, glm::vec2(Cell(*core, first.to) + glm::ivec2(10, 5))), 1.5f);
    game.Click(Cell(*core, first.to) + glm::ivec2(10, 5));
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_EQ(core->GetHeldPipe(), nullptr);

    // The rest by drags, held past the click time.
    for (size_t i = 1; i < moves.size() && core->GetOutcomeState() == CMiniGameCore::Running; ++i) {
        game.Press(Cell(*core, moves[i].from));
        ASSERT_TRUE(game.Run(0.35f));
        ASSERT_FALSE(core->IsDragPending());
        game.MoveTo((Cell(*core, moves[i].from) + Cell(*core, moves[i].to)) / 2);
        ASSERT_TRUE(game.Step());
        game.MoveTo(Cell(*core, moves[i].to));
        ASSERT_TRUE(game.Step());
        game.Release(Cell(*core, moves[i].to));
        ASSERT_TRUE(game.Step());
        ASSERT_FALSE(core->IsClickCarry());
        ASSERT_TRUE(game.Run(0.3f));
    }

    // Solved: the sound once, every pipe carrying water lit, the bars between them.
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(Host()->IsWon()) << "the water does not run";
    size_t played = 0;
    for (size_t at = log.find("playing sound <move_water_complete>"); at != std::string::npos;
         at = log.find("playing sound <move_water_complete>", at + 1))
        ++played;
    EXPECT_EQ(played, 1u) << log;
    int lit = 0, bars = 0;
    for (const auto& pipe : core->GetPipes()) {
        bool open = false;
        for (int e = 0; e < 6; ++e) {
            open = open || pipe->GetSideValue(e) >= 0;
            bars += pipe->GetSideValue(e) >= 0 && pipe->GetStick(e)->GetOpacity() == 1.0f;
        }
        EXPECT_FLOAT_EQ(pipe->GetNode()->GetOpacity(), open ? 1.0f : 0.0f);
        lit += open;
    }
    EXPECT_EQ(lit, 8);
    EXPECT_EQ(bars, 9) << "seven links and the two outlets";
    // The lamp of the pipe with the outlet glows where it stands.
    glm::ivec2 lamp{0, 0};
    for (int k = 0; k < 25; ++k) {
        const auto& slot = core->GetSlot(1 + k / 5, 1 + k % 5);
        if (slot->GetPipe() && slot->GetPipe()->GetSideValue(0) == 4) lamp = Cell(*core, {1 + k / 5, 1 + k % 5});
    }
    ASSERT_NE(lamp, glm::ivec2(0, 0));
    EXPECT_GT(game.ReadFrame().MeanDifference(before, lamp.x - 10, lamp.y - 10, 20, 20), 20.0) << "no lamp was drawn";
    EXPECT_FLOAT_EQ(Host()->GetWinAnim()->GetCaption()->GetOpacity(), 1.0f);
    ASSERT_TRUE(game.Run(3.2f));
    EXPECT_EQ(game.TopLayer(), "puzzles_layer");
}

}  // namespace

TEST_F(MoveWaterPuzzle, ANewPlayerLetsTheWaterRunByDragsAndClicks) { E2E_RUN_ISOLATED(NewPlayerLetsTheWaterRun); }

}  // namespace movewater
