/*
 * Builds a small chip board in code and plays a match of five on it in three stages. Play resets
 * the board and adds the swap, GatherFive pulls the matching chips together, and ShowGlowingPiece
 * completes the refill; a wait on this object's own worker starts each later stage. A chip is
 * addressed by the column and row it was built with, even after it has moved: the swap changes
 * positions only, so GetChip(2, 1) still returns the chip that now stands on cell (3, 1). The
 * later stages rely on this.
 */
#include "frontend/help/HelpAnimation_4.h"

#include "core/Interpolation.h"
#include "core/MinigameComponent.h"
#include "core/Tween.h"
#include "frontend/help/HField.h"
#include "frontend/help/HelpAnimation.h"
#include "media/Emitter.h"

namespace {
constexpr int kColumns = 4;
constexpr int kRows = 4;
constexpr glm::vec2 kBoardPlace{560.0f, 240.0f};
constexpr glm::vec2 kHelpAnimation4CursorStart{20.0f, 20.0f};
constexpr glm::vec2 kCursorOnChip{180.0f, 40.0f};
constexpr glm::vec2 kHelpAnimation4CursorDragEnd{260.0f, 40.0f};
constexpr glm::vec2 kCursorAtCorner{200.0f, 80.0f};
constexpr float kHelpAnimation4SwapAt = 1.15f;
// The swap ends at 1.15 + 0.5 = 1.65 s, so the chips stand in their new places for 0.05 s before
// they gather.
constexpr float kGatherAt = 1.7f;
constexpr float kStepTime = 0.5f;

ActionPtr HelpAnimation4Grow(const std::shared_ptr<Core::CNode>& chip) {
    return MakeChipFallAction(chip, kStepTime, {1.0f, 1.0f}, {1.0f, 0.0f});
}
}  // namespace

// The script depends on these values. Cells (0, 1), (1, 1), (2, 2), (2, 3) and (3, 1) hold kind 1
// while the corner (2, 1) holds kind 0; entry 2 * 4 + 1 = 9 is that corner. The swap brings in the
// fifth chip from (3, 1).
const std::vector<int>& CHelpAnimation_4::BoardKinds() {
    static const std::vector<int> kinds{1, 1, 2, 4,   // column 0, rows 0 to 3
                                        2, 1, 1, 3,   // column 1
                                        3, 0, 1, 1,   // column 2
                                        4, 1, 2, 0};  // column 3
    return kinds;
}

CHelpAnimation_4::CHelpAnimation_4(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

CHelpAnimation_4::~CHelpAnimation_4() = default;

void CHelpAnimation_4::InitFromXml(const std::shared_ptr<CHelpAnimation_4>& self, Core::XmlNode* xml) {
    HelpDemo::InitHelpAnimation(self, xml);
}

void CHelpAnimation_4::Update(float dt) { HelpDemo::UpdateHelpAnimation(*this, m_Worker, dt); }

void CHelpAnimation_4::SetUp() {
    HelpDemo::HelpChildFinder find(*this);
    m_Cursor = find.Child("cursor");
    m_Ready = find.IsComplete();
    if (!m_Ready) return;

    m_Board = std::make_shared<CHField>();
    m_Glow = CEmitter::Create(kGlowEffect);
    m_Glow->SetVisible(false);
    m_Board->Build(kColumns, kRows, 0, 1, kColumns, 3, BoardKinds(), m_Glow);
    // Placed only after Build, because the corner chip whose position it uses does not exist
    // before.
    m_Glow->SetPosition(m_Board->GetChip(2, 1)->GetPosition() + glm::vec2(39.0f, 39.0f));
    attach_node(m_Board);
    m_Board->SetPosition(kBoardPlace);

    // The node leaves its old parent before it joins the board; m_Cursor keeps it alive in
    // between. CreateCover comes after that, so the cover is attached behind the cursor in the
    // board's child list and is drawn over it too.
    RemoveChild(m_Cursor);
    m_Board->attach_node(m_Cursor);
    m_Cursor->SetPosition({0.0f, 0.0f});
    CreateCover();
    Play();
}

void CHelpAnimation_4::CreateCover() { m_Cover = HelpDemo::CreateHelpCover(m_Board, {5.05f, 3.8f}, {0.0f, -5.0f}); }

void CHelpAnimation_4::Play() {
    m_Glow->SetVisible(false);
    m_Cursor->SetPosition({0.0f, 0.0f});
    m_Cursor->SetScale({1.0f, 1.0f});
    // Has to come before the loop: Reset hides row 0, which the loop shows again, and the lines
    // below take the positions of the row 1 chips as the places of their cells.
    m_Board->Reset();
    for (int c = 0; c < kColumns; ++c) {
        const auto& chip = m_Board->GetChip(c, 0);
        chip->SetVisible(true);
        chip->SetScale({1.0f, 0.0f});
        if (Core::Geometry* geometry = chip->GetGeometry()) {
            geometry->SetUvRect({0.0f, 1.0f}, {1.0f, 1.0f}, false);
            geometry->SetDirty(true);
        }
        chip->SetPosition(m_Board->GetChip(c, 1)->GetPosition());
    }
    // Overrides what the loop did for column 2. Cell (2, 1) is where the glow will be, so this
    // chip waits on (3, 1) instead, as the second new chip of column 3.
    m_Board->GetChip(2, 0)->SetPosition(m_Board->GetChip(3, 1)->GetPosition());
    m_Cursor->SetPosition(kHelpAnimation4CursorStart);

    m_Worker.AddParallelAction(MakeWaitAction(0.5f))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 0.5f, kHelpAnimation4CursorStart, kCursorOnChip))
        ->AddNext(HelpDemo::MakePressGesture(m_Cursor))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 0.5f, kCursorOnChip, kHelpAnimation4CursorDragEnd))
        ->AddNext(HelpDemo::MakeReleaseGesture(m_Cursor));
    const auto& a = m_Board->GetChip(2, 1);
    const auto& b = m_Board->GetChip(3, 1);
    // Both tracks read both positions here, before either chip has moved, so each ends exactly
    // where the other began.
    m_Worker.AddParallelAction(MakeWaitAction(kHelpAnimation4SwapAt))
        ->AddNext(DoMove(a, kStepTime, DoLineVec(a->GetPosition(), b->GetPosition()), true));
    m_Worker.AddParallelAction(MakeWaitAction(kHelpAnimation4SwapAt))
        ->AddNext(DoMove(b, kStepTime, DoLineVec(b->GetPosition(), a->GetPosition()), true));
    m_Worker.AddParallelAction(MakeWaitAction(kGatherAt))->AddNext(DoExecute([this] { GatherFive(); }));
    m_Worker.AddParallelAction(MakeWaitAction(kCycle))->AddNext(DoExecute([this] { Restart(); }));
}

void CHelpAnimation_4::GatherFive() {
    const glm::vec2 corner{2.0f, 1.0f};
    // Only four chips are sent to the corner, since the swap has already put the fifth, (3, 1),
    // there.
    for (const auto& [c, r] : {std::pair{2, 2}, {2, 3}, {1, 1}, {0, 1}})
        m_Worker.AddParallelAction(m_Board->MoveChipToCell(c, r, corner));
    // This chip stands on cell (3, 1) since the swap, so its way to (2, 2) is a diagonal. It also
    // frees (3, 1) for the new chip (3, 0), which grows there.
    m_Worker.AddParallelAction(m_Board->MoveChipToCell(2, 1, {2.0f, 2.0f}));
    for (int c : {0, 1, 3}) m_Worker.AddParallelAction(HelpAnimation4Grow(m_Board->GetChip(c, 0)));
    m_Worker.AddParallelAction(MakeWaitAction(kStepTime))->AddNext(DoExecute([this] { ShowGlowingPiece(); }));
}

void CHelpAnimation_4::ShowGlowingPiece() {
    m_Glow->SetVisible(true);
    // Second step of the refill, at 1.7 + 0.5 = 2.2 s: chip (2, 1) goes on from (2, 2) to (2, 3),
    // chip (3, 0) follows from (3, 1) to (2, 2), and chip (2, 0) grows on the cell that becomes
    // free. At 2.7 s the holes are filled.
    m_Worker.AddParallelAction(m_Board->MoveChipToCell(2, 1, {2.0f, 3.0f}));
    m_Worker.AddParallelAction(m_Board->MoveChipToCell(3, 0, {2.0f, 2.0f}));
    m_Worker.AddParallelAction(HelpAnimation4Grow(m_Board->GetChip(2, 0)));
    // The cursor's first track ended at 1.9 s, so the position read here is the end of the drag,
    // (260, 40), and no other move competes with this one.
    m_Worker.AddParallelAction(HelpDemo::MakeCursorMove(m_Cursor, kStepTime, m_Cursor->GetPosition(), kCursorAtCorner));
}

void CHelpAnimation_4::Restart() {
    HelpDemo::RestartHelpDemo(m_Worker, m_Cover, [this] { Play(); });
}
