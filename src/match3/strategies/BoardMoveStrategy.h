#pragma once
// Match::CBoardMoveStrategy: the board camera. It moves the view over a level map larger than
// the screen through the board's offset and scale only, and owns no sprites. Second in the
// board's strategy list; made anew for every level.
//   - Drift: a swap's first match (kind 2) pushes the view towards the matched cell; the push
//     is in layout pixels per frame (not scaled by dt), loses 2 dt per frame in proportion to
//     its components, is damped near the chip area's edges, and the offset is clamped so the
//     layout centre stays over the map. BVT_MoveField pushes it by hand (4 px per cell).
//   - Flights (BVT_FlyStart, BVT_FlyStartWithoutScale): 1.5 s, cosine-eased, zooming to the
//     flight zoom at mid-flight (sin(e pi)) and back; input is paused meanwhile, and the pause
//     that held before the flight comes back at its end unless someone changed it meanwhile.
//   - The view: every frame the zoomed offset and the scale go to Setting::BoardView (tips
//     placed in board pixels follow it), the cell under the layout centre is reported as
//     BVT_ViewCenter and the board's view window is set around it.
//   - Tutorial hints: while not flying, every view recomputation points "tutorials_layer" at
//     the first closed obstacle, chest, rune, vein or level-4 spot in view whose tutorial the
//     profile has not seen; an opened obstacle gets none. The first frame of a level places
//     them once too (the whole level is built by then), so a level that starts with one in
//     view shows it while the view is still.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Match {

class CBoardMoveStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr float kFlightDuration = 1.5f;
    static constexpr float kDefaultFlightZoom = 0.8f;
    // The jump map's hint ("Tutorial_23") comes on this level once this cell is 3 cells
    // inside the view: the top row of the cavern under the level's fields, which a jump
    // across the mini-map reaches.
    static constexpr int kJumpHintLevel = 4;
    static constexpr int kJumpHintColumn = 11;
    static constexpr int kJumpHintRow = 14;

    void OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) override;
    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // Pushes the view towards (x, y): distances from the centre cell (+1) are stretched by
    // 1.25, the count is capped at 5 and each component of the velocity at 5 px per frame.
    void AddMatchImpulse(CMatchBoard& board, int x, int y, int count);
    // The centre cell from the offset (scale not counted), the edge damping of the velocity,
    // BVT_ViewCenter, the view window, and (unless flying) the tutorial hints.
    void UpdateViewCentre(CMatchBoard& board);
    // trunc(13 / scale x) columns and trunc(7 / scale y) rows on each side of the centre cell
    // (one more to the right and below), clamped to the map.
    void UpdateViewWindow(CMatchBoard& board);
    void FlyToCell(CMatchBoard& board, int x, int y, float zoom);
    // p in 0..1: offset and (unless keeping the scale) zoom of the flight at that point.
    void ApplyFlightStep(CMatchBoard& board, float p);
    // The nearest existing, visible, non-empty cell with a chip, in table order; (0, 0) when
    // there is none.
    glm::ivec2 FindNearestPlayableCell(CMatchBoard& board, int x, int y) const;

    // ---- inspection ----
    glm::vec2 GetVelocity() const { return m_Velocity; }
    void SetVelocity(const glm::vec2& v) { m_Velocity = v; }
    float GetSpeedFactor() const { return m_SpeedFactor; }
    bool IsFlying() const { return m_Flying; }
    glm::ivec2 GetCentreCell() const { return m_CentreCell; }
    // First column, first row, last column, last row of the chip area, 3 cells inside.
    const int* GetPanBounds() const { return m_PanBounds; }
    int GetRunesLeft() const { return m_RunesLeft; }
    const std::vector<glm::ivec2>& GetRunePositions() const { return m_RunePositions; }

private:
    void Publish(CMatchBoard& board);
    void Drift(CMatchBoard& board, float dt);
    void PlaceHints(CMatchBoard& board);

    bool m_NotifyOnArrival = false;
    bool m_HiddenAreaNoteSent = false;
    float m_SpeedFactor = 1.0f;
    float m_FlightTime = 0.0f;
    float m_FlightDuration = kFlightDuration;
    float m_FlightZoom = kDefaultFlightZoom;
    float m_DefaultFlightZoom = kDefaultFlightZoom;
    float m_FlightStartScale = 1.0f;
    bool m_ViewDirty = true;
    bool m_Flying = false;
    bool m_KeepScale = false;
    glm::vec2 m_Velocity{0.0f, 0.0f};
    glm::vec2 m_FlightTarget{0.0f, 0.0f};
    glm::vec2 m_FlightStart{0.0f, 0.0f};
    glm::vec2 m_CentrePixel{0.0f, 0.0f};
    glm::ivec2 m_CentreCell{0, 0};
    int m_PanBounds[4] = {0, 0, 0, 0};
    std::vector<glm::ivec2> m_RunePositions;
    glm::vec2 m_LastZoomedOffset{0.0f, 0.0f};
    int m_RunesLeft = 999;
    bool m_HintsPending = false;  // the level's first frame places the hints
    // The board's pause when the running flight began (kept across a second flight).
    int m_PauseBeforeFlight = 0;
};

std::shared_ptr<CBoardMoveStrategy> MakeBoardMoveStrategy();

}  // namespace Match
