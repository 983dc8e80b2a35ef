// CMatchBoard's drawing: five passes over the cells of the update window, so that the parts
// of neighbouring cells overlap in a fixed order (ground tiles and borders, ground layers,
// effects, chips, the cells' own pictures), between the back node and the top and effects
// nodes. Tiles and chips are shared sprites, re-transformed for every cell they are drawn on.

#include <glm/gtc/matrix_transform.hpp>

#include "core/Geometry.h"
#include "core/Node.h"
#include "core/RenderDevice.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"

namespace Match {
namespace {

constexpr int kRuneTileFirst = 11;
constexpr int kRuneTileLast = 19;
constexpr float kHighlightOpacity = 0.5f;

// Draws a shared sprite with a cell's matrix; a highlighted cell's ground is drawn once more
// in blend mode 0 at half opacity, and the sprite gets its usual blend mode and full opacity
// back for the next cell.
void DrawSprite(Core::Geometry* sprite, const glm::mat4& matrix, float opacity, bool highlighted) {
    if (!sprite) return;
    sprite->Transform(matrix, opacity);
    sprite->render();
    if (!highlighted) return;
    sprite->SetBlendMode(Core::BlendAddColor);
    sprite->Transform(matrix, kHighlightOpacity);
    sprite->render();
    sprite->SetBlendMode(Core::BlendAlpha);
    sprite->SetAlpha(1.0f);
}

void DrawLayer(const CellLayer& layer, float opacity) {
    if (!layer.shown || !layer.geometry) return;
    layer.geometry->Transform(layer.transform, opacity);
    layer.geometry->render();
}

void DrawEffect(const std::shared_ptr<CEmitter>& effect, float opacity) {
    if (!effect) return;
    if (effect->GetOpacity() != opacity) effect->SetOpacity(opacity);
    effect->Render();
}

// The own layer's geometry transition. The new picture was made for this cell and keeps the
// vertices its maker gave it; the old one is the tile picture that every cell of that tile
// shares, so it is placed on this cell's own layer before it is drawn.
void DrawTransition(const CellGeometryTransition& t, const CellLayer* own) {
    auto drawOld = [&](float opacity) {
        if (!t.oldGeometry) return;
        if (own) t.oldGeometry->Transform(own->transform, opacity);
        else t.oldGeometry->SetAlpha(opacity);
        t.oldGeometry->render();
    };
    auto drawNew = [&](float opacity) {
        if (!t.newGeometry) return;
        t.newGeometry->SetAlpha(opacity);
        t.newGeometry->render();
    };
    if (t.looping) {
        drawOld(t.phase ? 1.0f - t.progress / 5.0f : t.progress / 5.0f + 0.8f);
    } else if (!t.phase) {
        drawOld(1.0f);
        drawNew(t.progress);
    } else {
        drawOld(1.0f - t.progress);
        drawNew(1.0f);
    }
}

}  // namespace

Core::Geometry* CMatchBoard::GetTileSprite(int kind, int variant) const {
    if (kind < 1 || kind > 5) return nullptr;
    const auto& list = m_TileSprites[kind - 1];
    return variant >= 0 && variant < static_cast<int>(list.size()) ? list[variant].get() : nullptr;
}

Core::Geometry* CMatchBoard::GetChipSprite(int gem) const {
    return gem >= 1 && gem <= static_cast<int>(m_ChipSprites.size()) ? m_ChipSprites[gem - 1].get() : nullptr;
}

Core::Geometry* CMatchBoard::GetRuneSprite(int index) const {
    return index >= 0 && index < static_cast<int>(m_RuneSprites.size()) ? m_RuneSprites[index].get() : nullptr;
}

Core::Geometry* CMatchBoard::GetChronicleRuneSprite(int number) const {
    return number >= 1 && number <= static_cast<int>(m_ChronicleRuneSprites.size())
               ? m_ChronicleRuneSprites[number - 1].get()
               : nullptr;
}

void CMatchBoard::Render() {
    m_BackNode->Render();

    const glm::vec2 offset = GetZoomedOffset();
    glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f));
    view = glm::scale(view, glm::vec3(m_Scale, 1.0f));
    Core::SetViewTransform(view);

    const RenderPassOrder& order = m_PassOrder;
    const CellWindow& w = m_UpdateWindow;
    for (int pass = 0; pass <= 4; ++pass) {
        for (int y = w.y0; y <= w.y1; ++y) {
            for (int x = w.x0; x <= w.x1; ++x) {
                Cell* cell = GetGridCell(x, y);
                if (!cell) continue;
                const float cellAlpha = m_Alpha * cell->fadeAlpha;

                // The own layer and the borders show even on a cell that is not visible.
                if (pass == order.ownLayer) {
                    for (const auto& layer : cell->borderEmbellishmentLayers) DrawLayer(*layer, cellAlpha);
                    if (cell->geometryTransition) {
                        DrawTransition(*cell->geometryTransition, cell->ownLayer.get());
                    } else if (cell->ownLayer) {
                        const bool opaque = cell->fade && cell->fade->keepOwnLayerOpaque;
                        DrawLayer(*cell->ownLayer, opaque ? m_Alpha : cellAlpha);
                    }
                }
                if (pass == order.tile && cell->visible && cell->tileType >= TT_Normal_2) {
                    // A checkerboard of the two base-tile shades.
                    DrawSprite(GetTileSprite(1, (x + y) % 2 == 0 ? 1 : 0), cell->tileMatrix, cellAlpha,
                               cell->highlighted);
                }
                if (pass == order.borders) {
                    for (const auto& layer : cell->borderLayers) DrawLayer(*layer, cellAlpha);
                }
                if (pass == order.ground && cell->visible && cell->tileType >= TT_Ground) {
                    Core::Geometry* sprite = nullptr;
                    if (cell->tileType <= TT_Crate)
                        sprite = GetTileSprite(cell->tileType, 0);
                    else if (cell->tileType >= kRuneTileFirst && cell->tileType <= kRuneTileLast)
                        sprite = GetRuneSprite(cell->tileType - kRuneTileFirst);
                    DrawSprite(sprite, cell->tileMatrix, cellAlpha, cell->highlighted);
                    for (const auto& overlay : cell->overlayGeometries) {
                        overlay->SetAlpha(cellAlpha);
                        overlay->render();
                        if (!cell->highlighted) continue;
                        overlay->SetBlendMode(Core::BlendAddColor);
                        overlay->SetAlpha(kHighlightOpacity);
                        overlay->render();
                        overlay->SetBlendMode(Core::BlendAlpha);
                        overlay->SetAlpha(1.0f);
                    }
                }
                if (pass == order.effects && cell->visible) {
                    DrawEffect(cell->chipEffect, cellAlpha);
                    DrawEffect(cell->cellEffect, cellAlpha);
                }
                if (pass == order.chip && cell->visible && cell->chipType > 0) {
                    Core::Geometry* sprite = cell->cellType == CT_Rune ? GetChronicleRuneSprite(cell->chipType)
                                                                       : GetChipSprite(cell->chipType);
                    DrawSprite(sprite, cell->chipMatrix, cellAlpha * cell->chipAlpha, false);
                }
            }
        }
    }

    for (const auto& effect : m_BoardEffects) DrawEffect(effect, m_Alpha);
    if (m_TopNode->GetOpacity() != m_Alpha) m_TopNode->SetOpacity(m_Alpha);
    m_TopNode->Render();

    Core::SetViewTransform(glm::mat4(1.0f));
    if (m_EffectsNode->GetOpacity() != m_Alpha) m_EffectsNode->SetOpacity(m_Alpha);
    m_EffectsNode->Render();
}

}  // namespace Match
