# Unity builds: a target's sources compiled in batches, each batch one translation unit, so
# the headers, the inline functions and the templates they share are parsed, instrumented and
# compiled once a batch instead of once a source. A whole build takes far less time; a
# rebuild after one source changed takes longer (its batch is compiled again), so the option
# is off for a developer's build and on for the fresh build that ./test.sh makes.
option(STONEROW_UNITY_BUILD "Compile the game library and the test programs in batches of sources" OFF)
set(STONEROW_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per translation unit of a unity build")

# Sources compiled on their own in a unity build: their file-local helpers or constants share
# a name with those of another source of the same target (in one translation unit the two
# would clash, or a call would pick the other file's helper). A new clash shows as a
# redefinition or an ambiguous call in a Unity/unity_N_cxx.cxx; rename the helper or list the
# source here.
set(STONEROW_UNITY_OWN_UNITS
  src/app/QuestsData.cpp
  src/app/Setting.cpp
  src/app/SettingsFile.cpp
  src/core/StringUtils.cpp
  src/frontend/MainMenuClouds.cpp
  src/frontend/SplashLayerObject.cpp
  src/frontend/help/HelpAnimation_2.cpp
  src/frontend/help/HelpAnimation_4.cpp
  src/frontend/help/HelpAnimation_6.cpp
  src/match3/board/LevelBuild.cpp
  src/match3/board/MatchBoard.cpp
  src/match3/board/powerups/MorningStar.cpp
  src/match3/panels/MatchPanelsDebug.cpp
  src/match3/panels/ObstaclePopup.cpp
  src/match3/panels/PowerUpPanel.cpp
  src/match3/panels/SequencesPanel.cpp
  src/match3/strategies/BoardMoveStrategy.cpp
  src/match3/strategies/BoardObstaclesStrategy.cpp
  src/match3/strategies/BoardRunesStrategy.cpp
  src/match3/strategies/BoardStatisticStrategy.cpp
  src/match3/strategies/BoardTreasureChestStrategy.cpp
  src/match3/strategies/BoardUIStrategy.cpp
  src/match3/strategies/BoardVeinsStrategy.cpp
  src/match3/strategies/BonusGoalStrategy.cpp
  src/minigames/castle/CastleCore.cpp
  src/minigames/castle/CastleEditor.cpp
  src/minigames/castle/CastleItem.cpp
  src/minigames/glyphs/GlyphsCore.cpp
  src/minigames/lightcave/LightCaveCore.cpp
  src/minigames/lightcave/LightCaveEditor.cpp
  src/minigames/lockpicking/LockpickingCore.cpp
  src/minigames/movewater/MoveWaterCore.cpp
  src/minigames/movewater/MoveWaterEditor.cpp
  src/minigames/raftbuilder/RaftBuilderEditor.cpp
  src/platform/particles/ParticleEffect.cpp
  src/script/ScriptSettings.cpp
  src/story/cutscenes/CutFrame.cpp
  src/story/cutscenes/CutPlayer.cpp
  src/story/dialogs/DialogSound.cpp
  src/story/dialogs/DialogsLayerObject.cpp
  src/ui/Control.cpp
  src/ui/ListBox.cpp
  src/ui/TextBox.cpp
  src/ui/ToolTip.cpp
  src/village/panels/QuestPanel.cpp
  src/village/panels/TributePopup.cpp
  src/village/panels/UpgradeButton.cpp
  src/village/scene/VillageScene.cpp
  tests/app/DebugModeTest.cpp
  tests/app/FrameLimiterTest.cpp
  tests/core/LayerTest.cpp
  tests/core/MinigameComponentTest.cpp
  tests/core/NodeRenderTest.cpp
  tests/core/NodeTest.cpp
  tests/core/ResourceListTest.cpp
  tests/e2e/CratesGlowTest.cpp
  tests/e2e/DialogsTest.cpp
  tests/e2e/FiguresTest.cpp
  tests/e2e/FirstScreensTest.cpp
  tests/e2e/HiddenItemsTest.cpp
  tests/e2e/JumpMapTest.cpp
  tests/e2e/LevelEditorsTest.cpp
  tests/e2e/LevelEndTest.cpp
  tests/e2e/LevelFlowTest.cpp
  tests/e2e/LevelTest.cpp
  tests/e2e/LightCaveBridgeTest.cpp
  tests/e2e/LockRaftTest.cpp
  tests/e2e/MatchResourcesTest.cpp
  tests/e2e/MenuHelpCreditsTest.cpp
  tests/e2e/MinigameTest.cpp
  tests/e2e/MoveSearchTest.cpp
  tests/e2e/MoveWaterTest.cpp
  tests/e2e/ObstacleKnownTest.cpp
  tests/e2e/ObstaclesTest.cpp
  tests/e2e/PartialRedrawTest.cpp
  tests/e2e/PowerUpButtonsTest.cpp
  tests/e2e/PowerUpsTwoTest.cpp
  tests/e2e/ResourcesTest.cpp
  tests/e2e/UnreadableLevelTest.cpp
  tests/e2e/VeinsChestsTest.cpp
  tests/e2e/VillageTest.cpp
  tests/e2e/VillageUpgradesTest.cpp
  tests/e2e/solvers/GlyphsCastleLightCaveInPlayTest.cpp
  tests/e2e/solvers/GlyphsSolver.cpp
  tests/e2e/solvers/RaftSolver.cpp
  tests/frontend/HelpDemosTest.cpp
  tests/frontend/HelpLayerObjectTest.cpp
  tests/frontend/MainMenuCloudsTest.cpp
  tests/frontend/SplashLayerObjectTest.cpp
  tests/match3/BoardRenderTest.cpp
  tests/match3/JumpMapTest.cpp
  tests/match3/ResourcesStrategyTest.cpp
  tests/match3/board/powerups/TornadoTest.cpp
  tests/match3/strategies/BoardTreasureChestStrategyTest.cpp
  tests/match3/strategies/BoardVeinsStrategyTest.cpp
  tests/media/TiledContentTest.cpp
  tests/minigames/MoveWaterCoreTest.cpp
  tests/minigames/RaftBuilderEditorTest.cpp
  tests/script/ScriptBindingTest.cpp
  tests/story/PhraseCursorTest.cpp
  tests/ui/ButtonTest.cpp
  tests/ui/CheckBoxTest.cpp
  tests/village/PersStatesTest.cpp
)

# Builds `target` (created in this directory) in batches when the option is on.
function(stonerow_unity_build target)
  if(NOT STONEROW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${STONEROW_UNITY_BATCH_SIZE})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
    if(rel IN_LIST STONEROW_UNITY_OWN_UNITS)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
