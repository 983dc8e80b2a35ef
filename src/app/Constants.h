#pragma once
// Names and layout sizes that many parts of the game share: one definition each, so a layer,
// atlas or cell size is changed in one place. Layout sizes are in layout units (the screens
// are 1920 by 1080); nothing scales them at run time.

// --- The screen --------------------------------------------------------------------------------
// Every screen is laid out in 1920 by 1080 layout units (GetLayoutSize answers the same).
inline constexpr float kLayoutWidth = 1920.0f;
inline constexpr float kLayoutHeight = 1080.0f;

// --- Layers ----------------------------------------------------------------------------------
inline constexpr const char* kMatch3LayerName = "match3_layer";   // the match-3 board
inline constexpr const char* kMatch3UiLayerName = "match3_ui";    // the match-3 screen's panels
inline constexpr const char* kVillageUiLayerName = "village_ui";  // the village's panels

// --- Atlases and folders -----------------------------------------------------------------------
inline constexpr const char* kItemsAtlasPath = "art/ui/items/items_atlas.xml";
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
