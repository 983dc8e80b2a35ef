// The game reaches SDL_mixer through a table of its functions, filled when the sound system
// opens: the game's program does not name the library among those the loader maps at its
// start, and the table holds the very functions a program linked with the mixer calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <SDL2/SDL_mixer.h>

#include "media/MixerLibrary.h"

namespace {

// The libraries the program names for the loader ("NEEDED" entries), one a line.
std::string NeededLibraries(const std::string& program) {
    std::string lines;
    FILE* out = popen(("readelf -d '" + program + "'").c_str(), "r");
    if (!out) return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out))
        if (std::string(buffer).find("(NEEDED)") != std::string::npos) lines += buffer;
    pclose(out);
    return lines;
}

TEST(MixerLibrary, IsOpenedAtRunTimeAsTheLibraryLinkedProgramsCall) {
    std::string error = "unset";
    ASSERT_TRUE(Core::OpenMixerLibrary(&error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(Core::Mixer().OpenAudio, &Mix_OpenAudio);
    EXPECT_EQ(Core::Mixer().VolumeMusic, &Mix_VolumeMusic);
    EXPECT_EQ(Core::Mixer().LoadWAV_RW, &Mix_LoadWAV_RW);

    const std::string needed = NeededLibraries(std::string(STONEROW_BINARY_DIR) + "/stonerow");
    ASSERT_NE(needed.find("libSDL2-2.0.so"), std::string::npos) << "readelf listed nothing:\n" << needed;
    EXPECT_EQ(needed.find("SDL2_mixer"), std::string::npos) << needed;
}

}  // namespace
