// The village scene layer: a scene file becomes nodes by kind, the villagers are drawn among
// the scene's drawing layers, the scene script's entry points run, and the messages load,
// release and drive the scene; failures leave a working layer.

#include <gtest/gtest.h>

#include <map>

#include "core/Action.h"
#include "core/Geometry.h"
#include "script/ScriptTestSupport.h"
#include "ui/FramedAnim.h"
#include "village/VillageTestSupport.h"

using villagetest::VillageFixture;

namespace {

class SceneLayer : public VillageFixture {};

// Records the order in which it is drawn.
class DrawLog {
public:
    std::vector<std::string> entries;
};

class LoggedNode : public Core::CNode {
public:
    LoggedNode(const std::string& name, DrawLog& log) : Core::CNode(name), log_(log) {}
    void Render() override { log_.entries.push_back(GetName()); }

private:
    DrawLog& log_;
};

class LoggedPers : public CPers {
public:
    LoggedPers(const std::string& name, const std::shared_ptr<CGrid>& grid, DrawLog& log)
        : CPers(name, 3, grid), log_(log) {}
    void Render() override { log_.entries.push_back(GetName()); }

private:
    DrawLog& log_;
};

}  // namespace

TEST_F(SceneLayer, SceneFileMakesNodesByKind) {
    auto layer = Loaded();
    VillageScene& scene = layer->GetScene();
    ASSERT_TRUE(scene.loaded);
    EXPECT_NE(output_.find("Loading sc \n"), std::string::npos);
    EXPECT_NE(output_.find("element 7 lacks"), std::string::npos) << output_;
    const auto& children = scene.scene->GetChildren();
    ASSERT_EQ(children.size(), 11u);
    struct Case {
        const char* name;
        float opacity;
        bool quad;
    } cases[] = {
        {"Background", 1.0f, true},      {"Upgrade_Well", 0.0f, true},   {"Default_Well", 1.0f, true},
        {"place_layer_1", 1.0f, false},  {"house_a", 0.5f, true},        {"place_Well", 1.0f, false},
        {"Upgrade_Trees#1", 0.0f, true}, {"place_layer_2", 1.0f, false}, {"missing", 1.0f, false},
        {"place_cart_1", 1.0f, false},   {"place_probe", 0.25f, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& node = children[i];
        EXPECT_EQ(node->GetName(), cases[i].name);
        EXPECT_FLOAT_EQ(node->GetOpacity(), cases[i].opacity);
        EXPECT_FLOAT_EQ(node->GetZOrder(), 0.005f * static_cast<float>(i));
        const Core::Geometry* g = node->GetGeometry();
        EXPECT_EQ(g != nullptr && !g->va().empty(), cases[i].quad);
    }
    EXPECT_EQ(children[1]->GetPosition(), glm::vec2(100.0f, 200.0f));
    EXPECT_EQ(scene.scene->LayerIndexes, (std::vector<int>{3, 7}));
    // Every node keeps its image path, places too; an unknown name has none.
    EXPECT_EQ(GetSceneImagePath("house_a"), "art/sc/images/small.png");
    EXPECT_EQ(GetSceneImagePath("place_Well"), "art/sc/images/");
    EXPECT_EQ(GetSceneImagePath("nobody"), "");
    // The cart is the template, named as its node, at its place, with both wheels.
    EXPECT_NE(std::dynamic_pointer_cast<Core::CControl>(children[9]), nullptr);
    EXPECT_EQ(children[9]->GetPosition(), glm::vec2(700.0f, 800.0f));
    ASSERT_EQ(scene.scene->Wheels.size(), 2u);
    EXPECT_EQ(scene.scene->Wheels[1]->GetName(), "wheel_2");
    // The walk grid stands with its villagers, drawn by the scene only.
    ASSERT_NE(scene.field, nullptr);
    EXPECT_EQ(scene.field->GetCharacters().size(), 3u);
    EXPECT_FALSE(layer->GetCharacterHolder()->IsVisible());
}

TEST_F(SceneLayer, VillagersDrawAfterTheirLayerByDepthLaterFirstOnTies) {
    // Bands by cell: band 1 for most, band 3 at (2, 2), band 4 at (20, 20).
    perstest::GridMap map;
    map.layers[0].rows[2][2] = 15;
    map.layers[0].rows[20][20] = 16;
    auto grid = map.Build();
    DrawLog log;
    auto scene = std::make_shared<CSceneNode>();
    for (int i = 0; i < 13; ++i) scene->attach_node(std::make_shared<LoggedNode>("c" + std::to_string(i), log));
    scene->LayerIndexes = {3, 7, 12};
    std::vector<std::shared_ptr<CPers>> people;
    const std::pair<const char*, glm::ivec2> where[] = {
        {"A", {5, 9}}, {"B", {2, 2}}, {"C", {20, 20}}, {"D", {8, 2}}, {"E", {9, 5}}};
    for (const auto& [name, cell] : where) {
        auto pers = std::make_shared<LoggedPers>(name, grid, log);
        pers->PlaceAt(cell);
        people.push_back(pers);
    }
    ASSERT_EQ(people[0]->GetLayer(), 1);
    ASSERT_EQ(people[1]->GetLayer(), 3);
    ASSERT_EQ(people[2]->GetLayer(), 4);
    scene->RenderWithCharacters(people);
    const std::vector<std::string> expected = {"c0", "c1", "c2",  "c3",  "B",   "c4", "c5", "c6", "c7",
                                               "c8", "c9", "c10", "c11", "c12", "D",  "E",  "A"};
    EXPECT_EQ(log.entries, expected);
    people.clear();
}

TEST_F(SceneLayer, EntryPointsRunAndReleaseKeepsGridBoardAndWorker) {
    scripttest::LogCapture logs;
    auto layer = Loaded();
    auto probe = Child("place_probe");
    EXPECT_FLOAT_EQ(probe->GetOpacity(), 0.25f);  // init_scene ran once
    layer->Update(0.5f);
    layer->Update(0.25f);
    EXPECT_FLOAT_EQ(probe->GetPosition().x, 75.0f);
    EXPECT_EQ(get_scene(), layer->GetScene().scene);
    EXPECT_EQ(get_scene_node("place_probe"), probe);

    auto field = layer->GetScene().field;
    auto board = layer->GetBoard();
    auto worker = layer->GetWorker();
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(getVillageWorker(), worker);
    layer->ReceiveMessage(Message("release_scene", ""));
    EXPECT_FLOAT_EQ(probe->GetOpacity(), 0.75f);
    EXPECT_FALSE(layer->GetScene().loaded);
    EXPECT_EQ(get_scene(), nullptr);
    EXPECT_EQ(layer->CachedFunctionCount(), 0u);
    EXPECT_EQ(layer->GetScene().field, field);
    EXPECT_EQ(layer->GetBoard(), board);
    EXPECT_EQ(getVillageWorker(), worker);
    // A second release finds "exit" again through the module and runs it again.
    layer->ReceiveMessage(Message("release_scene", ""));
    EXPECT_EQ(villagetest::ModuleInt("sc", "g_Exits"), 2);
    EXPECT_FALSE(layer->GetScene().loaded);
    // Updates go on without a scene; nothing is drawn.
    layer->Update(0.1f);
    layer->Render();
    // get_scene_node without a scene answers empty and says so.
    EXPECT_EQ(get_scene_node("place_probe"), nullptr);
    EXPECT_TRUE(logs.Contains("Can't find node in village : place_probe"));
}

TEST_F(SceneLayer, ReloadRebuildsModuleBoardAndWorkerWithoutStaleEntryPoints) {
    auto layer = Loaded();
    layer->Update(0.1f);
    EXPECT_GT(layer->CachedFunctionCount(), 0u);
    const auto oldScene = layer->GetScene().scene;
    const auto oldBoard = layer->GetBoard();
    const auto oldWorker = layer->GetWorker();
    // The script changes; the second load must call the new module's functions.
    Write("data/scripts/sc.script",
          "void init_scene() { get_scene_node(\"place_probe\").set_opacity(0.5f); }\n"
          "void update_scene(float dt) { get_scene_node(\"place_probe\").set_position(vec2(-1, -1)); }\n");
    layer->ReceiveMessage(Message("init_scene", "sc"));
    EXPECT_NE(layer->GetScene().scene, oldScene);
    EXPECT_NE(layer->GetBoard(), oldBoard);
    EXPECT_NE(layer->GetWorker(), oldWorker);
    auto probe = Child("place_probe");
    EXPECT_FLOAT_EQ(probe->GetOpacity(), 0.5f);
    layer->Update(0.1f);
    EXPECT_EQ(probe->GetPosition(), glm::vec2(-1.0f, -1.0f));
}

TEST_F(SceneLayer, FailuresAreReportedAndLeaveAWorkingLayer) {
    // Before any scene: updates, messages and the script functions answer empty.
    auto layer = std::make_shared<UpgradeLayerObject>("village", nullptr);
    EXPECT_EQ(CurrentVillageLayer(), nullptr);  // the constructor does not claim it
    layer->Update(0.1f);
    layer->ReceiveMessage(Message("UpgradeBuy", "Well"));
    layer->ReceiveMessage(Message("AddPersToVillage", "d"));
    EXPECT_EQ(CurrentVillageLayer(), layer.get());
    EXPECT_EQ(get_scene(), nullptr);
    EXPECT_EQ(getVillageWorker(), nullptr);
    EXPECT_EQ(State(0), 0);
    layer.reset();
    EXPECT_EQ(CurrentVillageLayer(), nullptr);

    layer_ = Loaded();
    const auto scene = layer_->GetScene().scene;
    struct Case {
        const char* name;
        const char* file;  // written to art/<name>/<name>.xml when not null
        const char* said;
    } cases[] = {
        {"none", nullptr, "[fault] Village scene art/none/none.xml cannot be read"},
        {"bad", "<scene><node", "[fault] Village scene art/bad/bad.xml cannot be read"},
        {"empty", "<other/>", "[fault] Village scene art/empty/empty.xml has no scene element"},
        {"../sc", nullptr, "is not a plain word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            std::filesystem::create_directories(dir_ / "art" / c.name);
            Write(std::string("art/") + c.name + "/" + c.name + ".xml", c.file);
        }
        testing::internal::CaptureStdout();
        layer_->ReceiveMessage(Message("init_scene", c.name));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_EQ(layer_->GetScene().scene, scene);
        EXPECT_TRUE(layer_->GetScene().loaded);
    }
    // A scene whose script is missing still shows, and the failure is logged.
    std::filesystem::create_directories(dir_ / "art/noscript");
    Write("art/noscript/noscript.xml", "<scene><node name=\"a\" path=\"\" x=\"0\" y=\"0\" opacity=\"1\"/></scene>");
    scripttest::LogCapture logs;
    testing::internal::CaptureStdout();
    layer_->ReceiveMessage(Message("init_scene", "noscript"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(logs.Contains("[fault] Failed to load script data/scripts/noscript.script"));
    EXPECT_TRUE(layer_->GetScene().loaded);
    EXPECT_EQ(layer_->GetScene().scene->GetChildren().size(), 1u);
}

TEST_F(SceneLayer, MessagesReachTheBoardAndTheVillagersOfTheCurrentLayer) {
    auto layer = Loaded();
    CPersGridField& field = *layer->GetScene().field;
    layer->ReceiveMessage(Message("RemovePersFromVillage", "p"));
    layer->ReceiveMessage(Message("RemovePersFromVillage", "nobody"));
    EXPECT_EQ(field.GetCharacters().size(), 2u);
    layer->ReceiveMessage(Message("ResetPersOnVillage", ""));
    EXPECT_EQ(field.GetCharacters().size(), 3u);
    layer->ReceiveMessage(Message("AddPersToVillage", "w"));
    EXPECT_EQ(field.GetCharacters().size(), 4u);

    layer->ReceiveMessage(Message("UpgradeShow", "Well"));
    EXPECT_FLOAT_EQ(Child("Upgrade_Well")->GetOpacity(), 1.0f);
    layer->ReceiveMessage(Message("UpgradeHide", "Well"));
    EXPECT_FLOAT_EQ(Child("Upgrade_Well")->GetOpacity(), 0.0f);
    layer->ReceiveMessage(Message("UpgradeBuy", "Well"));
    EXPECT_EQ(State(0), 1);
    // The control commands are not this layer's: "hide" leaves it visible.
    layer->ReceiveMessage(Message("hide", ""));
    EXPECT_TRUE(layer->IsVisible());

    // A message to a second layer makes it the current one.
    auto other = std::make_shared<UpgradeLayerObject>("village", nullptr);
    other->ReceiveMessage(Message("ResetUpgrades", ""));
    EXPECT_EQ(CurrentVillageLayer(), other.get());
    EXPECT_EQ(get_scene(), nullptr);
    layer->ReceiveMessage(Message("ResetUpgrades", ""));
    EXPECT_EQ(CurrentVillageLayer(), layer.get());
    // Destroying a layer releases the current layer's scene; the current layer stays.
    other.reset();
    EXPECT_EQ(CurrentVillageLayer(), layer.get());
    EXPECT_FALSE(layer->GetScene().loaded);
}

TEST_F(SceneLayer, SceneNamesMustBePlainWords) {
    for (const char* good : {"village", "sc_2", "a-b"}) EXPECT_TRUE(IsPlainSceneName(good)) << good;
    for (const char* bad : {"", "../x", "a/b", "a b", "x.xml"}) EXPECT_FALSE(IsPlainSceneName(bad)) << bad;
}
