// The road through the game as the shipped game database and level maps make it: a new player
// who wins the seven levels one after another, pays each tribute as soon as it is held (one a
// visit, as the unlock after the next level counts only the last tribute sent) and then builds
// the cheapest upgrade the village offers while it is affordable, sends the last tribute (the
// outro) right after the last level and not before, and builds upgrades on the way.
//
// A level's yield is the estimate docs/gameplay.md ("The road") explains: of each resource one
// unit per 40 open cells of its map, at least 3 and at most 12 (a winning player matches gems of
// all five colours, and on a large map does not walk every cell); one chronicle rune per rune
// stone (freeing them all is what wins a level); nothing from veins, resource packs, quests or
// the timed mode's reward. Every obstacle that asks for resources is paid on its level; when the
// stock falls short the player plays on until it is there.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SettingTestUtil.h"
#include "app/Items.h"
#include "app/UserSetting.h"
#include "app/DataStream.h"

namespace {

constexpr int kLevels = 7;
constexpr int kCellsPerUnit = 40;
constexpr int kMinYield = 3, kMaxYield = 12;
constexpr int kRockPileWood = 30;  // data/scripts/obstaclepopup.script: a "Resource" rock pile
constexpr int kRockPileGold = 50;  // and one opened with the pick

struct LevelYield {
  int openCells = 0;
  int runes = 0;
  std::array<int, 3> paid{};  // gold, wood, rock the level's obstacles ask for
  int Each() const { return std::clamp((openCells + kCellsPerUnit / 2) / kCellsPerUnit, kMinYield, kMaxYield); }
};

// Reads a level's source (content/levels/level_N.txt, tools/levelgen's format): the open cells
// and rune stones of the layers "Main-*" and "New-*", and the rock piles of its obstacles.
LevelYield ReadLevel(int level) {
  const std::string path = std::string(STONEROW_TEST_DATA) + "/../../content/levels/level_" + std::to_string(level) + ".txt";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  LevelYield y;
  std::string line, layer, unlock;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "layer") {
      words >> layer;
      unlock.clear();
    } else if (first == "layerproperty") {
      std::string name;
      words >> name;
      if (name == "UnlockAction") words >> unlock;
    } else if (first == "place") {
      std::string type;
      words >> type;
      if (type == "rockpile") {
        if (unlock == "Resource") y.paid[1] += kRockPileWood;
        else y.paid[0] += kRockPileGold;
      }
    } else if (first != "property" && first != "vein" && first != "chest" &&
               (layer.starts_with("Main") || layer.starts_with("New"))) {
      for (char c : line) {
        if (std::string_view(".DGS12345abcdeR").find(c) != std::string_view::npos) ++y.openCells;
        if (c == 'R') ++y.runes;
      }
    }
  }
  return y;
}

class Road : public PersistTest {
 protected:
  void SetUp() override {
    PersistTest::SetUp();
    Core::CDataInputStream in;
    ASSERT_TRUE(in.Open(std::string(STONEROW_GAME_DIR) + "/gamedata.bin"));
    Setting::ProfileMap profiles;
    std::wstring name;
    ASSERT_TRUE(g_GameDatabase().Load(in, profiles, name));
    Setting& s = g_Setting();
    ASSERT_TRUE(s.AddUser(L"Wren", false));
    s.CurrentUserName = L"Wren";
  }
  UserSetting& User() { return g_Setting().User(); }

  // The cheapest upgrade the village offers (unlocked, not built) that the stock pays for.
  const UpgradeRecord* AffordableUpgrade() {
    const UpgradeRecord* best = nullptr;
    auto sum = [](const UpgradeRecord& u) { return u.Costs[0] + u.Costs[1] + u.Costs[2]; };
    for (const UpgradeRecord& u : g_GameDatabase().Upgrades) {
      if (User().ListEntry(IdList::Upgrades, u.Index, -1) != 0) continue;
      bool enough = true;
      for (int k = 0; k < 3; ++k) enough = enough && User().Resources[static_cast<size_t>(k)] >= u.Costs[static_cast<size_t>(k)];
      if (enough && (!best || sum(u) < sum(*best))) best = &u;
    }
    return best;
  }
};

TEST_F(Road, ANewPlayerWhoWinsEveryLevelBuildsOnTheWayAndEndsRightAfterTheLast) {
  const auto& tributes = g_GameDatabase().Tributes;
  ASSERT_GT(tributes.size(), static_cast<size_t>(User().TributesCount));
  const int last = static_cast<int>(tributes.size()) - 1;
  int runes = 0;
  std::vector<int> bought, paidAfter;
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LevelYield y = ReadLevel(level);
    ASSERT_GT(y.runes, 0);
    runes += y.runes;
    for (size_t k = 0; k < 3; ++k) {
      int& held = User().Resources[k];
      held = std::max(held + y.Each(), y.paid[k]) - y.paid[k];
    }
    GivePlayerItems("ChronicleRune", y.runes);
    User().CurrentLevel = level + 1;

    // Back in the village: the upgrade the last tribute paid for, after one more level.
    const int sent = User().TributesCount - 1;
    if (sent > 3 && User().CurrentLevel - User().TributeAchivedlevel >= 1) {
      const int n = tributes[static_cast<size_t>(sent)].Number;
      if (User().ListEntry(IdList::Upgrades, n, 0) < 0) User().Lists[IdList::Upgrades][static_cast<size_t>(n)] = 0;
    }
    if (!User().GameComplete && IsAllTributesCollected()) {
      EXPECT_EQ(User().TributesCount == last, level == kLevels) << "the last tribute is ready after level " << level;
      for (const TributeRequiredItem& r : tributes[static_cast<size_t>(User().TributesCount)].RequiredItems)
        EXPECT_EQ(TakePlayerItems(r.ItemId, r.Count), r.Count) << r.ItemId;
      paidAfter.push_back(level);
      if (User().TributesCount == last) {
        User().GameComplete = true;
      } else {
        ++User().TributesCount;
        User().TributeAchivedlevel = User().CurrentLevel;
      }
    }
    while (const UpgradeRecord* u = AffordableUpgrade()) {
      for (size_t k = 0; k < 3; ++k) User().Resources[k] -= u->Costs[k];
      User().Lists[IdList::Upgrades][static_cast<size_t>(u->Index)] = 1;
      bought.push_back(level);
    }
    for (int held : User().Resources) EXPECT_GE(held, 0);
  }
  // The ending comes right after the last level: every tribute from the first a new game asks
  // for was sent, the last one after level 7.
  EXPECT_TRUE(User().GameComplete);
  EXPECT_EQ(paidAfter.size(), tributes.size() - 4);
  EXPECT_EQ(paidAfter.empty() ? 0 : paidAfter.back(), kLevels);
  EXPECT_GT(runes, 0);
  // Upgrades along the way: the first before the middle of the road, three or more in all.
  ASSERT_GE(bought.size(), 3u);
  EXPECT_LE(bought.front(), 3);
}

}  // namespace
