/*
 * Lets a designer edit a level in place: the stored items become slots and pipes, presses change
 * those, and saving gathers them into items again. Slots hold the cell types and pipes hold the
 * side values, so the level data itself is stale between loading and saving. Loading and saving
 * walk the inner cells in the same column order, which keeps each item with its cell. Each edit of
 * a side or a type is followed by a pass over the whole board that brings the link bars up to
 * date.
 */
#include "minigames/movewater/MoveWaterEditor.h"

#include <iterator>
#include <string>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "minigames/EditorButton.h"
#include "minigames/MinigameType.h"

namespace {

// How the editor names itself in its save lines.
constexpr const char* kMoveWaterEditorName = "MoveWater editor";
constexpr const char* kMoveWaterEditorBackground = "art/minigames/MoveWaterBack.jpg";
constexpr const char* kMoveWaterEditorStream = Parts::MoveWater::kStream;
constexpr float kMoveWaterEditorHexSpacing = 110.0f;
// Cell (0, 0) stands at (175, 91), as in the puzzle.
constexpr glm::vec2 kMoveWaterEditorBoardOffset{-175.0f, -91.0f};
// Layout positions of the six falls along the top; Init makes one stream for each x.
constexpr int kStreamX[6] = {531, 582, 647, 698, 759, 814};
constexpr int kStreamY = 70;

// The paint buttons, by value -1 to 4: picture, name and x.
struct PaintButton {
    // Entry i stands for paint value i - 1, so the order of the table below is also the order of
    // m_colourButtons.
    const char* image;
    const char* name;
    int x;
};
constexpr PaintButton kPaintButtons[6] = {
    {Parts::EditorButtons::kColorNone, "m_colorNoneButton", 100},
    {Parts::EditorButtons::kColors[0], "m_color0Button", 230},
    {Parts::EditorButtons::kColors[1], "m_color1Button", 360},
    {Parts::EditorButtons::kColors[2], "m_color2Button", 490},
    {Parts::EditorButtons::kColors[3], "m_color3Button", 620},
    // The outlet has no picture of its own.
    {Parts::EditorButtons::kColors[3], "m_color4Button", 720},
};

}  // namespace

CMoveWaterEditor::CMoveWaterEditor(int level) : CMiniGameCore(level) {}

CMoveWaterEditor::~CMoveWaterEditor() {
    m_streams.clear();
    m_selectionBox.reset();
    m_selectedPipe.reset();
    m_selectedSlot.reset();
    m_data.reset();
    m_hex.reset();
    m_columns.clear();
    m_pipes.clear();
}

int CMoveWaterEditor::GetType() const { return MGT_MoveWater; }

// The save button doubles as the mark that the buttons exist, so a second Init keeps them and does
// not add another six colour buttons to the list.
void CMoveWaterEditor::CreateButtons() {
    if (m_saveButton) return;
    m_colourButtons.clear();
    for (const PaintButton& button : kPaintButtons)
        m_colourButtons.push_back(MakeEditorButton(button.image, button.name, {32, 32}, {button.x, 50}));
    m_nextTypeButton = MakeEditorButton(Parts::EditorButtons::kAdd, "m_NextSlotTypeButton", {50, 15}, {110, 100});
    m_saveButton = MakeEditorButton(Parts::EditorButtons::kSave, "m_SaveButton", {50, 15}, {110, 150});

    // A flat, half transparent strip that marks the side last pressed. Until the first press it
    // rests at (20, 20), since Draw shows it from the start.
    m_selectionBox = std::make_shared<CMinigameComponent>();
    m_selectionBox->SetImageWithPivot(std::string(kEditorArtFolder) + Parts::EditorButtons::kTempBox,
                                      ScalePointI(0, 32));
    m_selectionBox->SetRotationRadians(0.0f);
    m_selectionBox->SetScale(glm::vec2(0.7f, 0.15f));
    m_selectionBox->SetPosition(ScalePointI(20, 20));
    m_selectionBox->SetOpacity(0.5f);
    if (Core::Geometry* g = m_selectionBox->GetGeometry()) g->set_htt(Core::HTT::Geometry);
}

// The order is needed: KeepsRefusedLevelFile takes the save button, the board is built from the
// data, the hex manager and the offset, and SelectColour indexes the colour buttons.
void CMoveWaterEditor::Init() {
    CreateButtons();
    m_data = std::make_shared<CMoveWaterData>(m_level);
    // Decided once, at opening, from whether the built-in level stands in for the file. The answer
    // is kept for SaveLevel, so a refused file is not overwritten with a board that never came
    // from it.
    m_keepFile = KeepsRefusedLevelFile(m_saveButton, kMoveWaterEditorName, m_data->GetPath(), m_data->builtIn);
    m_hex = std::make_shared<CHexManager>(kMoveWaterEditorHexSpacing, 0);
    m_boardOffset = kMoveWaterEditorBoardOffset;
    m_width = float(m_data->w);
    m_height = float(m_data->h);
    ResetBoard();

    m_streams.clear();
    for (int x : kStreamX) {
        auto stream = std::make_shared<CMinigameComponent>();
        stream->SetAtlasImageWithPivot(kMoveWaterAtlasPath, kMoveWaterEditorStream, ScalePointI(69, 6),
                                       Core::HTT::None);
        stream->SetRotationDegrees(90.0f);
        stream->SetPosition(ScalePointI(x, kStreamY));
        m_streams.push_back(stream);
        attach_node(stream);
    }
    SelectColour(0);
}

void CMoveWaterEditor::ResetBoard() {
    m_background = std::make_shared<CMinigameComponent>();
    m_background->SetImage(kMoveWaterEditorBackground);
    if (Core::Geometry* g = m_background->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    attach_node(m_background);
    BuildBoard();
    m_finished = false;
}

// With a width and height of 7, x and y run from 1 to 5 and k from 0 to 24. The border ring gets
// slots but no pipes.
void CMoveWaterEditor::BuildBoard() {
    const int W = int(m_width);
    const int H = int(m_height);
    m_columns = CMoveWaterCore::PlaceSlots(*m_hex, W, H, m_boardOffset, *this);
    m_pipes.clear();
    size_t k = 0;
    for (int x = 1; x <= W - 2; ++x) {
        for (int y = 1; y <= H - 2; ++y, ++k) {
            // The index needs no check, because CMoveWaterData falls back to the built-in level
            // when a file has fewer than 25 items.
            const CMoveWaterItemData& item = *m_data->items[k];
            const MoveWaterSlotPtr& slot = m_columns[size_t(x)][size_t(y)];
            slot->SetType(item.t);
            // SetType can only hide a slot, so showing one has to be asked for separately.
            if (item.t != kMoveWaterNoCell) slot->SetVisible(true);
            // Every inner cell has a pipe here, drawn movable; a cell of no type hides it.
            auto pipe = std::make_shared<CMoveWaterPipe>();
            // InitFromItem appends its six sides to the pipe's lists, so it is called once on each
            // new pipe. Whether the cell is fixed stays with the slot's type, from which SaveLevel
            // reads it.
            pipe->InitFromItem(item, false);
            m_pipes.push_back(pipe);
            // Also moves the pipe onto the slot, which is why PlaceSlots has to run before this
            // loop.
            slot->SetPipe(pipe);
            if (item.t == kMoveWaterNoCell) pipe->SetVisible(false);
            attach_node(pipe);
        }
    }
    // Done after the loop, since a side can be compared only when the neighbour's pipe exists too.
    RefreshLinks();
}

// Accepts the border ring as well as the inner cells; a position outside the columns gives an
// empty pointer, so callers have to test the result.
MoveWaterSlotPtr CMoveWaterEditor::GetSlot(int x, int y) const {
    if (x < 0 || y < 0 || x >= int(m_columns.size()) || y >= int(m_columns[size_t(x)].size())) return {};
    return m_columns[size_t(x)][size_t(y)];
}

void CMoveWaterEditor::RefreshLinks() {
    // The size is cast to int before 2 is taken off. With no columns the limit is then -2 and the
    // loop does not run, where an unsigned size would wrap to a huge number.
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x)
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y)
            CMoveWaterCore::CheckCellSides(m_columns[size_t(x)][size_t(y)],
                                           CMoveWaterCore::NeighboursIn(m_columns, x, y), true);
}

// ---- pointer -------------------------------------------------------------------------------

bool CMoveWaterEditor::TrackMouse(const glm::vec2& point) {
    m_pointer = point;
    return false;
}

// Pipes are tried before buttons, in column order, and the first one hit ends the search, so one
// press never both paints and presses a button.
bool CMoveWaterEditor::MouseDown(const glm::vec2& point) {
    m_pointer = point;
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x) {
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y) {
            const MoveWaterSlotPtr& slot = m_columns[size_t(x)][size_t(y)];
            const MoveWaterPipePtr& pipe = slot->GetPipe();
            if (!pipe || !pipe->HitTestPoint(point)) continue;
            m_selectedCell = {x, y};
            m_selectedSlot = slot;
            m_selectedPipe = pipe;
            // The side is picked before painting, because the selection strip and the new value
            // both go to that side.
            m_selectedSide = pipe->PickSide(point);
            m_selectionBox->SetPosition(pipe->GetPosition());
            if (const auto& stick = pipe->GetStick(m_selectedSide))
                m_selectionBox->SetRotation(stick->GetRotationDegrees());
            attach_node(m_selectionBox);
            pipe->SetSideValue(m_selectedSide, m_paintValue);
            // One painted side can change the match of the neighbouring cell too, so the whole
            // board is checked again.
            RefreshLinks();
            return false;
        }
    }
    // Button 0 is the closed value -1, so value v sits at index v + 1: colour 2 is button 3 and
    // the outlet is button 5. The closed button is tested after this loop.
    for (int value = 0; value <= kMoveWaterOutlet; ++value) {
        if (EditorButtonHit(m_colourButtons[size_t(value + 1)], point)) {
            SelectColour(value);
            return false;
        }
    }
    if (EditorButtonHit(m_colourButtons[0], point))
        SelectColour(kMoveWaterClosed);
    else if (EditorButtonHit(m_nextTypeButton, point))
        NextSlotType();
    else if (EditorButtonHit(m_saveButton, point))
        SaveLevel();
    return false;
}

// ---- buttons -------------------------------------------------------------------------------

void CMoveWaterEditor::SelectColour(int value) {
    m_paintValue = value;
    // All buttons return to full size first, so only the newly chosen one ends up at 0.8.
    for (const auto& button : m_colourButtons) button->SetScale(glm::vec2(1.0f, 1.0f));
    if (value >= kMoveWaterClosed && value <= kMoveWaterOutlet)
        m_colourButtons[size_t(value + 1)]->SetScale(glm::vec2(0.8f, 0.8f));
}

void CMoveWaterEditor::NextSlotType() {
    // Before any pipe was pressed there is no cell to change.
    if (!m_selectedSlot) return;
    const MoveWaterPipePtr& pipe = m_selectedSlot->GetPipe();
    // Undoes the look of the old type before the new one is applied: a hidden cell has to come
    // back and a half transparent one has to become solid.
    m_selectedSlot->SetVisible(true);
    m_selectedSlot->SetOpacity(1.0f);
    if (pipe) {
        pipe->SetVisible(true);
        pipe->SetOpacity(1.0f);
    }
    // Steps -1 to 0 to 1; from 1 the sum is 2, which is above the fixed type and wraps to -1. The
    // pipe's side values are not touched, so a cell cycled through "no cell" gets its pipe back as
    // it was.
    int type = m_selectedSlot->GetType() + 1;
    if (type > kMoveWaterFixed) type = kMoveWaterNoCell;
    m_selectedSlot->SetType(type);
    if (type == kMoveWaterNoCell) {
        m_selectedSlot->SetVisible(false);
        if (pipe) pipe->SetVisible(false);
    } else if (type == kMoveWaterFixed) {
        m_selectedSlot->SetOpacity(0.5f);
    }
    RefreshLinks();
}

bool CMoveWaterEditor::SaveLevel() {
    const int W = int(m_width);
    const int H = int(m_height);
    // The items are rebuilt from the board before the write is tried, so the data in memory
    // follows the board even when the save is refused or fails.
    m_data->items.clear();
    m_data->w = W;
    m_data->h = H;
    for (int x = 1; x <= W - 2; ++x) {
        for (int y = 1; y <= H - 2; ++y) {
            const MoveWaterSlotPtr& slot = m_columns[size_t(x)][size_t(y)];
            auto item = std::make_shared<CMoveWaterItemData>();
            // Type from the slot, sides from the pipe. A hidden pipe's values are written as well,
            // so a cell of no type keeps them in the file.
            item->t = slot->GetType();
            for (int side = 0; side < 6; ++side)
                item->m[side] = slot->GetPipe() ? slot->GetPipe()->GetSideValue(side) : -1;
            m_data->items.push_back(item);
        }
    }
    // The write is handed over as a callback together with the reason for keeping the file, so
    // that a non-empty reason can stop the save before anything is written.
    return SaveEditorLevel(m_saveButton, kMoveWaterEditorName, m_data->GetPath(), m_keepFile, {},
                           [this] { return m_data->Save(); });
}

// ---- drawing -------------------------------------------------------------------------------

void CMoveWaterEditor::Draw() {
    // Drawn from back to front. The pipes take two passes: bars and nodes reach towards
    // neighbouring cells, and drawn with their own pipe they could be covered by the body of the
    // next one.
    if (m_background) m_background->DrawIfVisible();
    for (int x = 1; x <= int(m_columns.size()) - 2; ++x)
        for (int y = 1; y <= int(m_columns[size_t(x)].size()) - 2; ++y)
            m_columns[size_t(x)][size_t(y)]->DrawIfVisible();
    for (const MoveWaterPipePtr& pipe : m_pipes) pipe->DrawIfVisible();
    for (const MoveWaterPipePtr& pipe : m_pipes)
        if (pipe->IsVisible()) pipe->DrawDecorations();
    for (const auto& button : m_colourButtons) button->Render();
    if (m_nextTypeButton) m_nextTypeButton->Render();
    if (m_saveButton) m_saveButton->Render();
    for (const auto& stream : m_streams) stream->DrawIfVisible();
    if (m_selectionBox) m_selectionBox->DrawIfVisible();
}
