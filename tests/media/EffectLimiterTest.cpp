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
  std::ifstream in(output, std::ios::binary);
  ASSERT_TRUE(in) << output;
  in.seekg(0, std::ios::end);
  samples.resize(static_cast<std::size_t>(in.tellg()) / sizeof(std::int16_t));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  ASSERT_GT(samples.size(), 44100u);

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

}  // namespace
