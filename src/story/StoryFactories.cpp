/*
 * Binds three layer XML type names to the functions that create their controls, so
 * RegisterStoryControlFactories has to run before a layer using those names is built.
 */
#include "story/StoryFactories.h"

#include "story/cutscenes/CutPlayer.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "story/dialogs/DialogsOnScreen.h"
#include "ui/ControlFactory.h"

void RegisterStoryControlFactories() {
    Core::RegisterControlFactory("DialogsOnScreen", &Core::CreateWithChildren<CDialogsOnScreen>);
    Core::RegisterControlFactory("DialogsLayerObject", &Core::CreateWithInitFromXml<DialogsLayerObject>);
    Core::RegisterControlFactory("CutPlayer", &Core::CreateWithInitFromXml<CCutPlayer>);
}
