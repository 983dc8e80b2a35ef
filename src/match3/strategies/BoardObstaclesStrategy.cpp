// The obstacle strategy of the board: its life (the level's obstacles read at the start,
// their areas, the teardown that lets go of what it made) and the board's hooks (update,
// matches, board values), its factory and its debug steps. How obstacles show is in
// BoardObstaclesStrategyView.cpp, paying for them and opening them in
// BoardObstaclesStrategyUnlock.cpp.
#include "match3/strategies/BoardObstaclesStrategy.h"

#include <unordered_set>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "match3/strategies/BoardCards.h"
#include "match3/strategies/BoardObstaclesStrategyParts.h"

namespace Match {

using namespace obstacleparts;

namespace {

// The newest level build; a strategy of an older one leaves the table alone.
int g_LatestGeneration = 0;

}  // namespace

// Looks the id up with find rather than operator[], so asking for an unknown obstacle returns null
// and leaves no empty record behind in the shared table. The pointer is borrowed: it is good only
// while the table holds the record, and both Init and the destructor can clear the table.
ObstacleUnlockingData* FindObstacle(int id) {
    auto& table = GetGameField().obstacles;
    auto found = table.find(id);
    return found == table.end() ? nullptr : found->second.get();
}

CBoardObstaclesStrategy::CBoardObstaclesStrategy() = default;

// The order matters here: running actions are dropped first, then the cells' raw pointers to
// pictures made by this strategy, then the pictures themselves, then the textures. The shared
// table comes last, and only under the generation check.
CBoardObstaclesStrategy::~CBoardObstaclesStrategy() {
    m_Worker.ClearActions();
    m_EyeWorker.ClearActions();
    // Cells of a torn-down board may still point at a cross-faded picture: let go of them
    // before the pictures go. Looked up in a set: the table's 40,000 cells each compared with
    // every picture made cost the frame of the summary's "Continue" 11 to 14 ms.
    auto& field = GetGameField();
    std::unordered_set<const Core::Geometry*> made;
    made.reserve(m_MadeGeometries.size());
    for (const auto& geometry : m_MadeGeometries) made.insert(geometry.get());
    if (!made.empty()) {
        for (const auto& cell : field.cells) {
            if (!cell) continue;
            // A transition whose target picture is one of ours is dropped whole, while a cell's
            // own layer just loses its picture pointer and stays with the cell.
            if (cell->geometryTransition && made.count(cell->geometryTransition->newGeometry))
                cell->geometryTransition.reset();
            if (cell->ownLayer && made.count(cell->ownLayer->geometry)) cell->ownLayer->geometry = nullptr;
        }
    }
    m_MadeGeometries.clear();
    // Init records a path only when the popup picture was found and loaded, so obstacles without a
    // picture add nothing to free here.
    for (const std::string& path : m_LoadedTextures) free_texture(path);
    // A strategy of an earlier level build must not empty the table of the level now played.
    if (m_Generation != 0 && m_Generation == g_LatestGeneration) field.obstacles.clear();
}

// ---- level start ---------------------------------------------------------------------------

void CBoardObstaclesStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) {
    // The first number handed out is 1, so 0 can't belong to a build that ran Init. If the next
    // level's strategy is initialised before the old one dies, the old one holds, say, 4 while the
    // latest is 5, and its destructor leaves the new table alone.
    m_Generation = ++g_LatestGeneration;
    // 1. The eye button starts hidden.
    m_EyeButton.reset();
    if (auto layer = Core::GetLayer(kMatch3LayerName)) m_EyeButton = layer->GetControl("ObstacleEyeButton");
    if (m_EyeButton) {
        m_EyeButton->SetOpacity(0.0f);
        m_EyeButton->SetEnable(false);
    }
    // 2. A fresh table.
    auto& table = GetGameField().obstacles;
    table.clear();

    // 3. The obstacle layers.
    const std::shared_ptr<TMXLoader> loader = map ? map->GetLoader() : nullptr;
    // Stays null when the popup layer is missing or has no such script function. The records then
    // keep just what the map's properties and tiles gave them.
    asIScriptFunction* hook = nullptr;
    if (auto popupLayer = Core::GetLayer(kObstaclePopupLayerName))
        hook = popupLayer->GetScriptFunction("generateUnlockData");
    if (loader) {
        for (TileLayerData& layer : loader->GetLayers()) {
            const std::string* layerName = layer.properties.Find("LayerName");
            if (!layerName || *layerName != "Obstacle") continue;
            auto data = std::make_shared<ObstacleUnlockingData>();
            for (const auto& row : layer.rows) {
                for (std::uint32_t gid : row) {
                    // A TMX gid carries flip flags in its top bits. They have to be masked off
                    // before the tileset and property lookups, which are keyed by the plain gid.
                    // Zero is an empty square.
                    gid &= kTileIdMask;
                    if (gid == 0) continue;
                    TileSetData* tileset = loader->GetTileSetForGid(gid);
                    if (!tileset) continue;
                    auto tile = tileset->tileProperties.find(gid);
                    if (tile == tileset->tileProperties.end()) continue;
                    // The whole layer is scanned without an early exit, so if its tiles name
                    // different types, the last one in row order wins.
                    if (const std::string* type = tile->second.Find("ObstacleType")) data->type = Lower(*type);
                }
            }
            // A layer with no typed tile makes no record here. Cells that carry its obstacle id
            // still get a bare record in step 5.
            if (data->type.empty()) continue;
            const std::string* subIndex = layer.properties.Find("LayerSubIndex");
            // A missing or non-numeric sub index gives 0. Ids should be unique among the obstacle
            // layers, because a later layer with the same id replaces the earlier record when it
            // is stored below.
            data->id = subIndex ? std::atoi(subIndex->c_str()) : 0;
            const std::string* action = layer.properties.Find("UnlockAction");
            data->required = action ? *action : std::string();
            // Must be read before the script call: the script receives the record itself and may
            // fill in the requirement, and the item placement below needs to know whether the map
            // left it open.
            const bool leftOpen = data->required.empty();
            if (hook) Core::CallScriptFunction(hook, {Core::ScriptArg::Object(data.get())});
            // Tested after the script call, so a minigame requirement set by the script gets its
            // level too. The level comes from the player's saved list, is capped, and is kept as
            // text.
            if (data->required == "Minigame") {
                const int type = ParseMinigameType(data->minigame);
                if (type != kNoMinigame) {
                    const int level = g_Setting().User().ListEntry(IdList::Obstacles, type, 0);
                    data->minigameLevel = std::to_string(std::min(level, kMinigameLevelCap));
                }
            }
            const std::string picture = FormatString<std::string>(kPopupPicture, Lower(data->type));
            if (Os::PathExists(picture) && Core::GetTextureByPath(picture, true)) m_LoadedTextures.push_back(picture);
            // The table gets a copy. What the script wrote during its call is included, but a
            // pointer to the object it was handed would not reach the record used in play.
            table[data->id] = std::make_shared<ObstacleUnlockingData>(*data);

            // The item goes where the player can reach it before the obstacle: the first area
            // for the first obstacles, the area in front of it for the later ones.
            if (NeedsItem(*data) && leftOpen && !data->item.empty()) {
                TileLayerData* target = nullptr;
                if (data->id <= 1) {
                    target = loader->FindLayerByName("Main");
                } else {
                    // Obstacle 3, for example, looks for the layer named "New" with sub index "2".
                    // Ids 0 and 1 have used "Main" above.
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
                // The obstacle id is part of the property name, so one layer can hold the items of
                // several obstacles without one overwriting another.
                if (target)
                    target->properties.Set("PutItem_" + std::to_string(data->id), data->item);
                else
                    std::cout << "Obstacles: no layer takes the item of obstacle " << data->id << "\n";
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
        // The texture has to be there before the names are entered, since the table stores the
        // texture pointer as it is at that moment. A frame name found in both sheets ends up with
        // the second one.
        if (!atlas->texture) atlas->load();
        for (const auto& part : atlas->parts) m_SheetTable[part->name] = atlas->texture;
    }

    // 5. The cells.
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            Cell* cell = board.GetCell(x, y);
            if (!cell || cell->cellType != CT_Obstacle) continue;
            // The lookup creates an empty slot for an id that no layer described, and the next
            // line fills it at once. Step 6 and FindObstacleIdOfCell use the records without a
            // null check, so no empty slot may remain.
            auto& record = table[cell->obstacleid];
            if (!record) record = std::make_shared<ObstacleUnlockingData>();
            record->cells.push_back(cell);
        }
    }

    // 6. Centres and lock markers.
    for (auto& [id, record] : table) {
        // The starting values are inverted so that the first cell sets both ends. This works for
        // cell coordinates from 0 to 200; a larger map would need a higher starting minimum.
        int minX = 200, minY = 200, maxX = 0, maxY = 0;
        for (const Cell* cell : record->cells) {
            minX = std::min(minX, cell->boardPos.x);
            minY = std::min(minY, cell->boardPos.y);
            maxX = std::max(maxX, cell->boardPos.x);
            maxY = std::max(maxY, cell->boardPos.y);
        }
        // A record read from a layer may have no cells on the board. It gets the fixed centre
        // (100, 100) instead of one worked out from the untouched starting values.
        if (record->cells.empty()) {
            record->centreX = record->centreY = 100;
        } else {
            // This is the middle of the bounding box, rounded down: columns 4 to 9 give 5 / 2 + 4
            // = 6. For an L-shaped obstacle the centre may lie on a cell that isn't part of it.
            record->centreX = (maxX - minX) / 2 + minX;
            record->centreY = (maxY - minY) / 2 + minY;
        }
        record->lockMarker = UiSprite(Parts::Match3Ui::kObstacleLockedButton);
        record->lockMarker->SetPosition(CellPixels(record->centreX, record->centreY));
        // Hidden with the obstacle until its area opens: a closed area gives nothing away.
        record->lockMarker->SetVisible(false);
        board.GetTopNode()->attach_node(record->lockMarker);
    }

    // 7. The first area.
    ActivateArea(board, 0);
}

// Finds the obstacle by board position, not by the cell's own obstacleid, and returns -1 for a
// null cell or one in no record. The ids are sorted first, so if two records share a position the
// lowest id wins whatever the table's order.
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

// Works in two passes: it first collects the ids of closed obstacles with at least one cell in the
// area, then goes over the whole map for each id. An obstacle can reach into other areas, so its
// picture is shown in full, but only its cells in this area become visible.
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
                // Matches on the id alone, so cells of another type that carry this obstacle's id
                // are switched on as well.
                if (!cell || cell->obstacleid != id) continue;
                if (cell->ownLayer) cell->ownLayer->shown = true;
                if (cell->areaIndex == area) cell->visible = true;
            }
        ObstacleUnlockingData* record = FindObstacle(id);
        if (record && record->lockMarker) record->lockMarker->SetVisible(true);
        // A second activation of a closed obstacle keeps the effect it has.
        if (!record || record->opened || record->ambientEffect) continue;
        auto effect = CEmitter::Create(record->type);
        // With no effect made, ambientEffect stays empty, so a later activation of an area this
        // obstacle touches tries again.
        if (!effect) continue;
        effect->SetLooped(true);
        effect->SetPositionMode(false);
        effect->SetPosition(CellPixels(record->centreX, record->centreY) + glm::vec2(kHalfCellWidth, kHalfCellHeight));
        board.GetBoardEffects().push_back(effect);
        record->ambientEffect = effect;
    }
}

// Checks the 3 by 3 block around the cell. Squares off the map and missing cells don't count
// against it, and neighbours may belong to another obstacle. A 3 by 3 obstacle amid floor has just
// its centre inside; pushed against the left map edge, the middle cell of its left column passes
// too.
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
        // The popup can be held before its layer is on the stack. Absence therefore counts as
        // closed only once the layer has been seen there; without m_PopupSeen a fresh popup could
        // be dropped before it shows.
        const bool onStack = LayersController::HasLayer(kObstaclePopupLayerName);
        if (onStack)
            m_PopupSeen = true;
        else if (m_PopupSeen)
            m_Popup.reset();
    }
    // The card of an obstacle that is being opened, or is open, goes: it sells nothing more.
    if (m_Popup && m_PopupSeen) {
        const ObstacleUnlockingData* shown = FindObstacle(m_PopupObstacle);
        if (shown && (shown->opened || shown->unlocking)) HidePopupAndEyeButton();
    }
    // Time counts only in the normal board state with no popup open. Outside it the delay is held,
    // not reset; a hover change to another closed obstacle cell starts it again from zero.
    if (board.GetState() == GBS_Normal && m_PendingPopupCell && !m_Popup) {
        m_PopupDelay += dt;
        if (m_PopupDelay >= kPopupDelay) {
            // Due while another screen comes over the board (the card's own puzzle) or the board
            // holds the pointer: dropped.
            if (BoardCardMayOpen(board))
                OpenPopup(board, m_PendingPopupCell);
            else
                m_PendingPopupCell = nullptr;
            m_PopupDelay = 0.0f;
        }
    }
    MarkObstaclesInView(board);
    UpdateEyeButton(board);
    UpdateZoom(board, dt);
}

void CBoardObstaclesStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) {
    switch (type) {
        case BVT_LevelEnded:
        case BVT_LayerDisabled:
            HidePopupAndEyeButton();
            break;
        case BVT_HoverCellChanged: {
            // The hover counts only on a shown, chipless cell that is surrounded by obstacle and
            // not yet accessible. Rim cells fail IsInsideObstacle, so moving along an obstacle's
            // edge hides the card instead of opening it.
            Cell* cell = board.GetCell(pos.x, pos.y);
            if (cell && cell->cellType == CT_Obstacle && cell->ownLayer && cell->ownLayer->shown && !cell->HasChip() &&
                IsInsideObstacle(board, *cell) && !cell->tileAttributes.count(CA_OB_Accessible)) {
                const ObstacleUnlockingData* record = FindObstacle(cell->obstacleid);
                if (!record) {
                    HidePopupAndEyeButton();
                } else if (!record->opened) {
                    // Only notes the cell; Update opens the card later. Each new hover cell
                    // restarts the delay, so the pointer has to rest on one cell for kPopupDelay.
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
            // An id of -1 asks for the obstacle under pos; with any other id, pos is ignored. If
            // that search finds nothing, the request ends before any payment.
            if (obstacle == -1) obstacle = FindObstacleIdOfCell(board.GetCell(pos.x, pos.y));
            if (obstacle < 0 && id == -1) break;
            // Payment comes first and decides: when Pay returns false, the unlock doesn't start.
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
            const ObstacleUnlockingData* record = FindObstacle(
                FindObstacleIdOfCell(board.GetCell(m_EyeButtonCell->boardPos.x, m_EyeButtonCell->boardPos.y)));
            if (!record) break;
            // This flight leaves the scale alone, so the board camera moves only the offset while
            // ZoomOut takes care of the scale.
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
        // A negative id stops the blinking; this is how the debug step below switches it off.
        case BVT_BlinkObstacle:
            if (id >= 0)
                Blink(id);
            else
                StopBlink();
            break;
        case BVT_EyeBallPressed:
            if (m_EyeButton) {
                m_EyeButton->SetOpacity(0.0f);
                m_EyeButton->SetEnable(false);
            }
            // With the cell forgotten, a further eye button press does nothing until an opened
            // obstacle is hovered again.
            m_EyeButtonCell = nullptr;
            break;
        case BVT_MoveItemToUnlockOB:
            TakeItem(id);
            break;
        case BVT_FlyFinishedNotify:
            if (m_ZoomMode != ZM_Idle) ZoomBack(board);
            break;
        case BVT_PowerUpClicked:
            // Id 5 drops the zoom mode without the way back; any other power-up runs ZoomBack if a
            // zoom is on.
            if (id == 5)
                m_ZoomMode = ZM_Idle;
            else if (m_ZoomMode != ZM_Idle)
                ZoomBack(board);
            break;
        case BVT_RollBackProgress:
            // Puts the remembered levels back into the saved list that Init reads minigame levels
            // from, so the next level start sees the values from before.
            for (const auto& [minigame, level] : m_RememberedLevels)
                g_Setting().User().SetListEntry(IdList::Obstacles, minigame, static_cast<int16_t>(level));
            break;
        default:
            break;
    }
}

std::shared_ptr<CBoardObstaclesStrategy> MakeBoardObstaclesStrategy() {
    return std::make_shared<CBoardObstaclesStrategy>();
}

// ---- debug steps ---------------------------------------------------------------------------

bool RunObstaclesDebug(const std::string& step) {
    // The result tells whether the step name belongs to this strategy, not whether anything
    // happened. Past this line every exit returns true, even with cheats off or no board.
    if (step != "blink" && step != "unlock") return false;
    auto board = GetMatchBoard();
    if (!is_cheat_enabled() || !board) return true;
    std::shared_ptr<CBoardObstaclesStrategy> strategy;
    // The cast is assigned inside the condition. A failed cast stores null, so after a loop
    // without a match the pointer is null and the check below catches it.
    for (const auto& s : board->GetStrategies())
        if ((strategy = std::dynamic_pointer_cast<CBoardObstaclesStrategy>(s))) break;
    if (!strategy) return true;
    const int id = strategy->FindObstacleIdOfCell(board->GetCellOnMouse());
    if (step == "blink") {
        const bool blinking = strategy->GetTransitioning().count(id) != 0;
        // Acts as a toggle: an obstacle already in transition, or no obstacle under the mouse,
        // sends -1 and stops the blinking.
        board->SetBoardValue(BVT_BlinkObstacle, blinking || id < 0 ? -1 : id, 0.0f, {0, 0});
        return true;
    }
    const ObstacleUnlockingData* record = FindObstacle(id);
    if (!record || record->opened || record->unlocking) return true;
    // An obstacle whose item is at hand goes through the item move, as in play; the rest go
    // straight to the unlock request, where Pay still has to succeed.
    if (NeedsItem(*record) && !record->item.empty() && record->isItemAvailable(record->item))
        board->SetBoardValue(BVT_MoveItemToUnlockOB, id, 0.0f, {0, 0});
    else
        board->SetBoardValue(BVT_UnlockObstacle, id, 0.0f, {0, 0});
    return true;
}

}  // namespace Match
