// The village in the real game: a new player's "Play" lands there after the intro cut scene
// (Escape ends it), the intro dialog plays with the buttons hidden, the villagers walk among
// the houses; "ToQuarryBtn" starts level 1 and
// the scene's wide pictures are freed while the village is hidden; after a won level
// "Continue" returns to the village, whose inventory now holds the level's items.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/TextureRegistry.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "script/ScriptTestSupport.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "village/characters/Pers.h"
#include "village/characters/PersGridField.h"
#include "village/panels/VillageInventoryPanel.h"
#include "village/scene/VillageScene.h"

namespace village {
namespace {

constexpr glm::ivec2 kContinueButton{960, 810};  // the summary's "Continue"

class Village : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

bool ButtonShown(const char* name) {
    auto layer = Core::GetLayer("village_ui");
    auto button = layer ? layer->GetChildAs<Core::CControl>(name) : nullptr;
    return button && button->IsVisible();
}

std::shared_ptr<Match::CMatchBoard> Board() {
    auto layer = Core::GetLayer("match3_layer");
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>("match3_object") : nullptr;
    return object ? object->GetBoard() : nullptr;
}

bool InVillage() { return g_CurrentGroup == "village" && g_Transitions.empty(); }

void ANewPlayerArrivesInTheVillage() {
    const scripttest::LogCapture log;
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().User().AutoAdvanceDialogues = false;
    ASSERT_EQ(g_Setting().User().GetIntroState(), 0);
    const E2E::Frame title = game.ReadFrame();
    game.Click(E2E::kTitlePlayButton);
    // The intro cut scene comes first; Escape ends it.
    const auto dialogs = E2E::ReachTheIntroDialog(game);
    ASSERT_NE(dialogs, nullptr) << "the intro cut scene did not lead to the intro dialog";
    EXPECT_EQ(g_Setting().User().GetIntroState(), 1);
    EXPECT_FALSE(ButtonShown("ToQuarryBtn"));
    EXPECT_FALSE(ButtonShown("InventoryBtn"));

    // The scene stands with its three villagers.
    UpgradeLayerObject* village = CurrentVillageLayer();
    ASSERT_NE(village, nullptr);
    ASSERT_TRUE(village->GetScene().loaded);
    ASSERT_NE(village->GetScene().field, nullptr);
    EXPECT_EQ(village->GetScene().field->GetCharacters().size(), 3u);
    // Each villager shows a frame of its walk from the start, placed with a long first step.
    EXPECT_FALSE(log.Contains("framed anim no part"));

    // "Skip" stands where the village's buttons do not: a click too many after a dialog's end
    // leaves the player in the village.
    auto skip = Core::GetLayer("dialogs_layer")->GetChildAs<Core::CControl>("SkipBtn");
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(game.Step());
    const Core::BoundsRect skipRect = skip->GetBounds();
    ASSERT_LT(skipRect.minX, skipRect.maxX);
    EXPECT_TRUE(skipRect.minX <= E2E::kDialogSkipButton.x && E2E::kDialogSkipButton.x <= skipRect.maxX &&
                skipRect.minY <= E2E::kDialogSkipButton.y && E2E::kDialogSkipButton.y <= skipRect.maxY)
        << "the tests click Skip where it does not stand";
    EXPECT_GE(skipRect.minX, 0.0f);
    EXPECT_GE(skipRect.minY, 0.0f);
    EXPECT_LE(skipRect.maxX, 1920.0f);
    EXPECT_LE(skipRect.maxY, 1080.0f);

    // Skipped phrase by phrase, the dialog ends and the buttons show.
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (dialogs->GetCurrentDialog().empty()) return true;
            game.Click(E2E::kDialogSkipButton);
            return false;
        },
        30.0f, 500));
    ASSERT_TRUE(game.RunUntil(InVillage, 5.0f));
    EXPECT_TRUE(ButtonShown("ToQuarryBtn"));
    EXPECT_TRUE(ButtonShown("InventoryBtn"));
    const E2E::Frame scene = game.ReadFrame();
    EXPECT_GT(scene.MeanDifference(title, 300, 300, 1300, 600), 30.0) << "the village is not drawn";
    for (const char* name : {"ToQuarryBtn", "InventoryBtn", "TributeBtn"}) {
        const Core::BoundsRect r = Core::GetLayer("village_ui")->GetChildAs<Core::CControl>(name)->GetBounds();
        EXPECT_TRUE(r.maxX < skipRect.minX || skipRect.maxX < r.minX || r.maxY < skipRect.minY ||
                    skipRect.maxY < r.minY)
            << name << " lies under the dialog's Skip";
    }
    game.Click(E2E::kDialogSkipButton);
    ASSERT_TRUE(game.Run(2.0f));
    ASSERT_TRUE(InVillage() && Board() == nullptr)
        << "a click at Skip's place after the dialog led to " << g_CurrentGroup;

    // The villagers walk.
    std::vector<glm::vec2> before;
    for (const auto& pers : village->GetScene().field->GetCharacters()) before.push_back(pers->GetPosition());
    ASSERT_TRUE(game.Run(4.0f));
    int moved = 0;
    const auto& after = village->GetScene().field->GetCharacters();
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) moved += after[i]->GetPosition() != before[i];
    EXPECT_GE(moved, 1);

    // "ToQuarryBtn" starts level 1; while the village is hidden its wide pictures are freed.
    Core::Geometry* background = get_scene_node("Background")->GetGeometry();
    ASSERT_NE(background->texture(), nullptr);
    E2E::VillageToQuarry(game);
    ASSERT_TRUE(game.Step());
    const int shown = Core::GetTextureCount();
    ASSERT_TRUE(game.RunUntil([] { return g_CurrentGroup == "match3" && g_Transitions.empty(); }, 3.0f));
    EXPECT_LT(Core::GetTextureCount(), shown);
    EXPECT_EQ(background->texture(), nullptr);
    ASSERT_NE(Board(), nullptr);
    EXPECT_EQ(Board()->GetMapSize(), glm::ivec2(14, 10));
    game.Shutdown();
}

void AWonLevelReturnsToTheVillageWithItsItems() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    g_Setting().SetTutorialShowed("StoryDialogue-2");
    E2E::PlayThroughTheVillage(game);
    ASSERT_TRUE(game.RunUntil([] { return Board() != nullptr; }, 3.0f));
    ASSERT_TRUE(game.RunUntil([] { return Board()->GetState() == Match::GBS_Normal; }, 8.0f));
    // Items and runes picked up on the board wait in the profile's pending lists.
    UserSetting& user = g_Setting().User();
    user.Lists[IdList::LevelItems] = {15, 15, 20, 64};
    user.Lists[IdList::LevelRunes] = {1, 1};
    const int runes = user.ChronicleRunes;
    game.PressKey(SDLK_F2);
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "LevelSatisticPopup"; }, 3.0f));
    game.Click(kContinueButton);  // the first click finishes the summary's counting
    ASSERT_TRUE(game.Run(0.2f));
    game.Click(kContinueButton);
    ASSERT_TRUE(game.RunUntil(InVillage, 4.0f));
    EXPECT_EQ(Board(), nullptr);
    EXPECT_TRUE(ButtonShown("ToQuarryBtn"));
    const std::vector<int16_t>& held = user.Lists[IdList::HeldItems];
    EXPECT_EQ(std::count(held.begin(), held.end(), 15), 2);
    EXPECT_EQ(std::count(held.begin(), held.end(), 20), 1);
    EXPECT_EQ(std::count(held.begin(), held.end(), 64), 0);
    EXPECT_TRUE(user.Lists[IdList::LevelItems].empty());
    EXPECT_EQ(user.ChronicleRunes, runes + 2);
    // The inventory opens on them and a press beside it closes it.
    auto inventory = Core::GetLayer("village_inventory")->GetChildAs<CVillageInventoryPanel>("Inventory");
    ASSERT_NE(inventory, nullptr);
    game.Click({94, 986});  // the bag
    ASSERT_TRUE(
        game.RunUntil([] { return g_CurrentGroup == "village_dialogs_inventory" && g_Transitions.empty(); }, 3.0f));
    int shown = 0;
    for (const auto& cell : inventory->GetCellRows()[0])
        shown += cell->GetOpacity() == 1.0f && !cell->GetChildren().empty();
    EXPECT_GE(shown, 2);
    game.Click({100, 100});
    ASSERT_TRUE(game.RunUntil(InVillage, 3.0f));
    game.Shutdown();
}

TEST_F(Village, ANewPlayerArrivesInTheVillageAndGoesToTheQuarry) { E2E_RUN_ISOLATED(ANewPlayerArrivesInTheVillage); }

TEST_F(Village, AWonLevelReturnsToTheVillageWithItsItems) {
    E2E_RUN_ISOLATED(AWonLevelReturnsToTheVillageWithItsItems);
}

}  // namespace

}  // namespace village
