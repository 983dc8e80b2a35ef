#pragma once
// The match-3 board's part of the script interface, registered between the settings and the
// UI controls (the entry point installs it with Core::SetGameScriptRegistrar):
//   "GameField" and its global "gameField" (rune stones, chest keys);
//   the enums TileType, CellType, ChipAttribute, BoardValueType (the names scripts use),
//   GameBoardState and BoardPauseType;
//   "TiledProperties" (haveProperty, getPropertyValue, propertyIs), handed to "init_cell";
//   "Cell" with its geometry setters, transforms and fields, "createGlowingPiece" and
//   "hideCursorGlow";
//   "MatchBoard" (cells, refresh, board values, actions, pause, state, hints);
//   "MatchLayerObject" (get_board, receive_message) and its cast pair with "Control";
//   the match panels' part (match3/panels/PanelsScriptInterface.h).

#include "script/AngelScript.h"

namespace Match {

void RegisterMatchScriptInterface(asIScriptEngine* engine);

}  // namespace Match
