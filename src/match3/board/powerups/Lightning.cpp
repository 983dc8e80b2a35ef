/*
 * Strikes the chips of one colour in the view window in order of distance from the clicked cell,
 * then has them taken together. Start schedules one StrikeCell per cell on the power-up's own
 * worker and hangs two zigzag bolts above the target. A strike locks its cell, adds it to m_Struck
 * and, unless the chip is a glowing piece, schedules its hiding. Update drives the worker, the end
 * time and the redrawing of the bolts. Finish works on what m_Struck holds, so the duration has to
 * leave time for the last strike.
 */
#include "match3/board/powerups/Lightning.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "core/Atlas.h"
#include "core/Random.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace {

constexpr float kBoltRebuildTime = 0.05f;
constexpr float kBoltTopSlant = 0.2f;  // the upper edge runs this share of w to the right
constexpr float kFirstJoint = 0.1f;
// Joint i lies at 0.1 + i * step: joint 1 at about 0.161, joint 14 at 0.95. The step belongs to
// kSegments = 15; with more segments the joints would run past 1.
constexpr float kJointStep = 0.060714286f;
constexpr int kMaxJitter = 12;  // pixels either side

}  // namespace

CPowerUpLightningEffect::CPowerUpLightningEffect(const glm::vec2& start, const glm::vec2& end)
    : m_Start(start), m_End(end), m_Direction(end - start) {
    Atlas* atlas = get_atlas(kMatch3UiAtlasPath);
    TexturePart* part = Core::NeedPart(atlas, kMatch3UiAtlasPath, Parts::Match3Ui::kLightningBolt);
    // Leaves the node without geometry, which Rebuild takes as the sign to do nothing.
    if (!part) return;
    if (!atlas->texture) atlas->load();
    auto* geometry = new Core::Geometry();
    // The texture and the part's rectangle (turned for a rotated part); the vertices follow.
    Core::BuildQuadFromTexturePart(geometry, *part);
    // Must match Rebuild, which writes three separate vertices for each triangle.
    geometry->SetPrimitiveType(Gpu::PrimTriangleList);
    geometry->SetBlendMode(Gpu::BlendAdd);
    SetGeometry(geometry);
    m_Width = static_cast<float>(part->oW);
    m_Height = static_cast<float>(part->oH);
    Rebuild();
}

// t serves twice: as the share of the way from start to end and as the texture's u, so the picture
// is stretched once over the whole bolt. With start (0, 0), end (200, 1100), t 0.5 and no offset,
// the upper vertex is at (100 + 0.2 w, 550) and the lower one at (100, 550 + h).
std::pair<Core::Vertex, Core::Vertex> CPowerUpLightningEffect::MakeEdge(float t, const glm::vec2& offset) const {
    const glm::vec2 along = m_Start + offset + m_Direction * t;
    Core::Vertex a{{along.x + kBoltTopSlant * m_Width, along.y}, {t, 0.0f}};
    Core::Vertex b{{along.x, along.y + m_Height}, {t, 1.0f}};
    return {a, b};
}

void CPowerUpLightningEffect::Rebuild() {
    // Without its picture the bolt draws nothing (untextured bands would be white).
    Core::Geometry* geometry = GetGeometry();
    if (!geometry || !geometry->texture()) return;
    std::vector<Core::Vertex>& va = geometry->va();
    va.clear();
    std::array<float, kSegments + 1> t{};
    float p = kFirstJoint;
    for (int i = 1; i < kSegments; ++i) {
        p += kJointStep;
        t[static_cast<std::size_t>(i)] = p;
    }
    // Set outright, so the bolt ends at exactly 1 whatever the steps add up to.
    t[kSegments] = 1.0f;
    glm::vec2 offset{0.0f, 0.0f};
    for (std::size_t i = 0; i < kSegments; ++i) {
        const auto [a, b] = MakeEdge(t[i], offset);
        // For a non-negative Rand the remainder is 0 to 24, so the shift is -12 to 12 pixels,
        // sideways only. It changes between the two edges of a segment and is kept for the first
        // edge of the next one, which closes the joint. The point at t = 1 is shifted as well.
        offset = {static_cast<float>(Core::Rand() % (2 * kMaxJitter + 1) - kMaxJitter), 0.0f};
        const auto [a2, b2] = MakeEdge(t[i + 1], offset);
        // Two triangles sharing the diagonal from a to b2; 15 segments give 90 vertices.
        va.insert(va.end(), {a, a2, b2, a, b2, b});
    }
    geometry->SetDirty(true);
}

void CPowerUpLightningEffect::Update(const float& dt) {
    m_Elapsed += dt;
    if (m_Elapsed < kBoltRebuildTime) return;
    // Set to zero instead of lowered by the interval, so a long frame causes one redraw, not
    // several.
    m_Elapsed = 0.0f;
    Rebuild();
}

namespace Match {
namespace {

constexpr float kFirstStrike = 0.1f;
constexpr float kStrikeStep = 0.02f;
constexpr float kAfterLastStrike = 0.5f;
// Shorter than kAfterLastStrike, so the hiding of the last struck chip falls due before the end.
constexpr float kHideDelay = 0.2f;
constexpr float kBoltTime = 0.6f;
constexpr float kBoltHeight = 1100.0f;
constexpr float kBoltShifts[] = {200.0f, 250.0f};
constexpr int kGlowingAttributes[] = {CA_GlowingPieceX, CA_GlowingPiece5, CA_GlowingPiece6, CA_GlowingPiece7};

bool IsGlowingPiece(const Cell* cell) {
    return std::any_of(std::begin(kGlowingAttributes), std::end(kGlowingAttributes),
                       [cell](int a) { return cell->chipAttributes.contains(a); });
}

}  // namespace

// The struck cell is found by the same scan as the others, so it is listed only when it passes the
// target test itself. A position without a cell gives an empty list.
CellList GetLightningCells(const CMatchBoard& board, int x, int y) {
    CellList cells;
    const Cell* struck = board.GetCell(x, y);
    if (!struck) return cells;
    const CellWindow& v = board.GetViewWindow();
    for (int cy = v.y0; cy <= v.y1; ++cy) {
        for (int cx = v.x0; cx <= v.x1; ++cx) {
            Cell* cell = board.GetCell(cx, cy);
            if (IsPowerUpTarget(board, cell) && cell->chipType == struck->chipType) cells.push_back(cell);
        }
    }
    return cells;
}

bool CLightning::CanUse() {
    const Cell* cell = m_Board ? m_Board->GetCell(m_X, m_Y) : nullptr;
    return cell && cell->HasChip() && cell->tileType > TT_Normal_1;
}

void CLightning::Start() {
    CPowerUpsBase::Start();
    g_GameSound().PlaySound(Sounds::kLightning, false);
    Cell* target = m_Board->GetCell(m_X, m_Y);
    const CellList found = GetLightningCells(*m_Board, m_X, m_Y);
    std::vector<Cell*> cells(found.begin(), found.end());
    const glm::vec2 from(m_X, m_Y);
    // Distances are in board cells. The stable sort keeps the row by row order of the scan among
    // cells equally far away.
    std::stable_sort(cells.begin(), cells.end(), [&from](const Cell* a, const Cell* b) {
        return GetDistance(glm::vec2(a->boardPos), from) < GetDistance(glm::vec2(b->boardPos), from);
    });
    float d = kFirstStrike;
    for (Cell* cell : cells) {
        m_Worker.AddParallelAction(DoWait(d))->AddNext(DoExecute([this, cell] { StrikeCell(cell); }));
        d += kStrikeStep;
    }
    // d has already moved one step past the last strike. With 10 cells the strikes run from 0.1 to
    // 0.28 s, d ends at 0.3 and the duration is 0.8 s; with no cells it is 0.6 s.
    m_Duration = d + kAfterLastStrike;
    if (target) {
        const glm::vec2 c = target->GetPixelPosition();
        for (float shift : kBoltShifts) {
            auto bolt = std::make_shared<CPowerUpLightningEffect>(glm::vec2(c.x - shift, c.y - kBoltHeight), c);
            m_Bolts.push_back(bolt);
            m_Board->GetTopNode()->attach_node(bolt);
        }
    }
    m_Worker.AddParallelAction(DoWait(kBoltTime))->AddNext(DoExecute([this] { RemoveBolts(); }));
}

void CLightning::StrikeCell(Cell* cell) {
    m_Struck.push_back(cell);
    // Held until Finish takes the chip: a hidden chip must not be cascaded away, nor another
    // one fall in and be taken unseen.
    cell->locked = true;
    if (cell->tileType > TT_Normal_2) m_Board->AddParallelAction(MakeGetTileAction(*m_Board, cell));
    auto effect = CEmitter::Create("LightningInCell");
    effect->SetLooped(false);
    effect->SetPosition(cell->GetPixelPosition());
    m_Board->GetBoardEffects().push_back(effect);
    if (!IsGlowingPiece(cell))
        m_Worker.AddParallelAction(DoWait(kHideDelay))->AddNext(DoExecute([this, cell] { HideStruckChip(cell); }));
}

void CLightning::HideStruckChip(Cell* cell) {
    // Only the drawing goes: the chip stays in its cell until the action queued by Finish takes
    // it.
    cell->chipAlpha = 0.0f;
    cell->updateChipTransform();
    m_Board->SetBoardValue(BVT_CellStrike, 0, 0.0f, cell->boardPos);
}

void CLightning::RemoveBolts() {
    for (const auto& bolt : m_Bolts) m_Board->GetTopNode()->RemoveChild(bolt);
    m_Bolts.clear();
}

void CLightning::Update(const float& dt) {
    m_Worker.UpdateActions(dt);
    m_Elapsed += dt;
    if (m_Elapsed > m_Duration) SetFinished();
    for (const auto& bolt : m_Bolts) bolt->Update(dt);
}

void CLightning::Finish() {
    CPowerUpsBase::Finish();
    if (!m_Board || m_Board->IsTornDown()) {
        // No taking of the chips is queued on this path, so the locks set by StrikeCell are undone
        // here.
        for (Cell* cell : m_Struck) cell->locked = false;
        m_Struck.clear();
        m_Bolts.clear();
        return;
    }
    if (auto rule = m_Board->GetMatchStrategy()) rule->ExplodeGlowingPieces(*m_Board, m_Struck);
    m_Board->OnMatch(RF_None, {0, 0}, m_Struck);
    m_Board->AddAction(MakeGetCellsAction(*m_Board, m_Struck, false));
    m_Board->SetBoardValue(BVT_PowerUpStrikeEnd, 1, 0.0f, {0, 0});
    m_Struck.clear();
}

}  // namespace Match
