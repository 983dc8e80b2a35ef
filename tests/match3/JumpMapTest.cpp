// The jump meter, the mini-map and the obstacle card, on a 10 by 10 level in fixed steps:
// the meter's additions, spending, top-up and display; the map's pixels, outlines, dimming
// and the whole-map value; its set-up, view frame, hovering, lens and jump with its refusals;
// markers and disabling; and the card's content for each way an obstacle opens, its slots,
// letter case and closing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "core/Atlas.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/ObjectTemplates.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "match3/PowerUpPanelTestSupport.h"
#include "match3/board/BoardValueType.h"
#include "match3/panels/JumpMeterPanel.h"
#include "match3/panels/MiniMap.h"
#include "match3/panels/ObstaclePopup.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "ui/ButtonTestSupport.h"
#include "ui/ProgressBar.h"
#include "ui/Text.h"

namespace jumpmap {
namespace {

constexpr const char* kUiAtlas = "art/match3/ui/match3_ui_atlas.xml";
constexpr const char* kFilled = "jump_meter_filled";

// Registers a named part with a size but no picture, enough for controls that only need bounds. A
// part that already exists is left alone, so the set-up can run before every test without adding
// duplicates.
void AddPart(const std::string& atlasPath, const std::string& name, int w, int h) {
    Atlas* atlas = get_atlas(atlasPath);
    ASSERT_NE(atlas, nullptr);
    if (atlas->get_part(name)) return;
    auto part = std::make_unique<TexturePart>();
    part->atlas = atlas;
    part->name = name;
    part->w = part->oW = w;
    part->h = part->oH = h;
    atlas->parts.push_back(std::move(part));
}

// The second bar is a child of the first, and both fillers use the same 220 wide part. The two
// badges start at the same x of 250, so a "Jump2xOff" found at the filling's end must have been
// moved there.
constexpr const char* kMeterXml = R"(<JumpMeterPanel name="JumpMeterPanel"><position x="232" y="990"/><Objects>
  <ProgressBar name="JumpMeter"><position x="68" y="33"/><options align="fromLeft"/><Objects>
    <Sprite name="filler"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="JumpMeterFiller.png"/></Sprite>
    <ProgressBar name="Jump2xMeter"><options align="fromLeft"/><Objects>
      <Sprite name="filler"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="JumpMeterFiller.png"/></Sprite>
    </Objects></ProgressBar>
  </Objects></ProgressBar>
  <Sprite name="Jump2xOn"><position x="250" y="0"/><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="Jump2xOn.png"/></Sprite>
  <Sprite name="Jump2xOff"><position x="250" y="0"/><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="Jump2xOn.png"/></Sprite>
  <EmptyNode name="JumpBootsMarkerIcon"><position x="42" y="42"/></EmptyNode>
</Objects></JumpMeterPanel>)";

// The 376 by 276 area with its 12 pixel margin on each side gives 400 by 300, the size of the
// "MiniMapBack.png" part. The scale and position expected in the set-up test are worked out from
// these numbers.
constexpr const char* kMapXml =
    R"(<MiniMap name="MiniMap"><position x="12" y="1070"/><size width="376" height="276"/><Objects>
  <Sprite name="Back"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="MiniMapBack.png" htt="Geometry"/></Sprite>
  <EmptyNode name="Map"><position x="12" y="12"/></EmptyNode>
  <Sprite name="Border"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="MiniMapBack.png"/></Sprite>
</Objects></MiniMap>)";

constexpr const char* kPopupXml = R"(<ObstaclePopup name="ObstaclePopup"><Objects>
  <EmptyNode name="Back"/>
  <Sprite name="Frame"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="MiniMapBack.png" htt="Geometry"/></Sprite>
  <Label name="CaptionLabel"/><Label name="RequiresCaption"/>
  <EmptyNode name="RequiresNode"/><EmptyNode name="PuzzleIcon"/><EmptyNode name="CharacterPlace"/>
  <Button name="UnlockBtn"><Objects><Label name="text"/></Objects></Button>
</Objects></ObstaclePopup>)";

// The obstacle card takes its requirement slots and its figures from these templates; the names
// "Gatekeeper" and "Ferryman" are what the card tests find under "CharacterPlace".
constexpr const char* kTemplates = R"(<Objects>
  <EmptyNode name="ObstacleReqSlot"><Objects><EmptyNode name="Icon"/><Label name="Label"/></Objects></EmptyNode>
  <EmptyNode name="Gatekeeper"/>
  <EmptyNode name="Ferryman"/>
</Objects>)";

// Builds a meter and a mini-map from the XML above and hangs both in "match3_ui". Tests write the
// stored meter value or the cells directly, call the panels and then move time on with Tick.
class JumpMapTest : public poweruppaneltest::PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        struct Part {
            const char* name;
            int w, h;
        };
        // These sizes are part of the expectations: 400 by 300 decides which points count as over
        // "Back" or the card's frame, and 220 is the length of a full meter bar.
        for (const Part& part :
             {Part{"MiniMapBack.png", 400, 300}, Part{"JumpRect.png", 88, 50}, Part{"MiniMapGreenCheck.png", 28, 28},
              Part{"JumpMeterFiller.png", 220, 18}, Part{"Jump2xOn.png", 48, 34}})
            AddPart(kUiAtlas, part.name, part.w, part.h);
        Core::LoadObjectTemplates(Write("templates.xml", kTemplates));
        // The points and the upgrade flag live in the global settings, so they are put back here;
        // otherwise a test would start with what the previous one left.
        g_Setting().User().GetJumpMeter() = 100.0f;
        g_Setting().SetUpgradeBought(CJumpMeterPanel::kDoubledMeterUpgrade, false);
        auto ui = Core::GetLayer("match3_ui");
        uitest::Xml meterXml(kMeterXml);
        meter = std::dynamic_pointer_cast<CJumpMeterPanel>(Core::CreateControl("JumpMeterPanel", meterXml.root()));
        ASSERT_NE(meter, nullptr);
        ui->AttachNode(meter);
        uitest::Xml mapXml(kMapXml);
        map = std::dynamic_pointer_cast<CMiniMap>(Core::CreateControl("MiniMap", mapXml.root()));
        ASSERT_NE(map, nullptr);
        ui->AttachNode(map);
        cursor = std::make_shared<Core::CNode>("CustomCursorNode");
        GetCursorRoot()->attach_node(cursor);
        // Messages caused by the set-up itself are dropped, so a test finds only those of its own
        // actions.
        uiProbe->messages.clear();
    }
    void TearDown() override {
        auto ui = Core::GetLayer("match3_ui");
        // The panels leave the layer and the fixture gives up its references before the base
        // fixture takes down what they hang in.
        ui->RemoveChild(meter);
        ui->RemoveChild(map);
        meter.reset();
        map.reset();
        PanelsFixture::TearDown();
    }

    // The meter takes up the flag through ResetForLevel, which also sets the points to 100. A test
    // that needs another starting value must therefore write Meter() after this call.
    void Doubled(bool on) {
        g_Setting().SetUpgradeBought(CJumpMeterPanel::kDoubledMeterUpgrade, on);
        meter->ResetForLevel();
    }
    // A reference to the stored value: writing through it starts no change and leaves the bars as
    // they are until a change runs or UpdateDisplay is called.
    static float& Meter() { return g_Setting().User().GetJumpMeter(); }
    void Tick(float seconds) {
        // Adding a half rounds to the nearest number of steps, so 0.3 seconds gives 6 steps of
        // 0.05. Plain truncation could lose a step when the float division comes out just below a
        // whole number.
        for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i) {
            meter->Update(0.05f);
            map->Update(0.05f);
        }
    }
    std::shared_ptr<Core::CNode> Marker(const char* child) {
        return meter->GetChild("JumpBootsMarkerIcon")->GetChild(child);
    }
    // Bytes R, G, B, A of a pixel of the last repaint.
    std::vector<int> Pixel(int x, int y) {
        const auto& p = map->GetPixels();
        // Rows follow one another with four bytes per pixel, so pixel (16, 17) starts at (17 *
        // kTextureSize + 16) * 4. The buffer is empty before the first set-up or repaint, so call
        // this only after one.
        const std::size_t at = (static_cast<std::size_t>(y) * CMiniMap::kTextureSize + x) * 4;
        return {p[at], p[at + 1], p[at + 2], p[at + 3]};
    }
    std::vector<Match::Cell*> Cells() {
        std::vector<Match::Cell*> cells;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) cells.push_back(Match::GetGridCell(x, y));
        return cells;
    }
    // Every cell of the level explored and visible (the fixture's cells carry gems).
    void ExploreAll() {
        for (Match::Cell* cell : Cells()) cell->explored = true;
    }
    // A point of the layout inside the mini-map's "Back" and on the map.
    // (u, v) are shares of the 10 by 10 cells (40 texture pixels), through the map's current
    // transform.
    glm::ivec2 OverMap(float u = 0.5f, float v = 0.5f) {
        // Ten cells of 4 texture pixels make 40, so u = 0.35 is pixel 14, in cell 3. The world
        // matrix contains the current zoom: a point taken before a Tick may lie over another cell
        // afterwards, so ask again for each pointer event.
        const glm::vec4 p = map->GetMapNode()->GetWorldMatrix() * glm::vec4(40.0f * u, 40.0f * v, 0.0f, 1.0f);
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
    // The pointer comes over the map, the zoom runs out, the next move offers the lens.
    void HoverWithLens() {
        // The first move only starts the zoom. The six steps outlast it, and the point is computed
        // anew because the map has grown meanwhile. The lens still appears only if the meter holds
        // a full jump and none is in flight.
        map->MouseMove(OverMap());
        Tick(0.3f);
        map->MouseMove(OverMap());
    }

    std::shared_ptr<CJumpMeterPanel> meter;
    std::shared_ptr<CMiniMap> map;
    std::shared_ptr<Core::CNode> cursor;
};

// Picks the target cells of the BVT_FlyStart values in the order they were heard, so a test can
// check both where the view flew and how many flights began.
std::vector<glm::ivec2> FlightTargets(const boardtest::RecordingStrategy& values) {
    std::vector<glm::ivec2> targets;
    for (const auto& v : values.values)
        if (v.type == Match::BVT_FlyStart) targets.push_back(v.pos);
    return targets;
}

// ---- jump meter -----------------------------------------------------------------------------

TEST_F(JumpMapTest, AddingPointsCapsTheMeterAndSoundsAtBothThresholds) {
    UseSounds({kFilled});
    struct Case {
        bool doubled;
        float start, add, end;
        int sounds;
    };
    // The thresholds are 100 and, when doubled, 200. Doubled 80 + 150 would be 230: it is capped
    // at 200 and passes both, giving two sounds. 150 + 30 lies between them and gives none, and
    // neither does 100 + 50 without the upgrade, which starts at the cap.
    for (const Case& c : {Case{false, 80, 60, 100, 1}, Case{true, 80, 150, 200, 2}, Case{true, 150, 30, 180, 0},
                          Case{true, 190, 20, 200, 1}, Case{false, 100, 50, 100, 0}, Case{true, 40, 30, 70, 0}}) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.add << (c.doubled ? " doubled" : ""));
        // A sound left from the previous case would be counted with this one's, so it is stopped
        // and given up to a second, 100 waits of 10 ms, to end.
        g_GameSound().StopSound(kFilled, 0.0f);
        for (int wait = 0; wait < 100 && Playing(kFilled) > 0; ++wait) SDL_Delay(10);
        // The order matters: Doubled resets the points to 100, so the case's start value is
        // written after it.
        Doubled(c.doubled);
        Meter() = c.start;
        meter->AddJumpPoints(c.add);
        // The sounds are counted before any Tick, so they must start with the call and not when
        // the moving value reaches a threshold.
        EXPECT_EQ(Playing(kFilled), c.sounds);
        Tick(0.15f);
        // Part of the way through, the value has to lie between start and end, with 0.01 of slack
        // for rounding; it may neither overshoot nor step back.
        EXPECT_GT(Meter(), std::min(c.start, c.end) - 0.01f);
        EXPECT_LT(Meter(), std::max(c.start, c.end) + 0.01f);
        Tick(0.2f);
        EXPECT_FLOAT_EQ(Meter(), c.end);
        EXPECT_FALSE(meter->IsChanging());
    }
}

TEST_F(JumpMapTest, AQuickSecondAdditionStartsFromTheFirstOnesEnd) {
    Meter() = 20.0f;
    meter->AddJumpPoints(30.0f);
    Tick(0.1f);
    meter->AddJumpPoints(30.0f);  // the first change jumps to 50 before this one starts
    Tick(0.15f);
    // The second change runs from 50 to 80 and is half done after 0.15 seconds: (50 + 80) / 2 =
    // 65. Had it started from the value reached after 0.1 seconds, it would end short of the 80
    // checked below.
    EXPECT_NEAR(Meter(), 65.0f, 0.5f);
    Tick(0.2f);
    EXPECT_FLOAT_EQ(Meter(), 80.0f);
}

TEST_F(JumpMapTest, UsingAJumpLeavesTheRestAndDimsTheMarkerWhenNoJumpIsLeft) {
    struct Case {
        float start, end;
        bool lit;
    };
    // A jump costs 100 and the points do not drop below 0, so 60 ends at 0. The marker stays lit
    // only when another full jump remains: 200 leaves 100 and is lit, while 150 leaves 50 and is
    // dimmed.
    for (const Case& c : {Case{200, 100, true}, Case{150, 50, false}, Case{100, 0, false}, Case{60, 0, false}}) {
        SCOPED_TRACE(c.start);
        Doubled(true);
        Tick(0.6f);  // the level start lights the marker
        // Written after the Tick, so that the reset to 100 in Doubled does not replace the case's
        // value.
        Meter() = c.start;
        meter->UseJump();
        Tick(0.6f);
        EXPECT_FLOAT_EQ(Meter(), c.end);
        EXPECT_FLOAT_EQ(Marker("icon")->GetOpacity(), c.lit ? 1.0f : 0.5f);
        EXPECT_FLOAT_EQ(Marker("sunburst")->GetOpacity(), c.lit ? 1.0f : 0.0f);
    }
}

TEST_F(JumpMapTest, AJumpDuringAnAdditionKeepsTheAddedPoints) {
    Doubled(true);
    Meter() = 80.0f;
    meter->AddJumpPoints(100.0f);
    Tick(0.1f);
    // The addition is heading for 180 when the jump takes its 100, which leaves 80. Taking the
    // cost from the value shown at this moment would lose the points not yet counted up.
    meter->UseJump();
    Tick(0.5f);
    EXPECT_FLOAT_EQ(Meter(), 80.0f);
}

TEST_F(JumpMapTest, TopUpFillsToTheNextFullStep) {
    struct Case {
        bool doubled;
        float start, end;
    };
    // Full steps are 100 and, with the upgrade, 200. So 130 goes to 200, a doubled 100 also goes
    // on to 200, and 100 without the upgrade is already full and stays.
    for (const Case& c : {Case{false, 40, 100}, Case{true, 40, 100}, Case{true, 100, 200}, Case{false, 100, 100},
                          Case{true, 130, 200}}) {
        SCOPED_TRACE(c.start);
        Doubled(c.doubled);
        Meter() = c.start;
        meter->TopUp();
        Tick(0.4f);
        EXPECT_FLOAT_EQ(Meter(), c.end);
    }
}

TEST_F(JumpMapTest, TheDoubledBarCarriesItsBadgeAndTheBarsFollowOnlyWhileAChangeRuns) {
    Doubled(true);
    auto bar = meter->GetChildAs<Core::CProgressBar>("JumpMeter");
    auto second = bar->GetChildAs<Core::CProgressBar>("Jump2xMeter");
    auto on = meter->GetChild("Jump2xOn");
    auto off = meter->GetChild("Jump2xOff");
    EXPECT_FLOAT_EQ(on->GetOpacity(), 1.0f);

    // The reset left 100 points, so this makes 150: the first bar is full at 100 and the nested
    // one shows the 50 above it.
    meter->AddJumpPoints(50.0f);
    Tick(0.4f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 100.0f);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_FLOAT_EQ(second->GetValue(), 50.0f);
    EXPECT_TRUE(off->IsVisible());
    EXPECT_FALSE(on->IsVisible());
    // "Jump2xOff" stands centred on the end of the second bar's filling.
    const float edge = second->GetChild("filler")->GetBounds().maxX;
    const Core::BoundsRect badge = off->GetBounds();
    EXPECT_NEAR((badge.minX + badge.maxX) / 2.0f, edge, 1.5f);
    // The second bar is half full, so its filling ends about 110 pixels from the left edge of the
    // 220 wide bar. The looser bound of 100 leaves room for rounding while still ruling out a
    // filling that never grew.
    EXPECT_GT(edge, bar->GetChild("filler")->GetBounds().minX + 100.0f);  // half of the 220 bar

    // This brings the meter to 200, its doubled maximum, and at that point "Jump2xOn" takes the
    // place of "Jump2xOff".
    meter->AddJumpPoints(50.0f);
    Tick(0.4f);
    EXPECT_TRUE(on->IsVisible());
    EXPECT_FALSE(off->IsVisible());

    Meter() = 80.0f;  // written without a change: the bars rest
    Tick(0.2f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 100.0f);
    // An explicit refresh shows the written value. With 80 points there is nothing above the first
    // 100, so the second bar and both badges are hidden.
    meter->UpdateDisplay();
    EXPECT_FLOAT_EQ(bar->GetValue(), 80.0f);
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(on->IsVisible());
    EXPECT_FALSE(off->IsVisible());

    Doubled(false);  // without the upgrade the badges stay transparent
    EXPECT_FLOAT_EQ(on->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(off->GetOpacity(), 0.0f);
}

TEST_F(JumpMapTest, EachLevelStartResetsTheMeterAndKeepsOneGlowAndOneIcon) {
    EXPECT_FALSE(meter->IsDoubled());  // before any level
    Meter() = 30.0f;
    // Two resets in a row: if each one added its own glow and icon, the counts below would come to
    // 2.
    meter->ResetForLevel();
    meter->ResetForLevel();
    EXPECT_FLOAT_EQ(Meter(), 100.0f);
    auto marker = meter->GetChild("JumpBootsMarkerIcon");
    int glows = 0, icons = 0;
    for (const auto& child : marker->GetChildren()) {
        // The comparison adds 1 for a match and 0 otherwise, so children with other names do not
        // disturb the counts.
        glows += child->GetName() == "sunburst";
        icons += child->GetName() == "icon";
    }
    EXPECT_EQ(glows, 1);
    EXPECT_EQ(icons, 1);
    EXPECT_FLOAT_EQ(Marker("icon")->GetScale().x, 0.8f);
    Tick(0.6f);
    EXPECT_FLOAT_EQ(Marker("sunburst")->GetOpacity(), 1.0f);
}

// ---- mini-map painting ---------------------------------------------------------------------------

TEST_F(JumpMapTest, EachCellPaintsItsGroundInRedGreenBlueAlphaOrder) {
    struct Case {
        const char* what;
        int tileType, cellType;
        bool explored, reveal, locked, visible;
        std::vector<int> rgba;
    };
    // Kinds 1 to 4 have their own colours and kind 8 is painted as 1. A crate shows even without a
    // floor, and a chest on kind 2 takes the colour of kind 1. Unexplored cells are transparent
    // unless the whole map is revealed, and then only the gem that is both hidden and locked gets
    // the weaker alpha 0x64, which is 100 of 255.
    const std::vector<Case> cases = {
        {"ground 1", 1, Match::CT_Normal, true, false, false, true, {0x92, 0x6B, 0x4E, 0xFF}},
        {"ground 2", 2, Match::CT_Normal, true, false, false, true, {0x79, 0x42, 0x2A, 0xFF}},
        {"grass", 3, Match::CT_Normal, true, false, false, true, {0xA8, 0xC7, 0x2E, 0xFF}},
        {"sand", 4, Match::CT_Normal, true, false, false, true, {0xFF, 0xF1, 0x17, 0xFF}},
        {"kind 8 as 1", 8, Match::CT_Normal, true, false, false, true, {0x92, 0x6B, 0x4E, 0xFF}},
        {"no floor", 0, Match::CT_Normal, true, false, false, true, {0, 0, 0, 0}},
        {"crate without floor", 0, Match::CT_Crate, true, false, false, true, {0x50, 0x3F, 0x2D, 0xFF}},
        {"chest", 2, Match::CT_TreasureChest, true, false, false, true, {0x92, 0x6B, 0x4E, 0xFF}},
        {"unexplored", 1, Match::CT_Normal, false, false, false, true, {0, 0, 0, 0}},
        {"unexplored, revealed", 1, Match::CT_Normal, false, true, false, true, {0x92, 0x6B, 0x4E, 0xFF}},
        {"hidden locked gem, revealed", 1, Match::CT_Normal, false, true, true, false, {0x92, 0x6B, 0x4E, 0x64}},
        {"hidden gem, not locked, revealed", 1, Match::CT_Normal, false, true, false, false, {0x92, 0x6B, 0x4E, 0xFF}},
        {"hidden without picture", 1, Match::CT_Normal, true, false, false, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->SetupForBoard();
        // Only cell (4, 4) is under test. With the others unexplored, the pixel beside it must be
        // transparent, which shows that a cell does not paint past its own square.
        for (Match::Cell* other : Cells()) other->explored = false;
        Match::Cell* cell = Match::GetGridCell(4, 4);
        // This is not undone. It applies only to the last case of the table, so a case added after
        // that one would find the cell without its own layer.
        if (!c.visible && !c.reveal) cell->ownLayer.reset();  // no picture of the main area
        cell->tileType = c.tileType;
        cell->cellType = c.cellType;
        cell->explored = c.explored;
        cell->locked = c.locked;
        cell->visible = c.visible;
        if (c.reveal)
            map->RevealWholeMap();
        else
            map->RedrawMap();
        // A cell covers 4 by 4 texture pixels, so x or y 4 spans 16 to 19. All four rows are read
        // at the first and the last column.
        for (int py : {16, 17, 18, 19})
            for (int px : {16, 19}) EXPECT_EQ(Pixel(px, py), c.rgba) << px << "," << py;
        // After a reveal the neighbour is painted too, so the check for a transparent pixel makes
        // sense only for a plain repaint.
        if (!c.reveal) {
            EXPECT_EQ(Pixel(15, 16), (std::vector<int>{0, 0, 0, 0}));  // the unexplored neighbour
        }
    }
    // Cells off the level's map stay transparent, whatever is revealed.
    EXPECT_EQ(Pixel(4 * 150, 4 * 150 + 1), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(JumpMapTest, TheAreasEdgeIsOutlinedOnTheOutsideCells) {
    ExploreAll();
    // The layers hold only a pointer to this local object, so they must be cleared from the cells
    // before the test returns.
    Core::Geometry border;
    // Marks a cell as lying on the border of area 0. The fade alpha decides whether the area's
    // neighbouring cell gets a line on that side.
    auto edge = [&](int x, int y, float alpha) {
        Match::Cell* cell = Match::GetGridCell(x, y);
        cell->borderLayers.push_back(std::make_unique<Match::CellLayer>());
        cell->borderLayers.back()->geometry = &border;
        cell->borderLayers.back()->areaIndex = 0;
        cell->fadeAlpha = alpha;
    };
    edge(4, 3, 1.0f);  // above (4, 4)
    edge(3, 4, 1.0f);  // left of it
    edge(5, 4, 0.0f);  // right of it, faded out: no line
    map->RedrawMap();
    const std::vector<int> black{0, 0, 0, 0xFF}, floor{0x92, 0x6B, 0x4E, 0xFF};  // the fixture's floor: kind 1
    for (int px = 16; px < 20; ++px) EXPECT_EQ(Pixel(px, 16), black) << px;      // whole top row
    // Starts at 17 because the corner pixel (16, 16) has already been checked with the top row.
    for (int py = 17; py < 20; ++py) EXPECT_EQ(Pixel(16, py), black) << py;      // left column below it
    EXPECT_EQ(Pixel(17, 17), floor);
    EXPECT_EQ(Pixel(19, 17), floor);  // no right line
    EXPECT_EQ(Pixel(18, 19), floor);  // no bottom line
    // The border cells themselves get no line.
    EXPECT_EQ(Pixel(17, 15), floor);
    // Takes the layers away while `border` still exists; otherwise the cells would keep pointers
    // to a destroyed object.
    for (Match::Cell* cell : {Match::GetGridCell(4, 3), Match::GetGridCell(3, 4), Match::GetGridCell(5, 4)})
        cell->borderLayers.clear();
}

TEST_F(JumpMapTest, ARepaintOfTheChangesGivesTheWholeRepaintsPixelsAndARequestWaitsForTheFrame) {
    Core::Geometry border;
    // Safe to call again for the same cell: the layer is added once and later calls change only
    // the alpha. The step "the edge faded" relies on this.
    auto edge = [&](int x, int y, float alpha) {
        Match::Cell* cell = Match::GetGridCell(x, y);
        if (cell->borderLayers.empty()) {
            cell->borderLayers.push_back(std::make_unique<Match::CellLayer>());
            cell->borderLayers.back()->geometry = &border;
            cell->borderLayers.back()->areaIndex = 0;
        }
        cell->fadeAlpha = alpha;
    };
    // The steps build on one another and their order matters: the fade needs the edge drawn before
    // it, and the floor changes need explored cells to show up. Each step must alter at least one
    // pixel, because the loop requires the picture to differ afterwards.
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a row explored",
         [] {
             for (int x = 0; x < 10; ++x) Match::GetGridCell(x, 2)->explored = true;
         }},
        {"all explored", [&] { ExploreAll(); }},
        {"a new ground", [] { Match::GetGridCell(4, 4)->tileType = 3; }},
        {"an edge",
         [&] {
             edge(5, 5, 1.0f);
             edge(6, 5, 1.0f);
         }},
        {"the edge faded", [&] { edge(5, 5, 0.0f); }},
        {"a crate and a floorless cell",
         [] {
             Match::GetGridCell(1, 1)->cellType = Match::CT_Crate;
             Match::GetGridCell(8, 8)->tileType = 0;
         }},
        {"a cell unexplored", [] { Match::GetGridCell(7, 2)->explored = false; }},
    };
    map->SetupForBoard();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A copy and not a reference, since it is compared with the map's own buffer both before
        // and after the repaint.
        const std::vector<std::uint8_t> before = map->GetPixels();
        step.change();
        // Two requests before a frame are served by a single RedrawIfRequested, which also clears
        // the flag.
        map->RequestRedraw();
        map->RequestRedraw();
        EXPECT_EQ(map->GetPixels(), before);  // held until the frame
        EXPECT_TRUE(map->IsRedrawRequested());
        map->RedrawIfRequested();
        EXPECT_FALSE(map->IsRedrawRequested());
        EXPECT_NE(map->GetPixels(), before);
        // A separate map that paints all cells from nothing serves as the reference. Any cell that
        // the repaint of changes overlooked, such as a neighbour whose outline depends on the
        // changed one, shows up as a difference.
        CMiniMap whole("WholeRepaint", nullptr);
        whole.PaintCells();
        EXPECT_EQ(map->GetPixels(), whole.GetPixels());
    }
    for (Match::Cell* cell : {Match::GetGridCell(5, 5), Match::GetGridCell(6, 5)}) cell->borderLayers.clear();
}

// A frame's repaint in play looks at the level's cells only (the grid has 200 by 200, most
// of them off the map): the set-up and the map shown whole paint the whole grid, so that no
// cell of an earlier, larger level stays painted.
TEST_F(JumpMapTest, AFramesRepaintLooksAtTheLevelsCellsAndTheSetUpAtTheWholeGrid) {
    // The grid has 200 * 200 = 40000 cells and the level only 10 * 10 = 100, so the two counts
    // cannot be confused.
    constexpr int kGrid = CMiniMap::kGridCells * CMiniMap::kGridCells;
    const glm::ivec2 level = b->GetMapSize();
    ExploreAll();
    map->SetupForBoard();
    EXPECT_EQ(map->GetCellsLastPainted(), kGrid);
    Match::GetGridCell(2, 2)->tileType = 3;
    map->RequestRedraw();
    map->RedrawIfRequested();
    EXPECT_EQ(map->GetCellsLastPainted(), level.x * level.y);
    // Looking at fewer cells must not change the result, so the picture is compared with a full
    // paint as well.
    CMiniMap whole("WholeRepaint", nullptr);
    whole.PaintCells();
    EXPECT_EQ(map->GetPixels(), whole.GetPixels());
    map->RevealWholeMap();
    EXPECT_EQ(map->GetCellsLastPainted(), kGrid);
}

TEST_F(JumpMapTest, EveryRepaintReportsTheWholeMapSeenWhenEachGemWasExplored) {
    auto seen = [&] { return Values(Match::BVT_WholeMapSeen); };
    map->RedrawMap();
    EXPECT_EQ(seen(), 0);  // gems not explored
    ExploreAll();
    // Two repaints give two reports: the value is sent at each repaint that finds the whole map
    // seen, not just the first time.
    map->RedrawMap();
    map->RedrawMap();
    EXPECT_EQ(seen(), 2);
    // With no gems on the level there is nothing left to explore, so the map counts as seen
    // although each cell is set back to unexplored.
    for (Match::Cell* cell : Cells()) cell->chipType = 0;  // no gem at all: 0 of 0
    for (Match::Cell* cell : Cells()) cell->explored = false;
    map->RedrawMap();
    EXPECT_EQ(seen(), 3);
}

// ---- mini-map set-up and view frame ------------------------------------------------------------

TEST_F(JumpMapTest, SetUpScalesAndPlacesTheMapForItsSizeAndKeepsItsTexture) {
    // Loaded with the first screens, the map holds no picture until a level sets it up.
    EXPECT_TRUE(map->GetPixels().empty());
    map->SetupForBoard();
    EXPECT_EQ(map->GetPixels().size(), std::size_t(CMiniMap::kTextureSize) * CMiniMap::kTextureSize * 4);
    // Kept for comparison with the pointer after later set-ups, which are to reuse the texture and
    // not make a new one for each level.
    Texture* texture = map->GetTexture();  // none here without a render device; the game's is checked end to end
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{10, 10}, Case{100, 50}}) {
        SCOPED_TRACE(c.w);
        b->SetMapSize(c.w, c.h);
        map->SetupForBoard();
        // The size of a cell in layout pixels, with a margin of 13 cells in width and 7 in height.
        // For 10 by 10 the height decides: min(376 / 23, 276 / 17) = 16.24. For 100 by 50 the
        // width does: min(376 / 113, 276 / 57) = 3.33. The two cases cover both sides of the
        // minimum.
        const float s = std::min(376.0f / (c.w + 13.0f), 276.0f / (c.h + 7.0f));
        // The node's scale applies to texture pixels, of which a cell has 4, hence the division:
        // 16.24 / 4 = 4.06.
        EXPECT_FLOAT_EQ(map->GetMapScale().x, s / 4.0f);
        const glm::vec2 at = map->GetMapNode()->GetPosition();
        // 12 + 188 = 200 is the middle of the area. Going back half the padded width and then in
        // by 6 cells gives, for 10 by 10, 200 - 186.7 + 97.4 = 110.7.
        EXPECT_FLOAT_EQ(at.x, 12.0f + 188.0f - s * (c.w + 13.0f) / 2.0f + 6.0f * s);
        EXPECT_FLOAT_EQ(at.y, 12.0f + 138.0f - s * (c.h + 7.0f) / 2.0f + 3.5f * s);
        EXPECT_FLOAT_EQ(map->GetMapSize().x, 4.0f * c.w * s / 4.0f);
        EXPECT_EQ(map->GetTexture(), texture);
    }
    // The pivot is the lower left corner of the 300 high "Back", so the map keeps that corner in
    // place while it shrinks to 0.55 and grows again.
    EXPECT_EQ(map->GetPivot(), glm::vec2(0.0f, 300.0f));
    EXPECT_FLOAT_EQ(map->GetScale().x, 0.55f);
}

TEST_F(JumpMapTest, TheViewFrameFollowsTheBoardWithinItsLimits) {
    map->SetupForBoard();
    const glm::vec2 node = map->GetMapNode()->GetPosition();
    // Converts board pixels to layout pixels: a cell is 76 pixels on the board and 4 in the
    // texture, which the map's scale then brings to layout size.
    const float k = 4.0f / 76.0f * map->GetMapScale().x;
    // (960, 540) is the middle of the view, so this offset puts the board point (152, 380) there.
    // Times k, that is 2 and 5 cells from the map node's origin.
    b->SetOffset(960.0f - 76.0f * 2.0f, 540.0f - 76.0f * 5.0f);  // the view's middle on cell (2, 5)
    map->UpdateViewFrame();
    EXPECT_NEAR(map->GetViewFrame()->GetPosition().x, node.x + 76.0f * 2.0f * k, 1e-3f);
    EXPECT_NEAR(map->GetViewFrame()->GetPosition().y, node.y + 76.0f * 5.0f * k, 1e-3f);
    EXPECT_NEAR(map->GetViewFrame()->GetScale().x, map->GetMapScale().x / 1.15f, 1e-5f);
    // Far right and far up, the frame stops at its limits.
    b->SetOffset(-100000.0f, 100000.0f);
    map->UpdateViewFrame();
    const glm::vec2 p = map->GetViewFrame()->GetPosition();
    EXPECT_LT(p.x, 376.0f);
    EXPECT_GT(p.y, 0.0f);
    // A zoomed board shows a bigger frame.
    b->SetScale(0.5f, 0.5f);
    // At half scale the screen shows twice as much of the board in each direction, so the frame's
    // scale is divided by 0.5.
    map->UpdateViewFrame();
    EXPECT_NEAR(map->GetViewFrame()->GetScale().x, map->GetMapScale().x / 1.15f / 0.5f, 1e-5f);
    // The rectangle shown with the lens marks what the view will cover after the jump, so it has
    // to match the view frame's size at each board zoom.
    EXPECT_EQ(map->GetJumpRect()->GetScale(), map->GetViewFrame()->GetScale());
}

// ---- hovering, the lens and the jump ------------------------------------------------------------

TEST_F(JumpMapTest, TheFirstHoverOnlyZoomsAndTheLensComesWithTheNextMove) {
    map->SetupForBoard();
    // The player has a pointer of his own here, so the test can tell whether the lens overwrites
    // the stored choice.
    g_Setting().User().GetCustomCursor() = true;
    g_Setting().User().GetCustomCursorName() = "OptionsCursor2";
    EXPECT_TRUE(map->MouseMove(OverMap()));
    EXPECT_TRUE(map->IsHovered());
    EXPECT_FALSE(map->IsLensActive());
    Tick(0.125f);
    // The zoom is running: the scale has left 0.55 and has not yet reached 1.
    EXPECT_GT(map->GetScale().x, 0.6f);
    EXPECT_LT(map->GetScale().x, 0.99f);
    Tick(0.2f);
    EXPECT_FLOAT_EQ(map->GetScale().x, 1.0f);
    EXPECT_TRUE(map->MouseMove(OverMap(0.3f, 0.3f)));
    EXPECT_TRUE(map->IsLensActive());
    EXPECT_NE(GetCursorRoot()->GetChild("JumpScreenRect"), nullptr);
    // The lens is a passing look: a save now keeps the player's pointer.
    EXPECT_EQ(g_Setting().User().GetCustomCursorName(), "OptionsCursor2");
    EXPECT_TRUE(g_Setting().User().GetCustomCursor());
    // Leaving: the map shrinks back and the lens goes.
    EXPECT_FALSE(map->MouseMove({1500, 300}));
    EXPECT_FALSE(map->IsLensActive());
    EXPECT_EQ(GetCursorRoot()->GetChild("JumpScreenRect"), nullptr);
    EXPECT_EQ(cursor->GetPivot(), glm::vec2(0.0f, 0.0f));
    Tick(0.3f);
    EXPECT_FLOAT_EQ(map->GetScale().x, 0.55f);
    // Without a ready jump the lens is not offered.
    Meter() = 99.0f;
    // With 99 points the hover is otherwise the same as one that brings the lens; the meter is a
    // single point short of the 100 a jump costs.
    HoverWithLens();
    EXPECT_FALSE(map->IsLensActive());
}

TEST_F(JumpMapTest, AClickFliesTheViewToTheCellUnderItAndSpendsAJump) {
    map->SetupForBoard();
    // Any recognisable level number would do: the jump is expected to store it in the tutorial 30
    // counter, checked below.
    g_Setting().User().GetCurrentLevel() = 3;
    HoverWithLens();
    ASSERT_TRUE(map->IsLensActive());
    tutorials->messages.clear();
    // 0.35 and 0.75 of ten cells are 3.5 and 7.5, and rounding down gives cell (3, 7).
    EXPECT_TRUE(map->MouseDown(OverMap(0.35f, 0.75f), SDL_BUTTON_LEFT));
    EXPECT_EQ(FlightTargets(*values), (std::vector<glm::ivec2>{{3, 7}}));
    for (const auto& v : values->values) {
        if (v.type == Match::BVT_FlyStart) {
            EXPECT_EQ(v.id, 1);
        }
    }
    // The flag is set by the jump and refuses another one until SetJumpUsed(false), which marks
    // the end of the flight.
    EXPECT_TRUE(map->IsJumpUsed());
    EXPECT_EQ(g_Setting().User().GetTutorial30Counter(), 3);
    ASSERT_FALSE(tutorials->messages.empty());
    EXPECT_EQ(tutorials->messages.front(), "HideHint:");
    // Only the first message and the last three are fixed; what is sent between them is left open,
    // so other hints may come and go there.
    const std::vector<std::string> tail(tutorials->messages.end() - 3, tutorials->messages.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"HideTutorial:Tutorial_19", "HideTutorial:Tutorial_2",
                                              "HideTutorial:Tutorial_23"}));
    EXPECT_NE(std::find(uiProbe->messages.begin(), uiProbe->messages.end(), "UpdateJumpMeter:"),
              uiProbe->messages.end());
    Tick(0.4f);
    EXPECT_FLOAT_EQ(Meter(), 0.0f);
}

TEST_F(JumpMapTest, ClicksAtTheCornersOutsideAndDuringTheZoomLandOnTheMap) {
    Doubled(true);
    map->SetupForBoard();
    struct Case {
        float u, v;
        glm::ivec2 cell;
    };
    // Corners of the map, and points of "Back" beyond its edges (kept on the map).
    for (const Case& c : {Case{0.01f, 0.01f, {0, 0}}, Case{0.99f, 0.99f, {9, 9}}, Case{-0.2f, 0.5f, {0, 5}},
                          Case{1.3f, 1.1f, {9, 9}}, Case{0.55f, -0.1f, {5, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.v);
        values->values.clear();
        // Refilled for each case, since every click spends 100 points and the lens needs a full
        // jump.
        Meter() = 200.0f;
        // No flight is carried through to its end in this test, so the flag is cleared by hand;
        // otherwise each click after the first would be refused.
        map->SetJumpUsed(false);
        HoverWithLens();
        // A point off the map is moved to the nearest edge cell: u = 1.3 and v = 1.1 would be
        // cells 13 and 11 and become (9, 9), and u = -0.2 becomes column 0.
        map->MouseDown(OverMap(c.u, c.v), SDL_BUTTON_LEFT);
        EXPECT_EQ(FlightTargets(*values), (std::vector<glm::ivec2>{c.cell}));
        // Leaving the map ends the hover, so the next HoverWithLens starts again from the small
        // size and not from a map already zoomed.
        map->MouseMove({1500, 300});
        Tick(0.4f);  // the meter's drain and the zoom end
    }
    // In the middle of the zoom the click still lands on the cell drawn under it.
    values->values.clear();
    Meter() = 200.0f;
    map->SetJumpUsed(false);
    map->MouseMove(OverMap());
    // A single step of 0.1 seconds stops inside the zoom. The second move can already bring the
    // lens, so the click comes while the map is still growing.
    map->Update(0.1f);
    map->MouseMove(OverMap());
    // Guards the point of this part: if the zoom were over by now, the click below would only
    // repeat the cases above.
    ASSERT_LT(map->GetScale().x, 0.95f);
    map->MouseDown(OverMap(0.75f, 0.25f), SDL_BUTTON_LEFT);
    EXPECT_EQ(FlightTargets(*values), (std::vector<glm::ivec2>{{7, 2}}));
}

TEST_F(JumpMapTest, ASecondJumpWaitsForTheFlightToEnd) {
    // The doubled meter holds two jumps, so after the first one only the unfinished flight can be
    // the reason for a refusal.
    Doubled(true);
    Meter() = 200.0f;
    map->SetupForBoard();
    HoverWithLens();
    map->MouseDown(OverMap(), SDL_BUTTON_LEFT);
    Tick(0.4f);
    EXPECT_FLOAT_EQ(Meter(), 100.0f);
    // A full meter, but the flight has not ended: no lens change, no jump; the click is
    // still the map's.
    map->MouseMove(OverMap(0.2f, 0.2f));
    EXPECT_TRUE(map->MouseDown(OverMap(0.2f, 0.2f), SDL_BUTTON_LEFT));
    EXPECT_EQ(FlightTargets(*values).size(), 1u);
    // The end of the flight (board value 2) frees the next jump.
    map->SetJumpUsed(false);
    map->MouseMove(OverMap(0.2f, 0.2f));
    EXPECT_TRUE(map->MouseDown(OverMap(0.2f, 0.2f), SDL_BUTTON_LEFT));
    EXPECT_EQ(FlightTargets(*values).size(), 2u);
    // Nothing left: the click on "Back" is taken, nothing flies; outside it is not taken.
    Tick(0.4f);
    // The flight flag is cleared here too, so the empty meter alone must stop this third jump.
    map->SetJumpUsed(false);
    map->MouseMove(OverMap(0.2f, 0.2f));
    EXPECT_TRUE(map->MouseDown(OverMap(0.2f, 0.2f), SDL_BUTTON_LEFT));
    // A click is taken by the map according to where it falls, not by whether a jump follows: over
    // "Back" it returns true, here it returns false and stays free for others.
    EXPECT_FALSE(map->MouseDown({1500, 300}, SDL_BUTTON_LEFT));
    EXPECT_EQ(FlightTargets(*values).size(), 2u);
}

TEST_F(JumpMapTest, TheBootsTipPointsAtTheNearestBootsGemUntilItWasShown) {
    map->SetupForBoard();
    // Puts a gem of kind 5 on cell (6, 6); this is the boots gem that the tip has to find from the
    // clicked cell (4, 4).
    Chip(6, 6, 5);
    HoverWithLens();
    tutorials->messages.clear();
    map->MouseDown(OverMap(0.45f, 0.45f), SDL_BUTTON_LEFT);  // cell (4, 4)
    const std::vector<std::string> head(tutorials->messages.begin(), tutorials->messages.begin() + 4);
    // The tip's position is in board pixels: 6 cells of 76 make 456 for both x and y. The two
    // coordinates are sent before ShowTutorial, so they are in place when the tip appears.
    EXPECT_EQ(head, (std::vector<std::string>{"HideHint:", "SetX:456.000000", "SetY:456.000000",
                                              "ShowTutorial:Tutorial_20"}));
}

TEST_F(JumpMapTest, DisablingShrinksTheMapDropsTheLensAndIgnoresThePointer) {
    map->SetupForBoard();
    HoverWithLens();
    ASSERT_TRUE(map->IsLensActive());
    map->SetEnable(false);
    EXPECT_FALSE(map->IsLensActive());
    // Disabling sets the small scale at once, without a zoom. The Tick that follows shows that no
    // earlier zoom goes on and changes it again.
    EXPECT_FLOAT_EQ(map->GetScale().x, 0.55f);
    Tick(0.3f);
    EXPECT_FLOAT_EQ(map->GetScale().x, 0.55f);  // no zoom left running
    // Both handlers return false when disabled, so the pointer event is not taken by the map even
    // though it lies over it.
    EXPECT_FALSE(map->MouseMove(OverMap()));
    EXPECT_FALSE(map->MouseDown(OverMap(), SDL_BUTTON_LEFT));
    EXPECT_TRUE(FlightTargets(*values).empty());
    // "release_jump_cursor" also takes the lens away.
    map->SetEnable(true);
    HoverWithLens();
    ASSERT_TRUE(map->IsLensActive());
    map->ReceiveMessage(Message("release_jump_cursor", ""));
    EXPECT_FALSE(map->IsLensActive());
}

TEST_F(JumpMapTest, MarkersKeepTheirSizeAndTheFirstNodeAndTakeACheck) {
    map->SetupForBoard();
    auto first = std::make_shared<Core::CNode>("first");
    auto second = std::make_shared<Core::CNode>("second");
    map->AddMarker(7, first, {3, 2});
    // The id is already in use, so the first node keeps its place and the second is not attached
    // anywhere.
    map->AddMarker(7, second, {5, 5});
    EXPECT_EQ(map->GetMarker(7), first);
    EXPECT_EQ(first->GetParent(), map->GetMapNode());
    EXPECT_EQ(second->GetParent(), nullptr);
    // Markers stand in texture pixels at the cell's upper left corner: 3 * 4 = 12 and 2 * 4 = 8.
    EXPECT_EQ(first->GetPosition(), glm::vec2(12.0f, 8.0f));
    // The marker is a child of the scaled map node, so it carries the inverse scale; the product
    // of 1 keeps its size the same on small and large levels.
    EXPECT_NEAR(first->GetScale().x * map->GetMapScale().x, 1.0f, 1e-5f);
    // With true the marker stays and gets a check on it; with false, as below, it is taken off the
    // map and forgotten.
    map->RemoveMarker(7, true);
    EXPECT_NE(first->GetChild("MiniMapGreenCheck"), nullptr);
    EXPECT_EQ(map->GetMarker(7), first);
    map->RemoveMarker(7, false);
    EXPECT_EQ(map->GetMarker(7), nullptr);
    EXPECT_EQ(first->GetParent(), nullptr);
    map->RemoveMarker(99, false);  // unknown: nothing
    // A new level clears the markers.
    map->AddMarker(1, second, {1, 1});
    // The set-up must also detach the old nodes and not only forget them, which is why the parent
    // is checked after it.
    map->SetupForBoard();
    EXPECT_EQ(map->GetMarker(1), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
}

// ---- obstacle card -------------------------------------------------------------------------------

class ObstaclePopupTest : public JumpMapTest {
protected:
    void SetUp() override {
        JumpMapTest::SetUp();
        LoadLayers(R"(<Layer name="ObstaclePopupLayer" group="ObstaclePopupLayer"/>)");
        uitest::Xml xml(kPopupXml);
        popup = std::dynamic_pointer_cast<CObstaclePopup>(Core::CreateControl("ObstaclePopup", xml.root()));
        ASSERT_NE(popup, nullptr);
        Core::GetLayer("ObstaclePopupLayer")->AttachNode(popup);
        auto& kinds = g_GameDatabase().ResourceInfos;
        // Each entry is a kind's name, its number and a second name. The card finds the entry by
        // number and forms the text key from the second name, so number 1 leads to "RP_wood".
        kinds = {{"RT_Gold", 0, "RP_gold"}, {"RT_Wood", 1, "RP_wood"}, {"RT_Rock", 2, "RP_stone"}};
    }
    void TearDown() override {
        popup.reset();
        JumpMapTest::TearDown();
    }
    // The item is set to "OB_Axe" even where only a resource or a puzzle is required, so the tests
    // also show that the card ignores a field its way of opening does not use.
    static ObstacleUnlockingData Data(const std::string& type, const std::string& required, int resourceType = 3,
                                      int count = 0) {
        ObstacleUnlockingData d;
        d.type = type;
        d.required = required;
        d.item = "OB_Axe";
        d.resourceType = resourceType;
        d.resourceCount = count;
        return d;
    }
    std::wstring Label(Core::CNode& node, const std::string& name) {
        auto label = std::dynamic_pointer_cast<Core::CText>(node.GetChild(name));
        return label ? label->GetText() : L"<none>";
    }
    std::wstring Button() { return Label(*popup->GetChild("UnlockBtn"), "text"); }
    // Returns a copy of the list as it is now, so it has to be called again after each SetData,
    // which rebuilds the slots.
    std::vector<std::shared_ptr<Core::CNode>> Slots() { return popup->GetChild("RequiresNode")->GetChildren(); }
    std::string Character() {
        const auto& figures = popup->GetChild("CharacterPlace")->GetChildren();
        return figures.empty() ? "" : figures.front()->GetName();
    }

    std::shared_ptr<CObstaclePopup> popup;
};

TEST_F(ObstaclePopupTest, TheContentFollowsTheWayTheObstacleOpens) {
    struct Case {
        const char* type;
        const char* required;
        std::size_t slots;
        bool puzzle;
        const char* character;
        const wchar_t* button;
    };
    // The button depends on the type and the way together. A gate opened by a puzzle has its own
    // button and the gatekeeper, and a river that costs only a resource has the ferryman and a pay
    // button; the same river with an item added falls back to the build button and shows nobody.
    const std::vector<Case> cases = {
        {"forest", "Item", 1, false, "", L"OBSTACLE.POPUP_USEBTN"},
        {"gate", "Item", 1, false, "", L"OBSTACLE.POPUP_USEBTN"},
        {"cave", "Minigame", 0, true, "", L"OBSTACLE.POPUP_PUZZLEBTN"},
        {"gate", "Minigame", 0, true, "Gatekeeper", L"OBSTACLE.POPUP_GATEBTN"},
        {"watermill", "Minigame", 0, true, "", L"OBSTACLE.POPUP_MILLPUZZLEBTN"},
        {"rockpile", "Resource", 1, false, "", L"OBSTACLE.POPUP_BUILDBTN"},
        {"river", "Resource", 1, false, "Ferryman", L"OBSTACLE.POPUP_PAYBTN"},
        {"river", "Item+Resource", 2, false, "", L"OBSTACLE.POPUP_BUILDBTN"},
        {"gate", "Item+Resource", 2, false, "", L"OBSTACLE.POPUP_BUILDBTN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.required);
        // One card goes through all the cases, so each SetData must also remove the slots and the
        // figure of the previous one. The watermill, for example, follows the gatekeeper and must
        // show no figure.
        popup->SetData(Data(c.type, c.required, 1, 12));
        EXPECT_EQ(Slots().size(), c.slots);
        EXPECT_EQ(popup->GetChild("PuzzleIcon")->IsVisible(), c.puzzle);
        EXPECT_EQ(popup->GetChild("RequiresCaption")->IsVisible(), !c.puzzle);
        EXPECT_EQ(Character(), c.character);
        EXPECT_EQ(Button(), c.button);
        EXPECT_EQ(Label(*popup, "RequiresCaption"), L"OBSTACLE.POPUP_REQUIRED");
        EXPECT_EQ(popup->GetData().type, c.type);
    }
    // A word that is none of the four leaves nothing required and the caption as it was.
    popup->SetData(Data("river", "item"));
    // The word is compared with its case, so "item" is not "Item". The old slots are still
    // cleared, while the button keeps the text of the last case in the table.
    EXPECT_TRUE(Slots().empty());
    EXPECT_EQ(Character(), "");
    EXPECT_EQ(Button(), L"OBSTACLE.POPUP_BUILDBTN");
}

TEST_F(ObstaclePopupTest, SlotsStand150ApartItemFirstWithCountAndResourceName) {
    popup->SetData(Data("rockpile", "Item+Resource", 1, 12));
    ASSERT_EQ(Slots().size(), 2u);
    EXPECT_EQ(Slots()[0]->GetPosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(Slots()[1]->GetPosition(), glm::vec2(150.0f, 0.0f));
    EXPECT_EQ(Label(*Slots()[0], "Label"), L"ITEMS.OB_AXE");
    // The count comes first, then the name behind the text key: kind 1 leads to "RP_wood", shown
    // here as the key in capitals.
    EXPECT_EQ(Label(*Slots()[1], "Label"), L"12 ITEMS.RP_WOOD");
    EXPECT_EQ(Slots()[0]->GetChild("Icon")->GetChildren().front()->GetName(), "OB_Axe");
    // The text key follows the kinds' names through their second names.
    g_GameDatabase().ResourceInfos = {{"RT_Wood", 1, "Timber"}, {"Timber", 5, "RP_timber"}};
    // The names are followed like a chain: kind 1 has the second name "Timber", an entry called
    // "Timber" exists, and its own second name "RP_timber" has no further entry, so it is the
    // result.
    EXPECT_EQ(CObstaclePopup::ResourceTextKey(1), "RP_timber");
    // A kind the database lacks shows the count alone.
    popup->SetData(Data("rockpile", "Resource", 2, 30));
    // The table was replaced above and no longer has a kind 2. The slot still appears, but with
    // only the number.
    ASSERT_EQ(Slots().size(), 1u);
    EXPECT_EQ(Label(*Slots()[0], "Label"), L"30");
}

TEST_F(ObstaclePopupTest, TheBackgroundTakesTheLowerCaseTypeAndTheCaptionTheTypeAsWritten) {
    // Only the path in lower case gets a picture. If the card used "GaTe" as written for the file
    // name, the background would not come out 8 wide.
    Core::GetTextureByPath("art/match3/ui/ob_backgrounds/ob_pop_gate.jpg", false)->texture =
        uitest::MakeCpuTexture(8, 4);
    popup->SetData(Data("GaTe", "Minigame"));
    EXPECT_EQ(Label(*popup, "CaptionLabel"), L"OBSTACLE.GATE");  // the text database ignores case
    ASSERT_NE(popup->GetChild("Back")->GetGeometry(), nullptr);
    EXPECT_FLOAT_EQ(popup->GetChild("Back")->GetBounds().Width(), 8.0f);
    EXPECT_EQ(Character(), "");  // only "gate" itself has the gatekeeper
    EXPECT_EQ(Button(), L"OBSTACLE.POPUP_PUZZLEBTN");
}

TEST_F(ObstaclePopupTest, ClosingStopsTheRiversVoiceFirstAndOnlyWhenTheCardIsUp) {
    // The sound names contain the folder "VO", so it must exist before UseSounds prepares files
    // under those names.
    std::filesystem::create_directories(dir_ / "audio" / "VO");
    UseSounds({"VO/OB_gate_dialogue", "VO/OB_river_dialogue"});
    // Starting and stopping a sound may take a moment, so this polls for up to a second and
    // returns the last count. When the count is already right it returns at once, so a check for 1
    // says only that the sound has not stopped so far.
    auto wait = [&](const char* name, int count) {
        for (int i = 0; i < 100 && Playing(name) != count; ++i) SDL_Delay(10);
        return Playing(name);
    };
    popup->SetData(Data("gate", "Minigame"));
    // The second card does not silence the first one's voice, so both are playing; that lets the
    // test see which of them the closing stops.
    popup->SetData(Data("river", "Resource", 0, 50));
    ASSERT_EQ(Playing(CObstaclePopup::kGateVoice), 1);
    ASSERT_EQ(Playing(CObstaclePopup::kRiverVoice), 1);
    CloseObstaclePopup();  // the card's layer is not up: nothing
    EXPECT_EQ(wait(CObstaclePopup::kRiverVoice, 1), 1);
    push_layer("ObstaclePopupLayer");
    CloseObstaclePopup();
    EXPECT_EQ(wait(CObstaclePopup::kRiverVoice, 0), 0);
    // Only the river's voice is stopped by this call, and the gate's goes on.
    EXPECT_EQ(wait(CObstaclePopup::kGateVoice, 1), 1);
    // The card does not vanish at once: closing queues a transition, which is still waiting here.
    EXPECT_FALSE(g_Transitions.empty());
}

TEST_F(ObstaclePopupTest, ThePointerOverTheFrameBelongsToTheCard) {
    // The frame is 400 by 300 from the origin, so (100, 100) lies on it and (700, 500) outside.
    // Moves and clicks on it are both taken, which keeps them from reaching what lies below the
    // card.
    EXPECT_TRUE(popup->MouseMove({100, 100}));
    EXPECT_TRUE(popup->MouseDown({100, 100}, SDL_BUTTON_LEFT));
    EXPECT_FALSE(popup->MouseMove({700, 500}));
    EXPECT_FALSE(popup->MouseDown({700, 500}, SDL_BUTTON_LEFT));
}

}  // namespace

}  // namespace jumpmap
