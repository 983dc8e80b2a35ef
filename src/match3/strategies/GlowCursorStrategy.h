#pragma once
// Match::CGlowCursorStrategy: the mouse pointer glows as it nears a hidden item. Fourteenth in
// the strategy list, made anew with every level (Match::MakeGlowCursorStrategy).
//
// Init lists the cells that hide an item (columns outer, rows inner; never a treasure chest's
// cell) and hangs the node "Cursor glow" (z -1) under the cursor root, carrying the effects
// "CursorSunburst" (looped) and "cursor_glow", both at scale 0.3 unless the profile uses the
// custom cursor. A glow left on the cursor root by an earlier level goes first: a restart or a
// new "init_map" does not end the old level with BVT_UninitMap.
//
// The glow's opacity is worked out again when the hovered cell changes (BVT_HoverCellChanged)
// and when an item is dug out (BVT_ItemFound, which first drops every list entry of that
// cell): full within 3 cells of the nearest visible listed cell, 0.2 less for every further
// cell, 0 from 8 cells on, and 0 without a hovered cell. The value goes to the node and to
// both effects. BVT_UninitMap takes the node off the cursor root; BVT_CursorChanged scales
// the effects to 1.0 with the custom cursor, 0.3 without.
//
// hideCursorGlow (script "void hideCursorGlow()") sets the opacity of the cursor root's child
// "Cursor glow" to 0 until the next recompute; nothing when there is none.

#include <memory>
#include <vector>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

class CEmitter;

namespace Core {
class CNode;
}

namespace Match {

class CGlowCursorStrategy : public IBoardStrategy {
public:
    static constexpr const char* kNodeName = "Cursor glow";
    static constexpr float kSmallScale = 0.3f;
    static constexpr float kFullWithin = 3.0f;  // cells
    static constexpr float kFadePerCell = 0.2f;
    static constexpr float kReach = 8.0f;  // cells

    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // The opacity for the board's hovered cell, applied when the node still exists.
    float Recompute(const CMatchBoard& board);

    // ---- inspection ----
    const std::vector<Cell*>& GetItemCells() const { return m_ItemCells; }
    const std::shared_ptr<Core::CNode>& GetGlowNode() const { return m_GlowNode; }
    const std::shared_ptr<CEmitter>& GetSunburst() const { return m_Sunburst; }
    const std::shared_ptr<CEmitter>& GetGlow() const { return m_Glow; }

private:
    void RemoveFoundItem(const glm::ivec2& pos);

    CActionWorker m_Actions;  // nothing is queued here; kept running like every strategy's
    std::vector<Cell*> m_ItemCells;
    std::shared_ptr<Core::CNode> m_GlowNode;
    std::shared_ptr<CEmitter> m_Sunburst;
    std::shared_ptr<CEmitter> m_Glow;
    bool m_Covered = false;  // a card stands over the board: no glow
};

std::shared_ptr<CGlowCursorStrategy> MakeGlowCursorStrategy();

// Script "void hideCursorGlow()".
void hideCursorGlow();

}  // namespace Match
