/*
 * Gives a test a working inventory panel and rune row, built through the real control factory
 * rather than by hand. SetUp replaces global state the panels rely on (working directory, object
 * templates, game items, fly path source, user settings), and TearDown puts back the saved copies
 * or clears the source, so one test does not leak into the next. Test bodies then hang an icon in
 * the effects node, hand it to the inventory, step time with Run and read the outcome through the
 * small query helpers. The layout strings, the atlas sprites and the templates refer to each other
 * by name, so a rename has to be made in each of them.
 */
#pragma once
// The match panels' fixture: the board's layers ("tutorials_layer", "match3_ui"), a working
// folder holding the panels' atlases (CPU textures) and tooltip templates, the items of the
// game database, a table of fly paths that records which names were asked for, and the
// drawer and the rune row built from layer XML into "match3_ui" beside "TopEffectsNode".

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AtlasTestSupport.h"
#include "BoardTestSupport.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Atlas.h"
#include "core/ObjectTemplates.h"
#include "core/Spline.h"
#include "core/TextureRegistry.h"
#include "match3/MatchFactories.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "match3/panels/RunesPanel.h"
#include "ui/ButtonTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/Layout1D.h"
#include "ui/ToolTip.h"
#include "ui/UiTestSupport.h"

namespace paneltest {

inline constexpr const char* kPanelXml = R"(<MatchInventoryPanel name="Inventory">
  <position x="550" y="1060"/>
  <Objects>
    <Sprite name="TopNode"><position x="320" y="-44"/><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="InventoryTab.png" htt="Geometry"/></Sprite>
    <Sprite name="Back"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="InventoryBack.png" htt="Geometry"/></Sprite>
    <List1D name="inventoryList"><position x="94" y="70"/><properties maxSize="740" space="10" scrollTime="0" direction="1"/></List1D>
    <Button name="LeftBtn"><position x="10" y="22"/><atlas name="art/match3/ui/match3_ui_atlas.xml"/><states normal="Arrow.png" over="Arrow.png" down="Arrow.png" disabled="Arrow.png"/></Button>
    <Button name="RightBtn"><position x="770" y="22"/><atlas name="art/match3/ui/match3_ui_atlas.xml"/><states normal="Arrow.png" over="Arrow.png" down="Arrow.png" disabled="Arrow.png"/></Button>
    <ToolTipRenderer name="tooltipRenderer"/>
  </Objects>
</MatchInventoryPanel>)";

inline constexpr const char* kRunesXml = R"(<RunesPanel name="Runes">
  <position x="1450" y="1020"/>
  <Objects><EmptyNode name="SlotsNode"/></Objects>
</RunesPanel>)";

// The three tooltips have the same body and differ only in name, so a test cannot tell from the
// children which one was used.
inline constexpr const char* kTemplates = R"(<Objects>
  <ToolTip name="MatchInventoryPopup"><states back="Tip.png" rectLeft="0" rectTop="0" rectRight="96" rectBottom="96"/><atlas back="art/match3/ui/match3_ui_atlas.xml"/><Objects><Label name="Label"/></Objects></ToolTip>
  <ToolTip name="MatchInventoryPopupSmall"><states back="Tip.png" rectLeft="0" rectTop="0" rectRight="96" rectBottom="96"/><atlas back="art/match3/ui/match3_ui_atlas.xml"/><Objects><Label name="Label"/></Objects></ToolTip>
  <ToolTip name="MatchInventoryPopupOBItem"><states back="Tip.png" rectLeft="0" rectTop="0" rectRight="96" rectBottom="96"/><atlas back="art/match3/ui/match3_ui_atlas.xml"/><Objects><Label name="Label"/></Objects></ToolTip>
  <EmptyNode name="InventoryUsableLabel"/>
  <EmptyNode name="InventoryUsableToolTip"/>
</Objects>)";

// Registers the atlas at the relative path with a 1024 by 1024 CPU texture (the registries
// keep atlases and textures for the whole run: both take this test's sizes).
inline void MakeAtlas(const std::filesystem::path& root, const std::string& relative, const std::string& sprites) {
    const std::filesystem::path xml = root / relative;
    // An output stream does not create folders; without this the write below would fail without a
    // message.
    std::filesystem::create_directories(xml.parent_path());
    // Swaps the last four characters, so the path must end in a three-letter extension:
    // "art/ui/items/items_atlas.xml" gives "art/ui/items/items_atlas.png".
    std::string image = relative.substr(0, relative.size() - 4) + ".png";
    uitest::UseCpuTexture(image, 1024, 1024);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the atlas is registered. The XML names the image without its folder, while the
    // texture above is registered under the full relative path.
    std::ofstream(xml) << "<TextureAtlas imagePath=\"" << std::filesystem::path(image).filename().string()
                       << "\" width=\"1024\" height=\"1024\">\n"
                       << sprites << "</TextureAtlas>\n";
    atlastest::UseAtlas(relative);
}

class PanelFixture : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        oldDir_ = std::filesystem::current_path();
        // The atlas names in the layouts are relative, so the working directory has to be the
        // test's folder before anything is loaded by them.
        std::filesystem::current_path(dir_);
        RegisterMatchControlFactories();
        MakeAtlas(dir_, "art/match3/ui/match3_ui_atlas.xml",
                  R"(<sprite n="InventorySlot.png" x="0" y="0" w="96" h="96"/>
<sprite n="InventoryBack.png" x="0" y="100" w="820" h="150"/>
<sprite n="InventoryTab.png" x="0" y="260" w="180" h="48"/>
<sprite n="Arrow.png" x="200" y="260" w="40" h="96"/>
<sprite n="Tip.png" x="300" y="260" w="340" h="96"/>
<sprite n="RuneSlots.png" x="0" y="400" w="88" h="88"/>
<sprite n="RuneSlotBlocker.png" x="100" y="400" w="88" h="88"/>
)");
        MakeAtlas(dir_, "art/ui/items/items_atlas.xml",
                  R"(<sprite n="OB_Axe.png" x="0" y="0" w="72" h="72"/>
<sprite n="CR-1.png" x="100" y="0" w="76" h="76"/>
)");
        Core::LoadObjectTemplates(Write("rtm_anims.xml", kTemplates));
        auto& items = g_GameDatabase().Items;
        // The list is copied before the next line overwrites it through the same reference.
        oldItems_ = items;
        items = {{"Pickaxe", "tool", 3}, {"Sage", "herb", 10}, {"Key", "key", 64}, {"OB_Axe", "obstacle", 67}};
        // Accepts any name and gives the same two-point path, from (0, 0) to (1, 0). The lambda
        // captures the fixture, so it must not outlive it; TearDown removes it.
        SetFlyPathSource([this](const std::string& name, std::vector<glm::vec2>& points) {
            paths.push_back(name);
            points = {{0.0f, 0.0f}, {1.0f, 0.0f}};
            return true;
        });
        // Saved before the list is cleared and the tutorial switched off, so that both changes are
        // undone.
        oldUser_ = g_Setting().User();
        g_Setting().User().Lists[IdList::LevelItems].clear();
        g_Setting().User().GetEnableTutorial() = false;

        auto ui = Core::GetLayer("match3_ui");
        ui->AttachNode(std::make_shared<Core::CNode>("TopEffectsNode"));
        uitest::Xml panelXml(kPanelXml);
        inventory = std::dynamic_pointer_cast<CMatchInventoryPanel>(
            Core::CreateControl("MatchInventoryPanel", panelXml.root()));
        // A failed assertion here leaves SetUp at once. GoogleTest then skips the test body but
        // still runs TearDown, which copes with panels that are null.
        ASSERT_NE(inventory, nullptr);
        ui->AttachNode(inventory);
        uitest::Xml runesXml(kRunesXml);
        runes = std::dynamic_pointer_cast<CRunesPanel>(Core::CreateControl("RunesPanel", runesXml.root()));
        ASSERT_NE(runes, nullptr);
        ui->AttachNode(runes);
    }
    void TearDown() override {
        inventory.reset();
        runes.reset();
        SetFlyPathSource(nullptr);
        g_GameDatabase().Items = oldItems_;
        g_Setting().User() = oldUser_;
        Core::LoadObjectTemplates("");
        // Leaves the test's folder before the base class cleans up, since some platforms refuse to
        // delete a folder that is the current directory.
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // Steps both panels in frames of 1/20 s.
    void Run(float seconds) {
        // Rounds to the nearest whole frame: 1.02 s gives 20.4 + 0.5, cut to 20 frames, and 0.02 s
        // gives none. The board itself is not stepped here.
        for (int i = 0; i < static_cast<int>(seconds * 20.0f + 0.5f); ++i) {
            inventory->Update(0.05f);
            runes->Update(0.05f);
        }
    }
    std::shared_ptr<Core::CNode> TopEffects() { return Core::GetLayer("match3_ui")->GetChild("TopEffectsNode"); }
    // A 72-unit picture named after the item, hanging in "TopEffectsNode" at the point.
    std::shared_ptr<Core::CNode> Icon(const std::string& id, glm::vec2 at = {400.0f, 300.0f}) {
        auto icon = std::make_shared<Core::CNode>(id);
        // Half of 72 on both axes, so the position given is the picture's centre.
        icon->SetPivot({36.0f, 36.0f});
        icon->SetPosition(at);
        TopEffects()->attach_node(icon);
        return icon;
    }
    // Returns the panel's own result and keeps no pointer to the icon; a test that wants to watch
    // the icon calls Icon itself.
    float Collect(const std::string& id) { return inventory->CollectItem(Icon(id), id); }
    // Returns a copy, so a list taken before a collect can be compared with one taken after it.
    std::vector<int16_t> LevelItems() { return g_Setting().User().Lists[IdList::LevelItems]; }
    // Counts what the renderer lists, whereas LiveTips looks at the slots; comparing the two can
    // reveal a tip whose slot is gone.
    std::size_t RendererTips() {
        return inventory->GetChildAs<Core::CToolTipRenderer>("tooltipRenderer")->GetToolTips().size();
    }
    // Tips hanging on live slots.
    std::size_t LiveTips() {
        std::size_t n = 0;
        // Adds at most one per slot, however many tips hang on it.
        for (const auto& slot : inventory->GetSlots()) n += slot->GetChild("toolTip") ? 1 : 0;
        return n;
    }
    bool Visible(const std::string& child) { return inventory->GetChild(child)->IsVisible(); }
    int First() { return inventory->GetList()->GetFirstElementId(); }

    std::shared_ptr<CMatchInventoryPanel> inventory;
    std::shared_ptr<CRunesPanel> runes;
    // Names in the order they were asked for, repeats included; empty at the start because
    // GoogleTest builds a new fixture for each test.
    std::vector<std::string> paths;

private:
    std::filesystem::path oldDir_;
    std::vector<ItemInfo> oldItems_;
    UserSetting oldUser_;
};

}  // namespace paneltest
