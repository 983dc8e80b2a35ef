#pragma once
// The fixtures of the tests of the jump, wind, zoom, tornado and morning star. The board
// fixture is the cell actions' (real cell actions and effects, a recorder of board values)
// with the power-up records and the match-3 interface atlas, steps of both of the board's
// workers, and panel doubles that are nodes of "match3_ui" as the real panels are. The layer
// object fixture builds a level on "match3_layer"'s "match3_object", for what goes through
// the match screen: the button's half of a click and the mouse state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "match3/CellActionTestSupport.h"
#include "match3/LevelObjectTestSupport.h"
#include "match3/MatchFactories.h"
#include "match3/PowerUpTestSupport.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/MorningStar.h"
#include "match3/board/powerups/PowerUpsBase.h"
#include "match3/board/powerups/Wind.h"
#include "match3/board/powerups/Zoom.h"
#include "media/TiledTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace powerup2test {

// "Resources": logs every gain it is asked to report.
class ResourcesDouble : public Core::CControl, public IResourcesPanel {
public:
    ResourcesDouble() : CControl("Resources") {}
    void ReportResourceGain(int type, int amount) override { gains.push_back({type, amount}); }
    std::vector<std::pair<int, int>> gains;
};

// "JumpMeterPanel" at a place of its own, with its boots icon; counts the top-ups.
class JumpMeterDouble : public Core::CControl, public IJumpMeterPanel {
public:
    JumpMeterDouble() : CControl("JumpMeterPanel") {
        SetPosition({1500.0f, 60.0f});
        auto icon = Core::CreateNode();
        icon->SetName("JumpBootsMarkerIcon");
        icon->SetPosition({40.0f, 30.0f});
        attach_node(icon);
    }
    void TopUp() override { ++topUps; }
    int topUps = 0;
};

// A power-up button that is a node of its panel, as the panel's buttons are.
class NodeButton : public Core::CControl, public IPowerUpButton {
public:
    explicit NodeButton(int type) : CControl("PowerUpButton" + std::to_string(type)) {}
};

// "PowerUpPanel" at a place of its own with a button for each type, 100 units apart.
class NodePanel : public Core::CControl, public IPowerUpPanel {
public:
    NodePanel() : CControl("PowerUpPanel") {
        SetPosition({200.0f, 900.0f});
        for (int type = 1; type <= 7; ++type) {
            auto button = std::make_shared<NodeButton>(type);
            button->SetPosition({100.0f * static_cast<float>(type), 20.0f});
            attach_node(button);
            buttons.push_back(button);
        }
    }
    std::shared_ptr<IPowerUpButton> GetButton(int type) override {
        return type >= 1 && type <= 7 ? buttons[static_cast<std::size_t>(type - 1)] : nullptr;
    }
    std::vector<std::shared_ptr<NodeButton>> buttons;
};

class PowerUpBoardFixture : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        saved_ = g_GameDatabase();
        g_GameDatabase().PowerUps = poweruptest::PowerUpRecords();
        poweruptest::RegisterMatch3UiAtlas();
        Match::CWind::Active = false;
        Match::CZoom::Active = false;
    }
    void TearDown() override {
        board.reset();
        GetCursorRoot()->RemoveAllChildren();
        g_GameDatabase() = saved_;
        Match::CWind::Active = false;
        Match::CZoom::Active = false;
        CellActionFixture::TearDown();
    }

    std::shared_ptr<Match::CPowerUpsBase> Fire(int type, int x, int y) {
        auto powerUp = Match::CPowerUpsBase::Create(type, x, y, board.get());
        if (powerUp) board->GetPanelWorker().AddParallelAction(powerUp);
        return powerUp;
    }
    // A chip cell on a floor tile.
    Match::Cell* Gem(int x, int y, int type) {
        Match::Cell* cell = Chip(x, y, type);
        cell->tileType = Match::TT_Normal_2;
        return cell;
    }
    // A frame of the power-ups and then of the board's own actions, `seconds` long.
    void Step(float seconds, float dt = 0.01f) {
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) {
            board->GetPanelWorker().UpdateActions(dt);
            board->UpdateActions(dt);
        }
    }
    // The recorded board values of one type, in order.
    std::vector<boardtest::RecordingStrategy::Value> Values(int type) const {
        std::vector<boardtest::RecordingStrategy::Value> out;
        for (const auto& v : recorder->values)
            if (v.type == type) out.push_back(v);
        return out;
    }

    GameDatabase saved_;
};

// A 10 by 10 level of gems on "match3_layer"'s "match3_object", its view on the whole map at
// scale 1, with a recorder of board values on its board.
class LayerObjectFixture : public PowerUpBoardFixture {
protected:
    void SetUp() override {
        PowerUpBoardFixture::SetUp();
        board.reset();
        RegisterMatchControlFactories();
        LoadLayers(R"(<Layer name="match3_layer" group="match3"/>)");
        object = leveltest::BuildSquareLevel("powerups.tmx", 10);
        ASSERT_NE(object, nullptr);
        b = object->GetBoard().get();
        ASSERT_NE(b, nullptr);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) Gem(x, y, 1 + (x + 2 * y) % 5);
        values = std::make_shared<boardtest::RecordingStrategy>("b", log);
        b->AddStrategy(values);
    }
    void TearDown() override {
        Core::GetLayer("match3_layer")->RemoveChild(object);
        object.reset();
        PowerUpBoardFixture::TearDown();
    }
    static glm::ivec2 Centre(int x, int y) { return {76 * x, 76 * y}; }
    int Kind() const { return object->GetMouseState()->GetKind(); }
    // Frames of the level's board (both workers), `seconds` long.
    void StepLevel(float seconds, float dt = 0.01f) {
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) {
            b->GetPanelWorker().UpdateActions(dt);
            b->UpdateActions(dt);
        }
    }

    std::shared_ptr<Match::MatchLayerObject> object;
    Match::CMatchBoard* b = nullptr;
    std::shared_ptr<boardtest::RecordingStrategy> values;
};

}  // namespace powerup2test
