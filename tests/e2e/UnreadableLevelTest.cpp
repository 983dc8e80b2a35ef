// A level whose map is damaged: the player, coming from the village, is told that the level
// could not be read and goes back to the village; the log names the map and the cause. The
// game runs from a folder of links to the staged game in which level 1's map is damaged: a
// layer of broken compressed data, the file cut in half, an empty file, or a map that claims
// far more cells than any map may hold. Started by its number, each is refused alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <stdlib.h>

#include "TempFolder.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "ui/Text.h"

namespace {

namespace fs = std::filesystem;

class UnreadableLevel : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Links to every entry of `from` in `to`, except `except`.
void LinkEntries(const fs::path& from, const fs::path& to, const std::string& except) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().filename() != except) fs::create_symlink(entry.path(), to / entry.path().filename());
}

// The staged game with level 1's map text changed by `damage`.
std::string GameWithDamagedLevelOne(const std::function<void(std::string&)>& damage) {
    const fs::path game = fs::absolute(STONEROW_GAME_DIR);
    const std::string pattern = TestPaths::MakeTempFolder("e2e_damaged").string();
    const fs::path root = pattern;
    LinkEntries(game, root, "data");
    LinkEntries(game / "data", root / "data", "levels");
    LinkEntries(game / "data" / "levels", root / "data" / "levels", "level_1.tmx");
    std::ifstream in(game / "data" / "levels" / "level_1.tmx", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string map = text.str();
    damage(map);
    std::ofstream(root / "data" / "levels" / "level_1.tmx", std::ios::binary) << map;
    return root.string();
}

// The first zlib layer's data replaced by bytes that are no zlib stream.
void BreakZlibLayer(std::string& map) {
    const std::string tag = "compression=\"zlib\">";
    const size_t start = map.find(tag);
    ASSERT_NE(start, std::string::npos);
    const size_t begin = start + tag.size();
    map.replace(begin, map.find('<', begin) - begin, "AAAAAAAAAAAA");
}

// The map's first `attribute` (the map element's own) given `value`.
void SetFirstAttribute(std::string& map, const std::string& attribute, const std::string& value) {
    const std::string key = " " + attribute + "=\"";
    const size_t start = map.find(key);
    ASSERT_NE(start, std::string::npos) << attribute;
    const size_t begin = start + key.size();
    map.replace(begin, map.find('"', begin) - begin, value);
}

std::wstring LabelText(const char* name) {
    auto layer = Core::GetLayer("ErrorMessage");
    auto label = layer ? layer->GetChildAs<Core::CText>(name) : nullptr;
    return label ? label->GetText() : L"<none>";
}

void ADamagedMapSendsThePlayerBack(const std::string& root) {
    E2E::GameSession game(root);
    // The damaged map's fault lines name it.
    game.ExpectFault("data/levels/level_1.tmx");
    game.ExpectFault("Incorrect zlib compressed data!");
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    g_Setting().SetTutorialShowed("StoryDialogue-1");
    ASSERT_TRUE(game.ToMainMenu());
    ASSERT_TRUE(E2E::EnterVillage(game));
    const E2E::Frame village = game.ReadFrame();

    testing::internal::CaptureStdout();
    E2E::VillageToQuarry(game);
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ErrorMessage"; }, 3.0f));
    const std::string log = testing::internal::GetCapturedStdout();
    // The log names the map and the layer whose data could not be read.
    EXPECT_NE(log.find("Match board: the level data/levels/level_1.tmx could not be read: TMXLoader: layer "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("in data/levels/level_1.tmx cannot be decompressed"), std::string::npos) << log;
    // No board was built; the player reads why over the empty screen.
    EXPECT_EQ(E2E::LevelBoard(), nullptr);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(LabelText("captionLabel"), L"This level could not be read");
    EXPECT_EQ(LabelText("text"), L"Its map file is missing or damaged. You go back where you came from.");
    const E2E::Frame told = game.ReadFrame();
    EXPECT_GT(told.MeanDifference(village, 660, 330, 600, 360), 20.0) << "no message on screen";

    // "OK" takes the player back to the village, whose screen is drawn again.
    game.Click({960, 610});
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("village"); }, 3.0f));
    EXPECT_NE(game.TopLayer(), "ErrorMessage");
    ASSERT_TRUE(game.Run(0.5f));
    const E2E::Frame back = game.ReadFrame();
    EXPECT_LT(back.MeanDifference(village, 660, 330, 600, 360), 10.0) << "the village is not back";
    game.Shutdown();
}

TEST_F(UnreadableLevel, ADamagedMapSendsThePlayerBackToTheVillage) {
    const std::string root = GameWithDamagedLevelOne(BreakZlibLayer);
    E2E_RUN_ISOLATED([root] { ADamagedMapSendsThePlayerBack(root); });
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// A way of damaging level 1's map, and the text of the fault line that names its cause.
struct MapDamage {
    const char* name;
    void (*damage)(std::string& map);
    const char* cause;
};

// Names the case in test listings (its bytes would name addresses).
void PrintTo(const MapDamage& damage, std::ostream* out) { *out << damage.name; }

const MapDamage kMapDamages[] = {
    {"BrokenZlib", BreakZlibLayer, "Incorrect zlib compressed data!"},
    // Cut where a tag begins, so that the parser's complaint is always the file's end.
    {"CutInHalf", [](std::string& map) { map.resize(map.rfind('<', map.size() / 2)); }, "unexpected end of data"},
    {"Empty", [](std::string& map) { map.clear(); }, "could not be read: the map holds no tiles"},
    {"HundredThousandSquare",
     [](std::string& map) {
         SetFirstAttribute(map, "width", "100000");
         SetFirstAttribute(map, "height", "100000");
     },
     "of 100000x100000 tiles in"},
};

class UnreadableLevelByNumber : public ::testing::TestWithParam<MapDamage> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The damaged map started by its number ("level=1"): the same message over the board's
// screen, no script runs against the board that was not built, and "OK" leads to the title.
void ADamagedMapStartedByNumberIsRefusedAlike(const std::string& root, const std::string& cause) {
    E2E::GameSession game(root);
    // The damaged map's fault lines name it and the cause.
    game.ExpectFault("data/levels/level_1.tmx");
    game.ExpectFault(cause);
    E2E::ScriptExceptionLog exceptions;
    g_Setting().GetTestLevelName() = "level=1";
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunUntil([&] { return game.TopLayer() == "ErrorMessage" && g_Transitions.empty(); }, 3.0f))
        << "no message; top layer " << game.TopLayer();
    EXPECT_EQ(E2E::LevelBoard(), nullptr);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_EQ(LabelText("captionLabel"), L"This level could not be read");
    EXPECT_EQ(LabelText("text"), L"Its map file is missing or damaged. You go back where you came from.");
    const E2E::Frame told = game.ReadFrame();
    EXPECT_TRUE(exceptions.Exceptions().empty())
        << exceptions.Exceptions().size() << " script exceptions, first: " << exceptions.Exceptions().front();
    game.Click({960, 610});
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("main_menu_group"); }, 3.0f));
    ASSERT_TRUE(game.Run(0.5f));
    const E2E::Frame back = game.ReadFrame();
    EXPECT_GT(told.MeanDifference(back, 660, 330, 600, 360), 20.0) << "the message was not on screen";
    game.Shutdown();
}

TEST_P(UnreadableLevelByNumber, IsRefusedAsFromTheVillage) {
    const MapDamage& damage = GetParam();
    const std::string root = GameWithDamagedLevelOne(damage.damage);
    const std::string cause = damage.cause;
    const auto scenario = [root, cause] { ADamagedMapStartedByNumberIsRefusedAlike(root, cause); };
    E2E_RUN_ISOLATED(scenario);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

INSTANTIATE_TEST_SUITE_P(Damages, UnreadableLevelByNumber, ::testing::ValuesIn(kMapDamages),
                         [](const ::testing::TestParamInfo<MapDamage>& info) { return std::string(info.param.name); });

}  // namespace
