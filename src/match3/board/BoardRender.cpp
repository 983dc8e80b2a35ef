// CMatchBoard's drawing: five passes over the cells of the update window, so that the parts
// of neighbouring cells overlap in a fixed order (ground tiles and borders, ground layers,
// effects, chips, the cells' own pictures), between the back node and the top and effects
// nodes. Tiles and chips are shared sprites, re-transformed for every cell they are drawn on.
//
// Where the window's frame is kept and drawn again only where it changed (a software
// renderer), the board's picture is drawn into a texture of its own, larger than the window,
// which keeps its frames too: a draw that is the same as in the frame before is not made
// again, so a scrolling board costs its new strips and what moved on it, and the texture goes
// on the window texel for pixel at whole pixels. A whole redraw and a partial one read the
// same texels, so the two give the same pixels wherever the view stands.

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/Constants.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/strategies/LevelPicture.h"
#include "media/Emitter.h"
#include "media/ParticleSystem.h"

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

// Draws `size` texels of `texture` from its corner on window pixel `corner` + (0, 0) on, texel
// for pixel, premultiplied (blend mode 5), inside an open window scene whose window pixels are
// `window`'s.
void DrawTexelsOnWindow(Texture* texture, glm::vec2 corner, glm::ivec2 size, const Core::WindowPixels& window) {
    // Texel (i, j) on window pixel corner + (i, j): window pixels to layout units.
    glm::mat4 toLayout = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / window.scale, 1.0f));
    toLayout = glm::translate(toLayout, glm::vec3(-window.origin, 0.0f));
    Core::SetViewTransform(toLayout);
    const float x0 = corner.x - 0.5f, y0 = corner.y - 0.5f;
    const float x1 = x0 + static_cast<float>(size.x), y1 = y0 + static_cast<float>(size.y);
    const float u1 = static_cast<float>(size.x) / static_cast<float>(texture->width);
    const float v1 = static_cast<float>(size.y) / static_cast<float>(texture->height);
    const Core::BatchVertex quad[6] = {{x0, y0, 0.0f, 0xffffffffu, 0.0f, 0.0f}, {x1, y0, 0.0f, 0xffffffffu, u1, 0.0f},
                                       {x1, y1, 0.0f, 0xffffffffu, u1, v1},     {x0, y0, 0.0f, 0xffffffffu, 0.0f, 0.0f},
                                       {x1, y1, 0.0f, 0xffffffffu, u1, v1},     {x0, y1, 0.0f, 0xffffffffu, 0.0f, v1}};
    Core::SetTexture(texture);
    Core::SetBlendMode(Core::BlendPremultiplied);
    Core::DrawPrimitives(quad, 6, nullptr, 0, Core::PrimTriangleList);
    Core::SetBlendMode(Core::BlendAlpha);
    Core::SetTexture(nullptr);
}

// The own layer's geometry transition. The new picture was made for this cell and keeps the
// vertices its maker gave it; the old one is the tile picture that every cell of that tile
// shares, so it is placed on this cell's own layer before it is drawn.
void DrawTransition(const CellGeometryTransition& t, const CellLayer* own) {
    auto drawOld = [&](float opacity) {
        if (!t.oldGeometry) return;
        if (own)
            t.oldGeometry->Transform(own->transform, opacity);
        else
            t.oldGeometry->SetAlpha(opacity);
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
    if (!RenderThroughPicture()) {
        // On whole window pixels, as the board's picture puts it (RenderThroughPicture): the
        // board shows the same pixels whether it is drawn straight or through its picture.
        const glm::vec2 pixels = Core::GetWindowPixels().scale;
        glm::vec2 offset = GetZoomedOffset();
        for (int axis = 0; axis < 2; ++axis)
            if (pixels[axis] > 0.0f) offset[axis] = std::floor(offset[axis] * pixels[axis] + 0.5f) / pixels[axis];
        glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f));
        view = glm::scale(view, glm::vec3(m_Scale, 1.0f));
        Core::SetViewTransform(view);
        DrawBoardSpace(m_UpdateWindow);
    }

    Core::SetViewTransform(glm::mat4(1.0f));
    if (m_EffectsNode->GetOpacity() != m_Alpha) m_EffectsNode->SetOpacity(m_Alpha);
    m_EffectsNode->Render();
}

void CMatchBoard::ReleasePicture() {
    if (m_Picture) Core::DestroyRenderTarget(m_Picture);
    m_Picture = nullptr;
    m_PictureAnchored = false;
}

namespace {
// The view can move this far each way before the board's picture is drawn again around it.
constexpr int kPictureMargin = 192;
}  // namespace

bool CMatchBoard::MakePicture() {
    if (!Core::IsPartialRedrawOn()) {
        ReleasePicture();
        return false;
    }
    const Core::WindowPixels window = Core::GetWindowPixels();
    const int* port = window.viewport;
    if (port[2] <= 0 || port[3] <= 0 || !(window.scale.x > 0.0f) || !(window.scale.y > 0.0f)) return false;
    const glm::ivec2 size(port[2] + 2 * kPictureMargin, port[3] + 2 * kPictureMargin);
    if (m_Picture && (m_Picture->width != size.x || m_Picture->height != size.y)) ReleasePicture();
    if (!m_Picture) {
        m_Picture = Core::CreateRenderTarget(size.x, size.y);
        if (!m_Picture) return false;
        m_Picture->filter = 0;
        Core::KeepRenderTargetFrames(m_Picture);
    }
    return true;
}

void CMatchBoard::MakeDrawingStatesAhead() {
    if (!m_Picture) return;
    Core::MakeDrawingStatesAhead(
        [&] {
            // As the board's frames draw it, into its picture and the picture onto the window:
            // fully drawn, and during the entrance's fade (its colours make other states).
            const float alpha = m_Alpha;
            for (const float a : {1.0f, 0.5f}) {
                m_Alpha = a;
                Render();
            }
            m_Alpha = alpha;
            // The particles of the effects that matches, power-ups and obstacles set off, and
            // what the strategies show later, in the picture and on the window.
            Core::RenderInto(m_Picture, [&] {
                Core::DrawParticleStatesAhead();
                for (const auto& strategy : m_Strategies) strategy->DrawStatesAhead(*this, true);
            });
            Core::DrawParticleStatesAhead();
            for (const auto& strategy : m_Strategies) strategy->DrawStatesAhead(*this, false);
            // The level picture's copy at rest, as it goes on the window after the intro.
            if (const auto level = GetLevelPicture())
                if (Texture* copy = level->GetCopy()) {
                    const Core::WindowPixels window = Core::GetWindowPixels();
                    DrawTexelsOnWindow(copy, glm::vec2(std::round(window.origin.x), std::round(window.origin.y)),
                                       glm::ivec2(std::min(copy->width, 16), std::min(copy->height, 16)), window);
                }
        },
        true);
}

bool CMatchBoard::RenderThroughPicture() {
    if (!MakePicture()) return false;
    const Core::WindowPixels window = Core::GetWindowPixels();
    const int* port = window.viewport;
    const glm::ivec2 size(m_Picture->width, m_Picture->height);
    // A board point b lies at window pixel window.scale x (offset + m_Scale x b) + origin; in
    // the picture at texel anchor + window.scale x m_Scale x b, so its corner (texel 0, 0)
    // lies at window pixel `at` - anchor, rounded to whole pixels.
    const glm::vec2 scale = window.scale * m_Scale;
    const glm::vec2 at = window.scale * GetZoomedOffset() + window.origin;
    auto cornerFor = [&](glm::vec2 anchor) { return glm::floor(at - anchor + 0.5f); };
    auto inView = [&](glm::vec2 corner) {
        return corner.x <= float(port[0]) && corner.y <= float(port[1]) &&
               corner.x + float(size.x) >= float(port[0] + port[2]) &&
               corner.y + float(size.y) >= float(port[1] + port[3]);
    };
    if (!m_PictureAnchored || m_PictureScale != scale || !inView(cornerFor(m_PictureAnchor))) {
        // The view in the middle of the picture; the board keeps the place within a pixel
        // that the window's origin gives it.
        const glm::vec2 phase = window.origin - glm::floor(window.origin);
        m_PictureAnchor =
            glm::round(at - glm::vec2(port[0] - kPictureMargin, port[1] - kPictureMargin) - phase) + phase;
        m_PictureScale = scale;
        m_PictureAnchored = true;
    }
    const glm::vec2 corner = cornerFor(m_PictureAnchor);
    if (!inView(corner)) return false;

    // The cells whose parts can reach into the picture: a stable set while the view moves
    // within it, so that the same draws are made in the same order.
    const glm::vec2 cell(static_cast<float>(kCellWidth), static_cast<float>(kCellHeight));
    const glm::vec2 low = -m_PictureAnchor / scale / cell, high = (glm::vec2(size) - m_PictureAnchor) / scale / cell;
    const glm::ivec2 map = GetMapSize();
    constexpr int kReach = 2;
    CellWindow cells;
    cells.x0 = std::max(0, static_cast<int>(std::floor(low.x)) - kReach);
    cells.y0 = std::max(0, static_cast<int>(std::floor(low.y)) - kReach);
    cells.x1 = std::min(map.x - 1, static_cast<int>(std::ceil(high.x)) + kReach);
    cells.y1 = std::min(map.y - 1, static_cast<int>(std::ceil(high.y)) + kReach);

    const glm::mat4 projection = Core::GetProjectionTransform();
    Core::EndRender();
    if (!Core::BeginRender(m_Picture)) {
        Core::BeginRender(nullptr);
        return false;
    }
    Core::SetProjectionTransform(
        glm::ortho(0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, -1000.0f, 1000.0f));
    glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(m_PictureAnchor, 0.0f));
    view = glm::scale(view, glm::vec3(scale, 1.0f));
    Core::SetViewTransform(view);
    Core::ClearRender(0, 0, 0, 0);
    DrawBoardSpace(cells, kPictureBandRows);
    Core::EndRender();
    Core::BeginRender(nullptr);
    Core::SetProjectionTransform(projection);

    DrawTexelsOnWindow(m_Picture, corner, size, window);
    return true;
}

void CMatchBoard::DrawBoardSpace(const CellWindow& w, int bandRows) {
    const RenderPassOrder& order = m_PassOrder;
    for (int pass = 0; pass <= 4; ++pass) {
        if (pass == order.chip) {
            // The hint glows behind the gems: around a hinted gem, not over it.
            if (m_HintNode->GetOpacity() != m_Alpha) m_HintNode->SetOpacity(m_Alpha);
            m_HintNode->Render();
        }
        for (int y = w.y0; y <= w.y1; ++y) {
            // A band's rows end their batch: the draws keep their order and pixels, and each
            // batch spans a band instead of the whole picture.
            if (bandRows > 0 && (y == w.y0 || y % bandRows == 0)) Core::FlushBatch();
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
}

}  // namespace Match
