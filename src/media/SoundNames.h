#pragma once
// Every sound, voice and music track that the game's code asks for by name, in one place: the
// code plays, stops, preloads and decodes ahead only the names held here, and the content
// test walks kAll and kAllNumbered and fails on any name that ships no audio/<name>.ogg. A
// name the code builds at run time is built here too (Numbered, Playlist), never from a
// literal of its own. Names that content files give (a button's click, a dialog's voice, an
// obstacle's unlocking sound) are read from those files and checked with them.

#include <array>
#include <string>

namespace Sounds {

// The board
inline constexpr char kBomb[] = "bomb";
inline constexpr char kZoom[] = "zoom";
inline constexpr char kSwipe[] = "swipe";
inline constexpr char kJump[] = "jump";
inline constexpr char kJumpRefill[] = "jump_refill";
inline constexpr char kJumpMeterFilled[] = "jump_meter_filled";
inline constexpr char kLightning[] = "lightning";
inline constexpr char kTornado[] = "tornado";
inline constexpr char kMorningStarHit[] = "morningstar_hit";
inline constexpr char kButtonClick[] = "button_click";
inline constexpr char kSwoosh[] = "swoosh";
inline constexpr char kDirtDestroy[] = "dirt_destroy";
inline constexpr char kGrassDestroy[] = "grass_destroy";
inline constexpr char kSandDestroy[] = "sand_destroy";
inline constexpr char kCrateDestroy[] = "crate_destroy";
inline constexpr char kRuneRockDestroy[] = "rune_rock_destroy";
inline constexpr char kCreateGlowingGem[] = "create_glowing_gem";
inline constexpr char kGlowingGemFlyTogether[] = "glowing_gem_fly_together";
inline constexpr char kNewPowerUpUnlock[] = "new_power-up_unlock";
inline constexpr char kPowerUpFilled[] = "power-up_filled";
inline constexpr char kTutorialAppear[] = "tutorial_appear";
inline constexpr char kCollectChronicleRune[] = "collect_chronicle_rune";
inline constexpr char kCollectItem[] = "collect_item";
inline constexpr char kHiddenAreaFound[] = "hidden_area_found";
inline constexpr char kResourcePotFilling[] = "resource_pot_filling";
inline constexpr char kResourceVeinMatch[] = "resource_vein_match";
inline constexpr char kResourceVeinDeplete[] = "resource_vein_deplete";
inline constexpr char kTreasureChestUnlock[] = "treasure_chest_unlock";
inline constexpr char kBonusGoalComplete[] = "bonus_goal_complete";
inline constexpr char kSequenceComplete[] = "sequence_complete";
inline constexpr char kTimerRunningOut[] = "timer_running_out";
inline constexpr char kTimerRunOut[] = "timer_run_out";
inline constexpr char kLevelComplete[] = "level_complete";
inline constexpr char kLevelSummaryCounting[] = "level_summary_counting";
inline constexpr char kJournalText[] = "journal_text";
inline constexpr char kUpgradesScroll[] = "upgrades_scroll";
inline constexpr char kGateVoice[] = "VO/OB_gate_dialogue";
inline constexpr char kRiverVoice[] = "VO/OB_river_dialogue";

// The village
inline constexpr char kPurchaseUpgrade[] = "purchase_upgrade";

// The puzzles
inline constexpr char kPuzzleCompleted[] = "puzzle_completed";
inline constexpr char kGlyphsFillInCell[] = "glyphs_fill_in_cell";
inline constexpr char kGlyphsCompleteRow[] = "glyphs_complete_row";
inline constexpr char kGlyphsMessUp[] = "glyphs_mess_up";
inline constexpr char kMoveWaterPickup[] = "move_water_pickup";
inline constexpr char kMoveWaterPutdown[] = "move_water_putdown";
inline constexpr char kMoveWaterComplete[] = "move_water_complete";
inline constexpr char kLightCaveMirrorRotate[] = "light_cave_mirror_rotate";
inline constexpr char kLightCaveCrystalLightUp[] = "light_cave_crystal_light_up";
inline constexpr char kCastleCompleteClue[] = "castle_complete_clue";
inline constexpr char kCastleUncompleteClue[] = "castle_uncomplete_clue";
inline constexpr char kCastleEditorCorrect[] = "MG_CA_Correct";
inline constexpr char kCastleEditorWrong[] = "MG_CA_Wrong";
inline constexpr char kBridgeBuilderMatchMade[] = "bridge_builder_match_made";
inline constexpr char kBridgeBuilderWrong[] = "MG_BB_Wrong";
inline constexpr char kBridgeBuilderCreateWood[] = "bridge_builder_create_wood";
inline constexpr char kLockpickingMatchMade[] = "lockpicking_match_made";
inline constexpr char kLockpickingTumblerTripped[] = "lockpicking_tumbler_tripped";
inline constexpr char kLockpickingClearRow[] = "lockpicking_clear_row";
inline constexpr char kLockpickingTwoMatch[] = "MG_LO_2match";
inline constexpr char kRaftEditorMouseDown[] = "MG_RB_MouseDown";
inline constexpr char kRaftEditorMouseUp[] = "MG_RB_MouseUp";

// Dialogs, cut scenes and music
inline constexpr char kDialogCalendar[] = "voiceovers/calend";
inline constexpr char kDialogWhimper[] = "voiceovers/whimper";
inline constexpr char kSideQuestRumbleScream[] = "side-quest-7_rumble_scream";
inline constexpr char kAmbientBirdSinging[] = "ambient_bird_singing";
inline constexpr char kAmbientFountain[] = "ambient_fountain";
inline constexpr char kMenuMusic[] = "Track_menu";

inline constexpr std::array kAll{
    kBomb,
    kZoom,
    kSwipe,
    kJump,
    kJumpRefill,
    kJumpMeterFilled,
    kLightning,
    kTornado,
    kMorningStarHit,
    kButtonClick,
    kSwoosh,
    kDirtDestroy,
    kGrassDestroy,
    kSandDestroy,
    kCrateDestroy,
    kRuneRockDestroy,
    kCreateGlowingGem,
    kGlowingGemFlyTogether,
    kNewPowerUpUnlock,
    kPowerUpFilled,
    kTutorialAppear,
    kCollectChronicleRune,
    kCollectItem,
    kHiddenAreaFound,
    kResourcePotFilling,
    kResourceVeinMatch,
    kResourceVeinDeplete,
    kTreasureChestUnlock,
    kBonusGoalComplete,
    kSequenceComplete,
    kTimerRunningOut,
    kTimerRunOut,
    kLevelComplete,
    kLevelSummaryCounting,
    kJournalText,
    kUpgradesScroll,
    kGateVoice,
    kRiverVoice,
    kPurchaseUpgrade,
    kPuzzleCompleted,
    kGlyphsFillInCell,
    kGlyphsCompleteRow,
    kGlyphsMessUp,
    kMoveWaterPickup,
    kMoveWaterPutdown,
    kMoveWaterComplete,
    kLightCaveMirrorRotate,
    kLightCaveCrystalLightUp,
    kCastleCompleteClue,
    kCastleUncompleteClue,
    kCastleEditorCorrect,
    kCastleEditorWrong,
    kBridgeBuilderMatchMade,
    kBridgeBuilderWrong,
    kBridgeBuilderCreateWood,
    kLockpickingMatchMade,
    kLockpickingTumblerTripped,
    kLockpickingClearRow,
    kLockpickingTwoMatch,
    kRaftEditorMouseDown,
    kRaftEditorMouseUp,
    kDialogCalendar,
    kDialogWhimper,
    kSideQuestRumbleScream,
    kAmbientBirdSinging,
    kAmbientFountain,
    kMenuMusic,
};

// Sounds numbered 1..count: prefix + n.
struct Numbered {
    const char* prefix;
    int count;
    // The sound of step n, n held to 1..count.
    std::string operator()(int n) const { return prefix + std::to_string(n < 1 ? 1 : n > count ? count : n); }
};

inline constexpr Numbered kMatchCreate{"match_create_", 8};      // the board's match series
inline constexpr Numbered kSequenceMatch{"sequence_match_", 5};  // a sequence's steps

inline constexpr std::array kAllNumbered{kMatchCreate, kSequenceMatch};

// Lists of names joined by ";", as the random music and the random ambients take them.
inline constexpr char kRoadPlaylist[] = "Track_1;Track_2;Track_3;Track_4;Track_5;Track_6;Track_7";
inline constexpr char kCutSceneAmbients[] =
    "ambient_wind;ambient_bird chirp;ambient_leaves_rustling;ambient_crow;ambient_bird_swallow";

inline constexpr std::array kAllLists{kRoadPlaylist, kCutSceneAmbients};

}  // namespace Sounds
