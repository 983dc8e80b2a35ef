// The end of a level in the real game, reached as a player reaches it from the title's "Play"
// and the village: freeing level 1's rune stones (their rings broken as matches break them)
// opens the summary, which counts up until a click finishes it; its "Continue" returns to the
// village, from where level 2 starts with the profile at level 2 (kept over a restart); a
// forced loss (the debug key reports the timer run out) opens "Out of time", whose "Continue"
// plays on and whose "Restart" builds the level anew; the tips layer lights a hint and shows
// the first tip; and level 1's first start opens the story's first dialog over the board,
// once per profile.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "TempFolder.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/strategies/BoardStatisticStrategy.h"
#include "media/Emitter.h"
#include "media/TextDatabase.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "story/dialogs/DialogsViewer.h"
#include "story/dialogs/PhraseCursor.h"
#include "ui/Text.h"

namespace levelend {
namespace {

// Layout points (data/layers/menu.xml, match3.xml, dialogs.xml).
constexpr glm::ivec2 kContinueButton{960, 810};   // the summary's "Continue"
constexpr glm::ivec2 kSummaryPanel{960, 420};     // a click there skips the counting
constexpr glm::ivec2 kResurrectButton{820, 610};  // "Out of time": Continue
constexpr glm::ivec2 kRestartButton{1100, 610};   // "Out of time": Restart
constexpr glm::ivec2 kDialogSkipButton{420, 46};
constexpr glm::ivec2 kPopupPanel{660, 330};  // the popups' panel, 600 by 380
constexpr const char* kFirstStory = "StoryDialogue-1";

class LevelEnd : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::MatchLayerObject> MatchObject() {
    auto layer = Core::GetLayer("match3_layer");
    return layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
}

std::shared_ptr<Match::CMatchBoard> Board() {
    auto object = MatchObject();
    return object ? object->GetBoard() : nullptr;
}

std::shared_ptr<DialogsLayerObject> DialogsObject() {
    auto layer = Core::GetLayer("dialogs_layer");
    return layer ? layer->GetChildAs<DialogsLayerObject>("dialogs_object") : nullptr;
}

// The level's rune stones, in map order.
std::vector<Match::Cell*> RuneStones() {
    std::vector<Match::Cell*> stones;
    for (const auto& cell : Match::GetGameField().cells)
        if (cell->cellType == Match::CT_Rune) stones.push_back(cell.get());
    return stones;
}

// The ring around the stone breaks, tile by tile, as matches on the ring would break it.
void BreakRing(const Match::Cell& stone) {
    auto board = Board();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            Match::Cell* cell = board->GetCell(stone.boardPos.x + dx, stone.boardPos.y + dy);
            if (!cell || cell == &stone || cell->tileType < 10) continue;
            const int removed = cell->tileType;
            cell->tileType = Match::TT_Normal_2;
            board->SetBoardValue(Match::BVT_TileGet, Match::TT_Normal_2, static_cast<float>(removed), cell->boardPos);
        }
}

std::wstring PopupText(const std::string& name) {
    std::vector<std::shared_ptr<Core::CNode>> open{Core::GetLayer("LevelSatisticPopup")};
    while (!open.empty()) {
        auto node = open.back();
        open.pop_back();
        if (node->GetName() == name)
            if (auto text = std::dynamic_pointer_cast<Core::CText>(node)) return text->GetText();
        for (const auto& child : node->GetChildren()) open.push_back(child);
    }
    return L"<none>";
}

// A player with a profile opens level 1 from the title; the first dialog (and the first
// tip, which the match rule shows once a move lies near the board's corner) count as seen
// when the test asks.
void PlayLevelOne(E2E::GameSession& game, bool storySeen, bool tipSeen = false) {
    E2E::UsePlayerProfile(false, false);
    g_Setting().User().AutoAdvanceDialogues = false;  // clicks alone drive the dialog
    if (storySeen) g_Setting().SetTutorialShowed(kFirstStory);
    if (tipSeen) g_Setting().SetTutorialShowed("Tutorial_2");
    ASSERT_TRUE(game.ToMainMenu());
    E2E::PlayThroughTheVillage(game);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "match3_ui");
    ASSERT_NE(Board(), nullptr);
    ASSERT_EQ(Board()->GetMapSize(), glm::ivec2(14, 10));
}

void AWinContinuesToLevelTwo(const std::string& saveDir) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    // No script of the level, its summary or the way back raises an exception.
    E2E::ScriptExceptionLog scriptErrors;
    PlayLevelOne(game, true);
    ASSERT_TRUE(game.RunUntil([] { return Board()->GetState() == Match::GBS_Normal; }, 8.0f));
    const E2E::Frame playing = game.ReadFrame();

    // Level 1's two stones both show chronicle rune 5; the first freed leaves play going.
    const std::vector<Match::Cell*> stones = RuneStones();
    ASSERT_EQ(stones.size(), 2u);
    EXPECT_EQ(stones[0]->chipType, 5);
    EXPECT_EQ(stones[1]->chipType, 5);
    BreakRing(*stones[0]);
    EXPECT_EQ(stones[0]->cellType, Match::CT_Normal);
    ASSERT_TRUE(game.Run(2.5f));
    EXPECT_EQ(Board()->GetState(), Match::GBS_Normal);
    EXPECT_EQ(Board()->GetPause(), Match::BPT_None);
    // The last one locks the board at once; two seconds later the summary opens. Four items
    // found put two columns on the tray.
    g_Setting().User().Lists[IdList::LevelItems] = {10, 10, 10, 10};
    BreakRing(*stones[1]);
    EXPECT_EQ(Board()->GetPause(), Match::BPT_Input);
    ASSERT_TRUE(game.Run(1.5f));
    EXPECT_EQ(game.TopLayer(), "match3_ui");
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "LevelSatisticPopup"; }, 1.0f));
    auto board = Board();
    // It counts: "Continue" waits while the lines count up; a click finishes them.
    auto ok = Core::GetLayer("LevelSatisticPopup")->GetControl("LevelStatisticOkBtn");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->GetEnable());
    ASSERT_TRUE(game.Run(0.2f));
    const std::wstring finalMap = FormatWString(Core::GetTextById(L"UI.LevelSummaryMap"),
                                                Match::CBoardStatisticStrategy::GetExploredPercent(*board));
    EXPECT_NE(PopupText("statMap"), finalMap);
    game.Click(kSummaryPanel);
    ASSERT_TRUE(game.Run(0.2f));
    EXPECT_TRUE(ok->GetEnable());
    EXPECT_EQ(PopupText("statMap"), finalMap);
    EXPECT_EQ(PopupText("statTiles").find(L"Ground cleared: "), 0u);
    EXPECT_EQ(board->GetState(), Match::GBS_Win);
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);  // nothing moves under the popup
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 2);
    EXPECT_TRUE(g_Setting().User().GetLevelWin());
    ASSERT_TRUE(game.Run(1.2f));  // the tray has slid out
    const E2E::Frame popup = game.ReadFrame();
    EXPECT_GT(popup.MeanDifference(playing, kPopupPanel.x, kPopupPanel.y, 600, 380), 30.0) << "no popup drawn";
    // The tray lies below "Menu", which stays in sight.
    EXPECT_GT(popup.MeanDifference(playing, 30, 120, 200, 300), 30.0) << "no tray drawn";
    EXPECT_LT(popup.MeanDifference(playing, 40, 28, 180, 44), 8.0) << "the tray covers Menu";
    // The bonus goal's caption lies off the divider above it: along the divider's row (the
    // brightest at the panel's left) the caption's stretch shows the line alone.
    int divider = 0;
    for (int y = 600; y <= 700; ++y) {
        const glm::ivec3 p = popup.Pixel({700, y});
        const glm::ivec3 best = popup.Pixel({700, divider});
        if (divider == 0 || p.r + p.g + p.b > best.r + best.g + best.b) divider = y;
    }
    const glm::ivec3 line = popup.Pixel({700, divider});
    int off = 0;
    for (int x = 830; x <= 1010; x += 2) {
        const glm::ivec3 d = glm::abs(popup.Pixel({x, divider}) - line);
        off += d.r + d.g + d.b > 60;
    }
    EXPECT_EQ(off, 0) << "the caption crosses the divider at " << divider;
    // A second press of the key ends nothing more.
    game.PressKey(SDLK_F2);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 2);

    // "Continue" returns to the village (level 2's story dialog counts as seen, so it stays
    // closed); its "ToQuarryBtn" builds level 2.
    g_Setting().SetTutorialShowed("StoryDialogue-2");
    game.Click(kContinueButton);
    ASSERT_TRUE(game.RunUntil([] { return g_CurrentGroup == "village" && g_Transitions.empty(); }, 4.0f));
    EXPECT_FALSE(LayersController::HasLayer("LevelSatisticPopup"));
    EXPECT_EQ(Board(), nullptr);
    EXPECT_EQ(scriptErrors.Exceptions(), std::vector<std::string>{});
    E2E::VillageToQuarry(game);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "match3_ui");
    ASSERT_NE(Board(), nullptr);
    EXPECT_NE(Board(), board);
    EXPECT_EQ(Board()->GetMapSize(), glm::ivec2(44, 24));  // level 2
    // Play begins once the level's intro has ended.
    EXPECT_TRUE(game.RunUntil([] { return Board()->GetState() == Match::GBS_Normal; }, 8.0f));
    EXPECT_EQ(Board()->GetPause(), Match::BPT_None);
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 2);
    game.Shutdown();
}

void TheProfileStaysAtLevelTwo(const std::string& saveDir) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 2);
    E2E::PlayThroughTheVillage(game);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_NE(Board(), nullptr);
    EXPECT_EQ(Board()->GetMapSize(), glm::ivec2(44, 24));  // level 2
    game.Shutdown();
}

// The opacities of the board's hint glows (emitters on its hint node).
std::vector<float> HintOpacities() {
    std::vector<float> opacities;
    for (const auto& node : Board()->GetHintNode()->GetChildren())
        if (auto emitter = std::dynamic_pointer_cast<CEmitter>(node)) opacities.push_back(emitter->GetOpacity());
    return opacities;
}

void TellTutorials(const std::string& command, const std::string& text = "") {
    Core::GetLayer("tutorials_layer")->PostMessage(Message(command, text));
}

void ALossOffersContinueAndRestart() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    PlayLevelOne(game, true, true);

    // The tips layer: the rule's hint lights two cells until the next match; the first tip
    // shows below the board for a few seconds and is then seen.
    TellTutorials("SetXtut2A", "380");
    TellTutorials("SetYtut2A", "304");
    TellTutorials("SetXtut2B", "456");
    TellTutorials("SetYtut2B", "304");
    TellTutorials("TryShowHint");
    ASSERT_TRUE(game.Run(0.8f));
    std::vector<float> lit = HintOpacities();
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_GT(std::min(lit[0], lit[1]), 0.99f);
    TellTutorials("OnMatch");
    ASSERT_TRUE(game.Run(0.8f));
    lit = HintOpacities();
    EXPECT_LT(std::max(lit[0], lit[1]), 0.01f);
    auto tip = Core::GetLayer("tutorials_layer")->GetControl("tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->IsVisible());
    g_Setting().User().ShownIds.erase("Tutorial_2");
    TellTutorials("Tutorial_2");
    ASSERT_TRUE(game.Run(0.2f));
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_2"));
    ASSERT_TRUE(game.Run(6.0f));
    EXPECT_FALSE(tip->IsVisible());

    // Enough gold for "Continue" (200), the level's own payments long made.
    g_Setting().User().Resources[KX::RT_Gold] = 250;
    game.PressKey(SDLK_F3);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(game.TopLayer(), "OutOfTimePopup");
    EXPECT_EQ(Board()->GetState(), Match::GBS_Failed);
    EXPECT_FALSE(g_Setting().User().GetLevelWin());
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 1);
    auto resurrect = Core::GetLayer("OutOfTimePopup")->GetControl("btn_resurrect");
    ASSERT_NE(resurrect, nullptr);
    EXPECT_TRUE(resurrect->GetEnable());
    auto price = Core::GetLayer("OutOfTimePopup")->GetChildAs<Core::CText>("resurrect_price");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->GetText(), L"200 gold");

    // "Continue": the same board plays on, for 200 gold.
    const auto board = Board();
    game.Click(kResurrectButton);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(g_Setting().User().Resources[KX::RT_Gold], 50);
    EXPECT_FALSE(LayersController::HasLayer("OutOfTimePopup"));
    EXPECT_EQ(Board(), board);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
    EXPECT_FALSE(MatchObject()->IsLevelResultShown());

    // Lost again, with 50 gold "Continue" is refused: "Restart" builds level 1 anew.
    game.PressKey(SDLK_F3);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "OutOfTimePopup");
    EXPECT_FALSE(resurrect->GetEnable());
    game.Click(kResurrectButton);
    ASSERT_TRUE(game.Run(0.5f));
    ASSERT_EQ(game.TopLayer(), "OutOfTimePopup");
    EXPECT_EQ(g_Setting().User().Resources[KX::RT_Gold], 50);
    game.Click(kRestartButton);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_FALSE(LayersController::HasLayer("OutOfTimePopup"));
    ASSERT_NE(Board(), nullptr);
    EXPECT_NE(Board(), board);
    EXPECT_EQ(Board()->GetMapSize(), glm::ivec2(14, 10));
    // Play begins once the level's intro has ended.
    EXPECT_TRUE(game.RunUntil([] { return Board()->GetState() == Match::GBS_Normal; }, 8.0f));
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 1);

    // Clearing the ground wins nothing any more; freeing the rune stones does.
    for (const auto& cell : Match::GetGameField().cells)
        if (cell->tileType >= Match::TT_Ground && cell->tileType <= Match::TT_Sand) cell->tileType = Match::TT_Normal_2;
    ASSERT_TRUE(game.Run(2.0f));
    EXPECT_EQ(Board()->GetState(), Match::GBS_Normal);
    for (Match::Cell* stone : RuneStones()) BreakRing(*stone);
    ASSERT_TRUE(game.Run(2.5f));
    EXPECT_EQ(game.TopLayer(), "LevelSatisticPopup");
    EXPECT_EQ(g_Setting().User().GetCurrentLevel(), 2);
    game.Shutdown();
}

int PhraseIndex() {
    auto object = DialogsObject();
    return object && object->GetViewer() ? object->GetViewer()->GetCursor().Active().GetPhraseIndex() : -2;
}

void LevelOneOpensTheFirstStory(const std::string& saveDir, bool firstTime) {
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    ASSERT_TRUE(game.Start());
    if (firstTime) {
        PlayLevelOne(game, false);
    } else {
        ASSERT_TRUE(game.ToMainMenu());
        E2E::PlayThroughTheVillage(game);
        ASSERT_TRUE(game.Run(1.0f));
    }
    // The level's intro ends and the board settles, then the dialog comes over it.
    auto object = DialogsObject();
    ASSERT_NE(object, nullptr);
    if (firstTime) {
        ASSERT_TRUE(game.RunUntil([&] { return !object->GetCurrentDialog().empty(); }, 12.0f));
        ASSERT_TRUE(game.Run(3.0f));  // its first phrase comes in whole
    } else {
        ASSERT_TRUE(game.Run(10.0f));
    }
    if (!firstTime) {
        EXPECT_TRUE(object->GetCurrentDialog().empty());
        EXPECT_FALSE(LayersController::HasLayer("dialogs_layer"));
        EXPECT_EQ(game.TopLayer(), "match3_ui");
        EXPECT_TRUE(Core::GetLayer("match3_layer")->GetEnable());
        game.Shutdown();
        return;
    }
    ASSERT_EQ(Core::WideToUtf8(object->GetCurrentDialog()), kFirstStory);
    EXPECT_EQ(object->GetParentGroup(), "match3");
    EXPECT_EQ(game.TopLayer(), "dialogs_layer");
    EXPECT_FALSE(Core::GetLayer("match3_layer")->GetEnable());  // drawn, but takes nothing
    EXPECT_EQ(PhraseIndex(), 0);
    // The bomb unlocked as play began; its tip waits, hidden, while the dialog covers the
    // board, and shows once the dialog is gone.
    auto bombTip = Core::GetLayer("tutorials_layer")->GetControl("powerUpTip");
    ASSERT_NE(bombTip, nullptr);
    EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_9"));
    EXPECT_FALSE(bombTip->IsVisible());

    game.Click({960, 400});  // the next phrase
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(PhraseIndex(), 1);

    game.Click(kDialogSkipButton);
    ASSERT_TRUE(game.Run(2.0f));
    EXPECT_TRUE(object->GetCurrentDialog().empty());
    EXPECT_FALSE(LayersController::HasLayer("dialogs_layer"));
    EXPECT_EQ(game.TopLayer(), "match3_ui");
    EXPECT_TRUE(Core::GetLayer("match3_layer")->GetEnable());
    EXPECT_TRUE(g_Setting().IsTutorialShowed(kFirstStory));
    EXPECT_TRUE(bombTip->IsVisible());
    // The board takes clicks again: a gem is selected.
    ASSERT_NE(Board(), nullptr);
    game.Click({960, 540});
    EXPECT_NE(Board()->GetSelectedCell(), nullptr);
    game.Shutdown();  // saves the profile
}

// Runs the scenarios one after the other in child processes that share one save folder,
// named by the first copy of this program and handed down to the children.
void WithSharedSaveFolder(const char* variable, const std::function<void(const std::string&)>& run) {
    const char* inherited = std::getenv(variable);
    const std::string dir = inherited ? std::string(inherited) : TestPaths::MakeTempFolder(variable).string();
    if (!inherited) setenv(variable, dir.c_str(), 1);
    std::filesystem::create_directories(dir);
    run(dir);
    if (!inherited) {
        unsetenv(variable);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

TEST_F(LevelEnd, FreeingTheRuneStonesOpensTheSummaryAndContinueBuildsLevelTwoForGood) {
    WithSharedSaveFolder("STONEROW_E2E_WIN_SAVE", [](const std::string& dir) {
        E2E_RUN_ISOLATED([dir] { AWinContinuesToLevelTwo(dir); });
        E2E_RUN_ISOLATED([dir] { TheProfileStaysAtLevelTwo(dir); });
    });
}

TEST_F(LevelEnd, AForcedLossOffersToPlayOnOrToRestart) { E2E_RUN_ISOLATED(ALossOffersContinueAndRestart); }

TEST_F(LevelEnd, LevelOneOpensTheFirstStoryOnceAndReturnsToTheBoard) {
    WithSharedSaveFolder("STONEROW_E2E_STORY_SAVE", [](const std::string& dir) {
        E2E_RUN_ISOLATED([dir] { LevelOneOpensTheFirstStory(dir, true); });
        E2E_RUN_ISOLATED([dir] { LevelOneOpensTheFirstStory(dir, false); });
    });
}

}  // namespace

}  // namespace levelend
