/*
 * Runs a pipe puzzle on a hex grid of slots, each holding at most one pipe. Init builds the slots
 * and deals the pipes through CMoveWaterRule; from then on the slots hold the board, and BoardRule
 * copies them into a fresh rule for each verdict. Pointer calls take a pipe off its slot, carry it
 * and put it down, swapping it with the pipe it lands on. Slots change at once while the pictures
 * glide, and UpdateWater refreshes links and nodes when a glide ends.
 */
#include "minigames/movewater/MoveWaterCore.h"

#include <algorithm>
#include <iterator>

#include <glm/geometric.hpp>

#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Random.h"
#include "core/Tween.h"
#include "media/GameSound.h"
#include "minigames/MinigameType.h"

namespace {

constexpr const char* kMoveWaterCoreBackground = "art/minigames/MoveWaterBack.jpg";
constexpr const char* kSlotLight = "MW_slotlight.png";
constexpr const char* kStream = "MW_woter.png";
constexpr const char* kDisableClickAndDrag = "DisableClickAndDrag";
constexpr float kClickSeconds = 0.255f;
// Neighbouring cell centres stand kHexSpacing (110) apart, so two circles of this radius never
// overlap and a dropped pipe can be in reach of one cell at most.
constexpr float kDropRadius = 30.0f;
constexpr float kMoveWaterCoreDropSeconds = 0.1f;
constexpr float kReturnSeconds = 0.25f;
constexpr float kHexSpacing = 110.0f;
// Subtracted from a cell's grid position: cell (0, 0) stands at (175, 91). Kept as it is
// (ScalePointI would round a negative coordinate by one unit).
constexpr glm::vec2 kBoardOffset{-175.0f, -91.0f};

// The six falls above the board: where they start and how far each leans off the vertical.
struct Stream {
    int x, y;
    float degrees;
};
constexpr Stream kStreams[6] = {{533, 70, 88.0f}, {584, 70, 88.0f}, {647, 70, 90.0f},
                                {698, 70, 90.0f}, {759, 70, 92.0f}, {812, 70, 93.0f}};
// The falls shown by level number 0 to 8; other levels show none.
const std::vector<std::vector<int>> kShownStreams = {{0, 5}, {1, 4},    {2, 3}, {0, 3}, {2, 3},
                                                     {2, 5}, {3, 4, 5}, {2, 4}, {0, 5}};

}  // namespace

CMoveWaterCore::CMoveWaterCore(int level) : CMiniGameCore(level) {}

CMoveWaterCore::~CMoveWaterCore() {
    // The steps hold raw pointers to the pipes and the slot light, so they go before the shared
    // pointers that keep those alive.
    m_overlaySteps.clear();
    m_streams.clear();
    m_drawOrder.clear();
    m_data.reset();
    m_slotLight.reset();
    m_hex.reset();
    m_heldPipe.reset();
    m_columns.clear();
    m_pipes.clear();
}

int CMoveWaterCore::GetType() const { return MGT_MoveWater; }

void CMoveWaterCore::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

MoveWaterSlotPtr CMoveWaterCore::GetSlot(int x, int y) const {
    if (x < 0 || y < 0 || x >= int(m_columns.size()) || y >= int(m_columns[size_t(x)].size())) return {};
    return m_columns[size_t(x)][size_t(y)];
}

std::vector<MoveWaterSlotPtr> CMoveWaterCore::Neighbours(int x, int y) const { return NeighboursIn(m_columns, x, y); }

std::vector<MoveWaterSlotPtr> CMoveWaterCore::NeighboursIn(const MoveWaterColumns& columns, int x, int y) {
    // The result has six entries, with null for a place off the board, because callers pair entry
    // i with kHexOwnSides[i] and kHexFacingSides[i]. For cell (1, 1), entry 2 is cell (2, 0): own
    // side 0 meets its side 3.
    std::vector<MoveWaterSlotPtr> neighbours;
    neighbours.reserve(6);
    for (const auto& step : kHexNeighbourSteps) {
        const int nx = x + step[0];
        const int ny = y + step[1];
        const bool inside = nx >= 0 && ny >= 0 && nx < int(columns.size()) && ny < int(columns[size_t(nx)].size());
        neighbours.push_back(inside ? columns[size_t(nx)][size_t(ny)] : nullptr);
    }
    return neighbours;
}

// ---- building --------------------------------------------------------------------------------

void CMoveWaterCore::Init() {
    m_data = std::make_shared<CMoveWaterData>(m_level);
    std::copy(std::begin(kHexOwnSides), std::end(kHexOwnSides), m_ownSides);
    std::copy(std::begin(kHexFacingSides), std::end(kHexFacingSides), m_facingSides);
    m_hex = std::make_shared<CHexManager>(kHexSpacing, 0);
    m_boardOffset = kBoardOffset;
    // The board every level gives (the reader refuses any other).
    m_width = float(kMoveWaterBoardSize);
    m_height = float(kMoveWaterBoardSize);
    m_originCell = {0, 0};
    m_clickCarry = false;
    // ResetBoard reaches BuildBoard, which reads the level data, the hex grid, the offset and the
    // board size, so all of these are set first.
    ResetBoard();
    UpdateWater();
    CreateStreams();
}

void CMoveWaterCore::CreateStreams() {
    m_streams.clear();
    for (size_t i = 0; i < std::size(kStreams); ++i) {
        auto stream = std::make_shared<CMinigameComponent>();
        stream->SetAtlasImageWithPivot(kMoveWaterAtlasPath, kStream, ScalePointI(69, 8), Core::HTT::None);
        stream->SetOpacity(0.0f);
        stream->SetScale(glm::vec2(1.15f, 1.0f));
        stream->SetRotationDegrees(90.0f);
        m_streams.push_back(stream);
        attach_node(stream);
    }
    for (size_t i = 0; i < m_streams.size(); ++i) {
        m_streams[i]->SetPosition(ScalePointI(kStreams[i].x, kStreams[i].y));
        m_streams[i]->SetRotationDegrees(kStreams[i].degrees);
    }
    m_shownStreams.clear();
    // A level number outside the table leaves the list empty and all six falls transparent. Level
    // 6, for example, shows falls 3, 4 and 5.
    if (m_level >= 0 && m_level < int(kShownStreams.size())) m_shownStreams = kShownStreams[size_t(m_level)];
    for (int index : m_shownStreams) m_streams[size_t(index)]->SetOpacity(1.0f);
}

void CMoveWaterCore::ResetBoard() {
    m_drawOrder.clear();
    m_background = std::make_shared<CMinigameComponent>();
    m_background->SetImage(kMoveWaterCoreBackground);
    if (Core::Geometry* g = m_background->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    attach_node(m_background);

    m_slotLight = std::make_shared<CMinigameComponent>();
    m_slotLight->SetAtlasImageWithPivot(kMoveWaterAtlasPath, kSlotLight, ScalePointI(54, 59), Core::HTT::None);
    m_slotLight->SetOpacity(0.0f);
    attach_node(m_slotLight);

    m_heldPipe.reset();
    BuildBoard();
    m_finished = false;
}

MoveWaterColumns CMoveWaterCore::PlaceSlots(const CHexManager& hex, int width, int height, glm::vec2 offset,
                                            Core::CNode& parent) {
    MoveWaterColumns columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            auto slot = std::make_shared<CMoveWaterSlot>();
            slot->SetType(kMoveWaterNoCell);
            // Subtracting the negative board offset moves the grid right and down. With spacing
            // 110, cell (2, 1) has the grid position (275, 95.3) and so stands at about (450,
            // 186.3).
            slot->SetPosition(hex.CellToPixel(x, y) - offset);
            columns[size_t(x)].push_back(slot);
            parent.attach_node(slot);
        }
    }
    return columns;
}

void CMoveWaterCore::BuildBoard() {
    const int W = int(m_width);
    const int H = int(m_height);
    m_columns = PlaceSlots(*m_hex, W, H, m_boardOffset, *this);

    // The rule lays the level's pipes and deals them (never solved when it can help it); the
    // pieces follow it, numbered as the rule numbers its pipes.
    CMoveWaterRule rule = CMoveWaterRule::FromLevel(*m_data);
    m_pipes.clear();
    size_t k = 0;
    // The level's items cover the inner cells only, column by column. k advances in the loop
    // header, so the continue below still counts its cell: with five inner rows, cell (2, 1) reads
    // item 5.
    for (int x = 1; x <= W - 2; ++x) {
        for (int y = 1; y <= H - 2; ++y, ++k) {
            const CMoveWaterItemData& item = *m_data->items[k];
            const MoveWaterSlotPtr& slot = m_columns[size_t(x)][size_t(y)];
            slot->SetType(item.t);
            if (item.t != kMoveWaterNoCell) slot->SetVisible(true);
            // A cell without a pipe adds nothing to m_pipes, so a pipe's index is the number of
            // pipes laid before it. The lookup by PipeAt below depends on this numbering.
            if (item.t < 0) continue;
            auto pipe = std::make_shared<CMoveWaterPipe>();
            pipe->InitFromItem(item, item.t == kMoveWaterFixed);
            m_pipes.push_back(pipe);
            m_drawOrder.push_back(pipe);
            attach_node(pipe);
        }
    }
    // The slots get their pipes only after the deal, since PipeAt then tells where each numbered
    // pipe has ended up.
    rule.Deal([] { return Core::Rand(); });
    for (int x = 1; x <= W - 2; ++x)
        for (int y = 1; y <= H - 2; ++y)
            if (const int pipe = rule.PipeAt({x, y}); pipe >= 0)
                m_columns[size_t(x)][size_t(y)]->SetPipe(m_pipes[size_t(pipe)]);
    UpdateWater();
}

// ---- rules ------------------------------------------------------------------------------------

bool CMoveWaterCore::CheckCell(const MoveWaterSlotPtr& cell, const std::vector<MoveWaterSlotPtr>& neighbours,
                               bool showBars) {
    return CheckCellSides(cell, neighbours, showBars);
}

bool CMoveWaterCore::CheckCellSides(const MoveWaterSlotPtr& cell, const std::vector<MoveWaterSlotPtr>& neighbours,
                                    bool showBars) {
    const MoveWaterPipePtr& pipe = cell->GetPipe();
    if (!pipe) return true;
    bool satisfied = true;
    // The loop goes on after a side fails, so that the link flags of all six sides are brought up
    // to date.
    for (int i = 0; i < 6; ++i) {
        const int own = kHexOwnSides[i];
        const int value = pipe->GetSideValue(own);
        const MoveWaterSlotPtr& neighbour = neighbours[size_t(i)];
        // A place off the board and a cell without a pipe both give null here. SideHolds then
        // receives a null pointer, which keeps "no pipe there" apart from a facing side whose
        // value is 0.
        const MoveWaterPipePtr other = neighbour ? neighbour->GetPipe() : nullptr;
        const int facing = other ? other->GetSideValue(kHexFacingSides[i]) : 0;
        const bool holds = CMoveWaterRule::SideHolds(value, other ? &facing : nullptr);
        if (holds) {
            pipe->SetLinked(own);
            // Both cells of a link come through here, but only one sees the other among its first
            // three neighbours, so one bar is shown per link. Between (2, 2) and (3, 2), the cell
            // (3, 2) shows it on side 4; for (2, 2) the same link is neighbour 3.
            if (showBars && i < 3) pipe->ShowStick(own);
        } else {
            satisfied = false;
            pipe->ClearLinked(own);
            if (showBars) pipe->HideStick(own);
        }
    }
    return satisfied;
}

bool CMoveWaterCore::IsSolved() {
    // This pass is run for the link flags it sets; its results are dropped.
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x)
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y)
            CheckCell(m_columns[size_t(x)][size_t(y)], Neighbours(x, y), false);
    return BoardRule().IsSolved();
}

// Copies the border ring as well, so cell coordinates are the same in both. A pipe in the player's
// hand is on no slot and is therefore missing from the copy. The pipe numbers follow the present
// places and need not match the indices of m_pipes.
CMoveWaterRule CMoveWaterCore::BoardRule() const {
    CMoveWaterRule rule(int(m_columns.size()), m_columns.empty() ? 0 : int(m_columns[0].size()));
    for (int x = 0; x < rule.Width(); ++x) {
        for (int y = 0; y < rule.Height(); ++y) {
            const MoveWaterSlotPtr& slot = m_columns[size_t(x)][size_t(y)];
            rule.SetType({x, y}, slot->GetType());
            const MoveWaterPipePtr& pipe = slot->GetPipe();
            if (!pipe) continue;
            MoveWaterSides sides;
            for (int side = 0; side < 6; ++side) sides[size_t(side)] = pipe->GetSideValue(side);
            rule.AddPipe({x, y}, sides);
        }
    }
    return rule;
}

void CMoveWaterCore::CheckWin() {
    m_finished = false;
    if (IsSolved()) {
        PlayEffect("move_water_complete");
        Win();
    }
}

void CMoveWaterCore::UpdateWater() {
    // The outcome is read when the call runs. A drop tests for the win before its glides end, so
    // the UpdateWater call at the end of a glide already sees the result and can show the bars.
    const bool won = m_outcomeState == Won;
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x)
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y)
            CheckCell(m_columns[size_t(x)][size_t(y)], Neighbours(x, y), won);
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x)
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y)
            if (const MoveWaterPipePtr& pipe = m_columns[size_t(x)][size_t(y)]->GetPipe()) pipe->UpdateNode(won);
}

void CMoveWaterCore::BringToFront(const MoveWaterPipePtr& pipe) {
    // Later entries are drawn over earlier ones. The old entry is erased first, so a pipe is not
    // listed twice.
    if (const auto it = std::find(m_drawOrder.begin(), m_drawOrder.end(), pipe); it != m_drawOrder.end())
        m_drawOrder.erase(it);
    m_drawOrder.push_back(pipe);
}

// ---- pointer -----------------------------------------------------------------------------------

bool CMoveWaterCore::MouseDown(const glm::vec2& point) {
    m_pointer = point;
    if (m_clickCarry) {
        // This press stands in for the release: with m_clickCarry set, MouseUp skips its pending
        // test and puts the pipe down. The button's own release then finds no held pipe and does
        // nothing.
        MouseUp(point);
        return false;
    }
    if (m_finished || m_heldPipe) return false;
    m_clickCarry = false;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        for (int r = 0; r < int(m_columns[size_t(c)].size()); ++r) {
            const MoveWaterSlotPtr& slot = m_columns[size_t(c)][size_t(r)];
            if (slot->GetType() != kMoveWaterMovable || !slot->GetPipe() || !slot->GetPipe()->HitTestPoint(point))
                continue;
            // Remembered before the slot is emptied: a missed drop returns the pipe here, and a
            // swap sends the displaced pipe here.
            m_originCell = {c, r};
            m_heldPipe = slot->GetPipe();
            BringToFront(m_heldPipe);
            for (int side = 0; side < 6; ++side) m_heldPipe->HideStick(side);
            PlayEffect("move_water_pickup");
            m_heldPipe->SetPosition(point - m_origin);
            // m_heldPipe already shares the pipe, so it outlives its removal from the slot. The
            // empty slot makes the neighbours' links count as open while the pipe is carried.
            slot->SetPipe(nullptr);
            IsSolved();
            UpdateWater();
            m_dragPending = true;
            AddDelayedFunction(MakeDelayedFunction(kClickSeconds, kDisableClickAndDrag));
            return false;
        }
    }
    return false;
}

bool CMoveWaterCore::MouseMove(const glm::vec2& point) {
    m_pointer = point;
    if (!m_heldPipe) return false;
    m_heldPipe->SetPosition(point - m_origin);
    const glm::vec2 held = m_heldPipe->GetPosition();
    m_hoverCell = {-1, -1};
    float best = 9999.0f;
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x) {
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y) {
            const float d = glm::distance(held, m_columns[size_t(x)][size_t(y)]->GetPosition());
            // Cells 110 apart can both lie within 80 of the pipe, so the nearest is kept; at equal
            // distance the first in column order stays.
            if (d < m_hoverRadius && d < best) {
                m_hoverCell = {x, y};
                best = d;
            }
        }
    }
    // The nearest cell was chosen without regard to its type. If it is not movable the light goes
    // out, even when a movable cell further off is also within the radius.
    if (m_hoverCell.x < 0) {
        m_slotLight->SetOpacity(0.0f);
    } else if (const MoveWaterSlotPtr hovered = GetSlot(m_hoverCell.x, m_hoverCell.y);
               hovered->GetType() == kMoveWaterMovable) {
        m_slotLight->SetOpacity(1.0f);
        m_slotLight->SetPosition(hovered->GetPosition());
    } else {
        // A fixed pipe's cell or a hidden one never takes a pipe.
        m_slotLight->SetOpacity(0.0f);
        m_hoverCell = {-1, -1};
    }
    return false;
}

void CMoveWaterCore::GlideTo(const MoveWaterPipePtr& pipe, const MoveWaterSlotPtr& slot, const glm::vec2& from,
                             float seconds) {
    // The cell changes at once (the rules read it); the picture glides over.
    slot->SetPipe(pipe);
    // Set after SetPipe, so the glide starts from the given point whatever position the slot gave
    // the pipe.
    pipe->SetPosition(from);
    AddParallelAction(MakeMoveAction(pipe, seconds, from, slot->GetPosition()))->AddNext(MakeExecuteAction([this] {
        UpdateWater();
    }));
}

bool CMoveWaterCore::MouseUp(const glm::vec2& point) {
    m_pointer = point;
    if (!m_heldPipe) return false;
    if (!m_clickCarry && m_dragPending) {
        // Released right after the pick-up: the pipe follows the pointer until the next press.
        m_clickCarry = true;
        return false;
    }
    PlayEffect("move_water_putdown");
    m_clickCarry = false;
    // The drop is judged by the pipe's own position, last set by a pick-up or a move, and not by
    // the point of this release.
    const glm::vec2 p = m_heldPipe->GetPosition();
    const MoveWaterSlotPtr origin = GetSlot(m_originCell.x, m_originCell.y);

    // The drop target: the first movable cell, in column order, within the drop radius. It
    // is smaller than the hover radius: the light can show a cell the pipe does not land on.
    MoveWaterSlotPtr target;
    // The break below leaves the inner loop only; the test of target here ends the outer one.
    for (int x = 1; x <= int(m_columns.size()) - 2 && !target; ++x) {
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y) {
            const MoveWaterSlotPtr& slot = m_columns[size_t(x)][size_t(y)];
            if (slot->GetType() == kMoveWaterMovable && glm::distance(slot->GetPosition(), p) < kDropRadius) {
                target = slot;
                break;
            }
        }
    }

    if (target) {
        // The target's pipe; none only when the target is the origin, emptied at the pick-up.
        const MoveWaterPipePtr displaced = target->GetPipe();
        const MoveWaterPipePtr held = m_heldPipe;
        GlideTo(held, target, p, kMoveWaterCoreDropSeconds);
        m_heldPipe.reset();
        // Without a displaced pipe the held one is back on its origin cell, the board is as it was
        // before the pick-up, and no win test is made.
        if (displaced) {
            // The position is read before SetPipe and written back after it, so the displaced pipe
            // glides from where it was seen.
            const glm::vec2 from = displaced->GetPosition();
            origin->SetPipe(displaced);
            displaced->SetPosition(from);
            // Both slots hold their new pipes by now, so the verdict is on the finished swap
            // although both pictures are still on their way.
            CheckWin();
            AddParallelAction(MakeMoveAction(displaced, kReturnSeconds, from, origin->GetPosition()))
                ->AddNext(MakeExecuteAction([this] { UpdateWater(); }));
        }
    } else {
        const MoveWaterPipePtr held = m_heldPipe;
        origin->SetPipe(held);
        held->SetPosition(p);
        CheckWin();
        AddParallelAction(MakeMoveAction(held, kReturnSeconds, p, origin->GetPosition()))
            ->AddNext(MakeExecuteAction([this] { UpdateWater(); }));
    }
    m_heldPipe.reset();
    m_slotLight->SetOpacity(0.0f);
    m_hoverCell = {-1, -1};
    return false;
}

void CMoveWaterCore::RunDelayedFunctions(float dt) {
    TickDelayedFunctions(m_delayedFunctions, dt, [this](CDelayedFunction& function) {
        // From here on a release puts the pipe down instead of starting a click-carry. Delayed
        // functions with other names have no effect here.
        if (function.name == kDisableClickAndDrag) m_dragPending = false;
    });
}

// ---- drawing -------------------------------------------------------------------------------------

void CMoveWaterCore::Draw() {
    if (m_background) m_background->Render();
    for (const auto& stream : m_streams) stream->DrawIfVisible();
    // The pipes are not drawn in this pass; DrawOverlay draws them later, over the slots and the
    // falls.
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x)
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y)
            m_columns[size_t(x)][size_t(y)]->DrawIfVisible();
}

const std::vector<CMoveWaterCore::OverlayStep>& CMoveWaterCore::OverlaySteps() {
    m_overlaySteps.clear();
    // All bodies come before the first decoration, so a pipe's bars are not covered by the body of
    // a neighbour drawn later. The pointers are raw and hold only while m_drawOrder and
    // m_slotLight keep their pieces, which is why the list is rebuilt on each call.
    for (const MoveWaterPipePtr& pipe : m_drawOrder) m_overlaySteps.push_back({OverlayStep::Body, pipe.get()});
    for (const MoveWaterPipePtr& pipe : m_drawOrder) m_overlaySteps.push_back({OverlayStep::Decorations, pipe.get()});
    if (m_slotLight) m_overlaySteps.push_back({OverlayStep::SlotLight, m_slotLight.get()});
    return m_overlaySteps;
}

void CMoveWaterCore::DrawOverlay() {
    for (const OverlayStep& step : OverlaySteps()) {
        switch (step.kind) {
            case OverlayStep::Body:
                // The cast relies on OverlaySteps giving Body and Decorations steps to pipes only;
                // the slot light is a plain component.
                static_cast<CMoveWaterPipe*>(step.piece)->DrawIfVisible();
                break;
            case OverlayStep::Decorations:
                static_cast<CMoveWaterPipe*>(step.piece)->DrawDecorations();
                break;
            case OverlayStep::SlotLight:
                step.piece->DrawIfVisible();
                break;
        }
    }
    // The held pipe lies above the light.
    if (m_heldPipe) m_heldPipe->DrawIfVisible();
}
