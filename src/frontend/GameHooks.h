#pragma once
// Ties the game to the engine: the control factory learns the game's types and the script
// interface the board's declarations. Called once before the application starts.
void InstallGameHooks();
