// The sound synthesiser: its Ogg Vorbis output decodes to exactly the described length, with
// the described channels and rate, and is audible; a loop carries what rings past its end
// into its start; mistakes are reported; the game's own sound descriptions, as the
// build rendered them, are all audible.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolTestSupport.h"

namespace {

using tooltest::RunTool;
using tooltest::Scratch;

struct Decoded {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    long long declaredFrames = 0;         // from the stream's last granule position
    std::vector<std::vector<float>> pcm;  // per channel
};

Decoded Decode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    vorbis_info* info = ov_info(&vf, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    d.declaredFrames = ov_pcm_total(&vf, -1);
    d.pcm.resize(size_t(d.channels));
    int section = 0;
    for (;;) {
        float** out = nullptr;
        long n = ov_read_float(&vf, &out, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return d;
        }
        if (n == 0) break;
        for (int c = 0; c < d.channels; ++c) d.pcm[size_t(c)].insert(d.pcm[size_t(c)].end(), out[c], out[c] + n);
    }
    ov_clear(&vf);
    d.ok = true;
    return d;
}

double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

class SoundSynthTest : public ::testing::Test {
protected:
    Scratch scratch;

    tooltest::RunResult Synth(const std::string& description, const std::string& out = "out.ogg") {
        tooltest::WriteText(scratch.Path("sound.txt"), description);
        return RunTool(STONEROW_SOUNDSYNTH, {scratch.Path("sound.txt"), scratch.Path(out)}, scratch);
    }
};

TEST_F(SoundSynthTest, AnEffectDecodesToItsLengthChannelsAndRateAndIsAudible) {
    struct Case {
        std::string description;
        int channels;
        long rate;
        long long frames;
    };
    for (const Case& c :
         {Case{"length 0.5\ntone 0 0.3 440 wave=sine gain=0.5\n", 1, 44100, 22050},
          Case{"rate 22050\nchannels 2\nlength 0.25\ntone 0 0.2 1 wave=noise gain=0.4 cutoff=3000\n", 2, 22050, 5513},
          Case{"tempo 120\nlength_beats 2\ninstrument k wave=pluck gain=0.5\nnotes k C4/1 E4+G4/1\n", 1, 44100,
               44100}}) {
        SCOPED_TRACE(c.description);
        auto r = Synth(c.description);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        Decoded d = Decode(scratch.Path("out.ogg"));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.declaredFrames, c.frames);
        ASSERT_EQ((long long)d.pcm[0].size(), c.frames);
        EXPECT_GT(Rms(d.pcm[0], 0, d.pcm[0].size()), 0.02);
        EXPECT_LE(Peak(d.pcm[0]), 1.0f);
    }
}

TEST_F(SoundSynthTest, ANoteIsHeardOnlyWhileItPlays) {
    // A tone from 0.2 s to 0.4 s with short edges: silence before, sound during, silence after.
    ASSERT_EQ(Synth("length 0.8\ntone 0.2 0.2 660 gain=0.6 attack=0.005 release=0.01\n").exitCode, 0);
    Decoded d = Decode(scratch.Path("out.ogg"));
    ASSERT_TRUE(d.ok);
    const std::vector<float>& s = d.pcm[0];
    EXPECT_LT(Rms(s, 0, 8000), 0.005);
    EXPECT_GT(Rms(s, 9500, 17000), 0.2);
    EXPECT_LT(Rms(s, 19500, 35000), 0.005);
}

TEST_F(SoundSynthTest, ALoopWrapsWhatRingsPastItsEndIntoItsStart) {
    // The note starts 0.1 s before the end and lasts 0.3 s: in a loop, its last 0.2 s sound at
    // the start of the file; without "loop" the start stays silent.
    const std::string body = "length 1\ntone 0.9 0.3 440 gain=0.6 attack=0.005 release=0.01\n";
    ASSERT_EQ(Synth("loop 1\n" + body, "loop.ogg").exitCode, 0);
    ASSERT_EQ(Synth(body, "once.ogg").exitCode, 0);
    Decoded loop = Decode(scratch.Path("loop.ogg"));
    Decoded once = Decode(scratch.Path("once.ogg"));
    ASSERT_TRUE(loop.ok);
    ASSERT_TRUE(once.ok);
    EXPECT_EQ(loop.declaredFrames, 44100);
    EXPECT_GT(Rms(loop.pcm[0], 500, 8000), 0.2);
    EXPECT_LT(Rms(once.pcm[0], 500, 8000), 0.005);
    EXPECT_LT(Rms(loop.pcm[0], 10000, 38000), 0.005);
}

TEST_F(SoundSynthTest, TheGamesMixerLoadsTheEffectsAndTheMusic) {
    ASSERT_EQ(Synth("length 0.5\ntone 0 0.3 440 gain=0.5\n", "effect.ogg").exitCode, 0);
    ASSERT_EQ(Synth("channels 2\nlength 1\nloop 1\ntone 0 1 220 gain=0.3\n", "music.ogg").exitCode, 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096), 0) << Mix_GetError();
    // The whole effect is decoded into a chunk of the device's format: 0.5 s of 16-bit stereo.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(scratch.Path("effect.ogg").c_str(), "rb"), 1);
    EXPECT_NE(chunk, nullptr) << Mix_GetError();
    if (chunk) {
        EXPECT_EQ(chunk->alen, 22050u * 2u * 2u);
        Mix_FreeChunk(chunk);
    }
    Mix_Music* music = Mix_LoadMUS(scratch.Path("music.ogg").c_str());
    EXPECT_NE(music, nullptr) << Mix_GetError();
    if (music) Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(SoundSynthTest, TheSameDescriptionGivesIdenticalBytes) {
    const std::string desc =
        "channels 2\nlength 0.6\nseed 4\necho 0.1 0.3 0.3\n"
        "tone 0 0.2 1 wave=noise gain=0.3 cutoff=500:4000\n"
        "chirps 9 2 0 0.5 2000 3000 gain=0.3\n";
    ASSERT_EQ(Synth(desc, "a.ogg").exitCode, 0);
    ASSERT_EQ(Synth(desc, "b.ogg").exitCode, 0);
    std::string a = tooltest::ReadAll(scratch.Path("a.ogg"));
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, tooltest::ReadAll(scratch.Path("b.ogg")));
}

TEST_F(SoundSynthTest, MistakesNameTheLineAndLeaveNoFile) {
    struct Case {
        const char* description;
        const char* message;
    };
    for (const Case& c : {Case{"length 1\ntone 0 1 440 wave=organ\n", ":2: unknown wave organ"},
                          Case{"length 1\nnotes lead C4/1\n", ":2: unknown instrument lead"},
                          Case{"length 1\ninstrument a\nnotes a H4/1\n", ":3: bad note H4"},
                          Case{"length 1\ninstrument a\nnotes a C4\n", ":3: note 'C4' needs /BEATS"},
                          Case{"tone 0 1 440\n", "no length"}, Case{"channels 3\n", ":1: channels must be 1 or 2"}}) {
        SCOPED_TRACE(c.description);
        auto r = Synth(c.description);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.ogg")));
    }
}

// The build renders every description under content/audio with this tool into the staged
// game folder (audio/NAME.ogg, sub-folders kept); what it made there decodes, is audible and
// unclipped. (Rendering them all again here took a minute of the suite's time.)
TEST_F(SoundSynthTest, EveryGameSoundRendersAudibly) {
    const std::filesystem::path audio = std::filesystem::path(STONEROW_SOURCE_DIR) / "content" / "audio";
    const std::filesystem::path staged = std::filesystem::path(STONEROW_GAME_DIR) / "audio";
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(audio)) {
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().string());
        ++count;
        const std::filesystem::path out =
            (staged / std::filesystem::relative(entry.path(), audio)).replace_extension(".ogg");
        ASSERT_TRUE(std::filesystem::is_regular_file(out)) << out << " was not rendered";
        EXPECT_GE(std::filesystem::last_write_time(out), std::filesystem::last_write_time(entry.path()))
            << out << " is older than its description";
        Decoded d = Decode(out.string());
        ASSERT_TRUE(d.ok);
        EXPECT_GT(d.declaredFrames, 0);
        EXPECT_GT(Rms(d.pcm[0], 0, d.pcm[0].size()), 0.01);
        EXPECT_LT(Peak(d.pcm[0]), 1.0f) << "clipped";
    }
    EXPECT_GT(count, 0);
}

}  // namespace
