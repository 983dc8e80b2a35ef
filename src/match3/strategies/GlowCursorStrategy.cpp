/*
 * Lights the mouse pointer by its distance to the nearest hidden item. Init collects the item
 * cells and builds the glow node; board events and a change of the covered flag then lead to
 * Recompute, which turns the hovered cell and the list into one opacity. The list holds plain
 * pointers to the board's cells, so it must not be used after those cells are gone.
 */
#include "match3/strategies/GlowCursorStrategy.h"

#include <algorithm>
#include <cmath>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Node.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/strategies/BoardCards.h"
#include "media/Emitter.h"

namespace Match {
namespace {

constexpr float kGlowZOrder = -1.0f;

float EffectScale() { return g_Setting().User().GetCustomCursor() ? 1.0f : CGlowCursorStrategy::kSmallScale; }

}  // namespace

void CGlowCursorStrategy::Update(CMatchBoard& board, const float& dt) {
    m_Actions.UpdateActions(dt);
    // A card over the board hides what the glow points at and would lie under its halo: the
    // glow goes while one shows and comes back, as the pointer's cell says, once it has gone.
    const bool covered = BoardCardShown();
    if (covered == m_Covered) return;
    // Stored before Recompute, which reads the flag to decide whether there is a hovered cell at
    // all.
    m_Covered = covered;
    Recompute(board);
}

void CGlowCursorStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>&) {
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            Cell* cell = board.GetCell(x, y);
            if (cell && cell->hiddenItem >= 0 && cell->cellType != CT_TreasureChest) m_ItemCells.push_back(cell);
        }
    }
    auto root = GetCursorRoot();
    while (auto old = root->GetChild(kNodeName)) root->RemoveChild(old);
    m_GlowNode = Core::CreateNode();
    m_GlowNode->SetName(kNodeName);
    m_GlowNode->SetZOrder(kGlowZOrder);
    m_Sunburst = CEmitter::Create("CursorSunburst");
    m_Sunburst->SetLooped(true);
    m_GlowNode->attach_node(m_Sunburst);
    m_Glow = CEmitter::Create("cursor_glow");
    m_GlowNode->attach_node(m_Glow);
    if (!g_Setting().User().GetCustomCursor()) {
        m_Sunburst->SetScale({kSmallScale, kSmallScale});
        m_Glow->SetScale({kSmallScale, kSmallScale});
    }
    root->attach_node(m_GlowNode);
}

void CGlowCursorStrategy::OnBoardValue(CMatchBoard& board, int type, int, float, const glm::ivec2& pos) {
    switch (type) {
        case BVT_HoverCellChanged:
            Recompute(board);
            break;
        case BVT_ItemFound:
            RemoveFoundItem(pos);
            Recompute(board);
            break;
        case BVT_UninitMap:
            // The strategy keeps its pointers to the two effects here; the empty node pointer is
            // what stops Recompute from touching them.
            if (m_GlowNode) GetCursorRoot()->RemoveChild(m_GlowNode);
            m_GlowNode.reset();
            break;
        case BVT_CursorChanged: {
            const float scale = EffectScale();
            if (m_Sunburst) m_Sunburst->SetScale({scale, scale});
            if (m_Glow) m_Glow->SetScale({scale, scale});
            break;
        }
        default:
            break;
    }
}

void CGlowCursorStrategy::RemoveFoundItem(const glm::ivec2& pos) {
    auto found = std::find_if(m_ItemCells.begin(), m_ItemCells.end(),
                              [&pos](const Cell* cell) { return cell->boardPos == pos; });
    if (found == m_ItemCells.end()) return;
    const Cell* cell = *found;
    // The pointer was copied out first: std::erase shifts elements while it compares, so a
    // reference into the vector could change its value midway.
    std::erase(m_ItemCells, cell);
}

float CGlowCursorStrategy::Recompute(const CMatchBoard& board) {
    float opacity = 0.0f;
    const Cell* hovered = m_Covered ? nullptr : board.GetHoveredCell();
    if (hovered) {
        constexpr float kCell = static_cast<float>(kCellWidth);
        constexpr float kRadius = kReach * kCell;
        const glm::vec2 p = hovered->GetPixelPosition();
        // Negative means nothing found yet, since 0 is a real distance: the pointer may be on the
        // item's own cell.
        float nearest = -1.0f;
        for (const Cell* cell : m_ItemCells) {
            if (!cell->visible) continue;
            const glm::vec2 d = cell->GetPixelPosition() - p;
            // A cheap box test first; the circle test below decides. An item 6 cells across and 6
            // down passes the box, but 36 + 36 = 72 exceeds 64, so it is out of reach.
            if (std::abs(d.x) > kRadius || std::abs(d.y) > kRadius) continue;
            const float d2 = d.x * d.x + d.y * d.y;
            if (d2 <= kRadius * kRadius && (nearest < 0.0f || d2 < nearest)) nearest = d2;
        }
        if (nearest >= 0.0f) {
            // Distances stay squared until here, so one root is taken per call. With the nearest
            // item 5 cells away the opacity is 1 - 0.2 x (5 - 3) = 0.6.
            const float k = std::sqrt(nearest) / kCell;
            // At 8 cells the fade reaches 0; rounding must not take it below.
            if (k <= kReach) opacity = std::max(1.0f - kFadePerCell * std::max(k - kFullWithin, 0.0f), 0.0f);
        }
    }
    // Init creates the effects together with the node, so one test covers all three. Without the
    // node the opacity is still worked out and returned.
    if (m_GlowNode) {
        m_GlowNode->SetOpacity(opacity);
        m_Sunburst->SetOpacity(opacity);
        m_Glow->SetOpacity(opacity);
    }
    return opacity;
}

std::shared_ptr<CGlowCursorStrategy> MakeGlowCursorStrategy() { return std::make_shared<CGlowCursorStrategy>(); }

void hideCursorGlow() {
    // Found by name, so no strategy object is needed. Only the node's own opacity changes; the two
    // effects keep theirs.
    if (auto glow = GetCursorRoot()->GetChild(CGlowCursorStrategy::kNodeName)) glow->SetOpacity(0.0f);
}

}  // namespace Match
