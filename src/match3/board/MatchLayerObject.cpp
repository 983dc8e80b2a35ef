#include "match3/board/MatchLayerObject.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/FrameProfile.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayerPicture.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/PipelineWarmUp.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "match3/board/BoardMouseState.h"
#include "match3/board/DefaultMatchStrategy.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/powerups/PowerUpCursor.h"
#include "match3/panels/MatchPanels.h"
#include "match3/strategies/BoardBackStrategy.h"
#include "match3/strategies/BoardEffectStrategy.h"
#include "match3/strategies/BoardItemsStrategy.h"
#include "match3/strategies/BoardMiniMapStrategy.h"
#include "match3/strategies/BoardMoveStrategy.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "match3/strategies/BoardRunesStrategy.h"
#include "match3/strategies/BoardStatisticStrategy.h"
#include "match3/strategies/BoardTreasureChestStrategy.h"
#include "match3/strategies/BoardUIStrategy.h"
#include "match3/strategies/BoardVeinsStrategy.h"
#include "match3/strategies/BonusGoalStrategy.h"
#include "match3/strategies/BonusUpgradesStrategy.h"
#include "match3/strategies/CrateStrategy.h"
#include "match3/strategies/GlowCursorStrategy.h"
#include "match3/strategies/LevelPicture.h"
#include "match3/strategies/ResourcesStrategy.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"

namespace Match {
namespace {

constexpr const char* kMatchGroup = "match3";
// The board's own layers and those it opens over itself (an obstacle's card, a chest's popup,
// the level's summary, the out-of-time popup).
constexpr const char* kBoardOverlayGroups[] = {kMatchGroup, "ObstaclePopupLayer", "TreasureChestPopup",
                                               "LevelSatisticPopup", "OutOfTimePopup"};

// Starts making every picture of a subtree on workers, those of hidden nodes too.
void MakeSubtreePicturesAhead(const Core::CNode& node) {
    if (const Core::Geometry* geometry = node.GetGeometry())
        if (Core::TextureSlot* slot = geometry->texture(); slot && slot->texture) Core::MakeTextureAhead(slot->texture);
    for (const auto& child : node.GetChildren())
        if (child) MakeSubtreePicturesAhead(*child);
}

constexpr int kMorningStarType = 7;
// Past this level a won level refills an empty level queue.
constexpr int kQueueRefillLevel = 40;
constexpr float kTimerWarningFade = 0.3f;

void StopTimerWarning() { g_GameSound().StopSound(Sounds::kTimerRunningOut, kTimerWarningFade); }

void PauseTimerEffect(bool paused) {
    if (auto timer = GetTimerPanel()) timer->SetEffectPaused(paused);
}

// The numbers first..last in an order drawn with the game's rand().
std::vector<int16_t> Shuffled(int first, int last) {
    std::vector<int16_t> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(static_cast<int16_t>(n));
    for (std::size_t i = numbers.size(); i > 1; --i)
        std::swap(numbers[i - 1], numbers[static_cast<std::size_t>(Core::Rand()) % i]);
    return numbers;
}

// The interface layer's own control handler (not its script, not its children).
void TellMatchUi(const char* command, const char* text) {
    if (auto ui = Core::GetLayer(kMatch3UiLayerName)) ui->Core::CControl::ReceiveMessage(Message(command, text));
}

}  // namespace

MatchLayerObject::MatchLayerObject(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {
    // The power-up column draws a glowing button's light outside the interface's picture.
    Core::SetDrawsOutsidePicture(kMatch3UiLayerName, true);
}

MatchLayerObject::~MatchLayerObject() {
    m_MouseState.reset();
    // The layer goes at the game's end: the sound manager frees what it holds itself (and may
    // be gone already).
    m_DecodedSounds.clear();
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
    // Sounds still heard (the summary's) are freed once they end.
    if (!m_DecodedSounds.empty()) g_GameSound().ReleaseSounds(m_DecodedSounds);
    m_DecodedSounds.clear();
    if (!m_Board) return;
    Core::FrameProfile::Span span("board dropped");
    m_Board->TearDown();
    m_Board.reset();
}

const std::vector<std::string>& LevelSounds() {
    // The board's first cascade comes a few frames after the level shows: its sounds first.
    static const std::vector<std::string> sounds{Sounds::kBomb,
                                                 Sounds::kRuneRockDestroy,
                                                 Sounds::kMatchCreate(1),
                                                 Sounds::kCreateGlowingGem,
                                                 Sounds::kSwipe,
                                                 Sounds::kZoom,
                                                 Sounds::kMatchCreate(2),
                                                 Sounds::kMatchCreate(3),
                                                 Sounds::kMatchCreate(4),
                                                 Sounds::kMatchCreate(5),
                                                 Sounds::kMatchCreate(6),
                                                 Sounds::kMatchCreate(7),
                                                 Sounds::kMatchCreate(8),
                                                 Sounds::kDirtDestroy,
                                                 Sounds::kGrassDestroy,
                                                 Sounds::kSandDestroy,
                                                 Sounds::kCrateDestroy,
                                                 Sounds::kGlowingGemFlyTogether,
                                                 Sounds::kNewPowerUpUnlock,
                                                 Sounds::kTutorialAppear,
                                                 Sounds::kCollectChronicleRune,
                                                 Sounds::kCollectItem,
                                                 Sounds::kHiddenAreaFound,
                                                 Sounds::kPowerUpFilled,
                                                 Sounds::kJump,
                                                 Sounds::kJumpRefill,
                                                 Sounds::kJumpMeterFilled,
                                                 Sounds::kLightning,
                                                 Sounds::kTornado,
                                                 Sounds::kMorningStarHit,
                                                 Sounds::kResourcePotFilling,
                                                 Sounds::kResourceVeinMatch,
                                                 Sounds::kResourceVeinDeplete,
                                                 Sounds::kTreasureChestUnlock,
                                                 Sounds::kBonusGoalComplete,
                                                 Sounds::kSequenceMatch(1),
                                                 Sounds::kSequenceMatch(2),
                                                 Sounds::kSequenceMatch(3),
                                                 Sounds::kSequenceMatch(4),
                                                 Sounds::kSequenceMatch(5),
                                                 Sounds::kSequenceComplete,
                                                 Sounds::kTimerRunningOut,
                                                 Sounds::kTimerRunOut,
                                                 Sounds::kLevelComplete,
                                                 Sounds::kLevelSummaryCounting};
    return sounds;
}

void MatchLayerObject::EnableMatchPanels() {
    auto ui = Core::GetLayer(kMatch3UiLayerName);
    if (!ui) return;
    for (const char* name : {"Resources", "PowerUpPanel", "MiniMap", "TimerPanel"})
        if (auto control = ui->GetControl(name)) control->SetEnable(true);
    PauseTimerEffect(false);
}

void MatchLayerObject::DisableMatchPanels() {
    auto ui = Core::GetLayer(kMatch3UiLayerName);
    if (!ui) return;
    for (const char* name : {"Resources", "PowerUpPanel", "MiniMap", "TimerPanel"})
        if (auto control = ui->GetControl(name)) control->SetEnable(false);
}

// The level's strategies in their fixed order: the obstacles (1), the camera (2), the effects
// (3), the background (4), the resources (5), the mini-map (8), the interface (9) and the
// rest as numbered. The camera sets the view window.
void AddLevelStrategies(CMatchBoard& board, bool newStart) {
    board.AddStrategy(MakeBoardObstaclesStrategy());
    board.AddStrategy(MakeBoardMoveStrategy());
    board.AddStrategy(MakeBoardEffectStrategy());
    board.AddStrategy(MakeBoardBackStrategy());
    board.AddStrategy(MakeResourcesStrategy(newStart));
    board.AddStrategy(MakeBoardVeinsStrategy());          // the resource veins (6)
    board.AddStrategy(MakeBoardTreasureChestStrategy());  // the treasure chests (7)
    board.AddStrategy(MakeBoardMiniMapStrategy());
    board.AddStrategy(MakeBoardUIStrategy());
    board.AddStrategy(MakeBoardStatisticStrategy());  // the statistics (10)
    board.AddStrategy(MakeBoardRunesStrategy());      // the rune stones (11)
    board.AddStrategy(MakeBoardItemsStrategy());      // the hidden items (12)
    board.AddStrategy(MakeCrateStrategy());           // the crates (13)
    board.AddStrategy(MakeGlowCursorStrategy());      // the glow cursor (14)
    board.AddStrategy(MakeBonusGoalStrategy());       // the bonus goal (15)
    board.AddStrategy(MakeBonusUpgradesStrategy());   // the village upgrades (16)
}

namespace {

// Why a level's map cannot be played: the loader's fault, or a map without a tile layer.
std::string MapFault(const TiledMap& map) {
    const auto loader = map.GetLoader();
    if (!loader) return "the map was not loaded";
    if (!loader->GetFault().empty()) return loader->GetFault();
    if (loader->GetLayers().empty() || loader->GetWidth() == 0 || loader->GetHeight() == 0)
        return "the map holds no tiles";
    return "";
}

}  // namespace

// A map that cannot be read whole builds no board: the log names the file and the cause, and
// the layer is sent "LevelUnreadable" <map path> (its script tells the player).
void MatchLayerObject::Init(const std::string& mapPath, bool newStart) {
    // The whole build, the map's reading included; measuring runs leave its pass out.
    Core::FrameProfile::Span span("level build");
    // The pictures the level opens (its background, the board's sheets) and those of its
    // screen are made with the build, decoded side by side: the frames that then show the
    // board (the fade's switch, the pointer settling over the new layers) only draw them.
    struct MadeWithTheBuild {
        MadeWithTheBuild() { Core::StartRecordingOpenedTextures(); }
        ~MadeWithTheBuild() {
            Core::MakeRecordedTextures();
            LayersController::MakeGroupPicturesNow(kMatchGroup);
            LayersController::MakeGroupAlphaPlanesNow(kMatchGroup);
            // What the board shows later over itself (its cards, the hints its layers keep
            // hidden until they come): made ahead on workers and stored a few a frame from
            // here, so the frame that first shows one only draws it.
            for (const char* group : kBoardOverlayGroups)
                for (const auto& layer : Core::GetLayersByGroup(group)) MakeSubtreePicturesAhead(*layer);
            // The font pages of what opens over the board (a dialog's text, a puzzle's
            // labels, the summary's figures): each loaded font's page, made once.
            Core::ForEachLoadedFont([](Core::Font& font) {
                if (Core::TextureSlot* page = font.GetTexture(); page && page->texture)
                    Core::MakeTextureAhead(page->texture);
            });
        }
        MadeWithTheBuild(const MadeWithTheBuild&) = delete;
        MadeWithTheBuild& operator=(const MadeWithTheBuild&) = delete;
    } madeWithTheBuild;
    auto map = std::make_shared<TiledMap>(mapPath);
    if (const std::string fault = MapFault(*map); !fault.empty()) {
        // No board for a map that was not read whole; the layer's script tells the player
        // and takes them back.
        Core::LogFault("Match board: the level %s could not be read: %s\n", mapPath.c_str(), fault.c_str());
        DropBoard();
        m_Map.reset();
        if (auto layer = Core::GetLayer(kMatch3LayerName)) layer->PostMessage(Message("LevelUnreadable", mapPath));
        return;
    }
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
    // Decoded while the board is built; a sound played before its turn is decoded at once.
    m_DecodedSounds = g_GameSound().DecodeAhead(LevelSounds());
    m_Map = std::move(map);
    m_Board = std::make_shared<CMatchBoard>();
    m_Board->SetMatchStrategy(MakeDefaultMatchStrategy());
    AddLevelStrategies(*m_Board, newStart);
    m_Board->BuildLevel(m_Map);  // the interface strategy empties the drawer
    if (auto runes = GetRunesPanel()) runes->ClearRunes();
    if (auto panel = GetPowerUpPanel()) panel->RefreshButtons();
    m_Map->ReleaseLoader();
    SetMouseState(std::make_unique<CBoardMouseMatchingState>(*this));
    // The board's picture too: storing a window-sized target costs more than a frame here;
    // and the level picture's copy at the window's scale, for the same reason. Then the
    // drawing states of the board, its effects and the copy.
    const bool picture = m_Board->MakePicture();
    if (auto level = m_Board->GetLevelPicture()) level->MakeCopyAhead();
    if (picture) m_Board->MakeDrawingStatesAhead();
    // What opens over the board (a card, a chest's popup, a dialog, the summary, a puzzle) is
    // not built until it opens: the drawing states of its sprites are warmed up now.
    Core::WarmUpPipeline();
}

void MatchLayerObject::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "roll_back_progress") {
        if (m_Board) m_Board->SetBoardValue(BVT_RollBackProgress, 0, 0.0f, {0, 0});
    } else if (command == "uninit_map") {
        if (!m_Board) return;
        m_Board->SetBoardValue(BVT_UninitMap, 0, 0.0f, {0, 0});
        m_Board->SetPause(BPT_All);
        DropBoard();
    } else if (command == "init_map") {
        Init(message.message, true);
    } else if (command == "restart_map") {
        Init(message.message, false);
    } else if (command == "mouse_powerup_activated") {
        SetMouseState(std::make_unique<CBoardMousePowerUpState>(*this));
    } else if (command == "mouse_powerup_deactivated") {
        SetMouseState(std::make_unique<CBoardMouseMatchingState>(*this));
    } else if (command == "lock_all_before_statistic") {
        if (!m_Board) return;
        SetMouseState(std::make_unique<CBoardMouseMatchingState>(*this));
        m_Board->SetPause(BPT_Input);
        m_Board->SetActivePowerUp(0);
        TellMatchUi("SetEnableToControls", "false");
        if (auto ui = Core::GetLayer(kMatch3UiLayerName))
            if (auto runes = ui->GetControl("Runes")) runes->SetEnable(true);
        DisableMatchPanels();
        PauseTimerEffect(true);
        StopTimerWarning();
    } else if (command == "resurrect") {
        if (!m_Board) return;
        m_LevelResultShown = false;
        m_Board->SetState(GBS_Normal);
        m_Board->SetPause(BPT_None);
        TellMatchUi("SetEnableToControls", "true");
        m_Board->SetBoardValue(BVT_Resurrect, 0, 0.0f, {0, 0});
        EnableMatchPanels();
    } else if (command == "ui_clicked") {
        // A click on the interface disarms the armed power-up, but never the morning star.
        if (!m_Board || !m_MouseState || m_MouseState->GetKind() != CBoardMouseStateBase::PowerUpKind) return;
        const int armed = m_Board->GetActivePowerUp();
        if (armed == kMorningStarType) return;
        if (auto panel = GetPowerUpPanel()) panel->SetButtonReady(armed);
        m_Board->SetActivePowerUp(0);
        SetMouseState(std::make_unique<CBoardMouseMatchingState>(*this));
    } else if (command == "layer_disabled") {
        if (!m_Board) return;
        hideCursorGlow();
        m_Board->SetBoardValue(BVT_LayerDisabled, 0, 0.0f, {0, 0});
        PauseTimerEffect(true);
        StopTimerWarning();
    } else if (command == "layer_enabled") {
        PauseTimerEffect(false);
    } else if (command == "CursorChanged") {
        if (m_Board) m_Board->SetBoardValue(BVT_CursorChanged, 0, 0.0f, {0, 0});
    } else if (command == "CheatNullTimer") {
        if (auto timer = GetTimerPanel()) timer->SetAlmostExpired();
    }
}

void MatchLayerObject::Update(float dt) {
    if (!m_Board) return;
    // While the control is disabled the board still runs outside normal play, so the
    // interface fades and the end of a level go on.
    if (!GetEnable() && m_Board->GetState() == GBS_Normal) return;
    m_Board->Update(dt);
    // The board's update may have ended the level, or a strategy may have dropped it.
    if (!m_Board || m_LevelResultShown) return;
    if (m_Board->GetState() == GBS_Win || m_Board->GetState() == GBS_Failed) EndLevel();
}

void MatchLayerObject::EndLevel() {
    m_LevelResultShown = true;
    RemovePowerUpCursor();
    if (auto ui = Core::GetLayer(kMatch3UiLayerName))
        if (auto miniMap = ui->GetControl("MiniMap")) miniMap->ReceiveMessage(Message("release_jump_cursor", ""));
    Setting& setting = g_Setting();
    UserSetting& user = setting.User();
    if (m_Board->GetState() == GBS_Win) {
        g_GameSound().PlaySound(Sounds::kLevelComplete, false);
        user.GetCurrentLevel() += 1;
        std::vector<int16_t>& queue = user.Lists[IdList::LevelQueue];
        if (!queue.empty()) queue.erase(queue.begin());
        if (user.GetCurrentLevel() > kQueueRefillLevel && queue.empty()) {
            // The late levels come round again, each block in a new order.
            for (int16_t n : Shuffled(21, 30)) queue.push_back(n);
            for (int16_t n : Shuffled(31, 40)) queue.push_back(n);
        }
        user.GetLevelWin() = true;
        // The level is over: the next one starts from a fresh snapshot.
        setting.LevelInProgress = false;
        if (auto debug = Core::GetLayer(kDebugLayerName)) debug->PostMessage(Message("UpdateLevelNumber", ""));
        make_transition(kMatch3LayerName, kLevelStatisticLayerName, false, false);
    } else {
        user.GetLevelWin() = false;
        make_transition(kMatch3LayerName, "OutOfTimePopup", false, false);
    }
    setting.Save();
}

void MatchLayerObject::Render() {
    if (m_Board) m_Board->Render();
}

}  // namespace Match
