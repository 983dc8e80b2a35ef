// Collecting hidden items: what the other strategies see, the item node and its timelines,
// the hand-over to each panel, the instant charges with their button and the tutorial that
// can hold one, the journal page, the map, the all-found report, the strategy's clean-up,
// and the level-design check.
#include <gtest/gtest.h>

#include "core/LayersController.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/TreasureChest.h"
#include "match3/strategies/BoardItemsTestSupport.h"

namespace {

using Match::BVT_AllItemsFound;
using Match::BVT_ItemFound;
using Match::BVT_ItemGet;
using Match::BVT_TileGet;
using Match::CBoardItemsStrategy;

// Collects hidden items through a live board strategy and checks what reaches the other
// strategies, the panels and the user's settings. Test doubles for the drawer, the runes and the
// power-ups hang under the "match3_ui" layer, and a recording strategy notes the board values sent
// around. Items enter either by a board value for a cell or by a direct CollectHiddenItem call;
// Step then moves the timelines on, and its times add up within a test. An item starts under the
// board's top node and passes to the top layer at its hand-over, so its parent tells how far it
// has come. A second fixture places items straight into cells and compares the error text that the
// ready board produces.
class BoardItemsCollectionTest : public itemstest::ItemsFixture {
protected:
    // The base part must run first: nothing here creates the board that the recorder and the
    // strategy are added to.
    void SetUp() override {
        ItemsFixture::SetUp();
        ui = Core::GetLayer("match3_ui");
        inventory = std::make_shared<itemstest::InventoryDouble>();
        runes = std::make_shared<itemstest::RunesDouble>();
        powerUps = std::make_shared<itemstest::PowerUpsDouble>();
        ui->AttachNode(inventory);
        ui->AttachNode(runes);
        ui->AttachNode(powerUps);
        recorder = AddRecorder("r");
        items = Match::MakeBoardItemsStrategy();
        board->AddStrategy(items);
    }
    // The fixture lets go of its panel doubles before the base tears down, so these pointers are
    // not what keeps the panels alive during that step.
    void TearDown() override {
        inventory.reset();
        runes.reset();
        powerUps.reset();
        ItemsFixture::TearDown();
    }
    // Hides an item counted as left to find under (x, y) by the map-layer placement.
    void Hide(int x, int y, const std::string& itemName) {
        // One ground cell in area 0, the area a "Main" layer fills, leaves the random placement a
        // single choice, so the item must land on (x, y). Callers set level 1 beforehand, because
        // from level 3 on the placement may add items of its own.
        Ground(x, y, 1, 1, 0);
        auto map = MapWith({ItemLayer("Main", {{"PutItem", itemName}})});
        // Whatever Init prints is caught and dropped, which keeps it out of the test's output.
        testing::internal::CaptureStdout();
        items->Init(*board, map);
        testing::internal::GetCapturedStdout();
        // Proves the starting state, so that a later failure points at the collecting and not at
        // the placement.
        ASSERT_EQ(board->GetCell(x, y)->hiddenItem, GetItemNumber(itemName));
    }
    // OnBoard finds an item still rising over the board, OnTop one that has been handed over. Both
    // return null when no child has the name, and the tests use that to tell the two stages apart.
    std::shared_ptr<Core::CNode> OnBoard(const std::string& name) const { return board->GetTopNode()->GetChild(name); }
    std::shared_ptr<Core::CNode> OnTop(const std::string& name) const { return top->GetChild(name); }
    int Count(int type) const {
        return static_cast<int>(std::count_if(recorder->values.begin(), recorder->values.end(),
                                              [type](const auto& v) { return v.type == type; }));
    }

    std::shared_ptr<Core::CLayer> ui;
    std::shared_ptr<itemstest::InventoryDouble> inventory;
    std::shared_ptr<itemstest::RunesDouble> runes;
    std::shared_ptr<itemstest::PowerUpsDouble> powerUps;
    std::shared_ptr<boardtest::RecordingStrategy> recorder;
};

TEST_F(BoardItemsCollectionTest, UncoveringTellsTheOthersWhileTheCellStillHoldsTheItem) {
    g_Setting().User().CurrentLevel = 1;
    Hide(4, 4, "Sage");
    // Laid after Hide, so the placement had no second cell to choose. This one stays empty and
    // serves the negative case below.
    Ground(6, 4, 1, 1);
    // A value no cell holds: -99 would mean the callback never ran, while -1 would mean the cell
    // had been emptied before the others were told.
    int seenInCell = -99;
    // Reads the cell while the report is being delivered. Checking after SetBoardValue returns
    // would be too late, since the cell is -1 by then.
    recorder->onValue = [&](Match::CMatchBoard& b, int type) {
        if (type == BVT_ItemFound) seenInCell = b.GetCell(4, 4)->hiddenItem;
    };
    board->SetBoardValue(BVT_TileGet, 2, 4.0f, {6, 4});  // no item there
    EXPECT_EQ(Count(BVT_ItemFound), 0);
    EXPECT_EQ(board->GetTopNode()->GetChildren().size(), 0u);

    board->SetBoardValue(BVT_TileGet, 2, 4.0f, {4, 4});
    ASSERT_EQ(Count(BVT_ItemFound), 1);
    EXPECT_EQ(seenInCell, 10);
    // Being last in the list also fixes the order: the all-found report follows the report of the
    // single item.
    EXPECT_EQ(recorder->values.back().type, BVT_AllItemsFound) << "the one item left was found";
    const auto found = std::find_if(recorder->values.begin(), recorder->values.end(),
                                    [](const auto& v) { return v.type == BVT_ItemFound; });
    EXPECT_EQ(found->id, 10);
    EXPECT_EQ(found->pos, glm::ivec2(4, 4));
    EXPECT_EQ(board->GetCell(4, 4)->hiddenItem, -1);
    EXPECT_EQ(GetGameField().hiddenItemsFound, 1);
    ASSERT_NE(OnBoard("Sage"), nullptr);
    EXPECT_EQ(OnBoard("Sage")->GetChildren().at(1)->GetName(), "item");
}

TEST_F(BoardItemsCollectionTest, AGivenItemIsCollectedWithoutFoundReportOrCountOfLeft) {
    g_Setting().User().CurrentLevel = 1;
    Hide(4, 4, "Sage");
    // The value carries an item number, here 11 for Mint, while the cell hides Sage, number 10.
    // The gift must neither take Sage out nor lower the count of items left.
    board->SetBoardValue(BVT_ItemGet, 11, 0.0f, {4, 4});
    EXPECT_EQ(Count(BVT_ItemFound), 0);
    EXPECT_EQ(Count(BVT_AllItemsFound), 0);
    EXPECT_EQ(board->GetCell(4, 4)->hiddenItem, 10) << "the cell keeps its own item";
    EXPECT_EQ(items->GetItemsLeft(), 1);
    EXPECT_NE(OnBoard("Mint"), nullptr);
    // A chest in the top row gives its item one row above: no cell, still collected there.
    board->SetBoardValue(BVT_ItemGet, 13, 0.0f, {7, -1});
    ASSERT_NE(OnBoard("Amber"), nullptr);
    EXPECT_EQ(OnBoard("Amber")->GetPosition(), glm::vec2(7 * 76.0f, -76.0f));
    // An unknown number changes nothing.
    board->SetBoardValue(BVT_ItemGet, 555, 0.0f, {4, 4});
    // Mint and Amber make 2. Gifts do count as found items, although they leave the number still
    // to find alone.
    EXPECT_EQ(GetGameField().hiddenItemsFound, 2);
    // The last hidden one brings the report, once; later gifts do not repeat it.
    board->SetBoardValue(BVT_TileGet, 2, 4.0f, {4, 4});
    board->SetBoardValue(BVT_ItemGet, 11, 0.0f, {4, 4});
    EXPECT_EQ(Count(BVT_AllItemsFound), 1);
    EXPECT_EQ(items->GetItemsLeft(), 0);
}

TEST_F(BoardItemsCollectionTest, AnItemRisesWithItsNameAndReachesTheDrawerAtThreeSeconds) {
    Ground(4, 4, 1, 1);
    // Amber: an item no test's items atlas gives a picture (the atlas registry outlives a test,
    // and other tests register pictures for other items under the same path).
    items->CollectHiddenItem(*board, 13, {4, 4}, false);
    auto item = OnBoard("Amber");
    ASSERT_NE(item, nullptr);
    auto label = item->GetChild("HiddenItemName");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(item->GetZOrder(), 5.0f);
    EXPECT_EQ(item->GetPivot(), glm::vec2(38.0f)) << "no picture: a 76 by 76 item";
    // The template's own x, moved by half the item's width; its top at the item's height.
    EXPECT_EQ(label->GetPosition(), glm::vec2(CreateXmlAnim("HiddenItemName")->GetPosition().x + 38.0f, 76.0f));
    const glm::vec2 start = item->GetPosition();
    // Cells are 76 wide and high, so cell (4, 4) starts at (304, 304). The rise checked below
    // takes y to 204.
    EXPECT_EQ(start, glm::vec2(4 * 76.0f));
    Step(0.65f);
    EXPECT_FLOAT_EQ(label->GetOpacity(), 0.0f);
    Step(0.5f);  // 1.15 s
    EXPECT_FLOAT_EQ(label->GetOpacity(), 1.0f);
    EXPECT_NEAR(item->GetPosition().y, start.y - 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(item->GetOpacity(), 1.0f);
    // The two checks at 2.95 s and 3.05 s bracket the hand-over at 3 s: before it the item belongs
    // to the board and the drawer knows nothing, after it both have changed.
    Step(1.8f);  // 2.95 s
    EXPECT_EQ(item->GetParent(), board->GetTopNode());
    EXPECT_TRUE(inventory->collected.empty());
    Step(0.1f);  // 3.05 s
    EXPECT_EQ(inventory->collected, std::vector<std::string>{"Amber"});
    EXPECT_EQ(item->GetParent(), top);
    EXPECT_GT(label->GetOpacity(), 0.5f);
    Step(0.35f);  // 3.4 s
    EXPECT_EQ(item->GetChild("HiddenItemName"), nullptr) << "the label leaves after its fade";
    EXPECT_TRUE(tutorials->messages.empty()) << "a drawer answer of 670 or less says nothing";
}

TEST_F(BoardItemsCollectionTest, EachKindGoesToItsPanelConvertedToTheScreen) {
    AddMatchObject();
    // Cleared so that the exact list compared below holds nothing from adding the match object.
    tutorials->messages.clear();
    auto matchBoard = object->GetBoard();
    // Offset and scale both differ from the neutral values, so a conversion that left one of them
    // out would miss the expected position.
    matchBoard->SetOffset(100.0f, 50.0f);
    matchBoard->SetScale(2.0f, 2.0f);
    auto miniMap = std::make_shared<itemstest::MiniMapAt>();
    ui->AttachNode(miniMap);
    Ground(1, 1, 10, 1);
    // Above the limit of 670, so the drawer's answer brings the "CollectedItem:" message expected
    // below.
    inventory->answer = 700.0f;
    items->CollectHiddenItem(*board, 13, {1, 1}, false);  // Amber
    items->CollectHiddenItem(*board, 90, {3, 1}, false);  // CR-1
    items->CollectHiddenItem(*board, 84, {5, 1}, false);  // map
    // Cell (1, 1) starts at (76, 76) and rises by 100 to (76, -24). On the screen that gives x =
    // 200 - 960 + 152 = -608 and y = 100 - 540 - 48 = -488.
    const glm::vec2 risen = glm::vec2(76.0f, 76.0f - 100.0f);
    Step(3.05f);
    EXPECT_EQ(inventory->collected, std::vector<std::string>{"Amber"});
    EXPECT_EQ(runes->collected, std::vector<std::string>{"CR-1"});
    EXPECT_EQ(tutorials->messages, std::vector<std::string>{"CollectedItem:"});
    auto amber = OnTop("Amber");
    ASSERT_NE(amber, nullptr);
    // offset x scale - (scale - 1) x (960, 540) + position x scale
    EXPECT_NEAR(amber->GetPosition().x, 200.0f - 960.0f + risen.x * 2.0f, 0.5f);
    EXPECT_NEAR(amber->GetPosition().y, 100.0f - 540.0f + risen.y * 2.0f, 0.5f);
    EXPECT_EQ(amber->GetScale(), glm::vec2(2.0f));
    // The map flies to the mini-map in 1 s and then reveals it.
    EXPECT_TRUE(Heard(Match::BVT_MapRevealed).empty());
    // The flight begins at the hand-over at 3 s, so 4.1 s in total lies just past its end. The
    // check before this step shows that the reveal waits for the arrival.
    Step(1.05f);
    EXPECT_EQ(Heard(Match::BVT_MapRevealed).size(), 1u);
    auto map = OnTop("map");
    ASSERT_NE(map, nullptr);
    EXPECT_NEAR(map->GetPosition().x, 1620.0f, 1.0f);
    EXPECT_NEAR(map->GetPosition().y, 40.0f, 1.0f);
}

TEST_F(BoardItemsCollectionTest, WithoutMiniMapTheMapStaysPutAndRevealsNothing) {
    AddMatchObject();
    Ground(1, 1, 1, 1);
    items->CollectHiddenItem(*board, 84, {1, 1}, false);
    // Well past the 4 s at which a flight to a mini-map would have ended, so a late reveal would
    // show up too.
    Step(5.0f);
    EXPECT_TRUE(Heard(Match::BVT_MapRevealed).empty());
    EXPECT_NE(OnTop("map"), nullptr);
}

TEST_F(BoardItemsCollectionTest, APackPaysItsRewardAndFliesAtTwoSeconds) {
    AddMatchObject();
    Ground(2, 2, 1, 1);
    items->CollectHiddenItem(*board, 8, {2, 2}, false);  // RP_wood
    auto pack = OnBoard("RP_wood");
    ASSERT_NE(pack, nullptr);
    Step(0.05f);
    auto popup = std::dynamic_pointer_cast<Core::CControl>(pack->GetChild("ResourceVeinPopup"));
    ASSERT_NE(popup, nullptr);
    // Read before the reward is paid. The amount is not fixed by the test, so the text shown early
    // is compared with the sum paid later, and the two must agree.
    const std::wstring count = popup->GetChildAs<Core::CText>("count")->GetText();
    Step(0.9f);  // 0.95 s
    EXPECT_TRUE(Heard(Match::BVT_AddResource).empty());
    // The steps add up to 0.95 s and 1.05 s around the payment at 1 s, which comes a full second
    // before the pack leaves the board.
    Step(0.1f);  // 1.05 s
    const auto paid = Heard(Match::BVT_AddResource);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].first, 1);
    EXPECT_EQ(count, L"+" + std::to_wstring(static_cast<int>(paid[0].second)));
    EXPECT_EQ(pack->GetParent(), board->GetTopNode());
    Step(1.0f);  // 2.05 s: handed to the resources panel, which lets it vanish
    EXPECT_EQ(pack->GetParent(), top);
    EXPECT_GT(popup->GetOpacity(), 0.9f);
    // The popup is still nearly opaque at the hand-over and must be gone by 2.8 s, so its fade
    // belongs to the time after 2 s.
    Step(0.75f);  // 2.8 s
    EXPECT_LT(popup->GetOpacity(), 0.01f);
}

TEST_F(BoardItemsCollectionTest, AChargeReservesAChargeableButtonOrBecomesAPack) {
    // With a single chargeable button the random choice is forced, so the item must be P3.
    powerUps->buttons[2]->chargeable = true;  // P3 only
    Ground(2, 2, 1, 1);
    // Marks the tip as already seen; otherwise the charge could be held back for the tutorial
    // instead of flying at 3 s.
    g_Setting().User().ShownIds.insert("Tutorial_22");
    items->CollectHiddenItem(*board, 77, {2, 2}, false);
    // The button is taken at the moment of collecting, about 3 s before the charge arrives. A
    // second charge collected in between therefore cannot choose it as well.
    EXPECT_TRUE(powerUps->buttons[2]->busy);
    ASSERT_NE(OnBoard("P3"), nullptr);
    Step(3.05f);
    EXPECT_EQ(powerUps->flown, std::vector<std::string>{"P3"});
    EXPECT_TRUE(inventory->collected.empty());

    // No button can charge (P3 is busy now): the charge becomes a pack, delivered at 2 s.
    items->CollectHiddenItem(*board, 77, {2, 2}, false);
    const auto& children = board->GetTopNode()->GetChildren();
    ASSERT_FALSE(children.empty());
    // Copied before the next step, which moves the pack to the top layer and so changes the list
    // it was read from. The newest child is the last one.
    const std::string name = children.back()->GetName();
    EXPECT_TRUE(name == "RP_gold" || name == "RP_wood" || name == "RP_stone") << name;
    Step(2.05f);
    EXPECT_EQ(powerUps->flown.size(), 1u);
    EXPECT_NE(OnTop(name), nullptr);
}

TEST_F(BoardItemsCollectionTest, AChargeGoesFirstToAPowerUpUnlockedInTheLevelAndNotYetFull) {
    g_Setting().User().ShownIds.insert("Tutorial_22");
    Ground(2, 2, 1, 1);
    // P1, P2 and P3 can charge; P2 and P3 were unlocked in this level. Whatever the random
    // source, the first two charges go to P2 and P3, the third to P1.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Core::SeedRand(seed);
        for (int i = 0; i < 3; ++i) {
            powerUps->buttons[static_cast<std::size_t>(i)]->chargeable = true;
            // Buttons stay busy from the round before, since no step runs here to deliver a
            // charge, so each round has to free them.
            powerUps->buttons[static_cast<std::size_t>(i)]->busy = false;
            powerUps->buttons[static_cast<std::size_t>(i)]->fresh = i > 0;
        }
        // Which of P2 and P3 goes first may depend on the seed, so the state is checked after both
        // charges. P1 must still be free then, and the third charge takes it because no preferred
        // button is left.
        for (int charge = 0; charge < 2; ++charge) items->CollectHiddenItem(*board, 77, {2, 2}, false);
        EXPECT_FALSE(powerUps->buttons[0]->busy);
        EXPECT_TRUE(powerUps->buttons[1]->busy);
        EXPECT_TRUE(powerUps->buttons[2]->busy);
        items->CollectHiddenItem(*board, 77, {2, 2}, false);
        EXPECT_TRUE(powerUps->buttons[0]->busy);
    }
}

TEST_F(BoardItemsCollectionTest, TheFirstChargeWaitsForItsTipWhenTutorialsAreOn) {
    // Two buttons are needed: the first charge keeps one busy while it is held, and the second
    // must still find a free one or it would become a pack.
    powerUps->buttons[0]->chargeable = true;
    powerUps->buttons[1]->chargeable = true;
    Ground(2, 2, 6, 1);
    g_Setting().User().EnableTutorial = true;
    items->CollectHiddenItem(*board, 77, {2, 2}, false);
    ASSERT_NE(items->GetHeldItem(), nullptr);
    // Either button may be drawn, so the name is taken from the held item instead of being written
    // into the test.
    const std::string first = items->GetHeldItem()->GetName();
    // The tip gets the place the item will rise to: x = 2 x 76 = 152 and y = 152 - 100 = 52. Both
    // coordinates are sent before the request to show it, and all of this happens before any time
    // passes.
    EXPECT_EQ(tutorials->messages,
              (std::vector<std::string>{"SetX:152.000000", "SetY:52.000000", "ShowTutorial:Tutorial_22"}));
    // Without the hold the charge would have flown at 3 s.
    Step(5.0f);
    EXPECT_TRUE(powerUps->flown.empty()) << "held while the tip shows";
    EXPECT_FLOAT_EQ(items->GetHeldLabel()->GetOpacity(), 1.0f);

    // A second charge while one is held sends the held one on at once.
    items->CollectHiddenItem(*board, 77, {6, 2}, false);
    EXPECT_EQ(powerUps->flown, std::vector<std::string>{first});
    ASSERT_NE(items->GetHeldItem(), nullptr);
    const std::string second = items->GetHeldItem()->GetName();
    // Kept because the strategy gives up its held item as soon as the tip closes, while the label
    // on this node still has to be watched.
    auto held = items->GetHeldItem();

    board->SetBoardValue(Match::BVT_Tutorial22Closed, 0, 0.0f, {0, 0});
    EXPECT_EQ(items->GetHeldItem(), nullptr);
    Step(0.45f);
    EXPECT_EQ(held->GetChild("HiddenItemName"), nullptr) << "the label fades from 0.1 s to 0.4 s";
    EXPECT_EQ(powerUps->flown.size(), 1u);
    // The charge leaves between 0.45 s and 0.55 s after the closing, once its label is gone. The 3
    // s timeline does not start again.
    Step(0.1f);
    EXPECT_EQ(powerUps->flown, (std::vector<std::string>{first, second}));
    // Closing again without a held item does nothing.
    board->SetBoardValue(Match::BVT_Tutorial22Closed, 0, 0.0f, {0, 0});
    Step(1.0f);
    EXPECT_EQ(powerUps->flown.size(), 2u);
}

TEST_F(BoardItemsCollectionTest, WithTutorialsOffTheTipIsMarkedSeenAndTheChargeGoesOn) {
    powerUps->buttons[0]->chargeable = true;
    Ground(2, 2, 1, 1);
    g_Setting().User().EnableTutorial = false;
    items->CollectHiddenItem(*board, 77, {2, 2}, false);
    EXPECT_EQ(items->GetHeldItem(), nullptr);
    // The tip is noted as seen although no message went out, and the charge keeps its usual 3 s
    // timing.
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_22"));
    EXPECT_TRUE(tutorials->messages.empty());
    Step(3.05f);
    EXPECT_EQ(powerUps->flown, std::vector<std::string>{"P1"});
}

TEST_F(BoardItemsCollectionTest, TheJournalFliesToItsPlaceAndOpensThePage) {
    UserSetting& user = g_Setting().User();
    // Two journal pages wait, so the test can tell that a single journal item opens the first one
    // and leaves 11 waiting.
    user.Lists[IdList::HiddenItems] = {7, 11};
    Ground(2, 2, 1, 1);
    items->CollectHiddenItem(*board, 41, {2, 2}, false);
    Step(3.05f);
    // The item is noted at the hand-over, while the page opens later, at the end of the flight.
    EXPECT_EQ(user.Lists[IdList::LevelItems], std::vector<int16_t>{41});
    EXPECT_TRUE(journal->messages.empty());
    // At 3.6 s in total the page has opened: 7 has moved from the waiting list to the shown list,
    // and the match layer is disabled while the transition to the journal is set up.
    Step(0.55f);
    EXPECT_EQ(journal->messages, (std::vector<std::string>{"InitJournal:7", "SetTransitDest:match3"}));
    EXPECT_EQ(user.Lists[IdList::HiddenItems], std::vector<int16_t>{11});
    EXPECT_EQ(user.Lists[IdList::JournalShown], std::vector<int16_t>{7});
    EXPECT_FALSE(Core::GetLayer("match3_layer")->GetEnable());
    ASSERT_FALSE(g_Transitions.empty());
    EXPECT_EQ(g_Transitions.back()->from, "match3");
    EXPECT_EQ(g_Transitions.back()->to, "Journal");
    ASSERT_NE(OnTop("journal"), nullptr);
    // The flying node outlives the opening for a moment and is gone by 3.9 s.
    Step(0.3f);
    EXPECT_EQ(OnTop("journal"), nullptr);
}

TEST_F(BoardItemsCollectionTest, TheRuneNamesItsLockBeforeLevelThree) {
    Ground(2, 2, 1, 1);
    // The two levels sit on either side of the change: 2 still gives the locked text, 3 the rune's
    // own.
    struct Case {
        int level;
        const wchar_t* text;
    } cases[] = {{2, L"ITEMS.LOCKEDRUNE"}, {3, L"ITEMS.CHRONICLERUNE"}};  // the missing texts' fallbacks
    for (const Case& c : cases) {
        g_Setting().User().CurrentLevel = c.level;
        items->CollectHiddenItem(*board, 90, {2, 2}, false);
        // The item of the first case stays on the board under the same name, so the newest child
        // is taken instead of a search by name, which could return the older label.
        auto label = std::dynamic_pointer_cast<Core::CControl>(
            board->GetTopNode()->GetChildren().back()->GetChild("HiddenItemName"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetChildAs<Core::CText>("Text")->GetText(), c.text);
    }
}

TEST_F(BoardItemsCollectionTest, TheEndOfTheLevelClearsFlightsAndFreesButtons) {
    powerUps->buttons[0]->chargeable = true;
    g_Setting().User().ShownIds.insert("Tutorial_22");
    Ground(2, 2, 1, 1);
    // Not an item of the strategy: the clean-up has to empty the whole top layer, not just the
    // flights it started.
    top->attach_node(std::make_shared<Core::CNode>("flying"));
    // Shown on purpose, so that the final check proves the clean-up hides the read-out.
    itemsInfo->SetVisible(true);
    items->CollectHiddenItem(*board, 77, {2, 2}, false);
    ASSERT_TRUE(powerUps->buttons[0]->busy);
    // The test gives up its own pointer first. Were it kept, the strategy would live on after its
    // board, and a clean-up tied to its end would not have run before the checks.
    items.reset();
    NewBoard();  // the old board and its strategies go
    EXPECT_FALSE(powerUps->buttons[0]->busy);
    EXPECT_TRUE(top->GetChildren().empty());
    EXPECT_FALSE(itemsInfo->IsVisible());
}

// ---- the level-design check ----

class LevelDesignCheckTest : public itemstest::ItemsFixture {
protected:
    // Records are keyed by id, so a repeated id would replace the earlier obstacle instead of
    // adding one.
    void Obstacle(int id, const std::string& required, const std::string& item) {
        auto record = std::make_shared<ObstacleUnlockingData>();
        record->id = id;
        record->required = required;
        record->item = item;
        GetGameField().obstacles[id] = record;
    }
    // In the cases below a puzzle of 0 means a chest opened with a key; chests with 1 ask for
    // none.
    void Chest(int puzzle) {
        auto chest = std::make_shared<Match::TreasureChest>();
        chest->puzzle = puzzle;
        GetGameField().treasureChests.push_back(chest);
    }
    std::wstring Check(const std::vector<std::string>& placed) {
        int x = 0;
        // The index grows before its use, so the items go to (2, 3), (4, 3) and so on. Written
        // straight into the cells, they skip the placement and its rules.
        for (const std::string& name : placed) board->GetCell(x += 2, 3)->hiddenItem = GetItemNumber(name);
        // Text already present must survive: the check adds its report behind it, and a passing
        // level leaves it as it was.
        board->levelDesignErrorText = L"before;";
        items = Match::MakeBoardItemsStrategy();
        board->AddStrategy(items);
        // The check runs on this value, so cells, obstacles and chests must all be in place before
        // it is sent.
        board->SetBoardValue(Match::BVT_BoardReady, 0, 0.0f, {0, 0});
        return board->levelDesignErrorText;
    }
};

TEST_F(LevelDesignCheckTest, ReportsMissingObstacleItemsAndKeys) {
    // An obstacle asks for one copy of its item when its requirement includes "Item", also in
    // "Item+Resource". Keys are counted across obstacles and chests: one obstacle taking a key and
    // one key chest need 2, so with a single key placed the report asks for 1 more. Two key chests
    // with no key placed ask for 2.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> obstacles;  // required, item
        std::vector<int> chests;
        std::vector<std::string> placed;
        std::wstring report;
    } cases[] = {
        {"all there", {{"Item", "OB_Axe"}}, {0}, {"OB_Axe", "Key"}, L""},
        {"nothing asked", {}, {}, {}, L""},
        {"two obstacles need two copies",
         {{"Item", "OB_Axe"}, {"Item+Resource", "OB_Axe"}},
         {},
         {"OB_Axe"},
         L"Obstacle items missed in level:\nOB_Axe\n"},
        {"resources and minigames need no item", {{"Resource", "OB_Axe"}, {"Minigame", "OB_Axe"}}, {}, {}, L""},
        {"a key an obstacle takes is no chest key",
         {{"Item", "Key"}},
         {0},
         {"Key"},
         L"Not enough treasure chest keys:\nNeed 1 more keys.\n"},
        {"two key chests, one key", {}, {0, 0, 1}, {"Key"}, L"Not enough treasure chest keys:\nNeed 1 more keys.\n"},
        {"both",
         {{"Item", "OB_Axe"}},
         {0, 0},
         {},
         L"Obstacle items missed in level:\nOB_Axe\nNot enough treasure chest keys:\nNeed 2 more keys.\n"},
        {"puzzle chests need no key", {}, {1, 1}, {}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewBoard();
        // Obstacles and chests live in the game field and not on the board, so a new board alone
        // would leave those of the previous case behind.
        GetGameField().obstacles.clear();
        GetGameField().treasureChests.clear();
        int id = 0;
        // Counting the id up keeps two obstacles that want the same item apart, which the case
        // with two axes relies on.
        for (const auto& [required, item] : c.obstacles) Obstacle(++id, required, item);
        for (int puzzle : c.chests) Chest(puzzle);
        // The whole text is compared, so the order counts as well: obstacle items come before
        // keys.
        EXPECT_EQ(Check(c.placed), L"before;" + c.report);
        items.reset();
    }
}

}  // namespace
