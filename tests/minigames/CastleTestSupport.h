#pragma once
// A private game folder for the castle tests: the staged game's art (the castle's atlas with
// its pictures, so items hit-test by their pixels) behind a link, the staged texts, and a
// level folder the test writes. The render device is open on a small window (under Xvfb)
// for the whole suite, since the atlas pictures are textures. The working directory is the
// folder while a test runs; the layer fixture underneath lets a test load the host's layer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Atlas.h"
#include "core/LayerTestSupport.h"
#include "core/MinigameComponent.h"
#include "core/RenderDevice.h"
#include "media/TextDatabase.h"
#include "minigames/GameFolder.h"
#include "minigames/castle/CastleCore.h"
#include "platform/GpuFixture.h"

namespace castletest {

// A castle core that keeps the sounds it plays.
class ListeningCastle : public CCastleCore {
public:
    using CCastleCore::CCastleCore;
    std::vector<std::string> sounds;

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

// One item of a level file: slot type, number, cell.
struct ItemLine {
    int type, number, x, y;
};
// One clue of a level file.
struct RuleLine {
    int ab, bc, a, b, c, x, y;
};

// The built-in level's arrangement: item n on the n-th place in reading order, type 2.
inline std::vector<ItemLine> ReadingOrder(int type = 2) {
    std::vector<ItemLine> items;
    int number = 0;
    for (const CastleSlotPlace& place : kCastleSlotPlaces) items.push_back({type, number++, place.column, place.row});
    return items;
}

class CastleFolder : public layertest::LayerFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OpenTestDevice(64, 64)); }
    static void TearDownTestSuite() { Core::ShutdownRenderDevice(); }

    void SetUp() override {
        LayerFixture::SetUp();
        folder_.Open("castle", {kMinigamesAtlasPath, kCastleAtlasPath}, {.texts = true});
    }
    void TearDown() override {
        folder_.Close();
        LayerFixture::TearDown();
    }

    static void WriteLevel(int level, const std::vector<ItemLine>& items, const std::vector<RuleLine>& rules, int w = 3,
                           int h = 5) {
        std::ofstream out("Data/MinigameLevels/Castle_" + std::to_string(level));
        out << "<Level w=\"" << w << "\" h=\"" << h << "\"><Items>";
        for (const ItemLine& i : items)
            out << "<Item type=\"" << i.type << "\" number=\"" << i.number << "\" x=\"" << i.x << "\" y=\"" << i.y
                << "\"/>";
        out << "</Items><Rules>";
        for (const RuleLine& r : rules)
            out << "<Rule tAB=\"" << r.ab << "\" tBC=\"" << r.bc << "\" iA=\"" << r.a << "\" iB=\"" << r.b << "\" iC=\""
                << r.c << "\" x=\"" << r.x << "\" y=\"" << r.y << "\"/>";
        out << "</Rules></Level>\n";
    }

    // A core for the level, in play, built (its messages swallowed).
    static std::shared_ptr<ListeningCastle> Open(int level) {
        auto core = std::make_shared<ListeningCastle>(level);
        core->SetGameMode();
        testing::internal::CaptureStdout();
        core->Init();
        testing::internal::GetCapturedStdout();
        return core;
    }

    // Where the item of a cell stands (its picture's centre) while nothing moves.
    static glm::vec2 At(const CCastleCore& core, int column, int row) { return core.GetSlot(column, row)->position; }
    static void Click(CCastleCore& core, int column, int row) { core.MouseDown(At(core, column, row)); }
    // Steps of 1/60 s covering `seconds`.
    static void Run(CCastleCore& core, float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) core.Update(1.0f / 60.0f);
    }
    // A point inside a clue card (its hit box's centre).
    static glm::vec2 OnCard(const CCastleRule& rule) { return rule.GetPosition() + rule.GetHitBox()->GetPosition(); }

    minigametest::GameFolder folder_;
};

}  // namespace castletest
