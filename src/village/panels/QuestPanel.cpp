/*
 * Shows one quest, pays it out and plays its completion, reading the quest record afresh by
 * questId_ wherever it is needed and the held items from the profile. SetQuest has to come first,
 * as it sets the id and builds the rows that UpdateInfo refreshes later. A press then runs from
 * ToggleByPoint to Open, which writes the hand-in to the profile before anything is animated, and
 * on to OnOpened and StartCompletion, which only play effects on the village worker. handedIn_
 * joins the two halves: it stops a second payment and tells OnOpened that there is a completion to
 * play.
 */
#include "village/panels/QuestPanel.h"

#include <algorithm>
#include <cstdlib>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Items.h"
#include "app/QuestsData.h"
#include "app/Setting.h"
#include "core/Action.h"
#include "core/Atlas.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/panels/PanelArt.h"
#include "match3/panels/ResourcesPanel.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "village/scene/VillageScene.h"

namespace {

constexpr const char* kVillageUiAtlas = kVillageUiAtlasPath;
constexpr const char* kQuestGiversAtlas = "art/village/quest_givers_atlas.xml";
constexpr const char* kPortraitName = "questGiver";

// Looked up by name on each call, since the layer may not be loaded. The result can be null, and
// the callers in this file check for that.
std::shared_ptr<Core::CControl> QuestPanelUiChild(const std::string& name) {
    std::shared_ptr<Core::CLayer> ui = Core::GetLayer(kVillageUiLayerName);
    return ui ? ui->GetControl(name) : nullptr;
}

glm::vec2 QuestPanelCentre(const Core::BoundsRect& r) {
    return {r.minX + (r.maxX - r.minX) * 0.5f, r.minY + (r.maxY - r.minY) * 0.5f};
}

// Record returns a value and not a pointer, so it cannot report a missing id by null; this scan of
// the table answers that question.
bool QuestExists(int id) {
    const auto& quests = g_GameDatabase().QuestRecords;
    return std::any_of(quests.begin(), quests.end(), [id](const QuestRecord& q) { return q.QuestId == id; });
}

QuestRecord Record(int id) { return g_Setting().GetQuestsData()->FindQuest(id); }

// The part as a quad on the node's own geometry, its pivot kept; false without the part.
bool SetPartKeepingPivot(Core::CNode& node, const std::string& atlasPath, const std::string& part) {
    // A zero frame size means the atlas has no such part. Both tests come before the atlas is
    // fetched, and geometry must already exist because the quad is written into it.
    if (AtlasFrameSize(atlasPath, part) == glm::vec2(0.0f) || node.GetGeometry() == nullptr) return false;
    Atlas* atlas = get_atlas(atlasPath);
    const TexturePart* found = Core::NeedPart(atlas, atlasPath, part);
    if (found == nullptr) return false;
    Core::BuildQuadFromTexturePart(node.GetGeometry(), *found);
    return true;
}

}  // namespace

CQuestPanel::CQuestPanel(const std::string& name, Core::XmlNode* xml) : Core::CShiftPanel(name, xml) {
    const glm::vec2 shift = ScalePointF(-kShift, 0.0f);
    SetShift(shift.x, shift.y);
    // Replaces the unscaled default with one scaled to the screen. MouseMove adds it when the
    // pointer enters the tab and subtracts it when the pointer leaves.
    hoverOffset_ = ScalePointF(5.0f, 0.0f);
}

CQuestPanel::~CQuestPanel() = default;

// Wood is a resource counter in the profile, so it is read there and never looked up as an item.
// Other ids may stand for several item names, whose counts are summed: two names held 2 and 3
// times give 5, and an id that expands to nothing gives 0.
int CQuestPanel::GetHeldCount(const std::string& itemId) {
    if (itemId.find("RP_wood") != std::string::npos) return g_Setting().User().Resource(KX::RT_Wood);
    int total = 0;
    for (const std::string& name : g_Setting().GetQuestsData()->ExpandItemName(itemId))
        total += CountCollectedItems(name);
    return total;
}

bool CQuestPanel::IsComplete() const {
    // A quest the database does not hold has nothing to complete: it never pays out.
    if (!QuestExists(questId_)) return false;
    // The loop stops at the first item held short, so a known quest without required items counts
    // as complete. The range refers to a member of a temporary record, which the language keeps
    // alive for the whole loop.
    for (const QuestRequiredItem& r : Record(questId_).RequiredItems)
        if (GetHeldCount(r.ItemId) < r.Count) return false;
    return true;
}

void CQuestPanel::ReceiveMessage(const Message& message) {
    Core::CControl::ReceiveMessage(message);
    const std::string& c = message.command;
    if (c == "SetQuest") SetQuest(message.message);
    if (c == "UpdateInfo") UpdateInfo();
    if (c == "SlideQuest") {
        // The panel jumps 150 units left and slides back to where it stood. The jump comes first
        // because the slide takes its start from GetPosition; without a worker the old position is
        // restored at once, or the panel would stay displaced.
        const glm::vec2 old = GetPosition();
        SetPosition(old - ScalePointI(150, 0));
        if (auto worker = getVillageWorker())
            worker->AddParallelAction(DoMove(shared_from_this(), 0.5f, DoLineVec(GetPosition(), old), true));
        else
            SetPosition(old);
    }
    if (c == "ChangeTabColor") SetShift(-kShift, 0.0f);
    if (c == "MoveUp") {
        // Disabled before the wait, so ToggleByPoint refuses presses until the last step of the
        // chain enables it again, 3.7 + 0.5 = 4.2 s later.
        SetEnable(false);
        // Both ends of the move are fixed when the message arrives, not after the wait. The shared
        // pointer captured below keeps the panel alive until the chain has run.
        const glm::vec2 from = GetPosition();
        std::shared_ptr<CQuestPanel> self = std::static_pointer_cast<CQuestPanel>(shared_from_this());
        if (auto worker = getVillageWorker()) {
            auto wait = MakeWaitAction(3.7f);
            wait->AddNext(DoMove(self, 0.5f, DoLineVec(from, from + ScalePointI(0, -200)), true))
                ->AddNext(MakeExecuteAction([self] {
                    self->SetShift(-kShift, 0.0f);
                    self->SetEnable(true);
                }));
            worker->AddParallelAction(wait);
        }
    }
    if (c == "CheatCompleteQuest") CheatCompleteQuest();
}

void CQuestPanel::SetQuest(const std::string& text) {
    questId_ = std::atoi(text.c_str());
    // The id text also becomes the control's name, which Open compares to find this panel among
    // the others in the container.
    SetName(text);
    const QuestRecord record = Record(questId_);
    auto caption = GetChild("LabelRequiredCaption");
    glm::vec2 anchor = (caption ? caption->GetPosition() : glm::vec2(0.0f)) + ScalePointI(5, 2);
    // Empty rows are the sign that nothing was built yet, so repeating the command does not stack
    // a second set on the first.
    if (rows_.empty()) {
        for (size_t i = 0; i < record.RequiredItems.size(); ++i) {
            // The step is added before the row is placed: the first row stands 24 units under the
            // anchor, the third 72.
            anchor.y += kRowStep;
            auto row = CreateXmlAnim("QuestRequiredItem");
            if (!row) continue;
            row->SetPosition(anchor);
            attach_node(row);
            rows_.push_back(row);
        }
    }
    if (auto label = GetChildAs<Core::CText>("LabelRewardValue")) label->SetText(FormatWString(L"{0}", record.Reward));
    if (auto label = GetChildAs<Core::CText>("LabelTitle"))
        label->SetText(Core::GetTextById(Core::Utf8ToWide(record.TitleTextId)));
    if (auto label = GetChildAs<Core::CText>("LabelDescription"))
        label->SetText(Core::GetTextById(Core::Utf8ToWide(record.DescriptionTextId)));
    // Comes after the rows exist, since UpdateInfo fills rows but never creates them.
    UpdateInfo();
    if (questId_ % 2 != 0) UseSecondTabImage();
}

// Recomputes labels, ticks and portrait from the current profile, so it can be repeated whenever
// the items change. The loop is bounded by both the rows and the record's items, so neither is
// read past its end.
void CQuestPanel::UpdateInfo() {
    const QuestRecord record = Record(questId_);
    for (size_t i = 0; i < rows_.size() && i < record.RequiredItems.size(); ++i) {
        const QuestRequiredItem& r = record.RequiredItems[i];
        auto label = rows_[i]->GetChildAs<Core::CText>("Label");
        if (!label) continue;
        const int held = GetHeldCount(r.ItemId);
        const std::wstring name = Core::GetTextById(Core::Utf8ToWide(r.ItemId));
        // The held count is capped for display: 5 held of 3 needed reads (3/3). An item needed
        // once shows only its name, and its tick alone tells whether it is held.
        label->SetText(r.Count > 1 ? FormatWString(L"{0} ({1}/{2})", name, std::min(held, r.Count), r.Count) : name);
        if (auto tick = rows_[i]->GetChild("CheckMark")) {
            tick->SetOpacity(held >= r.Count ? 1.0f : 0.0f);
            // Measured after the text is set, because the tick stands at the label's right edge.
            // Bounds whose maximum lies below their minimum are taken as empty and count as 0; a
            // label 20 high puts the tick at y = -10 - 3 = -13.
            const Core::BoundsRect b = label->GetBounds();
            const float w = b.maxX >= b.minX ? b.Width() : 0.0f, h = b.maxY >= b.minY ? b.Height() : 0.0f;
            tick->SetPosition({w, -0.5f * h - 3.0f});
        }
    }
    SetQuestGiver(record.QuestGiverId);
}

void CQuestPanel::SetQuestGiver(const std::string& giverId) {
    auto tab = GetChild("tab");
    if (!tab) return;
    // One portrait: a refresh replaces the old one instead of stacking another under the tab.
    while (auto old = tab->GetChild(kPortraitName)) tab->RemoveChild(old);
    std::shared_ptr<Core::CNode> portrait = Core::CreateNode();
    portrait->SetName(kPortraitName);
    // The pivot moves to the corner only when the giver's frame was found. Otherwise the node
    // stays without a picture but keeps its name, so the next refresh still removes it.
    if (SetAtlasFrame(*portrait, kQuestGiversAtlas, Parts::Named(giverId))) portrait->SetPivot({0.0f, 0.0f});
    tab->attach_node(portrait);
    const Core::BoundsRect b = portrait->GetBounds();
    const float h = b.maxY >= b.minY ? b.Height() : 0.0f;
    // The y is 90 less the portrait's height, cut to a whole number: a height of 70.4 gives 19.6
    // and then 19.
    portrait->SetPosition({0.0f, static_cast<float>(static_cast<int>(90.0f - h))});
}

void CQuestPanel::UseSecondTabImage() {
    if (auto tab = GetChildAs<Core::CImageFromXml>("tab"))
        SetPartKeepingPivot(*tab, kVillageUiAtlas, Parts::VillageUi::kQuestPanelTab);
}

// Tests the two visible parts and not the panel's own bounds; a part the layout lacks is skipped.
bool CQuestPanel::IsInside(const glm::ivec2& point) {
    for (const char* name : {"tab", "back"})
        if (auto child = GetChild(name); child && child->HitTest(point.x, point.y)) return true;
    return false;
}

// Returns true only when the press opened or closed the panel. An open panel does not ask where
// the press fell, while a closed one must be hit.
bool CQuestPanel::ToggleByPoint(const glm::ivec2& point) {
    if (!m_Enabled || IsLocked()) return false;
    if (IsOpen()) {
        g_GameSound().PlaySound(Sounds::kUpgradesScroll, false);
        // The hover flag is cleared before closing, so that MouseMove does not later take back a
        // nudge that belonged to the time before the panel was opened.
        hovered_ = false;
        Close();
        return true;
    }
    if (IsInside(point)) {
        Open();
        return true;
    }
    return false;
}

void CQuestPanel::Open() {
    // Taken before the base class acts, because afterwards a fresh opening could not be told from
    // a call on a panel already open or sliding. Only a fresh opening may hand the quest in.
    const bool closed = !IsOpen() && !IsMoving();
    Core::CShiftPanel::Open();
    if (closed && IsOpen() && !handedIn_ && IsComplete()) HandIn();
    g_GameSound().PlaySound(Sounds::kUpgradesScroll, false);
    if (auto tutorials = Core::GetLayer(kTutorialsLayerName))
        tutorials->PostMessage(Message(kHideTutorialMsg, "Tutorial_21"));
    // Raises this panel above its neighbours in the column, setting the others back to 0 so that
    // one raised earlier does not stay on top.
    if (auto container = QuestPanelUiChild("QuestsContainer"))
        for (const auto& child : container->GetChildren())
            child->SetZOrder(child->GetName() == GetName() ? 1.0f : 0.0f);
}

// Opening an incomplete panel leaves handedIn_ false, so it simply stays open. The profile was
// already written in Open, and nothing here pays again.
void CQuestPanel::OnOpened() {
    if (handedIn_) StartCompletion();
}

void CQuestPanel::HandIn() {
    // Handed in at the click, as purchases and tributes are: the items go, the quest is done,
    // the reward is the player's and all of it is saved before anything is shown.
    handedIn_ = true;
    g_Setting().GetQuestsData()->CompleteQuest(questId_);
    // The record is looked up again after the quest was completed, so the reward relies on
    // FindQuest still finding completed quests. Save comes last so that it covers both changes.
    g_Setting().User().AddToResource(KX::RT_Gold, Record(questId_).Reward);
    g_Setting().Save();
}

// Acts only when the pointer crosses the tab's edge, with hovered_ remembering the side, so
// resting on the tab queues no further slides. It returns false even after a nudge, so the move is
// not reported as taken.
bool CQuestPanel::MouseMove(const glm::ivec2& position) {
    if (IsOpen() || IsMoving()) return false;
    auto tab = GetChild("tab");
    const bool over = tab && tab->HitTest(position.x, position.y);
    // A nudge takes a seventh of the full slide's time.
    const float time = GetSlideTime() / 7.0f;
    if (hovered_ && !over) {
        hovered_ = false;
        AddParallelAction(DoMove(SelfForSlides(), time, DoLineVec(GetPosition(), GetPosition() - hoverOffset_), true));
    } else if (!hovered_ && over) {
        hovered_ = true;
        AddParallelAction(DoMove(SelfForSlides(), time, DoLineVec(GetPosition(), GetPosition() + hoverOffset_), true));
    }
    return false;
}

// Queues three chains that run side by side: the label's fade-out, the fade-in followed by the
// panel's exit, and the gold's flight. They share no state and are kept in step by their durations
// alone, so changing one time means checking the others.
void CQuestPanel::StartCompletion() {
    std::shared_ptr<Core::CControl> effects = QuestPanelUiChild("TopEffectsNode");
    std::shared_ptr<Core::CControl> label = CreateXmlAnim("QuestCompletedLabel");
    if (label) {
        label->SetOpacity(0.0f);
        if (effects) effects->attach_node(label);
    }
    auto gold = GetChild("GoldIcon");
    const glm::vec2 start = gold ? QuestPanelCentre(gold->GetBounds()) : GetPosition();
    glm::vec2 target(0.0f);
    if (auto resources = QuestPanelUiChild("Resources")) {
        // The counter's position is relative to its parent, so the two are added to get the end of
        // the flight.
        target = resources->GetPosition();
        if (auto counter = resources->GetChild("RT_Gold")) target += counter->GetPosition();
    }
    const std::vector<glm::vec2> path = GetFlyPathPoints("PotCollect");
    std::shared_ptr<CEmitter> trail = CEmitter::Create("ResourceFlyTrail");
    if (trail) {
        trail->SetPosition(start);
        trail->SetLooped(false);
        trail->SetPositionMode(true);
        if (effects) effects->attach_node(trail);
    }
    std::shared_ptr<CQuestPanel> self = std::static_pointer_cast<CQuestPanel>(shared_from_this());
    if (std::shared_ptr<CActionWorker> worker = getVillageWorker()) {
        if (label) {
            // Starts long after the fade-in has ended at 0.325 s, so the two never drive the
            // opacity together; the label is gone at about 3.29 s.
            auto a = MakeWaitAction(2.86f);
            a->AddNext(DoOpacity(label, 0.433333f, DoLine(1.0f, 0.0f), false));
            worker->AddParallelAction(a);
        }
        // Without a label, a wait of the same length takes the place of the fade, so the panel
        // still leaves at 0.325 + 2.6 = 2.925 s.
        ActionPtr b = label ? DoOpacity(label, 0.325f, DoLine(0.0f, 1.0f), false) : MakeWaitAction(0.325f);
        // Held weakly, so the chain does not keep the effects node alive if the interface goes
        // away first; the lock then yields null and removing the trail is skipped.
        std::weak_ptr<Core::CControl> weakEffects = effects;
        b->AddNext(MakeWaitAction(2.6f))
            ->AddNext(DoMove(self, 0.65f, DoLineVec(GetPosition(), GetClosedPosition() + ScalePointI(-150, 0)), true))
            ->AddNext(MakeExecuteAction([self] { self->NotifyCompleted(); }))
            ->AddNext(MakeWaitAction(1.3f))
            ->AddNext(MakeExecuteAction([self, trail, weakEffects] {
                // The captured self owns the panel here, so it outlives its own removal from the
                // container.
                if (auto parent = weakEffects.lock(); parent && trail) parent->RemoveChild(trail);
                if (auto container = QuestPanelUiChild("QuestsContainer")) container->RemoveChild(self);
            }));
        worker->AddParallelAction(b);
        // A missing trail is replaced by a wait of equal length, so the counter is updated at 1.3
        // s either way.
        ActionPtr c = trail ? DoMove(trail, 1.3f, MakeFlyPathStrategy(trail->GetPosition(), target, path), true)
                            : MakeWaitAction(1.3f);
        c->AddNext(MakeExecuteAction([self] { self->GrantReward(); }));
        worker->AddParallelAction(c);
    }
    // Keeps IsMoving true after the slide has ended, which makes MouseMove ignore the panel and
    // Open see no fresh opening.
    StayMoving();
    Core::QueuePlaySound(Sounds::kCollectChronicleRune, false, 0.0f);
}

// The cast gives null when the panel is missing or of another type; then only the display is not
// refreshed.
void CQuestPanel::GrantReward() {
    // The reward has been the player's since the click; the counter shows it as the gold lands.
    if (auto resources = std::dynamic_pointer_cast<CResourcesPanel>(QuestPanelUiChild("Resources")))
        resources->UpdateCounters();
}

void CQuestPanel::NotifyCompleted() {
    if (auto ui = Core::GetLayer(kVillageUiLayerName)) {
        ui->PostMessage(Message("RemoveQuestPanel", FormatString("{0}", questId_)));
        ui->PostMessage(Message("ResourcesUpdated", "Quest"));
    }
}

void CQuestPanel::CheatCompleteQuest() {
    UserSetting& user = g_Setting().User();
    for (const QuestRequiredItem& r : Record(questId_).RequiredItems) {
        if (r.ItemId.find("RP_wood") != std::string::npos) {
            user.AddToResource(KX::RT_Wood, r.Count);
            continue;
        }
        // Tops up the first name held short and stops there, since GetHeldCount sums the names and
        // one with enough meets the need. With 3 needed and 1 held, k runs over 1 and 2 and adds
        // two entries, one for each piece.
        for (const std::string& name : g_Setting().GetQuestsData()->ExpandItemName(r.ItemId)) {
            const int held = CountCollectedItems(name);
            if (held >= r.Count) continue;
            const int number = g_GameDatabase().GetItemNumber(name);
            if (number >= 0)
                for (int k = held; k < r.Count; ++k)
                    user.Lists[IdList::HeldItems].push_back(static_cast<int16_t>(number));
            break;
        }
    }
}

// A null panel or a missing container makes this do nothing, as in DetachPanel.
void AttachQuestPanel(const std::shared_ptr<Core::CControl>& panel) {
    if (auto container = QuestPanelUiChild("QuestsContainer"); container && panel) container->attach_node(panel);
}

void DetachPanel(const std::shared_ptr<Core::CControl>& panel) {
    if (auto container = QuestPanelUiChild("QuestsContainer"); container && panel) container->RemoveChild(panel);
}
