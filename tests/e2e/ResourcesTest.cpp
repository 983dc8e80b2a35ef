// The counters, the sequence row and the ribbons in the running game on level 1: the counters
// show the profile (and 100 more of each from the debug key G), the player's matches step the
// row, the row completed with the debug key N pops a pack with its "+N" and flies a ribbon to
// the counter, and R flies a ribbon of each kind from the pointer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/ResourcesPanel.h"
#include "match3/panels/SequencesPanel.h"
#include "match3/strategies/RibbonMesh.h"
#include "ui/Text.h"

#include <stb/stb_image_write.h>

namespace resources {
namespace {

class Resources : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The board values and the gem types of every player match.
class Recorder : public Match::IBoardStrategy {
public:
    void OnMatch(Match::CMatchBoard&, int kind, glm::ivec2, const Match::CellList& cells) override {
        if (kind != 2 || cells.empty()) return;
        std::set<int> types;
        for (const Match::Cell* cell : cells) types.insert(cell->chipType);
        matches.push_back(types);
    }
    void OnBoardValue(Match::CMatchBoard&, int type, int, float, const glm::ivec2&) override { types.push_back(type); }
    std::vector<std::set<int>> matches;
    std::vector<int> types;
};

glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, glm::ivec2 cell) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * cell.x, 76.0f * cell.y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

std::wstring Counter(CResourcesPanel& panel, const char* name) {
    auto text = panel.GetChildAs<Core::CText>(name);
    return text ? text->GetText() : L"<none>";
}

void SaveShot(const E2E::Frame& frame, const char* name) {
    if (const char* shots = std::getenv("STONEROW_SHOTS")) {
        const std::string path = std::string(shots) + "/" + name;
        stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    }
}

void CountersRowAndRibbonsOnLevelOne() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("Tutorial_5");  // no rune stone bubble over the gems
    g_Setting().User().Resources = {120, 45, 7};
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(E2E::EnterVillage(game));
    Core::SeedRand(2024);
    E2E::VillageToQuarry(game);
    ASSERT_TRUE(game.Run(1.0f));
    auto ui = Core::GetLayer("match3_ui");
    auto panel = ui->GetChildAs<CResourcesPanel>("Resources");
    ASSERT_NE(panel, nullptr);
    auto sequences = panel->GetChildAs<CSequencesPanel>("Sequences");
    ASSERT_NE(sequences, nullptr);
    auto object = Core::GetLayer("match3_layer")->GetChildAs<Match::MatchLayerObject>("match3_object");
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return object->GetBoard() && object->GetBoard()->GetState() == Match::GBS_Normal; },
                              10.0f));
    auto board = object->GetBoard();
    auto recorder = std::make_shared<Recorder>();
    board->AddStrategy(recorder);

    // The counters show the profile (the level's preset lines have paid a little on top of
    // what it held); the row stands in place.
    const std::vector<int32_t> held = g_Setting().User().Resources;
    ASSERT_EQ(held.size(), 3u);
    EXPECT_GE(held[0], 120);
    EXPECT_GE(held[1], 45);
    EXPECT_GE(held[2], 7);
    EXPECT_EQ(Counter(*panel, "RT_Gold"), std::to_wstring(held[0]));
    EXPECT_EQ(Counter(*panel, "RT_Wood"), std::to_wstring(held[1]));
    EXPECT_EQ(Counter(*panel, "RT_Rock"), std::to_wstring(held[2]));
    ASSERT_EQ(sequences->GetSequence().size(), 5u);
    for (const auto& slot : sequences->GetSlots()) EXPECT_EQ(slot->GetPosition().y, 0.0f);
    // The database's kinds name their icons: each shows its picture.
    for (int type : {KX::RT_Gold, KX::RT_Wood, KX::RT_Rock}) {
        auto icon = CreateResourceIcon(type);
        const Core::BoundsRect bounds = icon->GetBounds();
        EXPECT_GT(bounds.maxX - bounds.minX, 40.0f) << type;
    }
    game.PressKey(SDLK_g);
    ASSERT_TRUE(game.Run(0.05f));
    EXPECT_EQ(Counter(*panel, "RT_Gold"), std::to_wstring(held[0] + 100));
    EXPECT_EQ(g_Setting().User().Resources, (std::vector<int32_t>{held[0] + 100, held[1] + 100, held[2] + 100}));

    // Player moves: each match of the row's next gem lights its slot, any other breaks nothing
    // before the first step. Play until a slot is lit.
    bool lit = false;
    for (int move = 0; move < 12 && !lit; ++move) {
        Match::CellList moves;
        const Match::CellWindow& v = board->GetViewWindow();
        board->GetMatchStrategy()->FindPossibleMoves(*board, moves, v.x0 + 1, v.y0 + 1, v.x1 - 1, v.y1 - 1);
        ASSERT_GE(moves.size(), 2u);
        const glm::ivec2 a = moves.front()->boardPos;
        const glm::ivec2 b = (*std::next(moves.begin()))->boardPos;
        const int next = sequences->GetSequence()[0];
        recorder->matches.clear();
        game.Click(CellOnScreen(*board, a));
        game.Click(CellOnScreen(*board, b));
        ASSERT_TRUE(game.Run(2.5f));
        ASSERT_FALSE(recorder->matches.empty()) << "the move matched nothing";
        const bool step = recorder->matches.front().contains(next);
        EXPECT_EQ(sequences->GetProgress(), step ? 1 : 0) << "move " << move;
        lit = step;
    }
    ASSERT_TRUE(lit) << "no move matched the row's first gem";
    EXPECT_EQ(sequences->GetSlots()[0]->GetChild("BackGlow")->GetOpacity(), 1.0f);

    // N steps the rest of the row: the completion pops the pack with its "+N" and a ribbon.
    const E2E::Frame before = game.ReadFrame();
    for (int i = 0; i < 4; ++i) game.PressKey(SDLK_n);
    ASSERT_TRUE(game.Run(0.05f));
    EXPECT_EQ(sequences->GetCompletedCount(), 1);
    EXPECT_EQ(std::count(recorder->types.begin(), recorder->types.end(), int(Match::BVT_SequenceComplete)), 1);
    ASSERT_TRUE(game.Run(0.95f));
    auto top = ui->GetChild("TopEffectsNode");
    ASSERT_EQ(top->GetChildren().size(), 1u);
    auto pack = top->GetChildren().front();
    EXPECT_EQ(pack->GetName().rfind("RP_", 0), 0u) << pack->GetName();
    auto label = pack->GetChild("ResourceVeinPopup");
    ASSERT_NE(label, nullptr);
    const std::wstring count = std::dynamic_pointer_cast<Core::CText>(label->GetChild("count"))->GetText();
    EXPECT_EQ(count.substr(0, 1), L"+");
    ASSERT_TRUE(game.Run(0.75f));  // 1.75 s: the ribbon left above the pack at 1.6 s
    EXPECT_EQ(panel->GetRibbons().size(), 1u);
    const E2E::Frame reward = game.ReadFrame();
    SaveShot(reward, "resources_reward.png");
    // The pack, its label and the ribbon change the top of the screen.
    EXPECT_GT(reward.MeanDifference(before, 560, 0, 1200, 300), 2.0);
    ASSERT_TRUE(game.Run(0.4f));
    EXPECT_NE(std::find(recorder->types.begin(), recorder->types.end(), int(Match::BVT_AddResource)),
              recorder->types.end());

    // R: a ribbon of each kind from the pointer (gold, wood, rock and the jump meter at least).
    ASSERT_TRUE(game.Run(1.0f));
    panel->ClearRibbons();
    game.MoveTo({960, 600});
    game.PressKey(SDLK_r);
    ASSERT_TRUE(game.Run(0.05f));
    std::set<int> reds;
    for (const auto& ribbon : panel->GetRibbons()) reds.insert(ribbon->color[0]);
    for (int red : {255, 146, 145, 128}) EXPECT_TRUE(reds.contains(red)) << red;
    ASSERT_TRUE(game.Run(0.5f));
    SaveShot(game.ReadFrame(), "resources_ribbons.png");
    ASSERT_TRUE(game.Run(0.6f));
    EXPECT_TRUE(panel->GetRibbons().empty());
}

TEST_F(Resources, CountersTheSequenceRowAndRibbonsShowOnLevelOne) { E2E_RUN_ISOLATED(CountersRowAndRibbonsOnLevelOne); }

}  // namespace

}  // namespace resources
