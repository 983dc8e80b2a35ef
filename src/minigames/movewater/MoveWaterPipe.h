#pragma once
// The two pieces of the move-water board, shared by the puzzle and its level editor.
//
// CMoveWaterPipe: one pipe piece, a hexagonal body ("MW_PipeNormal.png", or the bolted
// "MW_PipeImmuvable.png" for a fixed pipe) with six sides. Each side holds a value: -1
// closed, 0 to 3 water of that colour, 4 an outlet (drawn as the colour-0 water at half
// opacity). A side has a water overlay (the channel from the centre towards it), a link bar
// (shown once the puzzle is solved, towards the earlier neighbours) and a link flag (the
// side is satisfied); the centre node lights when the puzzle is won and every side holds.
// Overlays, bars and node are the pipe's children, so they travel with it. The owner draws
// the body and overlays (DrawIfVisible) and, after every pipe, the bars and the node
// (DrawDecorations), so no pipe covers another pipe's bars.
//
// CMoveWaterSlot: the centre of one cell (no picture), with the cell type (-1 no cell, 0
// movable, 1 fixed) and the pipe lying on it.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "app/AtlasParts.h"
#include "core/MinigameComponent.h"
#include "minigames/movewater/MoveWaterData.h"
#include "minigames/movewater/MoveWaterRule.h"

// The puzzle's atlas.
inline constexpr const char* kMoveWaterAtlasPath = Parts::MoveWater::kAtlas;

class CMoveWaterPipe : public CMinigameComponent {
public:
    // No picture and no sides until InitFromItem.
    CMoveWaterPipe();
    ~CMoveWaterPipe() override;

    // The body (pivot (52, 59), hit-test Texture) and, per side e with value v: the link flag
    // (true for v < 0), the overlay "MW_MoveWater_<c>_<e>.png" (c = v, 0 for the outlet;
    // none for v < 0), the bar "MW_longstick.png" (none for v < 0) turned to e x 60 - 60
    // degrees at opacity 0 (an outlet's bar shortened to 0.6 on a fixed pipe, 0.65 on a
    // movable one, its overlay at half opacity); closed sides' overlay and bar hidden. Last
    // the dark centre node.
    void InitFromItem(const CMoveWaterItemData& item, bool fixed);

    // The side's bar to opacity 1 / 0 (a hidden bar or one without picture still shows nothing).
    void ShowStick(int side);
    void HideStick(int side);
    void SetLinked(int side);
    void ClearLinked(int side);
    // Node dark when no side is open or any side is unsatisfied; lit when won; else unchanged.
    void UpdateNode(bool won);

    // Body with the world transform, then the six overlays (not the bars nor the node).
    void DrawIfVisible() override;
    // The six bars, then the node; nothing while the pipe is hidden.
    void DrawDecorations();

    // ---- editor ----
    const std::shared_ptr<CMinigameComponent>& GetStick(int side) const { return m_sticks[size_t(side)]; }
    // The side whose reference point (40 units from the centre, at (side - 1) x 60 degrees)
    // lies nearest to the layout-space point; the lower side number's point wins a tie.
    int PickSide(const glm::vec2& point);
    // Replaces the side's overlay by one of the value (hidden, with the bar, for a value below
    // 0; half opacity with the bar dark for the outlet). The link flag and the bar's picture
    // stay as they were.
    void SetSideValue(int side, int value);

    // ---- inspection ----
    int GetSideValue(int side) const { return m_values[size_t(side)]; }
    bool IsLinked(int side) const { return m_linked[size_t(side)]; }
    const std::shared_ptr<CMinigameComponent>& GetWater(int side) const { return m_waters[size_t(side)]; }
    const std::shared_ptr<CMinigameComponent>& GetNode() const { return m_node; }
    bool IsFixed() const { return m_fixed; }

private:
    std::shared_ptr<CMinigameComponent> MakeWater(int side, int value);

    std::vector<std::shared_ptr<CMinigameComponent>> m_waters;
    std::vector<std::shared_ptr<CMinigameComponent>> m_sticks;
    std::vector<bool> m_linked;
    std::vector<int> m_values;
    std::shared_ptr<CMinigameComponent> m_node;
    bool m_fixed = false;
};

using MoveWaterPipePtr = std::shared_ptr<CMoveWaterPipe>;

class CMoveWaterSlot : public CMinigameComponent {
public:
    CMoveWaterSlot() = default;
    ~CMoveWaterSlot() override;

    // Stores the pipe (may be empty); a pipe is moved at once to the slot's position.
    void SetPipe(const MoveWaterPipePtr& pipe);
    const MoveWaterPipePtr& GetPipe() const { return m_pipe; }
    // Stores the type; -1 also hides the slot.
    void SetType(int type);
    int GetType() const { return m_type; }

private:
    MoveWaterPipePtr m_pipe;
    int m_type = kMoveWaterNoCell;
};

using MoveWaterSlotPtr = std::shared_ptr<CMoveWaterSlot>;
