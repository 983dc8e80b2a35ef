// The level build: a Tiled map becomes the board's cells through the layer script's
// "init_cell" (what it is called with, in which order, and what the map holds afterwards),
// what follows the walk (timer, start point, strategies, BVT_BoardReady, the error popup),
// the random tile variants, and the match layer object's "init_map" / "uninit_map".

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <scriptarray.h>

#include "BoardTestSupport.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Random.h"
#include "match3/MatchFactories.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/MatchScriptInterface.h"
#include "media/TiledMap.h"
#include "media/TiledTestSupport.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "ui/ButtonTestSupport.h"
#include "ui/Text.h"

namespace {

using boardtest::BoardFixture;
using boardtest::Log;
using namespace tiledtest;

// The flip flags sit in the top three bits of a 32-bit cell id, so `4 | H` is tile id 4 drawn
// mirrored. By the results expected below, H negates sx, V negates sy, and D brings in a quarter
// turn.
constexpr std::uint32_t H = 0x80000000u, V = 0x40000000u, D = 0x20000000u;

// Records every call: "x,y gem rotation sx sy layer tile-chip geometry".
const char* kRecordingScript = R"(
array<string> calls;
void init_cell(Cell@ cell, Geometry@ g, TiledProperties@ layer, TiledProperties@ tile, int gem,
               float rotation, float sx, float sy)
{
    string chip = tile.haveProperty("chip_type") ? tile.getPropertyValue("chip_type") : "-";
    calls.insertLast(cell.boardPos.x + "," + cell.boardPos.y + " " + gem + " " + rotation + " " + sx + " " + sy +
                     " " + layer.getPropertyValue("LayerName") + " " + chip + " " + (g is null ? "nogeom" : "geom"));
    cell.chipType = gem > 0 ? gem : 4;
}
)";

// A rule whose new gem records the chip of the cell to the left when it is asked.
class LeftWatchingRule : public boardtest::RuleDouble {
public:
    // Called while the level is still being built, so GetCell sees only what earlier tiles have
    // left. In the first column x - 1 is -1, GetCell returns null and -1 is recorded. The fixed
    // gem 2 is easy to spot in the script's recorded calls.
    int NewGemAt(Match::CMatchBoard& board, int x, int y) override {
        const Match::Cell* left = board.GetCell(x - 1, y);
        seenLeft.push_back(left ? left->chipType : -1);
        return 2;
    }
    std::vector<int> seenLeft;
};

// Writes its Init into the same log as the calls the base class records, so one vector shows their
// order across several strategies. If a test sets `error`, Init also adds it to the board's design
// error text, which the build looks at after the strategies have run.
class InitRecorder : public boardtest::RecordingStrategy {
public:
    using RecordingStrategy::RecordingStrategy;
    void Init(Match::CMatchBoard& board, const std::shared_ptr<TiledMap>&) override {
        log.push_back(name + " init");
        if (!error.empty()) board.levelDesignErrorText += error;
    }
    // Empty by default, in which case Init reports nothing.
    std::wstring error;
};

// The tileset of these maps: 32-pixel tiles; tile 0 asks for a random gem, tile 1 has a
// "chip_type" that only looks like it, tile 2 a set gem, tile 3 no properties at all.
std::string LevelTileset() {
    // Tile ids count from 0 inside the tileset while layer data uses ids that start at 1, so a
    // layer value is the tile id plus one: 1 is the random chip, 3 is the set gem "3", and 4 is
    // the tile without properties.
    auto tile = [](int id, const std::string& value) {
        return "  <tile id=\"" + std::to_string(id) + "\">\n" + Properties({{"chip_type", value}}) + "  </tile>\n";
    };
    return Tileset(1, "tiles.png", tile(0, "random_chip") + tile(1, "Random_chip") + tile(2, "3"));
}

class LevelBuildTest : public BoardFixture {
protected:
    // The base set-up comes first because dir_ is used right after it. The registrar has to be in
    // place before RegisterScriptInterface runs, or the match types would be absent when a layer
    // script is compiled.
    void SetUp() override {
        BoardFixture::SetUp();
        oldDir_ = std::filesystem::current_path();
        std::filesystem::create_directories(dir_ / "data" / "scripts");
        // Scripts are found by paths relative to the working directory, which belongs to the whole
        // process. That is why the old one is kept and put back in TearDown.
        std::filesystem::current_path(dir_);
        Core::SetGameScriptRegistrar(&Match::RegisterMatchScriptInterface);
        // The whole interface, the board's area included, registers without a refusal.
        ASSERT_TRUE(Core::RegisterScriptInterface());
        // The tileset image of these maps, held in memory for the whole run.
        Core::TextureSlot* image = Core::GetTextureByPath("tiles.png", false);
        // The slot outlives a single test, so the texture is made only when the slot has none yet.
        if (!image->texture) image->texture = uitest::MakeCpuTexture(256, 256);
    }
    // The order matters: the board goes first, then the layers, then the engine. The working
    // directory is restored before the base class tears down, so the process no longer stands in
    // the test's directory.
    void TearDown() override {
        board.reset();
        Reset();  // layers go before the engine their functions belong to
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // Loads "match3_layer" with the given script and, optionally, child objects in its XML. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void LoadMatchLayer(const std::string& script, const std::string& objects = "") {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadLayers reads the layer that names the script.
        std::ofstream(dir_ / "data" / "scripts" / "match3.script") << script;
        ASSERT_TRUE(Core::LoadLayers(Write("match3.xml", R"(<Layers><Layer name="match3_layer" group="match3"
            script="match3.script"><Objects>)" + objects + "</Objects></Layer></Layers>")));
    }
    // Each call overwrites the same level.tmx. The loader's output is captured and dropped.
    // Captures of stdout cannot be nested, but `Build(MakeMap(...))` is fine because the argument
    // is complete before Build starts its own capture.
    std::shared_ptr<TiledMap> MakeMap(const std::string& text) {
        const std::string path = WriteMap("level.tmx", text);
        testing::internal::CaptureStdout();
        auto map = std::make_shared<TiledMap>(path);
        testing::internal::GetCapturedStdout();
        return map;
    }
    // Builds and returns what the build printed.
    std::string Build(const std::shared_ptr<TiledMap>& map) {
        testing::internal::CaptureStdout();
        board->BuildLevel(map);
        return testing::internal::GetCapturedStdout();
    }
    // Copies the script's global `calls` array out of the module. The loaded script must declare
    // that array as strings. Nothing clears it between builds, so a second build appends to the
    // first one's entries.
    std::vector<std::string> Calls() {
        asIScriptModule* m = Core::FindScriptModule("match3_layer");
        EXPECT_NE(m, nullptr);
        if (!m) return {};
        auto* calls = static_cast<CScriptArray*>(m->GetAddressOfGlobalVar(m->GetGlobalVarIndexByName("calls")));
        std::vector<std::string> out;
        for (asUINT i = 0; i < calls->GetSize(); ++i) out.push_back(*static_cast<std::string*>(calls->At(i)));
        return out;
    }

    std::filesystem::path oldDir_;
};

TEST_F(LevelBuildTest, EveryFlipCombinationGivesItsRotationAndScale) {
    LoadMatchLayer(kRecordingScript);
    SetRule();
    // One tile for each of the eight flag combinations, in x order. For example, `4 | D | H` at x
    // = 5 is expected as rotation -90 with scale -1, -1. The gem is -1 throughout because tile id
    // 4 has no "chip_type".
    auto map = MakeMap(Map(8, 1,
                           LevelTileset() + Layer("Main-0", Zlib({4, 4 | H, 4 | V, 4 | H | V, 4 | D, 4 | D | H,
                                                                  4 | D | V, 4 | D | H | V}))));
    Build(map);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0,0 -1 0 1 1 Main - geom", "1,0 -1 0 -1 1 Main - geom",
                                                 "2,0 -1 0 1 -1 Main - geom", "3,0 -1 0 -1 -1 Main - geom",
                                                 "4,0 -1 90 1 -1 Main - geom", "5,0 -1 -90 -1 -1 Main - geom",
                                                 "6,0 -1 90 -1 -1 Main - geom", "7,0 -1 90 -1 1 Main - geom"}));
    // The strategies read the layers afterwards: the flags are gone from the map's data.
    for (std::uint32_t id : map->GetLoader()->GetLayers()[0].rows[0]) EXPECT_EQ(id, 4u);
    EXPECT_EQ(board->GetMapSize(), glm::ivec2(8, 1));
}

// The comparison is exact and case-sensitive: of five tiles only the two "random_chip" ones reach
// the rule, and "Random_chip" gets gem -1 like a set gem. The script writes the gem 2 into the
// first cell, which is what the rule then sees to the left of the second.
TEST_F(LevelBuildTest, OnlyRandomChipAsksForAGemAndTheNeighboursAreAlreadySet) {
    LoadMatchLayer(kRecordingScript);
    auto rule = std::make_shared<LeftWatchingRule>();
    board->SetMatchStrategy(rule);
    auto map = MakeMap(Map(5, 1, LevelTileset() + Layer("Main-0", Zlib({1, 1, 2, 3, 4}))));
    Build(map);
    // Tile 3 has no properties: the script still gets a map (an empty one).
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"0,0 2 0 1 1 Main random_chip geom", "1,0 2 0 1 1 Main random_chip geom",
                                        "2,0 -1 0 1 1 Main Random_chip geom", "3,0 -1 0 1 1 Main 3 geom",
                                        "4,0 -1 0 1 1 Main - geom"}));
    // The second gem is drawn after the first tile's init_cell gave its cell a gem.
    EXPECT_EQ(rule->seenLeft, (std::vector<int>{-1, 2}));
}

// "propertyIs" answers whether a property is present with exactly that value, and only looks:
// an absent name is not added, as getPropertyValue would add it.
TEST_F(LevelBuildTest, PropertyIsAnswersPresentAndEqualWithoutAddingTheName) {
    // Each call gives five words, one per question. The "empty" one tells an absent property from
    // one with an empty value, and the closing haveProperty would show "has" for the last tile if
    // a lookup had added the name.
    LoadMatchLayer(R"(
array<string> calls;
void init_cell(Cell@ cell, Geometry@ g, TiledProperties@ layer, TiledProperties@ tile, int gem,
               float rotation, float sx, float sy)
{
    calls.insertLast((tile.propertyIs("chip_type", "random_chip") ? "random" : "-") + " " +
                     (tile.propertyIs("chip_type", "3") ? "three" : "-") + " " +
                     (tile.propertyIs("chip_type", "") ? "empty" : "-") + " " +
                     (layer.propertyIs("LayerName", "Main") ? "main" : "-") + " " +
                     (tile.haveProperty("chip_type") ? "has" : "-"));
}
)");
    SetRule();
    // Random chip, "Random_chip" (another value), "3", no properties at all.
    auto map = MakeMap(Map(4, 1, LevelTileset() + Layer("Main-0", Zlib({1, 2, 3, 4}))));
    Build(map);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"random - - main has", "- - - main has", "- three - main has",
                                                 "- - - main -"}));
}

TEST_F(LevelBuildTest, LayersAreWalkedInFileOrderAndEmptyTilesAreSkipped) {
    LoadMatchLayer(kRecordingScript);
    SetRule();
    // Layer data runs row by row, so {4, 0, 0, 4} on a 2x2 map is cells (0,0) and (1,1). Cell
    // (0,0) is filled in both layers and so gets init_cell twice, first for Main and then for
    // Decor.
    auto map =
        MakeMap(Map(2, 2, LevelTileset() + Layer("Main-0", Zlib({4, 0, 0, 4})) + Layer("Decor-1", Zlib({4, 4, 0, 0}))));
    Build(map);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0,0 -1 0 1 1 Main - geom", "1,1 -1 0 1 1 Main - geom",
                                                 "0,0 -1 0 1 1 Decor - geom", "1,0 -1 0 1 1 Decor - geom"}));
}

TEST_F(LevelBuildTest, TileVariantsStayInTheirGroup) {
    // PickTileVariant rewrites the id in place and returns true for a member of either group. The
    // seed makes the draws repeatable.
    const std::set<std::uint32_t> a = {47, 49, 50, 51, 52, 53, 55}, b = {37, 38, 39, 40, 41, 56};
    Core::SeedRand(7);
    for (const auto* group : {&a, &b}) {
        for (std::uint32_t start : *group) {
            std::set<std::uint32_t> picked;
            // The test wants every member of the group picked from every start. With seven ids and
            // even odds, 200 draws miss a given one with probability (6/7)^200, about 4 in 10^14.
            for (int i = 0; i < 200; ++i) {
                std::uint32_t gid = start;
                EXPECT_TRUE(Match::CMatchBoard::PickTileVariant(gid));
                picked.insert(gid);
            }
            EXPECT_EQ(picked, *group) << start;
        }
    }
    // These ids lie next to the groups or in their gaps, such as 48 and 54. `47 | H` shows that
    // the flags must be stripped before the call, since a flagged id is not recognised. A refused
    // id stays unchanged.
    for (std::uint32_t other : {0u, 36u, 42u, 46u, 48u, 54u, 57u, 47u | H}) {
        std::uint32_t gid = other;
        EXPECT_FALSE(Match::CMatchBoard::PickTileVariant(gid));
        EXPECT_EQ(gid, other);
    }
}

TEST_F(LevelBuildTest, APickedVariantGetsItsGeometryMade) {
    LoadMatchLayer(kRecordingScript);
    SetRule();
    Core::SeedRand(3);
    // 40 decoration tiles of one id: most picks are ids the map never showed.
    auto map = MakeMap(Map(40, 1, LevelTileset() + Layer("Main-0", Zlib(std::vector<std::uint32_t>(40, 47)))));
    // Forty equal tiles share one geometry when the map loads. A higher count after the build can
    // only come from picked ids whose geometry was made on the way.
    ASSERT_EQ(map->GetTileGeometryCount(), 1u);
    Build(map);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 40u);
    for (const auto& call : calls) EXPECT_NE(call.find(" geom"), std::string::npos) << call;
    EXPECT_GT(map->GetTileGeometryCount(), 3u);
}

TEST_F(LevelBuildTest, AMapWithoutTilesetsBuildsNoCellsButTheLevelStillStarts) {
    LoadMatchLayer(kRecordingScript);
    SetRule();
    auto strategy = std::make_shared<InitRecorder>("a", log);
    board->AddStrategy(strategy);
    auto map =
        MakeMap(Map(3, 1, Layer("Main-0", Zlib({1, 1, 1})), Properties({{"Timer", "2:00"}, {"StartingPoint", "1,1"}})));
    // Sets a known size first, so the 0x0 checked below shows that a build without tilesets leaves
    // the map size alone.
    board->SetMapSize(0, 0);
    Build(map);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(board->GetMapSize(), glm::ivec2(0, 0));
    // The map's properties still apply without cells: "2:00" becomes 120 seconds, and the starting
    // point "1,1" gives the offset (884, 464).
    EXPECT_FLOAT_EQ(Match::GetGameField().levelTime, 120.0f);
    EXPECT_EQ(board->GetOffset(), glm::vec2(960 - 76, 540 - 76));
    EXPECT_EQ(log, (Log{"a init", "a value 36"}));
    EXPECT_EQ(TutorialMessages(), (std::vector<std::string>{"StartMatch3:"}));
}

TEST_F(LevelBuildTest, WithoutInitCellTheCellsStayResetAndNothingIsReported) {
    LoadMatchLayer("void update(float dt) {}\n");
    SetRule();
    auto map = MakeMap(Map(2, 1, LevelTileset() + Layer("Main-0", Zlib({1, 3}))));
    // Any message of the build would contain "Match board", so its absence means that a missing
    // init_cell is accepted silently.
    EXPECT_EQ(Build(map).find("Match board"), std::string::npos);
    for (int x = 0; x < 2; ++x) {
        const Match::Cell* cell = board->GetCell(x, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->chipType, 0);
        EXPECT_EQ(cell->cellType, Match::CT_Empty);
    }
}

TEST_F(LevelBuildTest, AMapBeyondTheCellTableIsCutWithALine) {
    LoadMatchLayer(kRecordingScript);
    SetRule();
    // The index is y * 201 + x, so `201 + 200` is the last column of the second row. Only x = 199
    // may reach the script; the columns beyond the table are dropped, not wrapped into the next
    // row.
    std::vector<std::uint32_t> ids(201 * 2, 0);
    ids[199] = 4;  // the last column of the table
    ids[200] = 4;  // one beyond it
    ids[201 + 200] = 4;
    auto map = MakeMap(Map(201, 2, LevelTileset() + Layer("Main-0", Zlib(ids))));
    EXPECT_NE(Build(map).find("Match board: the map of 201x2 cells is cut to 200x2\n"), std::string::npos);
    EXPECT_EQ(board->GetMapSize(), glm::ivec2(200, 2));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"199,0 -1 0 1 1 Main - geom"}));
}

TEST_F(LevelBuildTest, BoardReadyFollowsEveryStrategysInit) {
    LoadMatchLayer(kRecordingScript);
    SetRule();
    board->AddStrategy(std::make_shared<InitRecorder>("a", log));
    board->AddStrategy(std::make_shared<InitRecorder>("b", log));
    Build(MakeMap(Map(1, 1, LevelTileset() + Layer("Main-0", Zlib({1})))));
    // All Init calls come before the first value call, so a strategy handling the ready value can
    // rely on the others being initialised. Within each round the order is that of AddStrategy.
    EXPECT_EQ(log, (Log{"a init", "b init", "a value 36", "b value 36"}));
}

TEST_F(LevelBuildTest, DesignErrorsOpenThePopupWithTheirText) {
    LoadMatchLayer(kRecordingScript);
    // The popup needs the layer and both labels by these names; the next test leaves them out and
    // gets the fault line instead.
    ASSERT_TRUE(Core::LoadLayers(Write("error.xml", R"(<Layers><Layer name="ErrorMessage" group="ErrorMessage">
        <Objects><Label name="captionLabel"/><Label name="text"/></Objects></Layer></Layers>)")));
    SetRule();
    auto strategy = std::make_shared<InitRecorder>("a", log);
    strategy->error = L"Item 7 placed twice";
    board->AddStrategy(strategy);
    EXPECT_EQ(Build(MakeMap(Map(1, 1, LevelTileset() + Layer("Main-0", Zlib({1}))))).find("Match board"),
              std::string::npos);
    auto layer = Core::GetLayer("ErrorMessage");
    EXPECT_EQ(layer->GetChildAs<Core::CText>("captionLabel")->GetText(), L"Level design error:");
    EXPECT_EQ(layer->GetChildAs<Core::CText>("text")->GetText(), L"Item 7 placed twice");
    // One queued transition is the sign that the popup was asked to open.
    ASSERT_EQ(g_Transitions.size(), 1u);
}

TEST_F(LevelBuildTest, DesignErrorsWithoutThePopupAreReportedAndTheLevelStarts) {
    LoadMatchLayer(kRecordingScript);
    SetRule();
    auto strategy = std::make_shared<InitRecorder>("a", log);
    strategy->error = L"No runes";
    board->AddStrategy(strategy);
    EXPECT_NE(
        Build(MakeMap(Map(1, 1, LevelTileset() + Layer("Main-0", Zlib({1})))))
            .find("[fault] Match board: level design errors, but the layer ErrorMessage or its texts are missing\n"),
        std::string::npos);
    // With nothing to open, no transition is queued, and the start message still goes out, so a
    // design error does not block the level.
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_EQ(TutorialMessages(), (std::vector<std::string>{"StartMatch3:"}));
}

// ---- the match layer object ----------------------------------------------------------------

class MatchLayerObjectTest : public LevelBuildTest {
protected:
    // The fixture's own board is dropped because the layer object builds its own. The factories
    // must be registered before the layer is loaded, as its XML contains a MatchLayerObject. The
    // level settings are global, so they are reset for each test.
    void SetUp() override {
        LevelBuildTest::SetUp();
        board.reset();
        RegisterMatchControlFactories();
        LoadMatchLayer(kRecordingScript, R"(<MatchLayerObject name="match3_object"/>)");
        object = Core::GetLayer("match3_layer")->GetChildAs<Match::MatchLayerObject>("match3_object");
        ASSERT_NE(object, nullptr);
        mapPath = WriteMap("level.tmx", Map(2, 1, LevelTileset() + Layer("Main-0", Zlib({3, 3}))));
        g_Setting().LevelInProgress = false;
        g_Setting().User().ResourcesAtLevelStart.clear();
    }
    // Sends a command the way the game's messages arrive, with the text carrying the map path for
    // the map commands. Output is swallowed.
    void Post(const std::string& command, const std::string& text = "") {
        testing::internal::CaptureStdout();
        object->ReceiveMessage(Message(command, text));
        testing::internal::GetCapturedStdout();
    }

    std::shared_ptr<Match::MatchLayerObject> object;
    std::string mapPath;
};

// The test keeps its own pointers to both boards, so they outlive the object's hold on them and
// their torn-down state can still be asked.
TEST_F(MatchLayerObjectTest, InitMapTwiceReplacesTheBoardAndUninitDropsIt) {
    g_Setting().User().Resources = {5, 6, 7};
    Post("init_map", mapPath);
    auto first = object->GetBoard();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Calls().size(), 2u);
    // The tile's chip is "3", not random, so the script receives gem -1 and writes its fallback 4
    // into the cell.
    EXPECT_EQ(first->GetCell(0, 0)->chipType, 4);
    EXPECT_EQ(g_CurrentGroup, "match3");
    // A new start takes the level snapshot once.
    EXPECT_TRUE(g_Setting().LevelInProgress);
    EXPECT_EQ(g_Setting().User().ResourcesAtLevelStart, (std::vector<int32_t>{5, 6, 7}));
    // Changed on purpose: a second snapshot at the next init_map would store 9, 9, 9 in place of
    // 5, 6, 7.
    g_Setting().User().Resources = {9, 9, 9};

    Post("init_map", mapPath);
    auto second = object->GetBoard();
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->IsTornDown());
    EXPECT_FALSE(second->IsTornDown());
    // Two cells per build, added to the same script array: 2 + 2.
    EXPECT_EQ(Calls().size(), 4u);
    EXPECT_EQ(g_Setting().User().ResourcesAtLevelStart, (std::vector<int32_t>{5, 6, 7}));

    Post("uninit_map");
    EXPECT_EQ(object->GetBoard(), nullptr);
    EXPECT_TRUE(second->IsTornDown());
    EXPECT_EQ(second->GetPause(), Match::BPT_All);
    EXPECT_TRUE(Match::GetGameField().cells.empty());
    // Without a board, the board's messages and the frame do nothing.
    Post("uninit_map");
    object->Update(0.1f);
    EXPECT_EQ(object->GetBoard(), nullptr);
}

TEST_F(MatchLayerObjectTest, RestartKeepsTheSnapshotAndTheBoardRunsOnlyWhenAllowed) {
    g_Setting().User().Resources = {1, 2, 3};
    // Unlike init_map, restart_map neither marks the level as in progress nor fills the snapshot,
    // which the set-up left empty.
    Post("restart_map", mapPath);
    EXPECT_FALSE(g_Setting().LevelInProgress);
    EXPECT_TRUE(g_Setting().User().ResourcesAtLevelStart.empty());
    auto rule = std::make_shared<boardtest::RuleDouble>();
    // The counting rule goes in after the build, so its counter reflects only the Update calls
    // below.
    object->GetBoard()->SetMatchStrategy(rule);
    object->Update(0.1f);
    EXPECT_EQ(rule->updates, 1);
    // Disabled in normal play: no update; disabled while the interface hides: it runs on.
    object->SetEnable(false);
    object->Update(0.1f);
    EXPECT_EQ(rule->updates, 1);
    object->GetBoard()->SetState(Match::GBS_HidingUI);
    object->Update(0.1f);
    EXPECT_EQ(rule->updates, 2);
}

TEST_F(MatchLayerObjectTest, TheBoardGoesSafelyWhenTheLayersAreClearedAtShutdown) {
    Post("init_map", mapPath);
    // This local pointer hides the fixture's member and keeps the board alive for the checks.
    // Releasing `object` next leaves the test with no hold on the layer object, so clearing the
    // registry can destroy it.
    auto board = object->GetBoard();
    object.reset();
    // The layer and its object go with the registry; the board's clean-up looks layers up.
    Core::ClearLayerRegistry();
    EXPECT_TRUE(board->IsTornDown());
    EXPECT_TRUE(Match::GetGameField().cells.empty());
}

}  // namespace
