#pragma once
// Match::CLightning (power-up 3): strikes the clicked chip and then, nearest first, every chip
// of its colour in the view window, one strike every 0.02 s from 0.1 s on. Each struck cell is
// held locked from its strike until its chip is taken, loses its ground layer and flashes
// ("LightningInCell"); 0.2 s later its chip vanishes (BVT_CellStrike), unless it is a glowing
// piece, which stays to go off at Finish. Two bolts fall on the clicked cell from 1100 px
// above for 0.6 s. Finish (0.5 s after the last strike) lets the glowing pieces go off,
// reports the struck cells as one match of kind 0 and queues the taking of their chips, then
// BVT_PowerUpStrikeEnd.
//
// CPowerUpLightningEffect: one bolt, a zigzag of 15 segments of the "LightningBolt.png"
// picture from a start to an end point, drawn additively and redrawn every 0.05 s.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/Node.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/powerups/PowerUpsBase.h"

class CPowerUpLightningEffect : public Core::CNode {
public:
    static constexpr int kSegments = 15;

    CPowerUpLightningEffect(const glm::vec2& start, const glm::vec2& end);
    ~CPowerUpLightningEffect() override = default;

    // A new zigzag every 0.05 s.
    void Update(const float& dt);
    // Six vertices per segment; segment i ends with the offset segment i + 1 starts with, so
    // the bolt is unbroken; its first point has no offset.
    void Rebuild();
    // The two vertices of the bolt's band at t (0 at the start, 1 at the end) shifted by the
    // offset: the upper edge 0.2 w to the right (texture v 0), the lower edge h below (v 1).
    std::pair<Core::Vertex, Core::Vertex> MakeEdge(float t, const glm::vec2& offset) const;

    glm::vec2 GetStart() const { return m_Start; }
    glm::vec2 GetEnd() const { return m_End; }

private:
    glm::vec2 m_Start;
    glm::vec2 m_End;
    glm::vec2 m_Direction;
    float m_Width = 0.0f;  // the picture's full size
    float m_Height = 0.0f;
    float m_Elapsed = 0.0f;
};

namespace Match {

class CLightning : public CPowerUpsBase {
public:
    void Start() override;
    // During the board's teardown it only lets its struck cells go.
    void Finish() override;
    void Update(const float& dt) override;
    // The target has a chip on a floor tile.
    bool CanUse() override;
    bool IsListed() const override { return true; }

    void StrikeCell(Cell* cell);
    void HideStruckChip(Cell* cell);
    void RemoveBolts();

    float GetDuration() const { return m_Duration; }
    const CellList& GetStruckCells() const { return m_Struck; }
    const std::vector<std::shared_ptr<CPowerUpLightningEffect>>& GetBolts() const { return m_Bolts; }

private:
    CActionWorker m_Worker;
    CellList m_Struck;
    std::vector<std::shared_ptr<CPowerUpLightningEffect>> m_Bolts;
    float m_Elapsed = 0.0f;
    float m_Duration = 1.05f;
};

// The cells of the target's chip colour that pass IsPowerUpTarget in the view window, rows
// outer, columns inner (unsorted).
CellList GetLightningCells(const CMatchBoard& board, int x, int y);

}  // namespace Match
