#include "match3/MatchFactories.h"

#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/PowerUpNotifier.h"
#include "ui/ControlFactory.h"

void RegisterMatchControlFactories() {
    Core::RegisterControlFactory("MatchLayerObject", &Core::CreateWithChildren<Match::MatchLayerObject>);
    Core::RegisterControlFactory("PowerUpNotifier", &Core::CreateWithChildren<CPowerUpNotifier>);
}
