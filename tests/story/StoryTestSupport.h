#pragma once
// A fixture for tests on the shipped dialogs: works in the staged game folder with the text
// list and "Data/Dialogs.xml" loaded, and a fresh profile named "Ada".

#include <gtest/gtest.h>

#include <filesystem>

#include "app/DialogTable.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "media/TextDatabase.h"

namespace storytest {

class ShippedDialogTable : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(STONEROW_GAME_DIR);
        testing::internal::CaptureStdout();
        Core::LoadTextList("");
        g_GameDatabase().Clear();
        LoadDialogTable();
        testing::internal::GetCapturedStdout();
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName.clear();
        g_Setting().ResetUser(L"");
        g_Setting().User().Name = L"Ada";
    }
    void TearDown() override {
        g_GameDatabase().Clear();
        std::filesystem::current_path(previous_);
    }

private:
    std::filesystem::path previous_;
};

}  // namespace storytest
