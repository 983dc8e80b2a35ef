/*
 * Builds a resources panel with all that it reads and writes, and lets a test move time by hand
 * and look at the results. SetUp prepares files, templates, database and profile first and creates
 * the panel last, because the controls take their pictures and slots from them. A test then calls
 * the panel, steps it with Run, and reads the labels, the recorded path names or, after
 * AddMatchObject, the values the board heard. The database, the profile, the templates, the path
 * source and the current directory are shared by the whole process, so TearDown sets them back for
 * the next test.
 */
#pragma once
// The counters' and the sequence row's fixture: "match3_ui" with "TopEffectsNode" and the
// resources panel (counters, "Back", "Sequences") built from layer XML, "village_ui" with a
// second panel, a match layer object on "match3_layer" whose board records the values it
// hears and whose messages are logged, a power-up panel of positioned buttons, CPU-texture
// atlases and templates, the database's resource kinds, packs and power-ups, and a table of
// fly paths that records the names asked for.

#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "match3/BoardTestSupport.h"
#include "match3/MatchFactories.h"
#include "match3/PanelTestSupport.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/ResourcesPanel.h"
#include "match3/panels/SequencesPanel.h"
#include "media/TiledTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"
#include "ui/UiTestSupport.h"

namespace resourcestest {

// The tests count on these numbers. "Back" at (500, 0) with a picture of 1000 x 100 is the area
// that takes clicks, and the row at (600, 20) is the base of the reward's position. The labels
// bear the names of the resource kinds, by which a counter is found.
inline constexpr const char* kPanelXml = R"(<ResourcePanel name="Resources">
  <Objects>
    <Sprite name="Back"><position x="500" y="0"/><atlas name="art/test/res_atlas.xml"/><texture id="Bar.png" htt="Geometry"/></Sprite>
    <Sequences name="Sequences">
      <position x="600" y="20"/>
      <Objects><EmptyNode name="Slots"/><EmptyNode name="Leds"><position x="400" y="20"/></EmptyNode></Objects>
    </Sequences>
    <Label name="RT_Gold"/><Label name="RT_Wood"/><Label name="RT_Rock"/>
  </Objects>
</ResourcePanel>)";

// The village's panel: counters only.
inline constexpr const char* kVillagePanelXml = R"(<ResourcePanel name="Resources">
  <Objects><Label name="RT_Gold"/><Label name="RT_Wood"/><Label name="RT_Rock"/></Objects>
</ResourcePanel>)";

// Slots 80 wide, LEDs 20 wide.
inline constexpr const char* kTemplates = R"(<Objects>
  <EmptyNode name="SequenceSlot"><Objects>
    <Sprite name="Back"><atlas name="art/test/res_atlas.xml"/><texture id="Slot.png"/></Sprite>
    <Sprite name="BackGlow"><atlas name="art/test/res_atlas.xml"/><texture id="Slot.png"/></Sprite>
    <Sprite name="Icon"><position x="40" y="40"/></Sprite>
  </Objects></EmptyNode>
  <EmptyNode name="SequenceSlotLed"><Objects>
    <Sprite name="Off"><atlas name="art/test/res_atlas.xml"/><texture id="Led.png"/></Sprite>
    <Sprite name="On"><atlas name="art/test/res_atlas.xml"/><texture id="Led.png"/></Sprite>
  </Objects></EmptyNode>
  <EmptyNode name="ResourceVeinPopup"><Objects>
    <Sprite name="icon"/>
    <Label name="count"/>
  </Objects></EmptyNode>
</Objects>)";

// A power-up button that is a node, placed inside its panel.
class ButtonNode : public Core::CNode, public IPowerUpButton {
public:
    explicit ButtonNode(glm::vec2 at) { SetPosition(at); }
    bool CanCharge() override { return chargeable; }
    // Off by default, so a test must switch on each button that may be a target.
    bool chargeable = false;
};

// "PowerUpPanel" at (100, 900) with buttons 1..7 at (60 x type, 0).
class PowerUpPanelDouble : public Core::CControl, public IPowerUpPanel {
public:
    // The buttons are kept in the vector and are not attached as child nodes. Their positions are
    // relative to the panel: type 2 stands at 60 x 2 = 120, which with the panel's 100 makes 220.
    PowerUpPanelDouble() : CControl("PowerUpPanel") {
        SetPosition({100.0f, 900.0f});
        for (int type = 1; type <= 7; ++type)
            buttons.push_back(std::make_shared<ButtonNode>(glm::vec2(60.0f * static_cast<float>(type), 0.0f)));
    }
    std::shared_ptr<IPowerUpButton> GetButton(int type) override {
        // Types count from 1 and the vector from 0, so type 7 is index 6. The range check comes
        // before the cast, since a type of 0 would otherwise wrap round to a huge index; types
        // outside 1 to 7 give null.
        return type >= 1 && type <= 7 ? buttons[static_cast<std::size_t>(type - 1)] : nullptr;
    }
    std::vector<std::shared_ptr<ButtonNode>> buttons;
};

// The match layer object, logging the messages handed to it.
class RecordingMatchObject : public Match::MatchLayerObject {
public:
    using MatchLayerObject::MatchLayerObject;
    void ReceiveMessage(const Message& message) override {
        // Logged before it is passed on, so a message stands ahead of those that its handling may
        // send to this object. Only the command is kept, not its parameter.
        messages.push_back(message.command);
        MatchLayerObject::ReceiveMessage(message);
    }
    std::vector<std::string> messages;
};

// Holds the panel and the old values of the global state. The match object and its recorder stay
// null until AddMatchObject is called, and the helpers allow for that.
class ResourcesFixture : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        oldDir_ = std::filesystem::current_path();
        // The atlases, templates and maps are named by relative paths, so the test runs inside its
        // own directory. The old one is kept for TearDown.
        std::filesystem::current_path(dir_);
        RegisterMatchControlFactories();
        paneltest::MakeAtlas(dir_, "art/test/res_atlas.xml",
                             R"(<sprite n="Bar.png" x="0" y="0" w="1000" h="100"/>
<sprite n="Slot.png" x="0" y="200" w="80" h="80"/>
<sprite n="Led.png" x="100" y="200" w="20" h="20"/>
)");
        paneltest::MakeAtlas(dir_, "art/match3/board/chips_sheet.xml", ChipParts());
        paneltest::MakeAtlas(dir_, "art/ui/items/items_atlas.xml",
                             R"(<sprite n="RP_gold.png" x="0" y="0" w="72" h="72"/>
<sprite n="RP_wood.png" x="100" y="0" w="72" h="72"/>
<sprite n="RP_stone.png" x="200" y="0" w="72" h="72"/>
<sprite n="OB_Axe.png" x="300" y="0" w="72" h="72"/>
<sprite n="CR-1.png" x="400" y="0" w="76" h="76"/>
)");
        paneltest::MakeAtlas(dir_, "art/ui/game_resources_atlas.xml",
                             R"(<sprite n="iconGold.png" x="0" y="0" w="64" h="64"/>
<sprite n="iconWood.png" x="100" y="0" w="64" h="60"/>
<sprite n="iconRock.png" x="200" y="0" w="64" h="56"/>
)");
        // Must come before the panel is created, because the sequence row builds its slots from
        // these templates as soon as it exists.
        Core::LoadObjectTemplates(Write("rtm_anims.xml", kTemplates));
        // A full copy, taken before the changes below, so that a test may also remove entries, as
        // the one without the rock kind does.
        oldDatabase_ = g_GameDatabase();
        auto& db = g_GameDatabase();
        // Each entry ties a counter's name to its index in the profile and to the name of its pack
        // picture. The order in the list equals the index.
        db.ResourceInfos = {{"RT_Gold", 0, "RP_gold"}, {"RT_Wood", 1, "RP_wood"}, {"RT_Rock", 2, "RP_stone"}};
        db.Items = {{"RP_gold", "resource", 7}, {"RP_wood", "resource", 8}, {"RP_stone", "resource", 9}};
        db.PowerUps.clear();
        for (int type = 0; type <= 7; ++type) {
            PowerUpInfo info;
            info.Type = type;
            info.Name = "P" + std::to_string(type);
            db.PowerUps.push_back(info);
        }
        // Stands in for the path files: it notes the name and gives a straight line of length 1
        // for any name. It captures this fixture, so TearDown has to take it out before the
        // fixture is destroyed.
        SetFlyPathSource([this](const std::string& name, std::vector<glm::vec2>& points) {
            paths.push_back(name);
            points = {{0.0f, 0.0f}, {1.0f, 0.0f}};
            return true;
        });
        // Copied before the reference below is used to change the same object.
        oldUser_ = g_Setting().User();
        UserSetting& user = g_Setting().User();
        user.Resources = {10, 20, 30};
        // With no upgrade bought a level has five rows; tests buy upgrade 6 to get the sixth.
        user.Lists[IdList::BoughtUpgrades].clear();
        // One look for each gem, in order: gem 2 is shown in look 2 and the others in look 1.
        user.Lists[IdList::UpgradeValues] = {1, 2, 1, 1, 1};

        LoadLayers(R"(<Layer name="match3_layer" group="match3"/><Layer name="village_ui" group="village"/>)");
        auto ui = Core::GetLayer("match3_ui");
        top = std::make_shared<Core::CNode>("TopEffectsNode");
        ui->AttachNode(top);
        uitest::Xml xml(kPanelXml);
        panel = std::dynamic_pointer_cast<CResourcesPanel>(Core::CreateControl("ResourcePanel", xml.root()));
        ASSERT_NE(panel, nullptr);
        ui->AttachNode(panel);
        // The row is a child of the panel, so an update of the panel steps it too.
        sequences = panel->GetChildAs<CSequencesPanel>("Sequences");
        ASSERT_NE(sequences, nullptr);
    }
    void TearDown() override {
        // Tests without a match object have nothing to remove here. Otherwise the layer shares
        // ownership, and resetting the pointer alone would leave the object in the layer.
        if (object) Core::GetLayer("match3_layer")->RemoveChild(object);
        object.reset();
        panel.reset();
        sequences.reset();
        SetFlyPathSource(nullptr);
        g_GameDatabase() = oldDatabase_;
        g_Setting().User() = oldUser_;
        Core::LoadObjectTemplates("");
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // Places gem g in look s at (80 g, 80 s), for example chip_3_2 at (240, 160). The position
    // thus tells gem and look apart, which the icon test reads back from the texture coordinates.
    static std::string ChipParts() {
        std::string parts;
        for (int gem = 1; gem <= 5; ++gem)
            for (int style = 1; style <= 2; ++style)
                parts += "<sprite n=\"chip_" + std::to_string(gem) + "_" + std::to_string(style) + "\" x=\"" +
                         std::to_string(80 * gem) + "\" y=\"" + std::to_string(80 * style) + "\" w=\"76\" h=\"76\"/>\n";
        return parts;
    }

    // A match object with a 6 x 6 board on "match3_layer"; its board's values are recorded.
    void AddMatchObject() {
        uitest::Xml xml(R"(<MatchLayerObject name="match3_object"/>)");
        object = std::make_shared<RecordingMatchObject>("match3_object", xml.root());
        Core::GetLayer("match3_layer")->AttachNode(object);
        const std::string path = tiledtest::WriteMap(
            "res.tmx",
            tiledtest::Map(6, 6,
                           tiledtest::Tileset(1) +
                               tiledtest::Layer("Main-0", tiledtest::Zlib(std::vector<std::uint32_t>(36, 1)))));
        // Catches what the loading prints to the standard output and throws it away.
        testing::internal::CaptureStdout();
        object->ReceiveMessage(Message("init_map", path));
        testing::internal::GetCapturedStdout();
        ASSERT_NE(object->GetBoard(), nullptr);
        // The recorder joins after the map is loaded, so values sent during the loading are not in
        // it. The message log is cleared for the same reason and does not show "init_map".
        values = AddRecorderTo(*object->GetBoard());
        object->messages.clear();
    }
    std::shared_ptr<boardtest::RecordingStrategy> AddRecorderTo(Match::CMatchBoard& b) {
        auto strategy = std::make_shared<boardtest::RecordingStrategy>("values", log);
        b.AddStrategy(strategy);
        return strategy;
    }
    // The values of that type the board heard, as (id, value).
    std::vector<std::pair<int, float>> Heard(int type) const {
        std::vector<std::pair<int, float>> heard;
        // Without a match object there is no recorder, and the result is empty. Otherwise the
        // order is that in which the values were heard.
        if (values)
            for (const auto& v : values->values)
                if (v.type == type) heard.push_back({v.id, v.value});
        return heard;
    }
    std::shared_ptr<PowerUpPanelDouble> AddPowerUpPanel() {
        auto powerUps = std::make_shared<PowerUpPanelDouble>();
        Core::GetLayer("match3_ui")->AttachNode(powerUps);
        return powerUps;
    }
    std::wstring Counter(CResourcesPanel& p, const std::string& name) {
        auto text = p.GetChildAs<Core::CText>(name);
        // The marker keeps a missing label apart from one with an empty text.
        return text ? text->GetText() : L"<none>";
    }
    // Steps the panel (and with it the sequence row) in steps of dt. Each link of an action
    // chain starts one step after the link before it ends, so short steps keep timelines close.
    void Run(float seconds, float dt = 0.01f) {
        // The small margin absorbs rounding: fifteen sums of 0.01 may land just below 0.15, and
        // without it a sixteenth step would run.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) panel->Update(dt);
    }

    std::shared_ptr<Core::CNode> top;
    std::shared_ptr<CResourcesPanel> panel;
    std::shared_ptr<CSequencesPanel> sequences;
    std::shared_ptr<RecordingMatchObject> object;
    std::shared_ptr<boardtest::RecordingStrategy> values;
    std::vector<std::string> paths;
    std::filesystem::path oldDir_;
    GameDatabase oldDatabase_;
    UserSetting oldUser_;
};

}  // namespace resourcestest
