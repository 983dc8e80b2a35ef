/*
 * Runs the drawer of item slots: items fly in, wait in a slot with a tooltip, and fly out to the
 * board when used. CollectItem reserves a slot and queues a flight that ends in OnItemArrived;
 * StartUse queues the way out through OnHandedOver, which tells the board, and OnSlotUsed, which
 * removes the slot. Slides, flights and uses are actions on the panel's own worker, stepped by
 * Update. The pending count, the idle flag and the hold flag together decide whether the drawer
 * may close. InitFromXml must come first, then ResetSlots, which makes the slots.
 */
#include "match3/panels/MatchInventoryPanel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/ObjectTemplates.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/panels/PanelArt.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "ui/Layout1D.h"
#include "ui/ToolTip.h"

namespace {

constexpr const char* kSlotName = "SlotControl";
constexpr const char* kSlotFrame = Parts::Match3Ui::kInventorySlot;
// Name of a blank node put into a slot while its item is still flying. Slots count as empty when
// they have no children, so this keeps a second flight from choosing the same one.
constexpr const char* kReserved = "empty";
constexpr const char* kToolTip = "toolTip";
constexpr float kIconShare = 0.8f;
constexpr int kMaxFlightPath = 4;
constexpr int kKeyNumber = 64;
constexpr int kPickaxeNumber = 3;
constexpr float kTutorialOffset = 15.0f;

// True only when the prefix stands at the very start of the id. These items can have a placeholder
// slot waiting for them; others can't.
bool MatchInventoryPanelIsObstacleItem(const std::string& id) { return id.rfind("OB_", 0) == 0; }

// Looked up afresh on each call and null when the layer or the object isn't there, so callers test
// the result.
std::shared_ptr<Match::MatchLayerObject> MatchObject() {
    auto layer = Core::GetLayer(kMatch3LayerName);
    return layer ? std::dynamic_pointer_cast<Match::MatchLayerObject>(layer->GetChild(kMatch3ObjectName)) : nullptr;
}

void PostToTutorials(const std::string& command, const std::string& text) {
    if (auto layer = Core::GetLayer(kTutorialsLayerName)) layer->PostMessage(Message(command, text));
}

std::wstring MatchInventoryPanelText(const std::string& id) { return Core::GetTextById(Core::Utf8ToWide(id)); }

// The tooltip from a template, or empty when the template is missing or no tooltip.
std::shared_ptr<Core::CToolTip> ToolTipFromTemplate(const std::string& name) {
    return std::dynamic_pointer_cast<Core::CToolTip>(CreateXmlAnim(name));
}

std::wstring ObstacleItemText(const std::string& textId, const std::string& obstacleType) {
    return FormatWString<std::wstring>(MatchInventoryPanelText(textId),
                                       MatchInventoryPanelText("Obstacle." + obstacleType));
}

// The drawer's slide, eased by (1 - cos(pi t)) / 2. It runs on the drawer's own worker, so it
// holds the drawer by a plain pointer: a shared one would keep the drawer alive for ever.
class CSlideAction : public CActionBase {
public:
    CSlideAction(Core::CNode& node, glm::vec2 from, glm::vec2 to, float duration)
        : m_Node(node), m_From(from), m_To(to), m_Duration(duration) {}
    void Update(const float& dt) override {
        m_Elapsed += dt;
        // Capped at 1, so a long last frame still ends exactly on the target.
        const float t = std::min(1.0f, m_Elapsed / m_Duration);
        // The slide starts and ends gently: a quarter of the time gives about 0.15 of the way,
        // half gives 0.5, three quarters about 0.85.
        const float eased = (1.0f - std::cos(std::numbers::pi_v<float> * t)) / 2.0f;
        m_Node.SetPosition(m_From + (m_To - m_From) * eased);
        if (t >= 1.0f) SetFinished();
    }

private:
    Core::CNode& m_Node;
    glm::vec2 m_From;
    glm::vec2 m_To;
    float m_Duration;
    float m_Elapsed = 0.0f;
};

}  // namespace

std::shared_ptr<Core::CToolTip> CreateItemInfoPopup(const std::string& templateName, int itemNumber) {
    auto tip = ToolTipFromTemplate(templateName);
    if (!tip) return nullptr;
    const std::string name = g_GameDatabase().GetItemName(itemNumber);
    std::wstring text = MatchInventoryPanelText("Items." + name);
    std::string category;
    for (const ItemGroup& group : g_GameDatabase().ItemGroups) {
        // Whole names: a group holding "Pickaxe" does not hold "Axe".
        const auto members = Core::SplitString(group.Members, ";", -1);
        if (std::find(members.begin(), members.end(), name) != members.end())
            category = "UI.InventoryCategory_" + group.Key;
    }
    if (!category.empty()) text += MatchInventoryPanelText("UI.InventoryCategory") + MatchInventoryPanelText(category);
    tip->SetText(text);
    return tip;
}

CMatchInventoryPanel::CMatchInventoryPanel(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CMatchInventoryPanel::~CMatchInventoryPanel() = default;

void CMatchInventoryPanel::InitFromXml(const std::shared_ptr<CMatchInventoryPanel>& self, Core::XmlNode* xml) {
    Core::LoadControlObjects(self, xml);
    m_List = GetChildAs<Core::CLayout1D>("inventoryList");
    // The place from the layout is the closed one. Open and the end point of flights are computed
    // from it, so it has to be read before the drawer first moves.
    m_ClosedPosition = GetPosition();
    if (m_List) m_List->Update(0.0f);
}

void CMatchInventoryPanel::Update(float dt) {
    Core::CControl::Update(dt);
    // The drawer is its own action worker; without this call no slide, flight or use would
    // advance.
    UpdateActions(dt);
}

// ---------------------------------------------------------------- slots

std::shared_ptr<Core::CNode> CMatchInventoryPanel::CreateSlot(bool atFront) {
    if (!m_List) return nullptr;
    auto slot = std::make_shared<Core::CControl>();
    slot->SetName(kSlotName);
    SetAtlasFrame(*slot, kMatch3UiAtlasPath, kSlotFrame, Core::HTT::Geometry);
    m_List->attach_node(slot);
    // Measured once and then used by IconFit for icons in all slots, so a slot must have been made
    // before an icon is scaled.
    if (m_SlotSize.y == 0.0f) {
        const Core::BoundsRect bounds = slot->GetBounds();
        m_SlotSize = glm::vec2(bounds.Width(), bounds.Height());
    }
    // m_SlotNodes mirrors the order of the list. Both must grow at the same end, because
    // GetSlotIndex searches the vector and its result is used as a scroll position in the list.
    if (atFront) {
        m_List->InsertElementFront(slot, true);
        m_SlotNodes.insert(m_SlotNodes.begin(), slot);
    } else {
        m_List->AddElement(slot, true);
        m_SlotNodes.push_back(slot);
    }
    return slot;
}

// Cuts the link between tip and renderer in both directions, but leaves the tip hanging on the
// slot; callers remove the children themselves.
void CMatchInventoryPanel::DropToolTip(const std::shared_ptr<Core::CNode>& slot) {
    auto tip = std::dynamic_pointer_cast<Core::CToolTip>(slot->GetChild(kToolTip));
    if (!tip) return;
    if (auto renderer = GetChildAs<Core::CToolTipRenderer>("tooltipRenderer")) renderer->RemoveToolTip(tip);
    tip->SetRenderer(nullptr);
}

// A null tip is ignored, so a missing template just means a slot without a tooltip. The name given
// here is the one DropToolTip searches for.
void CMatchInventoryPanel::AttachToolTip(const std::shared_ptr<Core::CNode>& slot,
                                         const std::shared_ptr<Core::CToolTip>& tip) {
    if (!tip) return;
    tip->SetName(kToolTip);
    if (auto renderer = GetChildAs<Core::CToolTipRenderer>("tooltipRenderer")) renderer->AddToolTip(tip);
    slot->attach_node(tip);
}

// The tip is dropped while it still hangs on the slot: once the children are gone it can't be
// found by name, and the renderer would keep it.
void CMatchInventoryPanel::RemoveSlot(const std::shared_ptr<Core::CNode>& slot) {
    DropToolTip(slot);
    slot->RemoveAllChildren();
    if (m_List) {
        m_List->RemoveElement(slot, true);
        m_List->RemoveChildIfPresent(slot);
    }
    m_SlotNodes.erase(std::remove(m_SlotNodes.begin(), m_SlotNodes.end(), slot), m_SlotNodes.end());
}

// Icons are named after their item, so a child with that name marks the slot. With duplicates the
// one nearest the front is returned.
std::shared_ptr<Core::CNode> CMatchInventoryPanel::FindSlotWithItem(const std::string& itemId) const {
    for (const auto& slot : m_SlotNodes)
        if (slot->GetChild(itemId)) return slot;
    return nullptr;
}

int CMatchInventoryPanel::CountEmptySlots() const {
    return static_cast<int>(std::count_if(m_SlotNodes.begin(), m_SlotNodes.end(),
                                          [](const auto& slot) { return slot->GetChildren().empty(); }));
}

// Returns the empty slot nearest the front. When there is none it adds one at the back, so this
// lookup can change the list; the result is null only without a list.
std::shared_ptr<Core::CNode> CMatchInventoryPanel::GetFreeSlot() {
    for (const auto& slot : m_SlotNodes)
        if (slot->GetChildren().empty()) return slot;
    return CreateSlot(false);
}

// A slot that is no longer in the drawer gives the number of slots, one past the last index.
// OnItemArrived uses this to notice that its slot has been taken away.
int CMatchInventoryPanel::GetSlotIndex(const std::shared_ptr<Core::CNode>& slot) const {
    auto found = std::find(m_SlotNodes.begin(), m_SlotNodes.end(), slot);
    return static_cast<int>(found - m_SlotNodes.begin());
}

int CMatchInventoryPanel::GetFirstEmptySlotIndex() { return GetSlotIndex(GetFreeSlot()); }

void CMatchInventoryPanel::ResetSlots() {
    // Loops over a copy, because RemoveSlot erases from m_SlotNodes.
    const auto slots = m_SlotNodes;
    for (const auto& slot : slots) RemoveSlot(slot);
    for (int i = 0; i < kVisibleSlots; ++i) CreateSlot(false);
    if (m_List) m_List->SetFirstElementId(0);
    UpdateScrollButtons();
    m_IsOpen = false;
    SetPosition(m_ClosedPosition);
}

// ---------------------------------------------------------------- scrolling

void CMatchInventoryPanel::ScrollTo(int index) {
    if (!m_List) return;
    // With 10 slots and 7 visible the last allowed start is 3, so a request for 9 gives 3. With
    // fewer than 7 slots the limit is negative and the outer max brings it back to 0.
    m_List->SetFirstElementId(std::max(0, std::min(index, m_List->GetElementCount() - kVisibleSlots)));
}

void CMatchInventoryPanel::ScrollBy(int step) {
    if (!m_List) return;
    const int first = m_List->GetFirstElementId();
    // Tests only whether that end has been reached, which is enough for the steps of one that the
    // buttons cause.
    const bool can = step < 0 ? first > 0 : first < m_List->GetElementCount() - kVisibleSlots;
    if (can) {
        m_List->SetFirstElementId(first + step);
        g_GameSound().PlaySound(Sounds::kUpgradesScroll, false);
    }
    UpdateScrollButtons();
}

void CMatchInventoryPanel::UpdateScrollButtons() {
    if (!m_List) return;
    const int first = m_List->GetFirstElementId();
    const int count = m_List->GetElementCount();
    if (auto left = GetChild("LeftBtn")) left->SetVisible(first > 0);
    // With 9 slots the right button shows at starts 0 and 1 and goes at 2. Nothing calls this on
    // its own, so each change of slots or scroll position has to be followed by it.
    if (auto right = GetChild("RightBtn")) right->SetVisible(count != 0 && first < count - kVisibleSlots);
}

void CMatchInventoryPanel::ReceiveMessage(const Message& message) {
    if (message.compare("LeftBtn", "press")) {
        ScrollBy(-1);
    } else if (message.compare("RightBtn", "press")) {
        ScrollBy(1);
    } else if (message.compare("OnHideTutorial", "Tutorial_12") || message.compare("OnHideTutorial", "Tutorial_28")) {
        // Only the tutorial flag falls here. m_HoldOpen stays set, so Close still refuses until a
        // press in MouseDown releases it.
        m_TutorialShown = false;
    }
}

// ---------------------------------------------------------------- sliding

void CMatchInventoryPanel::SlideTo(const glm::vec2& target) {
    // Starts from the present position, so a change of direction in mid-slide carries on from
    // where the drawer is.
    AddParallelAction(std::make_shared<CSlideAction>(*this, GetPosition(), target, kSlideTime));
}

void CMatchInventoryPanel::Open() {
    if (m_IsOpen) return;
    // The flag turns at the start of the slide, not at its end, so IsOpen is already true while
    // the drawer is still rising.
    m_IsOpen = true;
    SlideTo(m_ClosedPosition - glm::vec2(0.0f, kOpenShift));
}

void CMatchInventoryPanel::Close() {
    // Refusing here lets every landing ask for a close: with three flights pending the first two
    // requests do nothing and the third, at count 0, gets through.
    if (!m_IsOpen || m_PendingFlights != 0 || m_HoldOpen) return;
    m_IsOpen = false;
    SlideTo(m_ClosedPosition);
}

// ---------------------------------------------------------------- collecting

float CMatchInventoryPanel::IconFit(const glm::vec2& size) const {
    if (size.x <= 0.0f || size.y <= 0.0f) return 1.0f;
    // The longer side is fitted to 80% of the slot. For a slot 80 wide, an icon of 100 by 50 gets
    // 0.8 * 80 / 100 = 0.64.
    return size.x > size.y ? kIconShare * m_SlotSize.x / size.x : kIconShare * m_SlotSize.y / size.y;
}

float CMatchInventoryPanel::CollectItem(const std::shared_ptr<Core::CNode>& icon, const std::string& itemId) {
    if (!icon || !m_List) return kAtOrigin;
    // An obstacle item goes to the slot that already shows it. Other items take a free slot even
    // when the same item is already held, so duplicates lie side by side.
    std::shared_ptr<Core::CNode> found = MatchInventoryPanelIsObstacleItem(itemId) ? FindSlotWithItem(itemId) : nullptr;
    if (!found && CountEmptySlots() < 1) CreateSlot(false);
    ++m_PendingFlights;
    m_Idle = false;
    // The profile gets the item at take-off, not on landing.
    g_Setting().User().Lists[IdList::LevelItems].push_back(
        static_cast<int16_t>(g_GameDatabase().GetItemNumber(itemId)));
    std::shared_ptr<Core::CNode> target = found ? found : GetFreeSlot();
    const glm::vec2 size = icon->GetPivot() * 2.0f;
    // Runs before the slot is reserved below. Once the blank node is in, the search for the first
    // empty slot would pass over the target and scroll to another one.
    ScrollTo(found ? GetSlotIndex(found) : GetFirstEmptySlotIndex());
    UpdateScrollButtons();
    Open();
    const float fit = IconFit(size);
    const int k = m_PendingFlights <= kMaxFlightPath ? m_PendingFlights : 0;
    const std::vector<glm::vec2> points = GetFlyPathPoints(FormatString<int>("ItemCollect_{0}", k));
    target->attach_node(std::make_shared<Core::CNode>(kReserved));
    const float delay = static_cast<float>(m_PendingFlights) * kFlightDelay;
    const bool heldAtStart = m_HoldOpen;

    // Scaling and moving are two chains with the same delay and duration, so the icon reaches its
    // slot size as it arrives.
    auto scaleChain = MakeWaitAction(delay);
    AddParallelAction(scaleChain);
    scaleChain->AddNext(DoScale(icon, kCollectTime, DoLineVec(icon->GetScale(), glm::vec2(fit)), true));

    // The end is the slot's place while the drawer is open, read anew every step.
    const glm::vec2 offset = m_List->GetPosition() + m_ClosedPosition - glm::vec2(0.0f, kOpenShift);
    auto moveChain = MakeWaitAction(delay);
    AddParallelAction(moveChain);
    // Slot and icon are held by shared pointers, so both outlast a reset that happens during the
    // flight.
    auto last = moveChain
                    ->AddNext(DoMove(icon, kCollectTime,
                                     MakeFlyPathToNodeStrategy(icon->GetPosition(), target, points, offset), true))
                    ->AddNext(DoExecute([this, target, icon] { OnItemArrived(target, icon); }));
    if (!heldAtStart) last->AddNext(DoExecute([this] { Close(); }));

    const float x = target->GetPosition().x;
    return x > 0.01f ? x : kAtOrigin;
}

void CMatchInventoryPanel::OnItemArrived(const std::shared_ptr<Core::CNode>& slot,
                                         const std::shared_ptr<Core::CNode>& icon) {
    // The icon's name is the only record of which item has landed.
    const std::string id = icon->GetName();
    if (MatchInventoryPanelIsObstacleItem(id)) {
        // The placeholder and its tip make way for the real item.
        DropToolTip(slot);
        slot->RemoveAllChildren();
    }
    // For ordinary items this frees the reservation; for obstacle items the clearing above has
    // already taken it.
    if (auto reserved = slot->GetChild(kReserved)) slot->RemoveChild(reserved);
    icon->SetPosition(slot->GetPivot());
    slot->attach_node(icon);
    const int number = g_GameDatabase().GetItemNumber(id);
    // Obstacle items and the key can be used from the drawer, so they get the larger popup and the
    // "usable" label.
    const bool usable = MatchInventoryPanelIsObstacleItem(id) || number == kKeyNumber;
    auto popup = CreateItemInfoPopup(usable ? "MatchInventoryPopup" : "MatchInventoryPopupSmall", number);
    if (usable) {
        if (auto label = CreateXmlAnim("InventoryUsableLabel")) {
            label->SetZOrder(10.0f);
            slot->attach_node(label);
        }
        if (popup) {
            if (auto usableTip = CreateXmlAnim("InventoryUsableToolTip"); usableTip && popup->GetPanel())
                popup->GetPanel()->attach_node(usableTip);
            // Named after the first obstacle of the level that asks for the item.
            if (MatchInventoryPanelIsObstacleItem(id)) {
                // A negative index means no obstacle asks for the item, and the table must not be
                // read with it.
                const int obstacle = Match::FindObstacleWithItem(id);
                const auto& table = Match::GetGameField().obstacles;
                popup->SetText(ObstacleItemText("UI.InventoryOBItemPopupUse",
                                                obstacle < 0 ? std::string() : table.at(obstacle)->type));
            }
        }
    }
    // A landing on a slot that a reset took away leaves the tip out of the renderer.
    if (popup && GetSlotIndex(slot) < static_cast<int>(m_SlotNodes.size())) AttachToolTip(slot, popup);
    // Lowered before the chained Close that follows this call; otherwise the last landing would
    // still count itself and the drawer would stay open.
    --m_PendingFlights;
    m_Idle = true;
    UpdateScrollButtons();

    // Without a tutorials layer no tip would ever be hidden, so nothing holds the drawer.
    UserSetting& user = g_Setting().User();
    if (!user.GetEnableTutorial() || !Core::GetLayer(kTutorialsLayerName)) return;
    const std::string x = ToString<float>(GetPosition().x + kTutorialOffset + slot->GetPosition().x, -1);
    if (number == kKeyNumber && !g_Setting().IsTutorialShowed("Tutorial_12")) {
        // Set before the chained Close runs, so that close is refused and the drawer stays up for
        // the tip. The position is posted ahead of the show message, so it is there when the tip
        // appears.
        m_HoldOpen = m_TutorialShown = true;
        PostToTutorials("SetKeyPos", x);
        PostToTutorials(kShowTutorialMsg, "Tutorial_12");
    } else if (number == kPickaxeNumber && !g_Setting().IsTutorialShowed("Tutorial_28")) {
        m_HoldOpen = m_TutorialShown = true;
        PostToTutorials("SetPickaxePos", x);
        PostToTutorials(kHideTutorialMsg, "Tutorial_18");
        PostToTutorials(kShowTutorialMsg, "Tutorial_28");
    }
}

void CMatchInventoryPanel::AddObstacleItem(const std::string& itemId, const std::string& obstacleType) {
    if (!m_List || FindSlotWithItem(itemId)) return;
    // The new slot goes to the front and a spare one leaves at the back, so the count holds while
    // there is room: seven empty slots become eight, then seven again. With no other empty slot
    // the drawer grows by one.
    CreateSlot(true);
    if (CountEmptySlots() > 1) RemoveSlot(m_SlotNodes.back());
    auto slot = GetFreeSlot();
    if (auto reserved = slot->GetChild(kReserved)) slot->RemoveChild(reserved);
    auto icon = createOBItemIcon(itemId);
    // Back to the start, where the new placeholder is.
    m_List->SetFirstElementId(0);
    UpdateScrollButtons();
    icon->SetScale(glm::vec2(IconFit(icon->GetPivot() * 2.0f)));
    icon->SetPosition(slot->GetPivot());
    icon->SetOpacity(0.5f);
    slot->attach_node(icon);
    if (auto tip = ToolTipFromTemplate("MatchInventoryPopupOBItem")) {
        tip->SetText(ObstacleItemText("UI.InventoryOBItemPopup", obstacleType));
        AttachToolTip(slot, tip);
    }
}

// ---------------------------------------------------------------- using

void CMatchInventoryPanel::StartUse(const std::string& itemId, bool key, int obstacleId) {
    // An item without a slot is ignored before the profile is touched.
    auto slot = FindSlotWithItem(itemId);
    if (!slot) return;
    ScrollTo(GetSlotIndex(slot));
    auto icon = slot->GetChild(itemId);
    auto& items = g_Setting().User().Lists[IdList::LevelItems];
    const auto number = static_cast<int16_t>(g_GameDatabase().GetItemNumber(itemId));
    // Takes out a single entry, so further copies of the same item stay in the profile.
    if (auto at = std::find(items.begin(), items.end(), number); at != items.end()) items.erase(at);
    // Opening and its pause go into the queue. An ordinary use queues behind them and waits by
    // itself; a key runs beside the queue, so it carries the same pause as its own delay.
    float delay = 0.0f;
    if (!m_IsOpen) {
        AddAction(DoExecute([this] { Open(); }));
        AddAction(MakeWaitAction(kOpenPause));
        delay = kOpenPause;
    }
    const glm::vec2 from = icon->GetPosition();
    const glm::vec2 to = from - glm::vec2(0.0f, kUseRise);
    if (key) {
        // The hand-over and the removal of the slot are chained to this move and keep their order,
        // whatever else is queued.
        auto chain = MakeWaitAction(delay);
        AddParallelAction(chain);
        chain->AddNext(DoMove(icon, kKeyTime, MakeFlyPathStrategy(from, to, "ItemMoveOutOfInventory"), false))
            ->AddNext(DoExecute([this, icon] { OnHandedOver(icon, Match::BVT_KeyLeftInventory, 0); }))
            ->AddNext(DoExecute([this, slot] { OnSlotUsed(slot); }));
    } else {
        // Each step behind the last queued one, so a later use waits for this whole chain.
        AddAction(DoMove(icon, kUseTime, MakeFlyPathStrategy(from, to, "ItemCollect"), true));
        AddAction(
            DoExecute([this, icon, obstacleId] { OnHandedOver(icon, Match::BVT_ItemLeftInventory, obstacleId); }));
        AddAction(DoExecute([this, slot] { OnSlotUsed(slot); }));
    }
    // Keeps an outside press from closing the drawer during the use; OnSlotUsed lifts it.
    m_Idle = false;
}

void CMatchInventoryPanel::UseItem(const std::string& itemId, int obstacleId) { StartUse(itemId, false, obstacleId); }

void CMatchInventoryPanel::UseKey(const std::string& itemId) { StartUse(itemId, true, 0); }

void CMatchInventoryPanel::OnHandedOver(const std::shared_ptr<Core::CNode>& icon, int type, int id) {
    // Only hidden, because the slot still needs its children: OnSlotUsed tells by them whether the
    // slot is in use, and then removes it.
    icon->SetOpacity(0.0f);
    // The icon's place is relative to its slot, the slot's to the list and the list's to the
    // drawer. Adding them up gives the point in the space the drawer itself stands in, which the
    // board receives in whole units.
    glm::vec2 p = icon->GetPosition() + GetPosition();
    if (auto slot = icon->GetParent()) p += slot->GetPosition();
    if (m_List) p += m_List->GetPosition();
    auto object = MatchObject();
    if (object && object->GetBoard())
        object->GetBoard()->SetBoardValue(type, id, icon->GetScale().x,
                                          glm::ivec2(static_cast<int>(p.x), static_cast<int>(p.y)));
}

void CMatchInventoryPanel::OnSlotUsed(const std::shared_ptr<Core::CNode>& slot) {
    // A slot without children was already cleared by ResetSlots during the flight, so this use no
    // longer closes the drawer. The test has to come before RemoveSlot, which empties the slot.
    if (!slot->GetChildren().empty()) {
        Close();
        m_Idle = true;
    }
    RemoveSlot(slot);
    // Keeps at least seven slots: 7 drops to 6 and one is added at the back. With 9, 8 remain and
    // the list moves one step left, as if the button had been pressed.
    if (static_cast<int>(m_SlotNodes.size()) < kVisibleSlots)
        CreateSlot(false);
    else
        ReceiveMessage(Message("LeftBtn", "press"));
    UpdateScrollButtons();
}

// ---------------------------------------------------------------- mouse

bool CMatchInventoryPanel::HitsChild(const std::string& name, const glm::ivec2& position) {
    auto child = GetChild(name);
    // Hidden parts don't count, so a scroll button that is switched off takes no press.
    return child && child->IsVisible() && child->HitTest(position.x, position.y);
}

bool CMatchInventoryPanel::HitsFrameParts(const glm::ivec2& position) {
    return HitsChild("Back", position) || HitsChild("LeftBtn", position) || HitsChild("RightBtn", position);
}

bool CMatchInventoryPanel::MouseMove(const glm::ivec2& position) {
    Core::CControl::MouseMove(position);
    if (!GetEnable()) return false;
    return HitsFrameParts(position) || HitsChild("TopNode", position);
}

bool CMatchInventoryPanel::MouseDown(const glm::ivec2& position, int button) {
    Core::CControl::MouseDown(position, button);
    if (!GetEnable()) return false;
    const bool frame = HitsFrameParts(position);
    const bool top = HitsChild("TopNode", position);
    // The tab toggles: it closes an open drawer and opens a closed one. A press outside can only
    // close, and one on the body or the scroll buttons alone does neither.
    if (!frame || top) {
        if (m_Idle && !m_TutorialShown && m_IsOpen) {
            // The hold is released first, since Close refuses while it is set.
            m_HoldOpen = false;
            Close();
        } else if (top && !m_IsOpen) {
            Open();
        }
    }
    if (!frame && !top) return false;
    if (auto object = MatchObject()) object->ReceiveMessage(Message("ui_clicked", ""));
    return true;
}
