// The match drawer: collections and their flights, placeholders, uses of items and keys,
// scrolling, opening and closing, clicks and the tips it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PanelTestSupport.h"
#include "match3/board/GameField.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace {

using paneltest::PanelFixture;

// Each test starts from a drawer that has just been reset, then drives it by direct calls, button
// messages and mouse presses. Time moves only through Run, so the seconds given there decide which
// flights and slides have finished when a check runs. The checks compare the panel's slots with
// the item numbers in the level's list and with the count of tips the renderer holds, because the
// three have to stay in step through collecting, using and resetting.
class MatchInventoryPanelTest : public PanelFixture {
protected:
    // The base set-up comes first because the reset works on the panel inherited from it.
    void SetUp() override {
        PanelFixture::SetUp();
        inventory->ResetSlots();
    }
    // Open and closed differ in y alone: 1060 - 112 = 948 when open. The flight test adds this
    // position to turn a slot's place into the coordinates the icon flies in.
    const glm::vec2 kOpen = glm::vec2(550.0f, 1060.0f - 112.0f);
    const glm::vec2 kClosed = glm::vec2(550.0f, 1060.0f);
};

TEST_F(MatchInventoryPanelTest, AResetMakesSevenEmptySlotsAndClosesAtOnce) {
    // The drawer is opened first so that the reset has something to undo. No time runs between the
    // reset and the checks, so the closed position must be set directly and not reached by a
    // slide.
    inventory->Open();
    Run(0.6f);
    ASSERT_TRUE(inventory->IsOpen());
    inventory->ResetSlots();
    EXPECT_FALSE(inventory->IsOpen());
    EXPECT_EQ(inventory->GetPosition(), kClosed);
    EXPECT_EQ(inventory->GetSlots().size(), 7u);
    EXPECT_EQ(inventory->CountEmptySlots(), 7);
    EXPECT_FALSE(Visible("LeftBtn"));
    EXPECT_FALSE(Visible("RightBtn"));
}

TEST_F(MatchInventoryPanelTest, QuickCollectionsWaitForEachPendingFlightAndPickTheirPath) {
    // k-th pending flight: "ItemCollect_k", and 0 beyond four.
    const char* ids[] = {"Sage", "Sage", "Sage", "Sage", "Sage", "Sage"};
    // The icons are kept so that their positions can be compared during the flights and their
    // parents after landing.
    std::vector<std::shared_ptr<Core::CNode>> icons;
    for (const char* id : ids) {
        icons.push_back(Icon(id));
        inventory->CollectItem(icons.back(), id);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"ItemCollect_1", "ItemCollect_2", "ItemCollect_3", "ItemCollect_4",
                                               "ItemCollect_0", "ItemCollect_0"}));
    // All six calls come before any time passes, so every flight is still pending when the paths
    // and this count are read.
    EXPECT_EQ(inventory->GetPendingFlights(), 6);
    EXPECT_TRUE(inventory->IsOpen());
    // The third waits 0.75 s, its own turn included.
    Run(0.7f);
    // Flight k waits k * 0.25 s. At 0.7 s the second (0.5 s) has left its starting point and the
    // third (0.75 s) has not.
    EXPECT_EQ(icons[2]->GetPosition(), glm::vec2(400.0f, 300.0f));
    EXPECT_NE(icons[1]->GetPosition(), glm::vec2(400.0f, 300.0f));
    // This brings the clock to 0.85 s, past the third flight's wait of 0.75 s.
    Run(0.15f);
    EXPECT_NE(icons[2]->GetPosition(), glm::vec2(400.0f, 300.0f));
    // Each landed in its own slot, in order; the drawer closes after the last one only.
    Run(6 * 0.25f + 1.5f - 0.85f - 0.3f);
    // The sixth flight lands at 6 * 0.25 + 1.5 = 3.0 s. The clock now stands at 2.7 s, so four
    // have landed, two are pending and the drawer must still be open.
    EXPECT_TRUE(inventory->IsOpen());
    EXPECT_GT(inventory->GetPendingFlights(), 0);
    // At 3.2 s the last landing is 0.2 s past, which is time enough for the chained close to have
    // taken effect.
    Run(0.5f);
    EXPECT_EQ(inventory->GetPendingFlights(), 0);
    EXPECT_TRUE(inventory->IsIdle());
    EXPECT_FALSE(inventory->IsOpen());
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i]->GetParent(), inventory->GetSlots()[i]) << i;
        EXPECT_EQ(icons[i]->GetPosition(), inventory->GetSlots()[i]->GetPivot()) << i;
        // Landing sets a scale of 0.8 * 96 / 72, about 1.067, on both axes.
        EXPECT_EQ(icons[i]->GetScale(), glm::vec2(0.8f * 96.0f / 72.0f)) << i;
    }
    // The level's list takes one entry for each collection, so six equal items give the number 10
    // six times.
    EXPECT_EQ(LevelItems(), std::vector<int16_t>(6, 10));
    EXPECT_EQ(RendererTips(), 6u);
}

TEST_F(MatchInventoryPanelTest, ASlotAtTheListsOriginAnswers676AndOthersTheirPlace) {
    // Move the list's origin so that the first slot's centre lies on it.
    inventory->GetList()->SetOrigin({-48.0f, 0.0f});
    // The slots are laid out from the list's origin, so they have to be rebuilt after it moves.
    // The assertion below confirms that the first one now lies at x = 0.
    inventory->ResetSlots();
    ASSERT_EQ(inventory->GetSlots()[0]->GetPosition().x, 0.0f);
    // With its slot at x = 0 the collection answers 676 instead of the slot's own x.
    EXPECT_EQ(Collect("Sage"), 676.0f);
    const float second = Collect("Pickaxe");
    EXPECT_EQ(second, inventory->GetSlots()[1]->GetPosition().x);
    // Shows that the second slot is clearly away from zero, so the equality above really tests the
    // ordinary answer.
    EXPECT_GT(second, 0.01f);
    // An unknown id is kept as 65535 (-1) in the level's list.
    Collect("Nothing");
    EXPECT_EQ(LevelItems(), (std::vector<int16_t>{10, 3, -1}));
}

TEST_F(MatchInventoryPanelTest, AFlightFollowsItsSlotWhileTheListScrolls) {
    for (int i = 0; i < 7; ++i) Collect("Sage");
    // Seven queued flights need 7 * 0.25 + 1.5 = 3.25 s, so all have landed and no slot is empty
    // before the next item comes.
    Run(4.0f);
    auto icon = Icon("Sage", {100.0f, 100.0f});
    inventory->CollectItem(icon, "Sage");
    // The eighth item had no empty slot to take, so its target is the new one at index 7.
    auto slot = inventory->GetSlots()[7];
    Run(0.5f);
    const float before = slot->GetPosition().x;
    // The list steps back while the item flies: the slot moves one place right.
    inventory->ReceiveMessage(Message("LeftBtn", "press"));
    Run(0.05f);
    ASSERT_GT(slot->GetPosition().x, before + 50.0f);
    // The clock reaches 1.7 s, 0.05 s before the landing at 0.25 + 1.5 = 1.75 s. The icon is still
    // flying but must already be near the slot's new place.
    Run(0.25f + 1.5f - 0.55f - 0.05f);
    // The icon is not yet a child of the slot, so the slot's position is carried through the list
    // and the open drawer to get comparable coordinates.
    const glm::vec2 end = slot->GetPosition() + inventory->GetList()->GetPosition() + kOpen;
    // The tolerance of 8 covers the way still to go in the last 0.05 s. It is far smaller than the
    // shift of more than 50 checked above, so an icon heading for the old place would fail.
    EXPECT_NEAR(icon->GetPosition().x, end.x, 8.0f);
    EXPECT_NEAR(icon->GetPosition().y, end.y, 8.0f);
    Run(0.3f);
    EXPECT_EQ(icon->GetParent(), slot);
}

TEST_F(MatchInventoryPanelTest, APlaceholderKeepsTheSlotCountAndTheLandingReplacesIt) {
    inventory->AddObstacleItem("OB_Axe", "forest");
    // The placeholder is a child of the slot, found by the item's id. The pointer is kept to show
    // later that the landing detaches it.
    auto placeholder = inventory->GetSlots()[0]->GetChild("OB_Axe");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FLOAT_EQ(placeholder->GetOpacity(), 0.5f);
    EXPECT_EQ(inventory->GetSlots().size(), 7u);
    // A placeholder is not a collected item: it opens nothing, starts no flight and leaves the
    // level's list empty.
    EXPECT_FALSE(inventory->IsOpen());
    EXPECT_EQ(inventory->GetPendingFlights(), 0);
    EXPECT_TRUE(LevelItems().empty());
    // The same id again changes nothing.
    inventory->AddObstacleItem("OB_Axe", "forest");
    EXPECT_EQ(inventory->GetSlots().size(), 7u);
    EXPECT_EQ(RendererTips(), 1u);

    auto first = Icon("OB_Axe");
    inventory->CollectItem(first, "OB_Axe");
    Run(2.0f);
    // The item lands in the placeholder's slot at index 0 although other slots are empty.
    auto slot = inventory->GetSlots()[0];
    EXPECT_EQ(first->GetParent(), slot);
    EXPECT_FLOAT_EQ(first->GetOpacity(), 1.0f);
    EXPECT_EQ(placeholder->GetParent(), nullptr);
    // The label is present once the real item has landed.
    EXPECT_NE(slot->GetChild("InventoryUsableLabel"), nullptr);
    // The placeholder's tip has to leave the renderer when the item's tip comes. If it stayed, the
    // renderer would hold two while only one slot has a tip.
    EXPECT_EQ(RendererTips(), 1u);
    EXPECT_EQ(LiveTips(), 1u);

    // Collected again: the same slot, its content replaced; the list holds the number twice.
    auto second = Icon("OB_Axe");
    inventory->CollectItem(second, "OB_Axe");
    Run(2.0f);
    EXPECT_EQ(second->GetParent(), slot);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(RendererTips(), 1u);
    // The slot shows one icon, but the list keeps both collections, so its length can exceed the
    // number of occupied slots.
    EXPECT_EQ(LevelItems(), (std::vector<int16_t>{67, 67}));
}

TEST_F(MatchInventoryPanelTest, OtherItemsNeverShareASlot) {
    auto a = Icon("Sage");
    auto b = Icon("Sage");
    inventory->CollectItem(a, "Sage");
    inventory->CollectItem(b, "Sage");
    // Two flights are over after 2 * 0.25 + 1.5 = 2.0 s. In contrast to the obstacle item above,
    // two equal plain items take a slot each.
    Run(2.5f);
    EXPECT_EQ(a->GetParent(), inventory->GetSlots()[0]);
    EXPECT_EQ(b->GetParent(), inventory->GetSlots()[1]);
}

TEST_F(MatchInventoryPanelTest, AnEighthItemAddsASlotAndTheArrowsPageThroughThem) {
    for (int i = 0; i < 7; ++i) Collect("Sage");
    Run(4.0f);
    EXPECT_EQ(inventory->CountEmptySlots(), 0);
    // Seven slots fit in the view, so a full list alone needs no arrows.
    EXPECT_FALSE(Visible("RightBtn"));
    auto eighth = Icon("Sage");
    inventory->CollectItem(eighth, "Sage");
    // The slot is added at the call, before the flight lands, because the flight needs a target.
    EXPECT_EQ(inventory->GetSlots().size(), 8u);
    // Eight slots with seven in view allow 8 - 7 = 1 as the furthest first index, and the list
    // goes there at once to show the new slot.
    EXPECT_EQ(First(), 1);
    EXPECT_TRUE(Visible("LeftBtn"));
    EXPECT_FALSE(Visible("RightBtn"));
    Run(2.0f);
    EXPECT_EQ(eighth->GetParent(), inventory->GetSlots()[7]);

    inventory->ReceiveMessage(Message("LeftBtn", "press"));
    EXPECT_EQ(First(), 0);
    EXPECT_FALSE(Visible("LeftBtn"));
    EXPECT_TRUE(Visible("RightBtn"));
    inventory->ReceiveMessage(Message("LeftBtn", "press"));
    // A second press at the left end changes nothing, and likewise the second press to the right
    // below stops at 1.
    EXPECT_EQ(First(), 0);
    inventory->ReceiveMessage(Message("RightBtn", "press"));
    inventory->ReceiveMessage(Message("RightBtn", "press"));
    EXPECT_EQ(First(), 1);
    // It answers nothing else.
    inventory->ReceiveMessage(Message("hide", ""));
    EXPECT_TRUE(inventory->IsVisible());
}

TEST_F(MatchInventoryPanelTest, PlaceholdersReplaceEmptySlotsOrLengthenAFullList) {
    struct Case {
        int filled;
        std::size_t slotsAfter;
    };
    // With none or six filled, an empty slot gives way and the count stays at seven. With seven
    // filled there is none to give up, so the list grows to eight.
    for (const Case c : {Case{0, 7u}, Case{6, 7u}, Case{7, 8u}}) {
        inventory->ResetSlots();
        for (int i = 0; i < c.filled; ++i) Collect("Sage");
        Run(4.0f);
        inventory->AddObstacleItem("OB_Axe", "forest");
        EXPECT_EQ(inventory->GetSlots().size(), c.slotsAfter) << c.filled;
        // The placeholder stands at the front, ahead of items collected earlier, and the list
        // shows its beginning even when it has grown to eight.
        EXPECT_NE(inventory->GetSlots()[0]->GetChild("OB_Axe"), nullptr) << c.filled;
        EXPECT_EQ(First(), 0);
    }
}

TEST_F(MatchInventoryPanelTest, AKeyUsedWhileClosedWaitsForTheSlideThenFliesOut) {
    auto key = Icon("Key");
    inventory->CollectItem(key, "Key");
    // The key lands at 1.75 s and the drawer closes after it, so the key is used from a closed
    // drawer.
    Run(2.5f);
    ASSERT_FALSE(inventory->IsOpen());
    const glm::vec2 start = key->GetPosition();
    inventory->UseKey("Key");
    // The level's list loses the key at the call itself, long before the flight ends or the slot
    // goes.
    EXPECT_TRUE(LevelItems().empty());
    // At 0.45 s the drawer already counts as open, but the pause of 0.5 s is not over, so the key
    // has not moved.
    Run(0.45f);
    EXPECT_TRUE(inventory->IsOpen());
    EXPECT_EQ(key->GetPosition(), start);
    Run(0.4f);
    EXPECT_LT(key->GetPosition().y, start.y);
    // At 0.85 s the key is on its way and less than 200 from its start, which shows a gradual
    // flight and not a jump.
    EXPECT_GT(key->GetPosition().y, start.y - 200.0f);
    Run(0.6f);
    // Handed over: hidden, its slot gone and the count refilled at the end.
    EXPECT_FLOAT_EQ(key->GetOpacity(), 0.0f);
    EXPECT_EQ(inventory->FindSlotWithItem("Key"), nullptr);
    // Removing the slot alone would leave six, so an empty one is added to keep the minimum of
    // seven.
    EXPECT_EQ(inventory->GetSlots().size(), 7u);
    EXPECT_EQ(inventory->CountEmptySlots(), 7);
    EXPECT_EQ(RendererTips(), 0u);
    EXPECT_TRUE(inventory->IsIdle());
}

TEST_F(MatchInventoryPanelTest, ItemsUsedInARowFlyOneAfterTheOther) {
    auto a = Icon("OB_Axe");
    auto b = Icon("Pickaxe");
    inventory->CollectItem(a, "OB_Axe");
    inventory->CollectItem(b, "Pickaxe");
    Run(3.0f);
    // The second item's resting position tells whether its own flight has begun.
    const glm::vec2 bStart = b->GetPosition();
    inventory->UseItem("OB_Axe", 5);
    inventory->UseItem("Pickaxe", 6);
    // Open and 0.5 s, the first flight (1.2 s) with its hand-over and removal; then the second
    // use's own opening pause (the drawer was closed when it was asked) and its flight.
    Run(1.6f);
    // At 1.6 s the first flight, due to end at 0.5 + 1.2 = 1.7 s, is still running, so its slot
    // exists and the second item rests.
    EXPECT_EQ(b->GetPosition(), bStart);
    EXPECT_NE(inventory->FindSlotWithItem("OB_Axe"), nullptr);
    Run(0.4f);
    EXPECT_EQ(inventory->FindSlotWithItem("OB_Axe"), nullptr);
    // At 2.0 s the first slot is gone, but the second use is still in its own 0.5 s pause, which
    // lasts until about 2.2 s.
    EXPECT_EQ(b->GetPosition(), bStart);
    Run(0.6f);
    EXPECT_NE(b->GetPosition(), bStart);
    Run(1.4f);
    EXPECT_EQ(inventory->FindSlotWithItem("Pickaxe"), nullptr);
    EXPECT_EQ(inventory->GetSlots().size(), 7u);
    // An id that no slot holds does nothing at all.
    Run(1.0f);
    // The count is taken after a further second of running, so that what remains from the earlier
    // uses cannot change it between the two readings.
    const std::size_t actions = inventory->GetActionCount();
    inventory->UseItem("Sage", 1);
    inventory->UseKey("Key");
    EXPECT_TRUE(inventory->IsIdle());
    EXPECT_EQ(inventory->GetActionCount(), actions);
}

TEST_F(MatchInventoryPanelTest, AUseInALongListStepsTheListLeft) {
    // The pickaxe comes last and so gets the eighth slot, which moves the view to first index 1.
    for (int i = 0; i < 8; ++i) Collect(i == 7 ? "Pickaxe" : "Sage");
    Run(4.5f);
    ASSERT_EQ(inventory->GetSlots().size(), 8u);
    ASSERT_EQ(First(), 1);
    inventory->UseItem("Pickaxe", 1);
    Run(2.0f);
    EXPECT_EQ(inventory->GetSlots().size(), 7u);
    // Seven slots leave 7 - 7 = 0 as the only valid first index. Staying at 1 would show a place
    // beyond the list's end.
    EXPECT_EQ(First(), 0);
}

TEST_F(MatchInventoryPanelTest, ClicksOpenCloseAndAreTakenOnTheFrameOnly) {
    const glm::ivec2 outside(100, 100);
    const glm::ivec2 tab(550 + 320 + 90, 1060 - 44 + 24);
    // The tab opens a closed drawer and is taken.
    EXPECT_TRUE(inventory->MouseDown(tab, 1));
    EXPECT_TRUE(inventory->IsOpen());
    Run(0.6f);
    const glm::ivec2 back(550 + 400, 1060 - 112 + 10);
    // A press on the open drawer's frame is taken but does not close it.
    EXPECT_TRUE(inventory->MouseDown(back, 1));
    EXPECT_TRUE(inventory->IsOpen());
    EXPECT_TRUE(inventory->MouseMove(back));
    EXPECT_FALSE(inventory->MouseMove(outside));
    // A press outside while an item flies neither closes it nor is taken.
    Collect("Sage");
    EXPECT_FALSE(inventory->MouseDown(outside, 1));
    EXPECT_TRUE(inventory->IsOpen());
    // After 1.0 s the item is still flying, since it lands at 1.75 s, so the outside press is
    // ignored again.
    Run(1.0f);
    EXPECT_FALSE(inventory->MouseDown(outside, 1));
    EXPECT_TRUE(inventory->IsOpen());
    Run(1.0f);
    // Landed: the chained close ran.
    EXPECT_FALSE(inventory->IsOpen());
    inventory->Open();
    Run(0.6f);
    // With nothing in flight the outside press does close the drawer, yet the answer stays false
    // so that whatever lies beneath can still have the press.
    EXPECT_FALSE(inventory->MouseDown(outside, 1));
    EXPECT_FALSE(inventory->IsOpen());
    // A disabled drawer takes nothing.
    inventory->SetEnable(false);
    EXPECT_FALSE(inventory->MouseDown(tab, 1));
    EXPECT_FALSE(inventory->IsOpen());
}

TEST_F(MatchInventoryPanelTest, ATipHoldsTheDrawerOpenUntilItIsHidden) {
    g_Setting().User().GetEnableTutorial() = true;
    auto key = Icon("Key");
    inventory->CollectItem(key, "Key");
    // Without a tip the drawer would have closed by now, as the landing at 1.75 s is past.
    Run(2.0f);
    EXPECT_TRUE(inventory->IsOpen());
    EXPECT_TRUE(inventory->IsHeldOpen());
    // This is a reference, so messages sent later in the test appear in it too.
    const auto& sent = TutorialMessages();
    ASSERT_EQ(sent.size(), 2u);
    // Searching at position 0 only tests the prefix; the coordinates that follow are left open.
    EXPECT_EQ(sent[0].rfind("SetKeyPos:", 0), 0u);
    EXPECT_EQ(sent[1], "ShowTutorial:Tutorial_12");
    // While the tip holds the drawer, neither a direct close nor an outside press has any effect.
    inventory->Close();
    EXPECT_TRUE(inventory->IsOpen());
    EXPECT_FALSE(inventory->MouseDown({100, 100}, 1));
    EXPECT_TRUE(inventory->IsOpen());
    // The message ends the hold, and the same outside press that failed above now closes the
    // drawer.
    inventory->ReceiveMessage(Message("OnHideTutorial", "Tutorial_12"));
    inventory->MouseDown({100, 100}, 1);
    EXPECT_FALSE(inventory->IsOpen());
    EXPECT_FALSE(inventory->IsHeldOpen());

    // The pickaxe's tip also hides tip 18.
    inventory->CollectItem(Icon("Pickaxe"), "Pickaxe");
    Run(2.0f);
    // Two messages from the key and three from the pickaxe make five; the hiding of tip 18 has to
    // come before tip 28 is shown.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[3], "HideTutorial:Tutorial_18");
    EXPECT_EQ(sent[4], "ShowTutorial:Tutorial_28");
}

TEST_F(MatchInventoryPanelTest, WithoutATutorialsLayerNoTipHoldsTheDrawer) {
    g_Setting().User().GetEnableTutorial() = true;
    auto key = Icon("Key");
    inventory->CollectItem(key, "Key");
    // The registry is emptied while the key is flying, so the landing finds no layer to show a
    // tip. If the drawer were held regardless, nothing could send the message that releases it.
    Core::ClearLayerRegistry();
    Run(2.0f);
    EXPECT_EQ(key->GetParent(), inventory->GetSlots()[0]);
    EXPECT_FALSE(inventory->IsHeldOpen());
    EXPECT_FALSE(inventory->IsOpen());
}

TEST_F(MatchInventoryPanelTest, AResetDuringAFlightLetsItLandOutsideTheList) {
    auto icon = Icon("Sage");
    inventory->CollectItem(icon, "Sage");
    // The target is kept because the reset takes it out of the list, and it could not be found
    // there afterwards.
    auto target = inventory->GetSlots()[0];
    Run(0.5f);
    inventory->ResetSlots();
    // A reset replaces the slots but does not cancel flights, so the pending count still has to
    // fall to zero through the landing.
    EXPECT_EQ(inventory->GetPendingFlights(), 1);
    EXPECT_EQ(inventory->CountEmptySlots(), 7);
    Run(1.5f);
    EXPECT_EQ(inventory->GetPendingFlights(), 0);
    EXPECT_EQ(icon->GetParent(), target);
    // A slot that is not in the list answers the list's size, here 7, and not a negative number.
    // Callers must check the index before using it.
    EXPECT_EQ(inventory->GetSlotIndex(target), 7);
    // The renderer holds exactly the tips of live slots.
    EXPECT_EQ(RendererTips(), LiveTips());
}

TEST_F(MatchInventoryPanelTest, AnObstacleItemsTipsNameTheObstacleThatAsksForIt) {
    // The texts are written to the test's own folder, so the expected sentences do not depend on
    // other text files.
    std::filesystem::create_directories(dir_ / "data" / "text");
    std::ofstream(dir_ / "data" / "textlist.xml")
        << "<FilesToLoadList><TextList><File>data/text/en.xml</File></TextList></FilesToLoadList>";
    std::ofstream(dir_ / "data" / "text" / "en.xml")
        << R"(<TextDocument><texts><Text ID="UI.InventoryOBItemPopup" Text="Needed to clear the {0}"/>)"
           R"(<Text ID="UI.InventoryOBItemPopupUse" Text="Use it on the {0}"/>)"
           R"(<Text ID="Obstacle.forest" Text="fallen trees"/><Text ID="Obstacle.cave" Text="dark cave"/></texts></TextDocument>)";
    Core::LoadTextList(dir_.string() + "/");
    // The level's table: the axe opens the forest (id 4); the torch asks for nothing here.
    auto& obstacles = Match::GetGameField().obstacles;
    // The cave comes before the forest by id, so a lookup that simply took the first record would
    // name the wrong obstacle.
    for (const auto& [id, type, item] :
         std::vector<std::tuple<int, std::string, std::string>>{{2, "cave", "OB_Torch"}, {4, "forest", "OB_Axe"}}) {
        auto record = std::make_shared<ObstacleUnlockingData>();
        record->id = id;
        record->type = type;
        record->item = item;
        obstacles[id] = record;
    }
    // A missing tip or label yields a marker text, so the comparison fails with a readable message
    // instead of a null access.
    auto tipText = [this](int slot) {
        auto tip = std::dynamic_pointer_cast<Core::CToolTip>(inventory->GetSlots()[slot]->GetChild("toolTip"));
        return tip && tip->GetLabel() ? tip->GetLabel()->GetText() : std::wstring(L"<none>");
    };
    inventory->AddObstacleItem("OB_Axe", "forest");
    // The {0} is filled with the text whose id is "Obstacle." and the record's type. A placeholder
    // uses the sentence about what is needed, a landed item the one about its use.
    EXPECT_EQ(tipText(0), L"Needed to clear the fallen trees");
    Collect("OB_Axe");
    Run(2.0f);
    EXPECT_EQ(tipText(0), L"Use it on the fallen trees");
}

TEST_F(MatchInventoryPanelTest, AnItemTipNamesTheLastGroupHoldingTheWholeName) {
    auto& groups = g_GameDatabase().ItemGroups;
    // This is a copy, while groups refers to the global database; it is needed to put the table
    // back after the cases.
    const auto old = groups;
    g_GameDatabase().Items.push_back({"Axe", "tool", 70});
    auto text = [](int number) {
        auto tip = CreateItemInfoPopup("MatchInventoryPopupSmall", number);
        return tip && tip->GetLabel() ? tip->GetLabel()->GetText() : std::wstring(L"<none>");
    };
    const std::wstring axe = Core::GetTextById(L"Items.Axe");
    const std::wstring category = Core::GetTextById(L"UI.InventoryCategory");
    struct Case {
        std::vector<ItemGroup> groups;
        std::wstring expected;
    };
    // Names are split at the semicolons and compared whole, so "Pickaxe" does not count as "Axe"
    // and the bare name remains. When Tools and Wood both hold the axe, the later group, Wood, is
    // named.
    const Case cases[] = {
        {{{"Tools", "Pickaxe;Chisel"}}, axe},
        {{{"Tools", "Chisel;Axe"}}, axe + category + Core::GetTextById(L"UI.InventoryCategory_Tools")},
        {{{"Tools", "Axe"}, {"Wood", "Log;Axe"}}, axe + category + Core::GetTextById(L"UI.InventoryCategory_Wood")},
    };
    for (const Case& c : cases) {
        groups = c.groups;
        EXPECT_EQ(text(70), c.expected);
    }
    groups = old;
    // An unknown template gives null and no empty tip, so callers have to check the result.
    EXPECT_EQ(CreateItemInfoPopup("NoSuchTemplate", 70), nullptr);
}

}  // namespace
