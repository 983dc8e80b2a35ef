# Unity builds: a target's sources compiled in batches, each batch one translation unit, so
# the headers, the inline functions and the templates they share are parsed, instrumented and
# compiled once a batch instead of once a source. A whole build takes far less time; a
# rebuild after one source changed takes longer (its batch is compiled again), so the option
# is off for a developer's build and on for the fresh build that ./test.sh makes.
option(STONEROW_UNITY_BUILD "Compile the game library and the test programs in batches of sources" OFF)
set(STONEROW_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per translation unit of a unity build")

# Sources compiled on their own in a unity build. The game's sources give their file-local
# helpers and constants names of their own (a helper that shares its name with another
# source's would clash in a batch, or a call would pick the other file's helper): a new clash
# shows as a redefinition or an ambiguous call in a Unity/unity_N_cxx.cxx; rename the helper.
#
# - The GPU layer's sources that see the X11 headers, whose macros (None, Bool, ...) would
#   break any later source of their batch.
# - The test programs' sources below, whose fixtures and helpers still share names.
set(STONEROW_UNITY_OWN_UNITS
  src/platform/gpu/Gpu.cpp
  src/platform/gpu/GpuFrame.cpp
  src/platform/gpu/GpuTextures.cpp
  src/platform/gpu/SoftwarePath.cpp
  tests/app/DebugModeTest.cpp
  tests/app/FrameLimiterTest.cpp
  tests/core/LayerTest.cpp
  tests/core/MinigameComponentTest.cpp
  tests/core/NodeRenderTest.cpp
  tests/core/NodeTest.cpp
  tests/core/ResourceListTest.cpp
  tests/core/TransitionEffectsTest.cpp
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
  tests/e2e/OptionsScreenTest.cpp
  tests/e2e/PartialRedrawTest.cpp
  tests/e2e/PowerUpButtonsTest.cpp
  tests/e2e/PowerUpsTwoTest.cpp
  tests/e2e/ResourcesTest.cpp
  tests/e2e/TipsTest.cpp
  tests/e2e/UnreadableLevelTest.cpp
  tests/e2e/VeinsChestsTest.cpp
  tests/e2e/VillageTest.cpp
  tests/e2e/VillageUpgradesTest.cpp
  tests/e2e/solvers/GlyphsSolver.cpp
  tests/e2e/solvers/LockpickingSolver.cpp
  tests/e2e/solvers/RaftSolver.cpp
  tests/frontend/HelpDemosTest.cpp
  tests/frontend/HelpLayerObjectTest.cpp
  tests/frontend/MainMenuCloudsTest.cpp
  tests/frontend/SplashLayerObjectTest.cpp
  tests/match3/BoardRenderTest.cpp
  tests/match3/JumpMapTest.cpp
  tests/match3/PowerUpsTest.cpp
  tests/match3/ResourcesStrategyTest.cpp
  tests/match3/board/powerups/TornadoTest.cpp
  tests/match3/strategies/BoardTreasureChestStrategyTest.cpp
  tests/match3/strategies/BoardVeinsStrategyTest.cpp
  tests/match3/strategies/RibbonMeshTest.cpp
  tests/media/TiledContentTest.cpp
  tests/minigames/CastleCoreTest.cpp
  tests/minigames/CastleEditorTest.cpp
  tests/minigames/LightCaveCoreTest.cpp
  tests/minigames/LockpickingCoreTest.cpp
  tests/minigames/MoveWaterCoreTest.cpp
  tests/minigames/RaftBuilderCoreTest.cpp
  tests/minigames/RaftBuilderEditorTest.cpp
  tests/script/ScriptBindingTest.cpp
  tests/story/PhraseCursorTest.cpp
  tests/ui/ButtonTest.cpp
  tests/ui/CheckBoxTest.cpp
  tests/ui/ShiftPanelPopupTest.cpp
  tests/ui/TextBoxTest.cpp
  tests/ui/ToolTipTest.cpp
  tests/ui/TutorialTipTest.cpp
  tests/ui/ValueControlsTest.cpp
  tests/village/PersStatesTest.cpp
  tests/village/PersTest.cpp
  tests/village/VillageInventoryTest.cpp
)

# Builds `target` (created in this directory) in batches when the option is on.
function(stonerow_unity_build target)
  if(NOT STONEROW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${STONEROW_UNITY_BATCH_SIZE})
  # A class that derives from a type of a file's anonymous namespace (a test fixture there) is
  # reported when it is met in an included file, as it would be in a header; in a batch every
  # source is an included file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
    if(rel IN_LIST STONEROW_UNITY_OWN_UNITS)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
