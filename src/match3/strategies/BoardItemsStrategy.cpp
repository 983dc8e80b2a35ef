/*
 * Hides items in the board's cells when a level starts, then brings found ones to the panel they
 * belong to. Init lays the map's own items first and fills up with random ones; a cell carries its
 * item's number in hiddenItem, negative meaning none. OnBoardValue empties a cell whose tile is
 * taken and passes the item to CollectHiddenItem, which shows it over the board and later has
 * DeliverItem pick the destination. The waits and moves run on the strategy's action queue, so
 * they advance only through Update. m_ItemsLeft and m_CountedCells together tell when the last
 * counted item is found.
 */
#include "match3/strategies/BoardItemsStrategy.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/TreasureChest.h"
#include "match3/panels/MatchPanels.h"
#include "match3/panels/PanelArt.h"
#include "match3/panels/ResourcesPanel.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TiledMap.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "village/characters/Grid.h"

namespace Match {
namespace {

constexpr std::array<int, 8> kJournalLevels = {7, 11, 16, 21, 25, 29, 33, 37};
// Items the random pool never offers besides the kinds with their own ways in.
constexpr std::array<int, 10> kPoolExcluded = {23, 25, 30, 37, 38, 39, 40, 41, 64, 84};
// Serves as width and height when the atlas has no picture for an item, so that pivot, flare and
// label still have a size to go by.
constexpr float kFallbackSize = 76.0f;
constexpr const char* kItemsInfo = "ItemsInfo";
bool BoardItemsStrategyStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The items the level summary counts (10 to 66, not the chest key).
bool CountsInSummary(int number) { return number >= 10 && number <= 66 && number != 64; }

// Returned by reference: what the callers push or erase changes the profile's own list.
std::vector<int16_t>& IdListOf(int key) { return g_Setting().User().Lists[key]; }

std::shared_ptr<Core::CControl> ItemsInfoControl() {
    auto layer = Core::GetLayer(kDebugLayerName);
    return layer ? layer->GetControl(kItemsInfo) : nullptr;
}

void BoardItemsStrategyPostToLayer(const char* layerName, const std::string& command, const std::string& text) {
    if (auto layer = Core::GetLayer(layerName)) layer->PostMessage(Message(command, text));
}

// The cell's 3 x 3 block: itself and its eight neighbours.
constexpr std::array<glm::ivec2, 9> kBlock = {
    glm::ivec2{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// A null cell is simply not found, because CanHoldItem keeps nulls out of the candidate lists.
void EraseFirst(std::vector<Cell*>& cells, const Cell* cell) {
    const auto it = std::find(cells.begin(), cells.end(), cell);
    if (it != cells.end()) cells.erase(it);
}

}  // namespace

// The item kinds are told apart by name prefix alone, and the match is exact: "CR-" has a hyphen
// where the other prefixes have an underscore.
bool IsInstaItem(const std::string& name) { return BoardItemsStrategyStartsWith(name, "Insta_"); }
bool IsObstacleItem(const std::string& name) { return BoardItemsStrategyStartsWith(name, "OB_"); }
bool IsResourcePackItem(const std::string& name) { return BoardItemsStrategyStartsWith(name, "RP_"); }
bool IsChronicleRuneItem(const std::string& name) { return BoardItemsStrategyStartsWith(name, "CR-"); }
bool IsJournalItem(const std::string& name) { return name == "journal"; }
bool IsMapItem(const std::string& name) { return name == "map"; }
bool IsItemNumber64(const std::string& name) { return GetItemNumber(name) == 64; }

// Ends what the strategy has set going outside itself. The panels are looked up by layer and not
// owned here, so the actions queued on them are cleared by hand; each lookup may come back empty,
// and then that step is skipped.
CBoardItemsStrategy::~CBoardItemsStrategy() {
    auto resources = GetResourcesPanel(kMatch3UiLayerName);
    if (auto panel = std::dynamic_pointer_cast<CResourcesPanel>(resources)) panel->ClearRibbons();
    if (auto worker = std::dynamic_pointer_cast<CActionWorker>(resources)) worker->ClearActions();
    if (auto panel = GetPowerUpPanel()) {
        if (auto worker = std::dynamic_pointer_cast<CActionWorker>(panel)) worker->ClearActions();
        // A charge cleared in flight would leave its button reserved for good.
        for (const PowerUpInfo& info : g_GameDatabase().PowerUps)
            if (auto button = panel->GetButton(info.Type)) button->SetBusy(false);
    }
    // DeliverItem hangs items in flight under this node and not under the board, so they have to
    // be removed separately.
    if (auto top = GetTopEffectsNode()) top->RemoveAllChildren();
    if (auto info = ItemsInfoControl()) info->SetVisible(false);
    m_HeldItem.reset();
    m_HeldLabel.reset();
    m_Layers.clear();
}

// Drives every wait, fade and flight queued by the methods below; while it is not called, a found
// item stays where it is and is not delivered.
void CBoardItemsStrategy::Update(CMatchBoard& board, const float& dt) {
    m_Board = &board;
    UpdateActions(dt);
}

// Tells whether an item may be hidden in the cell: it needs a chip, a tile type from 2 to 9 other
// than TT_Crate, and no item in the cell or around it. It reads the board as it stands, so the
// answer changes with each item laid, and lists built from it go stale.
bool CBoardItemsStrategy::CanHoldItem(const Cell* cell) {
    if (!cell || cell->chipType <= 0) return false;
    if (cell->tileType <= 1 || cell->tileType >= 10 || cell->tileType == TT_Crate) return false;
    if (cell->hiddenItem >= 0) return false;
    // An occupied neighbour rules the cell out too, diagonals included: an item at (4, 4) closes
    // the nine cells from (3, 3) to (5, 5).
    for (const glm::ivec2& d : kBlock) {
        const Cell* near = GetGridCell(cell->boardPos.x + d.x, cell->boardPos.y + d.y);
        if (near && near->hiddenItem >= 0) return false;
    }
    return true;
}

// Keeps a candidate list in step with an item just laid, without asking CanHoldItem about the
// whole list again. Cells are matched by board position, and those of the block that are not in
// the list are passed over.
void CBoardItemsStrategy::RemoveNeighbourCells(std::vector<Cell*>& cells, const Cell* cell) {
    for (const glm::ivec2& d : kBlock) {
        const glm::ivec2 at = cell->boardPos + d;
        const auto it = std::find_if(cells.begin(), cells.end(), [at](const Cell* c) { return c->boardPos == at; });
        if (it != cells.end()) cells.erase(it);
    }
}

void CBoardItemsStrategy::SetItemsInfoLine(const std::string& text, const std::wstring& label, int value) {
    auto info = ItemsInfoControl();
    if (!info) return;
    if (auto line = info->GetChildAs<Core::CText>(text)) line->SetText(label + std::to_wstring(value));
}

// Lays the items whose map property names a cell. One that cannot lie there is not moved
// elsewhere: its name and place are kept in m_MisplacedItems for CheckLevelDesign to report.
void CBoardItemsStrategy::PlaceFixedItems(CMatchBoard& board) {
    GameField& field = GetGameField();
    for (ItemLayerData& layer : m_Layers)
        for (const auto& [item, at] : layer.fixed) {
            Cell* cell = board.GetCell(at.x, at.y);
            // The cell must belong to the layer's own area. CanHoldItem also sees the items laid
            // earlier in this loop, so of two fixed items side by side the first stays and the
            // second is reported.
            if (!cell || cell->areaIndex != layer.subIndex || !CanHoldItem(cell)) {
                m_MisplacedItems.push_back(item->Name + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                                           ")");
                continue;
            }
            cell->hiddenItem = item->Number;
            ++m_ItemsLeft;
            // The key marks the cell as one whose item lowers m_ItemsLeft when found. Count and
            // set have to grow together, or the count would not reach 0 with the last item.
            m_CountedCells.insert(cell->GetKey());
            if (CountsInSummary(item->Number)) ++field.hiddenItemsInLevel;
        }
}

// Gives each of the layer's free items a random cell from its candidates, which Init must have
// gathered beforehand. A chosen cell leaves the list together with its neighbours, so one item can
// use up as many as nine candidates.
void CBoardItemsStrategy::PlaceLayerItems(ItemLayerData& layer) {
    if (layer.candidates.empty()) return;
    GameField& field = GetGameField();
    for (const ItemInfo* item : layer.items) {
        if (layer.candidates.empty()) {
            // The rest of this layer's items find no room; the others still get theirs.
            Core::LogPrint("%s", kLayerOutOfCells);
            return;
        }
        const std::size_t at = static_cast<std::size_t>(Core::Rand()) % layer.candidates.size();
        Cell* cell = layer.candidates[at];
        layer.candidates.erase(layer.candidates.begin() + static_cast<std::ptrdiff_t>(at));
        cell->hiddenItem = item->Number;
        ++m_ItemsLeft;
        m_CountedCells.insert(cell->GetKey());
        if (CountsInSummary(item->Number)) ++field.hiddenItemsInLevel;
        RemoveNeighbourCells(layer.candidates, cell);
    }
}

// Builds the same label that CollectHiddenItem shows, with the insta charge text, has it drawn at
// rest and fading, and lets it go on return. The update by 0 seconds comes after the text is set
// and lets no time pass.
void CBoardItemsStrategy::DrawStatesAhead(CMatchBoard&, bool inPicture) {
    if (!inPicture) return;
    std::shared_ptr<Core::CControl> label = CreateXmlAnim("HiddenItemName");
    if (!label) return;
    if (auto text = label->GetChildAs<Core::CText>("Text")) text->SetTextById("Items.InstaCharge");
    label->Update(0.0f);
    DrawAtRestAndFading(*label);
}

// Runs the placement in a fixed order: journal note, map layers, fixed items, layer items, random
// items. Each stage asks CanHoldItem again after the one before has laid its items, so the later
// ones find only what is still free.
void CBoardItemsStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) {
    m_Board = &board;
    UserSetting& user = g_Setting().User();
    const int level = user.GetCurrentLevel();

    // 1. The journal page of a journal level, noted once.
    int journalCount = 0;
    std::vector<int16_t>& waiting = IdListOf(IdList::HiddenItems);
    // Only a journal level is noted, and the second search keeps it from waiting twice when the
    // level is started again before its page was found.
    if (std::find(kJournalLevels.begin(), kJournalLevels.end(), level) != kJournalLevels.end() &&
        std::find(waiting.begin(), waiting.end(), static_cast<int16_t>(level)) == waiting.end()) {
        waiting.push_back(static_cast<int16_t>(level));
        journalCount = 1;
    }

    // 2. The map's item layers.
    int tiledCount = 0;
    auto loader = map ? map->GetLoader() : nullptr;
    if (loader) {
        for (TileLayerData& layer : loader->GetLayers()) {
            const std::string* name = layer.properties.Find("LayerName");
            if (!name || (*name != "Main" && *name != "New" && *name != "HiddenArea")) continue;
            std::vector<std::string> values;
            for (const std::string& property : layer.properties.Names())
                if (BoardItemsStrategyStartsWith(property, "PutItem"))
                    values.push_back(layer.properties.Values().at(property));
            // Counted before any name is looked up, so the debug read-out gives the number of
            // properties in the map and not of items that found a cell.
            tiledCount += static_cast<int>(values.size());
            if (values.empty()) continue;
            ItemLayerData data;
            if (*name == "HiddenArea") {
                // Items of a hidden area go only to cells whose areaIndex is -2. The other layers
                // use their LayerSubIndex, or area 0 when it is absent or holds no number.
                data.subIndex = -2;
            } else {
                const std::string* sub = layer.properties.Find("LayerSubIndex");
                data.subIndex = sub ? std::atoi(sub->c_str()) : 0;
            }
            for (const std::string& value : values) {
                // "<item> <x>,<y>": the item on that cell.
                const std::size_t space = value.find(' ');
                // For "map 12,5" the space is at 3, the name is "map" and the cell (12, 5).
                // Without a space substr takes the whole value, and the item goes to the layer's
                // free ones.
                const std::string itemName = value.substr(0, space);
                glm::ivec2 at(-1, -1);
                // A failed read may already have written x: "map 12" would leave (12, -1). Both
                // are therefore set back to -1.
                if (space != std::string::npos && std::sscanf(value.c_str() + space + 1, "%d,%d", &at.x, &at.y) != 2)
                    at = glm::ivec2(-1, -1);
                // A name the database does not know adds nothing to the layer. The pointers lead
                // into the database's own table and are needed only until m_Layers is cleared
                // further down in Init.
                for (const ItemInfo& item : g_GameDatabase().Items) {
                    if (item.Name != itemName) continue;
                    if (space == std::string::npos)
                        data.items.push_back(&item);
                    else
                        data.fixed.emplace_back(&item, at);
                }
            }
            m_Layers.push_back(std::move(data));
        }
    }

    // 3. The layers' items, those named with their cell first, then each layer's others in
    // its own area.
    const glm::ivec2 size = board.GetMapSize();
    if (!m_Layers.empty()) {
        // Has to come before the candidates are gathered: CanHoldItem then leaves out the fixed
        // items' cells and their neighbours, so a layer's free items cannot land on them.
        PlaceFixedItems(board);
        for (int x = 0; x < size.x; ++x)
            for (int y = 0; y < size.y; ++y) {
                Cell* cell = board.GetCell(x, y);
                if (!CanHoldItem(cell)) continue;
                for (ItemLayerData& layer : m_Layers)
                    if (layer.subIndex == cell->areaIndex) layer.candidates.push_back(cell);
            }
        for (ItemLayerData& layer : m_Layers) PlaceLayerItems(layer);
        m_Layers.clear();
    }

    // 4. The free ground left, and the start cells.
    std::vector<Cell*> candidates;
    std::vector<Cell*> startCells;
    // Gathered anew, since the layers' items have closed cells by now. Start cells are listed
    // whether or not they can hold an item, because an item may be laid on them without asking
    // CanHoldItem.
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            Cell* cell = board.GetCell(x, y);
            if (!cell) continue;
            if (CanHoldItem(cell)) candidates.push_back(cell);
            if (cell->tileAttributes.count(CA_TC_Start)) startCells.push_back(cell);
        }
    PlaceRandomItems(board, candidates, startCells, journalCount, tiledCount);
}

// Fills the free cells with resource packs, wanted items, other random items and insta charges.
// The start cells are served first from the shuffled list; what remains is spread over the
// candidates. The candidates are used up on the way, so the caller must not rely on them
// afterwards.
void CBoardItemsStrategy::PlaceRandomItems(CMatchBoard& board, std::vector<Cell*>& candidates,
                                           const std::vector<Cell*>& startCells, int journalCount, int tiledCount) {
    // 5. How many.
    const int n = static_cast<int>(candidates.size());
    // With 310 free cells 15.5 is cut to 15, if kMaxItems allows that many. Then 4 are insta
    // charges and 4 are packs, 7 are left, up to 5 of those are wanted items and the other 2 or
    // more are random.
    int total = std::min(static_cast<int>(static_cast<float>(n) * 0.05f), kMaxItems);
    if (g_Setting().User().GetCurrentLevel() <= 2) total = 0;
    const int instant = static_cast<int>(static_cast<float>(total) * 0.3f);
    const int packs = instant;
    const int rest = total - 2 * instant;
    const std::vector<std::string> wantedNames = g_Setting().GetWantedItems();
    const int wanted =
        std::min(static_cast<int>(static_cast<float>(rest) * 0.8f), static_cast<int>(wantedNames.size()));
    const int random = rest - wanted;

    // 6. The debug read-out.
    if (auto info = ItemsInfoControl()) {
        info->SetVisible(true);
        SetItemsInfoLine("TotalTiles", L"Total tiles:", n);
        SetItemsInfoLine("TotalItems", L"Total items:", total);
        SetItemsInfoLine("RPItems", L"RP:", packs);
        SetItemsInfoLine("Insta", L"Insta:", instant);
        SetItemsInfoLine("NeededItems", L"Required:", wanted);
        SetItemsInfoLine("RandomItems", L"Random:", random);
        SetItemsInfoLine("TiledItems", L"From Tiled:", tiledCount);
        SetItemsInfoLine("Journals", L"Journals:", journalCount);
    }

    // 7. The list of items.
    std::vector<int> list;
    for (int i = 0; i < packs; ++i) list.push_back(PickRandomResourcePackItem());
    std::vector<std::string> pool;
    // The pool starts with the database's items that have no way of their own into the level; the
    // wanted ones are taken out below as they enter the list.
    for (const ItemInfo& item : g_GameDatabase().Items) {
        if (IsInstaItem(item.Name) || IsResourcePackItem(item.Name) || IsChronicleRuneItem(item.Name) ||
            IsObstacleItem(item.Name))
            continue;
        if (std::find(kPoolExcluded.begin(), kPoolExcluded.end(), item.Number) != kPoolExcluded.end()) continue;
        pool.push_back(item.Name);
    }
    for (int i = 0; i < wanted; ++i) {
        const std::string& name = wantedNames[static_cast<std::size_t>(i)];
        const int number = GetItemNumber(name);
        // A wanted name without a number is dropped and its place is not given to a random item,
        // so the list can come out shorter than total.
        if (number == -1) continue;
        list.push_back(number);
        pool.erase(std::remove(pool.begin(), pool.end(), name), pool.end());
    }
    // Each pick leaves the pool, so one entry is not drawn twice. The test for an empty pool also
    // protects the remainder below from a division by zero.
    for (int i = 0; i < random && !pool.empty(); ++i) {
        const std::size_t at = static_cast<std::size_t>(Core::Rand()) % pool.size();
        const int number = GetItemNumber(pool[at]);
        if (number == -1) continue;  // the pick is spent
        list.push_back(number);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    }
    RandomShuffle(list);
    if (!IdListOf(IdList::HiddenItems).empty()) {
        // A waiting journal page needs a place even when the level gets no random items, as on
        // levels 1 and 2. In a list that is not empty it replaces the first item, so the total
        // stays the same.
        if (list.empty()) list.resize(1);
        list.front() = kJournalItem;
    }
    GameField& field = GetGameField();
    for (Cell* cell : startCells) {
        // A start cell keeps the item a map layer put there.
        if (!list.empty() && cell->hiddenItem < 0) {
            // An item laid here enters neither m_ItemsLeft nor m_CountedCells. Finding it still
            // raises hiddenItemsFound, but BVT_AllItemsFound does not wait for it.
            cell->hiddenItem = list.front();
            if (CountsInSummary(cell->hiddenItem)) ++field.hiddenItemsInLevel;
            list.erase(list.begin());
        }
        // No random item lies on or beside a start cell.
        for (const glm::ivec2& d : kBlock)
            EraseFirst(candidates, board.GetCell(cell->boardPos.x + d.x, cell->boardPos.y + d.y));
    }
    // Added only after the start cells have taken theirs, so none of these charges is laid on a
    // start cell. The second shuffle mixes them with what is left of the list.
    for (int i = 0; i < instant; ++i) list.push_back(kInstaItem);
    RandomShuffle(list);
    RandomShuffle(candidates);

    // 8. One item per chosen cell, no two side by side.
    std::vector<Cell*> chosen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (candidates.empty()) {
            Core::LogPrint("%s", kNotEnoughCells);
            continue;
        }
        // The candidates are already shuffled, so taking the first one is a random choice. Its
        // neighbours leave the list with it, which keeps the random items apart.
        Cell* cell = candidates.front();
        candidates.erase(candidates.begin());
        for (const glm::ivec2& d : kBlock) {
            if (d == glm::ivec2(0, 0)) continue;
            EraseFirst(candidates, board.GetCell(cell->boardPos.x + d.x, cell->boardPos.y + d.y));
        }
        chosen.push_back(cell);
    }
    // Once the candidates run out they stay empty, so chosen matches the first entries of list one
    // to one and list[i] is in range. The entries beyond it are not placed.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        chosen[i]->hiddenItem = list[i];
        ++m_ItemsLeft;
        m_CountedCells.insert(chosen[i]->GetKey());
        if (CountsInSummary(list[i])) ++field.hiddenItemsInLevel;
    }
}

// Turns board events into steps of an item's way. A taken tile gives up the item in its cell,
// BVT_ItemGet brings one that lay in no cell, BVT_BoardReady starts the design check, and the
// closed tutorial sets a held charge moving again.
void CBoardItemsStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float, const glm::ivec2& pos) {
    m_Board = &board;
    switch (type) {
        case BVT_TileGet: {
            Cell* cell = board.GetCell(pos.x, pos.y);
            if (!cell || cell->hiddenItem < 0) break;
            const int number = cell->hiddenItem;
            // Erasing the key answers whether this item was counted and at the same time keeps the
            // cell from being counted a second time.
            const bool counted = m_CountedCells.erase(cell->GetKey()) != 0;
            // The cell still holds the item while the others look at it.
            board.SetBoardValue(BVT_ItemFound, number, 1.0f, cell->boardPos);
            cell->hiddenItem = -1;
            CollectHiddenItem(board, number, pos, counted);
            break;
        }
        case BVT_ItemGet:
            // Such an item was not part of the placement, so it is passed as not counted and
            // leaves m_ItemsLeft alone.
            CollectHiddenItem(board, id, pos, false);
            break;
        case BVT_BoardReady:
            CheckLevelDesign(board);
            break;
        case BVT_Tutorial22Closed:
            ResumeHeldItem();
            break;
        default:
            break;
    }
}

// Settles what the item turns into, counts it, builds its node over the board and queues its rise,
// label and delivery. An item number without a name ends the call before anything is counted or
// shown. With counted set, the item also lowers m_ItemsLeft.
void CBoardItemsStrategy::CollectHiddenItem(CMatchBoard& board, int itemNumber, const glm::ivec2& pos, bool counted) {
    m_Board = &board;
    // 1. What the item is.
    std::string name = GetItemName(itemNumber);
    if (name.empty()) return;
    bool tutorialPending = false;
    if (IsInstaItem(name)) {
        // Power-ups still waiting for their first fill go before the rest. If none at all can take
        // a charge, the item turns into a random resource pack, so the find is not wasted.
        std::vector<std::string> chargeable = ListPowerUpsAwaitingFirstFill();
        if (chargeable.empty()) chargeable = ListChargeablePowerUps();
        if (chargeable.empty()) {
            name = GetItemName(PickRandomResourcePackItem());
        } else {
            tutorialPending = !g_Setting().IsTutorialShowed(kTutorial);
            // From here on name is the power-up's, and the picture, the label and the delivery all
            // go by it. The button is marked busy while the charge is on its way.
            name = chargeable[static_cast<std::size_t>(Core::Rand()) % chargeable.size()];
            if (const PowerUpInfo* info = FindPowerUpInfoByName(name))
                if (auto panel = GetPowerUpPanel())
                    if (auto button = panel->GetButton(info->Type)) button->SetBusy(true);
        }
    }
    ++GetGameField().hiddenItemsFound;
    if (counted) {
        --m_ItemsLeft;
        // The flag keeps the message to one per level. It is sent as soon as the last counted item
        // is found, while that item has yet to rise and fly.
        if (m_ItemsLeft == 0 && !m_AllFoundReported) {
            m_AllFoundReported = true;
            board.SetBoardValue(BVT_AllItemsFound, 0, 0.0f, {0, 0});
        }
    }

    // 2. The item node: flare, picture, label.
    auto flare = CEmitter::Create("LensFlare");
    flare->SetLooped(false);
    flare->SetRandomMode(false);
    auto item = std::make_shared<Core::CNode>(name);
    auto picture = std::make_shared<Core::CNode>("item");
    glm::vec2 itemSize = AtlasFrameSize(kItemsAtlasPath, Parts::Named(name));
    if (!SetAtlasFrame(*picture, kItemsAtlasPath, Parts::Named(name))) {
        Core::LogFault("Hidden item %s has no picture in %s\n", name.c_str(), kItemsAtlasPath);
        itemSize = glm::vec2(kFallbackSize);
    }
    picture->SetPosition(itemSize * 0.5f);
    item->attach_node(flare);
    item->attach_node(picture);
    // A position without a cell (a chest in the top row gives one above it) still starts
    // the item at that place.
    const Cell* cell = board.GetCell(pos.x, pos.y);
    // The fallback uses the same 76 pixels a cell in both directions: position (3, -1) gives (228,
    // -76).
    item->SetPosition(cell ? cell->GetPixelPosition() : glm::vec2(pos) * 76.0f);
    if (board.GetTopNode()) board.GetTopNode()->attach_node(item);
    item->SetZOrder(5.0f);
    // With the pivot in the middle, a later change of scale grows or shrinks the item around its
    // centre.
    item->SetPivot(itemSize * 0.5f);
    flare->SetPosition(itemSize * 0.5f);
    g_GameSound().PlaySound(IsChronicleRuneItem(name) ? Sounds::kCollectChronicleRune : Sounds::kCollectItem, false);

    std::shared_ptr<Core::CControl> label = CreateXmlAnim("HiddenItemName");
    if (label) {
        // The label is a child of the item, so this is in the item's own coordinates: centred on
        // the picture's width and level with its lower edge.
        label->SetPosition(glm::vec2(label->GetPosition().x + itemSize.x * 0.5f, itemSize.y));
        item->attach_node(label);
        if (auto text = label->GetChildAs<Core::CText>("Text")) {
            if (IsInstaItem(name))
                text->SetTextById("Items.InstaCharge");
            else if (IsChronicleRuneItem(name))
                text->SetTextById(g_Setting().User().GetCurrentLevel() > 2 ? "Items.ChronicleRune"
                                                                           : "Items.LockedRune");
            else
                text->SetTextById("Items." + name);
        }
        label->SetOpacity(0.0f);
    }

    // 3. The animation.
    const bool hold = tutorialPending && g_Setting().User().GetEnableTutorial();
    if (tutorialPending && !hold) g_Setting().SetTutorialShowed(kTutorial);
    int reward = 0;
    float delay = 3.0f;
    if (IsResourcePackItem(name)) {
        g_GameSound().PlaySound(Sounds::kResourcePotFilling, false);
        delay = 2.0f;
        // Rolled once here and handed on, so the popup, the gain report and the flight to the
        // counter work with the same amount. For other items it stays 0.
        reward = RollResourceReward();
    }
    item->SetOpacity(0.0f);
    AddParallelAction(DoOpacity(item, 1.0f, DoLine(0.0f, 1.0f), true));
    const glm::vec2 at = item->GetPosition();
    AddParallelAction(DoMove(item, 1.0f, DoLineVec(at, at - glm::vec2(0.0f, kRise)), false));
    // Queued for every item; GrantResourcePack itself does nothing unless the name is that of a
    // resource. The action keeps a reference to the board, so the board must still exist when it
    // runs.
    AddParallelAction(DoExecute([this, &board, item, reward] { GrantResourcePack(board, item, reward); }));

    if (hold) {
        // A charge already waiting goes on its way now, so no node or button is left behind.
        if (m_HeldItem) ReleaseHeldItem(0.0f, 0.0f);
        const glm::vec2 p = item->GetPosition();
        // Position messages are posted ahead of the one that shows the tutorial. The y is kRise
        // higher than the item is now, which is where its rise will end.
        BoardItemsStrategyPostToLayer(kTutorialsLayerName, "SetX", Core::FloatToString(p.x, -1));
        BoardItemsStrategyPostToLayer(kTutorialsLayerName, "SetY", Core::FloatToString(p.y - kRise, -1));
        BoardItemsStrategyPostToLayer(kTutorialsLayerName, kShowTutorialMsg, kTutorial);
        if (label) AddParallelAction(DoWait(0.7f))->AddNext(DoOpacity(label, 0.3f, DoLine(0.0f, 1.0f), false));
        // Held until ResumeHeldItem, or until another held charge pushes this one on. The return
        // skips the label's fade-out and the timed delivery below.
        m_HeldLabel = label;
        m_HeldItem = item;
        m_HeldReward = reward;
        return;
    }
    if (label) {
        // The label fades in from 0.7 to 1.0 s, stands for 2 s and is gone at 3.3 s. Delivery
        // starts at 3 s, or at 2 s for a pack, so the label still travels with the item for a
        // while. The weak pointer keeps this chain from holding the item alive.
        std::weak_ptr<Core::CNode> weakItem = item;
        AddParallelAction(DoWait(0.7f))
            ->AddNext(DoOpacity(label, 0.3f, DoLine(0.0f, 1.0f), false))
            ->AddNext(DoWait(2.0f))
            ->AddNext(DoOpacity(label, 0.3f, DoLine(1.0f, 0.0f), false))
            ->AddNext(DoExecute([weakItem, label] {
                if (auto owner = weakItem.lock()) owner->RemoveChild(label);
            }));
    }
    AddParallelAction(DoWait(delay))->AddNext(DoExecute([this, item, reward] { DeliverItem(item, reward); }));
}

// Finds the resource whose Second is the item's name, then queues the gain report, a chip flying
// to the counter and a popup with the amount. No match means the item is no pack, and nothing
// happens.
void CBoardItemsStrategy::GrantResourcePack(CMatchBoard& board, const std::shared_ptr<Core::CNode>& item, int reward) {
    for (const ResourceInfo& kind : g_GameDatabase().ResourceInfos) {
        if (kind.Second != item->GetName()) continue;
        const int type = kind.Type;
        AddParallelAction(DoWait(1.0f))->AddNext(DoExecute([type, reward] {
            if (auto panel = GetResourcesPanel(kMatch3UiLayerName)) panel->ReportResourceGain(type, reward);
        }));
        // Taken kRise above the item's present place, so that the chip sets out from about where
        // the rise ends.
        const glm::vec2 from = board.GetOffset() + item->GetPosition() - glm::vec2(0.0f, kRise);
        AddParallelAction(DoWait(0.8f))->AddNext(DoExecute([type, from] {
            // Chip types count one higher than resource types: resource 0 flies as chip 1.
            if (auto panel = GetResourcesPanel(kMatch3UiLayerName)) panel->FlyChipToCounter(from, type + 1);
        }));
        auto popup = CreateXmlAnim("ResourceVeinPopup");
        if (!popup) continue;
        popup->SetPosition(glm::vec2(-20.0f, 0.0f));
        popup->SetOpacity(0.0f);
        // The range check guards the index into the icon table; a resource beyond the first three
        // keeps the icon the popup came with.
        if (auto icon = popup->GetChild("icon"); icon && type >= 0 && type < 3)
            SetAtlasFrame(*icon, kGameResourcesAtlasPath,
                          Parts::GameResources::kResourceIcons[static_cast<size_t>(type)]);
        item->attach_node(popup);
        if (auto count = popup->GetChildAs<Core::CText>("count")) count->SetText(FormatWString<int>(L"+{0}", reward));
        // The popup is visible after 0.2 s, rises for 1.2 s and fades from 2.5 to 2.7 s. Being a
        // child of the item, it moves along when the pack is delivered.
        const glm::vec2 at = popup->GetPosition();
        AddParallelAction(DoOpacity(popup, 0.2f, DoLine(popup->GetOpacity(), 1.0f), false));
        AddParallelAction(DoMove(popup, 1.2f, DoLineVec(at, at - glm::vec2(0.0f, kRise)), true));
        AddParallelAction(DoWait(2.5f))->AddNext(DoOpacity(popup, 0.2f, DoLine(1.0f, 0.0f), false));
    }
}

// Moves the item from the board's coordinates to the screen's and hands it to the method for its
// kind. Without a board the position stays as it is. The caller must hold its own pointer, since
// the item may lose its parent here.
void CBoardItemsStrategy::DeliverItem(const std::shared_ptr<Core::CNode>& item, int reward) {
    auto board = GetMatchBoard();
    if (board) {
        const glm::vec2 scale = board->GetScale();
        // This is zooming about the layout's centre, (offset + position - centre) x scale +
        // centre. At scale 0.5, with offset 100 and position 400, x is 50 + 480 + 200 = 730, the
        // same as 960 - 460 x 0.5.
        item->SetPosition(board->GetOffset() * scale - (scale - glm::vec2(1.0f)) * glm::vec2(960.0f, 540.0f) +
                          item->GetPosition() * scale);
        item->SetScale(scale);
    }
    if (auto top = GetTopEffectsNode()) {
        top->attach_node(item);
    } else if (auto parent = item->GetParent()) {
        parent->RemoveChild(item);
    }
    const std::string& name = item->GetName();
    // The order matters at the end: a charge bears a power-up's name by now and is recognised by
    // looking that name up, and whatever no test claims goes to the inventory.
    if (IsResourcePackItem(name))
        DeliverResourcePack(item, reward);
    else if (IsChronicleRuneItem(name))
        DeliverChronicleRune(item);
    else if (IsInstaItem(name) || FindPowerUpInfoByName(name))
        DeliverInstaCharge(item);
    else if (IsMapItem(name))
        DeliverMap(item);
    else if (IsJournalItem(name))
        DeliverJournal(item);
    else
        DeliverInventoryItem(item);
}

void CBoardItemsStrategy::DeliverResourcePack(const std::shared_ptr<Core::CNode>& item, int reward) {
    if (auto panel = GetResourcesPanel(kMatch3UiLayerName)) panel->FlyResourceToCounter(item, reward);
}

void CBoardItemsStrategy::DeliverChronicleRune(const std::shared_ptr<Core::CNode>& item) {
    if (auto panel = GetRunesPanel()) panel->CollectRune(item);
}

void CBoardItemsStrategy::DeliverInstaCharge(const std::shared_ptr<Core::CNode>& item) {
    if (auto panel = GetPowerUpPanel()) panel->FlyItemToButton(item);
}

void CBoardItemsStrategy::DeliverInventoryItem(const std::shared_ptr<Core::CNode>& item) {
    auto panel = GetInventoryPanel();
    if (!panel) return;
    if (panel->CollectItem(item, item->GetName()) > 670.0f)
        BoardItemsStrategyPostToLayer(kTutorialsLayerName, "CollectedItem", "");
}

// Flies the page to a fixed place on screen, opens the journal there and fades the page out. The
// item is noted in the LevelItems list at once, before the flight, so that record does not depend
// on the animation finishing.
void CBoardItemsStrategy::DeliverJournal(const std::shared_ptr<Core::CNode>& item) {
    IdListOf(IdList::LevelItems).push_back(static_cast<int16_t>(kJournalItem));
    std::weak_ptr<Core::CNode> weak = item;
    AddParallelAction(DoMove(item, 0.5f, DoLineVec(item->GetPosition(), glm::vec2(767.0f, 330.0f)), false))
        ->AddNext(DoExecute([this] { ShowJournalPage(); }))
        ->AddNext(DoOpacity(item, 0.2f, DoLine(1.0f, 0.0f), false))
        ->AddNext(DoExecute([weak] {
            auto node = weak.lock();
            auto top = GetTopEffectsNode();
            if (node && top) top->RemoveChild(node);
        }));
}

// Opens the page that has waited longest and moves its level from the waiting list to the shown
// one. A level that stays in the waiting list makes PlaceRandomItems lay a journal again.
void CBoardItemsStrategy::ShowJournalPage() {
    std::vector<int16_t>& waiting = IdListOf(IdList::HiddenItems);
    if (waiting.empty()) return;
    g_GameSound().PlaySound(Sounds::kJournalText, false);
    const int level = waiting.front();
    waiting.erase(waiting.begin());
    IdListOf(IdList::JournalShown).push_back(static_cast<int16_t>(level));
    BoardItemsStrategyPostToLayer(kJournalLayerName, "InitJournal", std::to_string(level));
    BoardItemsStrategyPostToLayer(kJournalLayerName, "SetTransitDest", "match3");
    // While the layer is disabled BoardCardMayOpen also answers false, so no card opens over the
    // board as the journal comes up.
    if (auto layer = Core::GetLayer(kMatch3LayerName)) layer->SetEnable(false);
    make_transition_alpha("match3", kJournalLayerName, false, 0.3f);
}

void CBoardItemsStrategy::DeliverMap(const std::shared_ptr<Core::CNode>& item) {
    auto miniMap = std::dynamic_pointer_cast<Core::CNode>(GetMiniMap());
    if (!miniMap) return;  // nothing to fly to: the item stays where it is
    const glm::vec2 to = miniMap->GetPosition() + glm::vec2(120.0f, -60.0f);
    // The flight takes 1 s, then the map is revealed and the item grows to 1.3. The fade is a
    // chain of its own with a wait of 1 s, so that it runs during the same 0.3 s as the growth.
    AddParallelAction(DoMove(item, 1.0f, MakeFlyPathStrategy(item->GetPosition(), to, "RuneCollect"), true))
        ->AddNext(DoExecute([this] { RevealMap(); }))
        ->AddNext(DoScale(item, 0.3f, DoLineVec(glm::vec2(1.0f), glm::vec2(1.3f)), true));
    AddParallelAction(DoWait(1.0f))->AddNext(DoOpacity(item, 0.3f, DoLine(1.0f, 0.0f), false));
}

void CBoardItemsStrategy::RevealMap() {
    if (auto board = GetMatchBoard()) board->SetBoardValue(BVT_MapRevealed, 0, 0.0f, {0, 0});
}

// Sends a held charge on its way. A delay of 0 means at once, without a fade or a queued step. The
// callers make sure that an item is held, because the branch without a label delay uses it
// unchecked.
void CBoardItemsStrategy::ReleaseHeldItem(float labelDelay, float deliverDelay) {
    auto item = m_HeldItem;
    auto label = m_HeldLabel;
    const int reward = m_HeldReward;
    // Cleared before anything else happens, so that a second call finds nothing held and the same
    // charge is not delivered twice. The local copies keep item and label alive.
    m_HeldItem.reset();
    m_HeldLabel.reset();
    if (label) {
        std::weak_ptr<Core::CNode> weakItem = item;
        auto remove = DoExecute([weakItem, label] {
            if (auto owner = weakItem.lock()) owner->RemoveChild(label);
        });
        if (labelDelay > 0.0f)
            AddParallelAction(DoWait(labelDelay))
                ->AddNext(DoOpacity(label, 0.3f, DoLine(1.0f, 0.0f), false))
                ->AddNext(remove);
        else
            item->RemoveChild(label);
    }
    if (deliverDelay > 0.0f)
        AddParallelAction(DoWait(deliverDelay))->AddNext(DoExecute([this, item, reward] {
            DeliverItem(item, reward);
        }));
    else
        DeliverItem(item, reward);
}

void CBoardItemsStrategy::ResumeHeldItem() {
    if (!m_HeldItem || !m_HeldLabel) return;
    // The label waits 0.1 s and fades for 0.3 s, so it is gone at 0.4 s, just before the delivery
    // at 0.5 s.
    ReleaseHeldItem(0.1f, 0.5f);
}

// Names are kept as often as they are needed: two obstacles asking for the same item give two
// entries, which CheckLevelDesign matches one by one.
std::vector<std::string> CBoardItemsStrategy::ListObstacleItems() const {
    std::vector<std::string> names;
    for (const auto& [id, record] : GetGameField().obstacles)
        if (record && (record->required == "Item" || record->required == "Item+Resource"))
            names.push_back(record->item);
    return names;
}

// Compares what lies hidden in the cells with what the level's obstacles and chests need, and adds
// any shortage to the board's error text. It changes nothing on the board and has to run after
// Init has laid the items.
void CBoardItemsStrategy::CheckLevelDesign(CMatchBoard& board) {
    std::vector<std::string> placed;
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            if (const Cell* cell = board.GetCell(x, y); cell && cell->hiddenItem >= 0)
                placed.push_back(GetItemName(cell->hiddenItem));

    std::string report = "Obstacle items missed in level:\n";
    bool missing = false;
    for (const std::string& name : ListObstacleItems()) {
        const auto it = std::find(placed.begin(), placed.end(), name);
        if (it != placed.end()) {
            // One placed item serves one obstacle. With a single copy hidden and two obstacles
            // asking for it, the second finds none and is reported.
            placed.erase(it);
        } else {
            report += name + "\n";
            missing = true;
        }
    }
    // Drops the heading when no obstacle item is missing, so that the parts below do not appear
    // under it.
    if (!missing) report.clear();

    int chests = 0;
    // Only chests whose puzzle is 0 count as needing a key. The keys are counted in what is left
    // of placed, so a key already matched to an obstacle is not counted again.
    for (const auto& chest : GetGameField().treasureChests)
        if (chest && chest->puzzle == 0) ++chests;
    const std::string keyName = GetItemName(kChestKeyItem);
    const int keys = keyName.empty() ? 0 : static_cast<int>(std::count(placed.begin(), placed.end(), keyName));
    // With 3 such chests and 1 key the report asks for 2 more; spare keys are not mentioned.
    if (keys < chests) {
        report += "Not enough treasure chest keys:\n";
        report += "Need " + std::to_string(chests - keys) + " more keys.\n";
    }
    if (!m_MisplacedItems.empty()) {
        report += "Items that cannot lie on their cells:\n";
        for (const std::string& item : m_MisplacedItems) report += item + "\n";
    }
    if (missing || keys < chests || !m_MisplacedItems.empty()) board.levelDesignErrorText += Core::Utf8ToWide(report);
}

std::shared_ptr<CBoardItemsStrategy> MakeBoardItemsStrategy() { return std::make_shared<CBoardItemsStrategy>(); }

}  // namespace Match
