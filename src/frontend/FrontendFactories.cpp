#include "frontend/FrontendFactories.h"

#include "frontend/ChangeUserLayerObject.h"
#include "frontend/CreditsLayerObject.h"
#include "frontend/HelpLayerObject.h"
#include "frontend/MainMenuClouds.h"
#include "frontend/NewUserLayerObject.h"
#include "frontend/SplashLayerObject.h"
#include "ui/ControlFactory.h"

void RegisterFrontendControlFactories() {
  Core::RegisterControlFactory("NewUserLayerObject", &Core::CreateWithInitFromXml<NewUserLayerObject>);
  Core::RegisterControlFactory("ChangeUserLayerObject", &Core::CreateWithChildren<ChangeUserLayerObject>);
  Core::RegisterControlFactory("SplashLayerObject", &Core::CreateWithInitFromXml<SplashLayerObject>);
  Core::RegisterControlFactory("MainMenuClouds", &Core::CreateWithInitFromXml<MainMenuClouds>);
  Core::RegisterControlFactory("HelpLayerObject", &Core::CreateWithInitFromXml<HelpLayerObject>);
  Core::RegisterControlFactory("CreditsLayerObject", &Core::CreateWithInitFromXml<CreditsLayerObject>);
}
