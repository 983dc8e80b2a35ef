// The limiter at the end of the mix: the loudest effects started together never reach full
// scale in what the device plays, and a quiet mix passes unchanged.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "TestPaths.h"
#include "media/EffectLimiter.h"

namespace {

using Core::EffectLimiter;

// Sets an environment variable for the scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(EffectLimiterTest, QuietFramesPassUnchangedAndLoudOnesStayUnderTheCeiling) {
    // Stereo: a quiet frame, two frames far over full scale, then quiet frames again.
    const std::vector<std::int32_t> mix = {1000, -2000, 90000, -45000, -70000, 100, 1000, -2000, 1000, -2000};
    std::vector<std::int16_t> out(mix.size());
    float gain = 1.0f;
    EffectLimiter::Limit(mix.data(), out.data(), mix.size(), 2, gain, 0.01f);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -2000);
    // The loudest sample of a frame lands on the ceiling, the other keeps its share of it.
    EXPECT_EQ(out[2], EffectLimiter::kCeiling);
    EXPECT_EQ(out[3], -EffectLimiter::kCeiling / 2);
    for (std::int16_t sample : out) EXPECT_LE(std::abs(static_cast<int>(sample)), EffectLimiter::kCeiling);
    // After the peak the gain comes back gradually, not at once.
    EXPECT_LT(out[6], 1000);
    EXPECT_GT(out[6], 300);
    EXPECT_GT(gain, EffectLimiter::kCeiling / 90000.0f);
    EXPECT_LT(gain, 1.0f);
}

class EffectLimiterMixTest : public soundtest::SoundFixture {};

// The signed 16-bit samples the disk driver wrote.
std::vector<std::int16_t> ReadSamples(const std::filesystem::path& path) {
    std::vector<std::int16_t> samples;
    std::ifstream in(path, std::ios::binary);
    if (!in) return samples;
    in.seekg(0, std::ios::end);
    samples.resize(static_cast<std::size_t>(in.tellg()) / sizeof(std::int16_t));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    return samples;
}

// A level's first cascade: a bomb, three rune-rock breaks and a match sound in one moment, at
// the default effects volume, played through the disk driver; every sample written is read.
TEST_F(EffectLimiterMixTest, LoudestEffectsTogetherNeverReachFullScale) {
    const std::filesystem::path game = STONEROW_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game / "audio" / "bomb.ogg")) << "game folder not staged: " << game;
    const std::filesystem::path output = dir_ / "mix.raw";
    std::vector<std::int16_t> samples;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
        std::filesystem::current_path(game);
        Core::CGameSound sound;
        ASSERT_TRUE(sound.IsAudioAvailable());
        sound.SetSoundVolume(80);
        const std::vector<std::string> cascade = {"bomb", "rune_rock_destroy", "rune_rock_destroy", "rune_rock_destroy",
                                                  "match_create_1"};
        for (const std::string& name : cascade) ASSERT_TRUE(sound.PreloadSound(name)) << name;
        for (const std::string& name : cascade) ASSERT_GE(sound.PlaySound(name, false), 0) << name;
        for (int i = 0; i < 400 && (sound.IsSoundPlaying("bomb") || sound.IsSoundPlaying("rune_rock_destroy") ||
                                    sound.IsSoundPlaying("match_create_1"));
             ++i)
            usleep(10000);
        ASSERT_FALSE(sound.IsSoundPlaying("bomb"));
    }  // closing the device flushes the file
    samples = ReadSamples(output);
    ASSERT_GT(samples.size(), 44100u) << output;

    int fullScale = 0, peak = 0;
    for (std::int16_t sample : samples) {
        const int magnitude = std::abs(static_cast<int>(sample));
        if (magnitude >= 32767) ++fullScale;
        peak = std::max(peak, magnitude);
    }
    EXPECT_EQ(fullScale, 0) << "samples at full scale";
    // The cascade is loud: its sum is brought down to the ceiling, not muted.
    EXPECT_GE(peak, EffectLimiter::kCeiling - 500);
    EXPECT_LE(peak, EffectLimiter::kCeiling);
}

// A looping effect much shorter than one mix reaches the bus in several pieces a mix, each
// after the one before: the tone runs on without a silent stretch.
TEST_F(EffectLimiterMixTest, ALoopingEffectShorterThanAMixPlaysWithoutGaps) {
    MakeSound("tick", 0.03f, 441.0f);
    const std::filesystem::path output = dir_ / "loop.raw";
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
        Core::CGameSound sound;
        ASSERT_TRUE(sound.IsAudioAvailable());
        sound.SetSoundVolume(100);
        ASSERT_GE(sound.PlaySound("tick", true), 0);
        usleep(600000);
        sound.StopSound("tick", 0.0f);
        usleep(200000);
    }
    const std::vector<std::int16_t> samples = ReadSamples(output);
    std::size_t first = samples.size(), last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(static_cast<int>(samples[i])) > 200) first = std::min(first, i), last = i;
    ASSERT_LT(first, last) << "the loop was not heard";
    // Stereo at 44100 Hz: more than a quarter second of tone.
    EXPECT_GT(last - first, 2u * 11025u);
    // A 441 Hz tone is never quiet for 2 ms on end.
    std::size_t quiet = 0, longestQuiet = 0;
    for (std::size_t i = first; i <= last; ++i) {
        quiet = std::abs(static_cast<int>(samples[i])) < 50 ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 2u * 88u) << "a silent stretch inside the loop";
}

}  // namespace
