// The game's staged sounds are found by the paths the sound manager builds from their names,
// and the script interface reaches the manager.

#include <SDL2/SDL_mixer.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SoundTestSupport.h"
#include "script/ScriptHost.h"

namespace {

// Checks the sound manager from its two outer ends: the staged game files and the scripts. One
// test works inside the real game folder, turns each name into a path, preloads it and then starts
// a music track; it is skipped when the folder is not there. The other generates a sound, compiles
// a small script and calls its functions, then compares their return values with the state of the
// same manager seen from C++.
class SoundGameContentTest : public soundtest::SoundFixture {};

TEST_F(SoundGameContentTest, StagedSoundsLoadByName) {
    const std::filesystem::path game = STONEROW_GAME_DIR;
    if (!std::filesystem::exists(game / "audio")) GTEST_SKIP() << "game folder not staged: " << game;
    // The manager's paths are relative, such as audio/chime.ogg, so loading works only from inside
    // the game folder.
    std::filesystem::current_path(game);
    Core::CGameSound& sound = g_GameSound();
    for (const char* name : {"button_click", "chime", "swoosh", "gem_pop", "ambient_fountain", "ambient_bird_singing",
                             "swipe", "dirt_destroy", "grass_destroy", "sand_destroy", "crate_destroy",
                             "rune_rock_destroy", "glowing_gem_fly_together", "create_glowing_gem"}) {
        EXPECT_TRUE(std::filesystem::exists(game / sound.MakeSoundPath(name))) << name;
        EXPECT_TRUE(sound.PreloadSound(name)) << name;
    }
    EXPECT_EQ(sound.PlayMusic("Track_menu", false), 0);
    EXPECT_EQ(sound.GetCurrentMusic(), "Track_menu");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(SoundGameContentTest, ScriptsPlayAndStopSoundsThroughGameSound) {
    MakeSound("clap", 0.5f);
    ASSERT_TRUE(Core::RegisterScriptInterface());
    asIScriptEngine* engine = Core::GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    {
        // The inner scope closes the stream, so the whole script is on disk before it is built.
        std::ofstream script("sound_test.script");
        script << "int play() { return g_GameSound().PlaySound(\"clap\", false); }\n"
                  "int stop() { GameSound@ s = g_GameSound(); s.SetRandomAmbientsDelays(1, 2);\n"
                  "  s.ChangeMusic(\"none\", 0.1f, 0.1f, true); return s.StopSound(\"clap\", 0.0f); }\n";
    }
    ASSERT_EQ(Core::BuildScriptModule("sound_test", "sound_test.script"), Core::ScriptBuildResult::Built);
    asIScriptContext* ctx = Core::CallScriptFunction(Core::FindScriptFunction("sound_test", "play"));
    ASSERT_NE(ctx, nullptr);
    // PlaySound returns the channel, and the first effect takes channel 1.
    EXPECT_EQ(static_cast<int>(ctx->GetReturnDWord()), 1);
    EXPECT_TRUE(g_GameSound().IsSoundPlaying("clap"));
    ctx = Core::CallScriptFunction(Core::FindScriptFunction("sound_test", "stop"));
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(static_cast<int>(ctx->GetReturnDWord()), 0);
    EXPECT_TRUE(RunUntil([] { return !g_GameSound().IsSoundPlaying("clap"); }, 1.0f));
    // Comes last, since the contexts and functions used above belong to the engine.
    Core::ShutdownScriptEngine();
}

}  // namespace
