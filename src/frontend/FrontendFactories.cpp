#include "frontend/FrontendFactories.h"

#include "frontend/ChangeUserLayerObject.h"
#include "frontend/NewUserLayerObject.h"
#include "frontend/SplashLayerObject.h"
#include "ui/ControlFactory.h"

void RegisterFrontendControlFactories() {
  Core::RegisterControlFactory("NewUserLayerObject", &Core::CreateWithInitFromXml<NewUserLayerObject>);
  Core::RegisterControlFactory("ChangeUserLayerObject", &Core::CreateWithChildren<ChangeUserLayerObject>);
  Core::RegisterControlFactory("SplashLayerObject", &Core::CreateWithInitFromXml<SplashLayerObject>);
}
