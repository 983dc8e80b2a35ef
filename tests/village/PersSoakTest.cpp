// The three shipped villagers on the shipped walk grid for ten simulated minutes: they never
// stand on a cell the map blocks, keep reaching new places, and once removed leave every cell
// as the map has it.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "PersTestSupport.h"
#include "media/TiledGrid.h"
#include "village/characters/PersGridField.h"
#include "village/characters/PersStates.h"

namespace {

class PersSoakTest : public perstest::VillagerTest {};

}  // namespace

TEST_F(PersSoakTest, ThreeVillagersTenMinutesOnTheShippedGrid) {
    const TiledGrid map("data/persGrid/persgrid.tmx");
    ASSERT_EQ(map.GetCells().size(), 88u * 100u);
    CPersGridField field;
    field.Load("data/persGrid/persgrid.tmx");
    ASSERT_EQ(field.GetCharacters().size(), 3u);
    const CGrid& grid = *field.GetGrid();
    auto mapValue = [&](int x, int y) { return static_cast<int32_t>(map.GetCells()[static_cast<size_t>(y * 88 + x)]); };

    std::map<std::string, std::set<std::pair<int, int>>> reached;
    std::map<std::string, int> lastState;
    std::set<int> statesSeen;
    const float dt = 1.0f / 20.0f;
    for (int frame = 0; frame < 20 * 600; ++frame) {
        field.Update(dt);
        for (const auto& pers : field.GetCharacters()) {
            const int state = pers->GetStateId();
            statesSeen.insert(state);
            if (lastState[pers->GetName()] == CPersBroneMoveState::kId && state != CPersBroneMoveState::kId)
                reached[pers->GetName()].insert({pers->GetCell().x, pers->GetCell().y});
            lastState[pers->GetName()] = state;
            if (frame % 10) continue;
            // The footprint under the villager is ground the map lets it walk on.
            const glm::ivec2 tl = pers->GetCell() - glm::ivec2(1, 1);
            for (int x = tl.x; x < tl.x + 2; ++x)
                for (int y = tl.y; y < tl.y + 2; ++y)
                    ASSERT_TRUE(grid.IsPassable(0, mapValue(x, y)))
                        << pers->GetName() << " on " << x << "," << y << " (map " << mapValue(x, y) << ") at "
                        << frame * dt;
        }
    }
    for (const char* name : {"d", "p", "w"}) EXPECT_GE(reached[name].size(), 4u) << name;
    // The lawn and the benches of the shipped grid were used.
    EXPECT_TRUE(statesSeen.contains(CPersGroundState::kId));
    EXPECT_TRUE(statesSeen.contains(CPersRandomState::kId));

    for (const char* name : {"d", "p", "w"}) field.RemovePers(name);
    int off = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 88; ++x) off += grid.GetValue({x, y}) != mapValue(x, y);
    EXPECT_EQ(off, 0);
}
