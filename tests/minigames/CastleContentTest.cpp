// The shipped castle levels: each fits the board with the item numbers that have art, none
// is solved as it opens, and each is won by its recorded swaps, clicked through the real
// core on the real art.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CastleTestSupport.h"

namespace {

struct Swap {
  glm::ivec2 picked, target;
};

class ShippedCastleLevels : public castletest::CastleFolder {
 protected:
  void SetUp() override {
    CastleFolder::SetUp();
    for (int level = 0; level <= 3; ++level) {
      const std::string name = "Castle_" + std::to_string(level);
      std::filesystem::copy_file(std::filesystem::path(STONEROW_GAME_DIR) / "Data/MinigameLevels" / name,
                                 std::filesystem::path("Data/MinigameLevels") / name);
    }
  }
};

}  // namespace

TEST_F(ShippedCastleLevels, FitTheBoardOpenUnsolvedAndAreWonByTheirSwaps) {
  const std::vector<std::vector<Swap>> solutions = {
      {{{0, 1}, {1, 1}}, {{2, 3}, {1, 3}}},
      {{{0, 3}, {1, 0}}, {{1, 2}, {2, 1}}, {{2, 2}, {1, 4}}},
      {{{2, 4}, {1, 0}}, {{2, 3}, {0, 3}}, {{0, 2}, {1, 4}}, {{2, 2}, {1, 1}}},
      {{{0, 3}, {2, 4}}, {{0, 1}, {1, 4}}, {{2, 2}, {0, 2}}, {{2, 3}, {1, 0}}, {{1, 3}, {1, 1}}},
  };
  const size_t clueCounts[] = {2, 3, 4, 5};
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    testing::internal::CaptureStdout();
    const CCastleData data(level);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log.empty()) << log;
    std::set<int> numbers;
    for (const auto& item : data.items) numbers.insert(item->number);
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << "only the items with art";
    EXPECT_EQ(data.clues.size(), clueCounts[level]);
    for (const auto& clue : data.clues) {
      EXPECT_GE(clue->x, 980);
      EXPECT_LE(clue->x, 1250);
      EXPECT_LE(clue->y, 450) << "cards stand above the sentence";
    }

    auto core = Open(level);
    ASSERT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "solved as it opens";
    const auto& swaps = solutions[level];
    for (size_t i = 0; i < swaps.size(); ++i) {
      Click(*core, swaps[i].picked.x, swaps[i].picked.y);
      Click(*core, swaps[i].target.x, swaps[i].target.y);
      ASSERT_TRUE(core->IsFinished()) << "swap " << i << " was refused";
      Run(*core, 0.25f);
      EXPECT_EQ(core->GetOutcomeState(), i + 1 < swaps.size() ? CMiniGameCore::Running : CMiniGameCore::Won)
          << "after swap " << i;
    }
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
