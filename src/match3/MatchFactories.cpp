/*
 * Registers the match board's control classes by type string, each with the template function that
 * creates it.
 */
#include "match3/MatchFactories.h"

#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/PowerUpNotifier.h"
#include "match3/panels/JumpMeterPanel.h"
#include "match3/panels/MatchInventoryPanel.h"
#include "match3/panels/MiniMap.h"
#include "match3/panels/ObstaclePopup.h"
#include "match3/panels/PowerUpPanel.h"
#include "match3/panels/ResourcesPanel.h"
#include "match3/panels/RunesPanel.h"
#include "match3/panels/SequencesPanel.h"
#include "match3/panels/TimerPanel.h"
#include "ui/ControlFactory.h"

void RegisterMatchControlFactories() {
    // The string is the lookup key and is independent of the class name: renaming a class leaves
    // it alone, while changing the string cuts off the layers that use it.
    Core::RegisterControlFactory("MatchLayerObject", &Core::CreateWithChildren<Match::MatchLayerObject>);
    Core::RegisterControlFactory("PowerUpNotifier", &Core::CreateWithChildren<CPowerUpNotifier>);
    Core::RegisterControlFactory("MatchInventoryPanel", &Core::CreateWithInitFromXml<CMatchInventoryPanel>);
    Core::RegisterControlFactory("RunesPanel", &Core::CreateWithInitFromXml<CRunesPanel>);
    Core::RegisterControlFactory("PowerUpPanel", &Core::CreateWithInitFromXml<CPowerUpPanel>);
    Core::RegisterControlFactory("TimerPanel", &Core::CreateWithInitFromXml<CTimerPanel>);
    // Singular here, although the class is CResourcesPanel; the next key, "Sequences", likewise
    // lacks the "Panel" of its class.
    Core::RegisterControlFactory("ResourcePanel", &Core::CreateWithChildren<CResourcesPanel>);
    Core::RegisterControlFactory("Sequences", &Core::CreateWithInitFromXml<CSequencesPanel>);
    Core::RegisterControlFactory("JumpMeterPanel", &Core::CreateWithInitFromXml<CJumpMeterPanel>);
    Core::RegisterControlFactory("MiniMap", &Core::CreateWithInitFromXml<CMiniMap>);
    Core::RegisterControlFactory("ObstaclePopup", &Core::CreateWithChildren<CObstaclePopup>);
}
