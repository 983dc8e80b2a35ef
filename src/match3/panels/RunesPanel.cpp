/*
 * Moves collected runes into a row of slots built at set-up. The flights are actions of the panel
 * itself, so they advance only while Update steps them. CollectRune reserves a slot by raising the
 * count, keeps the rune in the flying list and ends the flight in OnRuneArrived, which makes the
 * rune a child of its slot. ClearRunes undoes both stages: runes in flight leave the effects node,
 * settled ones go with the slots' children. InitFromXml has to run first, since without slots a
 * rune has no place to go.
 */
#include "match3/panels/RunesPanel.h"

#include <algorithm>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/panels/PanelArt.h"
#include "media/Emitter.h"

namespace {

constexpr float kSlotSpacing = 100.0f;
constexpr float kPopTime = 0.2f;
constexpr float kFlightTime = 1.0f;
constexpr float kSlotShare = 0.7f;
constexpr const char* kRunesPanelSlotFrame = Parts::Match3Ui::kRuneSlots;
constexpr const char* kBlockerFrame = Parts::Match3Ui::kRuneSlotBlocker;

}  // namespace

CRunesPanel::CRunesPanel(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CRunesPanel::~CRunesPanel() = default;

void CRunesPanel::InitFromXml(const std::shared_ptr<CRunesPanel>& self, Core::XmlNode* xml) {
    Core::LoadControlObjects(self, xml);
    auto slotsNode = GetControl("SlotsNode");
    for (int i = 0; i < kSlotCount; ++i) {
        auto slot = std::make_shared<Core::CNode>(FormatString<int>("Slot_{0}", i));
        SetAtlasFrame(*slot, kMatch3UiAtlasPath, kRunesPanelSlotFrame, Core::HTT::Texture);
        slot->SetPosition(glm::vec2(kSlotSpacing * static_cast<float>(i), 0.0f));
        // Without "SlotsNode" the slots are still made and counted, but stay unattached.
        if (slotsNode) slotsNode->attach_node(slot);
        m_Slots.push_back(slot);
    }
    ClearRunes();
}

void CRunesPanel::Update(float dt) {
    Core::CControl::Update(dt);
    UpdateActions(dt);
}

std::shared_ptr<Core::CNode> CRunesPanel::GetNextSlot() const {
    // Tested against the slots really built, so a panel not yet set up gives none. With five slots
    // a count of 4 gives the last one, a count of 5 none.
    if (m_CollectedCount < 0 || m_CollectedCount >= static_cast<int>(m_Slots.size())) return nullptr;
    return m_Slots[static_cast<std::size_t>(m_CollectedCount)];
}

void CRunesPanel::SetBlockers(int count) {
    count = std::clamp(count, 0, kSlotCount);
    const int slots = static_cast<int>(m_Slots.size());
    // Works on the end of the row: with 5 slots and a count of 2 the loop covers slots 3 and 4.
    // Earlier blockers are not looked for, so the slots must be emptied before a second call.
    for (int i = std::max(0, slots - count); i < slots; ++i) {
        const auto& slot = m_Slots[static_cast<std::size_t>(i)];
        auto blocker = std::make_shared<Core::CNode>("Blocker");
        SetAtlasFrame(*blocker, kMatch3UiAtlasPath, kBlockerFrame);
        const glm::vec2 size = AtlasFrameSize(kMatch3UiAtlasPath, kBlockerFrame);
        blocker->SetPivot(glm::vec2(0.95f * size.x / 2.0f, size.y / 2.0f));
        blocker->SetPosition(slot->GetPivot());
        slot->attach_node(blocker);
    }
}

void CRunesPanel::ClearRunes() {
    // Goes first, so that no pending arrival can put a rune into a slot emptied below.
    ClearActions();
    if (auto top = GetTopEffectsNode())
        for (const auto& rune : m_FlyingRunes) top->RemoveChildIfPresent(rune);
    m_FlyingRunes.clear();
    for (const auto& slot : m_Slots) slot->RemoveAllChildren();
    // Has to follow the emptying, which would take the new blockers away too. Three rune stones
    // give 5 - 3 = 2 blocked slots; more than five give a negative number, which is clamped to 0.
    SetBlockers(kSlotCount - Match::GetGameField().runeStonesInLevel);
    m_CollectedCount = 0;
}

void CRunesPanel::CollectRune(const std::shared_ptr<Core::CNode>& rune) {
    if (!rune) return;
    auto slot = GetNextSlot();
    if (!slot) {
        // Five runes are all a row can hold; a further one has nowhere to go.
        if (auto top = GetTopEffectsNode()) top->RemoveChildIfPresent(rune);
        return;
    }
    m_FlyingRunes.push_back(rune);
    const Core::BoundsRect bounds = slot->GetBounds();
    // Twice the pivot stands for the rune's full size, which holds for a centred pivot. A slot of
    // 100 by 100 leaves a box of 70 by 70 to fit into.
    const float fit = GetFitScale(rune->GetPivot() * 2.0f, glm::vec2(bounds.Width(), bounds.Height()) * kSlotShare);
    auto path = MakeFlyPathStrategy(rune->GetPosition(), GetPosition() + slot->GetPosition(), "RuneCollect");
    auto chain = DoScale(rune, kPopTime, DoLineVec(rune->GetScale(), glm::vec2(1.0f)), true);
    AddParallelAction(chain);
    chain->AddNext(DoMove(rune, kFlightTime, path, true))
        ->AddNext(DoScale(rune, kPopTime, DoLineVec(glm::vec2(1.0f), glm::vec2(fit)), true))
        ->AddNext(DoExecute([this, rune, slot] { OnRuneArrived(rune, slot); }));
    // Raised at launch, not on arrival: a second rune collected during the first one's flight gets
    // slot 1 instead of sharing slot 0.
    ++m_CollectedCount;
}

void CRunesPanel::OnRuneArrived(const std::shared_ptr<Core::CNode>& rune, const std::shared_ptr<Core::CNode>& slot) {
    if (!slot) return;
    rune->SetPosition(slot->GetPivot());
    slot->attach_node(rune);
    // The reference belongs to the flight's closure, not to the list, so it outlives the erased
    // entry.
    m_FlyingRunes.remove(rune);
    if (auto splash = CEmitter::Create("bonuspanelsplash")) {
        splash->SetPosition(slot->GetPivot());
        splash->SetLooped(false);
        slot->attach_node(splash);
    }
    if (auto tutorials = Core::GetLayer(kTutorialsLayerName))
        tutorials->PostMessage(Message("CollectChronicalRune", ""));
}

bool CRunesPanel::HitsSlot(const glm::ivec2& position) const {
    return std::any_of(m_Slots.begin(), m_Slots.end(),
                       [&](const auto& slot) { return slot->HitTest(position.x, position.y); });
}

bool CRunesPanel::MouseDown(const glm::ivec2& position, int button) {
    // Slots take their presses whatever the enabled flag says.
    if (HitsSlot(position)) return true;
    return Core::CControl::MouseDown(position, button);
}

bool CRunesPanel::MouseMove(const glm::ivec2& position) {
    // The base class hears of the move even while the panel is disabled; its answer is dropped.
    Core::CControl::MouseMove(position);
    if (!GetEnable()) return false;
    return HitsSlot(position);
}
