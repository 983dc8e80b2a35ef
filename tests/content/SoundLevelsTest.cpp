// Every shipped sound is heard at the level of its kind: its loudness lies near that of the
// other sounds the game plays the same way (effects, music, voices), so no sound drowns in its
// siblings or stands out of them, and it holds no long run of samples near full scale (a wave
// flattened against the top, or driven into a limiter, which the mixer clips). Every failure
// names the file.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace sound_levels {

// The loudest stretch of this length sets a sound's loudness: a short effect's tail or a
// track's quiet bar does not pull it down.
constexpr double kWindowSeconds = 0.4;
// How far a sound's loudness may lie from its kind's median.
constexpr double kLoudnessSpreadDb = 15.0;
// A sample this near full scale is on the edge of clipping; this many in a row in one channel
// is a flattened wave, no peak of a sounding one.
constexpr float kNearFullScale = 0.9f;
constexpr int kLongestNearFullRun = 24;

struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<std::vector<float>> samples;  // per channel
};

bool Decode(const fs::path& path, Pcm& pcm) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    pcm.channels = ov_info(&file, -1)->channels;
    pcm.rate = ov_info(&file, -1)->rate;
    pcm.samples.assign(static_cast<size_t>(pcm.channels), {});
    int section = 0;
    for (;;) {
        float** block = nullptr;
        const long frames = ov_read_float(&file, &block, 4096, &section);
        if (frames <= 0) break;
        for (int c = 0; c < pcm.channels; ++c)
            pcm.samples[static_cast<size_t>(c)].insert(pcm.samples[static_cast<size_t>(c)].end(), block[c],
                                                       block[c] + frames);
    }
    ov_clear(&file);
    return pcm.channels > 0 && !pcm.samples[0].empty();
}

struct Measure {
    double loudnessDb = -200.0;  // the loudest window's mean power, dB under full scale
    int nearFullRun = 0;         // the longest run of samples near full scale in one channel
};

Measure MeasureOf(const Pcm& pcm) {
    Measure m;
    const size_t frames = pcm.samples.empty() ? 0 : pcm.samples[0].size();
    if (frames == 0) return m;
    const size_t window = std::min(frames, static_cast<size_t>(kWindowSeconds * static_cast<double>(pcm.rate)));
    std::vector<double> power(frames, 0.0);
    for (const std::vector<float>& channel : pcm.samples) {
        int run = 0;
        for (size_t i = 0; i < frames; ++i) {
            power[i] += double(channel[i]) * double(channel[i]) / pcm.channels;
            run = std::abs(channel[i]) >= kNearFullScale ? run + 1 : 0;
            m.nearFullRun = std::max(m.nearFullRun, run);
        }
    }
    double sum = 0.0, loudest = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        sum += power[i];
        if (i >= window) sum -= power[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, sum / double(window));
    }
    m.loudnessDb = loudest > 0.0 ? 10.0 * std::log10(loudest) : -200.0;
    return m;
}

// The way the game plays a sound: music streams the tracks of the levels and the cut scenes,
// voices speak from audio/VO/, everything else is an effect.
std::string KindOf(const std::string& rel) {
    const std::string name = fs::path(rel).filename().string();
    if (rel.rfind("audio/VO/", 0) == 0) return "voices";
    if (name.rfind("Track_", 0) == 0 || name.rfind("Cut_", 0) == 0) return "music";
    return "effects";
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string Db(double db) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f dB", db);
    return text;
}

// The failures of the sounds, each measured and named by its path under the game folder.
std::vector<std::string> SoundFaults(const std::map<std::string, Measure>& sounds) {
    std::map<std::string, std::vector<double>> byKind;
    for (const auto& [rel, m] : sounds) byKind[KindOf(rel)].push_back(m.loudnessDb);
    std::vector<std::string> failures;
    for (const auto& [rel, m] : sounds) {
        const std::string kind = KindOf(rel);
        const double median = Median(byKind[kind]);
        if (std::abs(m.loudnessDb - median) > kLoudnessSpreadDb)
            failures.push_back(rel + ": its loudness " + Db(m.loudnessDb) + " lies " + Db(m.loudnessDb - median) +
                               " from the median of the " + kind + " (" + Db(median) + ")");
        if (m.nearFullRun >= kLongestNearFullRun)
            failures.push_back(rel + ": " + std::to_string(m.nearFullRun) +
                               " samples in a row lie near full scale, a flattened wave that the mixer clips");
    }
    return failures;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

const std::map<std::string, Measure>& ShippedSounds() {
    static const std::map<std::string, Measure> sounds = [] {
        std::map<std::string, Measure> measured;
        const fs::path game = STONEROW_GAME_DIR;
        for (const auto& entry : fs::recursive_directory_iterator(game / "audio")) {
            if (entry.path().extension() != ".ogg") continue;
            Pcm pcm;
            if (Decode(entry.path(), pcm)) measured[fs::relative(entry.path(), game).string()] = MeasureOf(pcm);
        }
        return measured;
    }();
    return sounds;
}

TEST(SoundLevels, EverySoundIsAsLoudAsItsKindAndNeverFlattenedAgainstFullScale) {
    const std::map<std::string, Measure>& sounds = ShippedSounds();
    ASSERT_GT(sounds.size(), 50u);
    EXPECT_TRUE(SoundFaults(sounds).empty()) << Lines(SoundFaults(sounds));
}

// The rule's own cases: one shipped sound replaced by a changed copy or a made-up sound.
TEST(SoundLevels, AQuietSoundAClickAndAFlattenedWaveAreNamed) {
    const std::string match = "audio/match_create_2.ogg";
    Pcm shipped;
    ASSERT_TRUE(Decode(fs::path(STONEROW_GAME_DIR) / match, shipped));
    const auto scaled = [&](double db) {
        Pcm pcm = shipped;
        const float gain = static_cast<float>(std::pow(10.0, db / 20.0));
        for (auto& channel : pcm.samples)
            for (float& v : channel) v *= gain;
        return pcm;
    };
    const auto made = [&](double seconds, auto sample) {
        Pcm pcm;
        pcm.channels = 1;
        pcm.rate = 44100;
        pcm.samples.assign(1, std::vector<float>(static_cast<size_t>(seconds * 44100.0)));
        for (size_t i = 0; i < pcm.samples[0].size(); ++i) pcm.samples[0][i] = sample(i);
        return pcm;
    };
    const struct {
        const char* what;
        Pcm pcm;
        const char* failure;  // a part of the message, or empty when it passes
    } cases[] = {
        {"the match sound as it ships", shipped, ""},
        {"the match sound 6 dB quieter", scaled(-6.0), ""},
        {"the match sound 25 dB under its siblings", scaled(-25.0), "from the median of the effects"},
        {"the match sound 20 dB under its siblings", scaled(-20.0), "from the median of the effects"},
        {"a second of silence with one full-scale click", made(1.0, [](size_t i) { return i == 22050 ? 1.0f : 0.0f; }),
         "from the median of the effects"},
        {"a second of silence with ten clicks", made(1.0, [](size_t i) { return i % 4410 == 0 ? 0.9f : 0.0f; }),
         "from the median of the effects"},
        {"a 220 Hz square wave just under full scale",
         made(0.5, [](size_t i) { return (i / 100) % 2 ? 0.97f : -0.97f; }), "samples in a row lie near full scale"},
        {"a 100 Hz tone driven into a limiter at 0.95",
         made(0.5,
              [](size_t i) {
                  return std::clamp(1.5f * static_cast<float>(std::sin(6.2831853 * 100.0 * double(i) / 44100.0)),
                                    -0.95f, 0.95f);
              }),
         "samples in a row lie near full scale"},

    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, Measure> sounds = ShippedSounds();
        sounds[match] = MeasureOf(c.pcm);
        std::vector<std::string> failures = SoundFaults(sounds);
        if (!*c.failure) {
            EXPECT_TRUE(failures.empty()) << Lines(failures);
            continue;
        }
        // Only the planted file is named (a loud flattened wave lies far from its kind too).
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [&](const std::string& f) {
            return f.find(c.failure) != std::string::npos;
        })) << Lines(failures);
        for (const std::string& failure : failures) EXPECT_EQ(failure.rfind(match + ": ", 0), 0u) << failure;
    }
}

}  // namespace sound_levels
