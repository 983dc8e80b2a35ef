#pragma once
// Match::CBoardItemsStrategy: the items buried under the ground of a level. Twelfth in the
// strategy list, made anew with every level (Match::MakeBoardItemsStrategy).
//
// Init places them, in this order:
//   - the journal page of a journal level (7, 11, 16, 21, 25, 29, 33, 37) is noted in the
//     profile's list 9 the first time the level is reached;
//   - the map's item layers ("Main", "New", "HiddenArea") name items in every property
//     beginning "PutItem"; a value "<item> <x>,<y>" puts the item on that cell (one of the
//     layer's area that can hold an item, else the level-design check reports it), before
//     anything else is placed; each layer's other items go to random free cells of its
//     area, kept a cell apart from each other (a layer that runs out of cells stops with a
//     message);
//   - from level 3 on, the ground that can still hold an item decides how many more come:
//     5 % of those cells, at most 20, of which 30 % resource packs and as many instant
//     charges, then items the player still needs (up to 80 % of the rest), then random ones
//     from the game database; a waiting journal page takes the first place of that list;
//   - start cells (CA_TC_Start) take the list's first items; the rest spread over the free
//     ground with no two items side by side.
// Then, on BVT_BoardReady, it checks that every obstacle's item and a key for every key
// chest lie on the map, and appends what is missing to the board's level-design text.
//
// Collection (BVT_TileGet on a cell with an item, or BVT_ItemGet from runes and chests):
// the item rises 100 pixels out of its cell with a flare and its name, a pack pays its
// resource, and the item is handed to the inventory, the resources panel, the runes panel,
// a power-up button (instant charges), the mini-map (the map) or the journal. An instant
// charge goes to a power-up that can take it: one unlocked in this level and not yet full
// since when there is one (so the level that unlocks a power-up fills it with the charge
// found first), otherwise any; with none it becomes a resource pack. The first instant
// charge of a profile can wait for "Tutorial_22" to close.
//
// itemsLeft counts the items of the layer and random placement; it drops only when one of
// them is uncovered, and BVT_AllItemsFound is reported once, when the last one is.

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

struct ItemInfo;

namespace Core {
class CNode;
}

namespace Match {

struct Cell;

bool IsInstaItem(const std::string& name);
bool IsObstacleItem(const std::string& name);
bool IsResourcePackItem(const std::string& name);
bool IsChronicleRuneItem(const std::string& name);
bool IsJournalItem(const std::string& name);
bool IsMapItem(const std::string& name);
bool IsItemNumber64(const std::string& name);

// One map layer that names items, with the cells of its area that can hold one.
struct ItemLayerData {
    int subIndex = 0;  // -2 for a "HiddenArea" layer
    std::vector<const ItemInfo*> items;
    // Items named with their cell ("<item> <x>,<y>").
    std::vector<std::pair<const ItemInfo*, glm::ivec2>> fixed;
    std::vector<Cell*> candidates;
};

class CBoardItemsStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr int kJournalItem = 41;
    static constexpr int kChestKeyItem = 64;
    static constexpr int kInstaItem = 77;
    static constexpr int kMaxItems = 20;
    static constexpr float kRise = 100.0f;
    static constexpr const char* kTutorial = "Tutorial_22";
    static constexpr const char* kNotEnoughCells = "Can't place some items in cells. Not enough cells.";
    static constexpr const char* kLayerOutOfCells = "Can't place all items of a map layer. Not enough cells.\n";

    CBoardItemsStrategy() = default;
    ~CBoardItemsStrategy() override;

    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    // In the picture: a found item's name as it rises, opaque and fading.
    void DrawStatesAhead(CMatchBoard& board, bool inPicture) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // A cell with a gem on ground (tile 2..9 but not 5), no item yet and none in its 3 x 3.
    static bool CanHoldItem(const Cell* cell);
    void PlaceLayerItems(ItemLayerData& layer);
    // The layers' items named with their cell, each on its cell when that cell lies in the
    // layer's area and can hold an item; the others are noted for the level-design check.
    void PlaceFixedItems(CMatchBoard& board);
    // Removes, for each of the 3 x 3 offsets, the first cell of the list at that place.
    static void RemoveNeighbourCells(std::vector<Cell*>& cells, const Cell* cell);
    // "ItemsInfo"'s text of that name in "debug_layer" becomes label + value.
    static void SetItemsInfoLine(const std::string& text, const std::wstring& label, int value);

    // Shows the item rising out of the board at the cell position and hands it over; counted
    // marks an item of the layer or random placement uncovered from its cell.
    void CollectHiddenItem(CMatchBoard& board, int itemNumber, const glm::ivec2& pos, bool counted);
    void GrantResourcePack(CMatchBoard& board, const std::shared_ptr<Core::CNode>& item, int reward);
    void DeliverItem(const std::shared_ptr<Core::CNode>& item, int reward);
    void ResumeHeldItem();
    void ShowJournalPage();
    void RevealMap();

    // The level-design check; appends to the board's error text.
    void CheckLevelDesign(CMatchBoard& board);
    std::vector<std::string> ListObstacleItems() const;

    int GetItemsLeft() const { return m_ItemsLeft; }
    const std::shared_ptr<Core::CNode>& GetHeldItem() const { return m_HeldItem; }
    const std::shared_ptr<Core::CNode>& GetHeldLabel() const { return m_HeldLabel; }

private:
    void DeliverResourcePack(const std::shared_ptr<Core::CNode>& item, int reward);
    void DeliverChronicleRune(const std::shared_ptr<Core::CNode>& item);
    void DeliverInstaCharge(const std::shared_ptr<Core::CNode>& item);
    void DeliverMap(const std::shared_ptr<Core::CNode>& item);
    void DeliverJournal(const std::shared_ptr<Core::CNode>& item);
    void DeliverInventoryItem(const std::shared_ptr<Core::CNode>& item);
    // Takes the held item out of the held state: its label goes, the item is handed over.
    void ReleaseHeldItem(float labelDelay, float deliverDelay);
    void PlaceRandomItems(CMatchBoard& board, std::vector<Cell*>& candidates, const std::vector<Cell*>& startCells,
                          int journalCount, int tiledCount);

    std::vector<ItemLayerData> m_Layers;
    // "<item> at (x, y)" for each item named with a cell it cannot lie on.
    std::vector<std::string> m_MisplacedItems;
    int m_ItemsLeft = 0;
    bool m_AllFoundReported = false;
    // Keys of the cells whose items count in m_ItemsLeft.
    std::unordered_set<int> m_CountedCells;
    std::shared_ptr<Core::CNode> m_HeldItem;
    std::shared_ptr<Core::CNode> m_HeldLabel;
    int m_HeldReward = 0;
    CMatchBoard* m_Board = nullptr;
};

std::shared_ptr<CBoardItemsStrategy> MakeBoardItemsStrategy();

}  // namespace Match
