#pragma once
// A private game folder for the move-water tests: the staged game's art (the puzzle's atlas,
// so pipes hit-test by their pixels) behind a link, and a level folder the test writes. The
// render device is open on a small window (under Xvfb) for the whole suite, since the atlas
// pictures are textures. The working directory is the folder while a test runs.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Atlas.h"
#include "core/LayerTestSupport.h"
#include "core/MinigameComponent.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "media/TextDatabase.h"
#include "minigames/GameFolder.h"
#include "minigames/movewater/MoveWaterCore.h"
#include "platform/GpuFixture.h"

namespace movewatertest {

// A move-water core that keeps the sounds it plays.
class ListeningMoveWater : public CMoveWaterCore {
public:
    using CMoveWaterCore::CMoveWaterCore;
    std::vector<std::string> sounds;

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

// One item of a level file: the cell type and six side values.
struct ItemLine {
    int t;
    std::array<int, 6> m;
};
inline constexpr std::array<int, 6> kClosed = {-1, -1, -1, -1, -1, -1};

// 25 items: every inner cell a closed movable pipe, then `changes` applied by cell.
struct CellItem {
    int x, y;
    ItemLine item;
};
inline std::vector<ItemLine> Board(const std::vector<CellItem>& changes) {
    std::vector<ItemLine> items(25, ItemLine{0, kClosed});
    for (const CellItem& c : changes) items[size_t((c.x - 1) * 5 + (c.y - 1))] = c.item;
    return items;
}

class MoveWaterFolder : public layertest::LayerFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OpenTestDevice(64, 64)); }
    static void TearDownTestSuite() { Core::ShutdownRenderDevice(); }

    void SetUp() override {
        LayerFixture::SetUp();
        folder_.Open("movewater", {kMinigamesAtlasPath, kMoveWaterAtlasPath});
    }
    void TearDown() override {
        folder_.Close();
        LayerFixture::TearDown();
    }

    static void WriteLevel(int level, const std::vector<ItemLine>& items, int w = 7, int h = 7) {
        std::ofstream out("Data/MinigameLevels/MoveWater_" + std::to_string(level));
        out << "<Level w=\"" << w << "\" h=\"" << h << "\">";
        for (const ItemLine& i : items) {
            out << "<Item t=\"" << i.t << "\"";
            for (int s = 0; s < 6; ++s) out << " m" << s << "=\"" << i.m[size_t(s)] << "\"";
            out << "/>";
        }
        out << "</Level>\n";
    }

    // A core for the level, in play, built with the generator seeded (its messages swallowed).
    static std::shared_ptr<ListeningMoveWater> Open(int level, uint32_t seed = 1) {
        auto core = std::make_shared<ListeningMoveWater>(level);
        core->SetGameMode();
        Core::SeedRand(seed);
        testing::internal::CaptureStdout();
        core->Init();
        testing::internal::GetCapturedStdout();
        return core;
    }

    // Where a cell's slot stands (the core has no origin here: core space is layout space).
    static glm::vec2 At(const CMoveWaterCore& core, int x, int y) { return core.GetSlot(x, y)->GetPosition(); }
    // Steps of 1/60 s covering `seconds`.
    static void Run(CMoveWaterCore& core, float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) core.Update(1.0f / 60.0f);
    }
    // Press on one cell, hold past the click time, move to another cell, release there.
    static void Drag(CMoveWaterCore& core, int fromX, int fromY, glm::vec2 to) {
        core.MouseDown(At(core, fromX, fromY));
        Run(core, 0.3f);
        core.MouseMove(to);
        core.MouseUp(to);
    }

    minigametest::GameFolder folder_;
};

}  // namespace movewatertest
