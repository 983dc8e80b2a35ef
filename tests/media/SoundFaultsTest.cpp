// A sound asked for ahead that cannot be had is a fault line naming it where it is asked for:
// a missing file at once, a file that does not decode at the Update after its decoding.

#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "media/GameSound.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class SoundFaultsTest : public soundtest::SoundFixture {};

TEST_F(SoundFaultsTest, ASoundDecodedAheadThatCannotBeHadIsAFaultNamingIt) {
    MakeSound("clap", 0.2f);
    {
        std::ofstream broken("audio/broken.ogg", std::ios::binary);
        broken << "OggS but nothing a decoder can read";
    }
    Core::CGameSound& sound = g_GameSound();
    ASSERT_TRUE(sound.IsAudioAvailable());

    CaptureStdout();
    sound.DecodeAhead({"clap", "nothere", "broken"});
    const std::string asked = GetCapturedStdout();
    EXPECT_THAT(asked, HasSubstr("[fault] SOUND ERROR: can't load sound <nothere>: audio/nothere.ogg does not exist"));
    EXPECT_THAT(asked, Not(HasSubstr("<clap>")));

    CaptureStdout();
    const bool settled = RunUntil([&] { return !sound.IsBeingDecoded("broken") && !sound.IsBeingDecoded("clap"); });
    const std::string decoded = GetCapturedStdout();
    ASSERT_TRUE(settled);
    EXPECT_THAT(decoded, HasSubstr("[fault] SOUND ERROR: can't decode sound <broken> (audio/broken.ogg)"));
    EXPECT_THAT(decoded, Not(HasSubstr("<nothere>")));
    EXPECT_THAT(decoded, Not(HasSubstr("<clap>")));
    EXPECT_TRUE(sound.IsSoundCached("clap"));
    EXPECT_FALSE(sound.IsSoundCached("broken"));
}

}  // namespace
