#pragma once
// Match::CTornado (power-up 6): sucks up the chips within two and a half cells of the clicked
// cell. At its start the glowing pieces of that area go off at once (their chips and blasts
// taken, without a refresh), the other free chips and crates of the area are held (locked)
// for the pull, a smog covers the clicked cell and a funnel of twenty rings rises from it
// ("TornadoRing.png", 20 pixels apart), and the strategies see the glowing pieces as a match
// of kind 0 (an empty one when there are none). For 4 s a suction radius grows from 0 to
// 380 pixels; a chip it reaches loses its ground layer once and, every frame, turns 0.2
// radian about the centre and rises, the more the nearer it is (so its path depends on the
// frame rate; the radius and the end do not). At 4 s the pulled cells are reported as a
// match of kind 0 and taken, the rings fly apart and fade within 1 s, and then the smog and
// rings go and the tornado finishes.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/powerups/PowerUpsBase.h"

class CEmitter;

namespace Match {

class CTornado : public CPowerUpsBase {
public:
    static constexpr float kPullDuration = 4.0f;
    static constexpr int kRingCount = 20;
    static constexpr float kRingFlightTime = 1.0f;

    void Start() override;
    // The worker, then one step of the pull while it lasts.
    void Update(const float& dt) override;
    bool IsListed() const override { return true; }

    // Ends the pull: the report, the taking of the pulled chips, the rings' flight and, 1 s
    // later, the clean-up.
    void End();
    // The smog and the rings go; the tornado finishes.
    void Cleanup();
    // The atlas part of the match-3 interface atlas on the node, pivot at its middle.
    static void SetRingImage(Core::CNode& node, const std::string& partName);

    const CellList& GetPulledCells() const { return m_Pulled; }
    const std::vector<float>& GetLifts() const { return m_Lifts; }
    const std::vector<std::shared_ptr<Core::CNode>>& GetRings() const { return m_Rings; }
    const std::shared_ptr<CEmitter>& GetSmog() const { return m_Smog; }
    float GetRadius() const { return m_Radius; }
    glm::vec2 GetCentre() const { return m_Centre; }

private:
    CActionWorker m_Worker;
    std::shared_ptr<CEmitter> m_Smog;
    float m_Elapsed = 0.0f;  // -1 once the pull has ended
    float m_Radius = 0.0f;
    float m_BaseRadius = 0.0f;
    CellList m_Pulled;
    std::vector<float> m_Lifts;
    std::vector<bool> m_Reached;
    std::vector<std::shared_ptr<Core::CNode>> m_Rings;
    Cell* m_Target = nullptr;
    glm::vec2 m_Centre{0.0f, 0.0f};
};

// The tornado's area around (x, y), column by column (dx outer, dy inner): the cells of the
// 5 by 5 block that are free chips (enabled, not locked, without CA_DontMove) or crates, in
// the view window and at most 2.5 cells (190 pixels) from the centre: the block without its
// corners, 21 cells at most. Rune cells never belong to it.
CellList GetTornadoCells(const CMatchBoard& board, int x, int y);

}  // namespace Match
