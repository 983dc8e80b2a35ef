#pragma once
// The village scene's fixture: a working folder of its own holding a small scene "sc"
// (art/sc/sc.xml, pictures 1024, 512 and 64 wide under art/sc/images/), its script, the
// shipped walk grid, the template "TributeCart"; a script engine with the village's functions;
// the shipped game database with a table of three upgrades (Well, Trees, Gate) and a fresh
// profile whose upgrade table is all 0.

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <unistd.h>
#include "platform/GpuFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/TextureRegistry.h"
#include "media/ParticleSystem.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "ui/ControlFactory.h"
#include "village/PersTestSupport.h"
#include "village/VillageFactories.h"
#include "village/VillageScriptInterface.h"
#include "village/characters/PersGridField.h"
#include "village/scene/UpgradesBoard.h"
#include "village/scene/VillageScene.h"

namespace villagetest {

// Children 0..10; "broken" lacks its opacity and is skipped, so place_cart_1 is child 9.
inline constexpr const char* kScene = R"(<?xml version="1.0"?>
<scene>
  <node name="Background" path="wide.png" x="0" y="0" opacity="1"/>
  <node name="Upgrade_Well" path="look.png" x="100" y="200" opacity="1"/>
  <node name="Default_Well" path="small.png" x="100" y="200" opacity="1"/>
  <node name="place_layer_1" path="" x="0" y="0" opacity="1"/>
  <node name="house_a" path="small.png" x="300" y="40" opacity="0.5"/>
  <node name="place_Well" path="" x="100" y="200" opacity="1"/>
  <node name="Upgrade_Trees#1" path="look.png" x="600" y="100" opacity="1"/>
  <node name="broken" path="small.png" x="1" y="1"/>
  <node name="place_layer_2" path="" x="0" y="0" opacity="1"/>
  <node name="missing" path="nope.png" x="5" y="5" opacity="1"/>
  <node name="place_cart_1" path="" x="700" y="800" opacity="1"/>
  <node name="place_probe" path="" x="0" y="0" opacity="1"/>
</scene>
)";

// "place_probe" shows the calls: init_scene sets its opacity to 0.25, exit to 0.75 (while the
// scene stands), every update_scene moves it right by 100 x dt; g_Exits counts the exits.
inline constexpr const char* kScript = R"(
float g_X = 0;
int g_Exits = 0;
void init_scene() { get_scene_node("place_probe").set_opacity(0.25f); }
void update_scene(float dt) { g_X += 100.0f * dt; get_scene_node("place_probe").set_position(vec2(g_X, 0)); }
void exit()
{
    ++g_Exits;
    if (scene_node_exists("place_probe"))
        get_scene_node("place_probe").set_opacity(0.75f);
}
)";

// A global int of a script module (0 when absent).
inline int ModuleInt(const std::string& module, const char* name) {
    asIScriptModule* m = Core::FindScriptModule(module);
    if (m == nullptr) return 0;
    const int index = m->GetGlobalVarIndexByName(name);
    return index < 0 ? 0 : *static_cast<int*>(m->GetAddressOfGlobalVar(static_cast<asUINT>(index)));
}

inline constexpr const char* kTemplates = R"(<Objects>
  <EmptyNode name="TributeCart"><Objects>
    <FramedAnim name="wheel_1" mask="wheel_" framerate="8"/>
    <FramedAnim name="wheel_2" mask="wheel_" framerate="8"/>
  </Objects></EmptyNode>
</Objects>)";

inline void RegisterForTests(asIScriptEngine* engine) { RegisterVillageScriptInterface(engine); }

inline void WritePng(const std::filesystem::path& path, int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w * h * 4), 255);
    // A transparent border round an opaque middle (the preview's outline reads the alpha).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < w / 4 || x >= w - w / 4) pixels[static_cast<size_t>((y * w + x) * 4 + 3)] = 30;
    ASSERT_NE(stbi_write_png(path.string().c_str(), w, h, 4, pixels.data(), w * 4), 0);
}

class VillageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        dir_ = TestPaths::MakeTempFolder("village");
        std::filesystem::remove_all(dir_);
        const std::filesystem::path game(STONEROW_GAME_DIR);
        std::filesystem::create_directories(dir_ / "art/sc/images");
        std::filesystem::create_directories(dir_ / "data/scripts");
        std::filesystem::create_directories(dir_ / "data/persGrid");
        std::filesystem::create_directories(dir_ / "effects");
        std::filesystem::copy_file(game / "data/persGrid/persgrid.tmx", dir_ / "data/persGrid/persgrid.tmx");
        Write("art/sc/sc.xml", kScene);
        Write("data/scripts/sc.script", kScript);
        Write("templates.xml", kTemplates);
        Write("effects/MapUpgrades.ptc",
              "<Effects><Emitter name=\"MapUpgrades\"><Particles burst=\"1\"/></Emitter></Effects>");
        WritePng(dir_ / "art/sc/images/wide.png", 1024, 4);
        WritePng(dir_ / "art/sc/images/small.png", 512, 4);
        WritePng(dir_ / "art/sc/images/look.png", 64, 64);
        // The village's walk grid and hit areas stretch the texture list's "white_hole".
        std::filesystem::create_directories(dir_ / "art/ui");
        WritePng(dir_ / "art/ui/white_hole.png", 64, 64);
        Write("textures.xml", "<Textures><texture id=\"white_hole\" path=\"art/ui/white_hole.png\"/></Textures>");

        perstest::LoadShippedDatabase();
        std::filesystem::current_path(dir_);
        auto& upgrades = g_GameDatabase().Upgrades;
        upgrades.clear();
        upgrades.push_back(UpgradeRecord{3, 0, "BonusUpgradeWell", "Well", 0, {}, {10, 10, 10}, {}});
        upgrades.push_back(UpgradeRecord{22, 3, "BonusUpgradeTrees", "Trees", 1, {}, {20, 20, 20}, {}});
        upgrades.push_back(UpgradeRecord{7, 0, "BonusUpgradeGate", "Gate", 2, {}, {30, 30, 30}, {}});
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName = L"Tester";
        g_Setting().Profiles[L"Tester"] = UserSetting{};
        g_Setting().User().Lists[IdList::Upgrades] = std::vector<int16_t>(30, 0);
        g_Setting().User().Lists[IdList::UpgradeValues] = std::vector<int16_t>(5, 0);
        Core::SeedRand(11);
        Core::LoadObjectTemplates("templates.xml");
        Core::InitParticleSystem();
        ASSERT_TRUE(OpenTestDevice(64, 64));  // textures need the device
        load_textures("textures.xml");
        Core::RegisterControlFactories();
        RegisterVillageControlFactories();
        Core::SetGameScriptRegistrar(&RegisterForTests);
        ASSERT_TRUE(Core::RegisterScriptInterface());
    }

    void TearDown() override {
        layer_.reset();
        SetCurrentVillageLayer(nullptr);
        // The registry outlives the device: the next test loads its pictures afresh.
        for (const char* picture : {"wide.png", "small.png", "look.png", "nope.png", ""})
            free_texture(std::string("art/sc/images/") + picture);
        free_texture("art/ui/white_hole.png");
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        Core::ShutdownRenderDevice();
        Core::ShutdownParticleSystem();
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel, std::ios::binary) << text; }

    // A village layer object that has loaded the scene "sc".
    std::shared_ptr<UpgradeLayerObject> Loaded() {
        layer_ = std::make_shared<UpgradeLayerObject>("village", nullptr);
        testing::internal::CaptureStdout();
        layer_->ReceiveMessage(Message("init_scene", "sc"));
        output_ = testing::internal::GetCapturedStdout();
        return layer_;
    }
    std::shared_ptr<Core::CNode> Child(const std::string& name) { return layer_->GetScene().scene->GetChild(name); }
    UpgradesControlStrategy& Strategy() {
        return *std::static_pointer_cast<UpgradesControlStrategy>(layer_->GetBoard()->GetStrategies().front());
    }
    int16_t State(int index) { return g_Setting().User().Lists[IdList::Upgrades][static_cast<size_t>(index)]; }

    std::filesystem::path previous_, dir_;
    std::shared_ptr<UpgradeLayerObject> layer_;
    std::string output_;
};

}  // namespace villagetest
