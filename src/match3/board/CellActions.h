#pragma once
// The timed actions that show on screen what the match rule, the power-ups and the
// strategies decide about chips: a ground layer breaks, a chip is taken off (with a vanishing
// copy), the chips of a glowing group fly together into one glowing piece, a chip falls or
// slides to a lower cell and squashes on landing, a new chip drops in from above, and a wave
// of bumps runs over the board.
//
// Callers make them with the Make functions below and start them on the board with
// CMatchBoard::AddParallelAction, which calls Start at once; the board's worker then steps
// them each frame and calls Finish once they are done (or when the board is torn down).
// They write only a cell's chip offset, scale, alpha and rotation (then updateChipTransform)
// and lock the cells whose chips travel; every lock is undone in Finish.
//
// The get-cell, fall, squeeze and new-cell actions count in Match::RunningCellActionCount
// (+1 in Start, -1 in Finish): while any is in flight the board keeps settling.
//
// Actions hold plain pointers to cells and the board: the board finishes every action
// (TearDown) before it empties the cell table. A Finish that runs during the teardown only
// puts its cells back; it starts nothing new and reports nothing.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Core {
class CNode;
}

namespace Match {

class CMatchBoard;
struct Cell;

// Destroys the cell's ground layer (tile types 2 and above): its sound (throttled) and
// burst of dust at Start, the tile gone at the first update, BVT_TileGet at Finish with the
// tile type now and the removed one (0 when there was none). A crate cell becomes a normal,
// enabled cell.
class CGetTileAction : public CActionBase {
public:
    CGetTileAction(CMatchBoard& board, Cell* cell);
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

private:
    CMatchBoard* m_Board;
    float m_Elapsed = 0.0f;
    float m_Duration = 0.2f;
    float m_RemovedTileType = 0.0f;
    Cell* m_Cell;
};

// Takes the chips off its cells: BVT_ChipGet for each chip at Start (and a vanishing copy
// when asked), the cells emptied and unlocked at Finish (0.01 s later), then a refresh.
class CGetCellAction : public CActionBase {
public:
    CGetCellAction(CMatchBoard& board, const CellList& cells, bool withEffect);
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

    // Off: the Finish asks the board for no refresh (the caller settles itself).
    void SetRefreshOnFinish(bool refresh) { m_RefreshOnFinish = refresh; }

private:
    float m_Elapsed = 0.0f;
    float m_Duration = 0.01f;
    CellList m_Cells;
    bool m_RefreshOnFinish = true;
    CMatchBoard* m_Board;
    bool m_WithEffect;
};

// A copy of the taken chip on the board's top node that grows to 1.2 and fades out in 0.3 s.
class CGetCellEffectAction : public CActionBase {
public:
    CGetCellEffectAction(CMatchBoard& board, Cell* cell);
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

    const std::shared_ptr<Core::CNode>& GetNode() const { return m_Node; }

private:
    float m_Elapsed = 0.0f;
    float m_Duration = 0.3f;
    Cell* m_Cell;
    std::shared_ptr<Core::CNode> m_Node;
    CMatchBoard* m_Board;
    float m_StartOpacity = 1.0f;
};

// The chips of a glowing group fly (0.8 s, along the fly paths "ChipGlowingMove1".."3") to
// the cell of the last swap that holds their colour, which becomes a glowing piece of the
// group's size. The group is reported as the move's match (kind 2) at Start.
class CFlyCellToCenterAction : public CActionBase {
public:
    CFlyCellToCenterAction(CMatchBoard& board, const CellList& cells);
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

    Cell* GetTarget() const { return m_Target; }
    const std::vector<std::shared_ptr<Core::CNode>>& GetFlyingNodes() const { return m_Nodes; }

private:
    float m_Elapsed = 0.0f;
    float m_Duration = 0.8f;
    CellList m_Cells;
    CMatchBoard* m_Board;
    Cell* m_Target = nullptr;
    std::vector<std::shared_ptr<Core::CNode>> m_Nodes;
};

// A chip falls or slides from one cell to another: its data moves at Start and it is drawn
// from where it was, reaching its cell in 0.3 s whatever the distance; it squashes on
// landing unless the fall was stopped.
class CFallCellAction : public CActionBase {
public:
    CFallCellAction(CMatchBoard& board, Cell* from, Cell* to);
    void Start() override;
    void Finish() override;
    // Ends the fall where it is, without the landing squash.
    void Stop() override;
    void Update(const float& dt) override;

private:
    float m_Elapsed = 0.0f;
    float m_Duration = 0.3f;
    glm::vec2 m_StartOffset{0.0f, 0.0f};
    Cell* m_From;
    Cell* m_To;
    CMatchBoard* m_Board;
    bool m_Stopped = false;
};

// The landing squash (0.2 s): the chip flattens and widens with its foot on the cell's
// bottom edge, recovers, and ends at scale 1 and offset 0.
class CSqueezeChipAction : public CActionBase {
public:
    CSqueezeChipAction(CMatchBoard& board, Cell* cell);
    void Start() override;
    void Finish() override;
    void Stop() override { SetFinished(); }
    void Update(const float& dt) override;

private:
    float m_Elapsed = 0.0f;
    float m_Duration = 0.2f;
    Cell* m_Cell;
    CMatchBoard* m_Board;
};

// A new chip fades in while it drops from 150 pixels above its cell (0.3 s), then squashes.
class CNewCellAction : public CActionBase {
public:
    CNewCellAction(CMatchBoard& board, int chipType, Cell* cell);
    void Start() override;
    void Finish() override;
    void Stop() override { SetFinished(); }
    void Update(const float& dt) override;

private:
    bool m_Stopped = false;
    float m_Elapsed = 0.0f;
    float m_Duration = 0.3f;
    Cell* m_Cell;
    CMatchBoard* m_Board;
    int m_ChipType;
};

// A ring that runs out from a cell over 1.5 s; each free normal chip of the view window
// bumps to 1.25 once as the ring passes it. The reach (20 cells) shrinks with the zoom.
class CBoardWaveAction : public CActionBase {
public:
    CBoardWaveAction(CMatchBoard& board, Cell* origin);
    void Start() override;
    void Finish() override;
    void Update(const float& dt) override;

    float GetReach() const { return m_Reach; }
    const std::vector<Cell*>& GetCells() const { return m_Cells; }

private:
    CMatchBoard* m_Board;
    Cell* m_Origin;
    std::vector<float> m_Distances;
    std::vector<Cell*> m_Cells;
    float m_Duration = 1.5f;
    float m_Elapsed = 0.0f;
    float m_RingWidth = 2.0f;
    float m_Reach = 20.0f;
};

std::shared_ptr<CGetTileAction> MakeGetTileAction(CMatchBoard& board, Cell* cell);
std::shared_ptr<CGetCellAction> MakeGetCellAction(CMatchBoard& board, Cell* cell, bool withEffect);
std::shared_ptr<CGetCellAction> MakeGetCellsAction(CMatchBoard& board, const CellList& cells, bool withEffect);
std::shared_ptr<CGetCellEffectAction> MakeGetCellEffectAction(CMatchBoard& board, Cell* cell);
std::shared_ptr<CFlyCellToCenterAction> MakeFlyCellToCenterAction(CMatchBoard& board, const CellList& cells);
std::shared_ptr<CFallCellAction> MakeFallCellAction(CMatchBoard& board, Cell* from, Cell* to);
// Also binds the squeeze to the cell, so that taking the chip can stop it.
std::shared_ptr<CSqueezeChipAction> MakeSqueezeChipAction(CMatchBoard& board, Cell* cell);
std::shared_ptr<CNewCellAction> MakeNewCellAction(CMatchBoard& board, int chipType, Cell* cell);
std::shared_ptr<CBoardWaveAction> MakeBoardWaveAction(CMatchBoard& board, Cell* origin);

// Makes the cell's chip a glowing piece for a group of that size: the sound
// "create_glowing_gem" and CA_GlowingAny always; from 5 on the size's attribute
// (CA_GlowingPiece5, 6, 7, or X for 8 and more) and its looping glow as the chip effect, and
// the cell becomes the one the glowing-piece tip points at. A null cell does nothing.
// Scripts call it as "void createGlowingPiece(Cell@ cell,  int size)".
void createGlowingPiece(Cell* cell, int size);

}  // namespace Match
