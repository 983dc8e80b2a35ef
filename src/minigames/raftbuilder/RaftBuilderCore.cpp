/*
 * Runs the raft puzzle, in which ropes between draggable knots have to cover the targets. Init
 * builds points, ropes and a CRaftRule from the same level, so a knot's position is held twice, in
 * its CWirePoint and in m_rule. MouseDown picks a knot, MouseMove clamps the wanted place to the
 * field, and DragTo updates both copies, places the ropes again and ends in CheckWin. CheckWin
 * marks the targets from the points on screen but takes the verdict from m_rule.
 */
#include "minigames/raftbuilder/RaftBuilderCore.h"

#include <cmath>

#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "minigames/MinigameType.h"

namespace {

constexpr const char* kRaftBuilderCoreBackground = "art/minigames/RaftBuilderBack.jpg";

}  // namespace

CRaftBuilderCore::CRaftBuilderCore(int level) : CMiniGameCore(level) {}

CRaftBuilderCore::~CRaftBuilderCore() {
    m_selectedKnot.reset();
    m_lines.clear();
    m_targets.clear();
    m_knots.clear();
}

int CRaftBuilderCore::GetType() const { return MGT_RaftBuilder; }

void CRaftBuilderCore::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

void CRaftBuilderCore::Init() {
    m_background = std::make_shared<CMinigameComponent>();
    m_background->SetImage(kRaftBuilderCoreBackground);
    if (Core::Geometry* g = m_background->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    attach_node(m_background);

    m_levelData = std::make_shared<CWireData>(m_level);
    // Points come before ropes, because CreateLines looks up the link ids among the finished
    // knots.
    CreatePoints(*m_levelData, *this, m_targets, m_knots);
    CreateLines(m_knots, *this, m_lines, m_levelData->GetPath());

    // DragTo addresses the rule's knots by their index in m_knots, so that list must keep the
    // order in which the rule numbers them.
    m_rule = CRaftRule::FromLevel(*m_levelData);
    m_fieldCentre = CRaftRule::FieldCentre();
    m_border = CRaftRule::FieldBorder();

    // Set before the first test, so that a level covered as it opens is won once and stays
    // won for the host.
    m_outcomeState = Running;
    m_finished = false;
    m_dragging = false;
    CheckWin();
}

void CRaftBuilderCore::CreatePoints(const CWireData& data, Core::CNode& parent, std::vector<WirePointPtr>& targets,
                                    std::vector<WirePointPtr>& knots) {
    for (const WireItemDataPtr& item : data.items) {
        auto point = std::make_shared<CWirePoint>();
        point->SetData(item);
        parent.attach_node(point);
        if (point->IsTarget()) {
            targets.push_back(point);
        } else {
            point->links = item->links;
            knots.push_back(point);
        }
    }
}

void CRaftBuilderCore::CreateLines(const std::vector<WirePointPtr>& knots, Core::CNode& parent,
                                   std::vector<WireLinePtr>& lines, const std::string& path) {
    // A rope is made per link entry, so a tie listed on both of its knots gives two ropes on top
    // of each other. If several knots share an id, the first in the list gets the rope.
    for (const WirePointPtr& knot : knots) {
        for (const int id : knot->links) {
            WirePointPtr partner;
            for (const WirePointPtr& other : knots)
                if (other->id == id) {
                    partner = other;
                    break;
                }
            // A rope needs two ends; a link to an id that no knot carries has none.
            if (!partner) {
                Core::LogFault("Raft level %s : knot %d is tied to %d, which no knot carries; the rope is left out\n",
                               path.c_str(), knot->id, id);
                continue;
            }
            auto line = std::make_shared<CWireLine>(knot, partner);
            line->BuildTiles();
            PlaceLine(*line, knot);
            lines.push_back(line);
            parent.attach_node(line);
        }
    }
}

void CRaftBuilderCore::PlaceLine(CWireLine& line, const WirePointPtr& moved) {
    const WirePointPtr other = line.GetOtherEnd(moved);
    if (!moved || !other) return;
    // Choosing the anchor by id, not by which end moved, keeps a rope's direction the same
    // whichever knot is dragged.
    const WirePointPtr& anchor = moved->id < other->id ? moved : other;
    const WirePointPtr& far = anchor == moved ? other : moved;
    const glm::vec2 from = anchor->GetPosition();
    const glm::vec2 to = far->GetPosition();
    line.SetPosition(from);
    // Converts radians to degrees: from (100, 100) to (400, 500) the rope turns about 53.13
    // degrees and the length below is 500.
    line.SetRotation(std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.1415927f);
    line.SetLength(std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y)));
}

WirePointPtr CRaftBuilderCore::KnotAt(float x, float y) const {
    for (const WirePointPtr& knot : m_knots)
        if (knot->HitTestPoint(glm::vec2(x, y))) return knot;
    return {};
}

// ---- pointer -------------------------------------------------------------------------------

bool CRaftBuilderCore::MouseDown(const glm::vec2& point) {
    // A second press during a drag would replace the held knot and its offset, so it is ignored.
    if (m_finished || m_dragging) return false;
    m_selectedKnot = KnotAt(point.x, point.y);
    if (!m_selectedKnot) {
        m_dragging = false;
        return false;
    }
    m_dragging = true;
    m_selectedKnot->HideHighlight();
    PlayEffect(Sounds::kMoveWaterPickup);
    // Keeps the knot from jumping to the pointer: a press at (310, 205) on a knot at (300, 200)
    // stores (10, 5), and a pointer at (410, 305) then asks for (400, 300).
    m_dragOffset = point - m_selectedKnot->GetPosition();
    return false;
}

glm::vec2 CRaftBuilderCore::ClampToField(const glm::vec2& point) const { return CRaftRule::ClampToField(point); }

bool CRaftBuilderCore::MouseMove(const glm::vec2& point) {
    // CheckWin clears this flag on a win, which ends both dragging and highlighting.
    if (!m_enabled) return false;
    glm::vec2 wanted = point - m_dragOffset;
    if (!m_dragging) {
        for (const WirePointPtr& knot : m_knots) knot->HideHighlight();
        if (const WirePointPtr hovered = KnotAt(point.x, point.y)) hovered->ShowHighlight();
    }
    wanted = ClampToField(wanted);
    // Called without a held knot too; DragTo then ignores the place and just runs CheckWin.
    DragTo(wanted.x, wanted.y);
    return false;
}

bool CRaftBuilderCore::MouseUp(const glm::vec2& point) {
    if (!m_dragging) return false;
    PlayEffect(Sounds::kMoveWaterPutdown);
    // The knot is let go before the extra move below; otherwise that move would drag it by (1, 1).
    // As it is, the move just renews the highlight and the coverage.
    m_selectedKnot.reset();
    m_dragging = false;
    MouseMove(point + glm::vec2(1.0f, 1.0f));
    return false;
}

void CRaftBuilderCore::DragTo(float x, float y) {
    if (m_dragging && m_selectedKnot) {
        m_selectedKnot->SetPosition(glm::vec2(x, y));
        // The rule gets the same clamped place as the point on screen; without this the verdict
        // would rest on where the knot used to be.
        for (size_t k = 0; k < m_knots.size(); ++k)
            if (m_knots[k] == m_selectedKnot) m_rule.MoveKnot(k, glm::vec2(x, y));
        for (const WireLinePtr& line : m_lines)
            if (line->Touches(m_selectedKnot)) PlaceLine(*line, m_selectedKnot);
    }
    CheckWin();
}

// ---- coverage ------------------------------------------------------------------------------

void CRaftBuilderCore::CheckWin() {
    // The loop below skips targets already covered, so without this reset a target would stay
    // marked after its rope had moved away.
    for (const WirePointPtr& target : m_targets) target->covered = false;
    for (const WireLinePtr& line : m_lines) {
        const glm::vec2 a = line->end1->GetPosition();
        const glm::vec2 b = line->end2->GetPosition();
        for (const WirePointPtr& target : m_targets)
            if (!target->covered) target->TestCover(a.x, a.y, b.x, b.y);
    }
    // The looks above; the verdict is the rule's.
    if (!m_rule.IsSolved()) return;
    // With the field off MouseMove returns early, so later pointer moves do not reach Win again. A
    // knot held at that moment is still released by MouseUp.
    m_enabled = false;
    Win();
}

void CRaftBuilderCore::Draw() {
    if (m_background) m_background->Render();
    // Later items cover earlier ones, so the knots lie over the rope ends.
    for (const WirePointPtr& target : m_targets) target->Render();
    for (const WireLinePtr& line : m_lines) line->Render();
    for (const WirePointPtr& knot : m_knots) knot->Render();
}
