#pragma once
// The numbered board values through which the board, its strategies, the match rule, the
// power-ups and the panels report events to every strategy (CMatchBoard::SetBoardValue).
// A value carries an int id, a float value and a cell or pixel position; what they mean
// depends on the type and is noted beside it. Ids 0, 4, 7, 10, 18, 19 and 31 are unused.

namespace Match {

enum BoardValueType : int {
    BVT_LevelEnded = 1,       // entering Win or Failed
    BVT_FlyFinished = 2,      // a camera flight ended
    BVT_ViewCenter = 3,       // pos: the cell under the layout's centre
    BVT_FlyStart = 5,         // fly to cell pos with zoom; id 1 asks for FlyFinishedNotify
    BVT_PanSpeedFactor = 6,   // value: drift factor of matches
    BVT_ChipGet = 8,          // id: chip type taken off cell pos
    BVT_RefreshBoardPos = 9,  // the board scale changed
    BVT_ChipsFell = 11,       // a settle step moved a chip
    BVT_NoMoreMoves = 12,
    BVT_ClickOutside = 13,         // pos: the press in board pixels
    BVT_CellClick = 14,            // pos: the pressed cell
    BVT_HoverCellChanged = 15,     // pos: the new cell, (-1, -1) for none
    BVT_HoverCellLeft = 16,        // pos: the cell left
    BVT_TileGet = 17,              // id: tile type after, value: the removed one
    BVT_GlowingPieceExplode = 20,  // id 3..6 by the piece's size
    BVT_ItemFound = 21,            // id: item number uncovered at pos
    BVT_ItemGet = 22,              // give item id at pos
    BVT_UnlockObstacle = 23,       // id, or -1 for the obstacle at pos
    BVT_AddResource = 24,          // id: resource type, value: amount (negative pays)
    BVT_BlockTreasureChestPopup = 25,
    BVT_UnlockTreasureChest = 26,
    BVT_TreasureChestMinigameClosed = 27,
    BVT_TreasureChestOpened = 28,  // pos: the chest's cell
    BVT_AreaOpened = 29,           // id: the obstacle whose area opened
    BVT_CellExplored = 30,         // pos: the cell seen for the first time
    BVT_PowerUpStrikeEnd = 32,
    BVT_AllRunesCollected = 33,
    BVT_TimerRunOut = 34,
    BVT_Resurrect = 35,
    BVT_BoardReady = 36,
    BVT_MoveField = 37,  // pos: camera step in cells
    BVT_FlyStartWithoutScale = 38,
    BVT_UninitMap = 39,
    BVT_CursorChanged = 40,
    BVT_UnlockPowerUp = 41,   // id: the power-up
    BVT_BoardMouseDown = 42,  // pos: the press in board pixels
    BVT_ObstacleEyeButtonPress = 43,
    BVT_WholeMapSeen = 44,
    BVT_AllItemsFound = 45,
    BVT_SequenceComplete = 46,
    BVT_SequenceBroken = 47,
    BVT_ResourcesChanged = 48,  // id: resource, value: change
    BVT_PowerUpUsed = 49,       // id: power-up type
    BVT_BigCascade = 50,        // after BoardSettled, for 8 or more matches
    BVT_MapRevealed = 51,
    BVT_SplashChance = 52,
    BVT_BoardSettled = 53,
    BVT_LayerDisabled = 54,
    BVT_KeyLeftInventory = 55,   // value: icon scale, pos: its layout position
    BVT_ItemLeftInventory = 56,  // id: obstacle, value: icon scale, pos: layout position
    BVT_BlinkObstacle = 57,      // id >= 0 starts, < 0 stops
    BVT_Tutorial22Closed = 58,
    BVT_CellStrike = 59,
    BVT_EyeBallPressed = 60,
    BVT_SetLockPickerActive = 61,
    BVT_HiddenAreaReached = 62,
    BVT_MoveItemToUnlockOB = 63,
    BVT_CameraStopped = 64,
    BVT_FlyFinishedNotify = 65,
    BVT_PowerUpClicked = 66,  // id: power-up type
    BVT_RollBackProgress = 67,
    BVT_BackgroundParallax = 68,  // id 1 freezes the background
    BVT_StartLevelIntroAnim = 69,
    BVT_InitTimer = 70,
};

// Kinds of a reported match, and of a pending refresh.
enum RefreshType : int {
    RF_None = 0,    // also a power-up strike, and a match found with nothing pending
    RF_Settle = 1,  // cascade: settling after cell animations or camera moves
    RF_Swap = 2,    // the first match after the player's swap
};

}  // namespace Match
