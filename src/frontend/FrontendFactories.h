#pragma once
// The front-end's layer objects in the control factory: "SplashLayerObject",
// "NewUserLayerObject", "ChangeUserLayerObject", "MainMenuClouds", "HelpLayerObject" and
// "CreditsLayerObject", and the help demonstrations "HelpAnimation_1" .. "HelpAnimation_6"
// (the profile buttons are engine controls).
void RegisterFrontendControlFactories();
