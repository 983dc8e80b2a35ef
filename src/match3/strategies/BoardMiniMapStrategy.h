#pragma once
// Match::CBoardMiniMapStrategy: keeps the match screen's mini-map ("MiniMap" of "match3_ui")
// in step with the board. At Init it sizes the mini-map to the level and readies the jump
// meter; every frame it makes the repaint the frame before asked for (one for all its
// changes) and moves the mini-map's view frame; a cleared cell asks for a repaint and
// (re)starts one 1 s timer for a last repaint after a burst; an opened area asks for a
// repaint; a finished flight frees the mini-map jump; a revealed map shows it whole. The
// drawing is the mini-map's own; without a mini-map (or jump meter) each call is skipped.
// Eighth in the strategy list.

#include <memory>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

class IMiniMap;

namespace Match {

class CBoardMiniMapStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr float kLastRepaintAfter = 1.0f;

    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

private:
    // Looked up on first use and kept (a miss too) for the rest of the level.
    IMiniMap* MiniMap();

    std::shared_ptr<IMiniMap> m_MiniMap;
    bool m_LookedUp = false;
};

std::shared_ptr<CBoardMiniMapStrategy> MakeBoardMiniMapStrategy();

}  // namespace Match
