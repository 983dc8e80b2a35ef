/*
 * Runs the lockpicking board as a chain of timed steps over pieces, springs and sliders. Each step
 * that needs the rules builds a CLockpickingRule from the current fields, lets it act, and copies
 * the changed bag, tumblers or wanted pair back, since the rule is a temporary copy. Init and each
 * match both end in TurnSliders, which leads through DrawNextPair to CheckOutcome. The finished
 * flag is set at the start of a chain and cleared only when CheckOutcome finds a playable board,
 * so pointer input never meets a half-changed one.
 */
#include "minigames/lockpicking/LockpickingCore.h"

#include <algorithm>
#include <utility>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/ExecuteAction2.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "minigames/MinigameType.h"

namespace {

constexpr const char* kLockpickingCoreBackground = "art/minigames/GlyphsBack.jpg";
constexpr const char* kLockBody = "art/minigames/LockpickingBack.png";
constexpr const char* kTopMask = "art/minigames/LockpickingTopMask.png";

constexpr const char* kBoom = "Boom";
constexpr const char* kRotateBack = "RotateBack";
constexpr const char* kTestNext = "TestNext";
constexpr const char* kLoose = "Loose";

constexpr float kCellStep = 84.0f;
constexpr float kLockpickingCorePi = 3.1415927f;

constexpr float kShrinkSeconds = 0.15f;
// Slightly longer than the shrink, so the pair has reached its small size before ClearMatchedPair
// takes it off the board.
constexpr float kBoomSeconds = 0.16f;
constexpr float kSpringSlideSeconds = 0.2f;
constexpr float kSpringSqueezeSeconds = 0.15f;
constexpr float kTrippedWaitSeconds = 0.3f;
constexpr float kDropSeconds = 0.5f;
constexpr float kLateRowSeconds = 0.2f;
constexpr float kShowSeconds = 0.01f;
constexpr float kSliderSeconds = 0.2f;
constexpr float kLooseSeconds = 0.5f;

// The springs' heights beside the board, row 0 to row 6.
constexpr int kSpringX = 895;
constexpr int kSpringY[kLockpickingRows] = {137, 220, 301, 383, 465, 551, 632};

int LockpickingCoreRand() { return Core::Rand(); }

}  // namespace

CLockpickingCore::CLockpickingCore(int level) : CMiniGameCore(level) {}

CLockpickingCore::~CLockpickingCore() {
    m_firstSlot.reset();
    m_secondSlot.reset();
    for (auto& column : m_board)
        for (LockpickingSlotPtr& slot : column) slot.reset();
}

int CLockpickingCore::GetType() const { return MGT_Lockpicking; }

void CLockpickingCore::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

// A frame that begins with "art/" is loaded as a loose picture, and its hit test is set on the
// geometry afterwards; other names are looked up in the atlas. A null pivot means (0, 0) for a
// loose picture and leaves the atlas image without an explicit pivot. The new part becomes a child
// of the core, but its place in the picture is decided by Draw.
std::shared_ptr<CMinigameComponent> CLockpickingCore::AddPart(const std::string& frame, const glm::vec2& position,
                                                              const glm::vec2* pivot, Core::HTT hitTest) {
    auto part = std::make_shared<CMinigameComponent>();
    if (frame.rfind("art/", 0) == 0) {
        part->SetImageWithPivot(frame, pivot ? *pivot : glm::vec2(0.0f));
        if (Core::Geometry* g = part->GetGeometry()) g->set_htt(hitTest);
    } else if (pivot) {
        part->SetAtlasImageWithPivot(kLockpickingAtlasPath, frame, *pivot, hitTest);
    } else {
        part->SetAtlasImage(kLockpickingAtlasPath, frame, hitTest);
    }
    part->SetPosition(position);
    attach_node(part);
    return part;
}

void CLockpickingCore::Init() {
    m_mouseDown = false;

    m_background = std::make_shared<CMinigameComponent>();
    m_background->SetImage(kLockpickingCoreBackground);
    if (Core::Geometry* g = m_background->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    attach_node(m_background);

    m_frontPanel = AddPart(Parts::Lockpicking::kBack, ScalePointI(677, 387), nullptr, Core::HTT::None);
    const glm::vec2 lockPivot = ScalePointI(30, 323);
    m_lockFrame = AddPart(kLockBody, ScalePointI(920, 387), &lockPivot, Core::HTT::Geometry);
    const glm::vec2 maskPivot = ScalePointI(211, 46);
    m_topMask = AddPart(kTopMask, ScalePointI(650, 49), &maskPivot, Core::HTT::None);

    m_levelData = std::make_shared<CLockpickingData>(m_level);
    m_tumblerRows.fill(0);
    for (const int row : m_levelData->rows) {
        // The record holds rows of the board only.
        m_tumblerRows[row] = 1;
        // A row named twice in the level, or a spring left by an earlier Init, would otherwise
        // leave a second spring attached that m_springs no longer reaches.
        if (m_springs[row]) RemoveChild(m_springs[row]);
        m_springs[row] =
            AddPart(Parts::Lockpicking::kSpring, ScalePointI(kSpringX, kSpringY[row]), nullptr, Core::HTT::None);
    }

    const glm::vec2 topPivot = ScalePointI(15, 52);
    m_sliders[0] = AddPart(Parts::Lockpicking::kSliderTop, ScalePointI(946, 395) - ScalePointI(0, 68), &topPivot,
                           Core::HTT::Geometry);
    // The pipe is a child of its slider, so it turns along with it. It has no picture until
    // DrawNextPair gives it one.
    m_sliderPipes[0] = std::make_shared<CMinigameComponent>();
    m_sliderPipes[0]->SetPosition(ScalePointI(74, 78));
    m_sliders[0]->attach_node(m_sliderPipes[0]);

    const glm::vec2 bottomPivot = ScalePointI(15, 76);
    m_sliders[1] = AddPart(Parts::Lockpicking::kSliderBottom, ScalePointI(946, 405) + ScalePointI(0, 68), &bottomPivot,
                           Core::HTT::Geometry);
    m_sliderPipes[1] = std::make_shared<CMinigameComponent>();
    m_sliderPipes[1]->SetPosition(ScalePointI(74, 42));
    m_sliders[1]->attach_node(m_sliderPipes[1]);

    m_boardOrigin = ScalePointI(480, 140);
    AddRows(kLockpickingRows);
    TurnSliders();
    // The first pair is drawn and tested like every later one; until then the pointer waits,
    // so no match is made on a pair that the board was not tested for.
    m_finished = true;
}

// Offsets are counted from the centre of the top left cell: column 4, row 6 lies (336, 504) from
// the origin.
glm::vec2 CLockpickingCore::CellCentre(int column, int row) const {
    return m_boardOrigin + glm::vec2(kCellStep * float(column), kCellStep * float(row));
}

// Cells off the board give an empty pointer, as a cell without a piece does, so callers need only
// one test.
LockpickingSlotPtr CLockpickingCore::GetSlot(int column, int row) const {
    if (column < 0 || column >= kLockpickingColumns || row < 0 || row >= kLockpickingRows) return {};
    return m_board[column][row];
}

// ---- board ---------------------------------------------------------------------------------

void CLockpickingCore::AddRows(int count) {
    // The sign only chooses between building in place and dropping in; the number of rows is the
    // absolute value, held to the board's height.
    const int rows = std::min(count < 0 ? -count : count, kLockpickingRows);
    CLockpickingRule rule = BoardRule();
    rule.AddRows(rows, LockpickingCoreRand);
    // The rule has added the new kinds to the bag and shuffled it. Without this copy the next
    // pairs would be drawn from a bag that lacks the new pieces.
    m_kindBag = rule.Bag();
    std::vector<LockpickingSlotPtr> made;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kLockpickingColumns; ++c) {
            auto piece = std::make_shared<CLockpickingSlot>();
            const glm::vec2 place = CellCentre(c, r);
            piece->Setup(place.x, place.y, c, r, rule.KindAt({c, r}));
            // The cell is empty here, or holds a piece that RemoveRow has moved a row down too.
            m_board[c][r] = piece;
            attach_node(piece);
            made.push_back(piece);
        }
    }
    if (count < 0) {
        // All new pieces start the same distance above their cells, so they fall as one block: two
        // rows start 168 higher and keep their spacing. The cell and the piece's row already hold
        // the final place; only the picture is late.
        const float rise = kCellStep * float(rows);
        for (const LockpickingSlotPtr& piece : made) {
            const glm::vec2 place = piece->GetPosition();
            const glm::vec2 start = place - glm::vec2(0.0f, rise);
            piece->SetPosition(start);
            AddParallelAction(DoMove(piece, kDropSeconds, DoLineVec(start, place), false));
            if (rows >= 2 && piece->row == 0) {
                piece->SetOpacity(0.0f);
                ActionPtr wait = MakeWaitAction(kLateRowSeconds);
                wait->AddNext(MakeOpacityAction(piece, kShowSeconds, 0.0f, 1.0f));
                AddParallelAction(wait);
            }
        }
    }
}

LockpickingSlotPtr CLockpickingCore::SlotAt(const glm::vec2& point) const {
    for (int r = 0; r < kLockpickingRows; ++r)
        for (int c = 0; c < kLockpickingColumns; ++c) {
            const LockpickingSlotPtr& piece = m_board[c][r];
            // An emptied piece keeps its cell until its row clears, so it has to be passed over
            // here.
            if (piece && !piece->emptied && piece->HitTestPoint(point)) return piece;
        }
    return {};
}

// The test goes by the column and row stored in the pieces, not by their positions on screen, so
// RemoveRow has to keep those numbers in step with the cells. The selected piece tested against
// itself fails, being no neighbour of its own.
bool CLockpickingCore::IsTwoMatch(const LockpickingSlotPtr& piece) const {
    if (!piece || !m_firstSlot) return false;
    return BoardRule().CanTake({m_firstSlot->column, m_firstSlot->row}, {piece->column, piece->row});
}

// ---- pointer -------------------------------------------------------------------------------

bool CLockpickingCore::MouseDown(const glm::vec2& point) {
    m_mousePosition = point;
    m_mouseDown = true;
    if (m_finished || m_secondSlot) return false;
    const LockpickingSlotPtr piece = SlotAt(point);
    if (piece && m_firstSlot && IsTwoMatch(piece)) {
        StartMatch(piece);
    } else if (piece && m_firstSlot) {
        if (piece == m_firstSlot) {
            m_firstSlot->Deselect();
            m_firstSlot.reset();
        } else {
            m_firstSlot->Deselect();
            m_firstSlot = piece;
            piece->Select();
        }
    } else if (piece) {
        m_firstSlot = piece;
        piece->Select();
    } else if (m_firstSlot) {
        m_firstSlot->Deselect();
        m_firstSlot.reset();
    }
    return false;
}

bool CLockpickingCore::MouseMove(const glm::vec2& point) {
    m_mousePosition = point;
    // A match by dragging needs the button held and a piece selected; without the button test,
    // merely passing over a fitting neighbour after a click would take it.
    if (m_finished || m_secondSlot || !m_mouseDown || !m_firstSlot) return false;
    const LockpickingSlotPtr piece = SlotAt(point);
    if (piece && IsTwoMatch(piece)) StartMatch(piece);
    return false;
}

bool CLockpickingCore::MouseUp(const glm::vec2& point) {
    m_mouseDown = false;
    m_mousePosition = point;
    return false;
}

// Expects a selected first piece and a partner that passed IsTwoMatch. Both pointers stay set
// until ClearMatchedPair runs, because that step finds the pair through them.
void CLockpickingCore::StartMatch(const LockpickingSlotPtr& partner) {
    m_finished = true;
    m_secondSlot = partner;
    m_firstSlot->HideSelection();
    PlayEffect(Sounds::kLockpickingMatchMade);
    for (const LockpickingSlotPtr& piece : {m_firstSlot, m_secondSlot})
        AddParallelAction(MakeScaleAction(piece, kShrinkSeconds, piece->GetScale(), glm::vec2(0.1f, 0.1f)));
    AddDelayedFunction(MakeDelayedFunction(kBoomSeconds, kBoom));
}

// ---- the chain -----------------------------------------------------------------------------

void CLockpickingCore::RunDelayedFunctions(float dt) {
    TickDelayedFunctions(m_delayedFunctions, dt, [this](CDelayedFunction& function) {
        if (function.name == kBoom)
            ClearMatchedPair();
        else if (function.name == kRotateBack)
            DrawNextPair();
        else if (function.name == kTestNext)
            CheckOutcome();
        else if (function.name == kLoose)
            Lose();
    });
}

void CLockpickingCore::ClearMatchedPair() {
    for (const LockpickingSlotPtr& piece : {m_firstSlot, m_secondSlot}) {
        if (!piece) continue;
        // The piece leaves the scene but not m_board. Its cell reads as empty in BoardRule, which
        // is how CheckRows can find a row that has no pieces left.
        piece->Empty();
        RemoveChild(piece);
    }
    m_firstSlot.reset();
    m_secondSlot.reset();
    CheckRows();
}

// The rule decides on kinds alone which rows clear; the loop then repeats the same shifts on the
// pieces. Rows come in ascending order, and clearing one moves only the rows above it, so the
// later row numbers remain valid.
void CLockpickingCore::CheckRows() {
    CLockpickingRule rule = BoardRule();
    const CLockpickingRule::Cleared cleared = rule.ClearRows();
    m_tumblerRows = rule.Tumblers();
    for (int i = 0; i < cleared.count; ++i) {
        const int r = cleared.rows[size_t(i)];
        if (cleared.trips[size_t(i)]) {
            if (const std::shared_ptr<CMinigameComponent>& spring = m_springs[r]) {
                const glm::vec2 from = spring->GetPosition();
                // The spring moves 27 to the right and then shrinks to zero width. Together that
                // takes 0.35 s, while the chain goes on after 0.3 s, so the rows begin to fall
                // during the end of the squeeze.
                ActionPtr slide =
                    DoMove(spring, kSpringSlideSeconds, DoLineVec(from, from + ScalePointI(27, 0)), false);
                slide->AddNext(
                    MakeScaleAction(spring, kSpringSqueezeSeconds, glm::vec2(1.0f, 1.0f), glm::vec2(0.0f, 1.0f)));
                AddParallelAction(slide);
            }
            PlayEffect(Sounds::kLockpickingTumblerTripped);
        }
        RemoveRow(r);
    }
    m_lastClearedRow = cleared.count > 0 ? cleared.rows[size_t(cleared.count - 1)] : -1;
    m_clearedRowCount = cleared.count;
    if (cleared.tripped > 0) {
        ActionPtr wait = MakeWaitAction(kTrippedWaitSeconds);
        // The row and the count travel in the core's fields.
        wait->AddNext(MakeExecuteAction2<int, int>([this](int, int) { AfterRowsCleared(); }, m_lastClearedRow,
                                                   m_clearedRowCount));
        AddParallelAction(wait);
    } else {
        AfterRowsCleared();
    }
}

// Shifts the cells above the row down by one and corrects each piece's row number; positions on
// screen are left for MoveRowsDown. A row of null cells is not copied. With rows 3 and 4 cleared,
// the second call finds row 0 null, so rows 1 and 2 hold the same pieces until AddRows(-2)
// replaces rows 0 and 1. AddRows therefore has to follow with the full count before the board is
// read again.
void CLockpickingCore::RemoveRow(int row) {
    for (int j = row; j >= 0; --j) {
        if (j < row) {
            bool holdsPieces = false;
            for (int c = 0; c < kLockpickingColumns; ++c)
                if (m_board[c][j]) holdsPieces = true;
            if (holdsPieces) {
                for (int c = 0; c < kLockpickingColumns; ++c) {
                    if (m_board[c][j]) m_board[c][j]->row += 1;
                    m_board[c][j + 1] = m_board[c][j];
                }
            }
        }
        if (j == row || j == 0)
            for (int c = 0; c < kLockpickingColumns; ++c) m_board[c][j].reset();
    }
}

// Works on the cells after the shift: rows below count are the new ones, which AddRows moves
// itself. With rows 3 and 4 cleared, rows 2 to 4 now hold the former rows 0 to 2, and each drops
// 168. One distance fits them all because a pair lies in one row or in two adjoining ones, so two
// rows cleared by a match adjoin too.
void CLockpickingCore::MoveRowsDown(int lowest, int count) {
    const float drop = kCellStep * float(count);
    for (int r = lowest; r >= count && r >= 0; --r) {
        if (r >= kLockpickingRows) continue;
        for (int c = 0; c < kLockpickingColumns; ++c) {
            const LockpickingSlotPtr& piece = m_board[c][r];
            if (!piece || !piece->pipe) continue;
            const glm::vec2 from = piece->GetPosition();
            AddParallelAction(MakeMoveAction(piece, kDropSeconds, from, from + glm::vec2(0.0f, drop)));
        }
    }
}

void CLockpickingCore::AfterRowsCleared() {
    // Without a cleared row the field is -1, and the chain goes straight on to the sliders.
    if (m_lastClearedRow > -1) {
        PlayEffect(Sounds::kLockpickingClearRow);
        AddRows(-m_clearedRowCount);
        MoveRowsDown(m_lastClearedRow, m_clearedRowCount);
        PlayEffect(Sounds::kLockpickingTwoMatch);
    }
    TurnSliders();
    // The pointer stays locked: CheckOutcome releases it once the next pair is tested.
}

void CLockpickingCore::TurnSliders() {
    AddParallelAction(MakeRotateAction(m_sliders[0], kSliderSeconds, 0.0f, -kLockpickingCorePi));
    AddParallelAction(MakeRotateAction(m_sliders[1], kSliderSeconds, 0.0f, kLockpickingCorePi));
    AddDelayedFunction(MakeDelayedFunction(kSliderSeconds, kRotateBack));
}

// Runs while the sliders stand half a turn away, so the pipes change before they turn back into
// view. The bag is copied back because otherwise the two drawn kinds would still be in it for the
// next draw.
void CLockpickingCore::DrawNextPair() {
    CLockpickingRule rule = BoardRule();
    rule.DrawPair();
    m_kindBag = rule.Bag();
    m_sliders[0]->SetRotationRadians(0.0f);
    m_wantedKindA = rule.WantedA();
    m_sliderPipes[0]->SetAtlasImage(kLockpickingAtlasPath, Parts::kLockpickingPipe(m_wantedKindA), Core::HTT::None);
    m_sliders[0]->SetRotationRadians(-kLockpickingCorePi);

    m_sliders[1]->SetRotationRadians(0.0f);
    m_wantedKindB = rule.WantedB();
    m_sliderPipes[1]->SetAtlasImage(kLockpickingAtlasPath, Parts::kLockpickingPipe(m_wantedKindB), Core::HTT::None);
    m_sliders[1]->SetRotationRadians(kLockpickingCorePi);

    AddParallelAction(MakeRotateAction(m_sliders[0], kSliderSeconds, -kLockpickingCorePi, 0.0f));
    AddParallelAction(MakeRotateAction(m_sliders[1], kSliderSeconds, kLockpickingCorePi, 0.0f));
    AddDelayedFunction(MakeDelayedFunction(kSliderSeconds, kTestNext));
}

void CLockpickingCore::CheckOutcome() {
    const CLockpickingRule rule = BoardRule();
    // Winning is tested first: once the last tumbler has tripped, it does not matter whether the
    // new pair has a move.
    if (rule.IsOpen()) {
        Win();
        return;
    }
    if (!rule.HasMove()) {
        // The pointer stays locked until the host rebuilds the level.
        AddDelayedFunction(MakeDelayedFunction(kLooseSeconds, kLoose));
        return;
    }
    m_finished = false;
}

bool CLockpickingCore::HasMove() const { return BoardRule().HasMove(); }

// Returns a snapshot, so changes to it reach the game only when the caller copies them back. Cells
// without a piece are not set and stay empty, as the rule's constructor left them.
CLockpickingRule CLockpickingCore::BoardRule() const {
    CLockpickingRule rule;
    for (int c = 0; c < kLockpickingColumns; ++c)
        for (int r = 0; r < kLockpickingRows; ++r)
            if (const LockpickingSlotPtr& piece = m_board[c][r]) rule.SetKind({c, r}, piece->GetKind());
    rule.Bag() = m_kindBag;
    rule.SetTumblers(m_tumblerRows);
    rule.SetWanted(m_wantedKindA, m_wantedKindB);
    return rule;
}

// ---- drawing -------------------------------------------------------------------------------

void CLockpickingCore::Draw() {
    if (m_background) m_background->Render();
    for (const auto& slider : m_sliders)
        if (slider) slider->DrawIfVisible();
    if (m_frontPanel) m_frontPanel->DrawIfVisible();
    for (const auto& spring : m_springs)
        if (spring) spring->DrawIfVisible();
    for (const auto& column : m_board)
        for (const LockpickingSlotPtr& piece : column)
            if (piece) piece->DrawIfVisible();
    if (m_lockFrame) m_lockFrame->DrawIfVisible();
    if (m_topMask) m_topMask->DrawIfVisible();
}
