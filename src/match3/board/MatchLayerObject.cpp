#include "match3/board/MatchLayerObject.h"

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "media/TiledMap.h"

namespace Match {
namespace {

constexpr const char* kMatchGroup = "match3";

}  // namespace

MatchLayerObject::MatchLayerObject(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

MatchLayerObject::~MatchLayerObject() { DropBoard(); }

void MatchLayerObject::DropBoard() {
    if (!m_Board) return;
    m_Board->TearDown();
    m_Board.reset();
}

void MatchLayerObject::EnableMatchPanels() {
    auto ui = Core::GetLayer(kMatch3UiLayerName);
    if (!ui) return;
    for (const char* name : {"Resources", "PowerUpPanel", "MiniMap", "TimerPanel"})
        if (auto control = ui->GetControl(name)) control->SetEnable(true);
    if (auto timer = GetTimerPanel()) timer->SetEffectPaused(false);
}

void MatchLayerObject::Init(const std::string& mapPath, bool newStart) {
    EnableMatchPanels();
    g_CurrentGroup = kMatchGroup;
    Setting& setting = g_Setting();
    if (newStart && !setting.LevelInProgress) {
        // What the player held when the level began, for a later roll-back.
        UserSetting& user = setting.User();
        user.ResourcesAtLevelStart = user.Resources;
        setting.LevelInProgress = true;
    }
    setting.Save();
    m_LevelResultShown = false;
    // The old level's cells and strategies go first: its cells point into the old map.
    DropBoard();
    m_Map = std::make_shared<TiledMap>(mapPath);
    m_Board = std::make_shared<CMatchBoard>();
    m_Board->SetMatchStrategy(MakeDefaultMatchStrategy());
    // The level's strategies are registered here, in their fixed order, as they arrive.
    m_Board->BuildLevel(m_Map);
    // The board shows the cells on screen; the camera keeps this up to date once it moves.
    m_Board->FitViewWindowToLayout();
    if (auto panel = GetPowerUpPanel()) panel->RefreshButtons();
    m_Map->ReleaseLoader();
}

void MatchLayerObject::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "uninit_map") {
        if (!m_Board) return;
        m_Board->SetBoardValue(BVT_UninitMap, 0, 0.0f, {0, 0});
        m_Board->SetPause(BPT_All);
        DropBoard();
    } else if (command == "init_map") {
        Init(message.message, true);
    } else if (command == "restart_map") {
        Init(message.message, false);
    }
}

void MatchLayerObject::Update(float dt) {
    if (!m_Board) return;
    // While the control is disabled the board still runs outside normal play, so the
    // interface fades and the end of a level go on.
    if (!GetEnable() && m_Board->GetState() == GBS_Normal) return;
    m_Board->Update(dt);
}

void MatchLayerObject::Render() {
    if (m_Board) m_Board->Render();
}

}  // namespace Match
