/*
 * Animates changes to the match board as timed actions, each moving through Start, Update and
 * Finish and writing straight into the Cell records it points at. The actions form a chain: taking
 * chips empties cells and asks for a settling refresh, falls and new drops each hand their cell to
 * a landing squash, and the end of that squash asks for the next refresh. Cell locks, the inWave
 * flag and RunningCellActionCount are the state they share, so what Start takes must be given back
 * exactly once. Copies of chips are drawn as nodes on the board's top node, which lets the cell
 * underneath change while its picture is still moving.
 */
#include "match3/board/CellActions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "core/Tween.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace Match {
namespace {

constexpr float kCellActionsPi = std::numbers::pi_v<float>;
constexpr int kChipStyleList = 5;  // the profile's id list of chip styles, one per chip type
constexpr int kDefaultChipStyle = 1;
constexpr int kSplashUpgrade = 9;  // the village upgrade that lets glowing pieces splash
constexpr int kSplashPercent = 20;
constexpr int kThrottledSoundChannels = 3;  // crates and rune rocks: at most this many at once
constexpr float kNewChipDrop = 150.0f;      // pixels above its cell a new chip starts
constexpr float kWaveBump = 0.25f;
constexpr float kWaveReach = 20.0f;     // cells, at board scale 1
constexpr int kGlowingFlightPaths = 3;  // "ChipGlowingMove1".."3"
// With the 0.8 s action this gives flights of 0.79 s, so the moves are due to end before Finish
// removes their nodes.
constexpr float kFlightEarly = 0.01f;   // the flights land just before the action ends

// Common clock of the tweens. It marks the action finished but does not leave the caller's Update,
// so the caller still applies the end state: 0.33 s elapsed of 0.3 s is clamped to p = 1 and drawn
// as such. The duration must be above 0 because it divides.
void UpdateProgress(float& elapsed, float duration, float dt, float& p, CActionBase& action) {
    elapsed += dt;
    p = std::min(elapsed / duration, 1.0f);
    if (p >= 1.0f) action.SetFinished();
}

// A node showing the cell's chip (types 1 to 5) from the chips sheet in the current profile's
// style, at the cell's place with the chip's pivot; no picture when the sheet is not loaded
// (the level build loads it) or lacks the frame.
std::shared_ptr<Core::CNode> MakeChipSprite(const Cell& cell) {
    auto node = Core::CreateNode();
    node->SetPivot({static_cast<float>(kHalfCellWidth), static_cast<float>(kHalfCellHeight)});
    node->SetPosition(cell.GetPixelPosition());
    // Every early return hands back a node without a picture instead of null, so callers can
    // attach, move and fade it unchecked. The range check also keeps the list index chipType - 1
    // between 0 and 4.
    if (cell.chipType < 1 || cell.chipType > 5 || !Core::IsAtlasLoaded(kChipsSheetPath)) return node;
    Atlas* atlas = get_atlas(kChipsSheetPath);
    if (!atlas) return node;
    // A short or damaged style list reads as the first style.
    const int style = g_Setting().User().ListEntry(kChipStyleList, cell.chipType - 1, kDefaultChipStyle);
    TexturePart* part = Core::NeedPart(atlas, kChipsSheetPath, Parts::kChip(cell.chipType, style));
    if (!part) return node;
    if (!atlas->texture) atlas->load();
    auto* geometry = new Core::Geometry();
    Core::BuildQuadFromTexturePart(geometry, *part);
    geometry->Transform(cell.chipMatrix, 1.0f);
    node->SetGeometry(geometry);
    return node;
}

// The ground-layer burst, by tile type; null for the types that have none.
const char* TileEffectName(int tileType) {
    switch (tileType) {
        case TT_Ground:
            return "dirt";
        case TT_Grass:
            return "grass";
        case TT_Sand:
            return "sand";
        case TT_Crate:
            return "crate";
        // The rune stone borders share one burst, so type 14 gives "runeStoneBreak"; types 6 to 9
        // give null and the caller creates no emitter.
        default:
            return tileType >= 10 ? "runeStoneBreak" : nullptr;
    }
}

// Limits how sounds pile up when many tiles break together. Ground, grass and sand do not start
// again while their own sound is playing; crates and rune stones may overlap up to a small number.
void PlayTileSound(int tileType) {
    Core::CGameSound& sound = g_GameSound();
    const char* once = tileType == TT_Ground  ? Sounds::kDirtDestroy
                       : tileType == TT_Grass ? Sounds::kGrassDestroy
                       : tileType == TT_Sand  ? Sounds::kSandDestroy
                                              : nullptr;
    if (once) {
        if (!sound.IsSoundPlaying(once)) sound.PlaySound(once, false);
        return;
    }
    const char* few = tileType == TT_Crate ? Sounds::kCrateDestroy : tileType > 10 ? Sounds::kRuneRockDestroy : nullptr;
    // The count is taken before the new sound starts: with two playing a third is added, with
    // three the request is dropped.
    if (few && sound.CountPlayingSound(few) < kThrottledSoundChannels) sound.PlaySound(few, false);
}

}  // namespace

// ---- ground layers ----------------------------------------------------------------------------

CGetTileAction::CGetTileAction(CMatchBoard& board, Cell* cell) : m_Board(&board), m_Cell(cell) {}

void CGetTileAction::Start() {
    const int type = m_Cell->tileType;
    // The two base looks and TT_None have no layer to break, so they get neither sound nor burst.
    if (type < TT_Ground) {
        SetFinished();
        return;
    }
    PlayTileSound(type);
    if (const char* name = TileEffectName(type)) {
        // Emitters loop unless told otherwise; a burst that looped would never end or leave.
        auto effect = CEmitter::Create(name);
        effect->SetLooped(false);
        effect->SetPositionMode(false);
        effect->SetPosition(m_Cell->GetPixelPosition());
        // The cell holds the burst from here on, because this action keeps no reference and ends
        // long before the particles do. An effect the cell still held is replaced.
        m_Cell->cellEffect = effect;
    }
}

void CGetTileAction::Update(const float& dt) {
    m_Elapsed += dt;
    // The tile goes at the first step; the duration only bounds the action.
    m_RemovedTileType = static_cast<float>(m_Cell->tileType);
    // The old type has to be saved before this line, since Finish reports it. The rotation and
    // scale record goes too, as it described the removed tile and would otherwise turn the base
    // tile at the next updateTileTransform.
    m_Cell->tileType = TT_Normal_2;
    m_Cell->tileTransform.reset();
    SetFinished();
}

// The crate cell is opened before the teardown check, so the cell's state is completed even when
// nothing is reported. For a sand layer the report carries 1 (TT_Normal_2) as the present type and
// 4 as the removed one.
void CGetTileAction::Finish() {
    if (m_Cell->cellType == CT_Crate) {
        m_Cell->cellType = CT_Normal;
        m_Cell->enabled = true;
    }
    if (m_Board->IsTornDown()) return;
    m_Board->SetBoardValue(BVT_TileGet, m_Cell->tileType, m_RemovedTileType, m_Cell->boardPos);
}

// ---- taking chips ----------------------------------------------------------------------------

CGetCellAction::CGetCellAction(CMatchBoard& board, const CellList& cells, bool withEffect)
    : m_Cells(cells), m_Board(&board), m_WithEffect(withEffect) {}

// Chip types stay in place until Finish, because both the report and the vanishing copy read them
// here; AddParallelAction starts the copy at once, while there is still a chip to copy. Cells
// without a chip are locked as well, and Finish unlocks them with the rest.
void CGetCellAction::Start() {
    for (Cell* cell : m_Cells) {
        cell->locked = true;
        // The reference is weak, so a squash that has already gone simply fails to lock. One still
        // running is stopped, or it would go on writing scale and offset to a chip being taken.
        if (auto squeeze = cell->squeezeAction.lock()) squeeze->Stop();
        if (!cell->HasChip()) continue;
        m_Board->SetBoardValue(BVT_ChipGet, cell->chipType, 0.0f, cell->boardPos);
        if (m_WithEffect) m_Board->AddParallelAction(MakeGetCellEffectAction(*m_Board, cell));
    }
    ++RunningCellActionCount;
}

void CGetCellAction::Update(const float& dt) {
    m_Elapsed += dt;
    if (m_Elapsed >= m_Duration) SetFinished();
}

void CGetCellAction::Finish() {
    const bool live = !m_Board->IsTornDown();
    const bool splashes = live && g_Setting().IsUpgradeBought(kSplashUpgrade);
    for (Cell* cell : m_Cells) {
        cell->chipType = 0;
        cell->chipAlpha = 1.0f;
        cell->chipOffset = {0.0f, 0.0f};
        cell->chipScale = {1.0f, 1.0f};
        cell->chipRotation = 0.0f;
        cell->locked = false;
        // This must come before the attributes are cleared. Each glowing piece rolls for itself,
        // and the order of the conditions means that a plain gem makes no roll at all.
        if (splashes && cell->chipAttributes.contains(CA_GlowingAny) && RandomChance(kSplashPercent))
            m_Board->SetBoardValue(BVT_SplashChance, 0, 0.0f, cell->boardPos);
        cell->chipAttributes.clear();
        cell->chipEffect.reset();
        cell->updateChipTransform();
    }
    // The refresh waits until the loop has emptied all the cells, so settling sees the whole gap
    // at once and not a half-cleared group.
    if (live && m_RefreshOnFinish) m_Board->Refresh(RF_Settle);
    m_Cells.clear();
    --RunningCellActionCount;
}

// ---- the vanishing copy ------------------------------------------------------------------------

CGetCellEffectAction::CGetCellEffectAction(CMatchBoard& board, Cell* cell) : m_Cell(cell), m_Board(&board) {}

void CGetCellEffectAction::Start() {
    // A cell without a drawable chip gets a bare node that is never attached, which gives Update
    // something to write to.
    if (m_Cell->chipType < 1 || m_Cell->chipType > 5) {
        m_Node = Core::CreateNode();
        return;
    }
    m_Node = MakeChipSprite(*m_Cell);
    m_Board->GetTopNode()->attach_node(m_Node);
    m_StartOpacity = m_Node->GetOpacity();
}

void CGetCellEffectAction::Update(const float& dt) {
    float p = 0.0f;
    UpdateProgress(m_Elapsed, m_Duration, dt, p, *this);
    // Opacity falls from the starting value while the scale grows: halfway through, the copy has
    // half its opacity and scale 1.1.
    m_Node->SetOpacity((1.0f - p) * m_StartOpacity);
    const float s = 1.0f + 0.2f * p;
    m_Node->SetScale({s, s});
}

void CGetCellEffectAction::Finish() {
    // Covers both an action that never started, where the node is null, and the bare node that was
    // not attached.
    if (m_Node) m_Board->GetTopNode()->RemoveChildIfPresent(m_Node);
}

// ---- glowing groups ------------------------------------------------------------------------------

CFlyCellToCenterAction::CFlyCellToCenterAction(CMatchBoard& board, const CellList& cells)
    : m_Cells(cells), m_Board(&board) {}

void CFlyCellToCenterAction::Start() {
    // The first cell stands for the colour of the whole group. The first swapped cell of that
    // colour becomes the target; null entries in the swap pair are skipped.
    if (!m_Cells.empty()) {
        const int colour = m_Cells.front()->chipType;
        for (Cell* cell : m_Board->GetSwapPair()) {
            if (cell && cell->chipType == colour) {
                m_Target = cell;
                break;
            }
        }
    }
    // Without a target, or with an empty list, nothing has been locked or reported yet, and Finish
    // uses the null target to know there is nothing to undo.
    if (!m_Target) {
        SetFinished();
        return;
    }

    // The match is reported while the cells still hold their gems; further down their types are
    // cleared.
    m_Board->OnMatch(RF_Swap, m_Target->boardPos, m_Cells);
    g_GameSound().PlaySound(Sounds::kGlowingGemFlyTogether, false);

    const float flight = m_Duration - kFlightEarly;
    for (Cell* cell : m_Cells) {
        cell->locked = true;
        if (!cell->HasChip()) continue;
        auto node = MakeChipSprite(*cell);
        m_Board->GetTopNode()->attach_node(node);
        m_Board->SetBoardValue(BVT_ChipGet, cell->chipType, 0.0f, cell->boardPos);
        // The remainder 0 to 2 plus 1 picks the path, so a remainder of 2 gives
        // "ChipGlowingMove3".
        const std::string path = "ChipGlowingMove" + std::to_string(Core::Rand() % kGlowingFlightPaths + 1);
        m_Nodes.push_back(node);
        m_Board->AddParallelAction(
            DoMove(node, flight, MakeFlyPathStrategy(node->GetPosition(), m_Target->GetPixelPosition(), path), true));
    }
    // The gems that fly off leave the board with their attributes and glow; the falls would
    // otherwise carry them onto the plain gems that come next.
    for (Cell* cell : m_Cells) {
        // The target keeps its gem and stays locked until Finish turns it into the glowing piece.
        // The other cells are released now, not at the end, so the board can refill them while the
        // copies are still in the air.
        if (cell == m_Target) continue;
        cell->chipType = 0;
        cell->chipAttributes.clear();
        cell->chipEffect.reset();
        cell->locked = false;
    }
    m_Board->Refresh(RF_Settle);
}

void CFlyCellToCenterAction::Update(const float& dt) {
    m_Elapsed += dt;
    if (m_Elapsed >= m_Duration) SetFinished();
}

// The flying nodes are removed before the teardown check, so they leave the top node in either
// case. The group's size is read from m_Cells, which therefore has to be cleared last.
void CFlyCellToCenterAction::Finish() {
    if (!m_Target) return;
    m_Target->locked = false;
    for (const auto& node : m_Nodes) m_Board->GetTopNode()->RemoveChildIfPresent(node);
    m_Nodes.clear();
    if (!m_Board->IsTornDown()) {
        // A glowing gem that was the target becomes the new piece, of the new size only.
        for (int attribute : {CA_GlowingAny, CA_GlowingPiece5, CA_GlowingPiece6, CA_GlowingPiece7, CA_GlowingPieceX})
            m_Target->chipAttributes.erase(attribute);
        createGlowingPiece(m_Target, static_cast<int>(m_Cells.size()));
        m_Board->Refresh(RF_Settle);
    }
    m_Cells.clear();
}

void createGlowingPiece(Cell* cell, int size) {
    if (!cell) return;
    g_GameSound().PlaySound(Sounds::kCreateGlowingGem, false);
    cell->chipAttributes.insert(CA_GlowingAny);
    // These defaults serve groups of 8 and more. A size of 9 falls through the switch with them
    // unchanged, while a size of 4 returns there with no glow and no stored key.
    int attribute = CA_GlowingPieceX;
    const char* effectName = "GlowingPieceX";
    switch (size) {
        case 5:
            attribute = CA_GlowingPiece5;
            effectName = "GlowingPiece5";
            break;
        case 6:
            attribute = CA_GlowingPiece6;
            effectName = "GlowingPiece6";
            break;
        case 7:
            attribute = CA_GlowingPiece7;
            effectName = "GlowingPiece7";
            break;
        default:
            if (size < 5) return;
            break;
    }
    cell->chipAttributes.insert(attribute);
    auto effect = CEmitter::Create(effectName);
    // A glow has no end of its own: it lasts as long as the gem holds it, and SwapChip carries it
    // along when the gem moves.
    effect->SetLooped(true);
    cell->chipEffect = effect;
    cell->updateChipTransform();  // puts the glow on the chip
    // The key names the place and not the gem: cell (12, 34) stores 120034.
    g_Setting().LastGlowingPieceCell = cell->GetKey();
}

// ---- falling ------------------------------------------------------------------------------------

CFallCellAction::CFallCellAction(CMatchBoard& board, Cell* from, Cell* to) : m_From(from), m_To(to), m_Board(&board) {}

// SwapChip zeroes both offsets, so the start offset has to be set after it. A fall from (5, 3) to
// (5, 4) starts at (0, 228 - 304) = (0, -76), which draws the gem exactly where it was.
void CFallCellAction::Start() {
    m_To->SwapChip(*m_From);
    m_StartOffset = m_From->GetPixelPosition() - m_To->GetPixelPosition();
    // Still drawn where it was; the fall brings the offset to 0.
    m_To->chipOffset = m_StartOffset;
    m_To->updateChipTransform();
    // The swap put the target's former type here, and the source must end up empty. It is not
    // locked, so another chip may move in during this fall.
    m_From->chipType = 0;
    m_To->locked = true;
    ++RunningCellActionCount;
}

// The offset shrinks by a quarter cosine: from -76 it is about -53.7 at half time and 0 at the
// end.
void CFallCellAction::Update(const float& dt) {
    float p = 0.0f;
    UpdateProgress(m_Elapsed, m_Duration, dt, p, *this);
    // Slow at first, full speed on arrival.
    m_To->chipOffset = m_StartOffset * std::cos(kCellActionsPi * p / 2.0f);
    m_To->updateChipTransform();
}

void CFallCellAction::Stop() {
    // Set before finishing, because Finish reads it to leave out the squash.
    m_Stopped = true;
    SetFinished();
}

void CFallCellAction::Finish() {
    m_To->locked = false;
    if (!m_Stopped && !m_Board->IsTornDown()) m_Board->AddParallelAction(MakeSqueezeChipAction(*m_Board, m_To));
    // Comes after the squash is added, whose Start counts at once. The count goes 1, 2, 1 and
    // never touches 0 between the fall and its landing, so the board does not take itself for
    // settled.
    --RunningCellActionCount;
}

// ---- the landing squash ---------------------------------------------------------------------------

CSqueezeChipAction::CSqueezeChipAction(CMatchBoard& board, Cell* cell) : m_Cell(cell), m_Board(&board) {}

// Takes no lock, so the chip can be matched or taken while it is still squashing.
void CSqueezeChipAction::Start() { ++RunningCellActionCount; }

void CSqueezeChipAction::Update(const float& dt) {
    float p = 0.0f;
    UpdateProgress(m_Elapsed, m_Duration, dt, p, *this);
    // g runs 1 -> (pi - 1) / (pi + 1) -> 1 -> a little less -> 1; the height follows a third
    // of its dip and the width half of that, the foot staying on the cell's bottom edge.
    const float a = std::sin(2.0f * p);
    // The factor is 1 / (pi + 1), which makes g = 1 at rest. Dividing by sin(2) makes the cosine
    // complete its turn exactly at p = 1. The deepest point comes near p = 0.24: g is about 0.517,
    // the height 0.839 and the width 1.08.
    const float g = (std::cos(a / std::sin(2.0f) * 2.0f * kCellActionsPi) + kCellActionsPi) * 0.24145300700522387f;
    const float e = 1.0f - (1.0f - g) / 3.0f;
    m_Cell->chipScale = {(1.0f - e) * 0.5f + 1.0f, e};
    // Scaling works about the chip's centre, so the chip moves down by half the height it lost: at
    // 0.839 it is some 12.2 pixels shorter and shifts by 6.1.
    m_Cell->chipOffset.y = (static_cast<float>(kCellHeight) - e * static_cast<float>(kCellHeight)) * 0.5f;
    m_Cell->updateChipTransform();
}

void CSqueezeChipAction::Finish() {
    // Lowered before the refresh below, so this squash no longer counts as in flight when the
    // board settles again.
    --RunningCellActionCount;
    // A newer squash may have been bound to the cell in the meantime; its reference must survive
    // the end of this one.
    if (m_Cell->squeezeAction.lock().get() == this) m_Cell->squeezeAction.reset();
    m_Cell->chipScale = {1.0f, 1.0f};
    m_Cell->chipOffset = {0.0f, 0.0f};
    m_Cell->updateChipTransform();
    if (!m_Board->IsTornDown()) m_Board->Refresh(RF_Settle);
}

// ---- new chips ------------------------------------------------------------------------------------

CNewCellAction::CNewCellAction(CMatchBoard& board, int chipType, Cell* cell)
    : m_Cell(cell), m_Board(&board), m_ChipType(chipType) {}

// The type is set at once, so HasChip is true and the place counts as filled while the gem is
// still invisible. The lock marks it as travelling.
void CNewCellAction::Start() {
    m_Cell->locked = true;
    m_Cell->chipType = m_ChipType;
    m_Cell->chipAlpha = 0.0f;
    m_Cell->chipScale = {1.0f, 1.0f};
    m_Cell->chipOffset = {0.0f, -kNewChipDrop};
    m_Cell->updateChipTransform();
    ++RunningCellActionCount;
}

void CNewCellAction::Update(const float& dt) {
    float p = 0.0f;
    UpdateProgress(m_Elapsed, m_Duration, dt, p, *this);
    m_Cell->chipAlpha = p;
    // Same curve as a fall: at half time the chip is half opaque and about 106 pixels above its
    // cell.
    m_Cell->chipOffset = glm::vec2(0.0f, -kNewChipDrop) * std::cos(kCellActionsPi * p / 2.0f);
    m_Cell->updateChipTransform();
}

void CNewCellAction::Finish() {
    // A drop that was stopped may be half faded, so full opacity is set here. Any offset left over
    // is overwritten by the squash.
    m_Cell->chipAlpha = 1.0f;
    m_Cell->locked = false;
    // A new chip always squashes, even when its drop was cut short.
    if (!m_Board->IsTornDown()) m_Board->AddParallelAction(MakeSqueezeChipAction(*m_Board, m_Cell));
    --RunningCellActionCount;
}

// ---- the board wave ----------------------------------------------------------------------------------

CBoardWaveAction::CBoardWaveAction(CMatchBoard& board, Cell* origin) : m_Board(&board), m_Origin(origin) {}

void CBoardWaveAction::Start() {
    // The reach is in cells on screen: a zoomed-in board shows fewer of them.
    m_Reach = kWaveReach / m_Board->GetScale().x;
    // The reach divides by the board scale: 10 cells at scale 2, 40 at scale 0.5.
    if (!m_Origin) {
        SetFinished();
        return;
    }
    const CellWindow& w = m_Board->GetViewWindow();
    const glm::vec2 origin(m_Origin->boardPos);
    for (int y = w.y0; y <= w.y1; ++y) {
        for (int x = w.x0; x <= w.x1; ++x) {
            Cell* cell = GetGridCell(x, y);
            // Locked chips are left out because other actions are moving them, and cells already
            // in a wave because two waves would both write chipScale.
            if (!cell || !cell->HasChip() || cell->locked || cell->inWave || cell->cellType != CT_Normal) continue;
            cell->inWave = true;
            m_Cells.push_back(cell);
            const float dy = static_cast<float>(y) - origin.y;
            const float dx = static_cast<float>(x) - origin.x;
            // m_Distances runs parallel to m_Cells, so both must grow together. A cell 3 across
            // and 4 down from the origin gets 5.
            m_Distances.push_back(std::sqrt(dy * dy + dx * dx));
        }
    }
}

void CBoardWaveAction::Update(const float& dt) {
    m_Elapsed += dt;
    const float p = m_Elapsed / m_Duration;
    if (p >= 1.0f) {
        // The ring may still be crossing the outermost cells at the end: with a reach of 20, a
        // chip at distance 19 is at the top of its bump. All scales are therefore set back to 1
        // explicitly.
        for (Cell* cell : m_Cells) {
            cell->chipScale = {1.0f, 1.0f};
            cell->updateChipTransform();
        }
        SetFinished();
        return;
    }
    const float front = m_Reach * p;
    for (std::size_t i = 0; i < m_Cells.size(); ++i) {
        // s measures how far the ring, two cells wide, has passed over the chip. At distance 5 the
        // chip rests until the front reaches 5, peaks at 1.25 when it is at 6 and is back to 1
        // from 7 on. At reach 20 the peak comes after 0.45 s.
        const float s = std::clamp((front - m_Distances[i]) / m_RingWidth, 0.0f, 1.0f);
        const float scale = 1.0f + kWaveBump * std::sin(kCellActionsPi * s);
        m_Cells[i]->chipScale = {scale, scale};
        m_Cells[i]->updateChipTransform();
    }
}

void CBoardWaveAction::Finish() {
    // A cell whose flag stayed set would be passed over by every later wave.
    for (Cell* cell : m_Cells) cell->inWave = false;
}

// ---- make functions ------------------------------------------------------------------------------------

std::shared_ptr<CGetTileAction> MakeGetTileAction(CMatchBoard& board, Cell* cell) {
    return std::make_shared<CGetTileAction>(board, cell);
}

std::shared_ptr<CGetCellAction> MakeGetCellAction(CMatchBoard& board, Cell* cell, bool withEffect) {
    return std::make_shared<CGetCellAction>(board, CellList{cell}, withEffect);
}

std::shared_ptr<CGetCellAction> MakeGetCellsAction(CMatchBoard& board, const CellList& cells, bool withEffect) {
    return std::make_shared<CGetCellAction>(board, cells, withEffect);
}

std::shared_ptr<CGetCellEffectAction> MakeGetCellEffectAction(CMatchBoard& board, Cell* cell) {
    return std::make_shared<CGetCellEffectAction>(board, cell);
}

std::shared_ptr<CFlyCellToCenterAction> MakeFlyCellToCenterAction(CMatchBoard& board, const CellList& cells) {
    return std::make_shared<CFlyCellToCenterAction>(board, cells);
}

std::shared_ptr<CFallCellAction> MakeFallCellAction(CMatchBoard& board, Cell* from, Cell* to) {
    return std::make_shared<CFallCellAction>(board, from, to);
}

std::shared_ptr<CSqueezeChipAction> MakeSqueezeChipAction(CMatchBoard& board, Cell* cell) {
    auto action = std::make_shared<CSqueezeChipAction>(board, cell);
    // The cell's reference is weak, so it does not keep the squash alive. Binding here, before
    // Start, replaces any earlier squash, which is why Finish compares before it resets.
    cell->squeezeAction = action;
    return action;
}

std::shared_ptr<CNewCellAction> MakeNewCellAction(CMatchBoard& board, int chipType, Cell* cell) {
    return std::make_shared<CNewCellAction>(board, chipType, cell);
}

std::shared_ptr<CBoardWaveAction> MakeBoardWaveAction(CMatchBoard& board, Cell* origin) {
    return std::make_shared<CBoardWaveAction>(board, origin);
}

}  // namespace Match
