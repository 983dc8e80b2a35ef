#pragma once
// Match::CDefaultMatchStrategy: the board's match rule. It decides which cells may be
// selected and swapped, which cells form a match (runs of three in the view window), how
// glowing pieces blast and how a move's line of five or more becomes one, which gem a new
// cell gets, and how the board settles after every change.
//
// The match layer makes one per level (MakeDefaultMatchStrategy) and hands it to the board.
// The board calls SettleBoard from its refresh step, every frame while a refresh is pending or
// chips are moving; the settle step starts cell actions on the board and writes chip types
// directly only where nobody sees it (a falling source, cells refilled out of view).
//
// Messages to "tutorials_layer" are skipped when that layer is absent.

#include <memory>
#include <unordered_set>

#include "match3/board/BoardStrategy.h"

namespace Match {

class CMatchBoard;
struct Cell;

class CDefaultMatchStrategy : public IMatchStrategy {
public:
    // Reads once whether the current profile has seen "Tutorial_2".
    CDefaultMatchStrategy();

    // The list's glowing pieces go off, walked from the first cell to the end including the
    // cells blasts append: a piece reached by another's blast goes off in the chain and once
    // more when the walk reaches it.
    bool ExplodeGlowingPieces(CMatchBoard& board, CellList& cells) override;
    // Triples in the view window, rows then columns, each cell once. Unless testOnly, the
    // glowing pieces among them blast (once each) and a move's glowing group is formed.
    void FindMatches(CMatchBoard& board, CellList& matched, bool testOnly) override;
    // The clear pass, the refill out of view, the fall pass, the refill again, the spawn pass;
    // the list comes back with the cells to report as this step's match.
    void SettleBoard(CMatchBoard& board, CellList& matched) override;
    int NewGem(CMatchBoard& board) override;
    bool IsSelectable(CMatchBoard& board, Cell* cell) override;
    bool CanSwap(CMatchBoard& board, Cell* a, Cell* b) override;
    // 1..5, re-drawn up to 10 times against the left neighbour (from column 2) and the upper
    // one (from row 2); -1 in x or y draws without looking.
    int NewGemAt(CMatchBoard& board, int x, int y) override;
    // The idle time (0 while chips move; held while the board is paused, the rule is off or
    // a card (an obstacle's, a chest's) stands over the board): past 3.5 s without a move list, or past 7 s, the moves
    // in the view less one cell on each side are listed; one move or none reports BVT_NoMoreMoves (and pauses input in
    // normal play); the first time, "Tutorial_2" is pointed at a move; past 7 s a hint.
    void Update(CMatchBoard& board, const float& dt) override;
    // Every swap that completes a line, as pairs (rows first, then columns; a move may be
    // listed twice).
    void FindPossibleMoves(CMatchBoard& board, CellList& moves, int x0, int y0, int x1, int y1) override;
    // Points the tutorial layer at the listed move whose midpoint lies nearest the view's
    // centre ("SetXtut2A".."SetYtut2B", then "TryShowHint").
    void TryShowHint(CMatchBoard& board);
    void SetEnabled(bool enabled) override { m_Enabled = enabled; }
    // Only once the rule has pointed "Tutorial_2" at a move.
    void ResetIdleTimer() override;

    // Enabled, has a chip and is not locked; a chip over an empty open cell (it is about to
    // fall) only when its tile is above type 0 and holds CA_DontMove.
    bool IsMatchable(const CMatchBoard& board, const Cell* cell) const;
    // The gem for a cell filled out of view: up to 20 re-draws against all four neighbours.
    int RefillGemAt(const CMatchBoard& board, int x, int y) const;

    bool IsEnabled() const { return m_Enabled; }
    float GetIdleTime() const { return m_IdleTime; }
    const CellList& GetPossibleMoves() const { return m_PossibleMoves; }
    // Chips put out of view without animation since the rule was made.
    long GetRefilledCount() const { return m_Refilled; }

private:
    using KeySet = std::unordered_set<int>;

    // Blasts the piece's square into the list (chains depth first) and reports the blast;
    // false when the cell is no glowing piece.
    bool Explode(CMatchBoard& board, Cell* piece, CellList& list, KeySet& keys);
    void FormGlowingGroups(CMatchBoard& board, CellList& list);
    // Makes the group a glowing piece when it may; true when it did.
    bool TryGlowingGroup(CMatchBoard& board, const CellList& group, CellList& list);
    void ClearPass(CMatchBoard& board, CellList& list);
    void RefillOutOfView(CMatchBoard& board);
    void FallPass(CMatchBoard& board);
    void SpawnPass(CMatchBoard& board);
    void PointTutorial2();

    bool m_Enabled = true;
    CellList m_PossibleMoves;
    float m_IdleTime = 2.5f;
    bool m_Tutorial2Shown = false;
    long m_Refilled = 0;
};

std::shared_ptr<CDefaultMatchStrategy> MakeDefaultMatchStrategy();

}  // namespace Match
