#pragma once
// Where the tests find the build folder, the staged game folder and their own data. The paths
// live in one source generated into the build folder, so no other test source carries a path
// of this checkout, and the compiler cache serves every checkout of the same sources.

namespace TestPaths {
const char* BinaryDir();
const char* GameDir();
const char* TestData();
}  // namespace TestPaths

#define STONEROW_BINARY_DIR (::TestPaths::BinaryDir())
#define STONEROW_GAME_DIR (::TestPaths::GameDir())
#define STONEROW_TEST_DATA (::TestPaths::TestData())
