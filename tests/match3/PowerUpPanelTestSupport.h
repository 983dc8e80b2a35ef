/*
 * Gives power-up panel and level timer tests a ready match level and puts the global state back
 * afterwards. SetUp saves the game database and user settings, replaces them with test values,
 * writes the atlas, templates and mesh to disk, then builds the level and fills its board. A test
 * then sets charges, creates a panel or timer from XML and advances time with Step, which drives
 * the panels and the board's worker together. Results are read from the recorded strategy values,
 * the requested path names and the charges in the user's settings.
 */
#pragma once
// The power-up column's and the level timer's fixture: a level built by the match layer
// object on a 10 by 10 map of gems (so power-ups can be made), a recording strategy on its
// board, the power-up records of the tests (charging icons "...Off", icon offset (5, -3)),
// the interface atlas, the buttons' tip templates, a small liquid mesh, a fresh profile whose
// charges the test sets, and the real panels built from layer XML into "match3_ui".

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/ObjectTemplates.h"
#include "core/Spline.h"
#include "match3/CellActionTestSupport.h"
#include "match3/LevelObjectTestSupport.h"
#include "match3/MatchFactories.h"
#include "match3/PowerUpTestSupport.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/PowerUpPanel.h"
#include "match3/panels/TimerPanel.h"
#include "media/TiledTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace poweruppaneltest {

// The "locked" and "bottom" nodes each occur in one template alone, so finding one in a tip tells
// which template it was built from. The 120 by 92 rectangle equals the slot frame's size in the
// test atlas.
inline constexpr const char* kTemplates = R"(<Objects>
  <ToolTip name="PowerUpLockedTip"><states back="PowerUpSlot.png" rectLeft="0" rectTop="0" rectRight="120" rectBottom="92"/><atlas back="art/match3/ui/match3_ui_atlas.xml"/><Objects><Label name="Label"/><EmptyNode name="locked"/></Objects></ToolTip>
  <ToolTip name="PowerUpFasterTip"><states back="PowerUpSlot.png" rectLeft="0" rectTop="0" rectRight="120" rectBottom="92"/><atlas back="art/match3/ui/match3_ui_atlas.xml"/><Objects><Label name="Label"/><Label name="Desc"/></Objects></ToolTip>
  <ToolTip name="PowerUpFasterTipBottom"><states back="PowerUpSlot.png" rectLeft="0" rectTop="0" rectRight="120" rectBottom="92"/><atlas back="art/match3/ui/match3_ui_atlas.xml"/><Objects><Label name="Label"/><Label name="Desc"/><EmptyNode name="bottom"/></Objects></ToolTip>
</Objects>)";

// A strip of one column: two top vertices falling from y 0 (t 0) to 1 (t 1), two bottom ones
// fixed on y 1; the format core/MeshAnimation.h reads.
inline void WriteFillerMesh(const std::string& path) {
    // The bytes are gathered in memory and written in one go. Integers go out low byte first
    // whatever the host's order, and floats as their bit pattern: 1.0f is 0x3F800000, stored as 00
    // 00 80 3F.
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        uint32_t v = 0;
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    u32(2);
    // Vertices 0 and 1 are the top pair, 2 and 3 the bottom pair; the two triangles share the edge
    // from 1 to 2.
    for (uint32_t v : {0u, 1u, 2u, 1u, 3u, 2u}) u32(v);
    u32(4);
    for (float x : {0.0f, 1.0f}) {
        u32(2);
        // A key is five floats: the time, x and y, then x and y again. The count written before
        // the keys must match them: two for a top vertex, one for a bottom vertex.
        for (float f : {0.0f, x, 0.0f, x, 0.0f}) f32(f);
        for (float f : {1.0f, x, 1.0f, x, 1.0f}) f32(f);
    }
    for (float x : {0.0f, 1.0f}) {
        u32(1);
        for (float f : {0.0f, x, 1.0f, x, 1.0f}) f32(f);
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

inline std::vector<PowerUpInfo> Records() {
    auto records = poweruptest::PowerUpRecords();
    for (PowerUpInfo& info : records) {
        // Type 0 has no icon name, so it gets no charging icon or offset. For type 1 the name
        // becomes "PowerUpBombOff", which matches the frame "PowerUpBombOff.png" in the test
        // atlas.
        if (info.Type == 0) continue;
        info.Third = info.TextKey + "Off";
        info.Value1 = 5;
        info.Value2 = -3;
    }
    return records;
}

class PanelsFixture : public boardtest::CellActionFixture {
public:
    void SetUp() override {
        CellActionFixture::SetUp();
        // Copied after the base SetUp and restored before the base TearDown, so the two fixtures'
        // changes unwind in reverse order.
        saved_ = g_GameDatabase();
        oldUser_ = g_Setting().User();
        g_GameDatabase().PowerUps = Records();
        poweruptest::RegisterMatch3UiAtlas();
        Core::LoadObjectTemplates(Write("rtm_anims.xml", kTemplates));
        WriteFillerMesh("data/anim/powerUpFiller.bin");
        // Any path name is accepted and yields the same two-point line, so no path files are
        // needed. The lambda captures this fixture, which is why TearDown must clear the source.
        SetFlyPathSource([this](const std::string& name, std::vector<glm::vec2>& points) {
            paths.push_back(name);
            points = {{0.0f, 0.0f}, {1.0f, 0.0f}};
            return true;
        });
        // The list is indexed by power-up type, so eight entries cover types 0 to 7.
        g_Setting().User().Lists[IdList::PowerUpCharges] = std::vector<int16_t>(8, -1);
        g_Setting().User().GetRelaxedMode() = false;

        // Drops the board inherited from the base fixture; from here on tests work on the level's
        // own board through b.
        board.reset();
        RegisterMatchControlFactories();
        LoadLayers(R"(<Layer name="match3_layer" group="match3"/><Layer name="confirm_layer" group="confirm_group"/>)");
        confirm = AddProbe("confirm_layer");
        object = leveltest::BuildSquareLevel("panels.tmx", 10);
        // A failed assertion leaves SetUp at once and the test body is skipped, but TearDown still
        // runs.
        ASSERT_NE(object, nullptr);
        b = object->GetBoard().get();
        ASSERT_NE(b, nullptr);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // Neighbours in a row differ by 1 modulo 3 and in a column by 2, so no two
                // adjacent cells share a type and the board starts without a run. Row 0 reads 1,
                // 2, 3, 1 and row 1 reads 3, 1, 2, 3.
                Match::Cell* cell = Chip(x, y, 1 + (x + 2 * y) % 3);
                cell->tileType = Match::TT_Normal_2;
            }
        values = std::make_shared<boardtest::RecordingStrategy>("v", log);
        b->AddStrategy(values);
        // Discards messages gathered while the level was built, so a test sees only its own.
        tutorials->messages.clear();
    }
    void TearDown() override {
        if (panel) Core::GetLayer("match3_ui")->RemoveChild(panel);
        if (timer) Core::GetLayer("match3_ui")->RemoveChild(timer);
        panel.reset();
        timer.reset();
        Core::GetLayer("match3_layer")->RemoveChild(object);
        object.reset();
        GetCursorRoot()->RemoveAllChildren();
        SetFlyPathSource(nullptr);
        Core::LoadObjectTemplates("");
        g_GameDatabase() = saved_;
        g_Setting().User() = oldUser_;
        CellActionFixture::TearDown();
    }

    // Returns null if the factory yields another type. TearDown detaches only the panel held last,
    // so create one per test.
    std::shared_ptr<CPowerUpPanel> MakePanel(
        const char* xmlText = R"(<PowerUpPanel name="PowerUpPanel"><position x="1800" y="300"/>
  <Objects><Sprite name="Shadow"><position x="-70" y="-56"/><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="PowerUpSlot.png" htt="Geometry"/></Sprite></Objects></PowerUpPanel>)") {
        uitest::Xml xml(xmlText);
        panel = std::dynamic_pointer_cast<CPowerUpPanel>(Core::CreateControl("PowerUpPanel", xml.root()));
        if (panel) Core::GetLayer("match3_ui")->AttachNode(panel);
        return panel;
    }
    std::shared_ptr<CTimerPanel> MakeTimer(
        const char* xmlText = R"(<TimerPanel name="TimerPanel"><position x="600" y="0"/><Objects>
  <Sprite name="Shadow"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="PowerUpSlot.png" htt="Geometry"/></Sprite>
  <ProgressBar name="TimerProgress"><options align="fromRight"/><Objects><Sprite name="filler"><atlas name="art/match3/ui/match3_ui_atlas.xml"/><texture id="PowerUpSlotFiller.png"/></Sprite></Objects></ProgressBar>
</Objects></TimerPanel>)") {
        uitest::Xml xml(xmlText);
        timer = std::dynamic_pointer_cast<CTimerPanel>(Core::CreateControl("TimerPanel", xml.root()));
        if (timer) Core::GetLayer("match3_ui")->AttachNode(timer);
        return timer;
    }

    static int16_t Charge(int type) { return g_Setting().User().ListEntry(IdList::PowerUpCharges, type, -99); }
    static void SetCharge(int type, int16_t charge) {
        g_Setting().User().SetListEntry(IdList::PowerUpCharges, type, charge);
    }
    // Steps the panels (and the board's panel worker, where power-ups run) in steps of dt.
    void Step(float seconds, float dt = 0.05f) {
        // Adding 0.5 rounds to the nearest step count, so a quotient just under a whole number
        // loses no step. With dt 0.05, 0.12 seconds gives 2 steps and 0.02 gives none; dt must be
        // above zero.
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) {
            if (panel) panel->Update(dt);
            if (timer) timer->Update(dt);
            // The worker runs after the panels, so an action queued during a panel's update is
            // already advanced in the same step.
            b->GetPanelWorker().UpdateActions(dt);
        }
    }
    int Values(int type) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& v : values->values) n += v.type == type;
        return n;
    }

public:
    std::shared_ptr<Match::MatchLayerObject> object;
    // Not owned: it points into object's board and must not be used once object is released.
    Match::CMatchBoard* b = nullptr;
    std::shared_ptr<boardtest::RecordingStrategy> values;
    std::shared_ptr<layertest::Probe> confirm;
    std::shared_ptr<CPowerUpPanel> panel;
    std::shared_ptr<CTimerPanel> timer;
    // Path names in the order they were requested, repeats included.
    std::vector<std::string> paths;

private:
    GameDatabase saved_;
    UserSetting oldUser_;
};

}  // namespace poweruppaneltest
