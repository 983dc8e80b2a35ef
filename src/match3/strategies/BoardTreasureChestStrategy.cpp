/*
 * Runs a level's chests from map load to payout. Init finds the chest centres in the tile layers
 * and fills the chest list shared through GameField. After that OnBoardValue reacts to board
 * events, while Update drives the timed actions, the picture fades and the hover timer. A rested
 * hover leads to ShowChestPopup, which stores the target cell; the key's flight or the closed
 * minigame later ends in OpenChest for that stored cell, so the popup has to come first. OpenChest
 * marks the chest, starts its fade and schedules the release of the hidden item.
 */
#include "match3/strategies/BoardTreasureChestStrategy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/TreasureChest.h"
#include "match3/panels/MatchPanels.h"
#include "match3/strategies/BoardCards.h"
#include "match3/strategies/ChestMiniMapBlinker.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"

namespace Match {
namespace {

// Compared as a prefix, so a layer named "TreasureChests2" counts as well.
constexpr const char* kChestLayerPrefix = "TreasureChests";
constexpr const char* kOpenSheet = "art/match3/board/openchests_sheet.png";
constexpr const char* kKeyIcon = "treasure_chest_key";
// 1.4 half cells: where the drawer's key icon has its corner.
constexpr float kKeyIconCorner = 1.4f * kHalfCellWidth;
// Keyhole offset in board pixels from the centre cell's position, for an unmirrored chest; FlyKey
// flips the x part for a mirrored one.
constexpr float kKeyholeX = 70.0f;
constexpr float kKeyholeY = 16.0f;
constexpr float kKeyTilt = 45.0f;
constexpr float kKeyEndScale = 0.3f;
constexpr float kPushDistance = 10.0f;

// Board pixels of a cell before the board's offset and scale are applied, which is the space the
// flying key moves in.
glm::vec2 BoardTreasureChestStrategyCellPixels(int x, int y) { return {float(x * kCellWidth), float(y * kCellHeight)}; }

}  // namespace

// The level is copied here, before an opening by this strategy can raise it, so that a roll-back
// has the old value to return to.
CBoardTreasureChestStrategy::CBoardTreasureChestStrategy()
    : m_SavedLockPickingLevel(g_Setting().User().GetLockPickingLevel()) {}

CBoardTreasureChestStrategy::~CBoardTreasureChestStrategy() {
    // Pending actions capture this strategy, so they are dropped before its members go.
    m_Worker.ClearActions();
    // The cells outlive the strategy until the next level build: none may keep a picture
    // that goes with it.
    for (const auto& cell : GetGameField().cells) {
        // Both places that can point at one of our geometries are checked, the running fade's
        // target and the cell's own picture. Cells showing other pictures are left alone.
        if (!cell) continue;
        for (const auto& made : m_OverlayGeometries) {
            if (cell->geometryTransition && cell->geometryTransition->newGeometry == made.get())
                cell->geometryTransition.reset();
            if (cell->ownLayer && cell->ownLayer->geometry == made.get()) cell->ownLayer->geometry = nullptr;
        }
    }
    // Freed last: until the loop above has run, cells may still hold bare pointers into this list.
    m_OverlayGeometries.clear();
}

// ---- level start ---------------------------------------------------------------------------

void CBoardTreasureChestStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) {
    GameField& field = GetGameField();
    field.treasureChests.clear();
    const std::shared_ptr<TMXLoader> loader = map ? map->GetLoader() : nullptr;
    if (loader) {
        // A chest needs a tile layer with the right "LayerName", a non-empty tile, a tileset for
        // it and a "ChestType" property on that tile; where one of these is missing the tile is
        // passed over.
        for (const TileLayerData& layer : loader->GetLayers()) {
            const std::string* name = layer.properties.Find("LayerName");
            if (!name || name->rfind(kChestLayerPrefix, 0) != 0) continue;
            for (int y = 0; y < int(layer.rows.size()); ++y)
                for (int x = 0; x < int(layer.rows[y].size()); ++x) {
                    // The upper bits of a TMX tile number hold flip flags. Without the mask a
                    // mirrored chest tile would not be found in its tileset.
                    const std::uint32_t gid = layer.rows[y][x] & kTileIdMask;
                    if (gid == 0) continue;
                    const TileSetData* tileset = loader->GetTileSetForGid(gid);
                    if (!tileset) continue;
                    auto tile = tileset->tileProperties.find(gid);
                    if (tile == tileset->tileProperties.end()) continue;
                    const std::string* type = tile->second.Find("ChestType");
                    if (!type) continue;
                    auto chest = std::make_shared<TreasureChest>();
                    // 0 is a chest opened with a key, 1 one opened by the puzzle. The comparison
                    // is case-sensitive, so "item" gives a puzzle chest.
                    chest->puzzle = *type == "Item" ? 0 : 1;
                    chest->x = x;
                    chest->y = y;
                    field.treasureChests.push_back(std::move(chest));
                }
        }
    }
    m_OpenTexture = Core::GetTextureByPath(kOpenSheet, true);
    for (const auto& chest : field.treasureChests) {
        const Cell* centre = board.GetCell(chest->x, chest->y);
        // A centre outside the board gives area -1, which keeps the chest's cells hidden.
        const int area = centre ? centre->areaIndex : -1;
        const bool shown = area == 0 || area == -2;
        // Collects the cells around the centre: a chest at (10, 6) takes columns 8 to 12 and rows
        // 5 to 7. Positions without a cell are skipped, so a chest may hold fewer than 15.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                Cell* cell = board.GetCell(chest->x + dx, chest->y + dy);
                if (!cell) continue;
                chest->cells.push_back(cell);
                cell->visible = shown;
                if (cell->ownLayer) {
                    cell->ownLayer->shown = shown;
                    // The picture parts take the centre's area, not their own cell's, so a chest
                    // lying across an area border belongs to one area as a whole.
                    cell->ownLayer->areaIndex = area;
                }
            }
    }
    // Keys do not carry over: the count starts at 0 and grows through AddFoundKey.
    field.treasureChestKeysAvailable = 0;
    field.treasureChestsInLevel = static_cast<int>(field.treasureChests.size());
    if (g_Setting().IsUpgradeBought(kUpgrade)) {
        CMatchBoard* b = &board;
        m_Worker.AddParallelAction(DoWait(kBlinkerDelay))->AddNext(DoExecute([this, b] { AddChestBlinkers(*b); }));
    }
}

TreasureChest* CBoardTreasureChestStrategy::FindChestOfCell(const Cell* cell) {
    if (!cell) return nullptr;
    // Compares board positions instead of pointers, so a different Cell object at the same
    // position matches too. Where two chests overlap, the one earlier in the list wins.
    for (const auto& chest : GetGameField().treasureChests)
        for (const Cell* part : chest->cells)
            if (part->boardPos == cell->boardPos) return chest.get();
    return nullptr;
}

// ---- frame ---------------------------------------------------------------------------------

void CBoardTreasureChestStrategy::Update(CMatchBoard& board, const float& dt) {
    // Runs before the fades: a chest opened by a finished action is already in m_Opening below and
    // takes its first fade step in the same frame.
    m_Worker.UpdateActions(dt);
    // While a chest fades the hover time stands still but is kept; it goes on once m_Opening is
    // empty.
    if (!m_Opening.empty()) {
        AdvanceTransitions(dt);
    } else if (m_HoveredCell && !m_PopupLayer) {
        m_HoverTime += dt;
        // If ShowChestPopup refuses, the hovered cell stays set and the timer restarts, so another
        // try follows after a further 0.2 s. When the board may not open a card, the hover is
        // forgotten and a new hover change is needed.
        if (m_HoverTime >= kPopupDelay) {
            // Due while another screen comes over the board (a puzzle opening) or the board holds the
            // pointer: dropped.
            if (BoardCardMayOpen(board))
                ShowChestPopup(board, m_HoveredCell);
            else
                m_HoveredCell = nullptr;
            m_HoverTime = 0.0f;
        }
    }
}

void CBoardTreasureChestStrategy::AdvanceTransitions(float dt) {
    for (auto it = m_Opening.begin(); it != m_Opening.end();) {
        bool finished = false;
        bool left = false;
        // The loop does not stop at the first finished cell: the chest leaves m_Opening after this
        // pass, so the remaining cells must get this last step too.
        for (Cell* cell : (*it)->cells) {
            if (!cell->geometryTransition) continue;
            if (cell->AdvanceGeometryTransition(dt)) {
                finished = true;
                continue;
            }
            left = true;
        }
        // A chest also leaves when none of its cells has a transition; otherwise it would stay in
        // the set and block the popup timer for good. erase returns the next element, which keeps
        // the iterator valid.
        it = finished || !left ? m_Opening.erase(it) : std::next(it);
    }
}

// ---- popup ---------------------------------------------------------------------------------

void CBoardTreasureChestStrategy::OnHover(CMatchBoard& board, const glm::ivec2& pos) {
    Cell* cell = board.GetCell(pos.x, pos.y);
    const TreasureChest* chest = FindChestOfCell(cell);
    // Moving between cells of a chest restarts the wait, since each hover change over a qualifying
    // cell sets the time to 0. With a popup open this branch leaves the popup alone.
    if (cell && chest && cell->cellType == CT_TreasureChest && !cell->HasChip() && cell->visible && !chest->opened) {
        m_HoveredCell = cell;
        m_HoverTime = 0.0f;
    } else if (m_ClosePopupOnHoverChange && m_PopupLayer && !IsPointerOnPopup(board)) {
        CloseChestPopup();
    }
}

bool CBoardTreasureChestStrategy::IsPointerOnPopup(const CMatchBoard& board) {
    if (!m_PopupLayer || !LayersController::HasLayer(kTreasureChestLayerName)) return false;
    // Turns the pointer's board position into layout pixels to match the layer's bounds: with
    // offset 50, scale 2 and a mouse x of 100 the pointer is at 50 + 100 * 2 = 250.
    const glm::vec2 pointer = board.GetZoomedOffset() + glm::vec2(board.GetMousePosition()) * board.GetScale();
    const Core::BoundsRect bounds = m_PopupLayer->GetBounds();
    return pointer.x >= bounds.minX && pointer.x < bounds.maxX && pointer.y >= bounds.minY && pointer.y < bounds.maxY;
}

void CBoardTreasureChestStrategy::ShowChestPopup(CMatchBoard& board, Cell* cell) {
    if (board.GetState() != GBS_Normal || m_LockPickerActive || !cell || cell->cellType != CT_TreasureChest ||
        cell->enabled)
        return;
    const TreasureChest* chest = FindChestOfCell(cell);
    if (!chest || chest->opened || LayersController::HasLayer(kTreasureChestLayerName)) return;
    auto layer = Core::GetLayer(kTreasureChestLayerName);
    if (!layer) return;
    // Remembers the hovered cell, which may be any part of the chest. It outlives the popup,
    // because FlyKey and OpenChest look the chest up from it later.
    m_TargetCell = cell->boardPos;
    m_PopupLayer = layer;
    const glm::vec2 offset = board.GetOffset();
    layer->SetPosition(cell->GetPixelPosition() + offset);
    // The final position is that of the chest's centre, while the layer itself starts at the
    // hovered cell.
    layer->PostMessage(Message("setFinalPosX", ToString<float>(float(chest->x * kCellWidth) + offset.x, -1)));
    layer->PostMessage(Message("setFinalPosY", ToString<float>(float(chest->y * kCellHeight) + offset.y, -1)));
    Core::BoundsRect bounds = layer->GetBounds();
    layer->SetPivot({bounds.Width() / 2.0f, bounds.Height() / 2.0f});
    // Read again because the pivot has just changed; the shift into the layout must be worked out
    // from the bounds as they now are.
    bounds = layer->GetBounds();
    layer->SetPosition(layer->GetPosition() - ShiftIntoLayout(bounds, float(kPopupMargin)));
    layer->PostMessage(Message("initPopup", chest->puzzle ? "Puzzle" : "Item"));
    make_transition("match3", kTreasureChestLayerName, false, false);
}

void CBoardTreasureChestStrategy::CloseChestPopup() {
    // Cleared before the early return, so a hover still waiting for its popup is dropped even when
    // none is open.
    m_HoveredCell = nullptr;
    if (!m_PopupLayer) return;
    // The layer may have been closed elsewhere already; then there is no transition to make and
    // just the pointer is let go.
    if (LayersController::HasLayer(kTreasureChestLayerName))
        make_transition(kTreasureChestLayerName, "match3", true, true);
    m_PopupLayer.reset();
}

void CBoardTreasureChestStrategy::HideChestTutorials() {
    if (auto tutorials = Core::GetLayer(kTutorialsLayerName)) {
        tutorials->PostMessage(Message(kHideTutorialMsg, "Tutorial_11"));
        tutorials->PostMessage(Message(kHideTutorialMsg, "Tutorial_12"));
    }
}

// ---- opening -------------------------------------------------------------------------------

void CBoardTreasureChestStrategy::FlyKey(CMatchBoard& board, float scale, const glm::ivec2& screen) {
    HideChestTutorials();
    const TreasureChest* chest = FindChestOfCell(board.GetCell(m_TargetCell.x, m_TargetCell.y));
    if (!chest) return;  // no popup was ever shown: there is no lock to fly to
    auto key = createOBItemIcon(kKeyIcon);
    const float boardScale = board.GetScale().x;
    // The key hangs on the board's top node and is scaled with it. Dividing by the board scale
    // keeps its size on screen: at board scale 0.5 an icon of scale 1 gets 2, and 2 * 0.5 is 1
    // again. The position below is converted the same way after taking off the zoomed offset.
    key->SetScale({scale / boardScale, scale / boardScale});
    const glm::vec2 zoomed = board.GetZoomedOffset();
    key->SetPosition({(float(screen.x) - zoomed.x - kKeyIconCorner) / boardScale,
                      (float(screen.y) - zoomed.y - kKeyIconCorner) / boardScale});
    board.GetTopNode()->attach_node(key);

    // A mirrored chest has its keyhole on the other side; a cell without a picture of its own
    // tells no mirroring, and the key comes from the right.
    const Cell* target = board.GetCell(m_TargetCell.x, m_TargetCell.y);
    const bool mirrored = target && target->ownLayer && target->ownLayer->scale.x < 0.0f;
    // One sign flips the whole movement. Unmirrored, the keyhole is 70 px to the right, the key
    // turns to 45 degrees and is pushed 10 px left; mirrored, it is 70 px to the left, -45 degrees
    // and 10 px right, with the key's picture flipped by a negative x scale.
    const float side = mirrored ? -1.0f : 1.0f;
    const glm::vec2 keyhole =
        BoardTreasureChestStrategyCellPixels(chest->x, chest->y) + glm::vec2(side * kKeyholeX, kKeyholeY);
    const float endRotation = side * kKeyTilt;
    const glm::vec2 endScale{side * kKeyEndScale, kKeyEndScale};
    const glm::vec2 push{-side * kPushDistance, 0.0f};

    CMatchBoard* b = &board;
    // Path, scaling and rotation run side by side for the same 1.0 s, so the key arrives small and
    // tilted. A change to one duration has to be made for all three.
    m_Worker.AddParallelAction(
        DoMove(key, kKeyFlight, MakeFlyPathStrategy(key->GetPosition(), keyhole, "KeyCollect"), false));
    m_Worker.AddParallelAction(DoScale(key, kKeyFlight, DoLineVec(key->GetScale(), endScale), false));
    // Timed from take-off: 1.4 s falls into the 0.5 s rest in the keyhole, 0.1 s before the push
    // starts.
    m_Worker.AddParallelAction(DoWait(kUnlockSoundDelay))->AddNext(DoExecute([] {
        g_GameSound().PlaySound(Sounds::kTreasureChestUnlock, false);
    }));
    // The rotation carries the rest of the sequence: 1.0 s flight, 0.5 s rest, 0.2 s push and 0.2
    // s fade-out make 1.9 s from take-off until OpenChest runs.
    m_Worker.AddParallelAction(DoRotate(key, kKeyFlight, DoLine(0.0f, endRotation), false))
        ->AddNext(DoWait(kKeyRest))
        ->AddNext(DoMove(key, kKeyPush, DoLineVec(keyhole, keyhole + push), false))
        ->AddNext(DoOpacity(key, kKeyPush, DoLine(key->GetOpacity(), 0.0f), false))
        ->AddNext(DoExecute([this, b] { OpenChest(*b); }));
}

void CBoardTreasureChestStrategy::OpenChest(CMatchBoard& board) {
    TreasureChest* chest = FindChestOfCell(board.GetCell(m_TargetCell.x, m_TargetCell.y));
    // An opened chest stays open: a repeated request takes no key and raises no level.
    if (!chest || chest->opened) return;
    // Membership makes Update advance this chest's fade and holds back new popups until it is
    // done.
    m_Opening.insert(chest);
    board.SetBoardValue(BVT_FlyStartWithoutScale, 0, 0.0f, {chest->x, chest->y});
    if (chest->puzzle == 0) {
        --GetGameField().treasureChestKeysAvailable;
    } else {
        // A reference into the user's settings, so the assignment changes the profile directly. A
        // level of 7 becomes 8, and 8 stays 8.
        int& level = g_Setting().User().GetLockPickingLevel();
        level = std::min(level + 1, kLockPickingCap);
    }
    // Set ahead of the marker swap and the report below, so that from here on hovering,
    // AddChestMarker and a second OpenChest treat the chest as done.
    chest->opened = true;
    // A popup script may have switched this off; it is restored so the next popup closes normally
    // again.
    m_ClosePopupOnHoverChange = true;
    CloseChestPopup();
    // The strategy owns the new geometries and the cells merely point to them, which is why they
    // are collected here and unhooked in the destructor.
    for (Cell* cell : chest->cells) {
        // The open sheet has the closed one's layout: the tile's window picks the open picture.
        if (auto made = StartSheetCrossFade(*cell, m_OpenTexture, kTransitionPhase))
            m_OverlayGeometries.push_back(std::move(made));
        // One marker per chest, so the swap is done for the centre cell alone. The old marker goes
        // first because the new one uses the same key.
        if (cell->boardPos == glm::ivec2(chest->x, chest->y))
            if (auto miniMap = GetMiniMap()) {
                miniMap->RemoveMarker(cell->GetKey(), false);
                miniMap->AddMarker(cell->GetKey(),
                                   CreateMatch3UiSprite(chest->puzzle ? Parts::Match3Ui::kMiniMapChestOpenPuzzle
                                                                      : Parts::Match3Ui::kMiniMapChestOpen),
                                   {chest->x, chest->y});
            }
    }
    // Reports the stored target cell, which need not be the chest's centre.
    board.SetBoardValue(BVT_TreasureChestOpened, 0, 0.0f, m_TargetCell);
    CMatchBoard* b = &board;
    // The action keeps bare pointers to the chest and this strategy: the chest has to stay in the
    // GameField list until the delay is over.
    m_Worker.AddParallelAction(DoWait(kReleaseDelay))->AddNext(DoExecute([this, chest, b] {
        ReleaseChestItem(*chest, *b);
    }));
}

void CBoardTreasureChestStrategy::ReleaseChestItem(const TreasureChest& chest, CMatchBoard& board) {
    Cell* centre = board.GetCell(chest.x, chest.y);
    // -1 stands for no item. Resetting it below means a second release of the same chest gives
    // nothing.
    if (!centre || centre->hiddenItem == -1) return;
    const int item = centre->hiddenItem;
    board.SetBoardValue(BVT_ItemGet, item, 0.0f, {chest.x, chest.y - 1});
    centre->hiddenItem = -1;
}

void CBoardTreasureChestStrategy::AddFoundKey() { ++GetGameField().treasureChestKeysAvailable; }

// ---- markers -------------------------------------------------------------------------------

void CBoardTreasureChestStrategy::AddChestMarker(const Cell* cell) {
    if (!cell || cell->cellType != CT_TreasureChest) return;
    const TreasureChest* chest = FindChestOfCell(cell);
    // Exploring reports single cells, and a chest covers many; accepting the centre alone gives
    // one marker per chest.
    if (!chest || chest->opened || cell->boardPos != glm::ivec2(chest->x, chest->y)) return;
    auto miniMap = GetMiniMap();
    if (!miniMap) return;
    // Takes away whatever stands under this key, such as the upgrade's blinker or a marker from an
    // earlier call, before the ordinary marker is added.
    miniMap->RemoveMarker(cell->GetKey(), false);
    miniMap->AddMarker(
        cell->GetKey(),
        CreateMatch3UiSprite(chest->puzzle ? Parts::Match3Ui::kMiniMapChestPuzzle : Parts::Match3Ui::kMiniMapChest),
        {chest->x, chest->y + 1});
}

void CBoardTreasureChestStrategy::AddChestBlinkers(CMatchBoard&) {
    auto miniMap = GetMiniMap();
    if (!miniMap) return;
    // Chests in unexplored areas are marked too. The key comes from the centre position, so
    // AddChestMarker can later replace the blinker.
    for (const auto& chest : GetGameField().treasureChests)
        miniMap->AddMarker(CellKey(chest->x, chest->y), std::make_shared<CChestMiniMapBlinker>(),
                           {chest->x, chest->y + 1});
}

// ---- board values --------------------------------------------------------------------------

void CBoardTreasureChestStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float value,
                                               const glm::ivec2& pos) {
    switch (type) {
        case BVT_RollBackProgress:
            g_Setting().User().GetLockPickingLevel() = m_SavedLockPickingLevel;
            break;
        case BVT_SetLockPickerActive:
            // An id of 1 means active; any other id switches it off.
            m_LockPickerActive = id == 1;
            break;
        case BVT_KeyLeftInventory:
            // For this event the value is the icon's scale and pos is a screen position in pixels,
            // not a cell.
            FlyKey(board, value, pos);
            break;
        case BVT_CellExplored:
            AddChestMarker(board.GetCell(pos.x, pos.y));
            break;
        case BVT_MapRevealed:
            for (const auto& chest : GetGameField().treasureChests)
                if (!chest->opened) AddChestMarker(board.GetCell(chest->x, chest->y));
            break;
        case BVT_TreasureChestMinigameClosed:
            // No key flight here: the chest last shown in a popup opens in this same call.
            HideChestTutorials();
            OpenChest(board);
            break;
        case BVT_ItemFound: {
            const Cell* cell = board.GetCell(pos.x, pos.y);
            // Looks at what the cell hides, not at the event's id, so the item must still be in
            // the cell when the event arrives.
            if (cell && cell->hiddenItem == kKeyItem)
                m_Worker.AddParallelAction(DoWait(kKeyDelay))->AddNext(DoExecute([this] { AddFoundKey(); }));
            break;
        }
        case BVT_HoverCellChanged:
            OnHover(board, pos);
            break;
        case BVT_BlockTreasureChestPopup:
            // Stays off until a chest opens, the level ends or the layer is disabled.
            m_ClosePopupOnHoverChange = false;
            break;
        case BVT_LevelEnded:
        case BVT_LayerDisabled:
            m_ClosePopupOnHoverChange = true;
            CloseChestPopup();
            m_HoveredCell = nullptr;
            break;
        default:
            break;
    }
}

std::shared_ptr<CBoardTreasureChestStrategy> MakeBoardTreasureChestStrategy() {
    return std::make_shared<CBoardTreasureChestStrategy>();
}

}  // namespace Match
