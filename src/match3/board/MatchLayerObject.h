#pragma once
// Match::MatchLayerObject: the control that puts a level on screen (layer type
// "MatchLayerObject", the control "match3_object" of "match3_layer"). It lives as long as its
// layer; a level's board, map and match rule come and go with its messages:
//   "init_map" <map path>     builds a level (a new start: the profile's level snapshot)
//   "restart_map" <map path>  builds it again (the snapshot stays)
//   "roll_back_progress"      BVT_RollBackProgress
//   "uninit_map"              BVT_UninitMap, pause BPT_All, the board is torn down
//   "mouse_powerup_activated"    a fresh power-up mouse state (a power-up was armed)
//   "mouse_powerup_deactivated"  a fresh matching mouse state
//   "lock_all_before_statistic"  a fresh matching state, input paused, no armed power-up,
//                             "match3_ui" told "SetEnableToControls" false, its "Runes"
//                             enabled and the other panels disabled, the timer's effect
//                             paused and "timer_running_out" faded out
//   "resurrect"               back to play after a loss: GBS_Normal, no pause, BVT_Resurrect,
//                             the panels enabled, the end of the level may come again
//   "ui_clicked"              while a power-up other than the morning star (7) is armed in
//                             the power-up state: its button is ready again, nothing is
//                             armed, a fresh matching state
//   "layer_disabled"          BVT_LayerDisabled, the timer's effect paused, its warning faded
//   "layer_enabled"           the timer's effect runs again
//   "CursorChanged"           BVT_CursorChanged;  "CheatNullTimer"  the timer almost runs out
// Every other command does nothing, and the board's commands nothing without a board. Each
// frame it runs the board's update (unless there is no board, or the control is disabled
// while the board is in GBS_Normal) and draws it. The first frame that finds the board won
// or lost ends the level, once per board: on a win "level_complete" plays, the profile's
// level advances (and its level queue with it) and "LevelSatisticPopup" opens; on a loss
// "OutOfTimePopup" opens; then the settings are saved.
// The build also decodes the level's sounds (LevelSounds) on the sound manager's decoding
// thread, so that their first plays cost no frame a decoding; those it decoded are freed with
// the board (each once silent).
// Mouse events become board pixels ((point - zoomed offset) / scale, rounded down) for the
// current mouse state; none is consumed.
// Scripts reach it as "MatchLayerObject" with "MatchBoard get_board()" and
// "void receive_message(const Message &in)".

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ui/Control.h"

class TiledMap;

namespace Match {

class CMatchBoard;
class CBoardMouseStateBase;

class MatchLayerObject : public Core::CControl {
public:
    MatchLayerObject(const std::string& name, Core::XmlNode* xml);
    ~MatchLayerObject() override;

    // Builds a level from the map at `mapPath`: the match panels enabled, "match3" made the
    // current group, the level-start snapshot (on a new start while no level is in progress),
    // the settings saved, the map loaded, the old board torn down and a new one made with
    // the match rule and the registered strategies, the level built, the power-up buttons
    // refreshed and the map's loader released.
    void Init(const std::string& mapPath, bool newStart);
    // In "match3_ui": the resources panel, power-up panel, mini-map and timer panel are
    // enabled and the timer's effect runs.
    void EnableMatchPanels();
    // The same four panels disabled (the timer's effect is left as it is).
    void DisableMatchPanels();

    // The new state becomes current and the old one is deleted; the old one's clean-up
    // (Leave) runs first only when its kind differs. A state may hand over from inside its
    // own handler and must not touch itself afterwards.
    void SetMouseState(std::unique_ptr<CBoardMouseStateBase> state);
    CBoardMouseStateBase* GetMouseState() const { return m_MouseState.get(); }
    // A layout point in board pixels (rounded down, so points left of or above the map are
    // negative).
    glm::ivec2 ToBoardPixel(const glm::ivec2& layout) const;

    void ReceiveMessage(const Message& message) override;
    // BVT_BoardMouseDown with the board pixel, then the state's press unless input is
    // paused; then, while the board is invisible, a press asks "match3_ui" to "ShowUI".
    // Never consumed.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Unless input is paused: the board's mouse position, then the state's move. False.
    bool MouseMove(const glm::ivec2& position) override;
    void MouseUp(const glm::ivec2& position, int button) override;
    void Update(float dt) override;
    void Render() override;

    const std::shared_ptr<CMatchBoard>& GetBoard() const { return m_Board; }
    const std::shared_ptr<TiledMap>& GetMap() const { return m_Map; }
    // The end of the level has been handled for this board.
    bool IsLevelResultShown() const { return m_LevelResultShown; }

private:
    // Tears the board down (cells, strategies, actions) and lets it go.
    void DropBoard();
    // The end of the level: the armed power-up's cursor goes, the mini-map lets go of its
    // jump cursor, the profile advances on a win, the end-of-level popup opens, the settings
    // are saved.
    void EndLevel();

    std::shared_ptr<CMatchBoard> m_Board;
    std::shared_ptr<TiledMap> m_Map;
    std::unique_ptr<CBoardMouseStateBase> m_MouseState;
    bool m_LevelResultShown = false;
    std::vector<std::string> m_DecodedSounds;  // decoded by the build, freed with the board
};

// The effects a level plays (the board, its panels, its tutorials and its summary), roughly in
// the order they are first heard.
const std::vector<std::string>& LevelSounds();

// The sixteen strategies of a level, in their fixed order, added to `board` (the level
// benchmark registers them as a level does).
void AddLevelStrategies(CMatchBoard& board, bool newStart);

}  // namespace Match
