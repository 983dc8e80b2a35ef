#pragma once
// Match::CPowerUpsBase: the common base of the board's seven power-ups (1 bomb, 2 jump,
// 3 lightning, 4 wind, 5 zoom, 6 tornado, 7 morning star). A power-up is an action made by
// the one factory Create and run on the board's panel worker: the caller adds it there
// (AddParallelAction calls Start at once), the board steps it every frame unless its actions
// are paused, and the worker finishes and drops it once it raises its finished flag, or when
// the board is torn down.
//
// A power-up is fired by one of two roads: armed by a click on its button and then aimed at a
// cell by the power-up mouse state (CBoardMousePowerUpState), or created at once by the button
// (PowerUpButtonClick). A timed power-up shows its count-down ("m:s") in an icon of the
// power-up notifier of "match3_ui".
//
// Reaches, each skipped when absent: "tutorials_layer" ("PowerUpUsed" <type> for every request
// the factory does not refuse) and "match3_ui"'s "PowerUpNotifier" (the timer icons).

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"

namespace Core {
class CNode;
}

namespace Match {

class CMatchBoard;
struct Cell;
struct CellWindow;

class CPowerUpsBase : public CActionBase {
public:
    CPowerUpsBase() = default;
    // Leaves LivingPowerUps; the timer icon is released.
    ~CPowerUpsBase() override;

    // Makes the power-up of `type` aimed at cell (x, y) of the board; not started. A type
    // outside 1..7 makes nothing but still posts "PowerUpUsed" <type> to "tutorials_layer".
    // Refused, silently (empty, nothing posted): the power-up's CanUse says no, or the
    // board's pause is other than BPT_None.
    static std::shared_ptr<CPowerUpsBase> Create(int type, int x, int y, CMatchBoard* board);

    // BVT_PowerUpUsed (id: the type) on the power-up's board.
    void Start() override;
    // A timed power-up asks the notifier to take its icon away.
    void Finish() override;
    // The count-down of a timed power-up: the remaining time falls by dt and at 0 (or below)
    // the power-up finishes in that update; the icon's "Timer" shows the time left as
    // "m:s", without leading zeros. The count-down runs without an icon too.
    void Update(const float& dt) override;

    // Whether the power-up may be made now (its target); asked by Create.
    virtual bool CanUse() { return true; }
    // Whether Create enters the power-up in LivingPowerUps.
    virtual bool IsListed() const = 0;
    // A click on a board cell while the power-up runs; true when it took the click.
    virtual bool OnCellHit(Cell* cell) { return false; }

    // Makes the power-up a timed one: seconds + 1 remain (so the first text shows the full
    // time), and the notifier gives it its icon.
    void StartTimer(float seconds);

    int GetType() const { return m_Type; }
    glm::ivec2 GetTarget() const { return {m_X, m_Y}; }
    CMatchBoard* GetBoard() const { return m_Board; }

    float RemainingTime = 0.0f;
    std::shared_ptr<Core::CNode> TimerIcon;

    // Every power-up made by Create and not yet destroyed (not owned).
    static std::vector<CPowerUpsBase*>& LivingPowerUps();

protected:
    int m_Type = 0;
    int m_X = 0;
    int m_Y = 0;
    CMatchBoard* m_Board = nullptr;
};

// The common target test, in this order: the cell exists, is enabled, has a chip, is not
// locked, its chip lacks CA_DontMove, and it lies in the board's view window.
bool IsPowerUpTarget(const CMatchBoard& board, const Cell* cell);
// first column <= x <= last column and first row <= y <= last row.
bool IsPointInWindow(const glm::vec2& point, const CellWindow& window);
// The count-down's text: whole minutes and whole seconds, "{0}:{1}" without leading zeros.
std::wstring PowerUpTimeText(float seconds);

}  // namespace Match

// The Euclidean distance between two points.
float GetDistance(const glm::vec2& a, const glm::vec2& b);
