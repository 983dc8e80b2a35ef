# Unity builds: a target's sources compiled in batches, each batch one translation unit, so
# the headers, the inline functions and the templates they share are parsed, instrumented and
# compiled once a batch instead of once a source. A whole build takes far less time; a
# rebuild after one source changed takes longer (its batch is compiled again), so the option
# is off for a developer's build and on for the fresh build that ./test.sh makes.
option(STONEROW_UNITY_BUILD "Compile the game library and the test programs in batches of sources" OFF)
set(STONEROW_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per translation unit of a unity build")

# Every source of a batch sees the file-local helpers, constants and `using` lines of the
# sources before it. The game's sources give theirs names of their own; a test source whose
# helpers or fixtures would share names with another test source's keeps everything after
# its includes in a namespace named after the file (tests/e2e/VillageTest.cpp: `village`),
# where its own names are found first. A new clash shows as a redefinition or an ambiguous
# call in a Unity/unity_N_cxx.cxx: rename the helper, or wrap the test source so. A build
# with -DSTONEROW_UNITY_BATCH_SIZE=0 makes each target one batch and shows every clash at once.
#
# Sources compiled on their own in a unity build: the GPU layer's sources (and a test's window
# helper) that see the X11 headers, whose macros (None, Bool, ...) would break any later source of their batch, and the
# JPEG decoder of its own (its functions made private to its file would clash with the shared
# decoder's declarations another source of the batch includes).
set(STONEROW_UNITY_OWN_UNITS
  src/core/JpegDecode.cpp
  src/platform/gpu/Gpu.cpp
  src/platform/gpu/GpuFrame.cpp
  src/platform/gpu/GpuTextures.cpp
  src/platform/gpu/SoftwarePath.cpp
  tests/app/StartMessageWindow.cpp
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
