#pragma once
// The village interface's fixture for the upgrades strip, the tribute popup and the quest
// panels: the village scene fixture (scene "sc" with the looks Upgrade_Well and
// Upgrade_Trees#1, upgrades Well, Trees and Gate) plus the layers "village_layer" (holding
// the loaded scene), "village_ui" (the strip, "TopEffectsNode", "QuestsContainer") and
// "village_new_upgrade_layer", bare templates, two small icon atlases and the trail effect.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/ObjectTemplates.h"
#include "match3/AtlasTestSupport.h"
#include "ui/Layout1D.h"
#include "village/VillageTestSupport.h"
#include "village/panels/UpgradesPanel.h"

namespace upgradestest {

inline constexpr const char* kTemplates = R"(<Objects>
  <UpgradeButton name="UpgradeButton"><Objects>
    <Button name="UpgradeBtn"><Objects><Label name="btnBuyLabel"/></Objects></Button>
    <UpgradePopup name="ToolTipUpgrade">
      <states anchorX="0" anchorY="0" rectLeft="0" rectTop="0" rectRight="130" rectBottom="176"/>
      <Objects>
        <Label name="LabelName"/><Label name="LabelDescription"/><Label name="BonusName"/><Label name="BonusDesc"/>
        <Label name="RT_GoldLabel"/><EmptyNode name="RT_GoldIcon"/>
        <Label name="RT_WoodLabel"/><EmptyNode name="RT_WoodIcon"/>
        <Label name="RT_RockLabel"/><EmptyNode name="RT_RockIcon"/>
      </Objects>
    </UpgradePopup>
  </Objects></UpgradeButton>
  <EmptyNode name="upgradesPanelCaption"/>
  <EmptyNode name="UpgradePurchased"/>
  <EmptyNode name="TributeRequiredItem"><Objects><Label name="Label"/><EmptyNode name="CheckMark"/></Objects></EmptyNode>
  <EmptyNode name="QuestRequiredItem"><Objects><Label name="Label"/><EmptyNode name="CheckMark"/></Objects></EmptyNode>
  <EmptyNode name="NewUpgradeAchived"/>
  <EmptyNode name="QuestCompletedLabel"/>
</Objects>)";

// The strip's back is look.png (64 x 64) stretched to 640 x 64 at (100, 1000).
inline constexpr const char* kLayers = R"(<Layers>
  <Layer name="village_layer" group="village" renderOrder="20"/>
  <Layer name="village_ui" group="village" renderOrder="22"><Objects>
    <UpgradesPanel name="upgradesPanel">
      <position x="100" y="1000"/>
      <Objects>
        <Sprite name="upgradesPanelBack"><texture path="art/sc/images/look.png" htt="Geometry"/><scale x="10" y="1"/></Sprite>
        <List1D name="upgradesPanelList"><properties maxSize="1000" space="10" scrollTime="0" direction="1"/></List1D>
      </Objects>
    </UpgradesPanel>
    <EmptyNode name="TopEffectsNode"/>
    <EmptyNode name="QuestsContainer"/>
  </Objects></Layer>
  <Layer name="village_new_upgrade_layer" group="village_new_upgrade_msg" renderOrder="42"><Objects>
    <Label name="BonusName"/><Label name="BonusDescription"/><EmptyNode name="iconPlace"/>
  </Objects></Layer>
</Layers>)";

// Parts of a 256 x 256 picture: Well 120 x 80, Trees 140 x 60, Gate 100 x 100; bonus icons
// Well, Trees-3 and Gate, 100 x 80.
inline std::string Atlas(const std::string& parts) {
    return R"(<TextureAtlas imagePath="sheet.png" width="256" height="256">)" + parts + "</TextureAtlas>";
}

// Records the messages that reach it ("command:message"), as a layer's script would see them.
class Recorder : public Core::CControl {
public:
    explicit Recorder(const std::string& name) : CControl(name) {}
    void ReceiveMessage(const Message& m) override { seen.push_back(m.command + ":" + m.message); }
    std::vector<std::string> seen;
};

class UpgradesUiFixture : public villagetest::VillageFixture {
protected:
    void SetUp() override {
        VillageFixture::SetUp();
        std::filesystem::create_directories(dir_ / "art/ui");
        villagetest::WritePng(dir_ / "art/ui/sheet.png", 256, 256);
        Write(
            "art/ui/upgrade_icons_atlas.xml",
            Atlas(
                R"(<sprite n="Well.png" x="0" y="0" w="120" h="80"/><sprite n="Trees.png" x="0" y="80" w="140" h="60"/>)"
                R"(<sprite n="Gate.png" x="0" y="140" w="100" h="100"/>)"));
        Write(
            "art/ui/bonus_icons_atlas.xml",
            Atlas(
                R"(<sprite n="Well.png" x="140" y="0" w="100" h="80"/><sprite n="Trees-3.png" x="140" y="80" w="100" h="80"/>)"
                R"(<sprite n="Gate.png" x="140" y="160" w="100" h="80"/>)"));
        // Another test of the program may have registered the shipped icon atlases under the
        // same paths: they take these parts, the ones the tests measure.
        for (const char* atlas : {"art/ui/upgrade_icons_atlas.xml", "art/ui/bonus_icons_atlas.xml"})
            if (Core::IsAtlasLoaded(atlas)) atlastest::UseAtlas(atlas);
        Write("effects/ResourceFlyTrail.ptc",
              "<Effects><Emitter name=\"ResourceFlyTrail\"><Particles burst=\"1\"/></Emitter></Effects>");
        Write("templates.xml", std::string(kTemplates).replace(0, 9, std::string("<Objects>") + TributeCartTemplate()));
        Core::LoadObjectTemplates("templates.xml");
        Write("layers.xml", kLayers);
        UserSetting& user = g_Setting().User();
        user.Resources = {0, 0, 0};
        user.CurrentLevel = 3;
        Loaded();
        ASSERT_TRUE(Core::LoadLayers("layers.xml"));
        Core::GetLayer("village_layer")->AttachNode(layer_);
    }

    void TearDown() override {
        LayersController::ClearLayers();
        g_Transitions.clear();
        Core::ClearLayerRegistry();
        VillageFixture::TearDown();
    }

    static std::string TributeCartTemplate() {
        return R"(<EmptyNode name="TributeCart"><Objects><FramedAnim name="wheel_1" mask="wheel_" framerate="8"/>)"
               R"(<FramedAnim name="wheel_2" mask="wheel_" framerate="8"/></Objects></EmptyNode>)";
    }

    std::shared_ptr<Core::CLayer> Ui() { return Core::GetLayer("village_ui"); }
    std::shared_ptr<CUpgradesPanel> Panel() { return Ui()->GetChildAs<CUpgradesPanel>("upgradesPanel"); }
    std::shared_ptr<Core::CLayout1D> List() { return Panel()->GetChildAs<Core::CLayout1D>("upgradesPanelList"); }
    std::shared_ptr<Core::CNode> Effects() { return Ui()->GetChild("TopEffectsNode"); }
    // The village action runner, stepped in pieces of at most 0.05 s.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
            layer_->GetWorker()->UpdateActions(std::min(0.05f, seconds - t));
    }
};

}  // namespace upgradestest
