#pragma once
// CMoveWaterCore: the move-water puzzle. Pipes lie on the 25 inner cells of a 7 x 7 hex
// board (CHexManager; the border ring stays empty); every side of a pipe is closed, carries
// water of one of four colours, or is an outlet. The player drags (or clicks up and clicks
// down) the movable pipes: a pipe dropped on another movable cell swaps places with the pipe
// there. The level is solved when every open side meets a neighbour's facing side of the
// same value (an outlet also towards a cell without a pipe); then the link bars and the
// centre nodes light up. The level file holds the solved board; Init shuffles the movable
// pipes. There is no way to lose.
//
// The minigame host creates it for "MGT_MoveWater" in play, sets the origin (277, 156) and
// game mode, calls Init, passes layout-space pointer points to MouseDown, MouseUp and
// MouseMove, steps it through Update and draws Draw, then its own frame, then DrawOverlay.
// Positions of the pieces are in the core's space: a layout point minus the origin.
//
// Pointer states: idle; held with drag pending (0.255 s countdown "DisableClickAndDrag"
// after a pick-up); held and dragging (the countdown ran out with the button down; the
// release puts the pipe down); click-carry (released while the drag was pending; the next
// press puts it down); solved (pick-ups refused).

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/movewater/HexManager.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/movewater/MoveWaterPipe.h"
#include "minigames/movewater/MoveWaterRule.h"

// The board's slots, columns[x][y].
using MoveWaterColumns = std::vector<std::vector<MoveWaterSlotPtr>>;

class CMoveWaterCore : public CMiniGameCore {
public:
    // One step of the overlay drawing: a pipe's body and water, a pipe's bars and node, the
    // slot light.
    struct OverlayStep {
        enum Kind { Body, Decorations, SlotLight } kind;
        CMinigameComponent* piece;
    };

    explicit CMoveWaterCore(int level);
    ~CMoveWaterCore() override;

    // Reads the level, builds and shuffles the board, shows the water, then the six falls,
    // those of the level number's row shown.
    void Init() override;
    // Picks up the movable pipe under the point (in column order, the first hit), or puts a
    // click-carried one down. Never consumes the press.
    bool MouseDown(const glm::vec2& point) override;
    // Puts the held pipe down, or, within 0.255 s of its pick-up, switches to click-carry.
    bool MouseUp(const glm::vec2& point) override;
    // Moves the held pipe with the pointer and lights the movable cell nearest to it within 80.
    bool MouseMove(const glm::vec2& point) override;
    // Background, falls, slots.
    void Draw() override;
    // The steps of OverlaySteps, then the held pipe again (above the slot light).
    void DrawOverlay() override;
    // Clears the drag-pending flag when "DisableClickAndDrag" falls due.
    void RunDelayedFunctions(float dt) override;

    int GetType() const;
    // Background, slot light, board (built and shuffled); the finished flag cleared.
    void ResetBoard();
    void BuildBoard();
    // The display: link flags of every inner cell (bars shown or hidden only once won), then
    // every pipe's centre node.
    void UpdateWater();
    // Whether every open side of the cell's pipe is satisfied towards the six neighbours (the
    // order of kHexNeighbourSteps); sets or clears each side's link flag, and with showBars
    // shows the bars of satisfied sides towards neighbours 0 to 2 and hides unsatisfied ones.
    // True for a cell without a pipe.
    bool CheckCell(const MoveWaterSlotPtr& cell, const std::vector<MoveWaterSlotPtr>& neighbours, bool showBars);
    // The rule of CheckCell (CMoveWaterRule::SideHolds per side), shared with the level editor.
    static bool CheckCellSides(const MoveWaterSlotPtr& cell, const std::vector<MoveWaterSlotPtr>& neighbours,
                               bool showBars);
    // CheckCell without bars on every inner cell (all of them, also after a failure); the
    // verdict is the rule's on the board as it lies.
    bool IsSolved();
    // The board as it lies now, as the puzzle's rule sees it (pipes numbered in column order).
    CMoveWaterRule BoardRule() const;
    // Clears the finished flag; when solved, plays "move_water_complete" and wins.
    void CheckWin();
    // Moves the pipe to the end of the draw order (appends it when absent).
    void BringToFront(const MoveWaterPipePtr& pipe);
    // What DrawOverlay draws before the held pipe: every pipe's body in draw order, then
    // every pipe's bars and node in draw order, then the slot light.
    const std::vector<OverlayStep>& OverlaySteps();

    // ---- inspection ----
    MoveWaterSlotPtr GetSlot(int x, int y) const;
    const std::vector<MoveWaterPipePtr>& GetPipes() const { return m_pipes; }
    const std::vector<MoveWaterPipePtr>& GetDrawOrder() const { return m_drawOrder; }
    const MoveWaterPipePtr& GetHeldPipe() const { return m_heldPipe; }
    const glm::ivec2& GetOriginCell() const { return m_originCell; }
    const glm::ivec2& GetHoverCell() const { return m_hoverCell; }
    const std::shared_ptr<CMinigameComponent>& GetSlotLight() const { return m_slotLight; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetStreams() const { return m_streams; }
    const std::vector<int>& GetShownStreams() const { return m_shownStreams; }
    bool IsClickCarry() const { return m_clickCarry; }
    bool IsDragPending() const { return m_dragPending; }
    const MoveWaterDataPtr& GetLevelData() const { return m_data; }
    const glm::vec2& GetPointer() const { return m_pointer; }
    // The six neighbours of an inner cell, in the order of kHexNeighbourSteps.
    std::vector<MoveWaterSlotPtr> Neighbours(int x, int y) const;
    // The same for a board of columns (a null slot outside it); shared with the level editor.
    static std::vector<MoveWaterSlotPtr> NeighboursIn(const MoveWaterColumns& columns, int x, int y);
    // Every cell of a width by height board as an empty slot at its hex position less the
    // offset, attached to the parent; columns first.
    static MoveWaterColumns PlaceSlots(const CHexManager& hex, int width, int height, glm::vec2 offset,
                                       Core::CNode& parent);

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    void CreateStreams();
    // Puts the pipe on the slot at once, then glides its picture there from where it was,
    // running UpdateWater when it arrives.
    void GlideTo(const MoveWaterPipePtr& pipe, const MoveWaterSlotPtr& slot, const glm::vec2& from, float seconds);

    std::vector<MoveWaterPipePtr> m_pipes;
    std::vector<std::vector<MoveWaterSlotPtr>> m_columns;
    MoveWaterPipePtr m_heldPipe;
    glm::ivec2 m_originCell{0, 0};
    float m_width = float(kMoveWaterBoardSize);
    float m_height = float(kMoveWaterBoardSize);
    std::shared_ptr<CHexManager> m_hex;
    int m_facingSides[6] = {};
    int m_ownSides[6] = {};
    glm::vec2 m_boardOffset{0.0f, 0.0f};
    glm::ivec2 m_hoverCell{-1, -1};
    std::shared_ptr<CMinigameComponent> m_slotLight;
    bool m_clickCarry = false;
    bool m_dragPending = false;
    MoveWaterDataPtr m_data;
    std::vector<MoveWaterPipePtr> m_drawOrder;
    glm::vec2 m_pointer{0.0f, 0.0f};
    float m_hoverRadius = 80.0f;
    std::vector<std::shared_ptr<CMinigameComponent>> m_streams;
    std::vector<int> m_shownStreams;
    // Kept between frames so drawing allocates nothing once the board stands.
    std::vector<OverlayStep> m_overlaySteps;
};
