// The level summary: the lines it fills and the order in which it counts them, a click that
// skips the counting, a level without a bonus goal, the tray of the items found, the share of
// the map seen, and the time-out that fails the level. Also the counting action itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "match3/BoardTestSupport.h"
#include "match3/PanelTestSupport.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/strategies/BoardStatisticStrategy.h"
#include "match3/strategies/SetNumberAction.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace {

using Match::CBoardStatisticStrategy;

// Takes the place of the resources panel. It is a control node, so it can hang on the match3_ui
// layer, and it answers AddResource by recording the call, which lets a test check both how often
// and how much the bonus paid.
class ResourcesDouble : public Core::CControl, public IResourcesPanel {
public:
    ResourcesDouble() : CControl("Resources") {}
    void AddResource(KX::ResourceType type, int amount) override { added.push_back({static_cast<int>(type), amount}); }
    // One pair per payment in call order: the resource type as an int, then the amount.
    std::vector<std::pair<int, int>> added;
};

// Builds the popup layout with a tray of 4 by 3 holders named ItemIcon_a_b and ItemText_a_b, where
// a is the column and b the place inside it. The names must match those the strategy and the tray
// test look up, and iconOk and iconFail must stay direct children of statBonus.
std::string PopupXml() {
    std::string holders;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 3; ++b)
            holders += "<EmptyNode name=\"ItemIcon_" + std::to_string(a) + "_" + std::to_string(b) +
                       "\"/><Label name=\"ItemText_" + std::to_string(a) + "_" + std::to_string(b) + "\"/>";
    return R"(<Layer name="LevelSatisticPopup" group="LevelSatisticPopup"><Objects>
      <EmptyNode name="LevelStatisticOkBtn"/>
      <Label name="RT_Gold"/><Label name="RT_Wood"/><Label name="RT_Rock"/>
      <Label name="statTreasure"/><Label name="statTiles"/><Label name="statItems"/><Label name="statMap"/>
      <EmptyNode name="extraPanel"><position x="-500" y="30"/><Objects>)" +
           holders + R"(</Objects></EmptyNode>
      <EmptyNode name="statBonus"><Objects><EmptyNode name="iconOk"/><EmptyNode name="iconFail"/></Objects></EmptyNode>
      <Label name="statTip"/>
    </Objects></Layer>)";
}

// Runs the summary against real layers, texts and templates written to the fixture's directory. A
// test changes the level through Play or the board, sends the event that ends it, then advances
// the strategy with Step and reads the labels back.
class SummaryTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The working directory belongs to the whole process. It moves to dir_ because the text
        // list names its file by a relative path, and TearDown moves it back.
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories(dir_ / "data" / "text");
        std::ofstream(dir_ / "data" / "textlist.xml")
            << "<FilesToLoadList><TextList><File>data/text/en.xml</File></TextList></FilesToLoadList>";
        std::ofstream(dir_ / "data" / "text" / "en.xml")
            << R"(<TextDocument><texts>)"
               R"(<Text ID="UI.LevelSummaryTreasure" Text="Chests {0} of {1}"/>)"
               R"(<Text ID="UI.LevelSummaryTiles" Text="Ground {0} of {1}"/>)"
               R"(<Text ID="UI.LevelSummaryItems" Text="Items {0} of {1}"/>)"
               R"(<Text ID="UI.LevelSummaryMap" Text="Map {0}%"/>)"
               R"(<Text ID="UI.BonusGoalDescription" Text="Goal: {0}"/>)"
               R"(<Text ID="TIPS.Tip" Text="Tip:"/>)"
               R"(<Text ID="Items.Sage" Text="Sage leaf"/>)"
               R"(</texts></TextDocument>)";
        Core::LoadTextList(dir_.string() + "/");
        paneltest::MakeAtlas(dir_, "art/ui/items/items_atlas.xml", R"(<sprite n="Sage.png" x="0" y="0" w="80" h="80"/>
)");
        // The tooltip template carries the bonus goal's text, and the vein popup's "count" label
        // shows the reward. The first test reads both after the strategy has placed them in the
        // popup.
        Core::LoadObjectTemplates(Write("anims.xml", R"(<Objects>
  <ToolTip name="LevelStatisticTip"><states anchorX="0" anchorY="-50"/><Objects><Label name="Label"/></Objects></ToolTip>
  <EmptyNode name="ResourceVeinPopup"><Objects><EmptyNode name="icon"/><Label name="count"/></Objects></EmptyNode>
</Objects>)"));
        LoadLayers(PopupXml() + R"(<Layer name="match3_layer" group="match3"/>)");
        popup = Core::GetLayer("LevelSatisticPopup");
        object = std::make_shared<layertest::Probe>("match3_object");
        Core::GetLayer("match3_layer")->AttachNode(object);
        resources = std::make_shared<ResourcesDouble>();
        Core::GetLayer("match3_ui")->AttachNode(resources);
        // Database and user are globals, so full copies are kept here and put back in TearDown;
        // otherwise the items and resources set below would leak into other tests.
        oldDatabase_ = g_GameDatabase();
        g_GameDatabase().ResourceInfos = {
            {"RT_Gold", 0, "RP_gold"}, {"RT_Wood", 1, "RP_wood"}, {"RT_Rock", 2, "RP_stone"}};
        // Each entry is a name, a kind and an id. The level's item list holds the ids, and the
        // kind decides whether a find counts: Sage (10) and Feather (23) do, while the resource,
        // key and obstacle entries do not.
        g_GameDatabase().Items = {{"RP_gold", "resource", 7}, {"Sage", "herb", 10}, {"Feather", "craft", 23},
                                  {"Key", "key", 64},         {"Ore", "ore", 66},   {"OB_Axe", "obstacle", 67}};
        oldUser_ = g_Setting().User();
        // The stock before the level. Play raises it to 15, 20, 33, which agrees with the gains of
        // 5, 0 and 3 it reports.
        g_Setting().User().Resources = {10, 20, 30};
        g_Setting().User().Lists[IdList::LevelItems].clear();
        Match::GameField& field = Match::GetGameField();
        field.treasureChestsInLevel = 2;
        field.treasureChestsOpened = 0;
        field.hiddenItemsInLevel = 5;
        field.bonusGoalText = L"Clear the sand";
        // A completed goal leads to iconOk and a paid reward; with the text set above, the bonus
        // line is shown at all.
        field.bonusGoalCompleted = true;
        // Ten sand cells with gems, the first six seen.
        for (int x = 0; x < 10; ++x) {
            Match::Cell* cell = board->GetCell(x, 0);
            cell->tileType = Match::TT_Sand;
            cell->chipType = 1;
            cell->explored = x < 6;
        }
        board->GetCell(0, 1)->tileType = Match::TT_Grass;  // a crate is no ground
        board->GetCell(0, 1)->cellType = Match::CT_Crate;
        // The cells must be laid before the strategy is set up: nothing here assigns
        // groundTilesInLevel, yet the first test expects it to be 10, the sand cells without the
        // crate.
        stats = Match::MakeBoardStatisticStrategy();
        board->AddStrategy(stats);
        stats->Init(*board, nullptr);
        // Seeded last, so that random numbers drawn during the set-up cannot shift the draw that
        // picks the tip.
        Core::SeedRand(5);
    }
    void TearDown() override {
        stats.reset();
        g_GameDatabase() = oldDatabase_;
        g_Setting().User() = oldUser_;
        Core::LoadObjectTemplates("");
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // The level as played: gold +5, rock +3, a chest opened, four cells cleared, Sage and a
    // Feather found (the key, a pack and an obstacle item do not count).
    void Play() {
        g_Setting().User().Resources = {15, 20, 33};
        // As the resources strategy reports what it pays.
        board->SetBoardValue(Match::BVT_ResourcesChanged, 0, 5.0f, {0, 0});
        board->SetBoardValue(Match::BVT_ResourcesChanged, 2, 3.0f, {0, 0});
        board->SetBoardValue(Match::BVT_TreasureChestOpened, 0, 0.0f, {0, 0});
        // Clearing ground is just a change of tile type, so four of the ten sand cells changed
        // must read "Ground 4 of 10".
        for (int x = 0; x < 4; ++x) board->GetCell(x, 0)->tileType = Match::TT_Normal_2;
        // Five entries, of which 10 and 23 pass the filter, so the line must read "Items 2 of 5".
        g_Setting().User().Lists[IdList::LevelItems] = {10, 64, 7, 23, 67};
    }
    std::wstring Text(const std::string& name) {
        auto node = std::dynamic_pointer_cast<Core::CText>(Find(popup, name));
        return node ? node->GetText() : L"<none>";
    }
    // Depth-first search below the root: a child is compared before its own subtree, and the first
    // match wins. The root itself is not compared, and null means no such node.
    static std::shared_ptr<Core::CNode> Find(const std::shared_ptr<Core::CNode>& root, const std::string& name) {
        for (const auto& child : root->GetChildren()) {
            if (child->GetName() == name) return child;
            if (auto found = Find(child, name)) return found;
        }
        return nullptr;
    }
    // Needs the button to be present in the popup and to be a control, since the cast result is
    // used directly.
    bool OkEnabled() {
        return std::dynamic_pointer_cast<Core::CControl>(Find(popup, "LevelStatisticOkBtn"))->GetEnable();
    }
    bool Shown(const std::string& name) { return Find(popup, name)->IsVisible(); }
    // Advances the strategy alone, in frames of dt. The margin of 1e-4 keeps rounding in the
    // summed time from adding a frame: 0.8 s at 0.01 gives 80 updates.
    void Step(float seconds, float dt = 0.01f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) stats->Update(*board, dt);
    }
    // The order is fixed, since tests compare the whole list and use index 6 for the map line.
    std::vector<std::wstring> Lines() {
        return {Text("RT_Gold"),   Text("RT_Wood"),   Text("RT_Rock"), Text("statTreasure"),
                Text("statTiles"), Text("statItems"), Text("statMap")};
    }

    std::shared_ptr<CBoardStatisticStrategy> stats;
    std::shared_ptr<Core::CLayer> popup;
    std::shared_ptr<layertest::Probe> object;
    std::shared_ptr<ResourcesDouble> resources;
    std::filesystem::path oldDir_;
    GameDatabase oldDatabase_;
    UserSetting oldUser_;
};

using L = std::vector<std::wstring>;

TEST_F(SummaryTest, TheSummaryCountsEachLineAfterTheOneBeforeAndPaysTheBonus) {
    EXPECT_EQ(Match::GetGameField().groundTilesInLevel, 10);
    Play();
    // Collecting all the runes wins the level and opens the summary. No frame has passed at the
    // checks below, so the lines show their starting zeros and the OK button is off.
    board->SetBoardValue(Match::BVT_AllRunesCollected, 0, 0.0f, {0, 0});
    EXPECT_EQ(board->GetState(), Match::GBS_Win);
    EXPECT_TRUE(stats->IsCounting());
    EXPECT_FALSE(OkEnabled());
    EXPECT_FALSE(Shown("extraPanel"));
    EXPECT_EQ(stats->GetGains(), (std::vector<int>{5, 0, 3}));
    EXPECT_EQ(Lines(), (L{L"0", L"0", L"0", L"Chests 0 of 2", L"Ground 0 of 10", L"Items 0 of 5", L"Map 0%"}));
    // The same seed repeats the draw the strategy made, giving a tip from 1 to 21. The expected
    // text goes through the same lookup, so the tip need not exist in the text file.
    Core::SeedRand(5);
    const int tipNumber = Core::Rand() % 21 + 1;
    EXPECT_EQ(Text("statTip"), L"Tip: " + Core::GetTextById(L"TIPS.StatsTip_" + std::to_wstring(tipNumber)));
    auto tip = std::dynamic_pointer_cast<Core::CToolTip>(popup->GetChild("bonusTextPopUp"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetPanel()->GetChildAs<Core::CText>("Label")->GetText(), L"Goal: Clear the sand");

    // 0.3 s wait, then gold 0..5 over a second: half way it shows 2; rock waits its turn.
    Step(0.8f);
    EXPECT_EQ(Lines(), (L{L"2", L"0", L"0", L"Chests 0 of 2", L"Ground 0 of 10", L"Items 0 of 5", L"Map 0%"}));
    // Wood gained nothing and takes no turn. Gold ends near 1.3 s, so at 1.8 s rock has counted
    // half of 3, and 1.5 is cut to 1.
    Step(1.0f);  // 1.8: gold done, rock half way
    EXPECT_EQ(Text("RT_Gold"), L"5");
    EXPECT_EQ(Text("RT_Rock"), L"1");
    Step(1.0f);  // 2.8: chests counting
    EXPECT_EQ(Text("RT_Rock"), L"3");
    EXPECT_EQ(Text("statTiles"), L"Ground 0 of 10");
    // With about a second a line, chests end near 3.3 s and tiles near 4.3 s, so this stop falls
    // inside the items line, before the map has started.
    Step(2.0f);  // 4.8: tiles done, the tray filled, items counting
    EXPECT_EQ(Text("statTreasure"), L"Chests 1 of 2");
    EXPECT_EQ(Text("statTiles"), L"Ground 4 of 10");
    EXPECT_TRUE(Shown("extraPanel"));
    EXPECT_EQ(Text("statMap"), L"Map 0%");
    EXPECT_FALSE(OkEnabled());
    Step(2.0f);  // 6.8: map counted, bonus shown
    EXPECT_EQ(Lines(), (L{L"5", L"0", L"3", L"Chests 1 of 2", L"Ground 4 of 10", L"Items 2 of 5", L"Map 60%"}));
    EXPECT_TRUE(OkEnabled());
    EXPECT_FALSE(stats->IsCounting());
    auto bonus = Find(popup, "statBonus");
    EXPECT_TRUE(bonus->GetChild("iconOk")->IsVisible());
    EXPECT_FALSE(bonus->GetChild("iconFail")->IsVisible());
    // The amount is not fixed by the test. It must be positive, paid in a single call, and equal
    // to the number on the reward popup.
    ASSERT_EQ(resources->added.size(), 1u);
    EXPECT_GT(resources->added[0].second, 0);
    auto reward = bonus->GetChild("popup");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Core::CControl>(reward)->GetChildAs<Core::CText>("count")->GetText(),
              L"+" + std::to_wstring(resources->added[0].second));
    // A click after the counting changes nothing.
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {0, 0});
    EXPECT_EQ(resources->added.size(), 1u);
}

TEST_F(SummaryTest, AClickFinishesTheCountingAtOnceAndPaysTheBonusOnce) {
    Play();
    board->SetBoardValue(Match::BVT_AllRunesCollected, 0, 0.0f, {0, 0});
    // Stops in the middle of the gold line, so the click has to complete a running count as well
    // as the lines still waiting behind it.
    Step(0.8f);
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {10, 10});
    EXPECT_EQ(Lines(), (L{L"5", L"0", L"3", L"Chests 1 of 2", L"Ground 4 of 10", L"Items 2 of 5", L"Map 60%"}));
    EXPECT_TRUE(Shown("extraPanel"));
    EXPECT_FALSE(stats->IsCounting());
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(resources->added.size(), 1u);
    // Runs well past the 6.8 s of an uninterrupted summary, so a count or payment left in the
    // queue would show up as a second reward.
    Step(8.0f);
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {10, 10});
    EXPECT_EQ(resources->added.size(), 1u);
    EXPECT_EQ(Text("RT_Gold"), L"5");
}

TEST_F(SummaryTest, WithoutABonusGoalTheLineHidesAndCountingLastsUntilAClick) {
    // An empty text is what marks a level without a bonus goal. The completed flag is still true,
    // so it must not bring a reward by itself.
    Match::GetGameField().bonusGoalText.clear();
    board->SetBoardValue(Match::BVT_AllRunesCollected, 0, 0.0f, {0, 0});
    EXPECT_FALSE(Shown("statBonus"));
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(popup->GetChild("bonusTextPopUp"), nullptr);
    // Nothing gained: only the map counts, after the wait.
    Step(0.8f);
    const L lines = Lines();
    EXPECT_EQ(L(lines.begin(), lines.begin() + 6),
              (L{L"0", L"0", L"0", L"Chests 0 of 2", L"Ground 0 of 10", L"Items 0 of 5"}));
    // Lines with nothing to count are skipped, so the map starts right after the 0.3 s wait and is
    // about half way to 60 here.
    EXPECT_NE(lines[6], L"Map 0%");
    EXPECT_NE(lines[6], L"Map 60%");
    Step(5.0f);
    EXPECT_EQ(Text("statMap"), L"Map 60%");
    // The map has reached its end value, yet the strategy still reports counting. With no bonus to
    // pay at the end, the click is what ends it.
    EXPECT_TRUE(stats->IsCounting());
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {0, 0});
    EXPECT_FALSE(stats->IsCounting());
    EXPECT_TRUE(resources->added.empty());
}

TEST_F(SummaryTest, TheTrayFillsItsLastColumnsAndSlidesByThem) {
    struct Case {
        int items;
        // Columns used, three items to a column and at most four: 4 items need 2, while 14 items
        // exceed the 12 holders and still give 4.
        int lines;
    };
    for (const Case& c : std::vector<Case>{{1, 1}, {4, 2}, {12, 4}, {14, 4}}) {
        SCOPED_TRACE(c.items);
        std::vector<int16_t> list(static_cast<std::size_t>(c.items), 10);
        g_Setting().User().Lists[IdList::LevelItems] = list;
        auto panel = Find(popup, "extraPanel");
        // Laid out below the "Menu" button: the tray keeps that height.
        panel->SetPosition({-500.0f, 100.0f});
        board->SetBoardValue(Match::BVT_AllRunesCollected, 0, 0.0f, {0, 0});
        // Called directly, so the tray is filled without waiting for the lines counted before it.
        stats->FillItemsPanel();
        // The tray starts from x = 30 whatever the layout said, and keeps the height of 100 it was
        // given.
        EXPECT_EQ(panel->GetPosition(), glm::vec2(30.0f, 100.0f));
        int filled = 0;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 3; ++b) {
                const bool icon =
                    panel->GetChild("ItemIcon_" + std::to_string(a) + "_" + std::to_string(b))->GetChild("icon") !=
                    nullptr;
                // With 4 items in 2 columns, column 2 holds places 0 to 2 and column 3 begins at
                // place 3. Place 4 is past the list, so its holder stays empty and its label
                // hidden.
                const int index = (a - (4 - c.lines)) * 3 + b;  // place in list order
                EXPECT_EQ(icon, a >= 4 - c.lines && index < c.items) << a << "," << b;
                filled += icon;
                auto text = std::dynamic_pointer_cast<Core::CText>(
                    panel->GetChild("ItemText_" + std::to_string(a) + "_" + std::to_string(b)));
                EXPECT_EQ(text->IsVisible(), icon);
                if (icon) {
                    EXPECT_EQ(text->GetText(), L"Sage leaf");
                }
            }
        EXPECT_EQ(filled, std::min(c.items, 12));
        // Advances the panel's own actions by 1.1 s in total, enough for the slide to end at 190
        // for one column and at 550 for four.
        stats->GetPanelWorker().UpdateActions(0.5f);
        stats->GetPanelWorker().UpdateActions(0.6f);
        EXPECT_NEAR(panel->GetPosition().x, 30.0f + 120.0f * c.lines + 40.0f, 1e-3f);
    }
}

TEST_F(SummaryTest, TheExploredShareCountsSeenChipCells) {
    EXPECT_EQ(CBoardStatisticStrategy::GetExploredPercent(*board), 60);
    // An unseen cell with a chip enlarges the total: 6 of 11 is 54.5, cut to 54.
    board->GetCell(20, 20)->chipType = 2;  // 6 of 11
    EXPECT_EQ(CBoardStatisticStrategy::GetExploredPercent(*board), 54);
    // With no chips on the map the total is zero, and the share must come out as 0 rather than
    // divide by it.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y) board->GetCell(x, y)->chipType = 0;
    EXPECT_EQ(CBoardStatisticStrategy::GetExploredPercent(*board), 0);
}

TEST_F(SummaryTest, TheTimeRunningOutLocksAndFailsTheLevelWithoutASummary) {
    board->SetBoardValue(Match::BVT_TimerRunOut, 0, 0.0f, {0, 0});
    EXPECT_EQ(object->messages, std::vector<std::string>{"lock_all_before_statistic:"});
    EXPECT_EQ(board->GetState(), Match::GBS_Failed);
    EXPECT_FALSE(stats->IsCounting());
    // The label is still empty, not "Map 0%", which shows that the summary was not even started.
    EXPECT_EQ(Text("statMap"), L"");
}

TEST(SetNumberAction, CountsToTheEndAndShowsItWhenCutShort) {
    auto label = std::make_shared<Core::CText>();
    auto count = MakeSetNumberAction(label, 0, 10, 1.0f, L"[{0}]");
    // A quarter of the way from 0 to 10 is 2.5, shown as 2; values are cut, not rounded, and 7.5
    // shows as 7 below.
    count->Update(0.25f);
    EXPECT_EQ(label->GetText(), L"[2]");
    count->Update(0.5f);
    EXPECT_EQ(label->GetText(), L"[7]");
    EXPECT_FALSE(count->IsFinished());
    count->Finish();
    EXPECT_EQ(label->GetText(), L"[10]");
    auto over = MakeSetNumberAction(label, 3, 5, 0.5f, L"{0}");
    // The step is four times the duration. The count must stop at its end value of 5 instead of
    // running on past it.
    over->Update(2.0f);
    EXPECT_TRUE(over->IsFinished());
    EXPECT_EQ(label->GetText(), L"5");
}

// What the level gathered, whatever it paid: 12 wood gathered and 30 paid for an obstacle
// count 12, and gold spent on a continue takes nothing off the gold gathered.
TEST_F(SummaryTest, TheResourcesLineCountsWhatTheLevelGatheredNotWhatWasLeft) {
    // The gains add up the positive changes: wood 6 + 6 = 12. Comparing stocks would fail, as wood
    // goes from 20 to 2 and gold from 10 to -170.
    const std::vector<std::pair<int, float>> changes = {{1, 0.0f}, {1, 6.0f},    {0, 20.0f}, {1, -30.0f},
                                                        {1, 6.0f}, {0, -200.0f}, {2, 9.0f}};
    for (const auto& [kind, amount] : changes) {
        g_Setting().User().Resources[static_cast<std::size_t>(kind)] += static_cast<int>(amount);
        board->SetBoardValue(Match::BVT_ResourcesChanged, kind, amount, {0, 0});
    }
    board->SetBoardValue(Match::BVT_AllRunesCollected, 0, 0.0f, {0, 0});
    EXPECT_EQ(stats->GetGains(), (std::vector<int>{20, 12, 9}));
    // The click jumps to the end values, so the labels can be compared with the gains without
    // stepping through the counts.
    board->SetBoardValue(Match::BVT_BoardMouseDown, 0, 0.0f, {0, 0});
    EXPECT_EQ(Text("RT_Gold"), L"20");
    EXPECT_EQ(Text("RT_Wood"), L"12");
    EXPECT_EQ(Text("RT_Rock"), L"9");
}

}  // namespace
