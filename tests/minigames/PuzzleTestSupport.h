#pragma once
// A private game folder for the light-cave and bridge-builder tests: the staged game's art
// behind a link (the atlases' pictures hit-test by their pixels), the staged texts, and a
// level folder the test writes. The render device is open on a small window (under Xvfb) for
// the whole suite, since the atlas pictures are textures. The working directory is the folder
// while a test runs.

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
#include "platform/GpuFixture.h"

namespace puzzletest {

class PuzzleFolder : public layertest::LayerFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OpenTestDevice(64, 64)); }
    static void TearDownTestSuite() { Core::ShutdownRenderDevice(); }

    void SetUp() override {
        LayerFixture::SetUp();
        folder_.Open("puzzle",
                     {kMinigamesAtlasPath, "art/minigames/lightcave_atlas.xml", "art/minigames/bridge_atlas.xml",
                      "art/minigames/bridgebuilder_atlas.xml"},
                     {.effects = true, .texts = true});
    }
    void TearDown() override {
        folder_.Close();
        LayerFixture::TearDown();
    }

    static void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream("Data/MinigameLevels/" + name) << text;
    }
    // Copies a shipped level file into the folder.
    static void CopyShipped(const std::string& name) {
        std::filesystem::copy_file(std::filesystem::path(STONEROW_GAME_DIR) / "Data/MinigameLevels" / name,
                                   std::filesystem::path("Data/MinigameLevels") / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    minigametest::GameFolder folder_;
};

// Steps of 1/60 s covering `seconds`, through the core's own frame.
template <typename Core>
void Run(Core& core, float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 60.0f) core.Update(1.0f / 60.0f);
}

}  // namespace puzzletest
