/*
 * Ties a layer-object type name to the template function that creates it from XML.
 */
#include "minigames/MinigameFactories.h"

#include "minigames/MiniGameLayerObject.h"
#include "ui/ControlFactory.h"

void RegisterMinigameControlFactories() {
    Core::RegisterControlFactory("MiniGameLayerObject", &Core::CreateWithInitFromXml<MiniGameLayerObject>);
}
