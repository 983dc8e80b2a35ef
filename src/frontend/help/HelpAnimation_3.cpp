/*
 * Fills a meter, then lights its chip with a burst while one cursor replaces another. Play resets
 * the nodes and adds waits; when two of them end, they call FillMeter and LightUp, which add their
 * own scale tracks to the same worker at that moment. The progress of a cycle lives only in the
 * nodes' colour, scale, visibility and opacity, so whatever a stage changes must be put back in
 * Play. SetUp has to find the children and create the burst first, as Play uses them unchecked.
 */
#include "frontend/help/HelpAnimation_3.h"

#include "core/Interpolation.h"
#include "core/Tween.h"
#include "frontend/help/HelpAnimation.h"
#include "media/Emitter.h"

namespace {
constexpr uint32_t kGreyChip = Core::MakeColor(230, 230, 230, 255);
constexpr uint32_t kLitChip = Core::MakeColor(255, 255, 255, 255);
constexpr glm::vec2 kBurstPlace{50.0f, 30.0f};
constexpr float kFillAt = 1.0f;
constexpr float kFillTime = 1.0f;
// Equals kFillAt + kFillTime, so the chip lights up at the moment the bar is full; the three
// values have to change together.
constexpr float kLightAt = 2.0f;
constexpr float kBurstGrowTime = 0.25f;
constexpr float kCursorFadeTime = 0.2f;

// A chip without geometry is skipped silently and simply keeps its look.
void SetChipColour(Core::CNode& chip, uint32_t colour) {
    if (Core::Geometry* geometry = chip.GetGeometry()) {
        geometry->SetColor(colour);
        geometry->SetDirty(true);
    }
}
}  // namespace

CHelpAnimation_3::CHelpAnimation_3(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

CHelpAnimation_3::~CHelpAnimation_3() = default;

void CHelpAnimation_3::InitFromXml(const std::shared_ptr<CHelpAnimation_3>& self, Core::XmlNode* xml) {
    HelpDemo::InitHelpAnimation(self, xml);
}

void CHelpAnimation_3::Update(float dt) { HelpDemo::UpdateHelpAnimation(*this, m_Worker, dt); }

void CHelpAnimation_3::SetUp() {
    HelpDemo::HelpChildFinder find(*this);
    m_Cursor = find.Child("cursor");
    m_Cursor2 = find.Child("cursor2");
    // Parents are looked up before their children. If "progress1" is missing, one message is
    // printed, yet five pointers stay empty: the meter, its holder, the filler, the chip and the
    // anchor.
    m_Meter = find.Child("progress1");
    m_ChipHolder = find.Child(m_Meter, "progress2");
    m_Filler = find.Child(m_Meter, "hfiller");
    m_Chip = find.Child(m_ChipHolder, "hchip");
    m_ParticleAnchor = find.Child(m_ChipHolder, "forParticle");
    m_Ready = find.IsComplete();
    if (!m_Ready) return;
    // Created and attached once, here and not in Play, so that repeated cycles reuse one burst
    // instead of adding another each time.
    m_Burst = CEmitter::Create(kBurstEffect);
    m_ParticleAnchor->attach_node(m_Burst);
    m_Burst->SetPosition(kBurstPlace);
    CreateCover();
    Play();
}

void CHelpAnimation_3::CreateCover() {
    m_Cover = HelpDemo::CreateHelpCover(shared_from_this(), {8.0f, 7.0f}, {-5.0f, 0.0f});
}

void CHelpAnimation_3::Play() {
    SetChipColour(*m_Chip, kGreyChip);
    m_Burst->SetVisible(false);
    m_Burst->SetScale({0.0f, 0.0f});
    m_Cursor->SetOpacity(1.0f);
    m_Cursor2->SetOpacity(0.0f);
    // Only the width is zero; the height stays 1, so the bar grows in one direction.
    m_Filler->SetScale({0.0f, 1.0f});

    m_Worker.AddParallelAction(MakeWaitAction(kFillAt))->AddNext(DoExecute([this] { FillMeter(); }));
    m_Worker.AddParallelAction(MakeWaitAction(kLightAt))->AddNext(DoExecute([this] { LightUp(); }));
    // Both fades share start and length and run in opposite directions, so the two opacities add
    // up to 1 throughout the change.
    m_Worker.AddParallelAction(MakeWaitAction(kLightAt))
        ->AddNext(DoOpacity(m_Cursor, kCursorFadeTime, DoLine(1.0f, 0.0f), false));
    m_Worker.AddParallelAction(MakeWaitAction(kLightAt))
        ->AddNext(DoOpacity(m_Cursor2, kCursorFadeTime, DoLine(0.0f, 1.0f), false));
    m_Worker.AddParallelAction(MakeWaitAction(kCycle))->AddNext(DoExecute([this] { Restart(); }));
}

void CHelpAnimation_3::FillMeter() {
    m_Worker.AddParallelAction(DoScale(m_Filler, kFillTime, DoLineVec({0.0f, 1.0f}, {1.0f, 1.0f}), false));
}

void CHelpAnimation_3::LightUp() {
    SetChipColour(*m_Chip, kLitChip);
    // Shrunk before it is shown, so the burst cannot appear at a larger size before the growth
    // track takes its first step.
    m_Burst->SetScale({0.0f, 0.0f});
    m_Burst->SetVisible(true);
    m_Worker.AddParallelAction(DoScale(m_Burst, kBurstGrowTime, DoLineVec({0.0f, 0.0f}, {1.0f, 1.0f}), false));
}

void CHelpAnimation_3::Restart() {
    HelpDemo::RestartHelpDemo(m_Worker, m_Cover, [this] { Play(); });
}
