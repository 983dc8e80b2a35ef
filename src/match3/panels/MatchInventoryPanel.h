#pragma once
// CMatchInventoryPanel: the drawer of item slots at the bottom of the match screen (control
// "Inventory" of "match3_ui", layer type "MatchInventoryPanel"). It slides 112 units up to
// open. Collected items fly into it and land in a slot with a tooltip; an item an obstacle
// needs shows early as a half-transparent placeholder at the front; used items and keys fly
// up out of their slot and are handed to the board (BVT_ItemLeftInventory 56,
// BVT_KeyLeftInventory 55). The level start calls ResetSlots.
//
// XML children it relies on: "inventoryList" (List1D, the slots), "Back" (the body),
// "TopNode" (the tab above the closed drawer), "LeftBtn"/"RightBtn" (scroll buttons that send
// "press"), "tooltipRenderer" (draws the slots' tips; last). Each missing one skips the step
// that needs it.
//
// Rules a quick version gets wrong:
// - Close is refused while item flights are pending or a tutorial tip holds the drawer; a
//   collection's chained close runs only when the drawer was not held when it started.
// - ResetSlots closes without a slide and leaves flights, their count and the holds alone.
// - A collection waits 0.25 s per pending flight, its own included, and flies along
//   "ItemCollect_{k}" (k = pending flights, 0 beyond 4); its end is read anew every step, so
//   it follows the slot while the list scrolls.
// - UseItem queues behind the last queued action; UseKey runs beside them (after 0.5 s when
//   the drawer had to open).
// - A press outside closes an open, idle, unheld drawer and still reaches the board; presses
//   on "Back", the scroll buttons or the tab are taken and send "ui_clicked" to the board.
// - The first key (64) and pickaxe (3) to land show their tips through "tutorials_layer" and
//   hold the drawer open; without that layer nothing is shown or held.
// Messages: "LeftBtn"/"RightBtn" "press" scroll one slot; "OnHideTutorial" with
// "Tutorial_12" or "Tutorial_28" lets the next outside press close the drawer. Nothing else,
// not even "show" or "hide".

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

namespace Core {
class CLayout1D;
class CToolTip;
class CToolTipRenderer;
}  // namespace Core

class CMatchInventoryPanel : public Core::CControl, public CActionWorker, public IMatchInventoryPanel {
public:
    static constexpr int kVisibleSlots = 7;
    static constexpr float kOpenShift = 112.0f;
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kFlightDelay = 0.25f;
    static constexpr float kCollectTime = 1.5f;
    static constexpr float kUseTime = 1.2f;
    static constexpr float kKeyTime = 0.7f;
    static constexpr float kUseRise = 200.0f;
    static constexpr float kOpenPause = 0.5f;
    static constexpr float kAtOrigin = 676.0f;

    CMatchInventoryPanel(const std::string& name, Core::XmlNode* xml);
    ~CMatchInventoryPanel() override;

    // The "Objects" children, "inventoryList", the closed position. No slots until the first
    // ResetSlots.
    void InitFromXml(const std::shared_ptr<CMatchInventoryPanel>& self, Core::XmlNode* xml);

    void ResetSlots() override;
    // Sends the icon (named after the item, hanging in the panel's parent space) into a slot;
    // returns the slot's x in the list, or 676 when it is not above 0.01.
    float CollectItem(const std::shared_ptr<Core::CNode>& icon, const std::string& itemId) override;
    void AddObstacleItem(const std::string& itemId, const std::string& obstacleType) override;
    void UseItem(const std::string& itemId, int obstacleId) override;
    void UseKey(const std::string& itemId) override;
    void Open();
    void Close();

    void Update(float dt) override;
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseWheel(float dx, float dy) override {}
    void ReceiveMessage(const Message& message) override;

    // ---- inspection ----
    const std::vector<std::shared_ptr<Core::CNode>>& GetSlots() const { return m_SlotNodes; }
    const std::shared_ptr<Core::CLayout1D>& GetList() const { return m_List; }
    std::shared_ptr<Core::CNode> FindSlotWithItem(const std::string& itemId) const;
    int CountEmptySlots() const;
    int GetSlotIndex(const std::shared_ptr<Core::CNode>& slot) const;
    bool IsOpen() const { return m_IsOpen; }
    bool IsHeldOpen() const { return m_HoldOpen; }
    bool IsIdle() const { return m_Idle; }
    bool IsTutorialShown() const { return m_TutorialShown; }
    int GetPendingFlights() const { return m_PendingFlights; }
    const glm::vec2& GetClosedPosition() const { return m_ClosedPosition; }

private:
    std::shared_ptr<Core::CNode> CreateSlot(bool atFront);
    void RemoveSlot(const std::shared_ptr<Core::CNode>& slot);
    std::shared_ptr<Core::CNode> GetFreeSlot();
    int GetFirstEmptySlotIndex();
    void ScrollTo(int index);
    void ScrollBy(int step);
    void UpdateScrollButtons();
    bool HitsFrameParts(const glm::ivec2& position);
    bool HitsChild(const std::string& name, const glm::ivec2& position);
    float IconFit(const glm::vec2& size) const;
    void SlideTo(const glm::vec2& target);
    // Gives the tooltip to the renderer and hangs it on the slot as "toolTip".
    void AttachToolTip(const std::shared_ptr<Core::CNode>& slot, const std::shared_ptr<Core::CToolTip>& tip);
    // Unregisters the slot's "toolTip" from the renderer.
    void DropToolTip(const std::shared_ptr<Core::CNode>& slot);

    void OnItemArrived(const std::shared_ptr<Core::CNode>& slot, const std::shared_ptr<Core::CNode>& icon);
    void OnHandedOver(const std::shared_ptr<Core::CNode>& icon, int type, int id);
    void OnSlotUsed(const std::shared_ptr<Core::CNode>& slot);
    void StartUse(const std::string& itemId, bool key, int obstacleId);

    std::shared_ptr<Core::CLayout1D> m_List;
    glm::vec2 m_ClosedPosition{0.0f, 0.0f};
    glm::vec2 m_SlotSize{0.0f, 0.0f};  // of the first slot ever made
    bool m_IsOpen = false;
    bool m_HoldOpen = false;
    bool m_Idle = true;
    std::vector<std::shared_ptr<Core::CNode>> m_SlotNodes;
    int m_PendingFlights = 0;
    bool m_TutorialShown = false;
};

// An item's tooltip from the template: "Items.<name>" and, when a group of the game database
// lists the name among its ";"-separated members (whole names; the last such group wins),
// "UI.InventoryCategory" followed by "UI.InventoryCategory_<key>". Empty when the template is
// missing or is no tooltip.
std::shared_ptr<Core::CToolTip> CreateItemInfoPopup(const std::string& templateName, int itemNumber);
