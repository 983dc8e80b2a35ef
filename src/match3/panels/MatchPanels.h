#pragma once
// What the board, its power-ups and its strategies ask of the match screen's panels. Each
// panel is a control of the layer "match3_ui" that implements one of these interfaces; a
// getter finds it by name and answers empty when the layer or the control is absent (or the
// control is not that panel), so every caller tests the result. The default of every
// operation does nothing, which is what a panel that does not care about it would do.
//
//   "Resources" IResourcesPanel      "PowerUpPanel"   IPowerUpPanel
//   "MiniMap"   IMiniMap             "JumpMeterPanel" IJumpMeterPanel
//   "TimerPanel" ITimerPanel         "Runes"          IRunesPanel
//   "Inventory" IMatchInventoryPanel "Sequences" (a child of "Resources") ISequencesPanel
//   "PowerUpNotifier" IPowerUpNotifier
// and, on its own layer "ObstaclePopupLayer", "ObstaclePopup" IObstaclePopup.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/UserSetting.h"

namespace Core {
class CNode;
}

namespace Match {
class CMatchBoard;
}
struct ObstacleUnlockingData;

class IResourcesPanel {
public:
    virtual ~IResourcesPanel() = default;
    // Reports BVT_AddResource (id: type, value: amount) on the match board.
    virtual void ReportResourceGain(int resourceType, int amount) {}
    // Adds (or, negative, takes) to the profile's count and shows the new total.
    virtual void AddResource(KX::ResourceType type, int amount) {}
    virtual void FlyResourceToCounter(const std::shared_ptr<Core::CNode>& item, int amount) {}
    // Chip kinds 1 to 3 fly to gold, wood, rock; kind 4 to a power-up button that can charge.
    virtual void FlyChipToCounter(const glm::vec2& screenPosition, int chipKind) {}
};

class IPowerUpButton {
public:
    virtual ~IPowerUpButton() = default;
    // Rebuilds the button from the profile's charge.
    virtual void Refresh() {}
    virtual bool CanCharge() { return false; }
    // Unlocked in this level and not full since: an instant charge goes to such a power-up
    // first.
    virtual bool AwaitsFirstFill() { return false; }
    virtual void Discharge() {}
    // Ends a running drain where it stands: it writes nothing more, so a charge set
    // meanwhile (a village upgrade's refill) stays.
    virtual void StopDraining() {}
    // Reserves the button for an item flying in (it then refuses charges), or frees it.
    virtual void SetBusy(bool busy) {}
};

class IPowerUpPanel {
public:
    virtual ~IPowerUpPanel() = default;
    virtual std::shared_ptr<IPowerUpButton> GetButton(int powerUpType) { return {}; }
    virtual void SetButtonReady(int powerUpType) {}
    virtual void RefreshButtons() {}
    virtual void FlyItemToButton(const std::shared_ptr<Core::CNode>& item) {}
};

class IMiniMap {
public:
    virtual ~IMiniMap() = default;
    virtual void SetupForBoard() {}
    virtual void UpdateViewFrame() {}
    // Repaints from the cells; unexplored ones black unless the whole map is revealed.
    virtual void RedrawMap() {}
    // Asks for a repaint at the next RedrawIfRequested, so that the changes of a frame cost
    // one repaint; a map that keeps no request repaints at once.
    virtual void RequestRedraw() { RedrawMap(); }
    virtual void RedrawIfRequested() {}
    virtual void RevealWholeMap() {}
    virtual void SetJumpUsed(bool used) {}
    virtual void AddMarker(int key, const std::shared_ptr<Core::CNode>& marker, const glm::ivec2& cell) {}
    virtual void RemoveMarker(int key, bool check) {}
};

class ITimerPanel {
public:
    virtual ~ITimerPanel() = default;
    virtual void Start(float unused) {}
    virtual void RestoreLastMinute() {}
    virtual void SetEffectPaused(bool paused) {}
    virtual void SetAlmostExpired() {}
};

class IJumpMeterPanel {
public:
    virtual ~IJumpMeterPanel() = default;
    virtual void AddJumpPoints(float points) {}
    virtual void TopUp() {}
    virtual void ResetForLevel() {}
};

class IRunesPanel {
public:
    virtual ~IRunesPanel() = default;
    virtual void CollectRune(const std::shared_ptr<Core::CNode>& rune) {}
    virtual void ClearRunes() {}
};

class ISequencesPanel {
public:
    virtual ~ISequencesPanel() = default;
    virtual void CreateSequences(bool reset) {}
    // secondaryChipType is -1 when the match has one kind.
    virtual void OnChipsMatched(Match::CMatchBoard& board, int primaryChipType, int secondaryChipType) {}
};

class IMatchInventoryPanel {
public:
    virtual ~IMatchInventoryPanel() = default;
    // The horizontal position of the receiving node, or 676 when it is not above 0.01.
    virtual float CollectItem(const std::shared_ptr<Core::CNode>& item, const std::string& itemName) { return 676.0f; }
    // Items are named by their id ("Pickaxe", "OB_Axe"); obstacle types by their "type".
    virtual void AddObstacleItem(const std::string& itemId, const std::string& obstacleType) {}
    virtual void UseItem(const std::string& itemId, int obstacleId) {}
    virtual void UseKey(const std::string& itemId) {}
    // Empties the drawer for a new level; the level start calls it.
    virtual void ResetSlots() {}
};

// The list of running timed power-ups; the board empties it when it is torn down.
class IPowerUpNotifier {
public:
    virtual ~IPowerUpNotifier() = default;
    // A new icon for a timed power-up of that type, shown in turn; empty when the type has
    // no power-up record.
    virtual std::shared_ptr<Core::CNode> AddIcon(int powerUpType) { return {}; }
    // Queues the icon's leaving.
    virtual void RemoveIcon(const std::shared_ptr<Core::CNode>& icon) {}
    // Drops every icon and every queued step at once.
    virtual void Clear() {}
};

// The card that tells what opens an obstacle.
class IObstaclePopup {
public:
    virtual ~IObstaclePopup() = default;
    // Keeps a copy of the record and rebuilds the card's content for it.
    virtual void SetData(const ObstacleUnlockingData& data) {}
    // Takes the card away when its layer is on the stack: the obstacle's voice stops and the
    // match layer comes back. Nothing happens otherwise.
    virtual void Close() {}
};

// Each takes the named child of "match3_ui"; the resources panel's layer is the caller's.
std::shared_ptr<IResourcesPanel> GetResourcesPanel(const std::string& layerName);
std::shared_ptr<IPowerUpPanel> GetPowerUpPanel();
std::shared_ptr<IMiniMap> GetMiniMap();
std::shared_ptr<IJumpMeterPanel> GetJumpMeterPanel();
std::shared_ptr<ITimerPanel> GetTimerPanel();
std::shared_ptr<IRunesPanel> GetRunesPanel();
std::shared_ptr<IMatchInventoryPanel> GetInventoryPanel();
// The child "Sequences" of the control "Resources".
std::shared_ptr<ISequencesPanel> GetSequencesPanel();
std::shared_ptr<IPowerUpNotifier> GetPowerUpNotifier();
// The control "ObstaclePopup" of the layer "ObstaclePopupLayer".
std::shared_ptr<IObstaclePopup> GetObstaclePopup();
// Closes the obstacle popup (IObstaclePopup::Close) when there is one.
void CloseObstaclePopup();
