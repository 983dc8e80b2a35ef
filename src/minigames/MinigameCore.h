#pragma once
// CMiniGameCore: the base of every puzzle's logic ("core") and of every in-game level editor.
// The minigame host creates one core per opening and drives it:
//   1. constructs it with the level number, attaches it as its child, sets the origin,
//      calls SetEditorMode or SetGameMode, then Init;
//   2. every frame calls Update with the frame's dt and then reads the outcome state; draws
//      it through Draw and DrawOverlay; passes pointer presses, releases and moves (layout
//      space, no button) to the vec2 MouseDown, MouseUp and MouseMove;
//   3. takes up a Won or Lost state only in a frame in which the core's own action runner
//      (its first base) has nothing running, so a closing animation plays out first, and
//      then writes Handled so that it reacts once;
//   4. on re-creation clears the old core's runner (StopActions), detaches and releases it.
//
// The core owns an action runner and a list of named countdowns; a subclass puts its pieces'
// animations on the runner and walks its countdowns in RunDelayedFunctions.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "minigames/DelayedFunction.h"
#include "ui/Control.h"

class CMinigameComponent;

class CMiniGameCore : public CActionWorker, public Core::CControl {
public:
    // Outcome states. Won and Lost are written by the core (Win, Lose, or a subclass
    // directly); Handled by the host once it has taken a Won or Lost state up. Every other
    // value means the game is running.
    enum OutcomeState : int { Running = 1, Won = 2, Lost = 3, Handled = 4 };

    // Running, not finished, game mode, origin (0, 0), no background and no countdowns.
    explicit CMiniGameCore(int level);
    // Frees the countdowns and the background, then the control part, then the runner
    // (which finishes whatever still runs on it).
    ~CMiniGameCore() override;

    // The core as a shared pointer to itself; it must be held by one.
    std::shared_ptr<CMiniGameCore> GetSharedCore();

    // Clears the core's own action runner: every running action is finished and dropped.
    virtual void StopActions();
    // Empty; a subclass builds its level here (the host has set the mode and the origin).
    virtual void Init();
    // One frame of the core: its own action runner first, then RunDelayedFunctions with the
    // same dt. This is the control's update slot as well, so that the core's name for it
    // hides nothing and no call is ambiguous: a host steps a core once per frame, either by
    // calling Update or through a control walk that reaches it, never both. (The core's
    // child controls, if any, are not walked; its pieces are components that it drives.)
    void Update(float dt) override;

    // The host's pointer operations: layout-space points, no button; false in the base. The
    // control's operations of the same names (integer points, with a button) stay reachable
    // beside them and are not used by the host.
    using Core::CControl::MouseDown;
    using Core::CControl::MouseMove;
    using Core::CControl::MouseUp;
    virtual bool MouseDown(const glm::vec2& point);
    virtual bool MouseUp(const glm::vec2& point);
    virtual bool MouseMove(const glm::vec2& point);

    // Empty; a subclass draws its pieces here in its own fixed order.
    virtual void Draw();
    // Empty; the host draws it after its frame picture.
    virtual void DrawOverlay();

    // State Won and the finished flag, then OnWin. Lose then Win in one frame leaves Won.
    virtual void Win();
    // State Lost and the finished flag, then OnLose.
    virtual void Lose();
    // Empty; a subclass that schedules countdowns walks its list here (TickDelayedFunctions)
    // and runs its own step names.
    virtual void RunDelayedFunctions(float dt);
    virtual void OnWin();
    virtual void OnLose();
    // Editor flag on / off. The host calls one of them before Init.
    virtual void SetEditorMode();
    virtual void SetGameMode();

    // Appends a countdown to the list.
    void AddDelayedFunction(const DelayedFunctionPtr& function);

    int GetOutcomeState() const { return m_outcomeState; }
    void SetOutcomeState(int state) { m_outcomeState = state; }
    int GetLevel() const { return m_level; }
    // Set by Win and Lose; while set, the host ignores its four buttons.
    bool IsFinished() const { return m_finished; }
    bool IsEditorMode() const { return m_editorMode; }
    const glm::vec2& GetOrigin() const { return m_origin; }
    void SetOrigin(const glm::vec2& origin) { m_origin = origin; }
    const std::shared_ptr<CMinigameComponent>& GetBackground() const { return m_background; }
    std::vector<DelayedFunctionPtr>& GetDelayedFunctions() { return m_delayedFunctions; }

protected:
    int m_outcomeState = Running;
    int m_level;
    bool m_finished = false;
    // The backdrop sprite, made by the subclass's Init.
    std::shared_ptr<CMinigameComponent> m_background;
    std::vector<DelayedFunctionPtr> m_delayedFunctions;
    // A layout-space point the host sets before Init; cores that work in play-area
    // coordinates subtract it from the pointer position.
    glm::vec2 m_origin{0.0f, 0.0f};
    bool m_editorMode = false;
};

using MiniGameCorePtr = std::shared_ptr<CMiniGameCore>;
