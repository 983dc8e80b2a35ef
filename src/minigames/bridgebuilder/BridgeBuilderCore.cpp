/*
 * Runs the plank-matching puzzle: it builds deck, planks and net, turns a pointer drag into a
 * block of cells and animates the outcome. The verdict comes from a CBridgeRule that BoardRule
 * rebuilds from plank kinds and tile opacities, so what is on screen is the game state and no
 * second board has to be kept in step. A release either rejects the block or stores it as a
 * numbered pending match; named countdowns then finish the work in EndWrong, EndCorrectly and
 * UpdateGameStatus. Init has to run before pointer events, since these use the net without a null
 * check.
 */
#include "minigames/bridgebuilder/BridgeBuilderCore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/AtlasParts.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/Tween.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "minigames/MinigameType.h"

namespace {

constexpr const char* kBackground = "art/minigames/BridgeBuilderBack.jpg";
// Countdowns are queued under these names and RunDelayedFunctions compares against them, so a name
// added here needs a branch there or its countdown ends without effect.
constexpr const char* kEndCorrectly = "EndCorrectly";
constexpr const char* kEndWrong = "EndWrong";
constexpr const char* kUpdateGameStatus = "UpdateGameStatus";
constexpr float kBridgeBuilderCorePi = float(M_PI);
constexpr float kFadeSeconds = 0.5f;
// Longer than kFadeSeconds, so the old planks have faded before EndCorrectly replaces them and no
// running fade overwrites the net opacity it sets back to 1.
constexpr float kEndCorrectlySeconds = 0.55f;
// Just past the five 0.1 s steps of Blink, so EndWrong resets the net after the last step has
// taken it to 0.
constexpr float kEndWrongSeconds = 0.52f;
constexpr float kStatusSeconds = 1.0f;
// Equal to the eight 0.1 s turns in BridgeBuilderCoreGrow; change both together or the wobble and
// the growth end apart.
constexpr float kGrowSeconds = 0.8f;
// A tile counts as restored from this opacity on.
constexpr float kRestored = 0.95f;

// Kinds from PlankAt and DrawKind go straight into SetPlankType with no range check, so the two
// counts have to agree.
static_assert(CBridgeRule::kKinds == CBridgeBuilderSlot::kTypeCount, "the rule draws the kinds the slots show");

// The number source handed to CBridgeRule, both for the first deal and for the later redraws.
int BridgeBuilderCoreRand() { return Core::Rand(); }

// Runs `steps` one after another on the worker, from the first.
void RunChain(CActionWorker& worker, const std::vector<ActionPtr>& steps) {
    // front() on an empty vector is undefined, so an empty chain has to leave here.
    if (steps.empty()) return;
    worker.AddParallelAction(steps.front());
    ActionPtr last = steps.front();
    // Each step is hung on the one before it; hanging them all on the first would lose the
    // sequence.
    for (size_t i = 1; i < steps.size(); ++i) last = last->AddNext(steps[i]);
}

// The blink of a rejected net: from its opacity down to 0.6, up, down, up and out.
void Blink(CActionWorker& worker, const std::shared_ptr<CMinigameComponent>& target) {
    const float o = target->GetOpacity();
    RunChain(worker, {MakeOpacityAction(target, 0.1f, o, 0.6f), MakeOpacityAction(target, 0.1f, 0.6f, 1.0f),
                      MakeOpacityAction(target, 0.1f, 1.0f, 0.6f), MakeOpacityAction(target, 0.1f, 0.6f, 1.0f),
                      MakeOpacityAction(target, 0.1f, 1.0f, 0.0f)});
}

// The shake of a rejected plank, back to its own turn.
void Shake(CActionWorker& worker, const std::shared_ptr<CMinigameComponent>& target) {
    // The turn is read before any step is queued, so the last step can lead back to it. The steps
    // add up to 0.05 + 0.1 + 0.1 + 0.05 = 0.3 s, swinging 22.5 degrees to either side.
    const float a = target->GetRotationRadians();
    const float q = kBridgeBuilderCorePi / 8.0f;
    RunChain(worker, {MakeRotateAction(target, 0.05f, a, q), MakeRotateAction(target, 0.1f, q, -q),
                      MakeRotateAction(target, 0.1f, -q, q), MakeRotateAction(target, 0.05f, q, a)});
}

// A new plank's growth with its wobble, from nothing to `scale`.
void BridgeBuilderCoreGrow(CActionWorker& worker, const std::shared_ptr<CMinigameComponent>& target,
                           const glm::vec2& scale) {
    const float q = kBridgeBuilderCorePi / 4.0f;
    // Size and turn are set at once, so the plank is not drawn at full size before the first
    // action step. Callers must read the wanted scale beforehand, because it is zero from here on.
    target->SetScale({0.0f, 0.0f});
    target->SetRotationRadians(q);
    worker.AddParallelAction(MakeScaleAction(target, kGrowSeconds, {0.0f, 0.0f}, scale));
    RunChain(worker, {MakeRotateAction(target, 0.1f, q, -q), MakeRotateAction(target, 0.1f, -q, q),
                      MakeRotateAction(target, 0.1f, q, -q), MakeRotateAction(target, 0.1f, -q, q),
                      MakeRotateAction(target, 0.1f, q, -q), MakeRotateAction(target, 0.1f, -q, q),
                      MakeRotateAction(target, 0.1f, q, -q), MakeRotateAction(target, 0.1f, -q, 0.0f)});
}

// Makes one rope piece that turns about (26, 26) in its frame, which lets DrawNet use one corner
// frame and one side frame for all four directions.
std::shared_ptr<CMinigameComponent> NetPiece(const char* frame, float radians, const glm::vec2& position) {
    auto piece = std::make_shared<CMinigameComponent>();
    piece->SetAtlasImageWithPivot(kBridgeAtlasPath, frame, {26.0f, 26.0f}, Core::HTT::None);
    piece->SetRotationRadians(radians);
    piece->SetPosition(position);
    return piece;
}

}  // namespace

CBridgeBuilderCore::CBridgeBuilderCore(int level) : CMiniGameCore(level) {}

// Pending matches, the grabbed slot and the matched list share ownership of the slots with
// m_slots, so a slot lives at least until all of them have let go.
CBridgeBuilderCore::~CBridgeBuilderCore() {
    m_pendingMatches.clear();
    m_levelData.reset();
    m_ropeBottom.reset();
    m_ropeTop.reset();
    m_deckTiles.clear();
    m_deckRoot.reset();
    m_netRopes.reset();
    m_cornerNet.reset();
    m_grabbedSlot.reset();
    m_matchedSlots.clear();
    m_slots.clear();
}

int CBridgeBuilderCore::GetType() const { return MGT_BridgeBuilder; }

void CBridgeBuilderCore::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

void CBridgeBuilderCore::Init() {
    m_background = std::make_shared<CMinigameComponent>();
    m_background->SetImage(kBackground);
    if (Core::Geometry* g = m_background->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    attach_node(m_background);

    // Has to come before the level's gaps are cut: it creates the tiles, or sets existing ones
    // back to full opacity.
    BuildBoard();

    // CBridgeBuilderData keeps columns within 0 to 16 and supplies at least one, so the index
    // below stays on the deck. A column listed twice clears the same tiles again and enters its
    // cells in m_gaps twice.
    m_levelData = std::make_shared<CBridgeBuilderData>(m_level);
    for (int column : m_levelData->columns) {
        for (int row = 0; row < kRows; ++row) {
            m_deckTiles[size_t(column)][size_t(row)]->SetOpacity(0.0f);
            m_gaps.emplace_back(column, row);
        }
    }

    m_netRopes = std::make_shared<CMinigameComponent>();
    attach_node(m_netRopes);
    m_cornerNet = std::make_shared<CMinigameComponent>();
    m_cornerNet->SetAtlasImageWithPivot(kBridgeBuilderAtlasPath, Parts::BridgeBuilder::kCornerNet, {0.0f, 0.0f},
                                        Core::HTT::None);
    m_cornerNet->SetVisible(false);
    attach_node(m_cornerNet);

    m_netImageSize = 528.0f;
    m_slotOrigin = {50.0f, 150.0f};
    CreateSlots();
    // Needs both the slots and the cut gaps, because BoardRule reads the kinds from the former and
    // the missing tiles from the latter.
    UpdateGameStatus();
    // Cleared after the status check, so the flag ends up false whatever a win in that check did
    // to it.
    m_finished = false;
}

void CBridgeBuilderCore::BuildBoard() {
    // An existing deck is reused: its tiles become opaque again and no second set of tiles or
    // ropes is attached.
    if (m_deckRoot) {
        for (const auto& column : m_deckTiles)
            for (const auto& tile : column) tile->SetOpacity(1.0f);
        return;
    }
    m_deckRoot = Core::CreateNode();
    // The root only groups the tiles and has no shape of its own to draw.
    m_deckRoot->SetGeometry(nullptr);
    Atlas* atlas = get_atlas(kBridgeAtlasPath);
    m_deckTiles.assign(kColumns, {});
    for (int c = 0; c < int(m_columnCount); ++c) {
        for (int r = 0; r < int(m_rowCount); ++r) {
            auto tile = Core::CreateNode();
            const std::string frame = Parts::kBridgeBoard(c, r);
            TexturePart* part = Core::NeedPart(atlas, kBridgeAtlasPath, frame);
            if (part) {
                Core::BuildQuadFromTexturePart(tile->GetGeometry(), *part);
            } else {
                // The tile is kept even without its picture, so that m_deckTiles[c][r] still means
                // column c, row r.
                Core::LogFault("Bridge deck tile %s is missing from %s\n", frame.c_str(), kBridgeAtlasPath);
            }
            tile->GetGeometry()->set_htt(Core::HTT::None);
            m_deckRoot->attach_node(tile);
            m_deckTiles[size_t(c)].push_back(tile);
            // Relative to the root, which sits at (0, 100): tile (2, 1) goes to (160, 85), which
            // is (160, 185) in the puzzle. Rows are 85 apart here, while the planks use m_pitch
            // both ways.
            tile->SetPosition({80.0f * float(c), 85.0f * float(r)});
        }
    }
    m_deckRoot->SetPosition({0.0f, 100.0f});
    attach_node(m_deckRoot);

    m_ropeTop = std::make_shared<CMinigameComponent>();
    m_ropeTop->SetAtlasImageWithPivot(kBridgeBuilderAtlasPath, Parts::BridgeBuilder::kRopeTop, {0.0f, 0.0f},
                                      Core::HTT::None);
    m_ropeTop->SetPosition({0.0f, 125.0f});
    attach_node(m_ropeTop);
    m_ropeBottom = std::make_shared<CMinigameComponent>();
    m_ropeBottom->SetAtlasImageWithPivot(kBridgeBuilderAtlasPath, Parts::BridgeBuilder::kRopeBottom, {0.0f, 0.0f},
                                         Core::HTT::None);
    m_ropeBottom->SetPosition({0.0f, 455.0f});
    attach_node(m_ropeBottom);
}

// Deals all kinds first, then lays the slots out row by row, which is also the order in which
// FindSlotAt tests them and Draw paints them. Slot (2, 1) lands at (50 + 160, 150 + 80) = (210,
// 230).
void CBridgeBuilderCore::CreateSlots() {
    CBridgeRule rule;
    rule.Deal(BridgeBuilderCoreRand);
    glm::vec2 at = m_slotOrigin;
    for (int r = 0; r < int(m_rowCount); ++r) {
        for (int c = 0; c < int(m_columnCount); ++c) {
            auto slot = std::make_shared<CBridgeBuilderSlot>(c, r);
            slot->SetPlankType(rule.PlankAt({c, r}));
            slot->SetPosition(at);
            attach_node(slot);
            m_slots.push_back(slot);
            at.x += m_pitch;
        }
        at.y += m_pitch;
        at.x = m_slotOrigin.x;
    }
}

// Where pieces overlap, the slot earlier in the list wins. Consumed slots are not filtered out; a
// point that hits nothing gives an empty pointer.
BridgeBuilderSlotPtr CBridgeBuilderCore::FindSlotAt(const glm::vec2& point) const {
    for (const BridgeBuilderSlotPtr& slot : m_slots)
        if (slot->HitTestPoint(point)) return slot;
    return {};
}

// Searches by cell instead of computing an index, so it does not depend on list order; a cell
// without a slot gives an empty pointer.
BridgeBuilderSlotPtr CBridgeBuilderCore::FindSlotByCell(int column, int row) const {
    for (const BridgeBuilderSlotPtr& slot : m_slots)
        if (slot->GetColumn() == column && slot->GetRow() == row) return slot;
    return {};
}

// ---- pointer -------------------------------------------------------------------------------

bool CBridgeBuilderCore::MouseDown(const glm::vec2& point) {
    // A press beside the planks empties the grabbed slot, so MouseMove then merely highlights and
    // MouseUp returns at once.
    m_grabbedSlot = FindSlotAt(point);
    if (m_grabbedSlot) {
        m_anchorCell = m_endCell = {float(m_grabbedSlot->GetColumn()), float(m_grabbedSlot->GetRow())};
        m_cornerNet->SetOpacity(1.0f);
        // Draws the net around the single plank straight away, before the pointer has moved.
        MouseMove(point);
    }
    return false;
}

bool CBridgeBuilderCore::MouseMove(const glm::vec2& point) {
    // Every live slot goes back to its plain look first, so at most one stays highlighted. Slots
    // with a hidden glow are skipped, as resetting their plank's opacity would disturb its fade.
    for (const BridgeBuilderSlotPtr& slot : m_slots) {
        if (slot->GetGlow()->IsVisible()) {
            slot->GetGlow()->SetOpacity(0.0f);
            slot->GetPlank()->SetOpacity(1.0f);
        }
    }
    const BridgeBuilderSlotPtr under = FindSlotAt(point);
    // A consumed plank (its glow hidden) waits for its replacement and is not highlighted.
    if (under && under->GetGlow()->IsVisible()) {
        under->GetGlow()->SetOpacity(1.0f);
        under->GetPlank()->SetOpacity(0.0f);
    }
    // Off the planks nothing below runs, so net and end cell stay at the last plank touched, and a
    // release there judges that block.
    if (m_grabbedSlot && under) {
        m_endCell = {float(under->GetColumn()), float(under->GetRow())};
        const glm::vec2 grabbed = m_grabbedSlot->GetPosition();
        const glm::vec2 other = under->GetPosition();
        // Planks are 80 apart, so a cell reaches 40 from its centre; 39 leaves a margin of one
        // unit. Taking the minimum makes this the top left corner whichever way the drag went.
        m_netCorner = {std::min(grabbed.x, other.x) - 39.0f, std::min(grabbed.y, other.y) - 39.0f};
        m_cornerNet->SetPosition(m_netCorner);
        const float w = std::fabs(m_anchorCell.x - m_endCell.x);
        const float h = std::fabs(m_anchorCell.y - m_endCell.y);
        // Scales the square net image to the block less one unit per side: three columns (w = 2)
        // give 3 * 80 - 2 = 238, a factor of 238 / 528, about 0.45.
        m_cornerNet->SetScale(
            {((w + 1.0f) * m_pitch - 2.0f) / m_netImageSize, ((h + 1.0f) * m_pitch - 2.0f) / m_netImageSize});
        m_cornerNet->SetVisible(true);
        DrawNet(m_netCorner, m_anchorCell, m_endCell);
    }
    return false;
}

// Rebuilds the outline from nothing on each call, with the pieces placed around the node's own
// centre. W and H are the distances from there to the rope lines.
void CBridgeBuilderCore::DrawNet(const glm::vec2& corner, const glm::vec2& anchor, const glm::vec2& end) {
    ClearChildren(*m_netRopes);
    m_netRopes->SetOpacity(1.0f);
    m_netRopes->SetPosition({0.0f, 0.0f});
    const int w = int(std::fabs(anchor.x - end.x));
    const int h = int(std::fabs(anchor.y - end.y));
    const float W = 40.0f * float(w) + 20.0f;
    const float H = 40.0f * float(h) + 20.0f;
    m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeCorner, kBridgeBuilderCorePi / 2.0f, {-W, -H}));
    m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeCorner, kBridgeBuilderCorePi, {W, -H}));
    m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeCorner, 0.0f, {-W, H}));
    m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeCorner, -kBridgeBuilderCorePi / 2.0f, {W, H}));
    // Two pieces per column step fill the space between the corners. With w = 2, W is 100, the
    // corners sit at -100 and 100 and the pieces at -60, -20, 20 and 60; with w = 0 the corners
    // alone remain.
    for (int i = 0; i < 2 * w; ++i) {
        const float x = -W + 40.0f + 40.0f * float(i);
        m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeSide, kBridgeBuilderCorePi / 2.0f, {x, -H}));
        m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeSide, -kBridgeBuilderCorePi / 2.0f, {x, H}));
    }
    for (int i = 0; i < 2 * h; ++i) {
        const float y = -H + 40.0f + 40.0f * float(i);
        m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeSide, 0.0f, {-W, y}));
        m_netRopes->attach_node(NetPiece(Parts::Bridge::kNetRopeSide, kBridgeBuilderCorePi, {W, y}));
    }
    // Moves the centre from the origin to the middle of the block; the extra 20 is the gap between
    // rope line and net edge.
    m_netRopes->SetPosition({corner.x + W + 20.0f, corner.y + H + 20.0f});
}

void CBridgeBuilderCore::ClearChildren(Core::CNode& node) {
    // Must be a reference to the node's own list: RemoveChild shrinks that list, which is what
    // ends the loop.
    auto& children = node.GetChildren();
    while (!children.empty()) node.RemoveChild(children.back());
}

// Ignores the release point and judges the end cell of the last MouseMove. The grabbed slot is let
// go after judging, because CornersMatch refuses without it.
bool CBridgeBuilderCore::MouseUp(const glm::vec2&) {
    if (!m_grabbedSlot) return false;
    const float w = std::fabs(m_anchorCell.x - m_endCell.x);
    const float h = std::fabs(m_anchorCell.y - m_endCell.y);
    // These are differences, not sizes: w = 1 and h = 1 is already a block of 2 x 2.
    if (w > 0.0f && h > 0.0f) {
        JudgeSelection();
    } else {
        // A single plank, row or column: nothing to judge.
        ClearChildren(*m_netRopes);
        m_cornerNet->SetVisible(false);
    }
    m_grabbedSlot.reset();
    return false;
}

// ---- judging -------------------------------------------------------------------------------

bool CBridgeBuilderCore::CornersMatch() const {
    if (!m_grabbedSlot) return false;
    return BoardRule().Accepts({glm::ivec2(m_anchorCell), glm::ivec2(m_endCell)});
}

void CBridgeBuilderCore::JudgeSelection() {
    if (CornersMatch()) {
        // A countdown may have hidden the net during the drag: then the release does nothing.
        if (m_cornerNet->IsVisible()) {
            PlayEffect(Sounds::kBridgeBuilderMatchMade);
            ApplyMatch();
        }
        return;
    }
    PlayEffect(Sounds::kBridgeBuilderWrong);
    RejectSelection();
}

// The anchor can be any corner of the block: anchor (5, 3) and end (2, 1) give columns 2 to 5 and
// rows 1 to 3.
void CBridgeBuilderCore::SelectionBounds(int& column0, int& column1, int& row0, int& row1) const {
    column0 = int(std::min(m_anchorCell.x, m_endCell.x));
    column1 = int(std::max(m_anchorCell.x, m_endCell.x));
    row0 = int(std::min(m_anchorCell.y, m_endCell.y));
    row1 = int(std::max(m_anchorCell.y, m_endCell.y));
}

// Starts the fades and records the block; the new planks come later, in EndCorrectly. The slots
// keep their old kinds until then, so the rule still counts them.
void CBridgeBuilderCore::ApplyMatch() {
    Match match;
    bool restored = false;
    const CBridgeRule::Move move{glm::ivec2(m_anchorCell), glm::ivec2(m_endCell)};
    // The tiles the rule brings back fade in (with one still fading in, from where it is).
    CBridgeRule after = BoardRule();
    after.Restore(move);
    // The block in the rule's order, which is the order its planks are drawn anew in.
    for (const glm::ivec2& cell : CBridgeRule::BlockCells(move)) {
        const int c = cell.x, r = cell.y;
        const BridgeBuilderSlotPtr slot = FindSlotByCell(c, r);
        if (!slot) continue;
        const std::shared_ptr<Core::CNode>& tile = m_deckTiles[size_t(c)][size_t(r)];
        // The opacity test leaves out tiles already whole, so the wood sound plays only if
        // something really returns. A tile at 0.4 from an earlier accept fades on from 0.4 instead
        // of jumping back.
        if (tile->GetOpacity() < 1.0f && !after.IsMissing(cell)) {
            restored = true;
            AddParallelAction(DoOpacity(tile, kFadeSeconds, DoLine(tile->GetOpacity(), 1.0f), true));
        }
        match.slots.push_back(slot);
        match.positions.push_back(slot->GetPlank()->GetPosition());
        // Starts from 1 although a highlighted plank is at 0, so the plain plank is what fades
        // once its glow is hidden below.
        AddParallelAction(MakeOpacityAction(slot->GetPlank(), kFadeSeconds, 1.0f, 0.0f));
        slot->GetGlow()->SetOpacity(0.0f);
        // Hiding the glow marks the slot as consumed, which keeps MouseMove away from it until
        // EndCorrectly shows the new glow.
        slot->GetGlow()->SetVisible(false);
    }
    if (restored) PlayEffect(Sounds::kBridgeBuilderCreateWood);
    AddParallelAction(MakeOpacityAction(m_netRopes, kFadeSeconds, 1.0f, 0.0f));
    AddParallelAction(MakeOpacityAction(m_cornerNet, kFadeSeconds, 1.0f, 0.0f));
    m_matchedSlots = match.slots;
    m_matchedPositions = match.positions;
    // Each accept keeps its own places: a second accept before this one's countdown must not
    // take them away (their planks would never come back).
    const int id = m_nextMatch++;
    m_pendingMatches.emplace(id, std::move(match));
    // The number travels as a float and is cast back when due, which is exact up to 16,777,216
    // accepts.
    AddDelayedFunction(MakeDelayedFunctionWithFloat(kEndCorrectlySeconds, kEndCorrectly, float(id)));
}

void CBridgeBuilderCore::RejectSelection() {
    // Stays set until EndWrong or a status check clears it.
    m_finished = true;
    Blink(*this, m_netRopes);
    Blink(*this, m_cornerNet);
    AddDelayedFunction(MakeDelayedFunction(kEndWrongSeconds, kEndWrong));
    int c0, c1, r0, r1;
    SelectionBounds(c0, c1, r0, r1);
    for (const BridgeBuilderSlotPtr& slot : m_slots) {
        const int c = slot->GetColumn(), r = slot->GetRow();
        if (c < c0 || c > c1 || r < r0 || r > r1) continue;
        // Plank and glow turn together, since either one may be the visible half under the
        // pointer.
        Shake(*this, slot->GetPlank());
        Shake(*this, slot->GetGlow());
    }
}

// ---- countdowns ----------------------------------------------------------------------------

void CBridgeBuilderCore::RunDelayedFunctions(float dt) {
    TickDelayedFunctions(m_delayedFunctions, dt, [this](CDelayedFunction& function) {
        if (function.name == kEndWrong) {
            EndWrong();
        } else if (function.name == kEndCorrectly) {
            EndCorrectly(int(function.value));
        } else if (function.name == kUpdateGameStatus) {
            UpdateGameStatus();
        }
    });
}

// Undoes the blink, which left net and ropes at opacity 0. It also hides the net of a drag begun
// meanwhile, until the next MouseMove over a plank shows it again.
void CBridgeBuilderCore::EndWrong() {
    m_cornerNet->SetOpacity(1.0f);
    m_netRopes->SetOpacity(1.0f);
    m_cornerNet->SetVisible(false);
    ClearChildren(*m_netRopes);
    m_finished = false;
}

void CBridgeBuilderCore::EndCorrectly(int matchId) {
    m_cornerNet->SetOpacity(1.0f);
    m_netRopes->SetOpacity(1.0f);
    m_netRopes->SetScale({1.0f, 1.0f});
    m_cornerNet->SetVisible(false);
    ClearChildren(*m_netRopes);
    const auto found = m_pendingMatches.find(matchId);
    if (found != m_pendingMatches.end()) {
        const Match& match = found->second;
        for (size_t k = 0; k < match.slots.size(); ++k) {
            const BridgeBuilderSlotPtr& slot = match.slots[k];
            // Builds a new plank and glow, so the stored place has to be set again on both.
            slot->SetPlankType(CBridgeRule::DrawKind(BridgeBuilderCoreRand));
            slot->GetPlank()->SetPosition(match.positions[k]);
            slot->GetGlow()->SetPosition(match.positions[k]);
            if (slot->GetGlow()->IsVisible()) {
                slot->GetGlow()->SetOpacity(0.0f);
                slot->GetPlank()->SetOpacity(1.0f);
            }
            // Read from the new plank before the first grow sets it to zero; the glow is given the
            // same target so that the two keep matching.
            const glm::vec2 scale = slot->GetPlank()->GetScale();
            BridgeBuilderCoreGrow(*this, slot->GetPlank(), scale);
            slot->GetGlow()->SetVisible(true);
            BridgeBuilderCoreGrow(*this, slot->GetGlow(), scale);
        }
        // Erased after the loop, because `match` refers into this entry.
        m_pendingMatches.erase(found);
    }
    m_matchedSlots.clear();
    // Due 1 s later, after the 0.8 s growth, and by then the tiles of this accept are opaque
    // enough to count.
    AddDelayedFunction(MakeDelayedFunction(kStatusSeconds, kUpdateGameStatus));
}

void CBridgeBuilderCore::UpdateGameStatus() {
    m_finished = false;
    const CBridgeRule rule = BoardRule();
    // Tested before the stuck case, so a finished deck is won even if its planks offer no further
    // match.
    if (rule.IsComplete()) {
        Win();
    } else if (rule.IsStuck()) {
        Lose();
    }
}

bool CBridgeBuilderCore::IsStuck() { return BoardRule().IsStuck(); }

// Takes a fresh snapshot on each call, so changes such as the Restore in ApplyMatch touch the copy
// and not the board. A tile at 0.94 still counts as missing, so a win waits for the fade.
CBridgeRule CBridgeBuilderCore::BoardRule() const {
    CBridgeRule rule;
    for (const BridgeBuilderSlotPtr& slot : m_slots)
        if (CBridgeRule::OnDeck({slot->GetColumn(), slot->GetRow()}))
            rule.SetPlank({slot->GetColumn(), slot->GetRow()}, slot->GetPlankType());
    for (int c = 0; c < int(m_deckTiles.size()); ++c)
        for (int r = 0; r < int(m_deckTiles[size_t(c)].size()); ++r)
            rule.SetMissing({c, r}, m_deckTiles[size_t(c)][size_t(r)]->GetOpacity() < kRestored);
    return rule;
}

void CBridgeBuilderCore::Lose() { m_outcomeState = Lost; }

// The pointers are empty until Init has run, hence the checks. The net and ropes come last so that
// they lie over the planks.
void CBridgeBuilderCore::Draw() {
    if (m_background) m_background->DrawIfVisible();
    if (m_deckRoot) m_deckRoot->Render();
    if (m_ropeBottom) m_ropeBottom->DrawIfVisible();
    if (m_ropeTop) m_ropeTop->DrawIfVisible();
    for (const BridgeBuilderSlotPtr& slot : m_slots) slot->DrawIfVisible();
    if (m_cornerNet) m_cornerNet->DrawIfVisible();
    if (m_netRopes) m_netRopes->DrawIfVisible();
}
