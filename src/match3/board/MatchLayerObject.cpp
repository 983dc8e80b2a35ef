#include "match3/board/MatchLayerObject.h"

#include <cmath>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "match3/strategies/BoardUIStrategy.h"
#include "media/TiledMap.h"

namespace Match {
namespace {

constexpr const char* kMatchGroup = "match3";

}  // namespace

MatchLayerObject::MatchLayerObject(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

MatchLayerObject::~MatchLayerObject() {
    m_MouseState.reset();
    DropBoard();
}

void MatchLayerObject::SetMouseState(std::unique_ptr<CBoardMouseStateBase> state) {
    // Handed over before the old state goes: it may be the caller.
    std::unique_ptr<CBoardMouseStateBase> old = std::move(m_MouseState);
    m_MouseState = std::move(state);
    if (old && m_MouseState && old->GetKind() != m_MouseState->GetKind()) old->Leave();
}

glm::ivec2 MatchLayerObject::ToBoardPixel(const glm::ivec2& layout) const {
    if (!m_Board) return layout;
    const glm::vec2 o = m_Board->GetZoomedOffset();
    const glm::vec2 s = m_Board->GetScale();
    return {static_cast<int>(std::floor((static_cast<float>(layout.x) - o.x) / s.x)),
            static_cast<int>(std::floor((static_cast<float>(layout.y) - o.y) / s.y))};
}

bool MatchLayerObject::MouseDown(const glm::ivec2& position, int button) {
    if (!m_Board) return false;
    const glm::ivec2 p = ToBoardPixel(position);
    m_Board->SetBoardValue(BVT_BoardMouseDown, 0, 0.0f, p);
    // A board value may have ended the level's board: look again.
    if (!m_Board) return false;
    if (m_MouseState && m_Board->GetPause() != BPT_Input) {
        m_MouseState->OnMouseDown(p.x, p.y, button);
    } else if (m_Board->GetState() == GBS_Invisible) {
        if (auto ui = Core::GetLayer(kMatch3UiLayerName)) ui->PostMessage(Message("ShowUI", ""));
    }
    return false;
}

bool MatchLayerObject::MouseMove(const glm::ivec2& position) {
    if (!m_Board || !m_MouseState || m_Board->GetPause() == BPT_Input) return false;
    const glm::ivec2 p = ToBoardPixel(position);
    m_Board->SetMousePosition(p.x, p.y);
    m_MouseState->OnMouseMove(p.x, p.y);
    return false;
}

void MatchLayerObject::MouseUp(const glm::ivec2& position, int button) {
    if (!m_Board || !m_MouseState || m_Board->GetPause() == BPT_Input) return;
    const glm::ivec2 p = ToBoardPixel(position);
    m_MouseState->OnMouseUp(p.x, p.y, button);
}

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
    // The level's strategies, in their fixed order (the others arrive with their features).
    m_Board->AddStrategy(MakeBoardUIStrategy());
    m_Board->BuildLevel(m_Map);
    if (auto inventory = GetInventoryPanel()) inventory->ResetSlots();
    if (auto runes = GetRunesPanel()) runes->ClearRunes();
    // The board shows the cells on screen; the camera keeps this up to date once it moves.
    m_Board->FitViewWindowToLayout();
    if (auto panel = GetPowerUpPanel()) panel->RefreshButtons();
    m_Map->ReleaseLoader();
    SetMouseState(std::make_unique<CBoardMouseMatchingState>(*this));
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
    } else if (command == "mouse_powerup_deactivated") {
        SetMouseState(std::make_unique<CBoardMouseMatchingState>(*this));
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
