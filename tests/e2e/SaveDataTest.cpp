// The player's saved profiles survive damage: the real game started on a settings file that
// does not load keeps that file aside, byte for byte, and quits with a fresh one beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/GameSession.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveData : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void DamagedSettingsAreKeptAcrossStartAndQuit() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    const std::filesystem::path folder = game.SaveFolder();
    // The version is right; the profile count claims more records than the bytes hold.
    const std::string damaged = std::string("\x4C\0\0\0\x09\0\0\0", 8) + "player data that did not load";
    std::ofstream(folder / "Setting", std::ios::binary) << damaged;

    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(game.Start()) << "the window did not open";
    ASSERT_TRUE(game.Run(0.2f));
    game.CloseWindow();
    EXPECT_FALSE(game.Run(0.5f)) << "closing the window did not end the main loop";
    game.Shutdown();
    const std::string log = ::testing::internal::GetCapturedStdout();

    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Setting.damaged-", 0) == 0) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << "the damaged file was not kept aside:\n" << log;
    EXPECT_EQ(ReadBytes(kept[0]), damaged);
    EXPECT_NE(log.find((folder / "Setting").string()), std::string::npos) << log;
    EXPECT_NE(log.find(kept[0].string()), std::string::npos) << "the log does not name the kept file:\n" << log;
    // The quit saved a fresh, loadable file under the old name.
    const std::string fresh = ReadBytes(folder / "Setting");
    ASSERT_GE(fresh.size(), 9u);
    EXPECT_EQ(fresh.substr(0, 4), std::string("\x4C\0\0\0", 4));
}

TEST_F(SaveData, DamagedSettingsAreKeptAcrossStartAndQuit) { E2E_RUN_ISOLATED(DamagedSettingsAreKeptAcrossStartAndQuit); }

}  // namespace
