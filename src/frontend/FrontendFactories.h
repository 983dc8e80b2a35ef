#pragma once
// The front-end's layer objects in the control factory: "SplashLayerObject",
// "NewUserLayerObject" and "ChangeUserLayerObject" (the profile buttons are engine controls).
void RegisterFrontendControlFactories();
