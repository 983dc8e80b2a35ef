/*
 * Looks the match screen's panels up afresh on each call: a layer by name, then its named child,
 * then a cast to the interface the caller wants. No pointer is kept here, so a getter follows what
 * the layer holds at that moment, and a failure at any of the three stages ends in the same empty
 * result.
 */
#include "match3/panels/MatchPanels.h"

#include "app/Constants.h"
#include "core/Layer.h"
#include "core/LayerList.h"

namespace {

std::shared_ptr<Core::CNode> FindChild(const std::string& layerName, const std::string& name) {
    auto layer = Core::GetLayer(layerName);
    return layer ? layer->GetChild(name) : nullptr;
}

template <class T>
std::shared_ptr<T> FindPanel(const std::string& name) {
    // Casting an empty pointer gives an empty pointer, so a missing layer or child needs no test
    // of its own here.
    return std::dynamic_pointer_cast<T>(FindChild(kMatch3UiLayerName, name));
}

}  // namespace

std::shared_ptr<IResourcesPanel> GetResourcesPanel(const std::string& layerName) {
    return std::dynamic_pointer_cast<IResourcesPanel>(FindChild(layerName, "Resources"));
}
std::shared_ptr<IPowerUpPanel> GetPowerUpPanel() { return FindPanel<IPowerUpPanel>("PowerUpPanel"); }
std::shared_ptr<IMiniMap> GetMiniMap() { return FindPanel<IMiniMap>("MiniMap"); }
std::shared_ptr<IJumpMeterPanel> GetJumpMeterPanel() { return FindPanel<IJumpMeterPanel>("JumpMeterPanel"); }
std::shared_ptr<ITimerPanel> GetTimerPanel() { return FindPanel<ITimerPanel>("TimerPanel"); }
std::shared_ptr<IRunesPanel> GetRunesPanel() { return FindPanel<IRunesPanel>("Runes"); }
std::shared_ptr<IMatchInventoryPanel> GetInventoryPanel() { return FindPanel<IMatchInventoryPanel>("Inventory"); }
std::shared_ptr<IPowerUpNotifier> GetPowerUpNotifier() { return FindPanel<IPowerUpNotifier>("PowerUpNotifier"); }
std::shared_ptr<IObstaclePopup> GetObstaclePopup() {
    return std::dynamic_pointer_cast<IObstaclePopup>(FindChild(kObstaclePopupLayerName, "ObstaclePopup"));
}
void CloseObstaclePopup() {
    if (auto popup = GetObstaclePopup()) popup->Close();
}

std::shared_ptr<ISequencesPanel> GetSequencesPanel() {
    auto resources = FindChild(kMatch3UiLayerName, "Resources");
    // The parent is used as a plain node, so it need not pass the IResourcesPanel cast for its
    // child to be found.
    return resources ? std::dynamic_pointer_cast<ISequencesPanel>(resources->GetChild("Sequences")) : nullptr;
}
