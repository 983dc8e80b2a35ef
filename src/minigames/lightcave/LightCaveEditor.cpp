/*
 * Lets a designer change a level by pressing and dragging its pieces, tracing the beam again after
 * each change. Init loads the record and builds the pieces, and must run before pointer input,
 * whose handlers use the symbols unchecked. From then on the pieces and m_startDirection hold the
 * edited state; the record is refilled from them only in SaveLevel. MouseDown chooses the drag and
 * rotate targets or changes a mirror, MouseMove and MouseUp act on the drag target, and a mirror
 * press sets the selection that a later delete uses.
 */
#include "minigames/lightcave/LightCaveEditor.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/Tween.h"
#include "minigames/EditorButton.h"
#include "minigames/MinigameType.h"
#include "minigames/lightcave/LightCaveCore.h"

namespace {

// How the editor names itself in its save lines.
constexpr const char* kLightCaveEditorName = "LightCave editor";
// These times concern the display only: the beam is traced as soon as a turn is started, without
// waiting for it to end.
constexpr float kLoadTurnSeconds = 0.4f;
constexpr float kPressTurnSeconds = 0.4f;
constexpr float kAddTurnSeconds = 0.2f;
constexpr float kSunlightSeconds = 1.0f;
// The host's origin: the pointer's layout point minus this is the editor's space.
constexpr glm::vec2 kHostOrigin{277.0f, 156.0f};

}  // namespace

CLightCaveEditor::CLightCaveEditor(int level) : CMiniGameCore(level) {}

CLightCaveEditor::~CLightCaveEditor() {
    m_raySegments.clear();
    m_blinks.clear();
    m_mirrors.clear();
    m_gridBoxes.clear();
    m_startAnim.reset();
    m_endAnim.reset();
    m_sunLight.reset();
    m_levelData.reset();
}

int CLightCaveEditor::GetType() const { return MGT_LightCave; }

void CLightCaveEditor::CreateButtons() {
    m_rotateButton = MakeEditorButton(Parts::EditorButtons::kRotate, "m_RotateButton", {50, 15}, {50, 50});
    m_deleteButton = MakeEditorButton(Parts::EditorButtons::kDelete, "MT_ButtonDelete", {50, 15}, {50, 100});
    m_saveButton = MakeEditorButton(Parts::EditorButtons::kSave, "m_SaveButton", {50, 15}, {50, 450});
}

void CLightCaveEditor::Init() {
    CreateButtons();

    // Boxes are stored by column, then row. The last one stands at 170 + 54 * 19 = 1196 by 170 +
    // 54 * 9 = 656, inside the cave.
    m_gridBoxes.assign(kGridColumns, {});
    for (int i = 0; i < kGridColumns; ++i) {
        for (int j = 0; j < kGridRows; ++j) {
            auto box = std::make_shared<CMinigameComponent>();
            // The pivot of 32 at half scale puts the box's corner 16 left of and above its
            // position, which is the 16 that GridCell adds. Presses find a box through that
            // arithmetic, not through a hit test.
            box->SetMinigameAtlasImageWithPivot(Parts::Minigames::kTempBox, glm::vec2(32.0f, 32.0f), Core::HTT::None);
            box->SetScale(glm::vec2(0.5f, 0.5f));
            box->SetOpacity(0.3f);
            box->SetPosition(
                glm::vec2(float(kGridOrigin) + kCellSize * float(i), float(kGridOrigin) + kCellSize * float(j)));
            attach_node(box);
            m_gridBoxes[size_t(i)].push_back(box);
        }
    }

    m_levelData = std::make_shared<CLightCaveData>(m_level);
    // Settled once at opening and handed to every save. It needs the save button, so CreateButtons
    // comes first.
    m_keepFile =
        KeepsRefusedLevelFile(m_saveButton, kLightCaveEditorName, m_levelData->GetPath(), m_levelData->builtIn);

    m_background = CLightCaveCore::MakeBackdrop();
    attach_node(m_background);

    m_startAnim = CLightCaveCore::MakeSymbol("m_startAnim", m_levelData->startPoint);
    attach_node(m_startAnim);
    m_startDirection = m_levelData->startDirection;

    // Keeps the loaded turn only; later turns live in the crystal piece, where SaveLevel reads
    // them.
    m_endDirection = m_levelData->endDirection;
    m_endAnim = CLightCaveCore::MakeSymbol("m_endAnim", m_levelData->endPoint);
    m_endAnim->SetRotationDegrees(m_endDirection);
    attach_node(m_endAnim);

    m_sunLight = CLightCaveCore::MakeSunLight(m_levelData->endPoint, m_endDirection);
    attach_node(m_sunLight);

    // TraceRay reads the symbols, the sunlight and the mirrors, so all of them must exist before
    // it runs.
    CreateMirrors();
    TraceRay();
    m_finished = false;
}

void CLightCaveEditor::CreateMirrors() {
    for (const LightCaveItemDataPtr& item : m_levelData->items) {
        // The level holds no turns, so each mirror gets 0 to 3 quarter turns at random and the
        // beam may differ each time the same level is opened.
        const float angle = float(Core::Rand() % 4) * CLightPuzzleMirror::kQuarterTurn;
        auto mirror = std::make_shared<CLightPuzzleMirror>();
        mirror->Setup(float(item->posX), float(item->posY), angle);
        m_mirrors.push_back(mirror);
        attach_node(mirror);
        AddParallelAction(MakeRotateAction(mirror, kLoadTurnSeconds, 0.0f, angle));
    }
}

// ---- pointer -------------------------------------------------------------------------------

glm::ivec2 CLightCaveEditor::GridCell(const glm::vec2& point) {
    // Each step truncates towards zero, as the grid always has.
    const int i = int(float(int(point.x - float(kGridOrigin) + 16.0f)) / kCellSize);
    // Row 1 has its box at 224 and takes presses from 208 up to 262: 261 gives 107 / 54, cut to 1,
    // and 262 gives 108 / 54 = 2. Truncation also turns -53 / 54 into 0, so row 0 reaches up to
    // just below 100.
    const int j = int(float(int(point.y - float(kGridOrigin) + 16.0f)) / kCellSize);
    if (i < 0 || i >= kGridColumns || j < 0 || j >= kGridRows) return {-1, -1};
    return {i, j};
}

// Symbols are hit-tested with the layout point in whole numbers, while mirrors and grid cells are
// compared in the editor's space, after m_origin is taken off.
bool CLightCaveEditor::MouseDown(const glm::vec2& point) {
    const int x = int(point.x);
    const int y = int(point.y);
    if (m_startAnim->HitTest(x, y)) {
        // The drag target ends with the release, but the rotate target stays, so that the rotate
        // button can act on this symbol in a later press.
        m_dragTarget = StartSymbol;
        m_rotateTarget = StartSymbol;
        return false;
    }
    if (m_endAnim->HitTest(x, y)) {
        m_dragTarget = EndCrystal;
        m_rotateTarget = EndCrystal;
        return false;
    }
    const glm::vec2 local = point - m_origin;
    // Comes before the grid, so a press close to a mirror turns it instead of adding another. The
    // call also selects the mirror for the delete button.
    if (const LightPuzzleMirrorPtr mirror = FindMirrorNear(local)) {
        // Read before RotateQuarter, so the animation starts from the angle the mirror had before
        // this press.
        const float from = mirror->GetRotationRadians();
        const float to = mirror->RotateQuarter();
        AddParallelAction(MakeRotateAction(mirror, kPressTurnSeconds, from, to));
        TraceRay();
        return false;
    }
    if (EditorButtonHit(m_rotateButton, point)) {
        RotateSelectedSymbol();
    } else if (EditorButtonHit(m_deleteButton, point)) {
        DeleteSelectedMirror();
    } else if (EditorButtonHit(m_saveButton, point)) {
        SaveLevel();
    } else if (const glm::ivec2 cell = GridCell(local); cell.x >= 0) {
        AddMirrorAt(cell.x, cell.y);
    }
    return false;
}

// The symbol's position goes straight to the pointer, and nothing holds it inside the cave here;
// CheckValues refuses a stray place on saving. The sunlight must move along with the crystal.
bool CLightCaveEditor::MouseMove(const glm::vec2& point) {
    const glm::vec2 p = point - kHostOrigin;
    if (m_dragTarget == StartSymbol) {
        m_startAnim->SetPosition(p);
    } else if (m_dragTarget == EndCrystal) {
        m_endAnim->SetPosition(p);
        m_sunLight->SetPosition(p);
    } else {
        return false;
    }
    TraceRay();
    return false;
}

bool CLightCaveEditor::MouseUp(const glm::vec2&) {
    if (m_dragTarget != None) {
        m_dragTarget = None;
        TraceRay();
    }
    return false;
}

// ---- editing -------------------------------------------------------------------------------

LightPuzzleMirrorPtr CLightCaveEditor::FindMirrorNear(const glm::vec2& point) {
    // The first match in list order wins, not the nearest. Neighbouring boxes are 54 apart, so a
    // press halfway lies 27 from both centres and turns the mirror that was added earlier.
    for (size_t i = 0; i < m_mirrors.size(); ++i) {
        if (glm::distance(m_mirrors[i]->GetPosition(), point) < kMirrorReach) {
            m_selectedMirror = int(i);
            return m_mirrors[i];
        }
    }
    return {};
}

// Expects a cell that GridCell accepted, as the indices are not checked. The cell may already hold
// a mirror: a press 37 right of and below its centre is about 52 away, beyond the reach of 35, yet
// in the same cell.
void CLightCaveEditor::AddMirrorAt(int column, int row) {
    m_selectedMirror = -1;
    const glm::vec2 at = m_gridBoxes[size_t(column)][size_t(row)]->GetPosition();
    auto mirror = std::make_shared<CLightPuzzleMirror>();
    mirror->Setup(at.x, at.y, CLightPuzzleMirror::kQuarterTurn);
    attach_node(mirror);
    m_mirrors.push_back(mirror);
    AddParallelAction(MakeRotateAction(mirror, kAddTurnSeconds, 0.0f, CLightPuzzleMirror::kQuarterTurn));
    TraceRay();
}

void CLightCaveEditor::DeleteSelectedMirror() {
    // Nothing is removed without a selection, and the level keeps at least one mirror.
    if (m_selectedMirror < 0 || m_selectedMirror >= int(m_mirrors.size()) || m_mirrors.size() <= 1) return;
    // Must precede the erase, after which the index stands for another mirror or for none.
    RemoveChild(m_mirrors[size_t(m_selectedMirror)]);
    m_mirrors.erase(m_mirrors.begin() + m_selectedMirror);
    // Later mirrors have moved down one index, so each delete needs a fresh press on a mirror.
    m_selectedMirror = -1;
    TraceRay();
}

void CLightCaveEditor::RotateSelectedSymbol() {
    if (m_rotateTarget == StartSymbol) {
        glm::vec2& d = m_startDirection;
        // The cycle is right, down, left, up. A loaded direction that matches no test, such as (2,
        // 0), falls to the last branch and becomes (1, 0).
        if (d.x == 1.0f)
            d = {0.0f, 1.0f};
        else if (d.y == 1.0f)
            d = {-1.0f, 0.0f};
        else if (d.x == -1.0f)
            d = {0.0f, -1.0f};
        else
            d = {1.0f, 0.0f};
        TraceRay();
    } else if (m_rotateTarget == EndCrystal) {
        float angle = m_endAnim->GetRotationDegrees() + 90.0f;
        // A turn from 270 reaches 360 and becomes 0, which keeps the angle within the bounds
        // CheckValues sets.
        if (angle >= 360.0f) angle = 0.0f;
        m_endAnim->SetRotationDegrees(angle);
        m_sunLight->SetRotationDegrees(angle);
        TraceRay();
    }
}

bool CLightCaveEditor::SaveLevel() {
    // Without this, a second save would append the mirrors to those of the first.
    m_levelData->items.clear();
    m_levelData->endDirection = m_endAnim->GetRotationDegrees();
    m_levelData->endPoint = m_endAnim->GetPosition();
    m_levelData->startDirection = m_startDirection;
    m_levelData->startPoint = m_startAnim->GetPosition();
    for (const LightPuzzleMirrorPtr& mirror : m_mirrors) {
        auto item = std::make_shared<CLightCaveItemData>();
        item->posX = int(mirror->GetPosition().x);
        item->posY = int(mirror->GetPosition().y);
        m_levelData->items.push_back(item);
    }
    // The file must read back as saved: a level the reader refuses (more mirrors than the
    // cave has places, mirrors can stand doubled on a cell; a piece dragged off the cave) is
    // not written.
    const std::string fault = m_levelData->CheckValues();
    // The write is passed as a callback, together with the reason to keep the old file and the
    // fault found, so that the shared save routine has both before anything is written.
    return SaveEditorLevel(m_saveButton, kLightCaveEditorName, m_levelData->GetPath(), m_keepFile, fault,
                           [this] { return m_levelData->Save(); });
}

// ---- beam ----------------------------------------------------------------------------------

void CLightCaveEditor::TraceRay() {
    ++m_traceCount;
    // Hidden before each trace; LightUpSunlight fades in from the same 0 when the crystal is lit.
    m_sunLight->SetOpacity(0.0f);
    // The shapes are gathered anew in mirror order, since mirrors may have been turned, added or
    // deleted since the last trace.
    m_shapes.clear();
    for (const LightPuzzleMirrorPtr& mirror : m_mirrors) m_shapes.push_back(mirror->GetShape());
    // The puzzle's bounded rule: mirrors facing each other or sharing a cell end the trace
    // after its last leg instead of looping.
    TraceLightBeam(m_startAnim->GetPosition(), m_startDirection, m_shapes, m_endAnim->GetPosition(), kEditorBeamRule,
                   m_trace);
    CLightCaveCore::ShowTrace(m_trace, *this, m_raySegments, m_blinks);
    if (m_trace.litCrystal) LightUpSunlight();
}

void CLightCaveEditor::LightUpSunlight() {
    AddParallelAction(MakeOpacityAction(m_sunLight, kSunlightSeconds, 0.0f, 1.0f));
}

// Later pieces cover earlier ones, so the beam and its sparkles lie over the mirrors. The null
// checks let it run before Init has built the symbols and buttons.
void CLightCaveEditor::Draw() {
    if (m_background) m_background->DrawIfVisible();
    for (const auto& button : {m_rotateButton, m_deleteButton, m_saveButton})
        if (button) button->Render();
    for (const auto& column : m_gridBoxes)
        for (const auto& box : column) box->DrawIfVisible();
    if (m_startAnim) m_startAnim->Render();
    if (m_endAnim) m_endAnim->Render();
    if (m_sunLight) m_sunLight->DrawIfVisible();
    for (const LightPuzzleMirrorPtr& mirror : m_mirrors) mirror->DrawIfVisible();
    for (const auto& piece : m_raySegments) piece->DrawIfVisible();
    for (const auto& blink : m_blinks) blink->DrawIfVisible();
}
