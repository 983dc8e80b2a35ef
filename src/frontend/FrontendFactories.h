#pragma once
// The front-end's layer objects in the control factory: "SplashLayerObject",
// "NewUserLayerObject", "ChangeUserLayerObject", "MainMenuClouds", "HelpLayerObject" and
// "CreditsLayerObject" (the profile buttons are engine controls).
void RegisterFrontendControlFactories();
