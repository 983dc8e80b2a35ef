/*
 * Builds a help scene of slots, leds and chips once and loops it through actions on m_Worker.
 * SetUp creates the nodes and starts Play, which puts them back to their first state and queues
 * one chain of waits and calls; its last call, Restart, leads back to Play. The calls in between
 * add short fades and moves that run beside the chain, so each has to end within the chain's next
 * wait. m_Slots and m_StartPositions are filled together and share one index.
 */
#include "frontend/help/HelpAnimation_5.h"

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "core/Atlas.h"
#include "core/Interpolation.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "frontend/help/HelpAnimation.h"

namespace {
constexpr const char* kSlotTemplate = "SequenceSlot";
constexpr const char* kLedTemplate = "SequenceSlotLed";
constexpr glm::vec2 kChipPlace{5.0f, 2.0f};
constexpr float kChipScale = 0.7f;
constexpr float kGlowTime = 0.3f;
constexpr float kFlyTime = 0.5f;
// Half of kFlyTime, so neighbouring slots overlap in flight. A whole pass of five takes 4 x 0.25 +
// 0.5 = 1.5 s, which has to fit in the 2 s waits in Play.
constexpr float kFlyStep = 0.25f;

// Gives 0 for empty or inverted bounds instead of a negative width; the nodes spaced by it would
// then all stand at x = 0.
float BoundsWidth(Core::CNode& node) {
    const Core::BoundsRect bounds = node.GetBounds();
    return bounds.maxX > bounds.minX ? bounds.maxX - bounds.minX : 0.0f;
}

void SetChildOpacity(Core::CNode& parent, const char* name, float opacity) {
    if (auto child = parent.GetChild(name)) child->SetOpacity(opacity);
}

void SetChildVisible(Core::CNode& parent, const char* name, bool visible) {
    if (auto child = parent.GetChild(name)) child->SetVisible(visible);
}
}  // namespace

CHelpAnimation_5::CHelpAnimation_5(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

CHelpAnimation_5::~CHelpAnimation_5() = default;

void CHelpAnimation_5::InitFromXml(const std::shared_ptr<CHelpAnimation_5>& self, Core::XmlNode* xml) {
    HelpDemo::InitHelpAnimation(self, xml);
}

void CHelpAnimation_5::Update(float dt) { HelpDemo::UpdateHelpAnimation(*this, m_Worker, dt); }

void CHelpAnimation_5::AddChip(const std::shared_ptr<Core::CNode>& slot, const std::string& name, float opacity) {
    const int kind = Core::Rand() % 5 + 1;
    auto chip = Core::CreateNode();
    Atlas* atlas = get_atlas(kChipsSheetPath);
    const TexturePart* part = Core::NeedPart(atlas, kChipsSheetPath, Parts::kChip(kind, 1));
    // Without the part the chip stays a node with no quad, but it is still named and attached like
    // the others.
    if (part) {
        Core::BuildQuadFromTexturePart(chip->GetGeometry(), *part);
        chip->GetGeometry()->Transform(chip->GetWorldMatrix(), 1.0f);
    }
    chip->SetScale({kChipScale, kChipScale});
    chip->SetName(name);
    chip->SetOpacity(opacity);
    slot->attach_node(chip);
    chip->SetPosition(kChipPlace);
}

void CHelpAnimation_5::SetUp() {
    HelpDemo::HelpChildFinder find(*this);
    for (int i = 0; i < kSlotCount; ++i) {
        auto slot = CreateXmlAnim(kSlotTemplate);
        if (!slot) {
            find.Missing("template", kSlotTemplate);
            break;
        }
        // Measured before the chips go in, so they cannot widen the spacing. With a width of 80,
        // slot 2 stands at 2 x 0.95 x 80 = 152.
        const float w = BoundsWidth(*slot);
        slot->SetName(ToString(i, -1));
        slot->SetPosition({static_cast<float>(i) * kSlotSpacing * w, 0.0f});
        attach_node(slot);
        AddChip(slot, "A", 1.0f);
        AddChip(slot, "B", 0.0f);
        m_StartPositions.push_back(slot->GetPosition());
        m_Slots.push_back(slot);
    }
    for (int i = 0; i < kSlotCount && find.IsComplete(); ++i) {
        auto led = CreateXmlAnim(kLedTemplate);
        if (!led) {
            find.Missing("template", kLedTemplate);
            break;
        }
        const float w = BoundsWidth(*led);
        led->SetName("Led-" + ToString(i, -1));
        led->SetPosition({static_cast<float>(i) * kLedSpacing * w, kLedTop});
        attach_node(led);
        m_Leds.push_back(led);
    }
    m_Ready = find.IsComplete();
    // Play takes m_Leds[0] and LightSlot takes slots 0 to 4 without checking, so neither may run
    // on partial lists.
    if (!m_Ready) return;
    CreateCover();
    Play();
}

void CHelpAnimation_5::CreateCover() {
    // shared_from_this needs a shared_ptr that already owns the control, so this cannot move into
    // the constructor.
    m_Cover = HelpDemo::CreateHelpCover(shared_from_this(), {6.0f, 2.0f}, {-20.0f, -10.0f});
}

void CHelpAnimation_5::Play() {
    for (const auto& led : m_Leds) SetChildVisible(*led, "On", false);
    SetChildVisible(*m_Leds[0], "On", true);
    for (size_t i = 0; i < m_Slots.size(); ++i) {
        SetChildOpacity(*m_Slots[i], "A", 1.0f);
        SetChildOpacity(*m_Slots[i], "B", 0.0f);
        SetChildOpacity(*m_Slots[i], "BackGlow", 0.0f);
        m_Slots[i]->SetPosition(m_StartPositions[i]);
    }

    auto call = [](std::function<void()> f) { return DoExecute(std::move(f)); };
    // Times from Play: slots light at 0.5, 1.5, 2.5, 3.5 and 4.5 s, the refill comes at 6.5 and
    // the restart at 8.5. The sum equals kCycle, which is not read here, so a changed wait needs a
    // changed constant.
    m_Worker.AddParallelAction(MakeWaitAction(0.5f))
        ->AddNext(call([this] { LightSlot(0); }))
        ->AddNext(MakeWaitAction(1.0f))
        ->AddNext(call([this] { LightSlot(1); }))
        ->AddNext(MakeWaitAction(1.0f))
        ->AddNext(call([this] { LightSlot(2); }))
        ->AddNext(MakeWaitAction(1.0f))
        ->AddNext(call([this] { LightSlot(3); }))
        ->AddNext(MakeWaitAction(1.0f))
        ->AddNext(call([this] {
            LightSlot(4);
            CompleteSequence();
        }))
        ->AddNext(MakeWaitAction(2.0f))
        ->AddNext(call([this] { RefillSlots(); }))
        ->AddNext(MakeWaitAction(2.0f))
        ->AddNext(call([this] { Restart(); }));
}

void CHelpAnimation_5::LightSlot(int index) {
    if (auto glow = m_Slots[static_cast<size_t>(index)]->GetChild("BackGlow"))
        m_Worker.AddParallelAction(DoOpacity(glow, kGlowTime, DoLine(0.0f, 1.0f), false));
}

void CHelpAnimation_5::CompleteSequence() {
    if (m_Leds.size() > 1) SetChildVisible(*m_Leds[1], "On", true);
    for (int i = 0; i < static_cast<int>(m_Slots.size()); ++i) {
        const auto slot = m_Slots[static_cast<size_t>(i)];
        // The last slot waits 0 s and slot 0 waits 4 x 0.25 = 1 s. The call captures slot and i by
        // value because the loop's own are gone when it runs.
        m_Worker.AddParallelAction(MakeWaitAction(static_cast<float>(kSlotCount - 1 - i) * kFlyStep))
            ->AddNext(DoExecute([this, slot, i] { HideSlot(slot, i); }));
    }
}

void CHelpAnimation_5::HideSlot(const std::shared_ptr<Core::CNode>& slot, int index) {
    const glm::vec2 start = m_StartPositions[static_cast<size_t>(index)];
    m_Worker.AddParallelAction(DoOpacity(slot, kFlyTime, DoLine(1.0f, 0.0f), false));
    m_Worker.AddParallelAction(DoMove(slot, kFlyTime, DoLineVec(start, start - glm::vec2(0.0f, kFlyHeight)), true));
}

// Comes at 6.5 s, when the last fly-off has been over since 4.5 + 1.5 = 6 s, so the chips are
// exchanged on slots already faded out.
void CHelpAnimation_5::RefillSlots() {
    for (const auto& slot : m_Slots) {
        SetChildOpacity(*slot, "BackGlow", 0.0f);
        SetChildOpacity(*slot, "A", 0.0f);
        SetChildOpacity(*slot, "B", 1.0f);
    }
    for (int i = 0; i < static_cast<int>(m_Slots.size()); ++i) {
        const auto slot = m_Slots[static_cast<size_t>(i)];
        m_Worker.AddParallelAction(MakeWaitAction(static_cast<float>(i) * kFlyStep))
            ->AddNext(DoExecute([this, slot, i] { ShowSlot(slot, i); }));
    }
}

// Ends at opacity 1 on the start position, the state in which the next Play expects the slot.
void CHelpAnimation_5::ShowSlot(const std::shared_ptr<Core::CNode>& slot, int index) {
    const glm::vec2 start = m_StartPositions[static_cast<size_t>(index)];
    m_Worker.AddParallelAction(DoOpacity(slot, kFlyTime, DoLine(0.0f, 1.0f), false));
    m_Worker.AddParallelAction(DoMove(slot, kFlyTime, DoLineVec(start - glm::vec2(0.0f, kFlyHeight), start), true));
}

void CHelpAnimation_5::Restart() {
    HelpDemo::RestartHelpDemo(m_Worker, m_Cover, [this] { Play(); });
}
