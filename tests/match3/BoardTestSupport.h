/*
 * Records what a board does to the objects around it, as counters or as short text lines in a
 * shared log, so that one comparison can check the order of calls across strategies, the match
 * rule and actions. The std::function hooks are empty by default and are tested before each call,
 * so a test fills in just the ones it needs. The fixture owns the log, the board and the layer
 * probes. Its SetUp loads the layers, resets the global counters and makes the cell table before
 * the board; TearDown destroys the board first, then clears the table, then the layers.
 */
#pragma once
// Doubles for the board tests: strategies and a match rule that record what reaches them,
// panel doubles built on the seam's do-nothing defaults, and a fixture with the layers the
// board talks to ("tutorials_layer", "match3_ui", "debug_layer"), a fresh cell table and a
// 40 by 30 board.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/Action.h"
#include "core/LayerTestSupport.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"

namespace boardtest {

using Log = std::vector<std::string>;

// Holds the log by reference, so the log must outlive every recorder, including one a test still
// keeps after the board is gone.
class RecordingStrategy : public Match::IBoardStrategy {
public:
    RecordingStrategy(std::string name, Log& log) : name(std::move(name)), log(log) {}
    ~RecordingStrategy() override {
        if (onDestroy) onDestroy();
    }
    void OnMatch(Match::CMatchBoard&, int kind, glm::ivec2 pos, const Match::CellList& cells) override {
        log.push_back(name + " match " + std::to_string(kind) + " " + std::to_string(cells.size()));
    }
    void Update(Match::CMatchBoard&, const float&) override { log.push_back(name + " update"); }
    void OnBoardValue(Match::CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override {
        // The entry is stored before onValue runs, because the hook gets the board and may send it
        // another value: the nested entry then follows its cause. Value's field order (type, pos,
        // id, value) differs from the parameter order.
        log.push_back(name + " value " + std::to_string(type));
        values.push_back({type, pos, id, value});
        if (onValue) onValue(board, type);
    }

    struct Value {
        int type;
        glm::ivec2 pos;
        int id;
        float value;
    };
    std::string name;
    Log& log;
    std::vector<Value> values;
    std::function<void(Match::CMatchBoard&, int)> onValue;
    std::function<void()> onDestroy;
};

// Decides by the functions it is given; counts the board's calls.
class RuleDouble : public Match::IMatchStrategy {
public:
    ~RuleDouble() override {
        if (onDestroy) onDestroy();
    }
    bool ExplodeGlowingPieces(Match::CMatchBoard&, Match::CellList&) override { return false; }
    void FindMatches(Match::CMatchBoard& board, Match::CellList& matched, bool testOnly) override {
        if (findMatches) findMatches(matched);
    }
    void SettleBoard(Match::CMatchBoard&, Match::CellList& matched) override {
        ++settles;
        // Each call takes one prepared list from the front. With two lists queued, a third call
        // leaves matched as it came in, while settles still reaches 3.
        if (!settleResults.empty()) {
            matched = settleResults.front();
            settleResults.erase(settleResults.begin());
        }
    }
    // A fixed type keeps chips made through the rule predictable.
    int NewGem(Match::CMatchBoard&) override { return 1; }
    bool IsSelectable(Match::CMatchBoard&, Match::Cell* cell) override { return cell && selectable; }
    bool CanSwap(Match::CMatchBoard&, Match::Cell* a, Match::Cell* b) override { return a && b && canSwap; }
    int NewGemAt(Match::CMatchBoard&, int, int) override { return 1; }
    void Update(Match::CMatchBoard&, const float&) override {
        ++updates;
        if (log) log->push_back("rule update");
    }
    void FindPossibleMoves(Match::CMatchBoard&, Match::CellList&, int, int, int, int) override {}
    void SetEnabled(bool) override {}
    void ResetIdleTimer() override {}

    bool selectable = true;
    bool canSwap = true;
    int settles = 0;
    int updates = 0;
    std::vector<Match::CellList> settleResults;
    std::function<void(Match::CellList&)> findMatches;
    std::function<void()> onDestroy;
    // Null means that updates are counted but not logged.
    Log* log = nullptr;
};

class MiniMapDouble : public Core::CControl, public IMiniMap {
public:
    MiniMapDouble() : CControl("MiniMap") {}
    void RedrawMap() override { ++redraws; }
    int redraws = 0;
};

class NotifierDouble : public Core::CControl, public IPowerUpNotifier {
public:
    explicit NotifierDouble(Log& log) : CControl("PowerUpNotifier"), log(log) {}
    void Clear() override { log.push_back("notifier clear"); }
    Log& log;
};

// An action that runs until it is cut short and says when it is finished.
class LoggingAction : public CActionBase {
public:
    // The detail function is evaluated in Finish, not here, so it reports the state at the moment
    // the action is cut short.
    LoggingAction(std::string name, Log& log, std::function<std::string()> detail = {})
        : name(std::move(name)), log(log), detail(std::move(detail)) {}
    void Finish() override { log.push_back(name + " finish" + (detail ? " " + detail() : "")); }
    std::string name;
    Log& log;
    std::function<std::string()> detail;
};

class BoardFixture : public layertest::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        LoadLayers(R"(<Layer name="tutorials_layer" group="match3"/>)"
                   R"(<Layer name="match3_ui" group="match3"/>)"
                   R"(<Layer name="debug_layer" group="match3"/>)");
        tutorials = AddProbe("tutorials_layer");
        uiProbe = AddProbe("match3_ui");
        // These values live outside the fixture, so each test sets them again instead of
        // inheriting what an earlier one left.
        g_Setting().LastGlowingPieceCell = -666;
        Match::RunningCellActionCount = 0;
        Match::CreateGridCells();
        board = std::make_unique<Match::CMatchBoard>();
        board->SetMapSize(40, 30);
    }
    void TearDown() override {
        board.reset();
        Match::ClearGameField();
        Match::RunningCellActionCount = 0;
        LayerFixture::TearDown();
    }

    // Ends the board's level and starts a new one with a fresh table and board.
    void NewBoard() {
        // Without this reset the old board would still exist while the cells are replaced, and
        // would be destroyed only after the new one had been constructed. The log is kept across
        // the change.
        board.reset();
        Match::CreateGridCells();
        board = std::make_unique<Match::CMatchBoard>();
        board->SetMapSize(40, 30);
    }
    // A recording strategy added to the board.
    std::shared_ptr<RecordingStrategy> AddRecorder(const std::string& name) {
        // The returned pointer is an owner too, so onDestroy cannot fire while the test still
        // holds it.
        auto strategy = std::make_shared<RecordingStrategy>(name, log);
        board->AddStrategy(strategy);
        return strategy;
    }
    std::shared_ptr<RuleDouble> SetRule() {
        auto rule = std::make_shared<RuleDouble>();
        board->SetMatchStrategy(rule);
        return rule;
    }
    // The messages the tutorial layer received, "command:text".
    const std::vector<std::string>& TutorialMessages() const { return tutorials->messages; }

    // Declared before the board because members are destroyed in reverse order: a strategy
    // released with the board can still write here.
    Log log;
    std::unique_ptr<Match::CMatchBoard> board;
    std::shared_ptr<layertest::Probe> tutorials;
    std::shared_ptr<layertest::Probe> uiProbe;
};

}  // namespace boardtest
