#pragma once
// Match::CBomb (power-up 1): blows up the 3 by 3 block around the clicked cell. At Start the
// block's cells are collected (and held locked, so nothing falls into them and nothing else
// takes them), their ground layers break, "bombexplode" bursts and a wave runs over the
// board; 0.05 s later Finish lets the glowing pieces among them go off, reports them all as
// one match of kind 0 to every strategy and queues the taking of their chips with the
// vanishing copies, then BVT_PowerUpStrikeEnd.

#include "match3/board/BoardStrategy.h"
#include "match3/board/powerups/PowerUpsBase.h"

namespace Match {

class CBomb : public CPowerUpsBase {
public:
    void Start() override;
    // During the board's teardown it only lets its cells go.
    void Finish() override;
    void Update(const float& dt) override;
    // The target has a chip on a floor tile, or is a crate.
    bool CanUse() override;
    bool IsListed() const override { return true; }

    const CellList& GetCells() const { return m_Cells; }

private:
    CellList m_Cells;
    float m_Elapsed = 0.0f;
    float m_Delay = 0.05f;
};

// The hover test of the bomb and the tornado: a free chip (enabled, not locked, without
// CA_DontMove), or else a rune or crate cell; either way inside the view window.
bool IsBombTarget(const CMatchBoard& board, const Cell* cell);
// The block around (x, y), column by column (dx outer, dy inner), of the cells that pass
// IsBombTarget and are not runes: at most 9.
CellList GetBombCells(const CMatchBoard& board, int x, int y);

}  // namespace Match
