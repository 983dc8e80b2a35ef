/*
 * Ties the type names used in layer XML to the functions that build the front-end's controls. Each
 * name is matched with a creator from the control factory, and the help demonstrations go through
 * a registration template of their own.
 */
#include "frontend/FrontendFactories.h"

#include "frontend/ChangeUserLayerObject.h"
#include "frontend/CreditsLayerObject.h"
#include "frontend/HelpLayerObject.h"
#include "frontend/MainMenuClouds.h"
#include "frontend/NewUserLayerObject.h"
#include "frontend/SplashLayerObject.h"
#include "frontend/help/HelpAnimation.h"
#include "frontend/help/HelpAnimation_1.h"
#include "frontend/help/HelpAnimation_2.h"
#include "frontend/help/HelpAnimation_3.h"
#include "frontend/help/HelpAnimation_4.h"
#include "frontend/help/HelpAnimation_5.h"
#include "frontend/help/HelpAnimation_6.h"
#include "ui/ControlFactory.h"

void RegisterFrontendControlFactories() {
    Core::RegisterControlFactory("NewUserLayerObject", &Core::CreateWithInitFromXml<NewUserLayerObject>);
    // Uses the creator without an InitFromXml step, since this class declares no such method; a
    // class that builds itself from its element, as CreditsLayerObject does, needs the other
    // creator.
    Core::RegisterControlFactory("ChangeUserLayerObject", &Core::CreateWithChildren<ChangeUserLayerObject>);
    Core::RegisterControlFactory("SplashLayerObject", &Core::CreateWithInitFromXml<SplashLayerObject>);
    Core::RegisterControlFactory("MainMenuClouds", &Core::CreateWithInitFromXml<MainMenuClouds>);
    Core::RegisterControlFactory("HelpLayerObject", &Core::CreateWithInitFromXml<HelpLayerObject>);
    Core::RegisterControlFactory("CreditsLayerObject", &Core::CreateWithInitFromXml<CreditsLayerObject>);
    // Each string has to stay paired with its own class, as the template argument alone decides
    // what is built.
    HelpDemo::RegisterHelpAnimation<CHelpAnimation_1>("HelpAnimation_1");
    HelpDemo::RegisterHelpAnimation<CHelpAnimation_2>("HelpAnimation_2");
    HelpDemo::RegisterHelpAnimation<CHelpAnimation_3>("HelpAnimation_3");
    HelpDemo::RegisterHelpAnimation<CHelpAnimation_4>("HelpAnimation_4");
    HelpDemo::RegisterHelpAnimation<CHelpAnimation_5>("HelpAnimation_5");
    HelpDemo::RegisterHelpAnimation<CHelpAnimation_6>("HelpAnimation_6");
}
