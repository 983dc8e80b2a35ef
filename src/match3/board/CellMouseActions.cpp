#include "match3/board/CellMouseActions.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {
namespace {

constexpr float kHoverRise = 7.0f;      // pixels a hovered chip rises
constexpr float kRealSwapTheta = 2.2f;  // radians: a real swap overshoots by about 24 %
constexpr float kSwapBackTheta = 1.9f;  // a swap back by about 6 %, each way

}  // namespace

// ---- selection pulse ------------------------------------------------------------------------

void CDefaultSelectCellAction::Start() {
    if (m_Cell && m_Cell->HasChip()) {
        m_Cell->chipScale = {1.0f, 1.0f};
        m_Cell->updateChipTransform();
    }
}

void CDefaultSelectCellAction::Update(const float& dt) {
    m_Angle += 2.0f * dt;
    if (!m_Cell || !m_Cell->HasChip()) return;
    const float s = 1.0f + std::sin(m_Angle) / 10.0f;
    m_Cell->chipScale = {s, s};
    m_Cell->updateChipTransform();
}

void CDefaultSelectCellAction::Finish() {
    if (m_Cell && m_Cell->HasChip()) {
        m_Cell->chipScale = {1.0f, 1.0f};
        m_Cell->updateChipTransform();
    }
    m_Cell = nullptr;
}

// ---- hover ------------------------------------------------------------------------------------

CCellHoverAction::CCellHoverAction(Cell* cell, float rise)
    : m_Cell(cell), m_StartOffsetY(cell ? cell->chipOffset.y : 0.0f), m_Rise(rise) {}

CDefaultMouseEnterCellAction::CDefaultMouseEnterCellAction(Cell* cell) : CCellHoverAction(cell, kHoverRise) {}

CDefaultMouseLeaveCellAction::CDefaultMouseLeaveCellAction(Cell* cell) : CCellHoverAction(cell, 0.0f) {}

void CCellHoverAction::Start() {
    if (m_Cell) m_Cell->hoverAction = weak_from_this();
}

void CCellHoverAction::Update(const float& dt) {
    m_Elapsed += dt;
    if (m_Elapsed >= m_Duration) {
        m_Elapsed = m_Duration;
        SetFinished();
    }
    if (!m_Cell) return;
    const float t = m_Elapsed / m_Duration;
    m_Cell->chipOffset.y = (1.0f - t) * m_StartOffsetY - m_Rise * t;
    m_Cell->updateChipTransform();
}

void CCellHoverAction::Finish() {
    // The board ends this action and starts the next at once; that one is bound by now and
    // must stay bound.
    if (m_Cell && m_Cell->hoverAction.lock().get() == this) m_Cell->hoverAction.reset();
}

// ---- swap ------------------------------------------------------------------------------------

CCellSwapAction::CCellSwapAction(CMatchBoard& board, Cell* a, Cell* b, bool swapBack)
    : m_SwapBack(swapBack), m_A(a), m_B(b), m_Board(&board) {}

void CCellSwapAction::Start() {
    m_A->locked = true;
    m_B->locked = true;
    const float theta = m_SwapBack ? kSwapBackTheta : kRealSwapTheta;
    // The swing starts where chip a already sits (7 pixels up when it was hovered). An
    // offset longer than the distance would leave asin's range: the swing then starts at
    // its widest point instead of producing no number at all.
    const float d = glm::length(m_A->GetPixelPosition() - m_B->GetPixelPosition());
    const float c = glm::length(m_A->chipOffset);
    const float x = d > 0.0f ? std::clamp(c / d * std::sin(theta), -1.0f, 1.0f) : 0.0f;
    m_Elapsed = m_Duration * std::asin(x) / theta;
    g_GameSound().PlaySound(Sounds::kSwipe, false);
}

void CCellSwapAction::Update(const float& dt) {
    const float theta = m_SwapBack ? kSwapBackTheta : kRealSwapTheta;
    m_Elapsed += dt;
    float t = m_Elapsed / m_Duration;
    if (t >= 1.0f) {
        if (m_SwapBack && !m_Returning) {
            t = 0.0f;
            m_Elapsed = 0.0f;
            m_Returning = true;
            g_GameSound().PlaySound(Sounds::kSwipe, false);
        } else {
            t = 1.0f;
            SetFinished();
        }
    }
    float k = std::sin(theta * t) / std::sin(theta);
    if (m_Returning) k = 1.0f - k;
    const glm::vec2 a = m_A->GetPixelPosition();
    const glm::vec2 b = m_B->GetPixelPosition();
    m_B->chipOffset = b * (1.0f - k) + a * k - b;
    m_A->chipOffset = a * (1.0f - k) + b * k - a;
    m_A->updateChipTransform();
    m_B->updateChipTransform();
}

void CCellSwapAction::Finish() {
    m_A->locked = false;
    m_B->locked = false;
    if (!m_SwapBack) {
        m_A->SwapChip(*m_B);  // both offsets back to 0, both transforms updated
        m_Board->ResetMatchCounter();
    }
    m_Board->Refresh(RF_Swap);
}

}  // namespace Match
