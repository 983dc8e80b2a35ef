// The shipped castle levels: each fits the board with the item numbers that have art, its
// cards stand beside the castle, and none is solved as it opens in the real core. That each
// can be won is the puzzle sweep's to show (its solver works every shipped level out by the
// puzzle's own rules), so a level may change without a test to re-record.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CastleTestSupport.h"

namespace {

class ShippedCastleLevels : public castletest::CastleFolder {
protected:
    void SetUp() override {
        CastleFolder::SetUp();
        const std::filesystem::path shipped = std::filesystem::path(STONEROW_GAME_DIR) / "Data/MinigameLevels";
        for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Castle_", 0) != 0) continue;
            std::filesystem::copy_file(entry.path(), std::filesystem::path("Data/MinigameLevels") / name);
            levels.insert(std::stoi(name.substr(7)));
        }
    }

    std::set<int> levels;
};

}  // namespace

TEST_F(ShippedCastleLevels, FitTheBoardWithTheItemsThatHaveArtAndOpenUnsolved) {
    ASSERT_FALSE(levels.empty());
    for (const int level : levels) {
        SCOPED_TRACE(level);
        testing::internal::CaptureStdout();
        const CCastleData data(level);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(log.empty()) << log;
        std::set<int> numbers;
        for (const auto& item : data.items) numbers.insert(item->number);
        EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << "only the items with art";
        EXPECT_FALSE(data.clues.empty());
        for (const auto& clue : data.clues) {
            EXPECT_GE(clue->x, 980);
            EXPECT_LE(clue->x, 1250);
            EXPECT_LE(clue->y, 450) << "cards stand above the sentence";
        }
        auto core = Open(level);
        EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "solved as it opens";
    }
    // Level 3 has three-item clues and slots for characters only and objects only.
    const CCastleData hardest(3);
    std::set<int> kinds;
    int threeItemClues = 0;
    for (const auto& item : hardest.items) kinds.insert(item->type);
    for (const auto& clue : hardest.clues) threeItemClues += clue->c >= 0;
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2}));
    EXPECT_GE(threeItemClues, 2);
}
