#pragma once
// A private game folder for the lockpicking and raft-builder tests: the staged game's art
// (the puzzles' atlases, so pieces hit-test by their pictures) behind a link and a level
// folder the test writes. The render device is open on a small window (under Xvfb) for the
// whole suite, since the atlas pictures are textures. The working directory is the folder
// while a test runs. The cores record the sounds they play; the lockpicking one opens its
// board to the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Atlas.h"
#include "core/MinigameComponent.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "core/TextureRegistry.h"
#include "minigames/GameFolder.h"
#include "minigames/lockpicking/LockpickingCore.h"
#include "minigames/raftbuilder/RaftBuilderCore.h"
#include "platform/GpuFixture.h"

namespace lockrafttest {

class ListeningLockpicking : public CLockpickingCore {
public:
    using CLockpickingCore::CLockpickingCore;
    std::vector<std::string> sounds;

    // The wanted pair, as if the sliders showed it.
    void SetPair(int a, int b) {
        m_wantedKindA = a;
        m_wantedKindB = b;
    }
    // Every piece of the board gets the kind of the table, [row][column].
    void SetKinds(const std::vector<std::vector<int>>& rows) {
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < int(rows[r].size()); ++c) m_board[c][r]->kind = rows[r][c];
    }
    std::vector<int>& Bag() { return m_kindBag; }
    // The next pair drawn will be (a, b): the bag's last two entries.
    void StackBag(int a, int b) {
        m_kindBag[m_kindBag.size() - 1] = a;
        m_kindBag[m_kindBag.size() - 2] = b;
    }
    void SetFirst(int column, int row) { m_firstSlot = m_board[column][row]; }
    // Lets the pointer in, as the end of an opening's first test does.
    void Unlock() { m_finished = false; }

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

class ListeningRaft : public CRaftBuilderCore {
public:
    using CRaftBuilderCore::CRaftBuilderCore;
    std::vector<std::string> sounds;

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

class PuzzleFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OpenTestDevice(64, 64)); }
    static void TearDownTestSuite() { Core::ShutdownRenderDevice(); }

    void SetUp() override {
        folder_.Open("lockraft", {kLockpickingAtlasPath, kRaftBuilderAtlasPath}, {.reloadImages = true});
        Core::SeedRand(seed_);
    }
    void TearDown() override { folder_.Close(); }

    static void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream out("Data/MinigameLevels/" + name);
        out << text;
    }

    // A core for the level, in play, built; what it printed goes to `log`.
    template <typename Core>
    std::shared_ptr<Core> Open(int level) {
        auto core = std::make_shared<Core>(level);
        core->SetGameMode();
        testing::internal::CaptureStdout();
        core->Init();
        log = testing::internal::GetCapturedStdout();
        return core;
    }

    // Steps of 1/100 s covering `seconds`.
    template <typename Core>
    static void Run(Core& core, float seconds) {
        const int steps = int(seconds * 100.0f + 0.5f);
        for (int i = 0; i < steps; ++i) core.Update(0.01f);
    }

    uint32_t seed_ = 7;
    std::string log;
    minigametest::GameFolder folder_;
};

}  // namespace lockrafttest
