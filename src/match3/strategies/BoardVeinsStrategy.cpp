/*
 * Turns marked tiles of the map into resource veins that are mined by matching gems beside them.
 * Init builds the vein list and reports faulty tiles to the level designer. OnMatch takes units
 * from a vein at once, then leaves YieldResources and, for an emptied vein, DepleteVein to delayed
 * actions; DepleteVein in turn schedules OpenVeinGround, which gives the cells back to the board.
 * Update shakes the pictures and steps the worker that runs all these delays, so nothing queued
 * proceeds without it. Board events put the veins' markers on the mini-map.
 */
#include "match3/strategies/BoardVeinsStrategy.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/ActionRandom.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"
#include "ui/Control.h"
#include "ui/Text.h"

namespace Match {
namespace {

// Compared with a layer's "LayerName" property letter for letter; other layers are ignored.
constexpr const char* kVeinLayer = "Resource veins";
constexpr float kPopupRise = 100.0f;
constexpr float kPopupRiseTime = 1.2f;
// The fade starts at 1.0 s and lasts 0.2 s, so it ends together with the 1.2 s rise.
constexpr float kPopupFadeWait = 1.0f;
constexpr float kFadeTime = 0.2f;
constexpr float kDepletedRise = 50.0f;
constexpr float kDepletedRiseTime = 1.0f;
// Longer than the rise: the popup stops at 1.0 s, rests until 1.5 s and is gone at 1.7 s.
constexpr float kDepletedFadeWait = 1.5f;
constexpr float kDepletionShake = 3.0f;
constexpr float kTrailTime = 0.4f;

// Multiplies by the cell size without adding half a cell, so callers that want another point must
// pass other cell coordinates or add an offset.
glm::vec2 BoardVeinsStrategyCellPixels(int x, int y) { return {float(x * kCellWidth), float(y * kCellHeight)}; }

// The own picture's place after the cell's offset changed.
void PlaceOwnLayer(Cell& cell) {
    // The matrix has to be rebuilt before it is copied, or the picture would keep its place from
    // before the offset changed.
    cell.updateCellTransform();
    if (cell.ownLayer) cell.ownLayer->transform = cell.cellMatrix;
}

void ReportDesignError(CMatchBoard& board, const std::string& line) {
    // Messages pile up, one per line. The faulty vein is skipped and loading goes on, so one pass
    // can report several mistakes.
    board.levelDesignErrorText += Core::Utf8ToWide(line + "\n");
}

std::shared_ptr<CEmitter> OneShotEffect(CMatchBoard& board, const std::string& name, const glm::vec2& at) {
    auto effect = CEmitter::Create(name);
    if (!effect) return nullptr;
    effect->SetLooped(false);
    effect->SetPosition(at);
    // The board's effect list shares ownership, so callers may ignore the result. It is null when
    // the effect does not exist, in which case nothing is added.
    board.GetBoardEffects().push_back(effect);
    return effect;
}

}  // namespace

// Queued actions hold this object and plain pointers to its veins. They are dropped here, before
// the members they refer to are destroyed.
CBoardVeinsStrategy::~CBoardVeinsStrategy() { m_Worker.ClearActions(); }

// ---- level start ---------------------------------------------------------------------------

void CBoardVeinsStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) {
    // The anchors in the game field mirror this list, so both are emptied together, even when the
    // map turns out to have no loader.
    m_Veins.clear();
    GameField& field = GetGameField();
    field.resourceVeins.clear();
    const std::shared_ptr<TMXLoader> loader = map ? map->GetLoader() : nullptr;
    if (!loader) return;
    // Read once: every vein of the level gets its amount from this value, and a later purchase
    // does not change veins already built.
    const bool upgraded = g_Setting().IsUpgradeBought(kUpgrade);
    const int mapWidth = loader->GetWidth();
    const int mapHeight = loader->GetHeight();
    for (const TileLayerData& layer : loader->GetLayers()) {
        const std::string* layerName = layer.properties.Find("LayerName");
        if (!layerName || *layerName != kVeinLayer) continue;
        // Gives 0, the empty tile, outside the layer, so the vein's area can be read without
        // checking each row's length. The mask keeps the id bits, as a TMX map stores flip flags
        // in the same number and they would spoil the tileset lookup.
        auto tileAt = [&layer](int x, int y) -> std::uint32_t {
            if (y < 0 || y >= int(layer.rows.size()) || x < 0 || x >= int(layer.rows[y].size())) return 0;
            return layer.rows[y][x] & kTileIdMask;
        };
        for (int y = 0; y < int(layer.rows.size()); ++y) {
            for (int x = 0; x < int(layer.rows[y].size()); ++x) {
                const std::uint32_t gid = tileAt(x, y);
                if (gid == 0) continue;
                const TileSetData* tileset = loader->GetTileSetForGid(gid);
                if (!tileset) continue;
                auto tile = tileset->tileProperties.find(gid);
                if (tile == tileset->tileProperties.end()) continue;
                // Only a tile with this property starts a vein. The vein's other tiles have
                // pictures but no type and are picked up through the marked one.
                const std::string* type = tile->second.Find("VeinType");
                if (!type) continue;
                const std::string where = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                const ResourceInfo* kind = FindResourceInfoByName(*type);
                if (!kind) {
                    ReportDesignError(board, "Unknown resource vein type \"" + *type + "\"" + where);
                    continue;
                }
                // The picture is needed below, because its scale is what tells whether the vein is
                // mirrored.
                const Cell* marked = board.GetCell(x, y);
                if (!marked || !marked->ownLayer) {
                    ReportDesignError(board, "Resource vein tile without a picture" + where);
                    continue;
                }
                auto vein = std::make_unique<ResourceVein>();
                vein->kind = kind->Type;
                // In a mirrored vein the marked tile lies at the right end, so the left column is
                // counted back from it. If the width were 6, a mirrored tile at x = 10 would give
                // 5, covering columns 5 to 10; an unmirrored one would start at 10.
                vein->x = marked->ownLayer->scale.x < 0.0f ? x - ResourceVein::kWidth + 1 : x;
                vein->y = y;
                // The vein must fit both the map and the grid, so the smaller size is the limit.
                // Ending exactly on the limit is allowed, since the sum is one past the last
                // column or row.
                if (vein->x < 0 || vein->y < 0 || vein->x + ResourceVein::kWidth > std::min(mapWidth, kGridSize) ||
                    vein->y + ResourceVein::kHeight > std::min(mapHeight, kGridSize)) {
                    ReportDesignError(board, "Resource vein outside the map" + where);
                    continue;
                }
                bool complete = true;
                for (int b = 0; b < ResourceVein::kWidth && complete; ++b)
                    for (int c = 0; c < ResourceVein::kHeight; ++c) {
                        // Cells are gathered column by column, and a picture and a cell are pushed
                        // for each one, with a null picture where there is none. DepleteVein
                        // relies on both lists having the same index.
                        Cell* cell = board.GetCell(vein->x + b, vein->y + c);
                        if (!cell) {
                            complete = false;
                            break;
                        }
                        const std::uint32_t id = tileAt(vein->x + b, vein->y + c);
                        Core::Geometry* depleted = nullptr;
                        if (id != 0) {
                            // The worked-out picture lies kWidth ids further on in the tile set:
                            // with a width of 6, tile 40 would turn into tile 46. The geometry is
                            // created before it is asked for.
                            map->CreateTileGeometry(id + ResourceVein::kWidth);
                            depleted = map->GetTileGeometry(id + ResourceVein::kWidth);
                        }
                        vein->depletedGeometries.push_back(depleted);
                        vein->cells.push_back(cell);
                    }
                // Nothing has been stored or changed on the board yet, so the half-built vein is
                // simply dropped here.
                if (!complete) {
                    ReportDesignError(board, "Resource vein outside the map" + where);
                    continue;
                }
                vein->amount = upgraded ? kUpgradedAmount : kAmount;

                // The vein shows with its area: the anchor's, else the first cell's that has one.
                const glm::ivec2 anchor = vein->Anchor();
                int area = board.GetCell(anchor.x, anchor.y)->areaIndex;
                if (area == -1)
                    for (const Cell* cell : vein->cells)
                        if (cell->areaIndex != -1) {
                            area = cell->areaIndex;
                            break;
                        }
                // Areas 0 and -2 are visible from the start. Every picture gets the same area
                // number, so the vein does not appear in pieces when it spans cells of different
                // areas.
                const bool shown = area == 0 || area == -2;
                for (Cell* cell : vein->cells) {
                    cell->visible = shown;
                    if (cell->ownLayer) {
                        cell->ownLayer->shown = shown;
                        cell->ownLayer->areaIndex = area;
                    }
                }
                field.resourceVeins.push_back(anchor);
                // Veins are held through pointers, so their addresses stay the same as the list
                // grows. The delayed actions depend on that.
                m_Veins.push_back(std::move(vein));
            }
        }
    }
}

// ---- mining --------------------------------------------------------------------------------

bool CBoardVeinsStrategy::IsNextToVein(const ResourceVein& vein, const Cell& cell) {
    // Only the four direct neighbours count. For a part at (5, 4), a cell at (5, 5) is next to it,
    // while (6, 5) is diagonal and is not. Parts that hold a chip are passed over.
    for (const Cell* part : vein.cells) {
        if (part->HasChip()) continue;
        const glm::ivec2 d = part->boardPos - cell.boardPos;
        if ((std::abs(d.x) == 1 && d.y == 0) || (d.x == 0 && std::abs(d.y) == 1)) return true;
    }
    return false;
}

ResourceVein* CBoardVeinsStrategy::FindVeinOfCell(const Cell* cell) {
    // Matches by board position, not by pointer. Null means the cell belongs to no vein.
    if (!cell) return nullptr;
    for (const auto& vein : m_Veins)
        for (const Cell* part : vein->cells)
            if (part->boardPos == cell->boardPos) return vein.get();
    return nullptr;
}

void CBoardVeinsStrategy::OnMatch(CMatchBoard& board, int, glm::ivec2, const CellList& cells) {
    m_Board = &board;
    for (const auto& owned : m_Veins) {
        ResourceVein& vein = *owned;
        // A vein with nothing left is passed over, so its depletion cannot be queued twice. Each
        // vein counts for itself, so a gem lying between two veins feeds both.
        if (vein.amount <= 0) continue;
        int units = 0;
        const glm::vec2 target = BoardVeinsStrategyCellPixels(vein.x + 3, vein.y + 2);
        for (const Cell* matched : cells) {
            if (!matched || !IsNextToVein(vein, *matched)) continue;
            // Added once per matched gem, however many parts of this vein it touches.
            units += kUnitsPerGem;
            const glm::vec2 from =
                BoardVeinsStrategyCellPixels(matched->boardPos.x, matched->boardPos.y) + matched->chipOffset;
            if (auto trail = OneShotEffect(board, "MatchFlyTrail", from))
                m_Worker.AddParallelAction(DoMove(trail, kTrailTime, DoLineVec(from, target), false));
        }
        if (units <= 0) continue;
        // The last match gets only what is left: with 5 units remaining and 9 mined, the yield is
        // 5 and the amount ends at exactly 0.
        const int yield = std::min(units, vein.amount);
        ResourceVein* v = &vein;
        m_Worker.AddParallelAction(DoWait(kYieldDelay))->AddNext(DoExecute([this, yield, v] {
            YieldResources(yield, *v);
        }));
        // Taken off now and not when the delayed yield runs, so another match during the wait
        // cannot mine the same units again.
        vein.amount -= yield;
        if (vein.amount <= 0) {
            CMatchBoard* b = &board;
            m_Worker.AddParallelAction(DoWait(kDepleteDelay))->AddNext(DoExecute([this, v, b] {
                DepleteVein(*v, *b);
            }));
        }
    }
}

void CBoardVeinsStrategy::YieldResources(int count, ResourceVein& vein) {
    g_GameSound().PlaySound(Sounds::kResourceVeinMatch, false);
    // Kept from the latest OnMatch, Update or OnBoardValue, because the delayed action passes only
    // the count and the vein.
    CMatchBoard* board = m_Board;
    if (!board) return;
    const glm::ivec2 anchor = vein.Anchor();
    if (auto popup = CreateXmlAnim("ResourceVeinPopup")) {
        if (auto sunburst = popup->GetChild("sunburst"))
            if (auto burst = CEmitter::Create("QuickSunburst")) {
                burst->SetLooped(false);
                sunburst->attach_node(burst);
            }
        popup->SetPosition(BoardVeinsStrategyCellPixels(anchor.x, anchor.y));
        popup->SetOpacity(1.0f);
        // The kind indexes the icon table, so a kind outside it leaves the template's own icon in
        // place.
        if (auto icon = popup->GetChild("icon");
            icon && vein.kind >= 0 && vein.kind < int(Parts::GameResources::kResourceIcons.size()))
            SetAtlasFrame(kGameResourcesAtlasPath, Parts::GameResources::kResourceIcons[static_cast<size_t>(vein.kind)],
                          *icon);
        if (auto text = popup->GetChildAs<Core::CText>("count")) text->SetText(FormatWString<int>(L"+{0}", count));
        board->GetTopNode()->attach_node(popup);
        popup->Update(0.0f);
        // Read after the zero-length update, so the rise starts from where the popup stands once
        // its template has been applied.
        const glm::vec2 at = popup->GetPosition();
        std::shared_ptr<Core::CNode> node = popup;
        m_Worker.AddParallelAction(
            DoMove(node, kPopupRiseTime, DoLineVec(at, at - glm::vec2(0.0f, kPopupRise)), false));
        m_Worker.AddParallelAction(DoWait(kPopupFadeWait))
            ->AddNext(DoOpacity(node, kFadeTime, DoLine(node->GetOpacity(), 0.0f), false))
            ->AddNext(DoExecute([this, board, node] { RemovePopup(*board, node); }));
    }
    // The shake grows with the yield: 3 units give an amplitude of 1, 9 units give 3, as strong as
    // the depletion shake.
    vein.shakeAmplitude = float(count) / 3.0f;
    vein.shakeTime = kShakeTime;
    // This is what grants the resource. It stands outside the popup block, so the player is paid
    // even when the template is missing.
    board->SetBoardValue(BVT_AddResource, vein.kind, float(count), {vein.x, vein.y});
}

void CBoardVeinsStrategy::DrawStatesAhead(CMatchBoard&, bool inPicture) {
    // Works in the opposite pass to CBoardUIStrategy, which returns when inPicture is set. The
    // popups built here are temporary and are not attached to the board.
    if (!inPicture) return;
    for (const char* name : {"ResourceVeinPopup", "ResourceDepletedPopup"}) {
        auto popup = CreateXmlAnim(name);
        if (!popup) continue;
        if (auto text = popup->GetChildAs<Core::CText>("count")) text->SetText(L"+50");
        popup->Update(0.0f);
        DrawAtRestAndFading(*popup);
    }
}

void CBoardVeinsStrategy::DepleteVein(ResourceVein& vein, CMatchBoard& board) {
    g_GameSound().PlaySound(Sounds::kResourceVeinDeplete, false);
    // Replaces whatever is left of the yield's shake, both its time and its strength.
    vein.shakeTime = kShakeTime;
    vein.shakeAmplitude = kDepletionShake;
    OneShotEffect(board, "VeinDestruct", BoardVeinsStrategyCellPixels(vein.x + 3, vein.y + 2));
    const glm::ivec2 anchor = vein.Anchor();
    for (std::size_t i = 0; i < vein.cells.size(); ++i) {
        Cell* cell = vein.cells[i];
        // AddVeinMarker files the marker under the anchor cell's key, so the anchor is the only
        // cell whose key needs removing.
        if (cell->boardPos == anchor)
            if (auto miniMap = GetMiniMap()) miniMap->RemoveMarker(cell->GetKey(), false);
        // A cell without a worked-out picture keeps the one it has until OpenVeinGround hides it.
        if (cell->ownLayer && vein.depletedGeometries[i]) {
            cell->ownLayer->geometry = vein.depletedGeometries[i];
            PlaceOwnLayer(*cell);
        }
    }
    // Once the rubble has shown with its popup, the worked-out ground is board again.
    ResourceVein* v = &vein;
    CMatchBoard* at = &board;
    // 1.5 s plus 0.2 s is the moment the popup finishes fading. This is queued apart from the
    // popup, so the ground opens even if the template is missing.
    m_Worker.AddParallelAction(DoWait(kDepletedFadeWait + kFadeTime))->AddNext(DoExecute([v, at] {
        OpenVeinGround(*v, *at);
    }));
    if (auto popup = CreateXmlAnim("ResourceDepletedPopup")) {
        popup->SetPosition(BoardVeinsStrategyCellPixels(anchor.x, anchor.y));
        popup->SetOpacity(1.0f);
        board.GetTopNode()->attach_node(popup);
        const glm::vec2 at = popup->GetPosition();
        std::shared_ptr<Core::CNode> node = popup;
        CMatchBoard* b = &board;
        m_Worker.AddParallelAction(
            DoMove(node, kDepletedRiseTime, DoLineVec(at, at - glm::vec2(0.0f, kDepletedRise)), false));
        m_Worker.AddParallelAction(DoWait(kDepletedFadeWait))
            ->AddNext(DoOpacity(node, kFadeTime, DoLine(node->GetOpacity(), 0.0f), false))
            ->AddNext(DoExecute([this, b, node] { RemovePopup(*b, node); }));
    }
}

void CBoardVeinsStrategy::OpenVeinGround(ResourceVein& vein, CMatchBoard& board) {
    // All cells are changed before the single Refresh, so the settling sees the whole area open at
    // once. From here on they are no longer CT_ResourceVein, so exploring them adds no marker.
    for (Cell* cell : vein.cells) {
        if (cell->ownLayer) cell->ownLayer->shown = false;
        cell->cellType = CT_Normal;
        cell->enabled = true;
        cell->locked = false;
        cell->chipType = 0;
    }
    // Gems fall into the empty cells and play goes on there.
    board.Refresh(RF_Settle);
}

void CBoardVeinsStrategy::RemovePopup(CMatchBoard& board, const std::shared_ptr<Core::CNode>& popup) {
    board.GetTopNode()->RemoveChild(popup);
}

// ---- frame, markers ------------------------------------------------------------------------

void CBoardVeinsStrategy::Update(CMatchBoard& board, const float& dt) {
    m_Board = &board;
    for (const auto& owned : m_Veins) {
        ResourceVein& vein = *owned;
        if (vein.shakeTime <= 0.0f) continue;
        // One offset is drawn per vein and frame and given to all its cells, so the vein shakes as
        // one piece and its tiles do not drift apart.
        float ox = RandomFloat(-vein.shakeAmplitude, vein.shakeAmplitude);
        float oy = RandomFloat(-vein.shakeAmplitude, vein.shakeAmplitude);
        vein.shakeTime -= dt;
        if (vein.shakeTime < 0.0f) {
            vein.shakeTime = 0.0f;
            vein.shakeAmplitude = 0.0f;
            ox = oy = 0.0f;
        }
        for (Cell* cell : vein.cells) {
            if (!cell->ownLayer) continue;
            cell->cellOffset = {ox, oy};
            PlaceOwnLayer(*cell);
        }
    }
    // Stepped outside the loop, so delays run on when no vein is shaking. A shake that starts in
    // one of these actions is first seen in the next Update.
    m_Worker.UpdateActions(dt);
}

void CBoardVeinsStrategy::OnBoardValue(CMatchBoard& board, int type, int, float, const glm::ivec2& pos) {
    m_Board = &board;
    if (type == BVT_CellExplored) {
        const Cell* cell = board.GetCell(pos.x, pos.y);
        // Of a vein's cells only the anchor adds a marker, so exploring the rest does not put up
        // more.
        if (!cell || cell->cellType != CT_ResourceVein) return;
        const ResourceVein* vein = FindVeinOfCell(cell);
        if (vein && vein->Anchor() == cell->boardPos) AddVeinMarker(cell, vein->kind);
    } else if (type == BVT_MapRevealed) {
        for (const auto& vein : m_Veins) {
            // Worked-out veins get no marker when the map is revealed.
            if (vein->amount <= 0) continue;
            const glm::ivec2 anchor = vein->Anchor();
            AddVeinMarker(board.GetCell(anchor.x, anchor.y), vein->kind);
        }
    }
}

// Without a cell, a known resource kind or a mini-map nothing is added. The resource's name
// selects the picture, and the marker sits one cell right and down of the anchor: (4, 7) is marked
// at (5, 8).
void CBoardVeinsStrategy::AddVeinMarker(const Cell* cell, int kind) {
    const ResourceInfo* info = FindResourceInfo(kind);
    auto miniMap = GetMiniMap();
    if (!cell || !info || !miniMap) return;
    miniMap->AddMarker(cell->GetKey(), CreateMatch3UiSprite(Parts::Match3Ui::MiniMapMarkOf(info->Name)),
                       {cell->boardPos.x + 1, cell->boardPos.y + 1});
}

std::shared_ptr<CBoardVeinsStrategy> MakeBoardVeinsStrategy() { return std::make_shared<CBoardVeinsStrategy>(); }

}  // namespace Match
