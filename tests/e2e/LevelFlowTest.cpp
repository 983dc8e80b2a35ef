// A level's start and its camera in the real game: level 1 makes its entrance hidden, then
// the board fades in, the caption "Level 1" slides in over it and the music starts; a click
// skips the intro. Level 2's map is larger than the screen: the arrow keys scroll it up to
// its edge and the debug key F5 flies to the cell under the pointer with a zoom dip. Level 3
// opens the mode selector first; level 5 ends its intro in the glow-cursor tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/PartialRedraw.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/WideString.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "media/GameSound.h"
#include "platform/gpu/Gpu.h"
#include "ui/Text.h"

namespace levelflow {
namespace {

class LevelFlow : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::shared_ptr<Match::CMatchBoard> Board() {
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    return object ? object->GetBoard() : nullptr;
}

std::shared_ptr<Core::CControl> Caption(Match::CMatchBoard& board) {
    return std::dynamic_pointer_cast<Core::CControl>(board.GetEffectsNode()->GetChild("StartLevelText"));
}

// The layout point of a cell's centre under the board's current view.
glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, int x, int y) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * x, 76.0f * y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Steps until the predicate holds (at most `seconds`); false when it never did.
template <class Predicate>
bool RunUntil(E2E::GameSession& game, float seconds, Predicate done) {
    for (int i = 0; i < static_cast<int>(seconds / 0.016f); ++i) {
        if (done()) return true;
        if (!game.Step()) return false;
    }
    return done();
}

E2E::GameSession* StartLevel(int level) {
    auto* game = new E2E::GameSession(STONEROW_GAME_DIR);
    g_Setting().GetTestLevelName() = "level=" + std::to_string(level);
    if (!game->Start()) return nullptr;
    return game;
}

void LevelOneMakesItsEntrance() {
    std::unique_ptr<E2E::GameSession> game(StartLevel(1));
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Step());
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    // Hidden at first; from the second update the entrance holds the input.
    EXPECT_EQ(board->GetAlpha(), 0.0f);
    const E2E::Frame hidden = game->ReadFrame();
    ASSERT_TRUE(game->Step());
    EXPECT_EQ(board->GetState(), Match::GBS_LevelIntro);
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);

    // The caption comes 1.3 s in, once the board has faded in and its gems dropped.
    ASSERT_TRUE(RunUntil(*game, 3.0f, [&] { return Caption(*board) != nullptr; }));
    EXPECT_EQ(board->GetAlpha(), 1.0f);
    EXPECT_EQ(Caption(*board)->GetChildAs<Core::CText>("level_text")->GetText(), L"Level 1");
    EXPECT_EQ(g_GameSound().GetCurrentPlaylistTrack(), "");
    ASSERT_TRUE(game->Run(0.7f));
    // In place over the board, and the level's music plays.
    EXPECT_EQ(Caption(*board)->GetPosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(g_GameSound().GetCurrentPlaylistTrack().rfind("Track_", 0), 0u)
        << g_GameSound().GetCurrentPlaylistTrack();
    const E2E::Frame shown = game->ReadFrame();
    // The banner over the board's middle differs from the dark screen before.
    EXPECT_GT(shown.MeanDifference(hidden, 560, 360, 800, 200), 40.0);
    // Around the banner the board's gems are drawn.
    EXPECT_GT(shown.VividShare(CellOnScreen(*board, 1, 6).x, CellOnScreen(*board, 1, 6).y, 76 * 12, 76 * 2), 0.1);

    // A click on the board skips the rest of the intro; play begins half a second later.
    game->Click(CellOnScreen(*board, 2, 8));
    ASSERT_TRUE(game->Run(0.7f));
    EXPECT_EQ(Caption(*board), nullptr);
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
    game->Shutdown();
}

// The pictures of the visible nodes under `node`.
void CollectPictures(const Core::CNode& node, std::vector<Texture*>& pictures) {
    if (!node.IsVisible()) return;
    if (const Core::Geometry* geometry = node.GetGeometry())
        if (Core::TextureSlot* slot = geometry->texture(); slot && slot->texture) pictures.push_back(slot->texture);
    for (const auto& child : node.GetChildren()) CollectPictures(*child, pictures);
}

// The level's pictures are made in the pass of its build, before any frame draws them: its
// background (opened by the build) and the atlas its rune cells are drawn from (opened with
// the game's first screens). The frames that then show the board only draw.
void PicturesAreMadeWithTheBuild() {
    std::unique_ptr<E2E::GameSession> game(StartLevel(1));
    ASSERT_NE(game, nullptr);
    for (int pass = 0; pass < 20 && !Board(); ++pass) ASSERT_TRUE(game->StepWithoutDrawing(16));
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    std::vector<Texture*> pictures;
    CollectPictures(*board->GetBackNode(), pictures);
    ASSERT_FALSE(pictures.empty());
    for (const char* sheet : {"art/ui/items/items_atlas.png"}) {
        Core::TextureSlot* slot = Core::GetTextureByPath(sheet, false);
        ASSERT_NE(slot->texture, nullptr) << sheet;
        pictures.push_back(slot->texture);
    }
    for (Texture* t : pictures) EXPECT_FALSE(Gpu::IsDeferred(t->gpu)) << t->name;
    game->Shutdown();
}

// The build also makes what the board's first frames would otherwise make in one frame: the
// board's picture (a target larger than the window, where the window's frame is kept) and the
// alpha planes that the pointer's hit tests read over the board's interface. Entered from the
// village as a player does, the pointer left on "To the quarry", which lies over a rune slot:
// the frames that then switch to the board store no texture, read none back, and show the
// board drawn through that same picture. The level's sounds are decoded with the build too:
// the first cascade's plays decode nothing, and leaving the level frees them.
void FirstFramesOnlyDraw() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().User().GetIntroState() = 1;
    g_Setting().User().CurrentLevel = 1;
    ASSERT_TRUE(E2E::EnterVillage(game));
    Core::CGameSound& sound = g_GameSound();
    std::vector<std::string> decodedForTheLevel;
    for (const std::string& name : Match::LevelSounds())
        if (!sound.IsSoundCached(name)) decodedForTheLevel.push_back(name);
    ASSERT_FALSE(decodedForTheLevel.empty());
    E2E::VillageToQuarry(game);
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    for (const std::string& name : decodedForTheLevel)
        EXPECT_TRUE(sound.IsSoundCached(name) || sound.IsBeingDecoded(name)) << name << " is decoded with the build";
    const int decodes = sound.FrameThreadDecodes();
    ASSERT_TRUE(Core::IsPartialRedrawOn()) << "the harness keeps the window's frame";
    Texture* picture = board->GetPicture();
    ASSERT_NE(picture, nullptr) << "the board's picture is made with the build";

    // The rune slot under the pointer (by its bounds: a hit test would read its alpha).
    auto ui = Core::GetLayer("match3_ui");
    ASSERT_NE(ui, nullptr);
    auto runes = ui->GetControl("Runes");
    ASSERT_NE(runes, nullptr);
    auto slots = runes->GetChild("SlotsNode");
    ASSERT_NE(slots, nullptr);
    std::shared_ptr<Core::CNode> slot;
    for (const auto& s : slots->GetChildren()) {
        const Core::BoundsRect b = s->GetBounds();
        const glm::vec2 p(E2E::kToQuarryButton);
        if (p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY) slot = s;
    }
    ASSERT_NE(slot, nullptr) << "a rune slot lies under \"To the quarry\"";
    ASSERT_NE(slot->GetGeometry(), nullptr);
    Texture* sheet = slot->GetGeometry()->texture()->texture;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->gpu->alpha.size(), std::size_t(sheet->gpu->width) * std::size_t(sheet->gpu->height))
        << "the rune slots' alpha plane is made with the build";

    // The fade switches to the board 0.29 s in; the pointer settles over its layers then.
    Gpu::TakeTextureWork();
    double largestStore = 0.0;
    double readBack = 0.0;
    std::set<std::string> heard;
    for (int pass = 0; pass < 40; ++pass) {
        ASSERT_TRUE(game.Step(16));
        for (const std::string& name : decodedForTheLevel)
            if (sound.IsSoundPlaying(name)) heard.insert(name);
        const Gpu::TextureWork work = Gpu::TakeTextureWork();
        // The frames that show the board (the village's last frames store the pictures the
        // build made on workers).
        if (game.TopLayer() == "match3_ui") largestStore = std::max(largestStore, work.storedBytes);
        readBack += work.readBackMs;
    }
    EXPECT_EQ(game.TopLayer(), "match3_ui");
    // Small pictures may still be stored a few a frame; nothing of a window's size.
    EXPECT_LT(largestStore, 1024.0 * 1024.0) << "bytes stored in one frame showing the board";
    EXPECT_EQ(readBack, 0.0);
    EXPECT_EQ(board->GetPicture(), picture);
    // The board shows: its gems are drawn around the middle of the screen.
    ASSERT_TRUE(RunUntil(game, 3.0f, [&] { return board->GetAlpha() == 1.0f; }));
    EXPECT_GT(game.ReadFrame().VividShare(CellOnScreen(*board, 1, 6).x, CellOnScreen(*board, 1, 6).y, 76 * 12, 76 * 2),
              0.1);
    // The first cascade's sounds (the bomb, the rune rocks, the first match) played from what
    // the build decoded.
    EXPECT_FALSE(heard.empty()) << "the first cascade is heard";
    EXPECT_EQ(sound.FrameThreadDecodes(), decodes) << "sounds decoded in the frames of play";

    // "Menu" leaves the level: the sounds decoded for it go with it.
    game.Click(CellOnScreen(*board, 2, 8));
    ASSERT_TRUE(RunUntil(game, 6.0f, [&] { return board->GetState() == Match::GBS_Normal; }));
    const Core::BoundsRect menu = ui->GetControl("btn_menu")->GetBounds();
    game.Click({int((menu.minX + menu.maxX) / 2), int((menu.minY + menu.maxY) / 2)});
    ASSERT_TRUE(RunUntil(game, 3.0f, [&] { return Board() == nullptr; }));
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_TRUE(game.StepUntilSilent(decodedForTheLevel)) << "the level's sounds still play after 30 s";
    ASSERT_TRUE(game.Step());
    for (const std::string& name : decodedForTheLevel) EXPECT_FALSE(sound.IsSoundCached(name)) << name;
    game.Shutdown();
}

void LevelTwoScrollsAndFlies() {
    std::unique_ptr<E2E::GameSession> game(StartLevel(2));
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Step(16));
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetMapSize(), glm::ivec2(44, 24));
    // Let the intro run to its skippable part, then skip it.
    ASSERT_TRUE(RunUntil(*game, 3.0f, [&] { return Caption(*board) != nullptr; }));
    ASSERT_TRUE(game->Run(0.7f));
    game->Click({1700, 900});
    ASSERT_TRUE(RunUntil(*game, 2.0f, [&] { return board->GetState() == Match::GBS_Normal; }));

    // The right arrow pushes the view right until the map's right edge stops it, the layout
    // centre over the last column.
    const float start = board->GetOffset().x;
    game->PressKey(SDLK_RIGHT);
    ASSERT_TRUE(game->Run(0.5f));
    EXPECT_LT(board->GetOffset().x, start - 76.0f);
    for (int i = 0; i < 12; ++i) {
        game->PressKey(SDLK_RIGHT);
        ASSERT_TRUE(game->Run(0.3f));
    }
    ASSERT_TRUE(game->Run(4.0f));
    EXPECT_EQ(board->GetOffset().x, 960.0f - 44 * 76);

    // F5 (debug) flies to the cell under the pointer: the view zooms out half-way and back,
    // and the cell ends in the middle of the screen.
    const glm::ivec2 target{36, 10};  // a grass cell near the right edge
    game->MoveTo(CellOnScreen(*board, target.x, target.y));
    ASSERT_TRUE(game->Step());
    game->PressKey(SDLK_F5);
    ASSERT_TRUE(game->Run(0.75f));
    EXPECT_LT(board->GetScale().x, 0.85f);
    EXPECT_EQ(board->GetPause(), Match::BPT_Input);
    ASSERT_TRUE(game->Run(1.0f));
    EXPECT_EQ(board->GetScale().x, 1.0f);
    EXPECT_EQ(board->GetPause(), Match::BPT_None);
    EXPECT_EQ(CellOnScreen(*board, target.x, target.y), glm::ivec2(960, 540));
    game->Shutdown();
}

void LevelThreeOffersTheModeSelector() {
    std::unique_ptr<E2E::GameSession> game(StartLevel(3));
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Run(2.0f));
    EXPECT_EQ(game->TopLayer(), "ModeSelector");
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(Caption(*board), nullptr);
    auto count = Core::GetLayer("ModeSelector")->GetChildAs<Core::CText>("count");
    const int amount = std::stoi(Core::WideToUtf8(count->GetText()));
    EXPECT_GE(amount, 59);
    EXPECT_LE(amount, 68);
    // "Start" closes it and the intro begins.
    game->Click({960, 620});
    ASSERT_TRUE(game->Run(0.5f));
    EXPECT_EQ(game->TopLayer(), "match3_ui");
    EXPECT_NE(Caption(*board), nullptr);
    game->Shutdown();
}

void LevelFiveEndsInTheGlowCursorTutorial() {
    std::unique_ptr<E2E::GameSession> game(StartLevel(5));
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Run(2.0f));
    // A new profile has the mode selector on: start from it.
    ASSERT_EQ(game->TopLayer(), "ModeSelector");
    game->Click({960, 620});
    ASSERT_TRUE(game->Run(6.0f));
    EXPECT_EQ(game->TopLayer(), "GlowCursorTutorial");
    const auto board = Board();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetState(), Match::GBS_LevelIntro);
    EXPECT_EQ(Core::GetLayer("GlowCursorTutorial")->GetChild("cursor")->GetChildren().size(), 3u);
    game->Click({960, 540});
    ASSERT_TRUE(game->Run(0.3f));
    EXPECT_EQ(game->TopLayer(), "match3_ui");
    EXPECT_EQ(board->GetState(), Match::GBS_Normal);
    game->Shutdown();
}

TEST_F(LevelFlow, LevelOneMakesItsEntranceWithCaptionAndMusic) { E2E_RUN_ISOLATED(LevelOneMakesItsEntrance); }
TEST_F(LevelFlow, TheLevelsPicturesAreMadeWithItsBuild) { E2E_RUN_ISOLATED(PicturesAreMadeWithTheBuild); }
TEST_F(LevelFlow, TheBoardsFirstFramesStoreAndReadBackNothing) { E2E_RUN_ISOLATED(FirstFramesOnlyDraw); }
TEST_F(LevelFlow, ALargeMapScrollsToItsEdgeAndFlies) { E2E_RUN_ISOLATED(LevelTwoScrollsAndFlies); }
TEST_F(LevelFlow, LevelThreeOpensWithTheModeSelector) { E2E_RUN_ISOLATED(LevelThreeOffersTheModeSelector); }
TEST_F(LevelFlow, LevelFiveEndsInTheGlowCursorTutorial) { E2E_RUN_ISOLATED(LevelFiveEndsInTheGlowCursorTutorial); }

}  // namespace

}  // namespace levelflow
