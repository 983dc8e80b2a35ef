/*
 * Pulls chips and crates around a cell into a spinning funnel and then has the board take them.
 * Start sends off the glowing pieces first, then locks the remaining cells and records them in
 * m_Pulled, with m_Lifts and m_Reached as parallel lists that must keep the same length and order.
 * Update widens the suction radius and moves the reached chips through their chipOffset, so the
 * cells keep their places on the board. End hands the pulled cells to the board and schedules
 * Cleanup on the tornado's own worker, and Cleanup raises the finished flag.
 */
#include "match3/board/powerups/Tornado.h"

#include <algorithm>
#include <cmath>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "core/Interpolation.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/Tween.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {
namespace {

constexpr float kAreaCells = 2.5f;
constexpr float kSmogOpacity = 0.7f;
constexpr float kTurn = 0.2f;            // radians per update, at full weight
constexpr float kLiftPerUpdate = 22.0f;  // pixels, times k^3 and the pull's progress
constexpr float kRingFlightRise = 100.0f;
constexpr float kRingFlightTurn = 687.5493f;  // degrees (12 radians)
constexpr float kTornadoDegrees = 57.29578f;

// A crate passes on its type alone, even when locked or without a chip, so a caller that needs a
// free cell must test the lock itself.
bool IsPullable(const Cell* cell) {
    return (cell->enabled && cell->HasChip() && !cell->locked && !cell->chipAttributes.contains(CA_DontMove)) ||
           cell->cellType == CT_Crate;
}

}  // namespace

CellList GetTornadoCells(const CMatchBoard& board, int x, int y) {
    CellList cells;
    const Cell* centreCell = board.GetCell(x, y);
    // The centre's pixel position, whether or not a cell lies there.
    const glm::vec2 c = centreCell ? centreCell->GetPixelPosition()
                                   : glm::vec2(static_cast<float>(x * kCellWidth), static_cast<float>(y * kCellHeight));
    const float reach = kAreaCells * static_cast<float>(kCellHeight);
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            Cell* cell = board.GetCell(x + dx, y + dy);
            if (!cell || !IsPullable(cell) || !IsPointInWindow(glm::vec2(cell->boardPos), board.GetViewWindow()))
                continue;
            // In square cells the offset (2, 2) is 2.83 cells away and falls outside 2.5, while
            // (2, 1) at 2.24 stays in.
            if (GetDistance(cell->GetPixelPosition(), c) <= reach) cells.push_back(cell);
        }
    }
    return cells;
}

void CTornado::SetRingImage(Core::CNode& node, const std::string& partName) {
    SetAtlasFrame(kMatch3UiAtlasPath, partName, node);
}

void CTornado::Start() {
    CPowerUpsBase::Start();
    g_GameSound().PlaySound(Sounds::kTornado, false);
    const CellList area = GetTornadoCells(*m_Board, m_X, m_Y);
    CellList glowing;
    for (Cell* cell : area)
        if (cell->chipAttributes.contains(CA_GlowingAny)) glowing.push_back(cell);
    if (auto rule = m_Board->GetMatchStrategy()) rule->ExplodeGlowingPieces(*m_Board, glowing);
    // Taken now, one by one; the settling waits for the pull's own report.
    for (Cell* cell : glowing) {
        auto take = MakeGetCellAction(*m_Board, cell, true);
        take->SetRefreshOnFinish(false);
        m_Board->AddParallelAction(take);
    }
    m_Target = m_Board->GetCell(m_X, m_Y);
    m_BaseRadius = kAreaCells * static_cast<float>(kCellHeight);
    m_Centre = m_Target ? m_Target->GetPixelPosition()
                        : glm::vec2(static_cast<float>(m_X * kCellWidth), static_cast<float>(m_Y * kCellHeight));

    m_Smog = CEmitter::Create("Smog");
    m_Smog->SetLooped(false);
    m_Smog->SetOpacity(kSmogOpacity);
    m_Smog->SetPosition(m_Centre);
    m_Board->GetTopNode()->attach_node(m_Smog);

    for (Cell* cell : area) {
        // The area can hold cells that are locked by now, such as a crate that IsPullable let
        // through.
        if (cell->locked) continue;
        m_Pulled.push_back(cell);
        m_Lifts.push_back(0.0f);
        m_Reached.push_back(false);
        // Held while it flies: the match rule leaves it alone.
        cell->locked = true;
    }
    // Sent after the locking, so strategies that react to it find the pulled cells already held.
    m_Board->OnMatch(RF_None, {0, 0}, glowing);

    float y = m_Centre.y;
    for (int i = 0; i < kRingCount; ++i) {
        auto ring = Core::CreateNode();
        SetRingImage(*ring, Parts::Match3Ui::kTornadoRing);
        ring->SetPosition({m_Centre.x, y});
        y -= static_cast<float>(kRingCount);
        const float s = static_cast<float>(i) / kRingCount;
        ring->SetScale(glm::vec2(s * s + 0.5f));
        m_Rings.push_back(ring);
        m_Board->GetTopNode()->attach_node(ring);
    }
}

void CTornado::Update(const float& dt) {
    CPowerUpsBase::Update(dt);
    // Runs even after the pull has ended, because the wait that leads to Cleanup sits on this
    // worker.
    m_Worker.UpdateActions(dt);
    if (m_Elapsed < 0.0f) return;
    m_Elapsed += dt;
    const float t = m_Elapsed / kPullDuration;
    if (t >= 1.0f) {
        End();
        // A negative time stops later updates at the check above, so the pull ends once.
        m_Elapsed = -1.0f;
    }
    m_Radius = m_BaseRadius * t * 2.0f;

    const float cosTurn = std::cos(kTurn), sinTurn = std::sin(kTurn);
    auto lift = m_Lifts.begin();
    auto reached = m_Reached.begin();
    for (auto it = m_Pulled.begin(); it != m_Pulled.end(); ++it, ++lift, ++reached) {
        Cell* cell = *it;
        // A chip that went (a crate that broke) is not pulled any further.
        if (!cell || (!cell->HasChip() && cell->cellType != CT_Crate)) continue;
        const glm::vec2 p = cell->GetPixelPosition();
        // The flat offset from the centre: the lift is taken out here and added back below, so the
        // turn works on a level circle and the rise does not feed into the distance.
        const glm::vec2 d = p + cell->chipOffset - glm::vec2(0.0f, *lift) - m_Centre;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        if (dist > m_Radius) continue;
        if (!*reached) {
            *reached = true;
            if (cell->tileType > TT_Normal_2) m_Board->AddParallelAction(MakeGetTileAction(*m_Board, cell));
        }
        // Equals 1.5 - 2 * dist / radius, held to 0..1. With a radius of 200, a chip at 50 gets 1,
        // at 100 gets 0.5 and from 150 outwards 0, so a chip at the rim does not move yet. At half
        // time the lift step is 11 pixels for k = 1 but 1.375 for k = 0.5.
        const float k = std::clamp(1.0f - (2.0f * dist - 0.5f * m_Radius) / m_Radius, 0.0f, 1.0f);
        const glm::vec2 turned(d.x * cosTurn + d.y * sinTurn, d.y * cosTurn - d.x * sinTurn);
        const glm::vec2 moved = k * turned + (1.0f - k) * d;
        *lift -= kLiftPerUpdate * k * k * k * t;
        cell->chipOffset = m_Centre + moved + glm::vec2(0.0f, *lift) - p;
        cell->chipRotation -= kTurn * k;
        cell->updateChipTransform();
    }

    for (std::size_t j = 0; j < m_Rings.size(); ++j) {
        const auto& ring = m_Rings[j];
        const float s = static_cast<float>(j) / kRingCount;
        // Ring 0 turns 0.3 radian per update and ring 19 only 0.11; the node stores degrees, hence
        // the conversion both ways.
        const float radians = ring->GetRotation() / kTornadoDegrees - (1.0f - s + 0.5f) * kTurn;
        ring->SetRotation(radians * kTornadoDegrees);
        const glm::vec2 at = ring->GetPosition();
        // The sway grows with s: ring 0 stays on the axis, ring 19 swings up to 19 pixels.
        ring->SetPosition({m_Centre.x + std::sin(t * 10.0f + static_cast<float>(j)) * s * 20.0f, at.y});
        ring->SetScale(glm::vec2((m_Radius * s * 0.5f + 10.0f) / 200.0f));
    }
}

void CTornado::End() {
    // Reported before the taking is added, since AddParallelAction starts an action at once.
    m_Board->OnMatch(RF_None, {0, 0}, m_Pulled);
    m_Board->AddParallelAction(MakeGetCellsAction(*m_Board, m_Pulled, false));
    for (const auto& ring : m_Rings) {
        const glm::vec2 p = ring->GetPosition();
        const glm::vec2 to(p.x + static_cast<float>(Core::Rand() % 200 - 100), p.y - kRingFlightRise);
        const float r = ring->GetRotation();
        m_Board->AddParallelAction(DoFly(ring, kRingFlightTime, DoLineVec(p, to), MakeDoNothingVec2Strategy(),
                                         DoLine(r, r - kRingFlightTurn), DoLine(ring->GetOpacity(), 0.0f), false));
    }
    // Waits as long as the ring flight above, so the rings stay attached until it is due to end.
    m_Worker.AddParallelAction(DoWait(kRingFlightTime))->AddNext(DoExecute([this] { Cleanup(); }));
}

void CTornado::Cleanup() {
    auto& top = m_Board->GetTopNode();
    if (m_Smog) top->RemoveChild(m_Smog);
    for (const auto& ring : m_Rings) top->RemoveChild(ring);
    m_Rings.clear();
    SetFinished();
}

}  // namespace Match
