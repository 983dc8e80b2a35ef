#pragma once
// The cell-action tests' fixture: the board fixture with a recorder of board values, a
// helper that puts a chip on a cell and fixed steps of the board's action worker. The test's
// folder becomes the working folder with the game's own effect files (so emitters are real
// and report their looping) and, on request, sounds generated into it, so that the sound
// manager (on SDL's dummy driver) tells which of them are playing.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "match3/BoardTestSupport.h"
#include "media/GameSound.h"
#include "media/ParticleSystem.h"
#include "media/SoundTestSupport.h"

namespace boardtest {

class CellActionFixture : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder = AddRecorder("s");
        board->SetViewWindow(0, 0, 26, 14);
        oldDir_ = std::filesystem::current_path();
        std::filesystem::copy(std::filesystem::path(STONEROW_TEST_DATA) / ".." / ".." / "content" / "effects",
                              dir_ / "effects");
        std::filesystem::current_path(dir_);
        // A particle system an earlier test left running remembers the effects it did not
        // find in that test's folder: this one starts with a system of its own.
        Core::ShutdownParticleSystem();
        Core::InitParticleSystem();
    }
    void TearDown() override {
        board.reset();  // its effects go before the particle system
        ShutdownGameSound();
        Core::ShutdownParticleSystem();
        std::filesystem::current_path(oldDir_);
        BoardFixture::TearDown();
    }

    // Three-second sounds of these names, so that whatever starts them stays playing.
    void UseSounds(std::initializer_list<const char*> names) {
        ShutdownGameSound();
        std::filesystem::create_directories(dir_ / "audio");
        for (const char* name : names)
            ASSERT_TRUE(soundtest::WriteOgg(std::string("audio/") + name + ".ogg", 3.0f)) << name;
        ASSERT_TRUE(g_GameSound().IsAudioAvailable());
    }
    int Playing(const std::string& name) { return g_GameSound().CountPlayingSound(name); }

    // An enabled normal cell with a chip of that type.
    Match::Cell* Chip(int x, int y, int type) {
        Match::Cell* cell = Match::GetGridCell(x, y);
        cell->cellType = Match::CT_Normal;
        cell->enabled = true;
        cell->chipType = type;
        return cell;
    }

    // Steps the board's worker `seconds` long in steps of dt (the step count rounded).
    void Run(float seconds, float dt = 0.01f) {
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i) board->UpdateActions(dt);
    }

    int CountValues(int type) const {
        int n = 0;
        for (const auto& v : recorder->values) n += v.type == type;
        return n;
    }

    std::shared_ptr<RecordingStrategy> recorder;

private:
    std::filesystem::path oldDir_;
};

}  // namespace boardtest
