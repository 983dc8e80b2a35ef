#pragma once
// MiniGameLayerObject: the control that runs the puzzles (layer type "MiniGameLayerObject",
// in "minigame_layer" of the group "minigame_group", followed in its layer by the buttons
// "InstructionsBtn", "ResetMinigameBtn", "SkipMinigameBtn" and "CloseMinigameBtn", which post
// their own names). Scripts configure it with messages and open a puzzle with "InitMinigame":
//   "SetParentPopup" <layer>   the layer that gets the outcome (on the board: the obstacle's)
//   "SetParentGroup" <group>   the group to return to ("match3" on the board)
//   "SetLevel" <n>             the puzzle's level (decimal, as atoi reads it)
//   "SetEditorMode" "true"     open as a level editor (any other text: play)
//   "InitMinigame" <type name> create the core ("MGT_Glyphs", ...) and show it
//   "ResolveMinigame"          win the running puzzle (debug and scripts)
// The host steps its core once per frame, draws it in its frame, shows the instructions the
// first time a player opens a type, and when the core is won or lost plays the outcome:
// a win reports back after 3.05 s ("MinigameCompleted" "0" to the popup when the parent
// group is "match3") and returns to the parent group; a loss rebuilds the level. "Close"
// reports "MinigameClosed"; "Skip" asks "confirm_layer" and, accepted, reports
// "MinigameCompleted" with the gold paid. The cores never call the host: it watches their
// outcome state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "minigames/MinigameCore.h"
#include "ui/Control.h"

class CMinigameComponent;
class CWinAnim;

namespace Core {
class CText;
class CNode;
}  // namespace Core

class MiniGameLayerObject : public Core::CControl, public CActionWorker {
public:
    // Instructions panel states; only Hidden lets the pointer reach the core.
    enum InstructionsState : int { Hidden = -1, Opening = 0, Shown = 1, Closing = 2 };

    // Makes the core for a type, a level and the editor flag; null for a type without a puzzle.
    using CoreFactory = std::function<MiniGameCorePtr(int type, int level, bool editor)>;

    MiniGameLayerObject(const std::string& name, Core::XmlNode* xml);
    ~MiniGameLayerObject() override;

    // Builds the win caption, the frame, and the instructions panel with its background and
    // text; the element is not read.
    void InitFromXml(const std::shared_ptr<MiniGameLayerObject>& self, Core::XmlNode* xml);

    // Exact commands (see the top of this file); never passed to the control base.
    void ReceiveMessage(const Message& message) override;
    // The host's action runner, the caption, the core once, then the outcome test. Child
    // controls are not walked: the core is stepped here and only here.
    void Update(float dt) override;
    // Core, frame, core overlay, caption, instructions panel; nothing else.
    void Render() override;
    // Busy: false. Instructions shown: start hiding them, true. Hidden: the core's answer.
    // Opening or closing: true (swallowed).
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Busy: false; otherwise true, and the core's MouseMove while the instructions are hidden.
    bool MouseMove(const glm::ivec2& position) override;
    // The core's MouseUp when not busy and the instructions are hidden.
    void MouseUp(const glm::ivec2& position, int button) override;

    // Clears the outcome, starts making the caption's page, (unless resetting) takes the
    // cursor's power-up pieces, loads the atlases and the instructions text and starts decoding
    // the puzzle's sounds, then replaces the core, enables the buttons, shows the instructions
    // the first time the player meets the type and (unless resetting) makes the screen's
    // drawing states. A type without a puzzle is reported and closed as if the player had
    // closed it.
    void CreateMinigame(int type, int level, bool reset);
    // The driver's code for the drawing states of the screen about to open (its layers, the
    // instructions panel), made now rather than in its first frame.
    void MakeDrawingStatesAhead();
    void ShowInstructions();
    void HideInstructions();
    // Takes the panel away at once, whatever its state (no buttons or tutorials change).
    void DropInstructions();
    // Reports (from "match3"), gives the cursor pieces back and returns to the parent group.
    void CloseMinigame();
    // The price question to "confirm_layer" (nothing when that layer does not exist).
    void AskSkipMinigame();
    // Pays (from "match3"), reports "MinigameCompleted" with the price, returns.
    void SkipMinigame();
    // 5 gold times the player's map level.
    int GetSkipPrice() const;
    // Lockpicking and the editors hide "Skip".
    void LayoutButtons(bool lockpicking);
    void EnableButtons();
    void DisableMinigameButtons();
    void RestoreCursorPieces();
    // The puzzle's screen went (its layer popped): what its opening made ahead for its play and
    // win goes with it, the sounds it decoded (each once silent) and the caption's font page.
    void OnLayerHidden() override;
    void ReleaseMadeAhead();

    // Replaces the core factory (tests use a core of their own).
    void SetCoreFactory(CoreFactory factory) { m_coreFactory = std::move(factory); }

    // ---- inspection ----
    const MiniGameCorePtr& GetCore() const { return m_core; }
    bool IsBusy() const { return m_busy; }
    bool IsWon() const { return m_won; }
    bool IsEditorMode() const { return m_editorMode; }
    int GetLevel() const { return m_level; }
    int GetMinigameType() const { return m_minigameType; }
    const std::string& GetParentGroup() const { return m_parentGroup; }
    const std::string& GetParentPopup() const { return m_parentPopup; }
    int GetInstructionsState() const { return m_instructionsState; }
    const std::shared_ptr<CWinAnim>& GetWinAnim() const { return m_winAnim; }
    const std::shared_ptr<CMinigameComponent>& GetInstructionsPanel() const { return m_instructionsPanel; }
    const std::shared_ptr<Core::CText>& GetInstructionsText() const { return m_instructionsText; }
    const std::shared_ptr<CMinigameComponent>& GetFrame() const { return m_frame; }

private:
    void OnMinigameWon();
    void OnMinigameLost();
    // A message to a registered layer; nothing when it does not exist.
    static void PostToLayer(const std::string& layer, const std::string& command, const std::string& argument);
    // One of the four buttons of "minigame_layer"; null when it is missing.
    static std::shared_ptr<Core::CControl> FindButton(const std::string& name);
    void SetButtonsEnabled(bool enable);
    glm::vec2 InstructionsButtonPosition() const;

    CoreFactory m_coreFactory;
    MiniGameCorePtr m_core;
    bool m_busy = false;
    bool m_editorMode = false;
    int m_level = 0;
    std::string m_parentGroup;
    int m_minigameType = 0;
    std::string m_parentPopup;
    std::string m_typeName;
    std::shared_ptr<CMinigameComponent> m_instructionsPanel;
    std::shared_ptr<CMinigameComponent> m_instructionsBackground;
    std::shared_ptr<Core::CText> m_instructionsText;
    int m_instructionsState = Hidden;
    std::shared_ptr<CMinigameComponent> m_frame;
    std::shared_ptr<CWinAnim> m_winAnim;
    bool m_won = false;
    std::shared_ptr<Core::CNode> m_savedPowerup;
    std::shared_ptr<Core::CNode> m_savedSunburst;
    // The sounds decoded ahead for the open puzzle (DecodeAhead's answer), freed when it closes.
    std::vector<std::string> m_decodedSounds;
};

// The puzzles, by type and editor flag (glyphs plays and edits with one core; the castle, the
// raft builder, move water and the light cave have a level editor of their own; the
// lockpicking and the bridge builder have no editor and play in both modes); null for the
// others.
MiniGameCorePtr CreateMinigameCore(int type, int level, bool editor);
