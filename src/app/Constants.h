#pragma once
// Names and layout sizes that many parts of the game share: one definition each, so a layer,
// atlas or cell size is changed in one place. Layout sizes are in layout units (the screens
// are 1920 by 1080); nothing scales them at run time.

// --- The screen --------------------------------------------------------------------------------
// Every screen is laid out in 1920 by 1080 layout units (GetLayoutSize answers the same).
inline constexpr float kLayoutWidth = 1920.0f;
inline constexpr float kLayoutHeight = 1080.0f;

// --- Layers ----------------------------------------------------------------------------------
// The names the layer files give the layers the code looks up (data/layers/*.xml; the layer
// scripts name them too).
inline constexpr const char* kMatch3LayerName = "match3_layer";                          // the match-3 board
inline constexpr const char* kMatch3UiLayerName = "match3_ui";                           // the match-3 screen's panels
inline constexpr const char* kVillageLayerName = "village_layer";                        // the village scene
inline constexpr const char* kVillageUiLayerName = "village_ui";                         // the village's panels
inline constexpr const char* kVillageNewUpgradeLayerName = "village_new_upgrade_layer";  // "new upgrade" note
inline constexpr const char* kTutorialsLayerName = "tutorials_layer";                    // the tutorial tips
inline constexpr const char* kDialogsLayerName = "dialogs_layer";                        // the dialog viewer
inline constexpr const char* kJournalLayerName = "Journal";                              // the journal
inline constexpr const char* kObstaclePopupLayerName = "ObstaclePopupLayer";             // the obstacle card
inline constexpr const char* kTreasureChestLayerName = "TreasureChestPopup";             // the chest card
inline constexpr const char* kLevelStatisticLayerName = "LevelSatisticPopup";            // a level's summary
inline constexpr const char* kMinigameLayerName = "minigame_layer";                      // the puzzle host
inline constexpr const char* kConfirmLayerName = "confirm_layer";                        // a yes/no question
inline constexpr const char* kConfirmExitLayerName = "confirmexit_layer";                // "quit the game?"
inline constexpr const char* kPauseLayerName = "pause_layer";                            // the pause menu
inline constexpr const char* kOptionsLayerName = "options_layer";                        // the options screen
inline constexpr const char* kMainMenuLayerName = "mainmenu_layer";                      // the main menu
inline constexpr const char* kChangeUserLayerName = "changeuser_layer";                  // the player list
inline constexpr const char* kNewUserLayerName = "newuser_layer";                        // a new player's name
inline constexpr const char* kHelpLayerName = "help_layer";                              // the help pages
inline constexpr const char* kCreditsLayerName = "credits_layer";                        // the credits
inline constexpr const char* kDebugLayerName = "debug_layer";                            // the debug views
inline constexpr const char* kSaveNoticeLayerName = "savenotice_layer";                  // a save that failed

// --- Messages and controls shared by several screens ------------------------------------------
// Posted to the tutorials layer: show or hide a tip (argument: the tip's id, or empty).
inline constexpr const char* kShowTutorialMsg = "ShowTutorial";
inline constexpr const char* kHideTutorialMsg = "HideTutorial";
// The match-3 layer object, a control of the match-3 layer.
inline constexpr const char* kMatch3ObjectName = "match3_object";
// The font of most labels drawn by code.
inline constexpr const char* kRomanFont40 = "BmRoman40";

// --- Atlases and folders -----------------------------------------------------------------------
inline constexpr const char* kItemsAtlasPath = "art/ui/items/items_atlas.xml";
inline constexpr const char* kGameResourcesAtlasPath = "art/ui/game_resources_atlas.xml";
inline constexpr const char* kMainMenuAtlasPath = "art/ui/mainmenu_atlas.xml";
inline constexpr const char* kChipsSheetPath = "art/match3/board/chips_sheet.xml";
inline constexpr const char* kCellsSheetPath = "art/match3/board/cells_sheet.xml";
inline constexpr const char* kMatch3UiAtlasPath = "art/match3/ui/match3_ui_atlas.xml";
inline constexpr const char* kBonusIconsAtlasPath = "art/ui/bonus_icons_atlas.xml";
inline constexpr const char* kUpgradeIconsAtlasPath = "art/ui/upgrade_icons_atlas.xml";
inline constexpr const char* kVillageUiAtlasPath = "art/ui/village_ui_atlas.xml";
inline constexpr const char* kSplashFolder = "data/splash/";

// --- Board geometry ---------------------------------------------------------------------------
// One board cell; the halves place a chip on its cell's centre.
inline constexpr int kCellWidth = 76;
inline constexpr int kCellHeight = 76;
inline constexpr int kHalfCellWidth = kCellWidth / 2;
inline constexpr int kHalfCellHeight = kCellHeight / 2;
// A chip's sprite (84 units) is larger than its cell; the board centres it with the half.
inline constexpr float kChipWidth = 84.0f;
inline constexpr float kChipHeight = 84.0f;
inline constexpr int kHalfChipWidth = 84 / 2;
inline constexpr int kHalfChipHeight = 84 / 2;

// --- Village and minigames ----------------------------------------------------------------------
// A village character's walking speed in layout units per second at speed factor 1.
inline constexpr float kVillagerWalkSpeed = 370.0f;
// Row height factor of the hexagonal move-water grid: the square root of three over two.
inline constexpr float kHalfRootOfThree = 0.8660254f;
// The quest panel's shift: closed, it lies this far from its open place.
inline constexpr float kQuestPanelShiftX = -390.0f;
inline constexpr float kQuestPanelShiftY = 0.0f;
