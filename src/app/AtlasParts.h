#pragma once
// Every atlas part (and every loose picture of the puzzle editors) that the game's code asks
// for by name, in one place, each under the atlas it is asked of: the code names a part only
// through what this header holds, and the content test walks kAtlases and kFamilies and fails
// on any name its atlas does not hold. A part whose name is made at run time is made here too:
// numbered ones by a Family, those named after a record of the game's data (an item, a power-up,
// a quest giver, a profile's cursor) by Named.

#include <array>
#include <span>
#include <string>

#include "app/Constants.h"

namespace Parts {

namespace Match3Ui {
inline constexpr const char* kAtlas = kMatch3UiAtlasPath;
inline constexpr char kLightningBolt[] = "LightningBolt.png";
inline constexpr char kTornadoRing[] = "TornadoRing.png";
inline constexpr char kCheckMark[] = "CheckMark.png";
inline constexpr char kObstacleLockedButton[] = "obLockedButton.png";
inline constexpr char kRuneSlots[] = "RuneSlots.png";
inline constexpr char kRuneSlotBlocker[] = "RuneSlotBlocker.png";
inline constexpr char kInventorySlot[] = "InventorySlot.png";
inline constexpr char kPowerUpSlot[] = "PowerUpSlot.png";
inline constexpr char kPowerUpSlotFiller[] = "PowerUpSlotFiller.png";
inline constexpr char kPowerUpSlotLocked[] = "PowerUpSlotLocked.png";
inline constexpr char kJumpRect[] = "JumpRect.png";
inline constexpr char kLockedObstacle[] = "lockedObstacle.png";
inline constexpr char kBlinkChest[] = "BlinkChest.png";
inline constexpr char kCompassArrow[] = "CompassArrow.png";
inline constexpr char kMiniMapRune[] = "MiniMapRune.png";
inline constexpr char kMiniMapMarker[] = "MiniMapMarker.png";
inline constexpr char kMiniMapGreenCheck[] = "MiniMapGreenCheck.png";
inline constexpr char kMiniMapChest[] = "MiniMapChest.png";
inline constexpr char kMiniMapChestPuzzle[] = "MiniMapChestPuzzle.png";
inline constexpr char kMiniMapChestOpen[] = "MiniMapChestOpen.png";
inline constexpr char kMiniMapChestOpenPuzzle[] = "MiniMapChestOpenPuzzle.png";
inline constexpr std::array kAll{kLightningBolt,        kTornadoRing,       kCheckMark,
                                 kObstacleLockedButton, kRuneSlots,         kRuneSlotBlocker,
                                 kInventorySlot,        kPowerUpSlot,       kPowerUpSlotFiller,
                                 kPowerUpSlotLocked,    kJumpRect,          kLockedObstacle,
                                 kBlinkChest,           kCompassArrow,      kMiniMapRune,
                                 kMiniMapMarker,        kMiniMapGreenCheck, kMiniMapChest,
                                 kMiniMapChestPuzzle,   kMiniMapChestOpen,  kMiniMapChestOpenPuzzle};
// The mini-map's mark of a kind of the game's data (a vein's resource, an obstacle's type).
inline std::string MiniMapMarkOf(const std::string& kind) { return "MiniMap_" + kind + ".png"; }
}  // namespace Match3Ui

namespace GameResources {
inline constexpr const char* kAtlas = kGameResourcesAtlasPath;
inline constexpr char kCursorLens[] = "cursorLens.png";
inline constexpr char kDialogBlackHaze[] = "DialogBlackHaze.png";
// The icons of gold, wood and rock, by resource kind 0, 1, 2.
inline constexpr std::array kResourceIcons{"iconGold.png", "iconWood.png", "iconRock.png"};
inline constexpr std::array kAll{kCursorLens, kDialogBlackHaze, kResourceIcons[0], kResourceIcons[1],
                                 kResourceIcons[2]};
}  // namespace GameResources

namespace Items {
inline constexpr const char* kAtlas = kItemsAtlasPath;
inline constexpr char kScroll[] = "scroll.png";
inline constexpr std::array kAll{kScroll};
}  // namespace Items

namespace MainMenu {
inline constexpr const char* kAtlas = kMainMenuAtlasPath;
inline constexpr char kChangeUserBack[] = "ChangeUserBtnBack.png";
inline constexpr char kHelpButtonNormal[] = "HelpBtnNormal.png";
inline constexpr char kHelpButtonOver[] = "HelpBtnOver.png";
inline constexpr char kListBoxItemGlow[] = "ListBoxItemGlow.png";
inline constexpr char kCrossBack[] = "optionsCrossBack.png";
inline constexpr char kCross[] = "optionsCross.png";
inline constexpr std::array kAll{kChangeUserBack,  kHelpButtonNormal, kHelpButtonOver,
                                 kListBoxItemGlow, kCrossBack,        kCross};
}  // namespace MainMenu

namespace VillageUi {
inline constexpr const char* kAtlas = kVillageUiAtlasPath;
inline constexpr char kQuestPanelTab[] = "questPanelTab2.png";
inline constexpr std::array kAll{kQuestPanelTab};
}  // namespace VillageUi

namespace Minigames {
inline constexpr char kAtlas[] = "art/minigames/minigames_atlas.xml";
inline constexpr char kTempBox[] = "MT_TempBox.png";
inline constexpr std::array kAll{kTempBox};
}  // namespace Minigames

namespace Glyphs {
inline constexpr char kAtlas[] = "art/minigames/glyphs_atlas.xml";
inline constexpr char kGrid[] = "GL_grid.png";
inline constexpr char kSelection[] = "GL_Selection.png";
inline constexpr std::array kAll{kGrid, kSelection};
}  // namespace Glyphs

namespace MoveWater {
inline constexpr char kAtlas[] = "art/minigames/movewater_atlas.xml";
inline constexpr char kSlotLight[] = "MW_slotlight.png";
inline constexpr char kStream[] = "MW_woter.png";
inline constexpr char kPipeNormal[] = "MW_PipeNormal.png";
inline constexpr char kPipeFixed[] = "MW_PipeImmuvable.png";
inline constexpr char kLongStick[] = "MW_longstick.png";
inline constexpr char kNodeFull[] = "MW_node_full.png";
inline constexpr std::array kAll{kSlotLight, kStream, kPipeNormal, kPipeFixed, kLongStick, kNodeFull};
}  // namespace MoveWater

namespace LightCave {
inline constexpr char kAtlas[] = "art/minigames/lightcave_atlas.xml";
inline constexpr char kMirror[] = "LC_Mirror.png";
inline constexpr char kMirrorOver[] = "LC_MirrorOver.png";
inline constexpr char kSunSymbol[] = "LC_SunSymbol.png";
inline constexpr char kSunLight[] = "LC_SunLight.png";
inline constexpr char kRay[] = "LC_Ray.png";
inline constexpr char kBlink[] = "LC_Blink.png";
inline constexpr std::array kAll{kMirror, kMirrorOver, kSunSymbol, kSunLight, kRay, kBlink};
}  // namespace LightCave

namespace RaftBuilder {
inline constexpr char kAtlas[] = "art/minigames/raftbuilder_atlas.xml";
inline constexpr char kPointInactive[] = "RB_PointInactive.png";
inline constexpr char kPointActive[] = "RB_PointActive.png";
inline constexpr char kPoint[] = "RB_Point.png";
inline constexpr char kKnotGlow[] = "RB_KnotGlow.png";
inline constexpr char kRopeTile[] = "RB_RopeTile.png";
inline constexpr std::array kAll{kPointInactive, kPointActive, kPoint, kKnotGlow, kRopeTile};
}  // namespace RaftBuilder

namespace Castle {
inline constexpr char kAtlas[] = "art/minigames/castle_atlas.xml";
inline constexpr char kOk[] = "CA_Ok.png";
inline constexpr char kBlack[] = "CA_Black.png";
inline constexpr char kGold[] = "CA_Gold.png";
inline constexpr char kFlag[] = "CA_Flag.png";
inline constexpr std::array kAll{kOk, kBlack, kGold, kFlag};
}  // namespace Castle

namespace Bridge {
inline constexpr char kAtlas[] = "art/minigames/bridge_atlas.xml";
inline constexpr char kNetRopeCorner[] = "BB_netRope1.png";
inline constexpr char kNetRopeSide[] = "BB_netRope2.png";
inline constexpr std::array kAll{kNetRopeCorner, kNetRopeSide};
}  // namespace Bridge

namespace BridgeBuilder {
inline constexpr char kAtlas[] = "art/minigames/bridgebuilder_atlas.xml";
inline constexpr char kCornerNet[] = "BB_CornerNet.png";
inline constexpr char kRopeTop[] = "BB_RopeTop.png";
inline constexpr char kRopeBottom[] = "BB_RopeBottom.png";
inline constexpr std::array kAll{kCornerNet, kRopeTop, kRopeBottom};
}  // namespace BridgeBuilder

namespace Lockpicking {
inline constexpr char kAtlas[] = "art/minigames/lockpicking_atlas.xml";
inline constexpr char kBack[] = "LO_Back.png";
inline constexpr char kSpring[] = "LO_Spring.png";
inline constexpr char kSliderTop[] = "LO_SliderTop.png";
inline constexpr char kSliderBottom[] = "LO_SliderBottom.png";
inline constexpr char kCross[] = "LO_Cross.png";
inline constexpr char kTwoMatchSelection[] = "LO_TwoMatchSelection.png";
inline constexpr std::array kAll{kBack, kSpring, kSliderTop, kSliderBottom, kCross, kTwoMatchSelection};
}  // namespace Lockpicking

// The puzzle editors' buttons: loose pictures of one folder, not atlas parts.
namespace EditorButtons {
inline constexpr char kFolder[] = "art/minigames/MinigameTemp/";
inline constexpr char kAdd[] = "MT_ButtonAdd.png";
inline constexpr char kDelete[] = "MT_ButtonDelete.png";
inline constexpr char kMinus[] = "MT_ButtonMinus.png";
inline constexpr char kPlus[] = "MT_ButtonPlus.png";
inline constexpr char kRotate[] = "MT_ButtonRotate.png";
inline constexpr char kSave[] = "MT_ButtonSave.png";
// The save button after a failed or refused save: a red plate.
inline constexpr char kSaveRefused[] = "MT_ButtonSaveRefused.png";
inline constexpr char kTempBox[] = "MT_TempBox.png";
inline constexpr char kColorNone[] = "MT_ButtonColorNone.png";
// The colour buttons, by colour 0..3.
inline constexpr std::array kColors{"MT_ButtonColor0.png", "MT_ButtonColor1.png", "MT_ButtonColor2.png",
                                    "MT_ButtonColor3.png"};
inline constexpr std::array kAll{kAdd,     kDelete,    kMinus,     kPlus,      kRotate,    kSave,     kSaveRefused,
                                 kTempBox, kColorNone, kColors[0], kColors[1], kColors[2], kColors[3]};
}  // namespace EditorButtons

// The parts of one atlas that the code names.
struct AtlasList {
    const char* atlas;
    std::span<const char* const> parts;
};

inline constexpr std::array kAtlases{
    AtlasList{Match3Ui::kAtlas, Match3Ui::kAll},
    AtlasList{GameResources::kAtlas, GameResources::kAll},
    AtlasList{Items::kAtlas, Items::kAll},
    AtlasList{MainMenu::kAtlas, MainMenu::kAll},
    AtlasList{VillageUi::kAtlas, VillageUi::kAll},
    AtlasList{Minigames::kAtlas, Minigames::kAll},
    AtlasList{Glyphs::kAtlas, Glyphs::kAll},
    AtlasList{MoveWater::kAtlas, MoveWater::kAll},
    AtlasList{LightCave::kAtlas, LightCave::kAll},
    AtlasList{RaftBuilder::kAtlas, RaftBuilder::kAll},
    AtlasList{Castle::kAtlas, Castle::kAll},
    AtlasList{Bridge::kAtlas, Bridge::kAll},
    AtlasList{BridgeBuilder::kAtlas, BridgeBuilder::kAll},
    AtlasList{Lockpicking::kAtlas, Lockpicking::kAll},
};

// Parts numbered in one or two places: the format's "{0}" (and "{1}") stand for the numbers,
// first0..last0 (and first1..last1). A family without an atlas names loose pictures.
struct Family {
    const char* atlas;
    const char* format;
    int first0, last0;
    int first1 = 0, last1 = -1;
    std::string operator()(int a, int b = 0) const {
        std::string name = format;
        if (const size_t at = name.find("{0}"); at != std::string::npos) name.replace(at, 3, std::to_string(a));
        if (const size_t at = name.find("{1}"); at != std::string::npos) name.replace(at, 3, std::to_string(b));
        return name;
    }
};

inline constexpr Family kChip{kChipsSheetPath, "chip_{0}_{1}", 1, 5, 1, 3};       // gem 1..5, style 1..3
inline constexpr Family kCellTile{kCellsSheetPath, "tile_{0}_{1}", 1, 5, 0, 0};   // ground kind, variant
inline constexpr Family kGroundTileVariant{kCellsSheetPath, "tile_1_{0}", 1, 1};  // the first kind's second
inline constexpr Family kRuneBorder{kCellsSheetPath, "rune_{0}", 0, 8};
inline constexpr Family kHelpChip{nullptr, "art/helps/chip_{0}.png", 0, 4};
inline constexpr Family kChronicleRune{kItemsAtlasPath, "CR-{0}.png", 1, 10};
inline constexpr Family kMoveWaterStream{MoveWater::kAtlas, "MW_MoveWater_{0}_{1}.png", 0, 3, 0, 5};  // colour, side
inline constexpr Family kCastleRule{Castle::kAtlas, "CA_Rule_{0}.png", 0, 8};
inline constexpr Family kCastleItem{Castle::kAtlas, "CA_Item{0}.png", 0, 11};
inline constexpr Family kCastleCharacterGlow{Castle::kAtlas, "CA_Char{0}Glow{1}.png", 1, 8, 1, 2};
inline constexpr Family kBridgeSlot{Bridge::kAtlas, "BB_Slot_{0}.png", 0, 2};
inline constexpr Family kBridgeSlotGlow{Bridge::kAtlas, "BB_SlotGlow_{0}.png", 0, 2};
inline constexpr Family kBridgeBoard{Bridge::kAtlas, "BB_board_{0}_{1}.png", 0, 16, 0, 4};  // column, row
inline constexpr Family kLockpickingPipe{Lockpicking::kAtlas, "LO_Pipe_{0}.png", 0, 2};

inline constexpr std::array kFamilies{
    kChip,       kCellTile,   kGroundTileVariant,   kRuneBorder, kHelpChip,       kChronicleRune, kMoveWaterStream,
    kCastleRule, kCastleItem, kCastleCharacterGlow, kBridgeSlot, kBridgeSlotGlow, kBridgeBoard,   kLockpickingPipe};

// The part of a record of the game's data (an item, a power-up's icon, a quest giver, an
// upgrade, a profile's cursor): its name and ".png".
inline std::string Named(const std::string& name) { return name + ".png"; }

// A power-up's cursor: its icon's name, "Cursor" and ".png".
inline std::string PowerUpCursor(const std::string& iconName) { return iconName + "Cursor.png"; }

// The icon of a resource of the game's data by the last word of its name ("RP_Gold": Gold).
inline std::string ResourceIconOf(const std::string& word) { return "icon" + word + ".png"; }

}  // namespace Parts
