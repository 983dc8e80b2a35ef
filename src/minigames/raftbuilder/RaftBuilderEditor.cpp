/*
 * Edits a raft level in place: points are dragged, added and deleted, knots are tied and untied,
 * and the result is written back to the level's file. MouseDown tries the buttons first, then
 * either collects two ends in link mode or selects a point and starts a drag. Ropes are built and
 * placed by CRaftBuilderCore's static functions, as in play. The knots' link lists are what gets
 * saved, so a change to m_lines has to be matched there. RefreshCoverage renews the targets' look
 * without any win test.
 */
#include "minigames/raftbuilder/RaftBuilderEditor.h"

#include <algorithm>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/Node.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "minigames/EditorButton.h"
#include "minigames/MinigameType.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"

namespace {

// How the editor names itself in its save lines.
constexpr const char* kRaftEditorName = "Raft editor";
constexpr const char* kRaftBuilderEditorBackground = "art/minigames/RaftBuilderBack.jpg";
// Corners of an 876 by 668 rectangle. They are markers for the eye: Init puts a small box on each,
// and EditorDragTo does not hold points inside them.
constexpr glm::ivec2 kCorners[4] = {{260, 40}, {1136, 40}, {1136, 708}, {260, 708}};

// Compares pointers, so it asks for this very point, not for one with an equal id.
bool RaftBuilderEditorContains(const std::vector<WirePointPtr>& points, const WirePointPtr& point) {
    return std::find(points.begin(), points.end(), point) != points.end();
}

// Removes repeated entries as well, so no second link to the id stays behind.
void RemoveAll(std::vector<int>& links, int id) {
    links.erase(std::remove(links.begin(), links.end(), id), links.end());
}

}  // namespace

CRaftBuilderEditor::CRaftBuilderEditor(int level) : CMiniGameCore(level) {}

CRaftBuilderEditor::~CRaftBuilderEditor() {
    m_linkFirst.reset();
    m_linkSecond.reset();
    m_selectedPoint.reset();
    m_lines.clear();
    m_targets.clear();
    m_knots.clear();
    m_cornerBoxes.clear();
}

int CRaftBuilderEditor::GetType() const { return MGT_RaftBuilder; }

void CRaftBuilderEditor::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

void CRaftBuilderEditor::Init() {
    m_linkMode = false;
    m_levelData = std::make_shared<CWireData>(m_level);

    m_background = std::make_shared<CMinigameComponent>();
    m_background->SetImage(kRaftBuilderEditorBackground);
    if (Core::Geometry* g = m_background->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    attach_node(m_background);

    m_editorButton = MakeEditorButton(Parts::EditorButtons::kTempBox, "m_EditorButton", {0, 0}, {300, 50});
    m_plusButton = MakeEditorButton(Parts::EditorButtons::kPlus, "m_PlusButton", {0, 0}, {100, 50});
    m_minusButton = MakeEditorButton(Parts::EditorButtons::kMinus, "m_MinusButton", {0, 0}, {100, 100});
    m_addButton = MakeEditorButton(Parts::EditorButtons::kAdd, "m_AddButton", {0, 0}, {100, 150});
    m_deleteButton = MakeEditorButton(Parts::EditorButtons::kDelete, "MT_ButtonDelete", {0, 0}, {100, 200});
    m_saveButton = MakeEditorButton(Parts::EditorButtons::kSave, "m_SaveButton", {0, 0}, {100, 250});

    // Settled once at loading, from how the file was read, and kept in m_keepFile for SaveLevel to
    // pass on.
    m_keepFile = KeepsRefusedLevelFile(m_saveButton, kRaftEditorName, m_levelData->GetPath(), m_levelData->refused,
                                       m_levelData->partlyRead);

    // The game's own builders are used, knots before ropes, so that the level stands here as it
    // does in play.
    CRaftBuilderCore::CreatePoints(*m_levelData, *this, m_targets, m_knots);
    CRaftBuilderCore::CreateLines(m_knots, *this, m_lines, m_levelData->GetPath());
    RefreshCoverage();

    m_outcomeState = Running;
    m_finished = false;
    m_dragging = false;

    for (const glm::ivec2& corner : kCorners) {
        auto box = MakeEditorButton(Parts::EditorButtons::kTempBox, "temp", {32, 32}, corner);
        box->SetScale(glm::vec2(0.2f, 0.2f));
        attach_node(box);
        m_cornerBoxes.push_back(box);
    }
}

// ---- pointer -------------------------------------------------------------------------------

WirePointPtr CRaftBuilderEditor::PointAt(float x, float y) const {
    // Knots are tried before targets, which matches Draw: a knot lying on a target is drawn over
    // it and is also the one picked.
    for (const WirePointPtr& knot : m_knots)
        if (knot->HitTestPoint(glm::vec2(x, y))) return knot;
    for (const WirePointPtr& target : m_targets)
        if (target->HitTestPoint(glm::vec2(x, y))) return target;
    return {};
}

bool CRaftBuilderEditor::MouseDown(const glm::vec2& point) {
    if (m_dragging) return false;
    // A press on a button goes no further, so it leaves the selected point alone; the minus and
    // delete buttons need that selection.
    if (EditorButtonHit(m_editorButton, point)) {
        ToggleLinkMode();
    } else if (EditorButtonHit(m_plusButton, point)) {
        AddTarget();
    } else if (EditorButtonHit(m_minusButton, point)) {
        RemoveTarget();
    } else if (EditorButtonHit(m_addButton, point)) {
        AddKnotOrTie();
    } else if (EditorButtonHit(m_deleteButton, point)) {
        DeleteKnotOrTie();
    } else if (EditorButtonHit(m_saveButton, point)) {
        SaveLevel();
    } else if (m_linkMode) {
        if (const WirePointPtr p = PointAt(point.x, point.y)) {
            // The first point stays while another press replaces the second: pressing A, B, C
            // leaves A and C chosen. Pressing A or C again then clears both. Targets can be chosen
            // here too and are turned down later, in AddKnotOrTie.
            if (!m_linkFirst) {
                m_linkFirst = p;
            } else if (p == m_linkFirst || p == m_linkSecond) {
                m_linkFirst.reset();
                m_linkSecond.reset();
            } else {
                m_linkSecond = p;
            }
        }
    } else {
        // A press on empty ground gives null, which drops the selection and starts no drag.
        m_selectedPoint = PointAt(point.x, point.y);
        m_dragging = m_selectedPoint != nullptr;
        if (m_selectedPoint) {
            PlayEffect(Sounds::kRaftEditorMouseDown);
            m_dragOffset = point - m_selectedPoint->GetPosition();
        }
    }
    return false;
}

bool CRaftBuilderEditor::MouseMove(const glm::vec2& point) {
    // A repeated report of the same place would change nothing, so the coverage pass is spared.
    if (point == m_lastPointer) return false;
    EditorDragTo(point - m_dragOffset);
    m_lastPointer = point;
    return false;
}

void CRaftBuilderEditor::EditorDragTo(const glm::vec2& position) {
    // The position is taken as it comes, without the clamp to the field used in play. A dragged
    // target moves alone, as ropes end at knots.
    if (m_dragging && m_selectedPoint) {
        m_selectedPoint->SetPosition(position);
        for (const WireLinePtr& line : m_lines)
            if (line->Touches(m_selectedPoint)) CRaftBuilderCore::PlaceLine(*line, m_selectedPoint);
    }
    RefreshCoverage();
}

bool CRaftBuilderEditor::MouseUp(const glm::vec2&) {
    // Ends the drag but keeps m_selectedPoint, so that a button pressed next can act on the point
    // just released.
    if (m_dragging) {
        PlayEffect(Sounds::kRaftEditorMouseUp);
        m_dragging = false;
    }
    return false;
}

// ---- buttons -------------------------------------------------------------------------------

void CRaftBuilderEditor::ToggleLinkMode() {
    // The two modes choose points in different ways, so both kinds of choice are dropped on a
    // switch. The half-faded button shows that link mode is on.
    m_linkMode = !m_linkMode;
    m_editorButton->SetOpacity(m_linkMode ? 0.5f : 1.0f);
    m_linkFirst.reset();
    m_linkSecond.reset();
    m_selectedPoint.reset();
    m_dragging = false;
}

// Takes the smallest unused id: with 0, 1 and 3 in the list it returns 2. It gives -1 once the ids
// below kIdCount are all taken. Targets and knots are passed as separate lists, so a target and a
// knot may share an id.
int CRaftBuilderEditor::FreeId(const std::vector<WirePointPtr>& points) {
    for (int id = 0; id < kIdCount; ++id)
        if (std::none_of(points.begin(), points.end(), [id](const WirePointPtr& p) { return p->id == id; })) return id;
    return -1;
}

void CRaftBuilderEditor::AddTarget() {
    // Goes through a record and SetData, as loading does, so a new point is set up the same way as
    // one from the file.
    auto item = std::make_shared<CWireItemData>();
    item->type = CWirePoint::Target;
    item->id = FreeId(m_targets);
    auto point = std::make_shared<CWirePoint>();
    point->SetData(item);
    m_targets.push_back(point);
    attach_node(point);
    m_selectedPoint.reset();
}

void CRaftBuilderEditor::RemoveTarget() {
    // With a knot selected nothing is removed, but the selection is dropped all the same.
    if (m_selectedPoint && m_selectedPoint->IsTarget() && RaftBuilderEditorContains(m_targets, m_selectedPoint)) {
        // The point is both a child of this node and an entry of m_targets, and has to leave both.
        RemoveChild(m_selectedPoint);
        m_targets.erase(std::find(m_targets.begin(), m_targets.end(), m_selectedPoint));
    }
    m_selectedPoint.reset();
    RefreshCoverage();
}

void CRaftBuilderEditor::AddKnotOrTie() {
    if (!m_linkMode) {
        auto item = std::make_shared<CWireItemData>();
        item->type = CWirePoint::Movable;
        item->id = FreeId(m_knots);
        auto point = std::make_shared<CWirePoint>();
        point->SetData(item);
        m_knots.push_back(point);
        attach_node(point);
        m_selectedPoint.reset();
        return;
    }
    // With fewer than two ends chosen the press does nothing, and a first end already picked stays
    // picked.
    if (!m_linkFirst || !m_linkSecond) return;
    // The game ties knots only: a rope to a target would have no end there.
    if (m_linkFirst->IsTarget() || m_linkSecond->IsTarget()) {
        Core::LogPrint("Raft editor: a target cannot be tied; choose two knots\n");
        m_linkFirst.reset();
        m_linkSecond.reset();
        return;
    }
    // The link is written on the first knot alone. CreateLines makes a rope per link, so writing
    // it on both would give two ropes the next time the level is built.
    m_linkFirst->links.push_back(m_linkSecond->id);
    auto line = std::make_shared<CWireLine>(m_linkFirst, m_linkSecond);
    line->BuildTiles();
    attach_node(line);
    CRaftBuilderCore::PlaceLine(*line, m_linkFirst);
    m_lines.push_back(line);
    m_linkFirst.reset();
    m_linkSecond.reset();
    RefreshCoverage();
}

void CRaftBuilderEditor::DeleteKnotOrTie() {
    if (m_linkMode) {
        if (!m_linkFirst || !m_linkSecond) return;
        // Either knot may carry the link, depending on which was chosen first when they were tied,
        // so both lists are cleared.
        RemoveAll(m_linkFirst->links, m_linkSecond->id);
        RemoveAll(m_linkSecond->links, m_linkFirst->id);
        // Runs from the back so that an erase shifts no entry still to be visited. It does not
        // stop at the first match, since a pair may be joined by several ropes.
        for (size_t i = m_lines.size(); i-- > 0;) {
            const WireLinePtr& line = m_lines[i];
            if ((line->end1 == m_linkFirst && line->end2 == m_linkSecond) ||
                (line->end1 == m_linkSecond && line->end2 == m_linkFirst)) {
                // `line` refers to the list entry itself, so the rope must be detached before the
                // erase ends that reference.
                RemoveChild(line);
                m_lines.erase(m_lines.begin() + std::ptrdiff_t(i));
            }
        }
        m_linkFirst.reset();
        m_linkSecond.reset();
        RefreshCoverage();
        return;
    }
    if (m_selectedPoint && !m_selectedPoint->IsTarget() && RaftBuilderEditorContains(m_knots, m_selectedPoint)) {
        // Links to the knot go first; otherwise RebuildLines would report each as tied to a
        // missing knot, and SaveLevel would write them to the file. m_selectedPoint keeps the knot
        // alive until it is reset below.
        for (const WirePointPtr& knot : m_knots) RemoveAll(knot->links, m_selectedPoint->id);
        RemoveChild(m_selectedPoint);
        m_knots.erase(std::find(m_knots.begin(), m_knots.end(), m_selectedPoint));
        m_selectedPoint.reset();
        RebuildLines();
        RefreshCoverage();
        return;
    }
    m_selectedPoint.reset();
}

void CRaftBuilderEditor::RebuildLines() {
    // The old ropes are detached while the list still names them; after the clear they could no
    // longer be found here and would remain children.
    for (const WireLinePtr& line : m_lines) RemoveChild(line);
    m_lines.clear();
    CRaftBuilderCore::CreateLines(m_knots, *this, m_lines, m_levelData->GetPath());
}

WireItemDataPtr CRaftBuilderEditor::ToItemData(const CWirePoint& point) {
    auto item = std::make_shared<CWireItemData>();
    item->id = point.id;
    item->type = point.type;
    item->links = point.links;
    // The cast cuts the fraction off, so a point at 412.7 is saved as 412 and may stand slightly
    // off when the level is loaded again.
    item->posX = int(point.GetPosition().x);
    item->posY = int(point.GetPosition().y);
    return item;
}

bool CRaftBuilderEditor::SaveLevel() {
    // The records are rebuilt from the points on screen, knots first. Loading sorts them by type
    // again, so the order that matters, the one within each kind, is kept.
    m_levelData->items.clear();
    for (const WirePointPtr& knot : m_knots) m_levelData->items.push_back(ToItemData(*knot));
    for (const WirePointPtr& target : m_targets) m_levelData->items.push_back(ToItemData(*target));
    // The file must read back as saved: a level the reader would refuse is not written.
    return SaveEditorLevel(m_saveButton, kRaftEditorName, m_levelData->GetPath(), m_keepFile,
                           m_levelData->CheckLimits(), [this] { return m_levelData->Save(); });
}

// ---- coverage and drawing ------------------------------------------------------------------

void CRaftBuilderEditor::RefreshCoverage() {
    // Same marking as in the game's CheckWin: cleared first, then set by the first rope that
    // covers the target.
    for (const WirePointPtr& target : m_targets) target->covered = false;
    for (const WireLinePtr& line : m_lines) {
        const glm::vec2 a = line->end1->GetPosition();
        const glm::vec2 b = line->end2->GetPosition();
        for (const WirePointPtr& target : m_targets)
            if (!target->covered) target->TestCover(a.x, a.y, b.x, b.y);
    }
}

void CRaftBuilderEditor::Draw() {
    // Drawn from back to front: knots hide rope ends and targets, and the buttons come last so
    // that no point can cover them.
    if (m_background) m_background->Render();
    for (const auto& box : m_cornerBoxes) box->Render();
    for (const WireLinePtr& line : m_lines) line->Render();
    for (const WirePointPtr& target : m_targets) target->DrawIfVisible();
    for (const WirePointPtr& knot : m_knots) knot->DrawIfVisible();
    for (const auto& button : {m_editorButton, m_plusButton, m_minusButton, m_addButton, m_deleteButton, m_saveButton})
        if (button) button->Render();
}
