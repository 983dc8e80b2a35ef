// A save that meets a full disk: nothing on disk changes, the progress stays in memory, the
// failure is kept with the save folder and the reason (for the player to be told), and the
// next save, once there is room again, writes the progress and ends the failure.
#include <cstring>
#include <filesystem>
#include <string>

#include "SettingTestUtil.h"
#include "SmallFilesystem.h"
#include "app/DataStream.h"

class SaveFailure : public PersistTest {};

TEST_F(SaveFailure, AFullDiskKeepsTheProgressAndTheNextSaveWritesIt) {
    const std::string home = Path("home");
    const std::string folder = home + "/Stonerow/";
    SmallFilesystem disk(folder);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    ASSERT_EQ(::setenv("XDG_DATA_HOME", home.c_str(), 1), 0);
    ASSERT_EQ(Setting::GetSaveFolder(), folder);
    Setting s;
    s.LoadFrom(Path("no-gamedata.bin"), folder + "Setting");
    s.AddUser(L"Ann", true);
    ASSERT_TRUE(s.ChangeUser(L"Ann", false));  // saved while there is room
    ASSERT_FALSE(s.SaveFailing());

    disk.Fill();
    s.User().Resources[KX::RT_Gold] = 123;
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(s.SaveFailing());
    EXPECT_EQ(s.SaveFailedFolder(), folder);
    EXPECT_EQ(s.SaveFailedReason(), std::strerror(ENOSPC));
    EXPECT_EQ(s.User().Resources[KX::RT_Gold], 123);  // still held in memory
    {
        Setting disk_copy;
        ASSERT_EQ(disk_copy.LoadProfiles(folder + "Setting", true), ProfileReadResult::Complete);
        EXPECT_EQ(disk_copy.Profiles.at(L"Ann").Resources[KX::RT_Gold], 0);  // the old file, whole
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(entry.path().filename() == "Setting" || entry.path().filename() == "filler") << entry.path();

    // Still full: the next change fails again and stays told.
    s.User().Resources[KX::RT_Gold] = 124;
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(s.SaveFailing());

    disk.Free();
    s.User().Resources[KX::RT_Wood] = 7;
    EXPECT_TRUE(s.Save());
    EXPECT_FALSE(s.SaveFailing());
    EXPECT_TRUE(s.SaveFailedReason().empty());
    Setting reread;
    ASSERT_EQ(reread.LoadProfiles(folder + "Setting", true), ProfileReadResult::Complete);
    EXPECT_EQ(reread.Profiles.at(L"Ann").Resources[KX::RT_Gold], 124);
    EXPECT_EQ(reread.Profiles.at(L"Ann").Resources[KX::RT_Wood], 7);
    ::unsetenv("XDG_DATA_HOME");
}
