// The village inventory: pages of item cells from the held items, counters, the journal
// button, the page buttons, closing by a press outside, opening the journal, and the items of
// the last level joining the inventory.

#include <gtest/gtest.h>

#include "app/Items.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayerTestSupport.h"
#include "core/LayersController.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "media/TextDatabase.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"
#include "ui/UiTestSupport.h"
#include "village/PersTestSupport.h"
#include "village/VillageFactories.h"
#include "village/panels/VillageInventoryPanel.h"

namespace villageinventory {
namespace {

// 4 columns by 3 rows; the page buttons are added by the test.
constexpr const char* kPanel = R"(<VillageInventoryPanel name="Inventory">
  <firstCellPos x="100" y="200"/>
  <cellOffset x="50" y="60"/>
  <cellSize x="40" y="40"/>
  <gridSize x="4" y="3"/>
  <Objects>
    <Label name="RunesCount"/>
  </Objects>
</VillageInventoryPanel>)";

// Update builds cells from these templates, so the names matter: the journal test looks for a cell
// child called "JournalPopupBtn", and the "ShowJournal" command is the payload that opens the
// journal.
constexpr const char* kTemplates = R"(<Objects>
  <Label name="InventoryCounterLabel"/>
  <Button name="JournalPopupBtn"><message command="ShowJournal"/></Button>
  <ToolTip name="InventoryTip"/>
</Objects>)";

// Every test starts with a fresh profile and a panel read from kPanel. A test changes the
// profile's lists first and then sends "Update", after which it reads the cells.
class VillageInventory : public layertest::LayerFixture {
protected:
    // The control factories must be registered before CreateControl, which finds the panel's class
    // by its element name.
    void SetUp() override {
        LayerFixture::SetUp();
        RegisterVillageControlFactories();
        perstest::LoadShippedDatabase();
        // The settings are global and outlive a test, so profiles left by an earlier one are
        // dropped. The new profile's key must equal CurrentUserName.
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName = L"Tester";
        g_Setting().Profiles[L"Tester"] = UserSetting{};
        Core::LoadObjectTemplates(Write("templates.xml", kTemplates));
        uitest::Xml xml(kPanel);
        panel =
            std::static_pointer_cast<CVillageInventoryPanel>(Core::CreateControl("VillageInventoryPanel", xml.root()));
        // Stops here when the control was not made or has another type, since the loop below
        // dereferences the panel.
        ASSERT_NE(panel, nullptr);
        // Page buttons and the back, as plain buttons the panel finds by name.
        for (const char* name : {"LeftBtn", "RightBtn"}) {
            auto b = std::make_shared<Core::CButton>(name, nullptr);
            panel->attach_node(b);
        }
    }

    void Hold(std::vector<int16_t> items) { g_Setting().User().Lists[IdList::HeldItems] = std::move(items); }
    // Gives n different ids from 10 upwards. The largest use, 25, ends at 34 and so stays clear of
    // item 41, whose cell holds the journal button.
    std::vector<int16_t> Distinct(int n) {
        std::vector<int16_t> items;
        for (int i = 0; i < n; ++i) items.push_back(static_cast<int16_t>(10 + i));
        return items;
    }
    // Cells of row r that show (opacity 1).
    int Shown(size_t row) {
        // Counts over the columns of all pages, not only the current one, so a cell of another
        // page left at full opacity would raise the result above 4.
        int n = 0;
        for (const auto& cell : panel->GetCellRows()[row]) n += cell->GetOpacity() == 1.0f;
        return n;
    }
    bool ButtonShown(const char* name) { return panel->GetChildAs<Core::CButton>(name)->IsVisible(); }
    // Finds a cell through its first child, the icon, which bears the item's database name. Cells
    // without children are passed over, and an item with no cell gives nullptr.
    std::shared_ptr<Core::CControl> CellOf(int item) {
        const std::string name = g_GameDatabase().GetItemName(item);
        for (const auto& row : panel->GetCellRows())
            for (const auto& cell : row)
                if (!cell->GetChildren().empty() && cell->GetChildren().front()->GetName() == name) return cell;
        return nullptr;
    }

    std::shared_ptr<CVillageInventoryPanel> panel;
};

}  // namespace

// Pages are the distinct items divided by the 12 cells of a page, rounded up, and at least one: 25
// items need 3 pages, so 3 x 4 = 12 cells per row, while 0 items still give 4.
TEST_F(VillageInventory, PagesFollowTheDistinctItemsHeld) {
    EXPECT_EQ(panel->GetGridSize(), glm::ivec2(4, 3));
    // Indexed by row, then column: x is 100 + 3 x 50 = 250 and y is 200 + 2 x 60 = 320.
    EXPECT_EQ(panel->GetCellPositions()[2][3], glm::vec2(250.0f, 320.0f));
    struct Case {
        int distinct;
        size_t cellsPerRow;  // pages x columns
        bool right;
    } cases[] = {{25, 12, true}, {24, 8, true}, {12, 4, false}, {0, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distinct);
        std::vector<int16_t> items = Distinct(c.distinct);
        // front() needs a non-empty list, hence the check. With 24 or 12 items the pages are
        // exactly full, so a repeat counted as an item would add a page and fail the case.
        if (!items.empty()) items.push_back(items.front());  // a repeat adds no cell
        Hold(items);
        panel->ReceiveMessage(Message("Update", ""));
        ASSERT_EQ(panel->GetCellRows().size(), 3u);
        EXPECT_EQ(panel->GetCellRows()[0].size(), c.cellsPerRow);
        // Holds for 0 items too: empty cells of the current page are shown.
        EXPECT_EQ(Shown(0), 4);
        EXPECT_EQ(ButtonShown("RightBtn"), c.right);
        EXPECT_FALSE(ButtonShown("LeftBtn"));
    }
}

TEST_F(VillageInventory, CellsHoldIconCounterAndTipOrTheJournalButton) {
    Hold({15, 15, 15, 20, 41});
    panel->ReceiveMessage(Message("Update", ""));
    auto fifteen = CellOf(15);
    ASSERT_NE(fifteen, nullptr);
    // The counter comes right after the icon, and only for an item held more than once.
    auto counter = std::dynamic_pointer_cast<Core::CText>(fifteen->GetChildren()[1]);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetText(), L"3");
    auto twenty = CellOf(20);
    ASSERT_NE(twenty, nullptr);
    ASSERT_EQ(twenty->GetChildren().size(), 2u);  // icon and tip, no counter
    EXPECT_NE(std::dynamic_pointer_cast<Core::CToolTip>(twenty->GetChildren()[1]), nullptr);
    // The journal has no entry yet: no button (and no tip).
    auto journal = CellOf(41);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->GetChildren().size(), 1u);
    g_Setting().User().Lists[IdList::JournalShown] = {2, 5};
    panel->ReceiveMessage(Message("Update", ""));
    // The cell is looked up again, so the test does not depend on Update keeping the old one.
    journal = CellOf(41);
    ASSERT_EQ(journal->GetChildren().size(), 2u);
    EXPECT_EQ(journal->GetChildren()[1]->GetName(), "JournalPopupBtn");

    g_Setting().User().ChronicleRunes = 7;
    panel->ReceiveMessage(Message("Update", ""));
    EXPECT_EQ(panel->GetChildAs<Core::CText>("RunesCount")->GetText(),
              FormatWString(Core::GetTextById(L"UI.ChronicleRuneseCount"), 7));
}

TEST_F(VillageInventory, PageButtonsMoveByColumnsAndUpdateStaysOnAPage) {
    Hold(Distinct(25));
    panel->ReceiveMessage(Message("Update", ""));
    panel->ReceiveMessage(Message("RightBtn", ""));
    panel->ReceiveMessage(Message("RightBtn", ""));
    // Each press moves by the 4 columns of a page: 0, 4, 8. Column 8 begins the last of three
    // pages, so there is nothing further right.
    EXPECT_EQ(panel->GetFirstColumn(), 8);
    EXPECT_FALSE(ButtonShown("RightBtn"));
    EXPECT_TRUE(ButtonShown("LeftBtn"));
    EXPECT_EQ(Shown(0), 4);
    // The third page's first cell stands where the first column goes.
    EXPECT_EQ(panel->GetCellRows()[0][8]->GetPosition(), glm::vec2(100.0f, 200.0f));

    // Items taken: two pages remain, and the panel shows the last of them.
    Hold(Distinct(13));
    // 13 items fill 2 pages, or 8 columns. The first column, still 8, is now past the end and
    // falls back to 4.
    panel->ReceiveMessage(Message("Update", ""));
    EXPECT_EQ(panel->GetFirstColumn(), 4);
    EXPECT_EQ(Shown(0), 4);
    EXPECT_TRUE(ButtonShown("LeftBtn"));

    // Left past the first page: the first page shows, only "RightBtn" stays.
    panel->ReceiveMessage(Message("LeftBtn", ""));
    // The message goes straight to the panel, so it counts although the button is hidden on the
    // first page. The first column goes 4, 0, -4 and is not clamped, yet the first page's cells
    // stay shown.
    panel->ReceiveMessage(Message("LeftBtn", ""));
    EXPECT_EQ(panel->GetFirstColumn(), -4);
    EXPECT_EQ(Shown(0), 4);
    EXPECT_EQ(panel->GetCellRows()[0][0]->GetOpacity(), 1.0f);
    EXPECT_FALSE(ButtonShown("LeftBtn"));
    EXPECT_TRUE(ButtonShown("RightBtn"));
}

TEST_F(VillageInventory, APressOutsideClosesAndTheJournalOpensAtTheLastEntry) {
    LoadLayers(R"(<Layer name="village_ui" group="village"/>
    <Layer name="village_inventory" group="village_dialogs_inventory"/>
    <Layer name="Journal" group="Journal"/>)");
    auto journal = AddProbe("Journal");
    push_layer("village_ui");
    push_layer("village_inventory");
    // Set by hand because no transition led here; it is the group the closing transition must
    // leave.
    g_CurrentGroup = "village_dialogs_inventory";

    // "back" is a 100 by 100 square: a press on it is the dialog's.
    auto back = std::make_shared<Core::CControl>("back");
    Core::Geometry* g = back->GetGeometry();
    ASSERT_NE(g, nullptr);
    g->va() = {{{0.0f, 0.0f}, {0.0f, 0.0f}},
               {{100.0f, 0.0f}, {1.0f, 0.0f}},
               {{100.0f, 100.0f}, {1.0f, 1.0f}},
               {{0.0f, 100.0f}, {0.0f, 1.0f}}};
    // Two triangles sharing the diagonal from corner 0 to corner 2 cover the square.
    g->ia() = {0, 1, 2, 0, 2, 3};
    g->set_htt(Core::HTT::Geometry);
    g->SetDirty(true);
    panel->attach_node(back);
    EXPECT_TRUE(panel->MouseDown({50, 50}, 1));
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_FALSE(panel->MouseDown({5000, 5000}, 1)) << "a press outside goes on to the layers below";
    // back() on an empty list is undefined, so the test stops here if the press started no
    // transition.
    ASSERT_FALSE(g_Transitions.empty());
    EXPECT_EQ(g_Transitions.back()->from, "village_dialogs_inventory");
    EXPECT_EQ(g_Transitions.back()->to, "village");

    g_Setting().User().Lists[IdList::JournalShown] = {3, 9};
    panel->ReceiveMessage(Message("JournalPopupBtn", "press"));  // not the journal's message
    EXPECT_TRUE(journal->messages.empty());
    panel->ReceiveMessage(Message("JournalPopupBtn", "ShowJournal"));
    // Comparing the whole list also fixes the order and rules out extra messages: first the entry
    // to open, 9 as the last one shown, then the group to return to.
    EXPECT_EQ(journal->messages,
              (std::vector<std::string>{"InitJournal:9", "SetTransitDest:village_dialogs_inventory"}));
    EXPECT_FALSE(Core::GetLayer("village_ui")->GetEnable());
    EXPECT_FALSE(Core::GetLayer("village_inventory")->GetEnable());
    EXPECT_EQ(g_Transitions.back()->to, "Journal");
}

// Of the level's items only 10 and 66 join, appended after the 12 already held; 5, 64 and 67 are
// left out. The three runes raise the count from 2 to 5. Both level lists end empty, so a second
// call would find nothing to add again.
TEST_F(VillageInventory, ItemsOfTheLastLevelJoinTheInventory) {
    UserSetting& user = g_Setting().User();
    user.Lists[IdList::HeldItems] = {12};
    user.Lists[IdList::LevelItems] = {5, 10, 64, 66, 67};
    user.Lists[IdList::LevelRunes] = {1, 1, 1};
    user.ChronicleRunes = 2;
    UpdateInventoryItems();
    EXPECT_EQ(user.Lists[IdList::HeldItems], (std::vector<int16_t>{12, 10, 66}));
    EXPECT_EQ(user.ChronicleRunes, 5);
    EXPECT_TRUE(user.Lists[IdList::LevelItems].empty());
    EXPECT_TRUE(user.Lists[IdList::LevelRunes].empty());
}

}  // namespace villageinventory
