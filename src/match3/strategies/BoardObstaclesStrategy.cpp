#include "match3/strategies/BoardObstaclesStrategy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/Constants.h"
#include "app/DebugMode.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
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
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/powerups/Zoom.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"
#include "minigames/MinigameType.h"
#include "platform/os/Path.h"
#include "script/ScriptHost.h"
#include "ui/Control.h"

namespace Match {
namespace {

constexpr const char* kMatchLayer = "match3_layer";
constexpr const char* kPopupLayer = "ObstaclePopupLayer";
constexpr const char* kTutorialsLayer = "tutorials_layer";
constexpr const char* kUiAtlas = "art/match3/ui/match3_ui_atlas.xml";
constexpr const char* kPopupPicture = "art/match3/ui/ob_backgrounds/ob_pop_{0}.jpg";
constexpr const char* kFixedSheet = "art/match3/board/obstacles_sheet_{0}_fixed.xml";
constexpr const char* kItemIconName = "OBItem";
constexpr float kPi = 3.1415927f;
constexpr int kNoMinigame = 8;

// The newest level build; a strategy of an older one leaves the table alone.
int g_LatestGeneration = 0;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool NeedsItem(const ObstacleUnlockingData& data) {
    return data.required == "Item" || data.required == "Item+Resource";
}

bool OpensOnRepair(const Cell& cell) {
    return cell.tileAttributes.count(CA_OB_OpenOnRepair) && cell.borderLayers.empty() && cell.tileType > 0;
}

glm::vec2 CellPixels(int x, int y) { return {float(x * kCellWidth), float(y * kCellHeight)}; }

// The sprite of the match interface atlas's frame, pivot at its centre.
std::shared_ptr<Core::CNode> UiSprite(const std::string& frame) {
    auto node = Core::CreateNode();
    SetAtlasFrame(kUiAtlas, frame, *node);
    return node;
}

// Moves the node's pivot and its position by the same amount, so it stays where it was.
void MovePivot(Core::CNode& node, const glm::vec2& pivot) {
    const glm::vec2 shift = pivot - node.GetPivot();
    node.SetPivot(pivot);
    node.SetPosition(node.GetPosition() + shift);
}

ActionPtr Rotate(const std::shared_ptr<Core::CNode>& icon, float from, float to, float t) {
    return DoRotate(icon, t, DoLine(from, to), true);
}
ActionPtr Fade(const std::shared_ptr<Core::CNode>& node, float from, float to, float t) {
    return DoOpacity(node, t, DoLine(from, to), false);
}

}  // namespace

ObstacleUnlockingData* FindObstacle(int id) {
    auto& table = GetGameField().obstacles;
    auto found = table.find(id);
    return found == table.end() ? nullptr : found->second.get();
}

CBoardObstaclesStrategy::CBoardObstaclesStrategy() = default;

CBoardObstaclesStrategy::~CBoardObstaclesStrategy() {
    m_Worker.ClearActions();
    m_EyeWorker.ClearActions();
    // Cells of a torn-down board may still point at a cross-faded picture: let go of them
    // before the pictures go.
    auto& field = GetGameField();
    for (const auto& cell : field.cells) {
        if (!cell) continue;
        if (cell->geometryTransition) {
            for (const auto& made : m_MadeGeometries)
                if (cell->geometryTransition->newGeometry == made.get()) {
                    cell->geometryTransition.reset();
                    break;  // the transition is gone: nothing left to compare
                }
        }
        if (cell && cell->ownLayer)
            for (const auto& made : m_MadeGeometries)
                if (cell->ownLayer->geometry == made.get()) cell->ownLayer->geometry = nullptr;
    }
    m_MadeGeometries.clear();
    for (const std::string& path : m_LoadedTextures) free_texture(path);
    // A strategy of an earlier level build must not empty the table of the level now played.
    if (m_Generation != 0 && m_Generation == g_LatestGeneration) field.obstacles.clear();
}

// ---- level start ---------------------------------------------------------------------------

void CBoardObstaclesStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) {
    m_Generation = ++g_LatestGeneration;
    // 1. The eye button starts hidden.
    m_EyeButton.reset();
    if (auto layer = Core::GetLayer(kMatchLayer)) m_EyeButton = layer->GetControl("ObstacleEyeButton");
    if (m_EyeButton) {
        m_EyeButton->SetOpacity(0.0f);
        m_EyeButton->SetEnable(false);
    }
    // 2. A fresh table.
    auto& table = GetGameField().obstacles;
    table.clear();

    // 3. The obstacle layers.
    const std::shared_ptr<TMXLoader> loader = map ? map->GetLoader() : nullptr;
    asIScriptFunction* hook = nullptr;
    if (auto popupLayer = Core::GetLayer(kPopupLayer)) hook = popupLayer->GetScriptFunction("generateUnlockData");
    if (loader) {
        for (TileLayerData& layer : loader->GetLayers()) {
            const std::string* layerName = layer.properties.Find("LayerName");
            if (!layerName || *layerName != "Obstacle") continue;
            auto data = std::make_shared<ObstacleUnlockingData>();
            for (const auto& row : layer.rows) {
                for (std::uint32_t gid : row) {
                    gid &= kTileIdMask;
                    if (gid == 0) continue;
                    TileSetData* tileset = loader->GetTileSetForGid(gid);
                    if (!tileset) continue;
                    auto tile = tileset->tileProperties.find(gid);
                    if (tile == tileset->tileProperties.end()) continue;
                    if (const std::string* type = tile->second.Find("ObstacleType")) data->type = Lower(*type);
                }
            }
            if (data->type.empty()) continue;
            const std::string* subIndex = layer.properties.Find("LayerSubIndex");
            data->id = subIndex ? std::atoi(subIndex->c_str()) : 0;
            const std::string* action = layer.properties.Find("UnlockAction");
            data->required = action ? *action : std::string();
            const bool leftOpen = data->required.empty();
            if (hook) Core::CallScriptFunction(hook, {Core::ScriptArg::Object(data.get())});
            if (data->required == "Minigame") {
                const int type = ParseMinigameType(data->minigame);
                if (type != kNoMinigame) {
                    const int level = g_Setting().User().ListEntry(IdList::Obstacles, type, 0);
                    data->minigameLevel = std::to_string(std::min(level, kMinigameLevelCap));
                }
            }
            const std::string picture = FormatString<std::string>(kPopupPicture, Lower(data->type));
            if (Os::PathExists(picture) && Core::GetTextureByPath(picture, true)) m_LoadedTextures.push_back(picture);
            table[data->id] = std::make_shared<ObstacleUnlockingData>(*data);

            // The item goes where the player can reach it before the obstacle: the first area
            // for the first obstacles, the area in front of it for the later ones.
            if (NeedsItem(*data) && leftOpen && !data->item.empty()) {
                TileLayerData* target = nullptr;
                if (data->id <= 1) {
                    target = loader->FindLayerByName("Main");
                } else {
                    const std::string front = std::to_string(data->id - 1);
                    for (TileLayerData& candidate : loader->GetLayers()) {
                        const std::string* name = candidate.properties.Find("LayerName");
                        const std::string* index = candidate.properties.Find("LayerSubIndex");
                        if (name && *name == "New" && index && *index == front) {
                            target = &candidate;
                            break;
                        }
                    }
                }
                if (target) target->properties.Set("PutItem_" + std::to_string(data->id), data->item);
                else std::cout << "Obstacles: no layer takes the item of obstacle " << data->id << "\n";
            }
        }
    }

    // 4. The cleared pictures, frame names by type.
    m_SheetTable.clear();
    for (int n = 1; n <= 2; ++n) {
        const std::string path = FormatString<int>(kFixedSheet, n);
        if (!Core::IsAtlasLoaded(path) && Os::PathExists(path)) load_atlas(path);
        if (!Core::IsAtlasLoaded(path)) continue;
        Atlas* atlas = get_atlas(path);
        if (!atlas) continue;
        if (!atlas->texture) atlas->load();
        for (const auto& part : atlas->parts) m_SheetTable[part->name] = atlas->texture;
    }

    // 5. The cells.
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            Cell* cell = board.GetCell(x, y);
            if (!cell || cell->cellType != CT_Obstacle) continue;
            auto& record = table[cell->obstacleid];
            if (!record) record = std::make_shared<ObstacleUnlockingData>();
            record->cells.push_back(cell);
        }
    }

    // 6. Centres and lock markers.
    for (auto& [id, record] : table) {
        int minX = 200, minY = 200, maxX = 0, maxY = 0;
        for (const Cell* cell : record->cells) {
            minX = std::min(minX, cell->boardPos.x);
            minY = std::min(minY, cell->boardPos.y);
            maxX = std::max(maxX, cell->boardPos.x);
            maxY = std::max(maxY, cell->boardPos.y);
        }
        if (record->cells.empty()) {
            record->centreX = record->centreY = 100;
        } else {
            record->centreX = (maxX - minX) / 2 + minX;
            record->centreY = (maxY - minY) / 2 + minY;
        }
        record->lockMarker = UiSprite("obLockedButton.png");
        record->lockMarker->SetPosition(CellPixels(record->centreX, record->centreY));
        board.GetTopNode()->attach_node(record->lockMarker);
    }

    // 7. The first area.
    ActivateArea(board, 0);
}

int CBoardObstaclesStrategy::FindObstacleIdOfCell(const Cell* cell) const {
    if (!cell) return -1;
    std::vector<int> ids;
    for (const auto& [id, record] : GetGameField().obstacles) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        const ObstacleUnlockingData* record = FindObstacle(id);
        for (const Cell* c : record->cells)
            if (c->boardPos == cell->boardPos) return id;
    }
    return -1;
}

void CBoardObstaclesStrategy::ActivateArea(CMatchBoard& board, int area) {
    const glm::ivec2 size = board.GetMapSize();
    std::set<int> ids;
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            const Cell* cell = board.GetCell(x, y);
            if (cell && cell->areaIndex == area && cell->cellType == CT_Obstacle &&
                !cell->tileAttributes.count(CA_OB_Accessible))
                ids.insert(cell->obstacleid);
        }
    for (int id : ids) {
        for (int x = 0; x < size.x; ++x)
            for (int y = 0; y < size.y; ++y) {
                Cell* cell = board.GetCell(x, y);
                if (!cell || cell->obstacleid != id) continue;
                if (cell->ownLayer) cell->ownLayer->shown = true;
                if (cell->areaIndex == area) cell->visible = true;
            }
        ObstacleUnlockingData* record = FindObstacle(id);
        // A second activation of a closed obstacle keeps the effect it has.
        if (!record || record->opened || record->ambientEffect) continue;
        auto effect = CEmitter::Create(record->type);
        if (!effect) continue;
        effect->SetLooped(true);
        effect->SetPositionMode(false);
        effect->SetPosition(CellPixels(record->centreX, record->centreY) +
                            glm::vec2(kHalfCellWidth, kHalfCellHeight));
        board.GetBoardEffects().push_back(effect);
        record->ambientEffect = effect;
    }
}

bool CBoardObstaclesStrategy::IsInsideObstacle(const CMatchBoard& board, const Cell& cell) {
    const glm::ivec2 size = board.GetMapSize();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = cell.boardPos.x + dx, y = cell.boardPos.y + dy;
            if (x < 0 || y < 0 || x >= size.x || y >= size.y) continue;
            const Cell* near = board.GetCell(x, y);
            if (near && near->cellType != CT_Obstacle) return false;
        }
    return true;
}

// ---- play ----------------------------------------------------------------------------------

void CBoardObstaclesStrategy::OnMatch(CMatchBoard& board, int kind, glm::ivec2, const CellList& cells) {
    if (kind == RF_Swap && !cells.empty() && m_ZoomMode != ZM_Idle && !CZoom::Active) ZoomBack(board);
}

void CBoardObstaclesStrategy::Update(CMatchBoard& board, const float& dt) {
    m_Worker.UpdateActions(dt);
    m_EyeWorker.UpdateActions(dt);
    AdvanceTransitions(dt);
    // A popup that its own layer has closed (its button, a click beside it) is no longer open.
    if (m_Popup) {
        const bool onStack = LayersController::HasLayer(kPopupLayer);
        if (onStack) m_PopupSeen = true;
        else if (m_PopupSeen) m_Popup.reset();
    }
    if (board.GetState() == GBS_Normal && m_PendingPopupCell && !m_Popup) {
        m_PopupDelay += dt;
        if (m_PopupDelay >= kPopupDelay) {
            OpenPopup(board, m_PendingPopupCell);
            m_PopupDelay = 0.0f;
        }
    }
    MarkObstaclesInView(board);
    UpdateEyeButton(board);
    UpdateZoom(board, dt);
}

void CBoardObstaclesStrategy::MarkObstaclesInView(CMatchBoard& board) {
    // The level keeps obstacle cells locked, so the board's exploring never reaches them: an
    // obstacle becomes known as soon as one of its shown cells lies in the view.
    const CellWindow& v = board.GetViewWindow();
    std::vector<std::pair<int, Cell*>> seen;
    for (const auto& [id, record] : GetGameField().obstacles) {
        if (!record || record->miniMapKey != 0 || record->opened || record->unlocking) continue;
        for (Cell* cell : record->cells) {
            const glm::ivec2 p = cell->boardPos;
            if (p.x < v.x0 || p.x > v.x1 || p.y < v.y0 || p.y > v.y1) continue;
            if (!cell->ownLayer || !cell->ownLayer->shown) continue;
            seen.emplace_back(id, cell);
            break;
        }
    }
    // Several at once get their placeholders in the order of their ids.
    std::sort(seen.begin(), seen.end());
    for (const auto& [id, cell] : seen) AddObstacleMarker(cell, id);
}

void CBoardObstaclesStrategy::AdvanceTransitions(float dt) {
    for (auto it = m_Transitioning.begin(); it != m_Transitioning.end();) {
        const ObstacleUnlockingData* record = FindObstacle(*it);
        bool left = false;
        if (record) {
            for (Cell* cell : record->cells) {
                if (!cell->geometryTransition) continue;
                if (!cell->AdvanceGeometryTransition(dt)) left = true;
            }
        }
        it = left ? std::next(it) : m_Transitioning.erase(it);
    }
}

void CBoardObstaclesStrategy::UpdateEyeButton(CMatchBoard& board) {
    if (!m_EyeButton) return;
    if (m_EyeButtonCell && !m_EyeButton->GetEnable() && !m_EyeWorker.HasActions()) {
        const ObstacleUnlockingData* record = FindObstacle(FindObstacleIdOfCell(m_EyeButtonCell));
        if (record) {
            m_EyeButton->SetEnable(true);
            m_EyeOffset = CellPixels(record->centreX, record->centreY);
            if (auto inner = m_EyeButton->GetChild("ObstacleEyeBtn")) inner->SetPosition(m_EyeOffset);
            m_EyeWorker.AddAction(Fade(m_EyeButton, 0.0f, 1.0f, kEyeFade));
        }
    }
    if (m_EyeButton->GetEnable()) {
        m_EyeButton->SetPosition(board.GetZoomedOffset());
        if (auto inner = m_EyeButton->GetChild("ObstacleEyeBtn")) inner->SetPosition(m_EyeOffset * board.GetScale());
    }
}

void CBoardObstaclesStrategy::StartZoom(CMatchBoard& board, float target, int mode) {
    m_ZoomStart = board.GetScale().x;
    m_ZoomTarget = target;
    m_ZoomElapsed = 0.0f;
    m_ZoomDuration = kZoomDuration;
    m_ZoomMode = mode;
}

void CBoardObstaclesStrategy::ZoomOut(CMatchBoard& board) { StartZoom(board, kZoomOutScale, ZM_Out); }
void CBoardObstaclesStrategy::ZoomBack(CMatchBoard& board) { StartZoom(board, 1.0f, ZM_Back); }

void CBoardObstaclesStrategy::UpdateZoom(CMatchBoard& board, float dt) {
    if ((m_ZoomMode != ZM_Out && m_ZoomMode != ZM_Back) || m_ZoomElapsed < 0.0f) return;
    m_ZoomElapsed = std::min(m_ZoomElapsed + dt, m_ZoomDuration);
    const float t = std::min(m_ZoomElapsed / m_ZoomDuration, 1.0f);
    // The last step lands on the target exactly, whatever the cosine's rounding.
    const float v = t >= 1.0f ? 1.0f : std::min((1.0f - std::cos(kPi * t)) / 2.0f, 1.0f);
    const float scale = (1.0f - v) * m_ZoomStart + v * m_ZoomTarget;
    board.SetScale(scale, scale);
    board.SetBoardValue(BVT_RefreshBoardPos, 0, 0.0f, {0, 0});
    if (v >= 1.0f) {
        m_ZoomElapsed = -1.0f;
        if (m_ZoomTarget == 1.0f) m_ZoomMode = m_ZoomMode == ZM_Back ? ZM_BackAfterMatch : ZM_Idle;
    }
}

void CBoardObstaclesStrategy::HidePopupAndEyeButton() {
    if (m_Popup) {
        CloseObstaclePopup();
        m_Popup.reset();
    }
    m_PendingPopupCell = nullptr;
    if (m_EyeButton && m_EyeButton->GetEnable()) {
        m_EyeWorker.ClearActions();
        m_EyeWorker.AddAction(Fade(m_EyeButton, m_EyeButton->GetOpacity(), 0.0f, kEyeFade));
        m_EyeButtonCell = nullptr;
        m_EyeButton->SetEnable(false);
        m_EyeButton->SetOpacity(0.0f);
    }
}

void CBoardObstaclesStrategy::OpenPopup(CMatchBoard& board, Cell* cell) {
    if (!cell || cell->cellType != CT_Obstacle || cell->HasChip()) return;
    const ObstacleUnlockingData* record = FindObstacle(cell->obstacleid);
    if (!record || record->opened || record->unlocking || LayersController::HasLayer(kPopupLayer)) return;
    auto popup = GetObstaclePopup();
    auto node = std::dynamic_pointer_cast<Core::CNode>(popup);
    if (!popup) return;
    m_Popup = popup;
    m_PopupSeen = false;
    popup->SetData(*record);
    if (node) {
        const ObstacleUnlockingData* centre = record;
        Cell* centreCell = board.GetCell(centre->centreX, centre->centreY);
        const glm::vec2 pixel = centreCell ? centreCell->GetPixelPosition() : CellPixels(centre->centreX, centre->centreY);
        node->SetPosition(board.GetOffset() + pixel + glm::vec2(kHalfCellWidth, kHalfCellHeight));
        Core::BoundsRect bounds = node->GetBounds();
        node->SetPivot({std::trunc(bounds.Width() / 2.0f), std::trunc(bounds.Height() / 2.0f)});
        bounds = node->GetBounds();
        const glm::ivec2 layout = GetLayoutSize();
        float dx = 0.0f, dy = 0.0f;
        if (bounds.maxX > float(layout.x - kPopupMargin)) dx = bounds.maxX - float(layout.x - kPopupMargin);
        if (bounds.maxY > float(layout.y - kPopupMargin)) dy = bounds.maxY - float(layout.y - kPopupMargin);
        if (bounds.minX < float(kPopupMargin)) dx = bounds.minX - float(kPopupMargin);
        if (bounds.minY < float(kPopupMargin)) dy = bounds.minY - float(kPopupMargin);
        const glm::vec2 p = node->GetPosition();
        node->SetPosition({std::trunc(p.x - dx), std::trunc(p.y - dy)});
    }
    make_transition("match3", kPopupLayer, false, false);
    if (auto tutorials = Core::GetLayer(kTutorialsLayer)) tutorials->PostMessage(Message("HideTutorial", "Tutorial_17"));
}

void CBoardObstaclesStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) {
    switch (type) {
        case BVT_LevelEnded:
        case BVT_LayerDisabled:
            HidePopupAndEyeButton();
            break;
        case BVT_HoverCellChanged: {
            Cell* cell = board.GetCell(pos.x, pos.y);
            if (cell && cell->cellType == CT_Obstacle && cell->ownLayer && cell->ownLayer->shown && !cell->HasChip() &&
                IsInsideObstacle(board, *cell) && !cell->tileAttributes.count(CA_OB_Accessible)) {
                const ObstacleUnlockingData* record = FindObstacle(cell->obstacleid);
                if (!record) {
                    HidePopupAndEyeButton();
                } else if (!record->opened) {
                    m_PendingPopupCell = cell;
                    m_PopupDelay = 0.0f;
                } else {
                    m_EyeButtonCell = cell;
                }
            } else {
                HidePopupAndEyeButton();
            }
            break;
        }
        case BVT_UnlockObstacle: {
            int obstacle = id;
            if (obstacle == -1) obstacle = FindObstacleIdOfCell(board.GetCell(pos.x, pos.y));
            if (obstacle < 0 && id == -1) break;
            if (Pay(board, obstacle)) StartUnlock(board, obstacle);
            break;
        }
        case BVT_CellExplored: {
            Cell* cell = board.GetCell(pos.x, pos.y);
            if (cell && cell->cellType == CT_Obstacle) AddObstacleMarker(cell, FindObstacleIdOfCell(cell));
            break;
        }
        case BVT_ObstacleEyeButtonPress: {
            if (!m_EyeButtonCell) break;
            const ObstacleUnlockingData* record =
                FindObstacle(FindObstacleIdOfCell(board.GetCell(m_EyeButtonCell->boardPos.x, m_EyeButtonCell->boardPos.y)));
            if (!record) break;
            board.SetBoardValue(BVT_FlyStartWithoutScale, 0, 0.0f, {record->centreX, record->centreY});
            ZoomOut(board);
            break;
        }
        case BVT_MapRevealed:
            RevealMap(board);
            break;
        case BVT_ItemLeftInventory:
            FlyItem(board, id, value, glm::vec2(pos));
            break;
        case BVT_BlinkObstacle:
            if (id >= 0) Blink(id);
            else StopBlink();
            break;
        case BVT_EyeBallPressed:
            if (m_EyeButton) {
                m_EyeButton->SetOpacity(0.0f);
                m_EyeButton->SetEnable(false);
            }
            m_EyeButtonCell = nullptr;
            break;
        case BVT_MoveItemToUnlockOB:
            TakeItem(id);
            break;
        case BVT_FlyFinishedNotify:
            if (m_ZoomMode != ZM_Idle) ZoomBack(board);
            break;
        case BVT_PowerUpClicked:
            if (id == 5) m_ZoomMode = ZM_Idle;
            else if (m_ZoomMode != ZM_Idle) ZoomBack(board);
            break;
        case BVT_RollBackProgress:
            for (const auto& [minigame, level] : m_RememberedLevels)
                g_Setting().User().SetListEntry(IdList::Obstacles, minigame, static_cast<int16_t>(level));
            break;
        default:
            break;
    }
}

// ---- paying and unlocking ------------------------------------------------------------------

void CBoardObstaclesStrategy::TakeItem(int id) {
    ObstacleUnlockingData* record = FindObstacle(id);
    if (!record || record->item.empty() || m_Paid.count(id)) return;
    record->unlocking = true;
    if (record->lockMarker) {
        FadeOutAndRemoveNode(record->lockMarker);
        record->lockMarker.reset();
    }
    if (auto inventory = GetInventoryPanel()) inventory->UseItem(record->item, id);
}

void CBoardObstaclesStrategy::FlyItem(CMatchBoard& board, int id, float scale, const glm::vec2& screen) {
    const ObstacleUnlockingData* record = FindObstacle(id);
    if (!record || record->item.empty()) return;
    auto icon = createOBItemIcon(record->item);
    icon->SetName(kItemIconName);
    const float boardScale = board.GetScale().x;
    icon->SetScale({scale / boardScale, scale / boardScale});
    const glm::vec2 zoomed = board.GetZoomedOffset();
    icon->SetPosition({(screen.x - zoomed.x - 1.4f * kHalfCellWidth) / boardScale,
                       (screen.y - zoomed.y - 1.4f * kHalfCellHeight) / boardScale});
    board.GetTopNode()->attach_node(icon);
    const Cell* centre = board.GetCell(record->centreX, record->centreY);
    const glm::vec2 target = centre ? centre->GetPixelPosition() : CellPixels(record->centreX, record->centreY);
    m_Worker.AddParallelAction(DoMove(icon, kItemFlight, MakeFlyPathStrategy(icon->GetPosition(), target, "KeyCollect"), false));
    m_Worker.AddParallelAction(DoScale(icon, kItemFlight, DoLineVec(icon->GetScale(), {1.0f, 1.0f}), false))
        ->AddNext(DoExecute([&board, id] { board.SetBoardValue(BVT_UnlockObstacle, id, 0.0f, {0, 0}); }));
}

bool CBoardObstaclesStrategy::Pay(CMatchBoard& board, int id) {
    ObstacleUnlockingData* record = FindObstacle(id);
    // Once paid, a repeated unlock (only a script can send one) neither pays nor plays again.
    if (!record || !m_Paid.insert(id).second) return false;
    record->unlocking = true;
    if (record->lockMarker) {
        FadeOutAndRemoveNode(record->lockMarker);
        record->lockMarker.reset();
    }
    if (record->required == "Minigame") {
        const int type = ParseMinigameType(record->minigame);
        if (type != kNoMinigame) {
            UserSetting& user = g_Setting().User();
            const int level = user.ListEntry(IdList::Obstacles, type, 0);
            // The first unlock of a type in this level keeps the level to go back to.
            m_RememberedLevels.emplace(type, level);
            user.SetListEntry(IdList::Obstacles, type, static_cast<int16_t>(std::min(level + 1, kMinigameLevelCap)));
        }
    } else if (record->required == "Resource" || record->required == "Item+Resource") {
        const ResourceInfo* kind = FindResourceInfo(record->resourceType);
        if (!kind) {
            std::cout << "Obstacles: obstacle " << id << " asks for resource type " << record->resourceType
                      << ", which has no kind; nothing is paid\n";
        } else {
            for (const ResourceInfo& other : g_GameDatabase().ResourceInfos)
                if (other.Name == kind->Name)
                    board.SetBoardValue(BVT_AddResource, other.Type, -float(record->resourceCount), {0, 0});
        }
    }
    g_Setting().SetTutorialShowed("Tutorial_31");
    if (auto tutorials = Core::GetLayer(kTutorialsLayer)) {
        tutorials->PostMessage(Message("HideTutorial", "Tutorial_28"));
        tutorials->PostMessage(Message("HideHint", ""));
    }
    return true;
}

void CBoardObstaclesStrategy::StartUnlock(CMatchBoard& board, int id) {
    m_Worker.AddParallelAction(DoWait(kUnlockSoundDelay))->AddNext(DoExecute([this, id] { PlayUnlockSound(id); }));
    const float length = PlayUnlockAnimation(id, board);
    m_Worker.AddParallelAction(DoWait(kTransitionLead))
        ->AddNext(DoWait(length))
        ->AddNext(DoExecute([this, &board, id] { StartCellTransition(id, board); }))
        ->AddNext(DoWait(kFinishDelay))
        ->AddNext(DoExecute([this, &board, id] { FinishUnlock(id, board); }));
}

void CBoardObstaclesStrategy::PlayUnlockSound(int id) {
    const ObstacleUnlockingData* record = FindObstacle(id);
    if (record && !record->unlockSound.empty()) g_GameSound().PlaySound(record->unlockSound, false);
}

void CBoardObstaclesStrategy::StartCellTransition(int id, CMatchBoard& board) {
    ObstacleUnlockingData* record = FindObstacle(id);
    if (!record) return;
    record->opened = true;
    if (record->ambientEffect) {
        auto& effects = board.GetBoardEffects();
        effects.erase(std::remove(effects.begin(), effects.end(), record->ambientEffect), effects.end());
        record->ambientEffect.reset();
    }
    m_Transitioning.insert(id);
    auto sheet = m_SheetTable.find(record->type);
    for (Cell* cell : record->cells) {
        if (OpensOnRepair(*cell) && board.GetMatchStrategy())
            cell->chipType = board.GetMatchStrategy()->NewGemAt(board, cell->boardPos.x, cell->boardPos.y);
        // A blink ends before the cross-fade takes the cell.
        if (cell->geometryTransition && cell->geometryTransition->looping) EndBlink(*cell);
        if (sheet == m_SheetTable.end() || !cell->ownLayer || !cell->ownLayer->geometry) continue;
        std::unique_ptr<Core::Geometry, Core::GeometryRelease> made(new Core::Geometry());
        made->CopyFrom(*cell->ownLayer->geometry);
        // The copy keeps the tile's place on the sheet: the cleared sheet has the same layout.
        glm::vec2 uvMin, uvMax;
        bool rotated = false;
        cell->ownLayer->geometry->GetUvRect(uvMin, uvMax, rotated);
        made->SetUvRect(uvMin, uvMax, rotated);
        made->Transform(cell->ownLayer->transform, 1.0f);
        made->set_texture(sheet->second);
        auto t = std::make_unique<CellGeometryTransition>();
        t->newGeometry = made.get();
        t->oldGeometry = cell->ownLayer->geometry;
        t->duration = kTransitionPhase;
        cell->geometryTransition = std::move(t);
        m_MadeGeometries.push_back(std::move(made));
    }
}

void CBoardObstaclesStrategy::FinishUnlock(int id, CMatchBoard& board) {
    ObstacleUnlockingData* record = FindObstacle(id);
    if (!record) return;
    if (auto miniMap = GetMiniMap()) miniMap->RemoveMarker(record->miniMapKey, false);
    for (Cell* cell : record->cells) {
        if (!OpensOnRepair(*cell)) continue;
        cell->locked = false;
        cell->enabled = true;
        cell->visible = true;
        if (m_MapRevealed) cell->explored = true;
    }
    const glm::ivec2 size = board.GetMapSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            Cell* cell = board.GetCell(x, y);
            if (!cell || cell->areaIndex != id) continue;
            if (m_MapRevealed) cell->explored = true;
            cell->locked = false;
            cell->chipAlpha = 1.0f;
            cell->visible = true;
            cell->fadeAlpha = 0.0f;
            cell->fade = std::make_unique<CellFade>(CellFade{0.0f, 1.0f, 0.0f, 0.0f, 0.5f, false});
            cell->fade->keepOwnLayerOpaque = cell->cellType == CT_Obstacle && FindObstacleIdOfCell(cell) >= 0;
            if (cell->ownLayer) cell->ownLayer->shown = true;
            for (auto& layer : cell->borderLayers) layer->shown = true;
            for (auto& layer : cell->borderEmbellishmentLayers) layer->shown = true;
        }
    ActivateArea(board, id);
    board.SetBoardValue(BVT_AreaOpened, id, 0.0f, {0, 0});
}

void CBoardObstaclesStrategy::FadeOutAndRemoveNode(const std::shared_ptr<Core::CNode>& node) {
    if (!node) return;
    m_Worker.AddParallelAction(Fade(node, node->GetOpacity(), 0.0f, 0.3f))->AddNext(DoExecute([node] {
        if (auto parent = node->GetParent()) parent->RemoveChild(node);
    }));
}

// ---- blink, markers ------------------------------------------------------------------------

void CBoardObstaclesStrategy::EndBlink(Cell& cell) {
    if (!cell.geometryTransition || !cell.geometryTransition->looping) return;
    if (Core::Geometry* old = cell.geometryTransition->oldGeometry) old->SetAlpha(1.0f);
    cell.geometryTransition.reset();
}

void CBoardObstaclesStrategy::Blink(int id) {
    const ObstacleUnlockingData* record = FindObstacle(id);
    if (!record || !m_SheetTable.count(record->type)) return;
    m_Transitioning.insert(id);
    for (Cell* cell : record->cells) {
        if (!cell->ownLayer || cell->geometryTransition) continue;
        auto t = std::make_unique<CellGeometryTransition>();
        t->oldGeometry = cell->ownLayer->geometry;
        t->duration = kTransitionPhase;
        t->looping = true;
        cell->geometryTransition = std::move(t);
    }
}

void CBoardObstaclesStrategy::StopBlink() {
    for (auto it = m_Transitioning.begin(); it != m_Transitioning.end();) {
        const ObstacleUnlockingData* record = FindObstacle(*it);
        bool left = false;
        if (record)
            for (Cell* cell : record->cells) {
                EndBlink(*cell);
                if (cell->geometryTransition) left = true;
            }
        it = left ? std::next(it) : m_Transitioning.erase(it);
    }
}

void CBoardObstaclesStrategy::AddObstacleMarker(Cell* cell, int id) {
    ObstacleUnlockingData* record = FindObstacle(id);
    if (id < 0 || !record || !cell || record->miniMapKey != 0) return;
    if (!record->item.empty() && NeedsItem(*record))
        if (auto inventory = GetInventoryPanel()) inventory->AddObstacleItem(record->item, record->type);
    record->miniMapKey = cell->GetKey();
    auto marker = CreateMatch3UiSprite("MiniMap_" + Lower(record->type));
    auto lock = CreateMatch3UiSprite("lockedObstacle");
    lock->SetPosition(marker->GetPivot());
    marker->attach_node(lock);
    if (auto miniMap = GetMiniMap()) miniMap->AddMarker(cell->GetKey(), marker, {record->centreX + 1, record->centreY + 1});
}

void CBoardObstaclesStrategy::RevealMap(CMatchBoard& board) {
    m_MapRevealed = true;
    std::vector<int> ids;
    for (const auto& [id, record] : GetGameField().obstacles) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        const ObstacleUnlockingData* record = FindObstacle(id);
        AddObstacleMarker(board.GetCell(record->centreX, record->centreY), record->id);
    }
    const glm::ivec2 size = board.GetMapSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            Cell* cell = board.GetCell(x, y);
            if (cell && cell->HasChip() && !cell->locked && cell->visible) cell->explored = true;
        }
}

// ---- unlock animations ---------------------------------------------------------------------

void CBoardObstaclesStrategy::SpawnOneShotEffect(CMatchBoard& board, const std::shared_ptr<Core::CNode>& node,
                                                 const std::string& name) {
    auto effect = CEmitter::Create(name);
    if (!effect || !node) return;
    effect->SetPosition(node->GetPosition());
    effect->SetLooped(false);
    auto top = board.GetTopNode();
    top->attach_node(effect);
    m_Worker.AddParallelAction(DoWait(kOneShotLife))->AddNext(DoExecute([top, effect] { top->RemoveChild(effect); }));
}

float CBoardObstaclesStrategy::PlayUnlockAnimation(int id, CMatchBoard& board) {
    ZoomOut(board);
    const ObstacleUnlockingData* record = FindObstacle(id);
    const glm::ivec2 centre = record ? glm::ivec2(record->centreX, record->centreY) : glm::ivec2(100, 100);
    board.SetBoardValue(BVT_FlyStartWithoutScale, 0, 0.0f, centre);
    float result = kPlainAnimation;
    auto top = board.GetTopNode();
    auto icon = top->GetChild(kItemIconName);
    if (!record || !NeedsItem(*record) || !icon) return result;
    const Cell* centreCell = board.GetCell(centre.x, centre.y);
    const bool mirrored = centreCell && centreCell->ownLayer && centreCell->ownLayer->scale.x < 0.0f;
    const glm::vec2 p0 = icon->GetPivot();
    auto remove = [top, icon] { top->RemoveChild(icon); };
    auto cycles = [&](int count, auto addCycle, ActionPtr chain) {
        for (int i = 0; i < count; ++i) chain = addCycle(chain);
        return chain;
    };
    const std::string& type = record->type;
    CMatchBoard* b = &board;
    if (type == "forest") {
        MovePivot(*icon, {p0.x * 1.8f, p0.y * 2.0f});
        ActionPtr chain = m_Worker.AddParallelAction(DoWait(0.3f));
        chain = cycles(3, [&](ActionPtr c) {
            c = c->AddNext(Rotate(icon, 0, 20, 0.3f))->AddNext(Rotate(icon, 20, -60, 0.25f))->AddNext(Rotate(icon, -60, 0, 0.1f));
            c = c->AddNext(DoExecute([this, b, icon] { SpawnOneShotEffect(*b, icon, "WoodCuter"); }));
            return c->AddNext(DoWait(0.18f));
        }, chain);
        chain->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.2f;
    } else if (type == "lians") {
        MovePivot(*icon, {0.0f, 0.0f});
        if (!mirrored) {
            const glm::vec2 from = icon->GetPosition();
            m_Worker.AddParallelAction(DoMove(icon, 0.2f, DoLineVec(from, from - glm::vec2(150.0f, 0.0f)), false));
        }
        ActionPtr chain = m_Worker.AddParallelAction(Rotate(icon, 0, -90, 0.2f));
        chain = cycles(3, [&](ActionPtr c) {
            c = c->AddNext(Rotate(icon, -90, -80, 0.25f))->AddNext(Rotate(icon, -80, -180, 0.2f))->AddNext(Rotate(icon, -180, -90, 0.25f));
            return c->AddNext(DoExecute([this, b, icon] { SpawnOneShotEffect(*b, icon, "LianaCuter"); }));
        }, chain);
        chain->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.8f;
    } else if (type == "cave") {
        auto torch = CEmitter::Create("TorchFire");
        std::shared_ptr<Core::CNode> torchNode = torch;
        if (torch) {
            torch->SetPosition(icon->GetPosition() - glm::vec2(45.0f, 22.0f));
            torch->SetLooped(false);
            torch->SetOpacity(0.0f);
            top->attach_node(torch);
            m_Worker.AddParallelAction(DoWait(1.4f))->AddNext(Fade(torchNode, 1, 0, 0.3f));
        }
        ActionPtr chain = m_Worker.AddParallelAction(DoWait(0.5f));
        if (torch) chain = chain->AddNext(Fade(torchNode, 0, 1, 0.2f));
        chain->AddNext(DoWait(0.7f))->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.0f;
    } else if (type == "rockpile") {
        MovePivot(*icon, {0.0f, p0.y * 2.0f});
        ActionPtr chain = m_Worker.AddParallelAction(DoWait(0.25f));
        chain = cycles(4, [&](ActionPtr c) {
            c = c->AddNext(Rotate(icon, 0, 10, 0.15f))->AddNext(Rotate(icon, 10, -90, 0.22f))->AddNext(Rotate(icon, -90, 0, 0.21f));
            return c->AddNext(DoExecute([this, b, icon] { SpawnOneShotEffect(*b, icon, "StoneCuter"); }));
        }, chain);
        chain->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.2f;
    } else {
        m_Worker.AddParallelAction(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
    }
    return result;
}

std::shared_ptr<CBoardObstaclesStrategy> MakeBoardObstaclesStrategy() {
    return std::make_shared<CBoardObstaclesStrategy>();
}

// ---- debug steps ---------------------------------------------------------------------------

bool RunObstaclesDebug(const std::string& step) {
    if (step != "blink" && step != "unlock") return false;
    auto board = GetMatchBoard();
    if (!is_cheat_enabled() || !board) return true;
    std::shared_ptr<CBoardObstaclesStrategy> strategy;
    for (const auto& s : board->GetStrategies())
        if ((strategy = std::dynamic_pointer_cast<CBoardObstaclesStrategy>(s))) break;
    if (!strategy) return true;
    const int id = strategy->FindObstacleIdOfCell(board->GetCellOnMouse());
    if (step == "blink") {
        const bool blinking = strategy->GetTransitioning().count(id) != 0;
        board->SetBoardValue(BVT_BlinkObstacle, blinking || id < 0 ? -1 : id, 0.0f, {0, 0});
        return true;
    }
    const ObstacleUnlockingData* record = FindObstacle(id);
    if (!record || record->opened || record->unlocking) return true;
    if (NeedsItem(*record) && !record->item.empty() && record->isItemAvailable(record->item))
        board->SetBoardValue(BVT_MoveItemToUnlockOB, id, 0.0f, {0, 0});
    else
        board->SetBoardValue(BVT_UnlockObstacle, id, 0.0f, {0, 0});
    return true;
}

}  // namespace Match
