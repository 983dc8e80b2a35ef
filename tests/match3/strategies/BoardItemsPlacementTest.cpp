// Where the hidden items go when a level starts: the kinds by name, the cells that can hold
// an item, the counts by the size of the free ground with the debug read-out, the random
// pool and the wanted items, the journal page, the start cells, the spacing rules of the two
// placements, the map's item layers by area, and the messages when cells run out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "match3/strategies/BoardItemsTestSupport.h"

namespace {

using Match::CBoardItemsStrategy;
using Match::Cell;

class BoardItemsPlacementTest : public itemstest::ItemsFixture {
protected:
    bool Adjacent(glm::ivec2 a, glm::ivec2 b) const { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }
    int AdjacentPairs(const std::vector<glm::ivec2>& cells) const {
        int pairs = 0;
        for (std::size_t i = 0; i < cells.size(); ++i)
            for (std::size_t j = i + 1; j < cells.size(); ++j) pairs += Adjacent(cells[i], cells[j]) ? 1 : 0;
        return pairs;
    }
};

TEST_F(BoardItemsPlacementTest, NamesTellTheKinds) {
    struct Case {
        const char* name;
        bool insta, obstacle, pack, rune, journal, map;
    } cases[] = {
        {"Insta_Charge", true, false, false, false, false, false}, {"Insta_", true, false, false, false, false, false},
        {"insta_x", false, false, false, false, false, false},     {"OB_Axe", false, true, false, false, false, false},
        {"RP_gold", false, false, true, false, false, false},      {"CR-10", false, false, false, true, false, false},
        {"CR1", false, false, false, false, false, false},         {"journal", false, false, false, false, true, false},
        {"journals", false, false, false, false, false, false},    {"map", false, false, false, false, false, true},
        {"Map", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Match::IsInstaItem(c.name), c.insta);
        EXPECT_EQ(Match::IsObstacleItem(c.name), c.obstacle);
        EXPECT_EQ(Match::IsResourcePackItem(c.name), c.pack);
        EXPECT_EQ(Match::IsChronicleRuneItem(c.name), c.rune);
        EXPECT_EQ(Match::IsJournalItem(c.name), c.journal);
        EXPECT_EQ(Match::IsMapItem(c.name), c.map);
    }
    EXPECT_TRUE(Match::IsItemNumber64("Key"));
    EXPECT_FALSE(Match::IsItemNumber64("Sage"));
}

TEST_F(BoardItemsPlacementTest, OnlyGroundWithAGemAndNoItemNearbyHoldsAnItem) {
    Ground(5, 5, 1, 1);
    Cell* cell = board->GetCell(5, 5);
    EXPECT_FALSE(CBoardItemsStrategy::CanHoldItem(nullptr));
    struct Case {
        int tile;
        bool holds;
    } tiles[] = {{0, false}, {1, false}, {2, true}, {3, true},   {4, true},
                 {5, false}, {6, true},  {9, true}, {10, false}, {11, false}};
    for (const Case& c : tiles) {
        cell->tileType = c.tile;
        EXPECT_EQ(CBoardItemsStrategy::CanHoldItem(cell), c.holds) << "tile " << c.tile;
    }
    cell->tileType = Match::TT_Sand;
    cell->chipType = 0;
    EXPECT_FALSE(CBoardItemsStrategy::CanHoldItem(cell)) << "no gem";
    cell->chipType = 1;
    cell->hiddenItem = 0;
    EXPECT_FALSE(CBoardItemsStrategy::CanHoldItem(cell)) << "item 0 is an item";
    cell->hiddenItem = -1;
    board->GetCell(6, 6)->hiddenItem = 10;
    EXPECT_FALSE(CBoardItemsStrategy::CanHoldItem(cell)) << "diagonal neighbour holds one";
    board->GetCell(6, 6)->hiddenItem = -1;
    board->GetCell(7, 5)->hiddenItem = 10;
    EXPECT_TRUE(CBoardItemsStrategy::CanHoldItem(cell)) << "two cells away is free";
    // The table's edge: neighbours outside it count as free.
    Ground(0, 0, 1, 1);
    EXPECT_TRUE(CBoardItemsStrategy::CanHoldItem(board->GetCell(0, 0)));
}

TEST_F(BoardItemsPlacementTest, CountsFollowTheFreeGroundAndShowInTheReadOut) {
    struct Case {
        int w, h, level;
        int total, packs, wanted, random;
    } cases[] = {
        {19, 1, 3, 0, 0, 0, 0},                            // 0.95 rounds down
        {20, 1, 3, 1, 0, 0, 1},   {30, 2, 3, 3, 0, 0, 3},  // no charge below a total of 4
        {20, 4, 3, 4, 1, 0, 2},   {30, 10, 3, 15, 4, 0, 7},
        {20, 20, 3, 20, 6, 0, 8}, {40, 30, 3, 20, 6, 0, 8},  // the cap
        {20, 20, 2, 0, 0, 0, 0},                             // levels 1 and 2 get none
        {20, 20, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w * c.h) + " cells, level " + std::to_string(c.level));
        NewBoard();
        g_Setting().User().CurrentLevel = c.level;
        Ground(0, 0, c.w, c.h);
        Place();
        EXPECT_TRUE(itemsInfo->IsVisible());
        EXPECT_EQ(InfoLine("TotalTiles"), L"Total tiles:" + std::to_wstring(c.w * c.h));
        EXPECT_EQ(InfoLine("TotalItems"), L"Total items:" + std::to_wstring(c.total));
        EXPECT_EQ(InfoLine("RPItems"), L"RP:" + std::to_wstring(c.packs));
        EXPECT_EQ(InfoLine("Insta"), L"Insta:" + std::to_wstring(c.packs));
        EXPECT_EQ(InfoLine("NeededItems"), L"Required:" + std::to_wstring(c.wanted));
        EXPECT_EQ(InfoLine("RandomItems"), L"Random:" + std::to_wstring(c.random));
        EXPECT_EQ(InfoLine("TiledItems"), L"From Tiled:0");
        EXPECT_EQ(InfoLine("Journals"), L"Journals:0");
        const std::vector<int> placed = Placed();
        EXPECT_EQ(std::count(placed.begin(), placed.end(), 77), c.packs);
        EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [](int n) { return n >= 7 && n <= 9; }), c.packs);
        // The database's pool has three items (Sage, Mint, Amber): the random picks stop there.
        EXPECT_EQ(placed.size(), static_cast<std::size_t>(2 * c.packs + std::min(c.random, 3)));
        EXPECT_EQ(items->GetItemsLeft(), static_cast<int>(placed.size()));
        EXPECT_EQ(AdjacentPairs(PlacedCells()), 0);
        items.reset();
    }
}

TEST_F(BoardItemsPlacementTest, ThePoolLeavesOutSpecialKindsAndNumbersAndSpendsUnknownNames) {
    auto& db = g_GameDatabase();
    db.Items.push_back({"Ghost", "x", -1});  // no number: a pick of it is spent
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        NewBoard();
        Core::SeedRand(static_cast<uint32_t>(seed));
        Ground(0, 0, 40, 30);
        Place();
        const std::vector<int> placed = Placed();
        std::multiset<int> ordinary;
        for (int n : placed)
            if (n != 77 && (n < 7 || n > 9)) ordinary.insert(n);
        // Feather (23), the journal (41), the key (64), the axe, the charge, the map and the rune
        // never come from the pool; every other item at most once.
        for (int n : ordinary) {
            EXPECT_TRUE(n == 10 || n == 11 || n == 13) << n;
            EXPECT_EQ(ordinary.count(n), 1u) << n;
        }
        EXPECT_LE(ordinary.size(), 3u);
        items.reset();
    }
}

TEST_F(BoardItemsPlacementTest, WantedItemsComeFirstAndLeaveThePool) {
    g_GameDatabase().QuestRecords.resize(1);
    g_GameDatabase().QuestRecords[0].RequiredItems = {{"Sage", 1}};
    g_Setting().User().Quests = {{0, 0, 2, 1}};
    for (int seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        NewBoard();
        Core::SeedRand(static_cast<uint32_t>(seed));
        Ground(0, 0, 20, 5);  // 100 cells: 5 items, one pack, one charge, 3 for the rest
        Place();
        EXPECT_EQ(InfoLine("NeededItems"), L"Required:1");
        EXPECT_EQ(InfoLine("RandomItems"), L"Random:2");
        const std::vector<int> placed = Placed();
        EXPECT_EQ(std::count(placed.begin(), placed.end(), 10), 1) << "Sage is wanted once and not drawn again";
        EXPECT_EQ(placed.size(), 5u);
        items.reset();
    }
}

TEST_F(BoardItemsPlacementTest, AJournalLevelPlacesItsPageOnceNotedAndAgainWhileItWaits) {
    UserSetting& user = g_Setting().User();
    // Level 7 for the first time, with too little ground for anything else: the page alone.
    user.CurrentLevel = 7;
    Ground(0, 0, 10, 1);
    Place();
    EXPECT_EQ(user.Lists[IdList::HiddenItems], std::vector<int16_t>{7});
    EXPECT_EQ(InfoLine("Journals"), L"Journals:1");
    EXPECT_EQ(Placed(), std::vector<int>{41});
    items.reset();

    // A later level while the page waits: the journal takes the first place of the list.
    NewBoard();
    user.CurrentLevel = 8;
    Ground(0, 0, 30, 10);
    Place();
    EXPECT_EQ(InfoLine("Journals"), L"Journals:0");
    const std::vector<int> placed = Placed();
    EXPECT_EQ(std::count(placed.begin(), placed.end(), 41), 1);
    EXPECT_EQ(user.Lists[IdList::HiddenItems], std::vector<int16_t>{7});
    items.reset();

    // Played again after the page was shown: noted and placed again.
    NewBoard();
    user.Lists[IdList::HiddenItems].clear();
    user.Lists[IdList::JournalShown] = {7};
    user.CurrentLevel = 7;
    Ground(0, 0, 10, 1);
    Place();
    EXPECT_EQ(user.Lists[IdList::HiddenItems], std::vector<int16_t>{7});
    EXPECT_EQ(Placed(), std::vector<int>{41});
}

TEST_F(BoardItemsPlacementTest, StartCellsTakeTheFirstItemsOutsideTheCountAndKeepOthersAway) {
    Ground(0, 0, 40, 30);
    board->GetCell(5, 5)->addTileAttr(Match::CA_TC_Start);
    board->GetCell(20, 20)->addTileAttr(Match::CA_TC_Start);
    board->GetCell(30, 3)->addTileAttr(Match::CA_TC_Start);
    board->GetCell(30, 3)->chipType = 0;      // a start cell takes an item whether or not it could hold one
    board->GetCell(20, 20)->hiddenItem = 13;  // an occupied start cell keeps its item
    Place();
    EXPECT_GE(board->GetCell(5, 5)->hiddenItem, 0);
    EXPECT_GE(board->GetCell(30, 3)->hiddenItem, 0);
    EXPECT_EQ(board->GetCell(20, 20)->hiddenItem, 13);
    for (glm::ivec2 start : {glm::ivec2(5, 5), glm::ivec2(20, 20), glm::ivec2(30, 3)})
        for (glm::ivec2 at : PlacedCells())
            if (at != start) {
                EXPECT_FALSE(Adjacent(at, start)) << at.x << "," << at.y;
            }
    // The list holds 6 packs and the pool's 3 items; two go to the free start cells, the other
    // 7 and the 6 charges to the ground, which alone count as left to find.
    EXPECT_EQ(Placed().size(), 3u + 13u);
    EXPECT_EQ(items->GetItemsLeft(), 13);
}

TEST_F(BoardItemsPlacementTest, MapLayersPlaceTheirItemsInTheirAreaKeptApart) {
    Ground(0, 0, 10, 10, 0);
    Ground(10, 0, 10, 10, 2);
    Ground(20, 0, 10, 10, -2);
    auto map = MapWith({
        ItemLayer("Main", {{"PutItem", "Sage"},
                           {"PutItem_1", "Mint"},
                           {"PutItemX", "Amber"},
                           {"putitem", "Sage"},
                           {"XPutItem", "Sage"}}),
        ItemLayer("New", {{"LayerSubIndex", "2"}, {"PutItem_3", "Sage"}, {"PutItem_4", "NoSuchItem"}}),
        ItemLayer("HiddenArea", {{"PutItem", "Mint"}}),
        ItemLayer("Obstacle", {{"PutItem", "Amber"}}),  // not an item layer
    });
    g_Setting().User().CurrentLevel = 1;
    Place(map);
    EXPECT_EQ(InfoLine("TiledItems"), L"From Tiled:6");
    std::map<int, std::multiset<int>> byArea;
    std::vector<glm::ivec2> mainCells;
    for (glm::ivec2 at : PlacedCells()) {
        const Cell* cell = board->GetCell(at.x, at.y);
        byArea[cell->areaIndex].insert(cell->hiddenItem);
        if (cell->areaIndex == 0) mainCells.push_back(at);
    }
    EXPECT_EQ(byArea[0], (std::multiset<int>{10, 11, 13}));
    EXPECT_EQ(byArea[2], (std::multiset<int>{10}));
    EXPECT_EQ(byArea[-2], (std::multiset<int>{11}));
    EXPECT_EQ(AdjacentPairs(mainCells), 0);
    EXPECT_EQ(items->GetItemsLeft(), 5);
    EXPECT_EQ(GetGameField().hiddenItemsInLevel, 5);
}

TEST_F(BoardItemsPlacementTest, AnItemNamedWithItsCellLiesThereOrTheDesignCheckNamesIt) {
    Ground(0, 0, 6, 3, 0);
    Ground(10, 0, 3, 3, 2);
    g_Setting().User().CurrentLevel = 1;
    Place(MapWith({ItemLayer("Main", {{"PutItem_1", "Insta_Charge 2,1"},
                                      {"PutItem_2", "Sage"},
                                      {"PutItem_3", "Mint 11,1"},          // area 2, not the layer's
                                      {"PutItem_4", "Amber 7,1"},          // no ground there
                                      {"PutItem_5", "Feather 3,1"},        // beside the charge
                                      {"PutItem_6", "Amber 5,zero"}})}));  // no cell named
    EXPECT_EQ(board->GetCell(2, 1)->hiddenItem, 77);
    // The layer's other item goes to a random cell of its area, away from the placed one.
    std::vector<glm::ivec2> cells = PlacedCells();
    ASSERT_EQ(cells.size(), 2u);
    const glm::ivec2 sage = cells[0] == glm::ivec2(2, 1) ? cells[1] : cells[0];
    EXPECT_EQ(board->GetCell(sage.x, sage.y)->hiddenItem, 10);
    EXPECT_FALSE(Adjacent(sage, {2, 1}));
    EXPECT_EQ(items->GetItemsLeft(), 2);

    board->levelDesignErrorText.clear();
    board->SetBoardValue(Match::BVT_BoardReady, 0, 0.0f, {0, 0});
    EXPECT_EQ(board->levelDesignErrorText,
              L"Items that cannot lie on their cells:\nMint at (11, 1)\nAmber at (7, 1)\nFeather at (3, 1)\n"
              L"Amber at (-1, -1)\n");
}

TEST_F(BoardItemsPlacementTest, RemovingNeighboursTakesTheFirstCellAtEachPlace) {
    Ground(0, 0, 5, 5);
    std::vector<Cell*> cells = {board->GetCell(1, 1), board->GetCell(2, 2), board->GetCell(1, 1), board->GetCell(3, 3),
                                board->GetCell(0, 2)};
    CBoardItemsStrategy::RemoveNeighbourCells(cells, board->GetCell(1, 1));
    EXPECT_EQ(cells, (std::vector<Cell*>{board->GetCell(1, 1), board->GetCell(3, 3)}));
}

TEST_F(BoardItemsPlacementTest, RunningOutOfCellsSaysSoAndPlacesWhatFits) {
    // A layer with more items than its area can space out stops with its own message.
    Ground(0, 0, 3, 3, 0);
    g_Setting().User().CurrentLevel = 1;
    std::string out =
        Place(MapWith({ItemLayer("Main", {{"PutItem_1", "Sage"}, {"PutItem_2", "Mint"}, {"PutItem_3", "Amber"}})}));
    EXPECT_NE(out.find(CBoardItemsStrategy::kLayerOutOfCells), std::string::npos) << out;
    EXPECT_GE(Placed().size(), 1u);
    EXPECT_LE(Placed().size(), 2u);
    items.reset();

    // The spread placement: every ground cell is a start cell, so the start cells take the
    // list's 9 items (6 packs, the pool's 3) and their blocks leave no candidate for the 6
    // charges.
    NewBoard();
    g_Setting().User().CurrentLevel = 3;
    Ground(0, 0, 20, 20);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) board->GetCell(x, y)->addTileAttr(Match::CA_TC_Start);
    out = Place();
    std::size_t messages = 0;
    for (std::size_t at = out.find(CBoardItemsStrategy::kNotEnoughCells); at != std::string::npos;
         at = out.find(CBoardItemsStrategy::kNotEnoughCells, at + 1))
        ++messages;
    EXPECT_EQ(messages, 6u) << out;
    const std::vector<int> placed = Placed();
    EXPECT_EQ(placed.size(), 9u);
    EXPECT_EQ(std::count(placed.begin(), placed.end(), 77), 0);
    EXPECT_EQ(items->GetItemsLeft(), 0);
}

}  // namespace
