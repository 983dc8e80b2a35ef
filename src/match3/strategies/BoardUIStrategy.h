#pragma once
// Match::CBoardUIStrategy: the level's interface on the board. So far it answers the match
// rule's BVT_NoMoreMoves: the "NoMoreMove" caption drops in over the board, and 2 s later the
// board deals new gems (CMatchBoard::RegenerateChips, which lifts the input pause) and the
// caption fades away. Its timed steps run on its own action worker, stepped by its Update, so
// they stop with the board's strategies and die with the level.

#include <memory>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Match {

class CBoardUIStrategy : public IBoardStrategy, public CActionWorker {
public:
    void Update(CMatchBoard& board, const float& dt) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;
};

std::shared_ptr<CBoardUIStrategy> MakeBoardUIStrategy();

}  // namespace Match
