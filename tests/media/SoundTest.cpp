// The sound manager under SDL's dummy audio driver with generated Ogg files.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gmock/gmock.h>

#include <algorithm>

#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "app/Application.h"
#include "app/Setting.h"
#include "core/Random.h"

namespace {

using soundtest::SoundFixture;
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class SoundTest : public SoundFixture {};

TEST_F(SoundTest, EffectsTakeTheRoundRobinChannelsOneToFortyNineThenZero) {
    MakeSound("clap", 0.2f);
    Core::CGameSound& sound = g_GameSound();
    ASSERT_TRUE(sound.IsAudioAvailable());
    std::vector<int> channels;
    for (int i = 0; i < 51; ++i) channels.push_back(sound.PlaySound("clap", false));
    std::vector<int> expected;
    for (int c = 1; c <= 49; ++c) expected.push_back(c);
    expected.push_back(0);
    expected.push_back(1);
    EXPECT_EQ(channels, expected);
    EXPECT_EQ(sound.CountPlayingSound("clap"), 50);
    EXPECT_EQ(sound.GetChannelName(0), "clap");
    EXPECT_EQ(Mix_Volume(0, -1), 64);
}

TEST_F(SoundTest, SoundPathsGetOneExtensionAndTheAudioFolder) {
    MakeSound("clap", 0.2f);
    Core::CGameSound& sound = g_GameSound();
    EXPECT_EQ(sound.MakeSoundPath("clap"), "audio/clap.ogg");
    EXPECT_EQ(sound.MakeSoundPath("clap.ogg"), "audio/clap.ogg");
    EXPECT_EQ(sound.MakeSoundPath("VO/line_1"), "audio/VO/line_1.ogg");
    // Both names load the same file and are cached under the name as given.
    EXPECT_GE(sound.PlaySound("clap.ogg", false), 0);
    EXPECT_GE(sound.PlaySound("clap", false), 0);
    EXPECT_TRUE(sound.IsSoundCached("clap.ogg"));
    EXPECT_TRUE(sound.IsSoundPlaying("clap.ogg"));
    // The path goes through the resolver: another case on disk is found.
    EXPECT_TRUE(sound.PreloadSound("CLAP"));
}

TEST_F(SoundTest, AMissingSoundIsReportedAndNotCached) {
    Core::CGameSound& sound = g_GameSound();
    for (int attempt = 0; attempt < 2; ++attempt) {
        CaptureStdout();
        EXPECT_EQ(sound.PlaySound("nothere", false), -1);
        const std::string out = GetCapturedStdout();
        EXPECT_THAT(out, HasSubstr("SOUND: Loading sound <nothere>\n"));
        EXPECT_THAT(out, HasSubstr("[fault] SOUND ERROR: can't load sound <nothere>\n"));
    }
    EXPECT_FALSE(sound.IsSoundCached("nothere"));
    EXPECT_FALSE(sound.PreloadSound("nothere"));
    EXPECT_EQ(sound.FadeInSound("nothere", 0.1f, false), -1);
    EXPECT_EQ(sound.PlayVoice("nothere", false), -1);
    EXPECT_EQ(sound.PlayAmbient("nothere", 0.1f, false), -1);
    EXPECT_EQ(sound.PlayMusic("nothere", false), -1);
    // A failed effect leaves the round-robin where it was.
    MakeSound("clap", 0.2f);
    EXPECT_EQ(sound.PlaySound("clap", false), 1);
}

TEST(SoundVolume, PercentBecomesMixerUnitsInSinglePrecision) {
    const std::pair<int, int> cases[] = {{25, 32}, {50, 64}, {75, 96}, {100, 128}, {101, 128},
                                         {-5, 0},  {0, 0},   {1, 1},   {99, 126}};
    for (const auto& [percent, volume] : cases) EXPECT_EQ(Core::PercentToMixerVolume(percent), volume) << percent;
}

TEST_F(SoundTest, VolumeSettersReachTheChannelsOfTheirOwnGroups) {
    Core::CGameSound& sound = g_GameSound();
    for (int category = 1; category <= 4; ++category) EXPECT_EQ(sound.GetVolume(category), 64) << category;

    sound.SetSoundVolume(25);
    sound.SetVoiceVolume(75);
    sound.SetAmbientVolume(100);
    for (int c = 0; c <= 53; ++c) EXPECT_EQ(Mix_Volume(c, -1), 32) << c;
    for (int c = 54; c <= 55; ++c) EXPECT_EQ(Mix_Volume(c, -1), 96) << c;
    for (int c = 56; c <= 63; ++c) EXPECT_EQ(Mix_Volume(c, -1), 128) << c;

    // The music setter sets the ambient volume as well.
    sound.SetMusicVolume(50);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_EQ(sound.GetVolume(Core::kSoundAmbient), 64);
    for (int c = 56; c <= 63; ++c) EXPECT_EQ(Mix_Volume(c, -1), 64) << c;
    EXPECT_EQ(sound.GetVolume(Core::kSoundEffects), 32);
    EXPECT_EQ(sound.GetVolume(Core::kSoundVoice), 96);
}

TEST_F(SoundTest, RandomMusicPlaysATrackThreeTimesThenDrawsAnother) {
    for (const char* track : {"a", "b", "c"}) MakeSound(track, 0.3f);
    Core::SeedRand(4242);
    const int first = Core::Rand() % 3;
    const int second = Core::Rand() % 2;
    const std::vector<std::string> all = {"a", "b", "c"};
    std::vector<std::string> others = all;
    others.erase(others.begin() + first);

    Core::CGameSound& sound = g_GameSound();
    Core::SeedRand(4242);
    sound.PlayRandomMusic("a;b;c");
    EXPECT_TRUE(sound.IsRandomMusicOn());
    EXPECT_EQ(sound.GetCurrentPlaylistTrack(), all[first]);
    EXPECT_EQ(sound.GetCurrentMusic(), all[first]);
    EXPECT_EQ(sound.GetRepeatCounter(), 2);
    // Two more plays of the same track draw nothing.
    sound.PlayNextRandomMusic();
    sound.PlayNextRandomMusic();
    EXPECT_EQ(sound.GetCurrentPlaylistTrack(), all[first]);
    EXPECT_EQ(sound.GetRepeatCounter(), 0);
    // The fourth draws among the other two.
    sound.PlayNextRandomMusic();
    EXPECT_EQ(sound.GetCurrentPlaylistTrack(), others[second]);
    EXPECT_EQ(sound.GetRepeatCounter(), 2);
    EXPECT_TRUE(sound.IsRandomMusicOn());
    // The old track fades out; the new one starts after the hide time.
    EXPECT_TRUE(RunUntil([&] { return sound.GetCurrentMusic() == others[second]; }));
}

// A track ends on the audio device's clock: the track drawn after it must not take a value
// of the game's sequence, or a seeded game would go another way whenever the device is slower.
TEST_F(SoundTest, TheTrackAfterATrackEndsDrawsNothingFromTheGameSequence) {
    for (const char* track : {"a", "b", "c"}) MakeSound(track, 0.1f);
    Core::SeedRand(77);
    Core::Rand();
    const int nextOfTheGame = Core::Rand();

    Core::CGameSound& sound = g_GameSound();
    Core::SeedRand(77);
    sound.PlayRandomMusic("a;b;c");
    const std::string first = sound.GetCurrentPlaylistTrack();
    // The third end of the first track draws another one.
    EXPECT_TRUE(RunUntil([&] { return sound.GetCurrentPlaylistTrack() != first; }, 6.0f));
    EXPECT_EQ(Core::Rand(), nextOfTheGame);
}

TEST_F(SoundTest, APlaylistOfOneTrackReplaysIt) {
    MakeSound("solo", 0.2f);
    Core::CGameSound& sound = g_GameSound();
    sound.PlayRandomMusic("solo");
    for (int i = 0; i < 4; ++i) sound.PlayNextRandomMusic();
    EXPECT_EQ(sound.GetCurrentPlaylistTrack(), "solo");
    EXPECT_EQ(sound.GetRepeatCounter(), 1);
    EXPECT_TRUE(sound.IsRandomMusicOn());
    // Once the track ends, the frame starts it again.
    EXPECT_TRUE(RunUntil([] { return Mix_PlayingMusic() == 0; }));
    EXPECT_TRUE(RunUntil([] { return Mix_PlayingMusic() == 1; }, 4.0f));
    EXPECT_EQ(sound.GetCurrentMusic(), "solo");
}

TEST_F(SoundTest, ChangeMusicCrossFadesAndIgnoresTheTrackAlreadyPlaying) {
    MakeSound("one", 2.0f);
    MakeSound("two", 2.0f);
    Core::CGameSound& sound = g_GameSound();
    sound.ChangeMusic("one", 0.2f, 0.1f, true);
    EXPECT_EQ(sound.GetCurrentMusic(), "one");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    sound.ChangeMusic("one", 0.2f, 0.1f, true);
    EXPECT_EQ(sound.GetActionCount(), 0u);

    sound.ChangeMusic("two", 0.2f, 0.1f, true);
    EXPECT_EQ(sound.GetCurrentMusic(), "");
    EXPECT_EQ(sound.GetActionCount(), 1u);
    sound.Update(0.1f);
    EXPECT_EQ(sound.GetCurrentMusic(), "");
    EXPECT_TRUE(RunUntil([&] { return sound.GetCurrentMusic() == "two"; }));
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(SoundTest, AmbientDelaysUnderOneMillisecondUseTheMinimum) {
    Core::CGameSound& sound = g_GameSound();
    sound.SetRandomAmbientsDelays(3.0f, 3.0005f);
    sound.PlayRandomAmbients("x;y");
    EXPECT_TRUE(sound.IsRandomAmbientsOn());
    EXPECT_FLOAT_EQ(sound.GetRandomAmbientsTimer(), 3.0f);
    sound.SetRandomAmbientsDelays(4.0f, 2.0f);
    sound.ResumeRandomAmbients();
    EXPECT_FLOAT_EQ(sound.GetRandomAmbientsTimer(), 4.0f);
    // The default delays give a whole number of milliseconds from 5.000 to 9.999 s.
    sound.SetRandomAmbientsDelays(5.0f, 10.0f);
    for (int i = 0; i < 20; ++i) {
        sound.ResumeRandomAmbients();
        const float t = sound.GetRandomAmbientsTimer();
        EXPECT_GE(t, 5.0f);
        EXPECT_LT(t, 10.0f);
    }
}

TEST_F(SoundTest, TheAmbientJustPlayedMovesLastAndOnlyTheMiddleIsShuffled) {
    Core::CGameSound& sound = g_GameSound();
    Core::SeedRand(99);
    sound.PlayRandomAmbients("p;q;r;s;t");
    const std::vector<std::string> before = sound.GetAmbientList();
    ASSERT_EQ(before.size(), 5u);
    sound.SetRandomAmbientsTimer(0.0f);
    sound.Update(0.01f);
    const std::vector<std::string> after = sound.GetAmbientList();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after.back(), before.front());
    EXPECT_EQ(after.front(), before[1]);
    std::vector<std::string> middleBefore(before.begin() + 2, before.end());
    std::vector<std::string> middleAfter(after.begin() + 1, after.end() - 1);
    std::sort(middleBefore.begin(), middleBefore.end());
    std::sort(middleAfter.begin(), middleAfter.end());
    EXPECT_EQ(middleAfter, middleBefore);
    EXPECT_GE(sound.GetRandomAmbientsTimer(), 5.0f);
}

TEST_F(SoundTest, LoopingAmbientBedsAreNotCutOffByTheRoundRobin) {
    MakeSound("ambient_bird_singing", 0.3f);
    MakeSound("ambient_fountain", 0.3f);
    MakeSound("clap", 0.2f);
    Core::CGameSound& sound = g_GameSound();
    sound.PlayRandomAmbients("");
    EXPECT_FALSE(sound.IsRandomAmbientsOn());
    EXPECT_EQ(sound.GetChannelName(1), "ambient_bird_singing");
    EXPECT_EQ(sound.GetChannelName(2), "ambient_fountain");
    for (int i = 0; i < 120; ++i) {
        const int channel = sound.PlaySound("clap", false);
        ASSERT_NE(channel, 1);
        ASSERT_NE(channel, 2);
    }
    EXPECT_EQ(Mix_Playing(1), 1);
    EXPECT_EQ(Mix_Playing(2), 1);
    EXPECT_EQ(sound.GetChannelName(1), "ambient_bird_singing");
    // Stopping the beds frees their channels for effects again.
    sound.StopRandomAmbients();
    EXPECT_TRUE(RunUntil([&] { return !sound.IsSoundPlaying("ambient_fountain"); }));
    std::vector<int> channels;
    for (int i = 0; i < 50; ++i) channels.push_back(sound.PlaySound("clap", false));
    EXPECT_NE(std::find(channels.begin(), channels.end(), 2), channels.end());
}

TEST_F(SoundTest, AVoiceOnBusyVoiceChannelsReplacesTheOldest) {
    for (const char* name : {"v1", "v2", "v3"}) MakeSound(name, 2.0f);
    Core::CGameSound& sound = g_GameSound();
    EXPECT_EQ(sound.PlayVoice("v1", false), 54);
    SDL_Delay(20);
    EXPECT_EQ(sound.PlayVoice("v2", false), 55);
    SDL_Delay(20);
    EXPECT_EQ(sound.PlayVoice("v3", false), 54);
    EXPECT_FALSE(sound.IsSoundPlaying("v1"));
    EXPECT_TRUE(sound.IsSoundPlaying("v2"));
    EXPECT_TRUE(sound.IsSoundPlaying("v3"));
    // So it can be stopped by name.
    sound.StopSound("v3", 0.0f);
    EXPECT_FALSE(sound.IsSoundPlaying("v3"));
    EXPECT_EQ(Mix_Playing(54), 0);
}

// A stop without a fade is over when the call returns, whatever the audio thread does; a
// faded stop plays on until its fade has run.
TEST_F(SoundTest, AStopWithoutFadeSilencesAtOnceAFadedOneAfterItsFade) {
    MakeSound("bed", 0.3f);
    Core::CGameSound& sound = g_GameSound();
    const int first = sound.PlaySound("bed", true);
    const int second = sound.PlaySound("bed", true);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(sound.CountPlayingSound("bed"), 2);
    sound.StopSound("bed", 0.0f);
    EXPECT_EQ(sound.CountPlayingSound("bed"), 0);
    EXPECT_EQ(Mix_Playing(first) + Mix_Playing(second), 0);

    const int faded = sound.PlaySound("bed", true);
    ASSERT_GE(faded, 0);
    sound.StopSound("bed", 0.25f);
    EXPECT_TRUE(sound.IsSoundPlaying("bed"));
    EXPECT_TRUE(RunUntil([&] { return !sound.IsSoundPlaying("bed"); }, 2.0f));
    EXPECT_EQ(Mix_Playing(faded), 0);
}

TEST_F(SoundTest, QueuedSoundsFinishWithTheirChannelAndAMissingOneAtOnce) {
    MakeSound("clap", 0.2f);
    MakeSound("bed", 0.3f);
    Core::CGameSound& sound = g_GameSound();
    const int bed = sound.PlaySound("bed", true);
    ASSERT_GE(bed, 0);

    Core::QueuePlaySound("nothere", false, 0.0f);
    EXPECT_EQ(sound.GetActionCount(), 1u);
    sound.Update(0.01f);
    sound.Update(0.01f);
    EXPECT_EQ(sound.GetActionCount(), 0u);
    EXPECT_EQ(Mix_Playing(bed), 1);

    Core::QueuePlaySound("clap", false, 0.05f);
    sound.Update(0.01f);
    EXPECT_EQ(sound.GetActionCount(), 1u);
    EXPECT_TRUE(sound.IsSoundPlaying("clap"));
    EXPECT_TRUE(RunUntil([&] { return sound.GetActionCount() == 0; }));
    EXPECT_EQ(Mix_Playing(bed), 1);

    // Clearing the worker silences a queued loop.
    Core::QueuePlaySound("clap", true, 0.0f);
    sound.Update(0.01f);
    ASSERT_TRUE(sound.IsSoundPlaying("clap"));
    sound.ClearActions();
    EXPECT_TRUE(RunUntil([&] { return !sound.IsSoundPlaying("clap"); }, 0.5f));
    EXPECT_EQ(Mix_Playing(bed), 1);
}

TEST_F(SoundTest, DuckingRampsTheMusicToTheLevelAndBack) {
    Core::CGameSound& sound = g_GameSound();
    g_Setting().User().MusicVolume = 80.0f;
    sound.SetMusicVolume(80);
    ASSERT_EQ(sound.GetVolume(Core::kSoundMusic), 102);

    sound.DuckMusic(true, 1.0f, 90.0f);
    EXPECT_EQ(sound.GetActionCount(), 0u);

    sound.DuckMusic(true, 1.0f, 20.0f);
    EXPECT_FLOAT_EQ(sound.GetSavedMusicVolume(), 80.0f);
    sound.Update(0.0f);  // the ramp starts at 102 / 1.28 percent
    sound.Update(0.5f);
    // (1 - 0.5) x (20 - 79.6875) + 79.6875 = 49.84: 49 percent.
    EXPECT_EQ(sound.GetVolume(Core::kSoundMusic), 62);
    EXPECT_EQ(Mix_VolumeMusic(-1), 62);
    sound.Update(0.6f);
    EXPECT_EQ(sound.GetVolume(Core::kSoundMusic), 25);
    sound.Update(0.0f);
    EXPECT_EQ(sound.GetActionCount(), 0u);

    sound.DuckMusic(false, 0.5f, 0.0f);
    sound.Update(0.0f);
    sound.Update(0.6f);
    EXPECT_EQ(sound.GetVolume(Core::kSoundMusic), 102);
    EXPECT_EQ(sound.GetVolume(Core::kSoundAmbient), 102);
}

// The application's hooks carry the profile's music volume to the sound system, so the end of
// a ducking that never started (the profile was already below the level) returns to it.
TEST_F(SoundTest, ApplyingAProfileGivesUnduckingThePlayersVolume) {
    Core::CGameSound& sound = g_GameSound();
    Setting& setting = g_Setting();
    const SettingHooks saved = setting.Hooks();
    Application::InstallSettingHooks();
    setting.User().MusicVolume = 60.0f;
    setting.ApplyUserSettings();
    const int applied = sound.GetVolume(Core::kSoundMusic);
    ASSERT_GT(applied, 0);

    sound.DuckMusic(true, 0.5f, 70.0f);  // the player's 60 is below 70: nothing to duck
    sound.DuckMusic(false, 0.5f, 0.0f);
    sound.Update(0.0f);
    sound.Update(0.6f);
    EXPECT_EQ(sound.GetVolume(Core::kSoundMusic), applied);
    EXPECT_EQ(sound.GetVolume(Core::kSoundAmbient), applied);
    setting.Hooks() = saved;
}

TEST_F(SoundTest, PauseStopsAndResumesEveryChannelAndTheMusic) {
    MakeSound("clap", 1.0f);
    MakeSound("tune", 2.0f);
    Core::CGameSound& sound = g_GameSound();
    const int channel = sound.PlaySound("clap", false);
    ASSERT_EQ(sound.PlayMusic("tune", false), 0);
    sound.SetPaused(true);
    EXPECT_TRUE(sound.IsPaused());
    EXPECT_EQ(Mix_Paused(channel), 1);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    sound.SetPaused(false);
    EXPECT_EQ(Mix_Paused(channel), 0);
    EXPECT_EQ(Mix_PausedMusic(), 0);
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheGameRunsSilent) {
    // The disk driver cannot open its output file (its folder is missing), so the device fails
    // to open.
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = oldDriver ? oldDriver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "missing-folder" / "out.raw").c_str(), 1);
    MakeSound("clap", 0.2f);
    CaptureStdout();
    {
        Core::CGameSound sound;
        const std::string out = GetCapturedStdout();
        EXPECT_THAT(out, HasSubstr("Mix_OpenAudio: "));
        EXPECT_FALSE(sound.IsAudioAvailable());
        EXPECT_EQ(sound.PlaySound("clap", false), -1);
        EXPECT_EQ(sound.PlayVoice("clap", false), -1);
        EXPECT_EQ(sound.PlayMusic("clap", false), -1);
        EXPECT_FALSE(sound.PreloadSound("clap"));
        EXPECT_TRUE(sound.DecodeAhead({"clap"}).empty());
        sound.SetSoundVolume(25);
        EXPECT_EQ(sound.GetVolume(Core::kSoundEffects), 32);
        sound.PlayRandomMusic("a;b");
        sound.Update(3.0f);
        sound.Update(3.0f);
        EXPECT_EQ(sound.GetCurrentMusic(), "");
    }
    if (oldDriver)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

// Sounds decoded ahead on the manager's thread: their plays decode nothing on the frame's
// thread and start at once, whatever the decoding's progress; what was started is the
// caller's, and a file that does not decode is reported at its play as before.
TEST_F(SoundTest, SoundsDecodedAheadPlayWithoutDecodingInTheFrame) {
    for (const char* name : {"clap", "step", "knock", "bell", "chord"}) MakeSound(name, 0.4f);
    Core::CGameSound& sound = g_GameSound();
    ASSERT_TRUE(sound.PreloadSound("bell"));
    EXPECT_EQ(sound.FrameThreadDecodes(), 1);
    // The cached one and a name asked for twice are started once.
    EXPECT_EQ(sound.DecodeAhead({"clap", "step", "bell", "clap", "nothere"}),
              (std::vector<std::string>{"clap", "step", "nothere"}));
    EXPECT_TRUE(sound.DecodeAhead({"step"}).empty());
    ASSERT_TRUE(RunUntil([&] {
        return !sound.IsBeingDecoded("clap") && !sound.IsBeingDecoded("step") && !sound.IsBeingDecoded("nothere");
    }));
    EXPECT_TRUE(sound.IsSoundCached("clap"));
    EXPECT_TRUE(sound.IsSoundCached("step"));
    EXPECT_FALSE(sound.IsSoundCached("nothere"));
    EXPECT_GE(sound.PlaySound("clap", false), 0);
    EXPECT_GE(sound.PlayVoice("step", false), 0);
    EXPECT_EQ(sound.FrameThreadDecodes(), 1);
    CaptureStdout();
    EXPECT_EQ(sound.PlaySound("nothere", false), -1);
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("[fault] SOUND ERROR: can't load sound <nothere>\n"));

    // Played straight after being asked for: queued, being decoded or done, it plays now, and
    // it was decoded once.
    const int before = sound.FrameThreadDecodes() + sound.DecodeWaits();
    sound.DecodeAhead({"knock", "chord"});
    const int channel = sound.PlaySound("chord", false);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Playing(channel), 1);
    EXPECT_LE(sound.FrameThreadDecodes() + sound.DecodeWaits() - before, 1);
    // Freed while still queued or under way: nothing of it stays.
    sound.UnloadSound("knock");
    EXPECT_FALSE(sound.IsBeingDecoded("knock"));
    sound.Update(0.01f);
    EXPECT_FALSE(sound.IsSoundCached("knock"));
}

// Freeing sounds decoded for a screen never cuts one off: a playing one goes once its channel
// is free, a silent one at once; asked for again meanwhile, it is the new caller's.
TEST_F(SoundTest, ReleasedSoundsAreFreedOnceSilent) {
    MakeSound("loop", 0.3f);
    MakeSound("tick", 0.1f);
    Core::CGameSound& sound = g_GameSound();
    ASSERT_EQ(sound.DecodeAhead({"loop", "tick"}).size(), 2u);
    ASSERT_TRUE(RunUntil([&] { return sound.IsSoundCached("loop") && sound.IsSoundCached("tick"); }));
    const int channel = sound.PlaySound("loop", true);
    ASSERT_GE(channel, 0);
    sound.ReleaseSounds({"loop", "tick"});
    EXPECT_FALSE(sound.IsSoundCached("tick"));
    for (int i = 0; i < 5; ++i) sound.Update(0.02f);
    EXPECT_TRUE(sound.IsSoundCached("loop"));
    EXPECT_EQ(Mix_Playing(channel), 1);
    // Taken over by a new screen before it ended: kept when it ends.
    EXPECT_EQ(sound.DecodeAhead({"loop"}), (std::vector<std::string>{"loop"}));
    sound.StopSound("loop", 0.0f);
    sound.Update(0.02f);
    EXPECT_TRUE(sound.IsSoundCached("loop"));
    // Released by that screen once silent: freed at once.
    sound.ReleaseSounds({"loop"});
    EXPECT_FALSE(sound.IsSoundCached("loop"));
    // Released while playing, then silenced: freed at the next update.
    sound.DecodeAhead({"loop"});
    ASSERT_TRUE(RunUntil([&] { return sound.IsSoundCached("loop"); }));
    const int again = sound.PlaySound("loop", true);
    sound.ReleaseSounds({"loop"});
    sound.HaltChannel(again);
    EXPECT_TRUE(sound.IsSoundCached("loop"));
    sound.Update(0.02f);
    EXPECT_FALSE(sound.IsSoundCached("loop"));
}

}  // namespace
