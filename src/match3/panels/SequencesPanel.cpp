/*
 * Runs a gem-order task as a small state machine driven by two numbers, the steps done in the
 * current row and the rows completed. CreateSequences deals a row, OnChipsMatched advances or
 * breaks it, and Complete queues the slide-out, the reward and the next deal as timed actions.
 * Between completion and the next deal the step count stays at the row's length, which keeps
 * further matches out. The delays depend on Update stepping the actions, and a deal for a new
 * level drops those still waiting, payments included.
 */
#include "match3/panels/SequencesPanel.h"

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/PanelArt.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/Text.h"

namespace {

constexpr float kSequencesPanelSlotSpacing = 0.95f;
constexpr float kSlotLift = 100.0f;
constexpr float kSequencesPanelSlideTime = 0.2f;
constexpr float kSlideInStep = 0.1f;
constexpr float kSlideOutFirst = 0.3f;
constexpr float kLedSpacing = 1.27f;
constexpr float kIconScale = 0.8f;
constexpr float kSequencesPanelGlowTime = 0.3f;
constexpr float kRewardAt = 0.8f;
constexpr float kNewRowAfterReward = 2.1f;
constexpr float kGainAfter = 1.0f;
constexpr float kRibbonAfter = 0.8f;
constexpr float kLabelFade = 0.2f;
constexpr float kLabelRise = 1.2f;

// Bounds without any width, as of a node with nothing to measure, count as 0 instead of giving a
// negative width; the pictures of a row then share one x.
float SequencesPanelBoundsWidth(Core::CNode& node) {
    const Core::BoundsRect bounds = node.GetBounds();
    return bounds.maxX > bounds.minX ? bounds.Width() : 0.0f;
}

}  // namespace

CSequencesPanel::CSequencesPanel(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CSequencesPanel::~CSequencesPanel() = default;

int CSequencesPanel::RowsPerLevel() { return g_Setting().IsUpgradeBought(kUpgradeExtraRow) ? 6 : 5; }

void CSequencesPanel::InitFromXml(const std::shared_ptr<CSequencesPanel>& self, Core::XmlNode* xml) {
    Core::LoadControlObjects(self, xml);
    auto slots = GetControl("Slots");
    for (int i = 0; i < kSlotCount; ++i) {
        auto slot = CreateXmlAnim("SequenceSlot");
        if (!slot) continue;  // without the template the row has no slots and never steps
        const float w = SequencesPanelBoundsWidth(*slot);
        slot->SetName(ToString(i, -1));
        // A template 100 wide puts the slots at x = 0, 95, 190, 285 and 380.
        slot->SetPosition(glm::vec2(static_cast<float>(i) * kSequencesPanelSlotSpacing * w, -kSlotLift));
        if (slots) slots->attach_node(slot);
        m_Slots.push_back(slot);
    }
}

void CSequencesPanel::Update(float dt) {
    Core::CControl::Update(dt);
    UpdateActions(dt);
}

void CSequencesPanel::CreateSequences(bool resetCompleted) {
    // A new level: whatever the last one left pending (a reward, a new row) is dropped.
    if (resetCompleted) ClearActions();
    const bool sixRows = g_Setting().IsUpgradeBought(kUpgradeExtraRow);
    const int rows = sixRows ? 6 : 5;
    if (auto leds = GetControl("Leds")) {
        leds->RemoveAllChildren();
        for (int i = 0; i < rows; ++i) {
            auto led = CreateXmlAnim("SequenceSlotLed");
            if (!led) break;
            const float w = SequencesPanelBoundsWidth(*led);
            // For a LED 20 wide, five LEDs stand 25.4 apart and six stand 20 apart, so the longer
            // row takes about the same room.
            const float spacing = sixRows ? w : kLedSpacing * w;
            led->SetName(FormatString<int>("Sequence Led-{0}", i));
            led->SetPosition(glm::vec2(static_cast<float>(i) * spacing, 0.0f));
            leds->attach_node(led);
        }
    }
    m_Sequence.clear();
    const UserSetting& user = g_Setting().User();
    float delay = 0.0f;
    for (const auto& slot : m_Slots) {
        // Gem kinds run from 1 to 5, and a kind may come up more than once in a row.
        const int gem = Core::Rand() % 5 + 1;
        m_Sequence.push_back(gem);
        if (auto icon = slot->GetChild("Icon")) {
            // A profile without a look for the gem shows its first look.
            const int style = user.ListEntry(IdList::UpgradeValues, gem - 1, 1);
            SetAtlasFrame(*icon, kChipsSheetPath, Parts::kChip(gem, style));
            icon->SetScale(glm::vec2(kIconScale));
        }
        if (auto back = slot->GetChild("Back"))
            if (back->GetGeometry()) back->GetGeometry()->SetBlendMode(1);
        // A completed row leaves its glows lit, so they are put out before the slots are used
        // again.
        if (auto glow = slot->GetChild("BackGlow")) glow->SetOpacity(0.0f);
        // The slide starts from wherever the slot is now, so a slot caught halfway by a new level
        // moves on without a jump.
        const glm::vec2 from = slot->GetPosition();
        AddParallelAction(DoWait(delay))
            ->AddNext(DoMove(slot, kSequencesPanelSlideTime, DoLineVec(from, glm::vec2(from.x, 0.0f)), true));
        delay += kSlideInStep;
    }
    // Both numbers are settled before UpdateLeds, which also sets the "On" pictures of the LEDs
    // just made.
    if (resetCompleted) m_CompletedCount = 0;
    m_Progress = 0;
    UpdateLeds();
}

void CSequencesPanel::OnChipsMatched(Match::CMatchBoard& board, int firstType, int secondType) {
    if (m_CompletedCount >= RowsPerLevel()) return;
    // Holds from the fifth step until the next deal, and also before the first deal, when the row
    // is empty and 0 >= 0.
    if (m_Progress >= static_cast<int>(m_Sequence.size())) return;
    const int next = m_Sequence[static_cast<std::size_t>(m_Progress)];
    if (next == firstType || next == secondType) {
        PlayStep(m_Progress);
        ++m_Progress;
        UpdateLeds();
        // UpdateLeds above still sees the old completed count, as Complete raises it later.
        if (m_Progress == static_cast<int>(m_Sequence.size())) Complete(board);
        return;
    }
    // A miss before the first step breaks nothing.
    if (m_Progress >= 1) {
        // Example: in a row 3, 1, 4, 2, 5 with one step done, a match of kind 2 sends the break
        // and returns to step 0. The breaking match is not tried as a new first step, even if it
        // is of kind 3.
        board.SetBoardValue(Match::BVT_SequenceBroken, 0, 0.0f, glm::ivec2(0));
        ResetProgress();
    }
}

void CSequencesPanel::PlayStep(int slot) {
    // Slots count from 0, the step sounds from 1, so the caller has to pass the step before
    // raising it.
    g_GameSound().PlaySound(Sounds::kSequenceMatch(slot + 1), false);
    if (slot < 0 || slot >= static_cast<int>(m_Slots.size())) return;
    if (auto glow = m_Slots[static_cast<std::size_t>(slot)]->GetChild("BackGlow"))
        AddParallelAction(DoOpacity(glow, kSequencesPanelGlowTime, DoLine(0.0f, 1.0f), false));
}

void CSequencesPanel::Complete(Match::CMatchBoard& board) {
    const int rows = RowsPerLevel();
    ++m_CompletedCount;
    board.SetBoardValue(Match::BVT_SequenceComplete, 0, 0.0f, glm::ivec2(0));
    // The last slot leaves first, the others 0.1 s after each other.
    float delay = kSlideOutFirst;
    for (auto it = m_Slots.rbegin(); it != m_Slots.rend(); ++it) {
        const auto& slot = *it;
        const glm::vec2 at = slot->GetPosition();
        // Slot 4 starts at 0.3 s and slot 0 at 0.7 s, so the row is gone at 0.9 s, well before the
        // next deal reads the slot positions.
        AddParallelAction(DoWait(delay))
            ->AddNext(DoMove(slot, kSequencesPanelSlideTime, DoLineVec(at, glm::vec2(at.x, -kSlotLift)), true));
        delay += kSlideInStep;
    }
    // The chain continues after the reward, so the wait for the next row counts from there: 0.8 +
    // 2.1 = 2.9 s after completion.
    auto chain = AddParallelAction(DoWait(kRewardAt))->AddNext(DoExecute([this] { GiveReward(); }));
    if (m_CompletedCount < rows) {
        chain->AddNext(DoWait(kNewRowAfterReward))->AddNext(DoExecute([this] { CreateSequences(false); }));
    } else {
        // Other rows get their LED when the next deal calls UpdateLeds; the last row has no next
        // deal.
        UpdateLeds();  // the last row's LED lights at once
    }
}

void CSequencesPanel::GiveReward() {
    g_GameSound().PlaySound(Sounds::kSequenceComplete, false);
    const std::string packName = GetItemName(PickRandomResourcePackItem());
    // The node has to carry the pack item's name, because the resources panel tells pack pictures
    // from other nodes by it.
    auto pack = std::make_shared<Core::CNode>(packName);
    SetAtlasFrame(*pack, kItemsAtlasPath, Parts::Named(packName));
    const Core::BoundsRect bounds = GetBounds();
    const glm::vec2 size = bounds.maxX > bounds.minX ? glm::vec2(bounds.Width(), bounds.Height()) : glm::vec2(0.0f);
    // Right edge of the panel, 70 % of its height down: a panel 400 by 100 gives an offset of
    // (400, 70). Empty bounds leave the pack at the panel's own position.
    pack->SetPosition(GetPosition() + glm::vec2(size.x, 0.7f * size.y));
    if (auto top = GetTopEffectsNode()) top->attach_node(pack);
    // Rolled once, so the label and the payment show the same amount.
    const int amount = RollResourceReward();
    auto resources = GetResourcesPanel(kMatch3UiLayerName);
    if (resources) resources->FlyResourceToCounter(pack, amount);

    const ResourceInfo* info = FindResourceInfoByPack(packName);
    if (!info) return;
    const int type = info->Type;
    // Captures plain values and looks the panel up again when the wait ends; if it is gone by
    // then, nothing is reported.
    AddParallelAction(DoWait(kGainAfter))->AddNext(DoExecute([type, amount] {
        if (auto panel = GetResourcesPanel(kMatch3UiLayerName)) panel->ReportResourceGain(type, amount);
    }));
    const glm::vec2 ribbonFrom = pack->GetPosition() - glm::vec2(0.0f, 100.0f);
    AddParallelAction(DoWait(kRibbonAfter))->AddNext(DoExecute([type, ribbonFrom] {
        // Resource types start at 0 and ribbon targets at 1, so types 0 to 2 reach the counters 1
        // to 3.
        if (auto panel = GetResourcesPanel(kMatch3UiLayerName)) panel->FlyChipToCounter(ribbonFrom, type + 1);
    }));

    auto label = CreateXmlAnim("ResourceVeinPopup");
    // Payment and ribbon are already queued here, so a missing label template costs only the
    // label.
    if (!label) return;
    label->SetPosition(glm::vec2(-20.0f, 0.0f));
    label->SetOpacity(0.0f);
    if (auto icon = label->GetChild("icon"); icon && type >= 0 && type < 3)
        SetAtlasFrame(*icon, kGameResourcesAtlasPath, Parts::GameResources::kResourceIcons[static_cast<size_t>(type)]);
    // As a child of the pack, the label leaves with it. Its 1.2 s rise ends before the pack starts
    // to shrink at 1.3 s.
    pack->attach_node(label);
    if (auto count = label->GetChildAs<Core::CText>("count")) count->SetText(FormatWString<int>(L"+{0}", amount));
    label->Update(0.0f);
    const glm::vec2 at = label->GetPosition();
    AddParallelAction(DoOpacity(label, kLabelFade, DoLine(label->GetOpacity(), 1.0f), false));
    AddParallelAction(DoMove(label, kLabelRise, DoLineVec(at, at - glm::vec2(0.0f, 100.0f)), true));
}

void CSequencesPanel::ResetProgress() {
    m_Progress = 0;
    UpdateLeds();
    for (const auto& slot : m_Slots)
        if (auto glow = slot->GetChild("BackGlow")) glow->SetOpacity(0.0f);
}

void CSequencesPanel::UpdateLeds() {
    auto leds = GetControl("Leds");
    if (!leds) return;
    int i = 0;
    // Goes by the order of the children: with two rows completed, LEDs 0 and 1 are on.
    for (const auto& led : leds->GetChildren()) {
        if (auto on = led->GetChild("On")) on->SetVisible(i < m_CompletedCount);
        ++i;
    }
}
