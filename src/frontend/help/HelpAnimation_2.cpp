/*
 * Swaps two pieces, fades three and slides the whole picture sideways, on parallel tracks timed
 * from the start of Play. The layout's piece positions are stored by SetUp, and the piece moves
 * are built from those stored values rather than from where a piece currently is, so the end of
 * the swap has to be written out again as the start of the pan. Update advances the worker, and
 * the last track leads through Restart back to Play.
 */
#include "frontend/help/HelpAnimation_2.h"

#include "core/Interpolation.h"
#include "core/Tween.h"
#include "frontend/help/HelpAnimation.h"

namespace {
constexpr glm::vec2 kHelpAnimation2CursorStart{160.0f, 60.0f};
// Offset from a piece's position to the point where the cursor holds it. Cursor and "pipeD" both
// travel from D0 to B0 in 0.5 s, so the offset stays the same during the drag.
constexpr glm::vec2 kGrip{30.0f, 30.0f};
constexpr float kHelpAnimation2SwapAt = 1.15f;
constexpr float kSwapTime = 0.5f;
// The swap ends at 1.15 + 0.5 = 1.65 s, exactly when the pan begins. With an earlier start, two
// moves would set the position of "pipeB" and "pipeD" at the same time.
constexpr float kPanAt = 1.65f;
constexpr float kPanTime = 2.0f;
// Only 0.05 s after the pan starts, so the three pieces fade while already sliding; they are gone
// at 2.2 s, and the pan goes on until 3.65 s.
constexpr float kHelpAnimation2VanishAt = 1.7f;
constexpr float kHelpAnimation2VanishTime = 0.5f;
}  // namespace

CHelpAnimation_2::CHelpAnimation_2(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

CHelpAnimation_2::~CHelpAnimation_2() = default;

void CHelpAnimation_2::InitFromXml(const std::shared_ptr<CHelpAnimation_2>& self, Core::XmlNode* xml) {
    HelpDemo::InitHelpAnimation(self, xml);
}

void CHelpAnimation_2::Update(float dt) { HelpDemo::UpdateHelpAnimation(*this, m_Worker, dt); }

void CHelpAnimation_2::SetUp() {
    HelpDemo::HelpChildFinder find(*this);
    m_PipeA = find.Child("pipeA");
    m_PipeB = find.Child("pipeB");
    m_PipeC = find.Child("pipeC");
    m_PipeD = find.Child("pipeD");
    m_Cursor = find.Child("cursor");
    m_Back = find.Child("back");
    m_Ready = find.IsComplete();
    if (!m_Ready) return;
    if (Core::Geometry* geometry = m_Back->GetGeometry()) geometry->Crop(kBackCrop, 1.0f);
    // Has to precede Play, which writes these values back to the pieces; unset, they would put all
    // four at (0, 0).
    m_A0 = m_PipeA->GetPosition();
    m_B0 = m_PipeB->GetPosition();
    m_C0 = m_PipeC->GetPosition();
    m_D0 = m_PipeD->GetPosition();
    CreateCover();
    Play();
}

void CHelpAnimation_2::CreateCover() {
    m_Cover = HelpDemo::CreateHelpCover(shared_from_this(), {7.45f, 3.657f}, {0.0f, 0.0f});
}

void CHelpAnimation_2::Play() {
    // The previous pan left the window shifted by 0.24. Without the reset the strip would stay
    // shifted until the next pan starts at 1.65 s.
    if (Core::Geometry* geometry = m_Back->GetGeometry()) {
        geometry->SetUvRect({0.0f, 0.0f}, {1.0f, 1.0f}, false);
        geometry->SetDirty(true);
    }
    m_PipeA->SetPosition(m_A0);
    m_PipeB->SetPosition(m_B0);
    m_PipeC->SetPosition(m_C0);
    m_PipeD->SetPosition(m_D0);
    for (const auto& piece : {m_PipeA, m_PipeC, m_PipeD}) piece->SetOpacity(1.0f);
    m_Cursor->SetPosition(kHelpAnimation2CursorStart);
    m_Cursor->SetScale({1.0f, 1.0f});

    // This track ends at 1.9 s and has no way back: the cursor stays where B0 was while the board
    // slides on beneath it, until the next Play.
    m_Worker.AddParallelAction(MakeWaitAction(0.5f))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 0.5f, kHelpAnimation2CursorStart, m_D0 + kGrip))
        ->AddNext(HelpDemo::MakePressGesture(m_Cursor))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 0.5f, m_D0 + kGrip, m_B0 + kGrip))
        ->AddNext(HelpDemo::MakeReleaseGesture(m_Cursor));
    m_Worker.AddParallelAction(MakeWaitAction(kHelpAnimation2SwapAt))
        ->AddNext(DoMove(m_PipeD, kSwapTime, DoLineVec(m_D0, m_B0), true));
    m_Worker.AddParallelAction(MakeWaitAction(kHelpAnimation2SwapAt))
        ->AddNext(DoMove(m_PipeB, kSwapTime, DoLineVec(m_B0, m_D0), true));
    for (const auto& piece : {m_PipeA, m_PipeC, m_PipeD})
        m_Worker.AddParallelAction(MakeWaitAction(kHelpAnimation2VanishAt))
            ->AddNext(DoOpacity(piece, kHelpAnimation2VanishTime, DoLine(1.0f, 0.0f), false));
    // The window moves from 0 to 1 - 0.76 = 0.24 with the same start, length and smoothing as the
    // pieces. Strip and pieces cover the same distance only if the uncropped strip is 150 / 0.24 =
    // 625 units wide, so kPan and kBackCrop depend on each other.
    m_Worker.AddParallelAction(MakeWaitAction(kPanAt))
        ->AddNext(MakeMoveRectAction(m_Back, kPanTime, {0.0f, 0.0f}, {1.0f - kBackCrop, 0.0f}, {1.0f, 1.0f}, true));
    const glm::vec2 pan{kPan, 0.0f};
    // After the swap "pipeB" stands on D0 and "pipeD" on B0.
    const std::pair<std::shared_ptr<Core::CNode>, glm::vec2> pans[] = {
        {m_PipeA, m_A0}, {m_PipeB, m_D0}, {m_PipeC, m_C0}, {m_PipeD, m_B0}};
    for (const auto& [piece, from] : pans)
        m_Worker.AddParallelAction(MakeWaitAction(kPanAt))
            ->AddNext(DoMove(piece, kPanTime, DoLineVec(from, from - pan), true));
    m_Worker.AddParallelAction(MakeWaitAction(kCycle))->AddNext(DoExecute([this] { Restart(); }));
}

void CHelpAnimation_2::Restart() {
    HelpDemo::RestartHelpDemo(m_Worker, m_Cover, [this] { Play(); });
}
