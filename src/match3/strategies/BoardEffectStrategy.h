#pragma once
// Match::CBoardEffectStrategy: the board's feedback for two board values. Third in the
// strategy list, made anew with every level; it keeps no state.
//
//   - BVT_GlowingPieceExplode (id 3..6): the glowing piece's cell plays "bomb", shows the
//     effect "GlowBoom{id}" once (not looped) at its chip among the board effects, sends one
//     wave through the board from it (on the board's own worker) and lets its glow go. A
//     position without a cell does nothing.
//   - BVT_ChipGet: the taken chip flies from its place on screen to its counter in the
//     resources panel ("Resources" of "match3_ui"). A jump gem (5) does not fly while the
//     jump meter is full (100, or 200 with upgrade 5), a power-up gem (4) not while no
//     power-up can be charged; a position without a cell does nothing.

#include <memory>

#include "match3/board/BoardStrategy.h"

namespace Match {

class CBoardEffectStrategy : public IBoardStrategy {
public:
    static constexpr int kJumpMeterFull = 100;
    static constexpr int kJumpMeterFullUpgraded = 200;
    static constexpr int kBiggerJumpMeterUpgrade = 5;

    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

private:
    void Burst(CMatchBoard& board, int id, const glm::ivec2& pos);
    void FlyChip(CMatchBoard& board, int chipType, const glm::ivec2& pos);
};

std::shared_ptr<CBoardEffectStrategy> MakeBoardEffectStrategy();

}  // namespace Match
