#include "match3/MatchFactories.h"

#include "match3/board/MatchLayerObject.h"
#include "ui/ControlFactory.h"

void RegisterMatchControlFactories() {
    Core::RegisterControlFactory("MatchLayerObject", &Core::CreateWithChildren<Match::MatchLayerObject>);
}
