#include "minigames/MiniGameLayerObject.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Atlas.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/MinigameComponent.h"
#include "core/RenderDevice.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "minigames/MinigameType.h"
#include "minigames/WinAnim.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/castle/CastleCore.h"
#include "minigames/castle/CastleEditor.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/lightcave/LightCaveCore.h"
#include "minigames/lightcave/LightCaveEditor.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "minigames/movewater/MoveWaterEditor.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"
#include "minigames/raftbuilder/RaftBuilderEditor.h"
#include "ui/Text.h"

namespace {

constexpr const char* kHostGroup = "minigame_group";
constexpr const char* kBoardGroup = "match3";

constexpr const char* kCloseButton = "CloseMinigameBtn";
constexpr const char* kResetButton = "ResetMinigameBtn";
constexpr const char* kSkipButton = "SkipMinigameBtn";
constexpr const char* kInstructionsButton = "InstructionsBtn";

// The three buttons that follow the host's state; the skip button follows the layout.
constexpr const char* kSwitchedButtons[] = {kCloseButton, kResetButton, kInstructionsButton};

constexpr float kOutcomeSeconds = 3.05f;
constexpr float kInstructionsSeconds = 0.5f;
constexpr int kGoldPerMapLevel = 5;

// What a type opens with: its instructions text, its own atlases and the effects its play
// sounds (decoded ahead when it opens).
struct TypeResources {
    const char* instructions;
    const char* atlases[2];
    std::initializer_list<const char*> sounds;
};
const TypeResources kTypeResources[] = {
    {"MINIGAMES.Instructions_Castle",
     {"art/minigames/castle_atlas.xml", nullptr},
     {Sounds::kMoveWaterPickup, Sounds::kMoveWaterPutdown, Sounds::kSwipe, Sounds::kCastleCompleteClue,
      Sounds::kCastleUncompleteClue}},
    {"MINIGAMES.Instructions_Glyphs",
     {"art/minigames/glyphs_atlas.xml", nullptr},
     {Sounds::kGlyphsFillInCell, Sounds::kGlyphsCompleteRow, Sounds::kGlyphsMessUp}},
    {"MINIGAMES.Instructions_MoveWater",
     {"art/minigames/movewater_atlas.xml", nullptr},
     {Sounds::kMoveWaterPickup, Sounds::kMoveWaterPutdown, Sounds::kMoveWaterComplete}},
    {"MINIGAMES.Instructions_AccessArea", {nullptr, nullptr}, {}},
    {"MINIGAMES.Instructions_LightCave",
     {"art/minigames/lightcave_atlas.xml", nullptr},
     {Sounds::kLightCaveMirrorRotate, Sounds::kLightCaveCrystalLightUp}},
    {"MINIGAMES.Instructions_RaftBuilder",
     {"art/minigames/raftbuilder_atlas.xml", nullptr},
     {Sounds::kMoveWaterPickup, Sounds::kMoveWaterPutdown}},
    {"MINIGAMES.Instructions_BridgeBuilder",
     {"art/minigames/bridge_atlas.xml", "art/minigames/bridgebuilder_atlas.xml"},
     {Sounds::kBridgeBuilderMatchMade, Sounds::kBridgeBuilderWrong, Sounds::kBridgeBuilderCreateWood}},
    {"MINIGAMES.Instructions_Lockpicking",
     {"art/minigames/lockpicking_atlas.xml", nullptr},
     {Sounds::kLockpickingMatchMade, Sounds::kLockpickingTumblerTripped, Sounds::kLockpickingClearRow,
      Sounds::kLockpickingTwoMatch}},
};

// The fanfare of a won puzzle (CWinAnim::ShowWin).
constexpr const char* kWinSound = Sounds::kPuzzleCompleted;

void LoadAtlas(const char* path) {
    load_atlas(path);
    if (Atlas* atlas = get_atlas(path)) atlas->load();
}

}  // namespace

MiniGameCorePtr CreateMinigameCore(int type, int level, bool editor) {
    switch (type) {
        case MGT_Castle:
            if (editor) return std::make_shared<CCastleEditor>(level);
            return std::make_shared<CCastleCore>(level);
        case MGT_Glyphs:
            return std::make_shared<CGlyphsCore>(level);  // plays and edits
        case MGT_RaftBuilder:
            if (editor) return std::make_shared<CRaftBuilderEditor>(level);
            return std::make_shared<CRaftBuilderCore>(level);
        case MGT_Lockpicking:
            return std::make_shared<CLockpickingCore>(level);  // has no editor: opens to play
        case MGT_MoveWater:
            if (editor) return std::make_shared<CMoveWaterEditor>(level);
            return std::make_shared<CMoveWaterCore>(level);
        case MGT_LightCave:
            if (editor) return std::make_shared<CLightCaveEditor>(level);
            return std::make_shared<CLightCaveCore>(level);
        case MGT_BridgeBuilder:
            return std::make_shared<CBridgeBuilderCore>(level);  // no editor: both modes play
        default:
            return {};
    }
}

MiniGameLayerObject::MiniGameLayerObject(const std::string& name, Core::XmlNode* xml)
    : Core::CControl(name, xml), CActionWorker(), m_coreFactory(&CreateMinigameCore) {}

MiniGameLayerObject::~MiniGameLayerObject() {
    // The instruction tweens hold the panel; they finish before the pieces go.
    ClearActions();
    if (m_core) m_core->StopActions();
}

void MiniGameLayerObject::InitFromXml(const std::shared_ptr<MiniGameLayerObject>& self, Core::XmlNode*) {
    m_winAnim = std::make_shared<CWinAnim>();
    m_winAnim->Build();
    attach_node(m_winAnim);
    m_winAnim->SetPosition(ScalePointI(700, 350));

    m_frame = std::make_shared<CMinigameComponent>();
    m_frame->SetImage("art/minigames/minigamesframe.png");
    m_frame->SetPosition(ScalePointI(-20, -20));
    attach_node(m_frame);

    m_instructionsPanel = std::make_shared<CMinigameComponent>();
    attach_node(m_instructionsPanel);
    m_instructionsPanel->SetOpacity(0.0f);
    m_instructionsPanel->SetScale(glm::vec2(0.0f, 0.0f));

    m_instructionsBackground = std::make_shared<CMinigameComponent>();
    m_instructionsBackground->SetImageWithPivot("art/ui/UI_confirmation_message.png", glm::vec2(300.0f, 190.0f));
    if (Core::Geometry* g = m_instructionsBackground->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    m_instructionsPanel->attach_node(m_instructionsBackground);

    m_instructionsText = std::make_shared<Core::CText>();
    m_instructionsText->SetFont(get_font(kRomanFont40));
    m_instructionsText->SetWidth(530);
    m_instructionsText->SetHeight(320);
    m_instructionsPanel->attach_node(m_instructionsText);
}

// ---- messages -----------------------------------------------------------------------------

void MiniGameLayerObject::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    const bool finished = m_core && m_core->IsFinished();
    if (command == kCloseButton) {
        // An editor that reached a won state can still be left.
        if (!finished || m_editorMode) CloseMinigame();
    } else if (command == kInstructionsButton) {
        if (!finished) ShowInstructions();
    } else if (command == kResetButton) {
        if (!finished) CreateMinigame(m_minigameType, m_level, true);
    } else if (command == kSkipButton) {
        if (!finished) AskSkipMinigame();
    } else if (command == "SetParentPopup") {
        m_parentPopup = message.message;
    } else if (command == "SetParentGroup") {
        m_parentGroup = message.message;
    } else if (command == "SetLevel") {
        m_level = std::atoi(message.message.c_str());
    } else if (command == "SetEditorMode") {
        m_editorMode = message.message == "true";
    } else if (command == "InitMinigame") {
        PostToLayer(kTutorialsLayerName, kHideTutorialMsg, "");
        m_typeName = message.message;
        m_minigameType = ParseMinigameType(m_typeName);
        ClearActions();
        // Cleared with the runner: a panel that was still growing must not stay half open.
        DropInstructions();
        LayoutButtons(m_minigameType == MGT_Lockpicking);
        CreateMinigame(m_minigameType, m_level, false);
    } else if (command == "ResolveMinigame") {
        if (m_core && m_core->GetOutcomeState() != CMiniGameCore::Won) m_core->Win();
    } else if (command == "OnCloseConfirmSkipMinigame") {
        if (message.message == "true") SkipMinigame();
    }
    // "OnCloseCantSkipMinigame" and everything else: nothing.
}

// ---- creating -----------------------------------------------------------------------------

void MiniGameLayerObject::CreateMinigame(int type, int level, bool reset) {
    m_busy = false;
    m_won = false;
    if (m_winAnim) {
        m_winAnim->ClearActions();
        if (m_winAnim->GetCaption()) m_winAnim->GetCaption()->SetOpacity(0.0f);
        m_winAnim->MakePageAhead();
    }

    if (!reset) {
        // The board's power-up pieces leave the cursor while a puzzle is open. A piece that
        // is not there keeps the one saved before (a second opening without a close).
        std::shared_ptr<Core::CNode> cursor = GetCursorRoot();
        if (std::shared_ptr<Core::CNode> powerup = cursor->GetChild("powerup")) {
            m_savedPowerup = powerup;
            cursor->RemoveChild(powerup);
            if (g_Setting().User().GetCustomCursor())
                if (std::shared_ptr<Core::CNode> custom = cursor->GetChild("CustomCursorNode"))
                    custom->SetVisible(true);
        }
        if (std::shared_ptr<Core::CNode> sunburst = cursor->GetChild("powerup_sunburst")) {
            m_savedSunburst = sunburst;
            cursor->RemoveChild(sunburst);
        }

        LoadAtlas(kMinigamesAtlasPath);
        std::vector<std::string> sounds{kWinSound};
        if (type >= 0 && type < int(std::size(kTypeResources))) {
            const TypeResources& resources = kTypeResources[type];
            if (m_instructionsText)
                m_instructionsText->SetText(Core::GetTextById(Core::Utf8ToWide(resources.instructions)));
            for (const char* atlas : resources.atlases)
                if (atlas) LoadAtlas(atlas);
            sounds.insert(sounds.end(), resources.sounds.begin(), resources.sounds.end());
        }
        // Decoded on the sound manager's thread while the puzzle is played; freed when it closes.
        for (const std::string& name : g_GameSound().DecodeAhead(sounds)) m_decodedSounds.push_back(name);
        if (m_instructionsText) m_instructionsText->Update(0.1f);
    }

    if (m_core) {
        m_core->StopActions();
        RemoveChild(m_core);
        m_core.reset();
    }

    m_core = m_coreFactory ? m_coreFactory(type, level, m_editorMode) : MiniGameCorePtr();
    if (!m_core) {
        // A content fault: what sent the player here (an obstacle's kind, a chest) names a kind
        // that has no puzzle.
        Core::LogFault("Minigame %s (type %d) cannot be played yet; it is closed\n", m_typeName.c_str(), type);
        CloseMinigame();
        return;
    }
    attach_node(m_core);
    m_core->SetOrigin(ScalePointI(277, 156));
    if (m_editorMode)
        m_core->SetEditorMode();
    else
        m_core->SetGameMode();
    m_core->Init();

    EnableButtons();

    auto& seen = g_Setting().User().MinigamesSeen;
    if (!seen.count(m_typeName)) {
        ShowInstructions();
        seen.insert(m_typeName);
    }
    if (!reset) MakeDrawingStatesAhead();
}

void MiniGameLayerObject::MakeDrawingStatesAhead() {
    // The screen's layers as its first frame draws them, their pictures made now as that frame
    // would make them.
    Core::MakeWindowDrawingStatesAhead(
        [] {
            std::vector<std::shared_ptr<Core::CLayer>> layers;
            for (const auto& layer : Core::GetLayersByGroup(kHostGroup))
                if (!LayersController::HasLayer(layer->GetName())) layers.push_back(layer);
            std::stable_sort(layers.begin(), layers.end(),
                             [](const auto& a, const auto& b) { return a->GetRenderOrder() < b->GetRenderOrder(); });
            for (const auto& layer : layers) layer->Render();
        },
        true);
    // The instructions panel when it opens with the screen, growing (its colour faded) and
    // shown; its pictures not made yet are made ahead for the frames that grow it.
    if (!m_instructionsPanel || m_instructionsState != Opening) return;
    Core::MakeWindowDrawingStatesAhead(
        [this] {
            const float opacity = m_instructionsPanel->GetOpacity();
            const glm::vec2 scale = m_instructionsPanel->GetScale();
            m_instructionsPanel->SetScale(glm::vec2(1.0f));
            for (const float shown : {0.5f, 1.0f}) {
                m_instructionsPanel->SetOpacity(shown);
                m_instructionsPanel->DrawIfVisible();
            }
            m_instructionsPanel->SetOpacity(opacity);
            m_instructionsPanel->SetScale(scale);
        },
        false);
}

// ---- buttons ------------------------------------------------------------------------------

std::shared_ptr<Core::CControl> MiniGameLayerObject::FindButton(const std::string& name) {
    const std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kMinigameLayerName);
    return layer ? layer->GetControl(name) : nullptr;
}

void MiniGameLayerObject::LayoutButtons(bool lockpicking) {
    struct Place {
        const char* name;
        int lockpickingX, otherX;
    };
    for (const Place& place :
         {Place{kInstructionsButton, 250, 100}, Place{kResetButton, 550, 400}, Place{kCloseButton, 850, 1000}}) {
        if (auto button = FindButton(place.name))
            button->SetPosition(ScalePointI(lockpicking ? place.lockpickingX : place.otherX, 745));
    }
    if (auto skip = FindButton(kSkipButton)) {
        // A lock cannot be bought open, and an editor has nothing to skip.
        if (lockpicking || m_editorMode) {
            skip->SetVisible(false);
            skip->SetEnable(false);
        } else {
            skip->SetPosition(ScalePointI(700, 745));
            skip->SetVisible(true);
            skip->SetEnable(true);
        }
    }
}

void MiniGameLayerObject::SetButtonsEnabled(bool enable) {
    for (const char* name : kSwitchedButtons) {
        if (auto button = FindButton(name)) {
            button->SetEnable(enable);
            button->ReceiveMessage(Message(enable ? "Enable" : "Disable", name));
        }
    }
}

void MiniGameLayerObject::EnableButtons() { SetButtonsEnabled(true); }

void MiniGameLayerObject::DisableMinigameButtons() { SetButtonsEnabled(false); }

// ---- instructions -------------------------------------------------------------------------

glm::vec2 MiniGameLayerObject::InstructionsButtonPosition() const {
    // The button's place in its layer, taken as a place in the host's space; without the
    // button the panel grows where it stands.
    if (auto button = FindButton(kInstructionsButton)) return button->GetPosition();
    return m_instructionsPanel->GetPosition();
}

void MiniGameLayerObject::ShowInstructions() {
    m_instructionsState = Opening;
    DisableMinigameButtons();
    const glm::vec2 from = InstructionsButtonPosition();
    m_instructionsPanel->SetPosition(from);
    AddParallelAction(MakeScaleAction(m_instructionsPanel, kInstructionsSeconds, glm::vec2(0.0f), glm::vec2(1.0f)));
    AddParallelAction(MakeOpacityAction(m_instructionsPanel, kInstructionsSeconds, 0.0f, 1.0f));
    ActionPtr move = MakeMoveAction(m_instructionsPanel, kInstructionsSeconds, from, ScalePointI(685, 350));
    move->AddNext(MakeExecuteAction([this] { m_instructionsState = Shown; }));
    AddParallelAction(move);
}

void MiniGameLayerObject::DropInstructions() {
    m_instructionsState = Hidden;
    if (!m_instructionsPanel) return;
    m_instructionsPanel->SetOpacity(0.0f);
    m_instructionsPanel->SetScale(glm::vec2(0.0f, 0.0f));
}

void MiniGameLayerObject::HideInstructions() {
    m_instructionsState = Closing;
    AddParallelAction(MakeOpacityAction(m_instructionsPanel, kInstructionsSeconds, 1.0f, 0.0f));
    AddParallelAction(MakeScaleAction(m_instructionsPanel, kInstructionsSeconds, glm::vec2(1.0f), glm::vec2(0.0f)));
    ActionPtr move =
        MakeMoveAction(m_instructionsPanel, kInstructionsSeconds, ScalePointI(685, 350), InstructionsButtonPosition());
    move->AddNext(MakeExecuteAction([this] {
        m_instructionsState = Hidden;
        EnableButtons();
        PostToLayer(kTutorialsLayerName, kHideTutorialMsg, "");
        if (!g_Setting().User().GetRelaxedMode()) PostToLayer(kTutorialsLayerName, kShowTutorialMsg, "Tutorial_27");
    }));
    AddParallelAction(move);
}

// ---- outcome ------------------------------------------------------------------------------

void MiniGameLayerObject::PostToLayer(const std::string& layer, const std::string& command,
                                      const std::string& argument) {
    if (std::shared_ptr<Core::CLayer> target = Core::GetLayer(layer)) target->PostMessage(Message(command, argument));
}

void MiniGameLayerObject::OnMinigameWon() {
    m_busy = true;
    // The puzzle's instructions end with it (a puzzle can be won before they were read); the
    // runner holds nothing else yet.
    ClearActions();
    DropInstructions();
    // An editor stays open; its buttons are quiet (the core is finished) except "Close".
    if (m_editorMode) return;
    DisableMinigameButtons();
    m_winAnim->ShowWin();
    m_won = true;
    ActionPtr wait = MakeWaitAction(kOutcomeSeconds);
    wait->AddNext(MakeExecuteAction([this] { CloseMinigame(); }));
    AddAction(wait);
}

void MiniGameLayerObject::OnMinigameLost() {
    m_busy = true;
    ClearActions();
    DropInstructions();
    if (m_editorMode) return;
    DisableMinigameButtons();
    m_won = false;
    m_winAnim->ShowLose();
    ActionPtr wait = MakeWaitAction(kOutcomeSeconds);
    wait->AddNext(MakeExecuteAction([this] { CreateMinigame(m_minigameType, m_level, true); }));
    AddAction(wait);
}

void MiniGameLayerObject::CloseMinigame() {
    PostToLayer(kTutorialsLayerName, kHideTutorialMsg, "Tutorial_27");
    if (m_parentGroup == kBoardGroup) PostToLayer(m_parentPopup, m_won ? "MinigameCompleted" : "MinigameClosed", "0");
    RestoreCursorPieces();
    make_transition(kHostGroup, m_parentGroup, true, true);
}

void MiniGameLayerObject::OnLayerHidden() { ReleaseMadeAhead(); }

void MiniGameLayerObject::ReleaseMadeAhead() {
    // The fanfare may still be heard: each sound goes once its channel is silent.
    if (!m_decodedSounds.empty()) g_GameSound().ReleaseSounds(m_decodedSounds);
    m_decodedSounds.clear();
    if (m_winAnim) {
        // The caption went with the screen; its page goes back to being unmade.
        m_winAnim->ClearActions();
        if (m_winAnim->GetCaption()) m_winAnim->GetCaption()->SetOpacity(0.0f);
        m_winAnim->ReleasePage();
    }
}

int MiniGameLayerObject::GetSkipPrice() const { return kGoldPerMapLevel * g_Setting().User().GetCurrentLevel(); }

void MiniGameLayerObject::AskSkipMinigame() {
    const std::shared_ptr<Core::CLayer> confirm = Core::GetLayer(kConfirmLayerName);
    if (!confirm) return;
    // Only a skip on the board is paid (SkipMinigame); elsewhere the question names no price.
    const bool paid = m_parentGroup == kBoardGroup;
    const int price = GetSkipPrice();
    const bool canPay = !paid || !(g_Setting().GetResourceCount(KX::RT_Gold) < price);
    confirm->PostMessage(Message("SetParentGroup", kHostGroup));
    confirm->PostMessage(Message("SetParentLayer", kMinigameLayerName));
    confirm->PostMessage(Message("ShowDontShowAgain", "false"));
    confirm->PostMessage(Message("SetSingleButton", canPay ? "false" : "true"));
    confirm->PostMessage(
        Message("SetResultCommand", canPay ? "OnCloseConfirmSkipMinigame" : "OnCloseCantSkipMinigame"));
    if (paid) confirm->PostMessage(Message("SetMinigameLevel", ToString<int>(price, -1)));
    confirm->PostMessage(Message("SetCaptionById", !paid    ? "UI.SkipMinigameFree"
                                                   : canPay ? "UI.SkipMinigameConfirmation"
                                                            : "UI.CantSkipMinigameConfirmation"));
    make_transition_rubber(kHostGroup, "confirm_group", false, 0.3f, true);
}

void MiniGameLayerObject::SkipMinigame() {
    PostToLayer(kTutorialsLayerName, kHideTutorialMsg, "Tutorial_27");
    if (m_parentGroup == kBoardGroup) {
        const int price = GetSkipPrice();
        g_Setting().AddResource(KX::RT_Gold, -price);
        PostToLayer(m_parentPopup, "MinigameCompleted", ToString<int>(price, -1));
        if (std::shared_ptr<Core::CLayer> panel = Core::GetLayer(kMatch3UiLayerName))
            if (std::shared_ptr<Core::CControl> resources = panel->GetControl("Resources"))
                resources->ReceiveMessage(Message("UpdateCounters", ""));
    }
    RestoreCursorPieces();
    make_transition(kHostGroup, m_parentGroup, true, true);
}

void MiniGameLayerObject::RestoreCursorPieces() {
    std::shared_ptr<Core::CNode> cursor = GetCursorRoot();
    if (m_savedPowerup) {
        if (g_Setting().User().GetCustomCursor())
            if (std::shared_ptr<Core::CNode> custom = cursor->GetChild("CustomCursorNode")) custom->SetVisible(false);
        cursor->attach_node(m_savedPowerup);
    }
    if (m_savedSunburst) cursor->attach_node(m_savedSunburst);
    // Given back once: a later close must not bring back a piece the board has dropped since.
    m_savedPowerup.reset();
    m_savedSunburst.reset();
}

// ---- frame and pointer --------------------------------------------------------------------

void MiniGameLayerObject::Update(float dt) {
    UpdateActions(dt);
    if (m_winAnim) m_winAnim->Update(dt);
    if (!m_core) return;
    m_core->Update(dt);
    if (m_busy || m_core->GetOutcomeState() == CMiniGameCore::Handled) return;
    // A closing animation on the core's own runner plays out before the outcome is taken up.
    if (!m_core->HasActions() && m_core->GetOutcomeState() == CMiniGameCore::Won) {
        m_core->SetOutcomeState(CMiniGameCore::Handled);
        OnMinigameWon();
    }
    if (m_busy || m_core->HasActions()) return;
    if (m_core->GetOutcomeState() == CMiniGameCore::Lost) {
        m_core->SetOutcomeState(CMiniGameCore::Handled);
        OnMinigameLost();
    }
}

void MiniGameLayerObject::Render() {
    if (m_core) m_core->Draw();
    if (m_frame) m_frame->Core::CNode::Render();
    if (m_core) m_core->DrawOverlay();
    if (m_winAnim) m_winAnim->DrawIfVisible();
    if (m_instructionsPanel) m_instructionsPanel->DrawIfVisible();
}

bool MiniGameLayerObject::MouseDown(const glm::ivec2& position, int) {
    if (m_busy) return false;
    switch (m_instructionsState) {
        case Shown:
            HideInstructions();
            return true;
        case Hidden:
            return m_core ? m_core->MouseDown(glm::vec2(position)) : false;
        default:
            return true;  // opening or closing: the press goes nowhere
    }
}

bool MiniGameLayerObject::MouseMove(const glm::ivec2& position) {
    if (m_busy) return false;
    if (m_instructionsState == Hidden && m_core) m_core->MouseMove(glm::vec2(position));
    return true;
}

void MiniGameLayerObject::MouseUp(const glm::ivec2& position, int) {
    if (!m_busy && m_instructionsState == Hidden && m_core) m_core->MouseUp(glm::vec2(position));
}
