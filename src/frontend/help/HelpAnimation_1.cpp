/*
 * Plays a swap of two pieces as a set of parallel tracks, each starting with a wait counted from
 * the moment Play runs. SetUp finds the sprites and starts the first cycle only if none is
 * missing; Update then advances the worker, and the last track goes through Restart back to Play.
 * Play puts back every position, scale, opacity and texture window that the tracks change, because
 * the sprites otherwise keep the state in which the previous cycle left them.
 */
#include "frontend/help/HelpAnimation_1.h"

#include "core/Interpolation.h"
#include "core/Tween.h"
#include "frontend/help/HelpAnimation.h"

namespace {
constexpr glm::vec2 kCursorStart{160.0f, 60.0f};
constexpr glm::vec2 kCursorOnPiece{100.0f, 100.0f};
constexpr glm::vec2 kCursorDragEnd{100.0f, 30.0f};
constexpr glm::vec2 kUpper{78.0f, 0.0f};
constexpr glm::vec2 kLower{78.0f, 78.0f};
// Equals the cursor's lead-in: 0.5 s wait + 0.5 s move + 0.15 s press = 1.15 s. The pieces start
// moving as the drag starts, so a change to one of those times has to be made here too.
constexpr float kSwapAt = 1.15f;
// The swap ends at 1.15 + 1.0 = 2.15 s, so the row rests for 0.15 s before it fades, and the fade
// is over at 2.8 s.
constexpr float kVanishAt = 2.3f;
constexpr float kVanishTime = 0.5f;
}  // namespace

CHelpAnimation_1::CHelpAnimation_1(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

CHelpAnimation_1::~CHelpAnimation_1() = default;

void CHelpAnimation_1::InitFromXml(const std::shared_ptr<CHelpAnimation_1>& self, Core::XmlNode* xml) {
    HelpDemo::InitHelpAnimation(self, xml);
}

void CHelpAnimation_1::Update(float dt) { HelpDemo::UpdateHelpAnimation(*this, m_Worker, dt); }

void CHelpAnimation_1::SetUp() {
    HelpDemo::HelpChildFinder find(*this);
    m_Pipe0_1 = find.Child("pipe0_1");
    m_Pipe1_1 = find.Child("pipe1_1");
    m_Pipe0_0 = find.Child("pipe0_0");
    m_Pipe0_2 = find.Child("pipe0_2");
    m_New[0] = find.Child("pipeNewA");
    m_New[1] = find.Child("pipeNewB");
    m_New[2] = find.Child("pipeNewC");
    m_Cursor = find.Child("cursor");
    m_Ready = find.IsComplete();
    // Play and CreateCover use the found nodes without null checks, so neither may run after a
    // miss.
    if (!m_Ready) return;
    CreateCover();
    Play();
}

void CHelpAnimation_1::CreateCover() {
    m_Cover = HelpDemo::CreateHelpCover(shared_from_this(), {3.656f, 2.438f}, {0.0f, 0.0f});
}

void CHelpAnimation_1::Play() {
    for (const auto& piece : m_New) {
        // Zero height, and a texture window that is also flat, from v = 1 to v = 1. Without this,
        // the new pieces of the next cycle would stand there at full size until their growth
        // starts at 2.3 s.
        piece->SetScale({1.0f, 0.0f});
        if (Core::Geometry* geometry = piece->GetGeometry()) {
            geometry->SetUvRect({0.0f, 1.0f}, {1.0f, 1.0f}, false);
            geometry->SetDirty(true);
        }
    }
    m_Pipe0_1->SetPosition(kUpper);
    m_Pipe1_1->SetPosition(kLower);
    for (const auto& piece : {m_Pipe1_1, m_Pipe0_0, m_Pipe0_2}) piece->SetOpacity(1.0f);
    m_Cursor->SetPosition(kCursorStart);
    m_Cursor->SetScale({1.0f, 1.0f});

    m_Worker.AddParallelAction(MakeWaitAction(0.5f))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 0.5f, kCursorStart, kCursorOnPiece))
        ->AddNext(HelpDemo::MakePressGesture(m_Cursor))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 1.0f, kCursorOnPiece, kCursorDragEnd))
        ->AddNext(HelpDemo::MakeReleaseGesture(m_Cursor))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 0.5f, kCursorDragEnd, kCursorStart));
    // The two positions are read now, while the track is being built, and not when the wait ends.
    // They are kUpper and kLower only because Play has just reset both pieces.
    m_Worker.AddParallelAction(MakeWaitAction(kSwapAt))
        ->AddNext(DoMove(m_Pipe0_1, 1.0f, DoLineVec(m_Pipe0_1->GetPosition(), m_Pipe1_1->GetPosition()), true));
    m_Worker.AddParallelAction(MakeWaitAction(kSwapAt))
        ->AddNext(DoMove(m_Pipe1_1, 1.0f, DoLineVec(kLower, kUpper), true));
    for (const auto& piece : {m_Pipe1_1, m_Pipe0_0, m_Pipe0_2})
        m_Worker.AddParallelAction(MakeWaitAction(kVanishAt))
            ->AddNext(DoOpacity(piece, kVanishTime, DoLine(1.0f, 0.0f), false));
    // Shares its start and length with the fade above, so the new pieces grow in while the old row
    // disappears.
    for (const auto& piece : m_New)
        m_Worker.AddParallelAction(MakeWaitAction(kVanishAt))
            ->AddNext(MakeChipFallAction(piece, kVanishTime, {1.0f, 1.0f}, {1.0f, 0.0f}));
    m_Worker.AddParallelAction(MakeWaitAction(kCycle))->AddNext(DoExecute([this] { Restart(); }));
}

void CHelpAnimation_1::Restart() {
    HelpDemo::RestartHelpDemo(m_Worker, m_Cover, [this] { Play(); });
}
