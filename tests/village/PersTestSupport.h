#pragma once
// Villagers on small fixture grids: a map of 88 by 100 ids (all open ground unless set) with
// its "persLayers" and "persAttr" layers, the shipped game folder as the working directory
// (the villagers' atlases), the shipped game database's records and a fresh profile.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Random.h"
#include "core/TextureRegistry.h"
#include "media/TMXLoader.h"
#include "ui/FramedAnim.h"
#include "village/characters/Grid.h"
#include "village/characters/Pers.h"

namespace perstest {

constexpr int W = CGrid::kWidth;
constexpr int H = CGrid::kHeight;

// Map data that outlives the grid built on it (the grid keeps references).
struct GridMap {
    std::vector<uint32_t> ids = std::vector<uint32_t>(static_cast<size_t>(W * H), 0u);
    std::vector<glm::vec2> corners = {{1056.0f, 0.0f}, {2466.0f, 706.0f}, {-544.0f, 802.0f}, {866.0f, 1506.0f}};
    std::vector<TileLayerData> layers = {
        {"persLayers", std::vector<std::vector<uint32_t>>(H, std::vector<uint32_t>(W, 13u)), {}},  // band 1
        {"persAttr", std::vector<std::vector<uint32_t>>(H, std::vector<uint32_t>(W, 12u)), {}},    // attribute 0
    };

    void Set(int x, int y, uint32_t id) { ids[static_cast<size_t>(y * W + x)] = id; }
    void Fill(int x0, int y0, int x1, int y1, uint32_t id) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, id);
    }
    void SetAttr(int x, int y, int attr) {
        layers[1].rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<uint32_t>(attr + 12);
    }
    std::shared_ptr<CGrid> Build() const { return std::make_shared<CGrid>(ids, corners, layers); }
};

// Loads the shipped game database once per process; each test starts from its records.
inline void LoadShippedDatabase() {
    Core::CDataInputStream in;
    ASSERT_TRUE(in.Open(std::string(STONEROW_GAME_DIR) + "/gamedata.bin"));
    Setting::ProfileMap profiles;
    std::wstring name;
    g_GameDatabase().Clear();
    ASSERT_TRUE(g_GameDatabase().Load(in, profiles, name));
}

class VillagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(STONEROW_GAME_DIR);
        LoadShippedDatabase();
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName = L"Tester";
        g_Setting().Profiles[L"Tester"] = UserSetting{};
        g_Setting().User().CurrentLevel = 2;
        Core::SeedRand(7);
        if (!Core::GetSurface("persShadow").texture) load_textures("data/textures.xml");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::shared_ptr<CPers> MakePers(const std::string& name, const std::shared_ptr<CGrid>& grid) {
        return std::make_shared<CPers>(name, 3, grid);
    }

    // Fixed steps of dt of the walk alone (animation and UpdateWalk, no state) until `done`
    // holds or `seconds` have passed; the time taken.
    template <typename F>
    static float WalkUntil(CPers& pers, float seconds, F done, float dt = 0.01f) {
        float t = 0.0f;
        while (t < seconds && !done()) {
            pers.UpdateAnimation(dt);
            pers.UpdateWalk(dt);
            t += dt;
        }
        return t;
    }

    // Fixed steps of dt of the whole villager (its state included) until `done` holds or
    // `seconds` have passed; the time taken.
    template <typename F>
    static float RunUntil(CPers& pers, float seconds, F done, float dt = 0.01f) {
        float t = 0.0f;
        while (t < seconds && !done()) {
            pers.Update(dt);
            t += dt;
        }
        return t;
    }

    std::filesystem::path previous_;
};

// The name of the part that plays (empty when none).
inline std::string PlayingPart(const CPers& pers) {
    const Core::FramePart* current = pers.GetAnimation()->GetCurrentPart();
    for (const char* name : {"0_e", "1_a", "1_b", "1_c", "1_d", "1_e", "2_a", "2_e", "3_a", "3_e", "4_a", "4_e",
                             "5_e_start", "5_e_end", "7_e_start", "7_e_end", "7_d_start", "7_d_end"})
        if (pers.GetAnimation()->FindPart(name) == current) return name;
    return "";
}

// Every cell of the grid holds its map id again.
inline int CellsOffTheMap(const CGrid& grid, const std::vector<uint32_t>& ids) {
    int off = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            off += grid.GetValue({x, y}) != static_cast<int32_t>(ids[static_cast<size_t>(y * W + x)]);
    return off;
}

}  // namespace perstest
