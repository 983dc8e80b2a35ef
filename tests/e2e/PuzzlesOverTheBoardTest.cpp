// A puzzle opened from the board, played at a player's pace: the pointer rests on the thing
// until its card comes, presses the card's button and goes back to rest there between the
// presses on the puzzle, the game stepped 100 to 200 ms at a time as a slow machine or a
// player's frames come. Every cell of the puzzle is pressed, the ones that lie over the
// card's button among them, and the screen must show each press kept: the card never
// comes back under the puzzle to take a press and start the puzzle over.
//
// One row per kind of puzzle that opens from the board: its level, where the pointer rests
// to open its card, the card's layer and button, and the puzzle's cells on screen. The kinds
// whose pieces a press moves (castle, bridge, move water, raft, light cave) are played to
// their win instead, by their solvers' gestures made at the same pace, each gesture seen on
// screen where the hand was, and the win's caption seen at the end; an obstacle that lies in
// the area behind another is reached by opening that one first.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "e2e/VillageRoad.h"
#include "e2e/solvers/BridgeReplay.h"
#include "e2e/solvers/CastleSolver.h"
#include "e2e/solvers/LightCaveSolver.h"
#include "e2e/solvers/MoveWaterSolver.h"
#include "e2e/solvers/OpenPuzzle.h"
#include "e2e/solvers/RaftSolver.h"
#include "frontend/HelpLayerObject.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/TreasureChest.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/castle/CastleCore.h"
#include "minigames/castle/CastleData.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lightcave/LightPuzzleMirror.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/movewater/MoveWaterPipe.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"
#include "minigames/raftbuilder/WirePoint.h"
#include "ui/ChangeUserButton.h"
#include "ui/Text.h"
#include "ui/TutorialTip.h"

namespace puzzlesoverboard {

constexpr glm::ivec2 kHost{277, 156};
// A player's frames: the pointer's moves and presses come between passes this long.
constexpr std::uint32_t kPress = 100;
constexpr std::uint32_t kRest = 200;

// A player's hand on the puzzle: a press at `from` and a release at `to` (the same point for
// a click; another for a drag), screen points.
struct Gesture {
    glm::ivec2 from;
    glm::ivec2 to;
    // Whether the screen shows it by itself (a piece only picked up may not show while the
    // pointer rests elsewhere), and another point whose piece it moves.
    bool shows = true;
    glm::ivec2 also{-1, -1};
};

struct PuzzleFromBoard {
    const char* name;
    int level;
    // From the level's mode question to play (its entrance, any tutorial in the way).
    std::function<bool(E2E::GameSession&)> enter;
    // Where the pointer rests on the board for the card to come (the view brought round to
    // it when it lies off screen).
    std::function<glm::ivec2(E2E::GameSession&, const Match::CMatchBoard&)> thing;
    const char* cardLayer;
    // The card's button on screen, while the card shows.
    std::function<glm::ivec2()> cardButton;
    // Every cell of the open puzzle on screen, in the order pressed (the kinds whose every
    // cell takes a press that stays on screen).
    std::function<std::vector<glm::ivec2>()> cells;
    // The square around a cell's centre that a press changes on screen (a glyph filled, a
    // piece framed, a plank taken), and its least mean colour change.
    int cellSide;
    double pressedChange;
    // Whether every pressed cell stays drawn pressed (a picked piece gives way to the next).
    bool allStayPressed;
    // The kinds whose pieces a press moves: the gestures that win the puzzle as it stands
    // now, worked out by its solver (all of them, or the next only when the pieces that
    // come are random); each piece pressed on the way.
    std::function<std::vector<Gesture>()> plan = nullptr;
    // Whether the puzzle takes the next gesture now (a block's new planks have grown).
    std::function<bool()> ready = [] { return true; };
    // The obstacle whose area holds this one's, opened first through its own card and puzzle.
    const char* openedBefore = nullptr;
};

glm::ivec2 OnScreen(const Match::CMatchBoard& board, glm::vec2 boardPixel) {
    return glm::ivec2(board.GetZoomedOffset() + board.GetScale() * boardPixel);
}

glm::ivec2 Centre(const Core::BoundsRect& r) {
    return {static_cast<int>((r.minX + r.maxX) / 2.0f), static_cast<int>((r.minY + r.maxY) / 2.0f)};
}

const ObstacleUnlockingData* Obstacle(const std::string& type) {
    for (const auto& [id, record] : Match::GetGameField().obstacles)
        if (record && record->type == type) return record.get();
    return nullptr;
}

// Steps the game until the view has stopped moving (three still passes in a row).
void SettleView(E2E::GameSession& game, const Match::CMatchBoard& board) {
    glm::vec2 last = board.GetZoomedOffset();
    for (int i = 0, still = 0; i < 50 && still < 3; ++i) {
        if (!game.StepWithoutDrawing(kRest)) return;
        const glm::vec2 now = board.GetZoomedOffset();
        still = glm::length(now - last) < 0.5f ? still + 1 : 0;
        last = now;
    }
}

// The obstacle's centre on screen, the view pushed by the arrow keys, a push at a time, until
// it lies well inside the board's open part (clear of the panels along the edges).
glm::ivec2 ObstacleInView(E2E::GameSession& game, const Match::CMatchBoard& board, const std::string& type) {
    const ObstacleUnlockingData* record = Obstacle(type);
    if (!record) return glm::ivec2(-1);
    const glm::vec2 centre(record->centreX * 76 + 38, record->centreY * 76 + 38);
    SettleView(game, board);
    for (int pushes = 0; pushes < 30; ++pushes) {
        const glm::ivec2 p = OnScreen(board, centre);
        const bool inX = p.x > 450 && p.x<1470, inY = p.y> 300 && p.y < 780;
        if (inX && inY) break;
        if (!inX) game.PressKey(p.x <= 450 ? SDLK_LEFT : SDLK_RIGHT);
        if (!inY) game.PressKey(p.y <= 300 ? SDLK_UP : SDLK_DOWN);
        SettleView(game, board);
    }
    // The pointer taken there, and moved on by the cells it missed by as the board sees it.
    const glm::ivec2 cell(record->centreX, record->centreY);
    glm::ivec2 p = OnScreen(board, centre);
    for (int tries = 0; tries < 4; ++tries) {
        game.MoveTo(p);
        if (!game.StepWithoutDrawing(kPress)) break;
        const Match::Cell* under = board.GetCellOnMouse();
        if (!under || under->boardPos == cell) break;
        p += glm::ivec2(glm::vec2(cell - under->boardPos) * 76.0f * board.GetScale());
    }
    return p;
}

glm::ivec2 ObstacleCardButton() {
    auto button = Core::GetLayer("ObstaclePopupLayer")->GetChild("ObstaclePopup")->GetChild("UnlockBtn");
    return Centre(button->GetBounds());
}

glm::ivec2 InPuzzle(glm::vec2 point) { return solvers::PuzzleToScreen(point); }

// The solvers' gestures for the kinds whose pieces move, from the pieces as they lie now.
std::vector<Gesture> CastlePlan() {
    std::vector<Gesture> gestures;
    const auto castle = E2E::PuzzleCore<CCastleCore>();
    if (!castle) return gestures;
    const solvers::CastleSolution solution = solvers::SolveCastle(*castle->GetLevelData());
    // The swap shows once made: both items change places.
    for (const solvers::CastleSwap& swap : solution.swaps) {
        const glm::ivec2 picked = InPuzzle(castle->GetSlot(swap.picked.x, swap.picked.y)->position);
        const glm::ivec2 target = InPuzzle(castle->GetSlot(swap.target.x, swap.target.y)->position);
        gestures.push_back({picked, picked, false});
        gestures.push_back({target, target, true, picked});
    }
    return gestures;
}

std::vector<Gesture> BridgePlan() {
    const auto bridge = E2E::PuzzleCore<CBridgeBuilderCore>();
    if (!bridge) return {};
    const CBridgeRule board = bridge->BoardRule();
    if (board.IsComplete()) return {};
    const std::optional<solvers::BridgeMove> move = solvers::ChooseBridgeMove(board);
    if (!move) return {};
    return {{InPuzzle(bridge->FindSlotByCell(move->anchor.x, move->anchor.y)->GetPosition()),
             InPuzzle(bridge->FindSlotByCell(move->end.x, move->end.y)->GetPosition())}};
}

std::vector<Gesture> MoveWaterPlan() {
    std::vector<Gesture> gestures;
    const auto water = E2E::PuzzleCore<CMoveWaterCore>();
    if (!water) return gestures;
    const CMoveWaterRule board = water->BoardRule();
    const std::optional<CMoveWaterRule> solved = solvers::SolveMoveWaterLayout(board);
    if (!solved) return gestures;
    for (const solvers::WaterMove& move : solvers::WaterMovesTo(board, *solved))
        gestures.push_back({InPuzzle(water->GetSlot(move.from.x, move.from.y)->GetPosition()),
                            InPuzzle(water->GetSlot(move.to.x, move.to.y)->GetPosition())});
    return gestures;
}

std::vector<Gesture> RaftPlan() {
    std::vector<Gesture> gestures;
    const auto raft = E2E::PuzzleCore<CRaftBuilderCore>();
    if (!raft) return gestures;
    const std::optional<std::vector<solvers::RaftMove>> moves = solvers::SolveRaft(raft->GetRule());
    if (!moves) return gestures;
    // The knots where each drag finds them: a knot may be dragged twice.
    std::vector<glm::vec2> at;
    for (const auto& knot : raft->GetKnots()) at.push_back(knot->GetPosition());
    for (const solvers::RaftMove& move : *moves) {
        gestures.push_back({InPuzzle(at[size_t(move.knot)]), InPuzzle(move.to)});
        at[size_t(move.knot)] = move.to;
    }
    return gestures;
}

std::vector<Gesture> LightCavePlan() {
    std::vector<Gesture> gestures;
    const auto cave = E2E::PuzzleCore<CLightCaveCore>();
    if (!cave) return gestures;
    const solvers::LightCaveSolution solution = solvers::SolveLightCave(*cave->GetLevelData());
    const auto& mirrors = cave->GetMirrors();
    if (!solution.solved || mirrors.size() != solution.quarters.size()) return gestures;
    for (size_t m = 0; m < mirrors.size(); ++m) {
        if (solution.quarters[m] < 0) continue;
        const int now = int(std::lround(mirrors[m]->GetAngle() / CLightPuzzleMirror::kQuarterTurn)) % 4;
        const glm::ivec2 at = InPuzzle(mirrors[m]->GetPosition());
        for (int turns = (solution.quarters[m] - now + 4) % 4; turns > 0; --turns) gestures.push_back({at, at});
    }
    return gestures;
}

// The entrance's dialog over the board put away (its button at the bottom right).
bool EnterPastTheStart(E2E::GameSession& game) {
    if (!game.Run(3.0f)) return false;
    game.Click({1700, 900});
    return true;
}

const std::vector<PuzzleFromBoard>& Kinds() {
    static const std::vector<PuzzleFromBoard> kinds = {
        {"glyphs, the gate of level 5", 5,
         [](E2E::GameSession& game) {
             // The entrance ends in the glow-cursor tutorial; a click lets play begin.
             if (!game.RunUntil([&] { return game.TopLayer() == "GlowCursorTutorial"; }, 8.0f, kRest)) return false;
             game.Click({960, 540});
             return true;
         },
         [](E2E::GameSession&, const Match::CMatchBoard& board) {
             const ObstacleUnlockingData* gate = Obstacle("gate");
             return gate ? OnScreen(board, glm::vec2(gate->centreX * 76 + 38, gate->centreY * 76 + 38))
                         : glm::ivec2(-1);
         },
         "ObstaclePopupLayer", ObstacleCardButton,
         [] {
             std::vector<glm::ivec2> cells;
             auto glyphs = E2E::PuzzleCore<CGlyphsCore>();
             if (!glyphs) return cells;
             for (int row = 0; row < glyphs->GetHeight(); ++row)
                 for (int column = 0; column < glyphs->GetWidth(); ++column)
                     cells.push_back(kHost + glm::ivec2(CGlyphsCore::CellCentre(column, row)));
             return cells;
         },
         32, 20.0, true},
        {"lockpicking, the puzzle chest of level 4", 4, EnterPastTheStart,
         [](E2E::GameSession&, const Match::CMatchBoard& board) {
             const auto& chest = *Match::GetGameField().treasureChests.front();
             return OnScreen(board, glm::vec2((chest.x - 1) * 76, chest.y * 76));
         },
         "TreasureChestPopup",
         [] {
             auto layer = Core::GetLayer("TreasureChestPopup");
             return Centre(layer->GetControl("PickBtn")->GetBounds());
         },
         [] {
             // Two pieces pressed one after the other are never neighbours (the cells of one
             // parity, then the other's), so no press makes a pair: each picks its piece.
             std::vector<glm::ivec2> cells;
             auto lock = E2E::PuzzleCore<CLockpickingCore>();
             if (!lock) return cells;
             for (int parity = 0; parity < 2; ++parity)
                 for (int row = 0; row < kLockpickingRows; ++row)
                     for (int column = 0; column < kLockpickingColumns; ++column)
                         if ((row + column) % 2 == parity)
                             cells.push_back(kHost + glm::ivec2(lock->CellCentre(column, row)));
             return cells;
         },
         80, 8.0, false},
        // The kinds whose pieces a press moves: the solver's gestures, each piece pressed.
        {"castle, the tower of level 6", 6, EnterPastTheStart,
         [](E2E::GameSession& game, const Match::CMatchBoard& board) { return ObstacleInView(game, board, "tower"); },
         "ObstaclePopupLayer", ObstacleCardButton, nullptr, 64, 6.0, false, CastlePlan},
        {"bridge, the ravine of level 6", 6, EnterPastTheStart,
         [](E2E::GameSession& game, const Match::CMatchBoard& board) { return ObstacleInView(game, board, "ravine"); },
         "ObstaclePopupLayer", ObstacleCardButton, nullptr, 64, 6.0, false, BridgePlan,
         [] {
             const auto bridge = E2E::PuzzleCore<CBridgeBuilderCore>();
             return bridge && bridge->GetPendingMatchCount() == 0 && !bridge->IsFinished();
         }},
        {"movewater, the watermill of level 6", 6, EnterPastTheStart,
         [](E2E::GameSession& game, const Match::CMatchBoard& board) {
             return ObstacleInView(game, board, "watermill");
         },
         "ObstaclePopupLayer", ObstacleCardButton, nullptr, 64, 6.0, false, MoveWaterPlan, [] { return true; },
         "ravine"},
        {"raft, the river of level 7", 7, EnterPastTheStart,
         [](E2E::GameSession& game, const Match::CMatchBoard& board) { return ObstacleInView(game, board, "river"); },
         "ObstaclePopupLayer", ObstacleCardButton, nullptr, 48, 6.0, false, RaftPlan},
        {"lightcave, the cavern of level 7", 7, EnterPastTheStart,
         [](E2E::GameSession& game, const Match::CMatchBoard& board) { return ObstacleInView(game, board, "cavern"); },
         "ObstaclePopupLayer", ObstacleCardButton, nullptr, 64, 6.0, false, LightCavePlan, [] { return true; },
         "river"},
    };
    return kinds;
}

// A press as a player's hand makes it: onto the point, down, up, with frames between; the
// frame after the release is a long one.
void PressAtPace(E2E::GameSession& game, glm::ivec2 point) {
    game.MoveTo(point);
    ASSERT_TRUE(game.StepWithoutDrawing(kPress));
    game.Press(point);
    ASSERT_TRUE(game.StepWithoutDrawing(kPress));
    game.Release(point);
    ASSERT_TRUE(game.StepWithoutDrawing(kRest));
}

void RestAt(E2E::GameSession& game, glm::ivec2 point, int passes) {
    game.MoveTo(point);
    for (int i = 0; i < passes; ++i) ASSERT_TRUE(game.StepWithoutDrawing(kRest));
}

// With STONEROW_SHOTS set to a folder, the frames the test looks at are kept there.
void Shot(const E2E::Frame& frame, const std::string& name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

double CellChange(const E2E::Frame& now, const E2E::Frame& before, glm::ivec2 cell, int side) {
    return now.MeanDifference(before, cell.x - side / 2, cell.y - side / 2, side, side);
}

// The obstacle opened as a player opens it: its card, its puzzle played by the solver (the
// game stepped 16 ms at a time), the puzzle's win and the obstacle's opening watched out.
void OpenAhead(E2E::GameSession& game, const Match::CMatchBoard& board, const std::string& type) {
    const glm::ivec2 at = ObstacleInView(game, board, type);
    RestAt(game, at, 1);
    ASSERT_TRUE(game.RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f, kRest))
        << type << ": no card came";
    const glm::ivec2 button = ObstacleCardButton();
    RestAt(game, button, 1);
    PressAtPace(game, button);
    ASSERT_TRUE(game.RunUntil([] { return E2E::PuzzleHost() && E2E::PuzzleHost()->GetCore(); }, 3.0f, kRest));
    ASSERT_TRUE(solvers::ClosePuzzleInstructions(game));
    ASSERT_TRUE(solvers::PlayOpenPuzzle(game)) << type << ": its puzzle was not won";
    const ObstacleUnlockingData* record = Obstacle(type);
    ASSERT_TRUE(game.RunUntil(
        [&] {
            return record->opened && !LayersController::HasLayer("minigame_layer") &&
                   board.GetState() == Match::GBS_Normal;
        },
        15.0f, kRest))
        << type << " did not open";
    RestAt(game, {960, 540}, 5);
}

// The kind's level in play, its card opened by the pointer resting on its thing, and its
// puzzle opened by a press on the card's button, whose place is kept in `button`; the first
// instructions are put away by a press there.
void OpenPuzzleFromBoard(E2E::GameSession& game, const PuzzleFromBoard& kind, glm::ivec2& button) {
    g_Setting().GetTestLevelName() = "level=" + std::to_string(kind.level);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.Run(2.0f));
    ASSERT_EQ(game.TopLayer(), "ModeSelector");
    game.Click({960, 620});
    ASSERT_TRUE(kind.enter(game));
    const auto board = E2E::LevelBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 6.0f, kRest));
    if (kind.openedBefore) {
        OpenAhead(game, *board, kind.openedBefore);
        if (::testing::Test::HasFatalFailure()) return;
    }
    const glm::ivec2 thing = kind.thing(game, *board);
    RestAt(game, thing, 1);
    if (!game.RunUntil([&] { return LayersController::HasLayer(kind.cardLayer); }, 3.0f, kRest))
        Shot(game.ReadFrame(), "nocard.png");
    ASSERT_TRUE(LayersController::HasLayer(kind.cardLayer)) << kind.name << ": no card came";
    RestAt(game, thing, 3);
    button = kind.cardButton();
    RestAt(game, button, 1);
    ASSERT_TRUE(LayersController::HasLayer(kind.cardLayer));
    Core::SeedRand(4);  // a lock whose first pair has a move
    PressAtPace(game, button);
    ASSERT_TRUE(game.RunUntil(
        [] { return E2E::PuzzleHost() && E2E::PuzzleHost()->GetInstructionsState() == MiniGameLayerObject::Shown; },
        3.0f, kRest));
    PressAtPace(game, button);
    RestAt(game, button, 4);
    ASSERT_EQ(E2E::PuzzleHost()->GetInstructionsState(), MiniGameLayerObject::Hidden);
}

// The kind's puzzle opened from the board in a game of its own, as the scenarios below begin:
// the game, where the card's button lay, the puzzle as it opened and its first picture (saved
// as "<shot>_fresh.png", `shot` being the kind's name up to its first comma).
struct OpenedPuzzle {
    std::unique_ptr<E2E::GameSession> game;
    glm::ivec2 button{0, 0};
    MiniGameCorePtr core;
    E2E::Frame fresh;
    std::string shot;
};

void OpenPuzzleInAGameOfItsOwn(const PuzzleFromBoard& kind, OpenedPuzzle& opened) {
    opened.game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    OpenPuzzleFromBoard(*opened.game, kind, opened.button);
    if (::testing::Test::HasFatalFailure()) return;
    opened.core = E2E::PuzzleHost()->GetCore();
    ASSERT_NE(opened.core, nullptr);
    opened.shot = std::string(kind.name).substr(0, std::string(kind.name).find(','));
    opened.fresh = opened.game->ReadFrame();
    Shot(opened.fresh, opened.shot + "_fresh.png");
}

void EveryPressOnThePuzzleIsKept(const PuzzleFromBoard& kind) {
    OpenedPuzzle opened;
    OpenPuzzleInAGameOfItsOwn(kind, opened);
    if (::testing::Test::HasFatalFailure()) return;
    const auto& [game, button, core, fresh, shot] = opened;
    const std::vector<glm::ivec2> cells = kind.cells();
    ASSERT_FALSE(cells.empty());
    for (const glm::ivec2& cell : cells) {
        PressAtPace(*game, cell);
        RestAt(*game, button, 2);
        // The press is on screen after the pointer rested where the card's button lay.
        const E2E::Frame now = game->ReadFrame();
        if (CellChange(now, fresh, cell, kind.cellSide) <= kind.pressedChange) Shot(now, shot + "_lost.png");
        ASSERT_GT(CellChange(now, fresh, cell, kind.cellSide), kind.pressedChange)
            << kind.name << ": the press at (" << cell.x << ", " << cell.y << ") is not on screen";
    }
    const E2E::Frame last = game->ReadFrame();
    Shot(last, shot + "_last.png");
    if (kind.allStayPressed) {
        int kept = 0;
        for (const glm::ivec2& cell : cells) kept += CellChange(last, fresh, cell, kind.cellSide) > kind.pressedChange;
        EXPECT_EQ(kept, int(cells.size())) << kind.name << ": the puzzle lost presses made before";
    }
    EXPECT_EQ(game->TopLayer(), "minigame_layer");
    EXPECT_FALSE(LayersController::HasLayer(kind.cardLayer)) << kind.name << ": the card came back under the puzzle";
    EXPECT_EQ(E2E::PuzzleHost()->GetCore(), core) << kind.name << ": the puzzle started over";
    game->Shutdown();
}

// A gesture as a player's hand makes it: onto the piece, down, a drag in three moves when it
// ends elsewhere (held over 0.3 s: a pipe held that long is dragged, not carried), up.
void GestureAtPace(E2E::GameSession& game, const Gesture& gesture) {
    if (gesture.to == gesture.from) {
        PressAtPace(game, gesture.from);
        return;
    }
    game.MoveTo(gesture.from);
    ASSERT_TRUE(game.StepWithoutDrawing(kPress));
    game.Press(gesture.from);
    ASSERT_TRUE(game.StepWithoutDrawing(kPress));
    for (int i = 1; i <= 3; ++i) {
        game.MoveTo(gesture.from + (gesture.to - gesture.from) * i / 3);
        ASSERT_TRUE(game.StepWithoutDrawing(kPress));
    }
    game.Release(gesture.to);
    ASSERT_TRUE(game.StepWithoutDrawing(kRest));
}

// The caption that grows over the host at a win.
constexpr int kCaption[] = {800, 470, 350, 120};

// Every gesture of the solver's way to the win is made with the pointer resting where the
// card's button lay before and after it, and each shows on screen where the hand was; after
// the last the puzzle is won and says so on screen.
void EveryGestureIsKeptToTheWin(const PuzzleFromBoard& kind) {
    OpenedPuzzle opened;
    OpenPuzzleInAGameOfItsOwn(kind, opened);
    if (::testing::Test::HasFatalFailure()) return;
    const auto& [game, button, core, fresh, shot] = opened;
    int made = 0;
    while (made < 120 && !solvers::PuzzleWon(*core)) {
        ASSERT_TRUE(game->RunUntil(kind.ready, 5.0f, kRest))
            << kind.name << ": the puzzle never took the pointer again";
        if (solvers::PuzzleWon(*core)) break;
        // None left: the puzzle is done and its win comes (or the check below tells it does not).
        const std::vector<Gesture> gestures = kind.plan();
        if (gestures.empty()) break;
        for (const Gesture& gesture : gestures) {
            if (solvers::PuzzleWon(*core)) break;
            const E2E::Frame before = game->ReadFrame();
            GestureAtPace(*game, gesture);
            RestAt(*game, button, 2);
            ++made;
            // The piece the hand moved shows it, where it was taken or where it went.
            const E2E::Frame now = game->ReadFrame();
            double change = std::max(CellChange(now, before, gesture.from, kind.cellSide),
                                     CellChange(now, before, gesture.to, kind.cellSide));
            if (gesture.also.x >= 0) change = std::max(change, CellChange(now, before, gesture.also, kind.cellSide));
            if (gesture.shows && change <= kind.pressedChange) Shot(now, shot + "_lost.png");
            if (gesture.shows) {
                ASSERT_GT(change, kind.pressedChange)
                    << kind.name << ": gesture " << made << " from (" << gesture.from.x << ", " << gesture.from.y
                    << ") is not on screen";
            }
            ASSERT_EQ(E2E::PuzzleHost()->GetCore(), core) << kind.name << ": the puzzle started over";
            ASSERT_FALSE(LayersController::HasLayer(kind.cardLayer))
                << kind.name << ": the card came back under the puzzle";
        }
    }
    ASSERT_TRUE(game->RunUntil([] { return solvers::HostWon(); }, 4.0f, kRest))
        << kind.name << ": not won after " << made;
    ASSERT_TRUE(game->StepWithoutDrawing(kRest));
    const E2E::Frame won = game->ReadFrame();
    Shot(won, shot + "_won.png");
    EXPECT_GT(won.MeanDifference(fresh, kCaption[0], kCaption[1], kCaption[2], kCaption[3]), 8.0)
        << kind.name << ": no win caption on screen";
    EXPECT_EQ(E2E::PuzzleHost()->GetCore(), core) << kind.name << ": the puzzle started over";
    EXPECT_FALSE(LayersController::HasLayer(kind.cardLayer)) << kind.name << ": the card came back under the puzzle";
    game->Shutdown();
}

// Alt+F4 over the gate's puzzle asks "Leave Stonerow?"; the puzzle's Skip behind the
// question, pressed, does nothing: no price is asked, no gold goes.
void TheQuitQuestionLeavesNothingWorkingBehindIt() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    glm::ivec2 button;
    OpenPuzzleFromBoard(*game, Kinds()[0], button);
    if (::testing::Test::HasFatalFailure()) return;
    g_Setting().User().ConfirmQuitGame = true;
    const int gold = g_Setting().GetResourceCount(KX::RT_Gold);
    const E2E::Frame puzzle = game->ReadFrame();
    game->PressKey(SDLK_F4, KMOD_LALT);
    RestAt(*game, button, 3);
    ASSERT_EQ(game->TopLayer(), "confirmexit_layer");
    const E2E::Frame asked = game->ReadFrame();
    EXPECT_GT(asked.MeanDifference(puzzle, 700, 350, 520, 300), 20.0) << "the question is not on screen";
    // The host's Skip, at the bottom of its frame (data/layers/minigames.xml).
    const glm::ivec2 skip{277 + 700 + 120, 156 + 745 + 30};
    RestAt(*game, skip, 1);
    PressAtPace(*game, skip);
    RestAt(*game, skip, 3);
    EXPECT_EQ(game->TopLayer(), "confirmexit_layer");
    EXPECT_FALSE(LayersController::HasLayer("confirm_layer"))
        << "the puzzle's Skip asked its price behind the question";
    EXPECT_LT(game->ReadFrame().MeanDifference(asked, 0, 0, 1920, 1080), 2.0) << "the screen changed";
    EXPECT_EQ(g_Setting().GetResourceCount(KX::RT_Gold), gold);
    game->Shutdown();
}

TEST(QuitQuestion, NothingBehindItWorksOverAPuzzleOpenedFromTheBoard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    E2E_RUN_ISOLATED(TheQuitQuestionLeavesNothingWorkingBehindIt);
}

// A level entered as the test level, through its mode question and its entrance, in play.
std::shared_ptr<Match::CMatchBoard> EnterTestLevel(E2E::GameSession& game, int level) {
    g_Setting().GetTestLevelName() = "level=" + std::to_string(level);
    if (!game.Start() || !game.Run(2.0f) || game.TopLayer() != "ModeSelector") return nullptr;
    game.Click({960, 620});
    game.Run(3.0f);
    game.Click({1700, 900});
    auto board = E2E::LevelBoard();
    if (!board || !game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 5.0f, kRest)) return nullptr;
    return board;
}

// Level 3's rock pile asks 30 wood: its card is titled as a title, and its "Build" pressed
// with 10 wood in hand says on the card what is missing, leaving the wood and the pile.
void TheCardNamesWhatIsMissing() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = EnterTestLevel(*game, 3);
    ASSERT_NE(board, nullptr);
    const ObstacleUnlockingData* pile = nullptr;
    for (const auto& [id, record] : Match::GetGameField().obstacles)
        if (record && record->type == "rockpile") pile = record.get();
    ASSERT_NE(pile, nullptr);
    ASSERT_EQ(pile->required, "Resource");
    g_Setting().AddResource(KX::RT_Wood, 10 - g_Setting().GetResourceCount(KX::RT_Wood));

    RestAt(*game, OnScreen(*board, glm::vec2(pile->centreX * 76 + 38, pile->centreY * 76 + 38)), 1);
    ASSERT_TRUE(game->RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f, kRest));
    auto card = Core::GetLayer("ObstaclePopupLayer")->GetChild("ObstaclePopup");
    auto title = std::dynamic_pointer_cast<Core::CText>(card->GetChild("CaptionLabel"));
    auto needs = std::dynamic_pointer_cast<Core::CText>(card->GetChild("RequiresCaption"));
    ASSERT_TRUE(title && needs);
    EXPECT_EQ(title->GetText(), L"Pile of rocks");
    const glm::ivec2 button = Centre(card->GetChild("UnlockBtn")->GetBounds());
    RestAt(*game, button, 2);
    const E2E::Frame before = game->ReadFrame();
    PressAtPace(*game, button);
    RestAt(*game, button, 1);
    const E2E::Frame after = game->ReadFrame();
    Shot(after, "card_missing.png");
    EXPECT_TRUE(LayersController::HasLayer("ObstaclePopupLayer"));
    EXPECT_EQ(needs->GetText(), L"Missing: 20 wood");
    const Core::BoundsRect said = needs->GetBounds();
    EXPECT_GT(after.MeanDifference(before, int(said.minX), int(said.minY), int(said.Width()), int(said.Height())), 8.0)
        << "the card looks as it did before the press";
    EXPECT_EQ(g_Setting().GetResourceCount(KX::RT_Wood), 10);
    EXPECT_FALSE(pile->unlocking || pile->opened);
    game->Shutdown();
}

TEST(ObstacleCard, ItsTitleIsATitleAndItsButtonSaysWhatIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    E2E_RUN_ISOLATED(TheCardNamesWhatIsMissing);
}

// Every gem of the field becomes 1 + (x + 2 y) mod 3, which leaves no move.
void LayOutNoMove(Match::CMatchBoard& board) {
    const glm::ivec2 size = board.GetMapSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            Match::Cell* cell = board.GetCell(x, y);
            if (!cell || cell->cellType != Match::CT_Normal || !cell->enabled || !cell->HasChip()) continue;
            cell->chipType = 1 + (x + 2 * y) % 3;
            cell->chipAttributes.clear();
            cell->chipEffect.reset();
        }
}

// Level 3's rock pile and a field without a move. "No more moves" holds the board's pointer
// while its caption shows and the gems are dealt anew; a card over the board in that while
// could be put away neither by leaving it nor by a press beside it. So the two never share
// the board: the caption waits while the card shows, and a card that comes due while the
// caption holds the board is dropped.
void NoMoreMovesAndACardNeverShareTheBoard() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = EnterTestLevel(*game, 3);
    ASSERT_NE(board, nullptr);
    const ObstacleUnlockingData* pile = Obstacle("rockpile");
    ASSERT_NE(pile, nullptr);
    const glm::ivec2 onPile = OnScreen(*board, glm::vec2(pile->centreX * 76 + 38, pile->centreY * 76 + 38));
    auto caption = [&] { return board->GetEffectsNode()->GetChild("NoMoreMove") != nullptr; };

    // The card first: the pointer rests on it, over a field without a move, past the seven
    // idle seconds after which the rule looks for moves.
    RestAt(*game, onPile, 1);
    ASSERT_TRUE(game->RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f, kRest));
    const glm::ivec2 button = ObstacleCardButton();
    const Core::BoundsRect card = Core::GetLayer("ObstaclePopupLayer")->GetChild("ObstaclePopup")->GetBounds();
    const glm::ivec2 beside{(card.minX + card.maxX) / 2.0f > 960.0f ? 400 : 1500, 540};
    RestAt(*game, button, 1);
    LayOutNoMove(*board);
    board->GetMatchStrategy()->ResetIdleTimer();
    // Nothing lines up, and no swap would.
    Match::CellList matches, moves;
    board->GetMatchStrategy()->FindMatches(*board, matches, true);
    board->GetMatchStrategy()->FindPossibleMoves(*board, moves, 0, 0, board->GetMapSize().x - 1,
                                                 board->GetMapSize().y - 1);
    ASSERT_TRUE(matches.empty() && moves.empty()) << matches.size() << " matched, " << moves.size() << " moves";
    bool underTheCard = false;
    for (int pass = 0; pass < 50; ++pass) {
        ASSERT_TRUE(game->StepWithoutDrawing(kRest));
        underTheCard = underTheCard || caption() || board->GetPause() == Match::BPT_Input;
    }
    EXPECT_FALSE(underTheCard) << "\"No more moves\" came under the card and held the board's pointer";
    // Leaving the card puts it away, on screen; then the field's want of moves is told.
    const E2E::Frame withCard = game->ReadFrame();
    RestAt(*game, beside, 2);
    EXPECT_FALSE(LayersController::HasLayer("ObstaclePopupLayer")) << "the card stays after the pointer left it";
    EXPECT_GT(game->ReadFrame().MeanDifference(withCard, int(card.minX), int(card.minY), int(card.Width()),
                                               int(card.Height())),
              10.0)
        << "the card is still on screen";
    ASSERT_TRUE(game->RunUntil(caption, 12.0f, kRest)) << "no \"No more moves\" after the card went";
    ASSERT_TRUE(game->RunUntil([&] { return board->GetPause() != Match::BPT_Input; }, 4.0f, kRest));

    // The caption first. The pointer goes back and forth between the pile's two inner cells
    // faster than a card comes due, until the rule tells "No more moves": from then on the
    // board takes no move of the pointer, and the card last asked for comes due under the
    // caption.
    ASSERT_TRUE(game->RunUntil(
        [&] { return board->GetPause() != Match::BPT_Input && Match::RunningCellActionCount == 0; }, 4.0f, kRest));
    LayOutNoMove(*board);
    std::vector<glm::ivec2> inner;
    for (const Match::Cell* cell : pile->cells) {
        int around = 0;
        for (const Match::Cell* other : pile->cells)
            around += std::abs(other->boardPos.x - cell->boardPos.x) <= 1 &&
                      std::abs(other->boardPos.y - cell->boardPos.y) <= 1;
        if (around == 9) inner.push_back(OnScreen(*board, glm::vec2(cell->boardPos * 76 + 38)));
    }
    ASSERT_EQ(inner.size(), 2u);
    for (int steps = 0; steps < 150 && !caption(); ++steps) {
        game->MoveTo(inner[size_t(steps % 2)]);
        ASSERT_TRUE(game->StepWithoutDrawing(kPress));
        EXPECT_FALSE(LayersController::HasLayer("ObstaclePopupLayer")) << "a card came while the pointer moved on";
    }
    ASSERT_TRUE(caption()) << "no \"No more moves\" over a field without a move";
    bool cardWithCaption = false;
    for (int ms = 0; ms < 1500; ms += 50) {
        ASSERT_TRUE(game->StepWithoutDrawing(50));
        cardWithCaption = cardWithCaption || (caption() && LayersController::HasLayer("ObstaclePopupLayer"));
    }
    EXPECT_FALSE(cardWithCaption) << "the card came over \"No more moves\"";
    ASSERT_TRUE(game->RunUntil([&] { return board->GetPause() != Match::BPT_Input; }, 4.0f, kRest));
    // Dropped, not lost: rested on again, the pile gives its card.
    RestAt(*game, beside, 2);
    const E2E::Frame without = game->ReadFrame();
    RestAt(*game, onPile, 1);
    ASSERT_TRUE(game->RunUntil([] { return LayersController::HasLayer("ObstaclePopupLayer"); }, 3.0f, kRest));
    RestAt(*game, onPile, 2);
    EXPECT_GT(game->ReadFrame().MeanDifference(without, int(card.minX), int(card.minY), int(card.Width()),
                                               int(card.Height())),
              10.0)
        << "no card on screen";
    game->Shutdown();
}

TEST(ObstacleCard, NoMoreMovesAndTheCardNeverShareTheBoard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    E2E_RUN_ISOLATED(NoMoreMovesAndACardNeverShareTheBoard);
}

// Level 4's jump-map hint comes as the player pushes the view (the arrow keys) towards the
// map's far corner; its bubble's "?" disc, pressed by hand, opens the help at the page of the
// jump meter over the board, and closing the help gives the board back.
void TheHintsHelpDiscOpensItsPage() {
    // The shipped level 4: the hint's spot is the top row of the cavern under its fields.
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    const auto board = EnterTestLevel(*game, 4);
    ASSERT_NE(board, nullptr);
    // The player is on map level 4 and has met the other hints already.
    g_Setting().User().GetCurrentLevel() = 4;
    for (const char* seen : {"Tutorial_17", "Tutorial_11", "Tutorial_5", "Tutorial_32", "Tutorial_24"})
        g_Setting().SetTutorialShowed(seen);
    auto tip = Core::GetLayer("tutorials_layer")->GetChildAs<Core::CTutorialTip>("boardTip");
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(game->RunUntil(
        [&] {
            if (tip->IsShowed() && tip->GetId() == "Tutorial_23") return true;
            game->PressKey(SDLK_RIGHT);
            game->PressKey(SDLK_DOWN);
            return false;
        },
        30.0f, kRest))
        << "the jump map's hint never came";
    RestAt(*game, {1300, 300}, 4);
    auto disc = tip->GetPanel()->GetChildAs<Core::CHelpButton>("MoreInfoBtn");
    ASSERT_NE(disc, nullptr);
    ASSERT_TRUE(disc->IsVisible());
    // The disc itself (its bubble, wider, shows only while the pointer is over it).
    const glm::ivec2 onDisc = Centre(disc->GetBackImage()->GetBounds());
    const E2E::Frame before = game->ReadFrame();
    RestAt(*game, onDisc, 2);
    Shot(game->ReadFrame(), "hint_disc.png");
    PressAtPace(*game, onDisc);
    ASSERT_TRUE(game->RunUntil([] { return E2E::GroupSettled("help_group"); }, 2.0f, kRest)) << "the help did not open";
    RestAt(*game, onDisc, 2);
    auto help = Core::GetLayer("help_layer")->GetChildAs<HelpLayerObject>("help_object");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetCurrentPage(), 2);
    EXPECT_FALSE(Core::GetLayer("match3_layer")->GetEnable()) << "the board plays on under the help";
    // The book stands over the board (from its corner at (410, 150)), its page's title
    // written in it.
    const E2E::Frame book = game->ReadFrame();
    Shot(book, "hint_help.png");
    EXPECT_GT(book.MeanDifference(before, 410, 150, 1100, 700), 20.0) << "no help on screen";
    ASSERT_NE(help->GetPage(2), nullptr);
    auto caption = std::dynamic_pointer_cast<Core::CText>(help->GetPage(2)->GetChild("caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(help->GetPage(2)->IsVisible());
    EXPECT_EQ(caption->GetText(), L"The jump meter");
    // A press beside the book closes it: the board again.
    PressAtPace(*game, {100, 100});
    ASSERT_TRUE(game->RunUntil([] { return !LayersController::HasLayer("help_layer"); }, 2.0f, kRest));
    ASSERT_TRUE(game->RunUntil([] { return Core::GetLayer("match3_layer")->GetEnable(); }, 1.0f, kRest));
    game->Shutdown();
}

TEST(HintHelp, TheJumpMapHintsDiscOpensTheHelpAtTheJumpMeter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    E2E_RUN_ISOLATED(TheHintsHelpDiscOpensItsPage);
}

bool Overlap(const Core::BoundsRect& a, const Core::BoundsRect& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// A hand that misses "Play" by a button's height does not quit.
void APressBesidePlayNeverQuits() {
    auto game = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    ASSERT_TRUE(game->Start());
    ASSERT_TRUE(game->ToMainMenu());
    auto title = Core::GetLayer("mainmenu_layer");
    const glm::ivec2 play = Centre(title->GetControl("btn_play")->GetBounds());
    const float height = title->GetControl("btn_play")->GetBounds().Height();
    // Below, then above (where "Options" stands and opens).
    for (const int side : {1, -1}) {
        game->Click(play + glm::ivec2(0, side * static_cast<int>(height * 1.2f)));
        ASSERT_TRUE(game->Run(0.5f)) << "a press beside Play quit the game";
        EXPECT_NE(game->TopLayer(), "confirmexit_layer") << "a press beside Play asks to quit";
        if (side > 0) {
            ASSERT_EQ(game->TopLayer(), "mainmenu_layer");
        }
    }
    ASSERT_TRUE(game->RunUntil([] { return E2E::GroupSettled("options_group"); }, 3.0f));
    game->Shutdown();
}

// The first visit's dialog over the village.
void TheDialogsSkipCoversNoCounter() {
    auto again = std::make_unique<E2E::GameSession>(STONEROW_GAME_DIR);
    ASSERT_TRUE(again->Start());
    ASSERT_TRUE(again->ToMainMenu());
    again->Click(E2E::kTitlePlayButton);
    ASSERT_TRUE(again->RunUntil([] { return E2E::GroupSettled("cut_group"); }, 5.0f));
    again->PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(again->RunUntil([] { return LayersController::HasLayer("dialogs_layer"); }, 5.0f));
    ASSERT_TRUE(again->Run(1.0f));
    auto skip = Core::GetLayer("dialogs_layer")->GetControl("SkipBtn");
    ASSERT_TRUE(skip && skip->IsVisible());
    const Core::BoundsRect skipBounds = skip->GetBounds();
    const E2E::Frame shot = again->ReadFrame();
    Shot(shot, "dialog_skip.png");
    for (const char* layer : {"village_ui", "match3_ui"}) {
        auto panel = Core::GetLayer(layer)->GetControl("Resources");
        ASSERT_NE(panel, nullptr) << layer;
        int counters = 0;
        for (const auto& child : panel->GetChildren()) {
            if (!child->IsVisible() || child->GetName() == "Back") continue;
            ++counters;
            EXPECT_FALSE(Overlap(skipBounds, child->GetBounds())) << layer << ": Skip covers " << child->GetName();
        }
        EXPECT_GE(counters, 6) << layer;
    }
    again->Shutdown();
}

TEST(ButtonsApart, APressBesidePlayNeverQuits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    E2E_RUN_ISOLATED(APressBesidePlayNeverQuits);
}

// The dialog's "Skip" covers none of the counters of the village beneath it (nor the board's).
TEST(ButtonsApart, TheDialogsSkipCoversNoCounter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    E2E_RUN_ISOLATED(TheDialogsSkipCoversNoCounter);
}

class PuzzlesOverTheBoard : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(PuzzlesOverTheBoard, EveryPressOnThePuzzleIsKeptWithThePointerRestingWhereTheCardWas) {
    const PuzzleFromBoard& kind = Kinds()[GetParam()];
    if (kind.plan)
        E2E_RUN_ISOLATED([&] { EveryGestureIsKeptToTheWin(kind); });
    else
        E2E_RUN_ISOLATED([&] { EveryPressOnThePuzzleIsKept(kind); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, PuzzlesOverTheBoard, ::testing::Range(0, int(Kinds().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const std::string name = Kinds()[info.param].name;
                             return name.substr(0, name.find(','));
                         });

}  // namespace puzzlesoverboard
