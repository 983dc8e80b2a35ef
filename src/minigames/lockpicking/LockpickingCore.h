#pragma once
// CLockpickingCore: the lockpicking puzzle. A board of 5 columns by 7 rows holds pipe pieces
// of three kinds; two sliders beside it show the pair of kinds wanted now. The player
// removes two neighbouring pieces (left, right, above or below) that form the wanted pair,
// by clicking both or by pressing one and dragging onto the other. A row whose pieces are
// all gone clears: the rows above fall, new rows drop in from the top, and a tumbler on that
// row (a spring beside the board) trips. Every tumbler tripped opens the lock (Win); a
// wanted pair that stands nowhere side by side loses the attempt (Lose, 0.5 s after the
// test), and the host then builds the level again.
//
// The rule is CLockpickingRule's: the pieces on the board hold the kinds, and every draw,
// pair test, clearing and outcome is the rule's on the board as it stands (BoardRule).
//
// The host creates it for "MGT_Lockpicking" (in play and in editor mode alike; there is no
// editor), then SetGameMode or SetEditorMode and Init; it steps it through Update (the base:
// the runner, then RunDelayedFunctions), draws it through Draw and passes the pointer to the
// vec2 MouseDown, MouseUp and MouseMove (points in the host's layer).
//
// A match runs as one chain, during which the finished flag locks the pointer:
//   match      lock, the pair shrinks over 0.15 s, "lockpicking_match_made", "Boom" in 0.16 s
//   Boom       the pair is emptied and the rows are tested top to bottom (CheckRows); a
//              tripped tumbler's spring slides and squeezes and the chain waits 0.3 s
//   rows       AfterRowsCleared: cleared rows are replaced (new rows fly in over 0.5 s,
//              the rows above fall), then the sliders turn away for 0.2 s ("RotateBack")
//   RotateBack DrawNextPair: the next pair from the kind bag, the sliders turn back,
//              "TestNext" in 0.2 s
//   TestNext   CheckOutcome: won, or "Loose" in 0.5 s when the pair has no move, or the lock
//              is released here and only here, so the pair on the sliders is always the pair
//              the board was tested for and one chain runs at a time.
// Opening runs the same tail (sliders away, first pair, test) with the pointer locked.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/lockpicking/LockpickingData.h"
#include "minigames/lockpicking/LockpickingRule.h"
#include "minigames/lockpicking/LockpickingSlot.h"

class CLockpickingCore : public CMiniGameCore {
public:
    explicit CLockpickingCore(int level);
    ~CLockpickingCore() override;

    // Backdrop, panels and lock, the level's springs, the sliders, seven rows built in place,
    // then the sliders turn to show the first pair (pointer locked until it is tested).
    void Init() override;
    // Press, drag onto a partner, release; always false (see the .cpp for the press rules).
    bool MouseDown(const glm::vec2& point) override;
    bool MouseMove(const glm::vec2& point) override;
    bool MouseUp(const glm::vec2& point) override;
    // Backdrop, sliders with their pipes, front panel, springs, board by column then row,
    // lock body, top mask.
    void Draw() override;
    // "Boom", "RotateBack", "TestNext" and "Loose".
    void RunDelayedFunctions(float dt) override;
    // Nothing; the slot after the base's operations.
    virtual void Unused() {}
    int GetType() const;

    // ---- steps ----
    // |count| new rows 0..|count|-1, their kinds drawn by the rule (CLockpickingRule::AddRows,
    // the game's generator); a negative count drops them in from above over 0.5 s (with two
    // or more, row 0 shows 0.2 s late).
    void AddRows(int count);
    // The first piece (rows top to bottom, each left to right) that is not emptied and whose
    // cross takes the point.
    LockpickingSlotPtr SlotAt(const glm::vec2& point) const;
    // Whether the piece is a neighbour of the selected piece and the two form the wanted pair
    // in either order.
    bool IsTwoMatch(const LockpickingSlotPtr& piece) const;
    void ClearMatchedPair();
    void CheckRows();
    void RemoveRow(int row);
    void MoveRowsDown(int lowest, int count);
    void AfterRowsCleared();
    void TurnSliders();
    void DrawNextPair();
    void CheckOutcome();
    // Whether the wanted pair stands side by side somewhere (each piece with its right and
    // its lower neighbour).
    bool HasMove() const;
    // The rule on the board as it stands: the pieces' kinds (an emptied or missing piece
    // empty), the bag, the tumblers and the wanted pair.
    CLockpickingRule BoardRule() const;

    // ---- inspection ----
    LockpickingSlotPtr GetSlot(int column, int row) const;
    const LockpickingSlotPtr& GetFirstSlot() const { return m_firstSlot; }
    const LockpickingSlotPtr& GetSecondSlot() const { return m_secondSlot; }
    int GetWantedKindA() const { return m_wantedKindA; }
    int GetWantedKindB() const { return m_wantedKindB; }
    const std::vector<int>& GetKindBag() const { return m_kindBag; }
    const std::array<int, kLockpickingRows>& GetTumblerRows() const { return m_tumblerRows; }
    const std::shared_ptr<CMinigameComponent>& GetSpring(int row) const { return m_springs[row]; }
    const std::shared_ptr<CMinigameComponent>& GetSlider(int index) const { return m_sliders[index]; }
    const std::shared_ptr<CMinigameComponent>& GetSliderPipe(int index) const { return m_sliderPipes[index]; }
    const glm::vec2& GetBoardOrigin() const { return m_boardOrigin; }
    // Where the piece of a cell stands when nothing moves.
    glm::vec2 CellCentre(int column, int row) const;
    int GetLastClearedRow() const { return m_lastClearedRow; }
    int GetClearedRowCount() const { return m_clearedRowCount; }
    const LockpickingDataPtr& GetLevelData() const { return m_levelData; }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    // The pair is taken: the chain starts.
    void StartMatch(const LockpickingSlotPtr& partner);
    // One image of the puzzle's atlas or a loose picture, made a child of the core.
    std::shared_ptr<CMinigameComponent> AddPart(const std::string& frame, const glm::vec2& position,
                                                const glm::vec2* pivot, Core::HTT hitTest);

protected:
    // The state, open to subclasses (tests arrange boards and pairs through it).
    std::array<std::array<LockpickingSlotPtr, kLockpickingRows>, kLockpickingColumns> m_board{};
    glm::vec2 m_boardOrigin{0.0f, 0.0f};
    LockpickingSlotPtr m_firstSlot;
    LockpickingSlotPtr m_secondSlot;
    int m_wantedKindA = kLockpickingNoKind;
    int m_wantedKindB = kLockpickingNoKind;
    std::vector<int> m_kindBag;
    std::array<int, kLockpickingRows> m_tumblerRows{};
    std::array<std::shared_ptr<CMinigameComponent>, kLockpickingRows> m_springs{};
    std::array<std::shared_ptr<CMinigameComponent>, 2> m_sliders{};
    std::array<std::shared_ptr<CMinigameComponent>, 2> m_sliderPipes{};
    std::shared_ptr<CMinigameComponent> m_frontPanel;
    std::shared_ptr<CMinigameComponent> m_lockFrame;
    std::shared_ptr<CMinigameComponent> m_topMask;
    glm::vec2 m_mousePosition{0.0f, 0.0f};
    bool m_mouseDown = false;
    int m_lastClearedRow = -1;
    int m_clearedRowCount = 0;
    LockpickingDataPtr m_levelData;
};
