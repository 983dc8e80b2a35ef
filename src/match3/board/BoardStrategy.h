#pragma once
// The two interfaces through which a level's behaviour reaches the board.
//
// IBoardStrategy: the sixteen strategies a level registers (CMatchBoard::AddStrategy) see
// every match, every frame and every board value, in registration order. Nothing is filtered
// or consumed: a strategy ignores what it does not handle.
//
// IMatchStrategy: the match rule, the one object that decides selection, swaps, matches,
// settling and new gems. The board calls FindMatches, SettleBoard, IsSelectable, CanSwap,
// NewGemAt and Update itself; power-ups, strategies and the camera use the rest.

#include <list>
#include <memory>

#include <glm/vec2.hpp>

class TiledMap;

namespace Core {
class CNode;
}

namespace Match {

class CMatchBoard;
struct Cell;

// Cells of a match or a move; the table owns the cells, lists never do.
using CellList = std::list<Cell*>;

class IBoardStrategy {
public:
    virtual ~IBoardStrategy() = default;

    // kind: RefreshType (0 a power-up strike, 1 a cascade, 2 the swap's first match);
    // pos: the first cell of the last swap, or (0, 0) for a strike.
    virtual void OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) {}
    virtual void Update(CMatchBoard& board, const float& dt) {}
    // Once per level, after the cells are built; BVT_BoardReady follows for everyone.
    virtual void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) {}
    // May report further values from inside; those reach every strategy before this
    // dispatch goes on to the next one.
    virtual void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) {}
    // For the drawing states made in the level's build (CMatchBoard::MakeDrawingStatesAhead):
    // draws once what the strategy shows later in play and the board does not hold yet, in
    // board space into the board's picture (`inPicture`) or on the window; no one sees it.
    virtual void DrawStatesAhead(CMatchBoard& board, bool inPicture) {}
};

// For DrawStatesAhead: draws a node (and its subtree) as play shows it, at rest (opacity 1)
// and while it fades (0.5: colours of less than full alpha make drawing states of their
// own). The node is left at 0.5.
void DrawAtRestAndFading(Core::CNode& node);

class IMatchStrategy {
public:
    virtual ~IMatchStrategy() = default;

    // Extends a strike's cells with the blasts of the glowing pieces among them; true when
    // one went off.
    virtual bool ExplodeGlowingPieces(CMatchBoard& board, CellList& cells) = 0;
    virtual void FindMatches(CMatchBoard& board, CellList& matched, bool testOnly) = 0;
    // Clears, lets fall and refills; the list comes back with this step's new matches.
    virtual void SettleBoard(CMatchBoard& board, CellList& matched) = 0;
    virtual int NewGem(CMatchBoard& board) = 0;
    virtual bool IsSelectable(CMatchBoard& board, Cell* cell) = 0;
    virtual bool CanSwap(CMatchBoard& board, Cell* a, Cell* b) = 0;
    virtual int NewGemAt(CMatchBoard& board, int x, int y) = 0;
    virtual void Update(CMatchBoard& board, const float& dt) = 0;
    // Moves as consecutive pairs of cells inside the rectangle.
    virtual void FindPossibleMoves(CMatchBoard& board, CellList& moves, int x0, int y0, int x1, int y1) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Scripts call it "ResetHintCounter".
    virtual void ResetIdleTimer() = 0;
};

}  // namespace Match
