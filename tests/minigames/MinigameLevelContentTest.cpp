// The shipped minigame levels: every file of the staged game's "Data/MinigameLevels/" reads
// through the shared reader, and the glyph pictures have the shape the puzzle expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "minigames/MinigameLevelFile.h"

namespace {

// The game reads its levels relative to its working folder.
class ShippedMinigameLevels : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(STONEROW_GAME_DIR);
    }
    void TearDown() override { std::filesystem::current_path(old_); }
    std::filesystem::path old_;
};

}  // namespace

TEST_F(ShippedMinigameLevels, EveryFileReads) {
    ASSERT_TRUE(std::filesystem::is_directory("Data/MinigameLevels")) << "the level folder is not staged";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("Data/MinigameLevels")) {
        const std::string name = entry.path().filename().string();
        names.insert(name);
        CMinigameLevelFile file;
        testing::internal::CaptureStdout();
        const bool ok = file.Read("Data/MinigameLevels/" + name);
        const std::string report = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << name << " does not read: " << report;
    }
    for (const char* glyphs : {"Glyphs_1", "Glyphs_2", "Glyphs_3"}) EXPECT_EQ(names.count(glyphs), 1u) << glyphs;
}

TEST_F(ShippedMinigameLevels, GlyphPicturesAreTenByTenOfFilledAndEmptyCells) {
    for (int level = 1; level <= 3; ++level) {
        const std::string path = GetMinigameLevelPath(kGlyphsLevelPrefix, level);
        CMinigameLevelFile file;
        int width = 0, height = 0;
        ASSERT_TRUE(file.Read(path) && file.GetInt(file.GetRoot(), "width", width) &&
                    file.GetInt(file.GetRoot(), "height", height))
            << path;
        EXPECT_EQ(width, 10) << path;
        EXPECT_EQ(height, 10) << path;
        const std::vector<int> cells = file.GetIntegerList();
        ASSERT_EQ(cells.size(), 100u) << path;
        EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](int c) { return c == 0 || c == 1; })) << path;
        const long filled = std::count(cells.begin(), cells.end(), 1);
        EXPECT_GT(filled, 20) << path << " is hardly a picture";
        EXPECT_LT(filled, 90) << path << " is hardly a picture";
    }
}
