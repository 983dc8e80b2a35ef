// The treasure chests on boards built from maps written here: which layers and tiles make
// chests, their cells and markers, the popup's timing, refusals and place, the key's flight,
// the opening (keys, lockpicking level and its roll-back, repeated and overlapping openings),
// the treasure and the keys found, and the blinking mini-map markers of upgrade 10.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "match3/board/TreasureChest.h"
#include "match3/strategies/ChestMiniMapBlinker.h"
#include "match3/strategies/VeinsChestsTestSupport.h"

namespace boardtreasurecheststrategy {
namespace {

using namespace veinstest;
using Match::Cell;
using Match::TreasureChest;

// The map size in cells for the boards built here. Chest positions near these limits are what the
// edge cases of the popup use.
constexpr int kW = 30, kH = 14;

// Builds a board from a chest map, drives it with the same board values the game sends, and reads
// the outcome from the chests, the recorded board values, and the messages logged by the popup and
// the mini-map.
class ChestsTest : public VeinsChestsFixture {
protected:
    // Chests on one layer "TreasureChests" (each: centre, centre tile, mirrored).
    struct Place {
        int x, y;
        std::uint32_t centre;
        bool mirrored = false;
    };
    void BuildChests(const std::vector<Place>& places, const std::string& layerName = "TreasureChests-0") {
        Grid chestLayer(kW, kH);
        for (const Place& p : places) chestLayer.Chest(p.x, p.y, p.centre, p.mirrored);
        BuildOnField(chestLayer.Layer(layerName), kW, kH);
    }
    // Steps an iterator to the chest, so i must be below the number of chests. The order is that
    // of the map, row by row, not the order in which the places were passed to BuildChests.
    TreasureChest& Chest(std::size_t i = 0) {
        auto it = Match::GetGameField().treasureChests.begin();
        std::advance(it, i);
        return **it;
    }
    void Hover(glm::ivec2 cell) { board->SetBoardValue(Match::BVT_HoverCellChanged, 0, 0.0f, cell); }
    // Hovers the cell and waits out the popup's delay.
    void OpenPopupAt(glm::ivec2 cell) {
        Hover(cell);
        // Just over the 0.2 s the pointer must rest: the timing test below sees no popup at 0.19 s
        // and one at 0.21 s.
        Step(0.21f);
    }
    // Compares the beginning alone, because the chest's type follows the colon.
    int PopupOpenings() const {
        return static_cast<int>(std::count_if(popup->messages.begin(), popup->messages.end(),
                                              [](const std::string& m) { return m.rfind("initPopup:", 0) == 0; }));
    }
    // The float after "command:" in the popup's messages.
    float PopupNumber(const std::string& command) const {
        for (const std::string& m : popup->messages)
            if (m.rfind(command + ":", 0) == 0) return std::stof(m.substr(command.size() + 1));
        return -1.0f;
    }
    // Looks for a requested transition to the layer. The transition need not have run, so the
    // layer itself may not be shown yet.
    bool TransitionTo(const std::string& to) const {
        for (const auto& t : g_Transitions)
            if (t->to == to) return true;
        return false;
    }
    // Null unless a key node hangs on the board's top node.
    std::shared_ptr<Core::CNode> Key() { return board->GetTopNode()->GetChild("treasure_chest_key"); }
};

TEST_F(ChestsTest, ChestsComeFromLayersNamedTreasureChestsAndTheirChestTypeTiles) {
    struct Case {
        const char* layer;
        std::uint32_t centre;
        std::size_t chests;
        int puzzle;
    };
    const std::vector<Case> cases = {
        {"TreasureChests-0", kChestItem, 1, 0},
        {"TreasureChestsNorth", kChestItem, 1, 0},  // a longer name that begins with it
        {"OldTreasureChests", kChestItem, 0, 0},    // holds it after other letters
        {"TreasureChests-0", kChestPuzzle, 1, 1},
        {"TreasureChests-0", kChestLower, 1, 1},  // only "Item" exactly makes a key chest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + std::to_string(c.centre));
        NewBoard();
        // A leftover count from an earlier level, to show that building the chests sets it back to
        // 0, even on a map where no chest is recognised.
        Match::GetGameField().treasureChestKeysAvailable = 4;
        BuildChests({{10, 8, c.centre}}, c.layer);
        ASSERT_EQ(Match::GetGameField().treasureChests.size(), c.chests);
        EXPECT_EQ(Match::GetGameField().treasureChestsInLevel, int(c.chests));
        EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 0);
        if (c.chests) {
            EXPECT_EQ(Chest().puzzle, c.puzzle);
        }
    }
}

TEST_F(ChestsTest, AChestOwnsItsFiveByThreeCellsAndHidesItsTreasureAtTheCentre) {
    // The second chest is centred on (1, 0), so its area would reach column -1 and row -1; just
    // the part on the grid may be kept.
    BuildChests({{10, 8, kChestItem}, {1, 0, kChestPuzzle}});
    // Map order, row by row: the corner chest comes first.
    const TreasureChest& chest = Chest(1);
    // The cells run column by column, three rows each: index = (x - 8) * 3 + (y - 7). Thus index 3
    // is (9, 7) and index 14 is (12, 9).
    ASSERT_EQ(chest.cells.size(), 15u);
    EXPECT_EQ(chest.cells[0]->boardPos, glm::ivec2(8, 7));
    EXPECT_EQ(chest.cells[1]->boardPos, glm::ivec2(8, 8));
    EXPECT_EQ(chest.cells[3]->boardPos, glm::ivec2(9, 7));
    EXPECT_EQ(chest.cells[14]->boardPos, glm::ivec2(12, 9));
    const Cell* centre = board->GetCell(10, 8);
    EXPECT_EQ(centre->cellType, Match::CT_TreasureChest);
    EXPECT_FALSE(centre->enabled);
    EXPECT_EQ(centre->chipType, 0);
    // Marks the centre alone, which tells it apart from the chest's other cells, as the check on
    // (9, 8) confirms.
    EXPECT_TRUE(centre->tileAttributes.count(Match::CA_TC_Start));
    EXPECT_FALSE(board->GetCell(9, 8)->tileAttributes.count(Match::CA_TC_Start));
    // A chest at the map's corner keeps only the cells on the grid: (0..3, 0..1).
    EXPECT_EQ(Chest(0).cells.size(), 8u);
    // Markers: the closed one below the explored centre; none for another cell of it.
    chests->OnBoardValue(*board, Match::BVT_CellExplored, 0, 0.0f, {9, 8});
    EXPECT_TRUE(miniMap->log.empty());
    chests->OnBoardValue(*board, Match::BVT_CellExplored, 0, 0.0f, {10, 8});
    // Markers are keyed by the centre cell. The old one is removed before the new one is added,
    // even if there was none, so a cell cannot end up with two.
    const std::string key = std::to_string(Match::CellKey(10, 8));
    EXPECT_EQ(miniMap->log, (std::vector<std::string>{"remove " + key, "add " + key + " MiniMapChest at 10,9"}));
}

TEST_F(ChestsTest, ThePopupOpensAfterTheRestAndClosesOnLeavingUnlessItsScriptHoldsIt) {
    BuildChests({{10, 8, kChestItem}});
    // The offset moves the board on the screen. The popup's final position must include it: 10 *
    // 76 + 100 = 860 and 8 * 76 + 50 = 658, taken from the chest's centre and not from the hovered
    // cell.
    board->SetOffset(100.0f, 50.0f);
    Hover({9, 8});
    Step(0.19f);
    EXPECT_EQ(PopupOpenings(), 0);
    Step(0.02f);
    ASSERT_EQ(PopupOpenings(), 1);
    EXPECT_NE(std::find(popup->messages.begin(), popup->messages.end(), "initPopup:Item"), popup->messages.end());
    EXPECT_FLOAT_EQ(PopupNumber("setFinalPosX"), 10 * 76 + 100.0f);
    EXPECT_FLOAT_EQ(PopupNumber("setFinalPosY"), 8 * 76 + 50.0f);
    EXPECT_TRUE(TransitionTo("TreasureChestPopup"));
    EXPECT_EQ(chests->GetTargetCell(), glm::ivec2(9, 8));
    // Another cell of the same chest keeps it open.
    Hover({11, 8});
    EXPECT_TRUE(chests->HoldsPopup());
    // Leaving to a normal cell closes it.
    Hover({2, 2});
    EXPECT_FALSE(chests->HoldsPopup());
    // Held by its script, it stays until the level ends.
    OpenPopupAt({9, 8});
    ASSERT_TRUE(chests->HoldsPopup());
    // From here on the popup's script holds it, so a hover change no longer closes it.
    board->SetBoardValue(Match::BVT_BlockTreasureChestPopup, 0, 0.0f, {0, 0});
    Hover({2, 2});
    EXPECT_TRUE(chests->HoldsPopup());
    board->SetBoardValue(Match::BVT_LevelEnded, 0, 0.0f, {0, 0});
    EXPECT_FALSE(chests->HoldsPopup());
    // The end of the level also lifts the hold, so later popups close on leaving again.
    EXPECT_TRUE(chests->ClosesPopupOnHoverChange());
}

TEST_F(ChestsTest, ThePointerCrossingTheShownPopupToItsButtonDoesNotCloseIt) {
    BuildChests({{10, 8, kChestItem}});
    OpenPopupAt({9, 8});
    push_layer("TreasureChestPopup");  // the transition's work
    const Core::BoundsRect bounds = Core::GetLayer("TreasureChestPopup")->GetBounds();
    // A cell under the popup but off the chest (the popup is centred on (9, 8)).
    const glm::ivec2 under{7, 8};
    ASSERT_GT(float(under.x * 76), bounds.minX);
    ASSERT_LT(float(under.x * 76), bounds.maxX);
    // The mouse position is set before the hover, because the decision to close depends on where
    // the pointer is when the hover change arrives.
    board->SetMousePosition(under.x * 76, under.y * 76);
    Hover(under);
    EXPECT_TRUE(chests->HoldsPopup());
    // Off the popup, the next hover change closes it.
    board->SetMousePosition(2 * 76, 2 * 76);
    Hover({2, 2});
    EXPECT_FALSE(chests->HoldsPopup());
}

TEST_F(ChestsTest, ATouchOfTheChestStillOpensThePopupAfterThePointerLeft) {
    BuildChests({{10, 8, kChestItem}});
    Hover({9, 8});
    Step(0.1f);
    Hover({2, 2});  // no popup yet: the pending cell stays
    // The two steps add up to 0.21 s. Leaving neither cancels the pending cell nor restarts its
    // delay.
    Step(0.11f);
    EXPECT_EQ(PopupOpenings(), 1);
}

TEST_F(ChestsTest, NoPopupOpensWhenThePlayCannotTakeIt) {
    struct Case {
        const char* name;
        // Applied after the chests are built and before the pointer rests on the chest, since some
        // cases change the chest or its cells.
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"the board is not in normal play", [this] { board->SetState(Match::GBS_Win); }},
        {"the lockpicking puzzle is open",
         [this] {
             board->SetBoardValue(Match::BVT_SetLockPickerActive, 1, 0.0f, {0, 0});
         }},
        {"the popup's layer is already shown", [] { push_layer("TreasureChestPopup"); }},
        {"the cell holds a gem", [this] { board->GetCell(9, 8)->chipType = 2; }},
        {"the chest is open", [this] { Chest().opened = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBoard();
        // One case pushes the popup's layer, so layers, transitions and messages are cleared for
        // each case; otherwise it would also block the cases after it.
        LayersController::ClearLayers();
        g_Transitions.clear();
        popup->messages.clear();
        BuildChests({{10, 8, kChestItem}});
        c.setUp();
        OpenPopupAt({9, 8});
        // Waits well beyond the delay, so a popup that merely came late would fail the test too.
        Step(0.5f);
        EXPECT_EQ(PopupOpenings(), 0);
    }
}

TEST_F(ChestsTest, ThePopupStaysAHundredPixelsInsideTheScreen) {
    struct Case {
        glm::ivec2 centre;
        glm::ivec2 hovered;
    };
    // One chest near the top left, one near the bottom right and one in the middle. The middle
    // must come last, because the check after the loop reads the layer it leaves behind.
    for (const Case& c : {Case{{2, 1}, {1, 1}}, Case{{27, 12}, {28, 12}}, Case{{12, 6}, {12, 6}}}) {
        SCOPED_TRACE(c.centre.x);
        NewBoard();
        BuildChests({{c.centre.x, c.centre.y, kChestItem}});
        // Pushes the edge cases off the limits: cell (1, 1) lands at x = 76 - 200 = -124, and (28,
        // 12) at 2128 - 200 = 1928, beyond the 1920 screen.
        board->SetOffset(-200.0f, -100.0f);
        OpenPopupAt(c.hovered);
        auto layer = Core::GetLayer("TreasureChestPopup");
        const Core::BoundsRect bounds = layer->GetBounds();
        EXPECT_NEAR(bounds.Width(), 460.0f, 0.5f);
        EXPECT_GE(bounds.minX, 100.0f - 0.5f);
        EXPECT_GE(bounds.minY, 100.0f - 0.5f);
        EXPECT_LE(bounds.maxX, 1920.0f - 100.0f + 0.5f);
        EXPECT_LE(bounds.maxY, 1080.0f - 100.0f + 0.5f);
        // Half the popup's size, so its position is its middle.
        EXPECT_EQ(layer->GetPivot(), glm::vec2(230.0f, 125.0f));
    }
    // Away from the edges it is centred on the hovered cell: (12 x 76 - 200, 6 x 76 - 100).
    EXPECT_EQ(Core::GetLayer("TreasureChestPopup")->GetPosition(), glm::vec2(712.0f, 356.0f));
}

TEST_F(ChestsTest, AKeyFliesIntoTheLockFromTheSideTheChestFacesAndItOpensLater) {
    struct Case {
        const char* name;
        bool mirrored;
        bool pictureless;
        // The side the lock is on: 1 for the right, -1 for the left. It mirrors the keyhole's
        // place, the key's turn and its horizontal scale.
        float side;
    };
    const std::vector<Case> cases = {{"plain", false, false, 1.0f},
                                     {"mirrored", true, false, -1.0f},
                                     {"mirrored without its own picture", true, true, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBoard();
        recorder.reset();
        BuildChests({{10, 6, kChestItem, c.mirrored}});
        // A zoomed board shows that screen values are converted to the board's own: both the key's
        // scale and its position are divided by 0.8.
        board->SetScale(0.8f, 0.8f);
        Match::GetGameField().treasureChestKeysAvailable = 1;
        OpenPopupAt({9, 6});
        // Takes the picture off the hovered cell. The facing can then no longer be read from it,
        // and the key falls back to the plain side even though the chest is mirrored.
        if (c.pictureless) board->GetCell(9, 6)->ownLayer.reset();
        board->SetBoardValue(Match::BVT_KeyLeftInventory, 0, 0.4f, {500, 300});
        auto key = Key();
        ASSERT_TRUE(key);
        // The scale sent with the event, 0.4, divided by the board's 0.8.
        EXPECT_NEAR(key->GetScale().x, 0.5f, 1e-5f);
        const glm::vec2 z = board->GetZoomedOffset();
        EXPECT_NEAR(key->GetPosition().x, (500.0f - z.x - 53.2f) / 0.8f, 1e-3f);
        EXPECT_NEAR(key->GetPosition().y, (300.0f - z.y - 53.2f) / 0.8f, 1e-3f);
        Step(1.01f);
        // The keyhole lies 70 px to the chest's side of the centre and 16 px below it: (830, 472)
        // for a plain chest, (690, 472) for a mirrored one.
        const glm::vec2 keyhole(10 * 76 + c.side * 70.0f, 6 * 76 + 16.0f);
        EXPECT_NEAR(key->GetPosition().x, keyhole.x, 0.01f);
        EXPECT_NEAR(key->GetPosition().y, keyhole.y, 0.01f);
        EXPECT_NEAR(key->GetRotation(), c.side * 45.0f, 1e-3f);
        // The negative horizontal scale flips the key's picture for a mirrored chest; the vertical
        // scale stays positive.
        EXPECT_NEAR(key->GetScale().x, c.side * 0.3f, 1e-5f);
        EXPECT_NEAR(key->GetScale().y, 0.3f, 1e-5f);
        // Pushed in by 10 px, faded; the chest opens 1.9 s after the key arrived.
        Step(0.87f);
        EXPECT_TRUE(Values(Match::BVT_TreasureChestOpened).empty());
        EXPECT_FALSE(Chest().opened);
        Step(0.1f);  // each step of the key's chain starts in the frame after the last
        EXPECT_TRUE(Chest().opened);
        // The push goes towards the chest's centre: from 830 to 820, or from 690 to 700 when
        // mirrored.
        EXPECT_NEAR(key->GetPosition().x, keyhole.x - c.side * 10.0f, 0.01f);
        EXPECT_EQ(key->GetOpacity(), 0.0f);
        // The single key is used up when the chest opens.
        EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 0);
    }
}

TEST_F(ChestsTest, OpeningAChestFadesItOpenSwapsItsMarkerAndReleasesItsTreasureOneRowAbove) {
    BuildChests({{10, 8, kChestItem}, {20, 8, kChestItem}});
    Cell* centre = board->GetCell(10, 8);
    // The treasure lies in the centre cell, and that cell is cleared to -1 once it has come out.
    centre->hiddenItem = 23;
    Match::GetGameField().treasureChestKeysAvailable = 2;
    OpenPopupAt({10, 8});
    // Drops the earlier entries, so the log compared below holds just what the opening did.
    miniMap->log.clear();
    // This event opens the chest the popup was last shown for, so a popup must have been opened
    // first.
    board->SetBoardValue(Match::BVT_TreasureChestMinigameClosed, 0, 0.0f, {0, 0});
    EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 1);
    ASSERT_EQ(Values(Match::BVT_FlyStartWithoutScale).size(), 1u);
    EXPECT_EQ(Values(Match::BVT_FlyStartWithoutScale)[0].pos, glm::ivec2(10, 8));
    ASSERT_EQ(Values(Match::BVT_TreasureChestOpened).size(), 1u);
    EXPECT_EQ(Values(Match::BVT_TreasureChestOpened)[0].pos, glm::ivec2(10, 8));
    const std::string key = std::to_string(Match::CellKey(10, 8));
    // The open marker sits on the centre's own row, whereas the closed one is drawn one row lower.
    EXPECT_EQ(miniMap->log, (std::vector<std::string>{"remove " + key, "add " + key + " MiniMapChestOpen at 10,8"}));
    EXPECT_FALSE(chests->HoldsPopup());
    for (const Cell* cell : Chest().cells) ASSERT_TRUE(cell->geometryTransition);
    // No popup while it fades, on this chest or another.
    Hover({19, 8});
    Step(0.5f);
    EXPECT_EQ(PopupOpenings(), 1);
    // The treasure comes out 1.0 s after the opening, one row above the centre.
    Step(0.49f);
    EXPECT_TRUE(Values(Match::BVT_ItemGet).empty());
    Step(0.05f);
    ASSERT_EQ(Values(Match::BVT_ItemGet).size(), 1u);
    EXPECT_EQ(Values(Match::BVT_ItemGet)[0].id, 23);
    EXPECT_EQ(Values(Match::BVT_ItemGet)[0].pos, glm::ivec2(10, 7));
    EXPECT_EQ(centre->hiddenItem, -1);
    // Faded to the open sheet for good.
    for (const Cell* cell : Chest().cells) {
        EXPECT_FALSE(cell->geometryTransition);
        EXPECT_EQ(cell->ownLayer->geometry->texture(),
                  Core::GetTextureByPath("art/match3/board/openchests_sheet.png", false));
    }
    EXPECT_TRUE(chests->GetOpeningChests().empty());
    // The pointer waited on the other chest: its popup opens once the fade is over. That
    // chest holds nothing, and nothing comes out of it.
    Step(0.2f);
    EXPECT_EQ(PopupOpenings(), 2);
    EXPECT_EQ(chests->GetTargetCell(), glm::ivec2(19, 8));
    board->SetBoardValue(Match::BVT_TreasureChestMinigameClosed, 0, 0.0f, {0, 0});
    EXPECT_TRUE(Chest(1).opened);
    // Long enough for a second treasure to appear, if the empty chest were to give one.
    Step(1.1f);
    EXPECT_EQ(Values(Match::BVT_ItemGet).size(), 1u);
}

TEST_F(ChestsTest, ARepeatedOpeningOfTheSameChestCostsNothingMore) {
    // The getter returns a reference, so the level can be assigned through it.
    g_Setting().User().GetLockPickingLevel() = 3;
    BuildChests({{10, 8, kChestPuzzle}});
    OpenPopupAt({10, 8});
    board->SetBoardValue(Match::BVT_TreasureChestMinigameClosed, 0, 0.0f, {0, 0});
    // The chest is already open, so this second event must neither raise the level to 5 nor report
    // another opening.
    board->SetBoardValue(Match::BVT_TreasureChestMinigameClosed, 0, 0.0f, {0, 0});
    EXPECT_EQ(g_Setting().User().GetLockPickingLevel(), 4);
    EXPECT_EQ(Values(Match::BVT_TreasureChestOpened).size(), 1u);
}

TEST_F(ChestsTest, PuzzleChestsRaiseTheLockpickingLevelUpToEightAndARollBackRestoresTheStart) {
    struct Case {
        int start;
        int chestsOpened;
        int after;
    };
    // The level stops at 8: from 7, two chests give 8 and not 9.
    for (const Case& c : {Case{3, 1, 4}, Case{3, 2, 5}, Case{8, 1, 8}, Case{7, 2, 8}}) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.chestsOpened));
        NewBoard();
        // Set before the chests are built, so that it is the level the roll-back has to return to.
        g_Setting().User().GetLockPickingLevel() = c.start;
        BuildChests({{5, 5, kChestPuzzle}, {15, 5, kChestPuzzle}});
        for (int i = 0; i < c.chestsOpened; ++i) {
            OpenPopupAt({5 + 10 * i, 5});
            board->SetBoardValue(Match::BVT_TreasureChestMinigameClosed, 0, 0.0f, {0, 0});
            // Lets the first chest finish fading, since no popup opens during a fade.
            Step(1.1f);
        }
        EXPECT_EQ(g_Setting().User().GetLockPickingLevel(), c.after);
        board->SetBoardValue(Match::BVT_RollBackProgress, 0, 0.0f, {0, 0});
        // The start value is restored, not counted back: from 7 with two chests, taking 2 off the
        // capped 8 would give 6.
        EXPECT_EQ(g_Setting().User().GetLockPickingLevel(), c.start);
    }
}

TEST_F(ChestsTest, TwoChestsOpeningAtOnceBothFadeToTheEnd) {
    BuildChests({{5, 5, kChestPuzzle}, {15, 5, kChestPuzzle}});
    OpenPopupAt({5, 5});
    board->SetBoardValue(Match::BVT_TreasureChestMinigameClosed, 0, 0.0f, {0, 0});
    Step(0.3f);
    // The second popup waits for the first fade; the puzzle's answer comes for the second
    // chest while the first still fades.
    Match::Cell* second = board->GetCell(15, 5);
    // Called directly, because hovering would not open a popup while the first chest fades. It
    // makes the second chest the target of the next event.
    chests->ShowChestPopup(*board, second);
    ASSERT_EQ(chests->GetTargetCell(), glm::ivec2(15, 5));
    board->SetBoardValue(Match::BVT_TreasureChestMinigameClosed, 0, 0.0f, {0, 0});
    // Both chests must be tracked separately. If the second replaced the first, the first would
    // keep its transition and not reach the open sheet.
    EXPECT_EQ(chests->GetOpeningChests().size(), 2u);
    Step(1.1f);
    for (std::size_t i = 0; i < 2; ++i)
        for (const Cell* cell : Chest(i).cells) {
            EXPECT_FALSE(cell->geometryTransition);
            EXPECT_EQ(cell->ownLayer->geometry->texture(),
                      Core::GetTextureByPath("art/match3/board/openchests_sheet.png", false));
        }
    EXPECT_TRUE(chests->GetOpeningChests().empty());
}

TEST_F(ChestsTest, AFoundKeyBecomesUsableFiveSecondsLater) {
    BuildChests({{10, 8, kChestItem}});
    // Id 64 is the key and 23 an ordinary item. Both finds are reported, and just the key may
    // raise the count.
    board->GetCell(3, 3)->hiddenItem = 64;
    board->GetCell(4, 4)->hiddenItem = 23;
    board->SetBoardValue(Match::BVT_ItemFound, 23, 1.0f, {4, 4});
    board->SetBoardValue(Match::BVT_ItemFound, 64, 1.0f, {3, 3});
    Step(4.99f);
    EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 0);
    Step(0.05f);
    EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 1);
    // Runs past another five seconds, to show that the key is not counted again.
    Step(6.0f);
    EXPECT_EQ(Match::GetGameField().treasureChestKeysAvailable, 1);
}

TEST_F(ChestsTest, WithUpgradeTenEveryChestBlinksOnTheMiniMapUntilItsCentreIsExplored) {
    for (bool upgrade : {false, true}) {
        SCOPED_TRACE(upgrade);
        NewBoard();
        // The mini-map double outlives the board, so the markers and log of the previous round are
        // cleared.
        miniMap->log.clear();
        miniMap->markers.clear();
        // Set before the chests are built, and the first round without the upgrade shows that no
        // blinker appears then.
        g_Setting().SetUpgradeBought(10, upgrade);
        BuildChests({{5, 5, kChestItem}, {15, 5, kChestPuzzle}});
        Step(0.49f);
        EXPECT_TRUE(miniMap->markers.empty());
        // Now 0.54 s in; the blinkers appear half a second after the start, not at once.
        Step(0.05f);
        if (!upgrade) {
            EXPECT_TRUE(miniMap->markers.empty());
            continue;
        }
        ASSERT_EQ(miniMap->markers.size(), 2u);
        for (const auto& marker : miniMap->markers)
            EXPECT_TRUE(std::dynamic_pointer_cast<Match::CChestMiniMapBlinker>(marker));
        // The two spaces are there because a blinker is added without a marker name.
        EXPECT_EQ(miniMap->log[0], "add " + std::to_string(Match::CellKey(5, 5)) + "  at 5,6");
        EXPECT_EQ(miniMap->log[1], "add " + std::to_string(Match::CellKey(15, 5)) + "  at 15,6");
        // Exploring the second centre replaces its blinker by the puzzle chest's marker.
        board->SetBoardValue(Match::BVT_CellExplored, 0, 0.0f, {15, 5});
        // The blinker shares the centre's cell key with the ordinary marker, which is why
        // exploring removes it before adding the new one.
        const std::string key = std::to_string(Match::CellKey(15, 5));
        EXPECT_EQ(miniMap->log[2], "remove " + key);
        EXPECT_EQ(miniMap->log[3], "add " + key + " MiniMapChestPuzzle at 15,6");
    }
}

TEST_F(ChestsTest, ABlinkerPausesWholeSecondsThenFadesInAndOutWhileTurningHalfARound) {
    Core::SeedRand(11);
    // Works out the two pauses in advance, each a whole number of seconds from 3 to 7. Seeding
    // again with 11 makes the blinker draw the same two, provided it takes one number per pause.
    const float first = float(3 + Core::Rand() % 5);
    const float second = float(3 + Core::Rand() % 5);
    Core::SeedRand(11);
    auto blinker = std::make_shared<Match::CChestMiniMapBlinker>();
    // A frame of no length is enough to create the sprite, without using up any of the first
    // pause.
    blinker->Update(0.0f);
    auto sprite = blinker->GetSprite();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetName(), "BlinkChest");
    EXPECT_EQ(sprite->GetParent().get(), blinker.get());
    EXPECT_EQ(sprite->GetOpacity(), 0.0f);
    EXPECT_EQ(sprite->GetScale(), glm::vec2(0.7f, 0.7f));
    auto run = [&](float seconds) {
        // Adding 0.5 rounds the number of frames to the nearest, so a quotient slightly below a
        // whole number does not lose one.
        for (int i = 0, n = int(seconds / 0.01f + 0.5f); i < n; ++i) blinker->Update(0.01f);
    };
    run(first - 0.01f);
    EXPECT_EQ(sprite->GetOpacity(), 0.0f);
    // The blink lasts three seconds: opacity rises for two and falls for one, while the sprite
    // turns by 60 degrees a second to 180.
    run(1.02f);  // a second into the blink
    EXPECT_NEAR(sprite->GetOpacity(), 0.5f, 0.02f);
    EXPECT_NEAR(sprite->GetRotation(), 60.0f, 1.5f);
    run(1.0f);  // at its brightest
    EXPECT_NEAR(sprite->GetOpacity(), 1.0f, 0.02f);
    run(1.0f);  // dark again, half a turn done
    EXPECT_NEAR(sprite->GetOpacity(), 0.0f, 0.02f);
    EXPECT_NEAR(sprite->GetRotation(), 180.0f, 1e-3f);
    // The next blink after the second pause.
    run(second - 0.05f);
    EXPECT_EQ(sprite->GetOpacity(), 0.0f);
    // Goes about 0.45 s into the second blink, where the opacity should be a little over 0.2.
    run(0.5f);
    EXPECT_GT(sprite->GetOpacity(), 0.1f);
}

}  // namespace

}  // namespace boardtreasurecheststrategy
