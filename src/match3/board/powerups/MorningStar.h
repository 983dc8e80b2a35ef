#pragma once
// Match::CMorningStar (power-up 7): for 10 s the pointer is a spiked mace and every click on a
// board cell smashes that one cell. It is armed and started together (its button does both):
// the mace picture rides on the cursor root as "powerup", a looping sunburst joins it as
// "powerup_sunburst", and the profile's own pointer and the glow cursor are hidden meanwhile.
// The power-up mouse state offers it every click on a target (OnCellHit), and it takes every
// one: the mace swings back, down (the blow lands 0.07 s after the click) and up again, with
// "morningstar_hit". A blow breaks the cell's ground layer (a crate's too), bursts
// "BulavaCellExplode", reports the cell as a match of kind 0, sets off a glowing piece (its
// blast is taken with it), takes the chip, tells the strategies where it landed
// (BVT_CellStrike) and, for a gem of kind 1, 2 or 3, gains one unit of gold, wood or rock.
// A cell that stopped being a target by the time the blow lands (falling, locked, emptied,
// out of view) is not struck.
//
// The right button does not disarm it, and while it is armed the bomb, lightning and tornado
// buttons do nothing. At its end "match3_object" gets "mouse_powerup_deactivated" (the mouse
// state's change takes the pictures off the pointer and shows the profile's pointer) and the
// glow cursor shows again; when the board's level ends first, the profile's pointer is shown
// again at once instead. A swing whose blow has not landed by then is lost.
//
// Without the cursor root's "powerup" the morning star has no mace: the blows still land
// 0.07 s after the clicks. Missing layers, panels and nodes are skipped.

#include <memory>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/powerups/PowerUpsBase.h"

namespace Match {

class CMorningStar : public CPowerUpsBase {
public:
    static constexpr float kShownTime = 10.0f;
    static constexpr float kSwingBackTime = 0.025f;
    static constexpr float kSwingDownTime = 0.045f;
    static constexpr float kRecoverTime = 0.045f;

    void Start() override;
    void Finish() override;
    // The count-down, then the swings.
    void Update(const float& dt) override;
    // Takes every click: starts a swing whose blow lands on the cell; true.
    bool OnCellHit(Cell* cell) override;
    bool IsListed() const override { return true; }

    // The blow itself.
    void HitCell(Cell* cell);

    const std::shared_ptr<Core::CNode>& GetMace() const { return m_Mace; }

private:
    std::shared_ptr<Core::CNode> m_Mace;
    CActionWorker m_Worker;
};

// The hover test of an armed morning star: an enabled free chip (not locked, without
// CA_DontMove) or a crate, in the view window.
bool IsMorningStarTarget(const CMatchBoard& board, const Cell* cell);
// The cell at (x, y) alone when it passes IsMorningStarTarget and is no rune; else nothing.
CellList GetMorningStarCells(const CMatchBoard& board, int x, int y);

}  // namespace Match
