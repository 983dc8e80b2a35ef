// The settings object, the current profile and the quest queries as scripts use them:
// profile fields read and written in place through "User()", the settings methods that
// apply an option, and the active-quest queries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/QuestsData.h"
#include "app/Setting.h"
#include "core/Node.h"

namespace {

using scripttest::ScriptFixture;

// Each test works on a profile of its own and puts the settings object back afterwards.
class SettingsBindingTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        Setting& s = g_Setting();
        savedProfiles_ = s.Profiles;
        savedUser_ = s.CurrentUserName;
        savedHooks_ = s.Hooks();
        savedQuests_ = s.QuestsData;
        savedRecords_ = g_GameDatabase().QuestRecords;
        s.Profiles.clear();
        s.CurrentUserName = L"Tester";
        s.Hooks() = SettingHooks{};
        s.QuestsData.reset();
    }
    void TearDown() override {
        Setting& s = g_Setting();
        s.Profiles = savedProfiles_;
        s.CurrentUserName = savedUser_;
        s.Hooks() = savedHooks_;
        s.QuestsData = savedQuests_;
        g_GameDatabase().QuestRecords = savedRecords_;
        g_CursorRoot.reset();
        ScriptFixture::TearDown();
    }

    // Builds "string test() { <body> }" and returns its result ("<not built>" / "<failed>").
    std::string EvalText(const std::string& body) {
        const std::string module = "eval" + std::to_string(counter_++);
        if (Build(module, "string test() {\n" + body + "\n}\n") != Core::ScriptBuildResult::Built) return "<not built>";
        asIScriptContext* ctx = Run(module, "test");
        if (!ctx || ctx->GetState() != asEXECUTION_FINISHED) return "<failed>";
        return *static_cast<std::string*>(ctx->GetReturnObject());
    }

private:
    Setting::ProfileMap savedProfiles_;
    std::wstring savedUser_;
    SettingHooks savedHooks_;
    std::shared_ptr<CQuestsData> savedQuests_;
    std::vector<QuestRecord> savedRecords_;
    int counter_ = 0;
};

TEST_F(SettingsBindingTest, ProfileFieldsAreReadAndWrittenInPlaceThroughUser) {
    UserSetting& user = g_Setting().User();
    user.MusicVolume = 80.0f;
    user.CurrentLevel = 7;
    user.CustomCursorName = "cursor_a";
    user.Resources = {10, 20, 30};
    std::vector<int> playedMusic;
    g_Setting().Hooks().SetMusicVolume = [&](int v) { playedMusic.push_back(v); };

    EXPECT_EQ(EvalText("UserSetting@ u = g_Setting().User();"
                       " string r = convert_int_to_string(int(u.GetMusicVolume())) + ','"
                       " + convert_int_to_string(u.GetCurrentLevel()) + ',' + u.GetCustomCursorName();"
                       " u.GetMusicVolume() = 35.0f;"
                       " u.GetCurrentLevel() += 2;"
                       " u.GetCustomCursorName() = 'cursor_b';"
                       " u.GetRelaxedMode() = true;"
                       " u.GetTributeAchivedlevel() = 4;"
                       " g_Setting().AddResource(RT_Wood, -5);"
                       " return r + ',' + convert_int_to_string(g_Setting().GetResourceCount(RT_Wood));"),
              "80,7,cursor_a,15");
    // Writing through the accessor changes the stored option only; nothing is applied.
    EXPECT_EQ(user.MusicVolume, 35.0f);
    EXPECT_TRUE(playedMusic.empty());
    EXPECT_EQ(user.CurrentLevel, 9);
    EXPECT_EQ(user.CustomCursorName, "cursor_b");
    EXPECT_TRUE(user.RelaxedMode);
    EXPECT_EQ(user.TributeAchivedlevel, 4);
    EXPECT_EQ(user.Resources, (std::vector<int32_t>{10, 15, 30}));

    // The setter stores the option and applies it.
    EXPECT_EQ(EvalText("g_Setting().SetMusicVolume(42.5f); return '';"), "");
    EXPECT_EQ(user.MusicVolume, 42.5f);
    EXPECT_EQ(playedMusic, std::vector<int>{42});

    // Shown ids: tutorials and dialogs answer from the same set; text-taking methods.
    EXPECT_EQ(
        EvalText("Setting@ s = g_Setting(); s.SetTutorialShowed('Dialog_3');"
                 " s.AddTutorialToCurrent('Tutorial_1'); s.AddTutorialToCurrent('Tutorial_2');"
                 " s.RemoveTutorialFromCurrent('Tutorial_1');"
                 " return (s.IsDialogShowed('Dialog_3') ? 'd' : '-') + (s.IsTutorialShowed('Dialog_3') ? 't' : '-')"
                 " + (s.IsDialogShowed('Dialog_4') ? 'x' : '-') + convert_int_to_string(s.GetTutorialsCount())"
                 " + (s.IsTutorialShowing('Tutorial_2') ? 's' : '-') + (s.IsNoUser() ? 'n' : 'u')"
                 " + ',' + s.GetLevelName();"),
        "dt-1sn,data/levels/level_9.tmx");

    // Layout points come back whole (plus a half, truncated toward zero: -4 gives -3), with the
    // run's content scale of 1.
    EXPECT_EQ(EvalText("vec2 p = vec2_scale(3, -4); vec2 k = GlobalContentScale();"
                       " return convert_int_to_string(int(p.x)) + ',' + convert_int_to_string(int(p.y))"
                       " + ',' + convert_int_to_string(int(k.x * 10)) + ',' + convert_int_to_string(int(k.y * 10));"),
              "3,-3,10,10");
}

TEST_F(SettingsBindingTest, SetCustomCursorShowsOrHidesTheCursorNode) {
    std::shared_ptr<Core::CNode> cursor = std::make_shared<Core::CNode>("CustomCursorNode");
    GetCursorRoot()->attach_node(cursor);
    g_Setting().User().CustomCursor = true;

    EXPECT_EQ(EvalText("g_Setting().SetCustomCursor(false);"
                       " return g_Setting().User().GetCustomCursor() ? 'on' : 'off';"),
              "off");
    EXPECT_FALSE(cursor->IsVisible());
    EXPECT_FALSE(g_Setting().User().CustomCursor);

    // The start-up line of the main script: the stored choice is applied again.
    g_Setting().User().CustomCursor = true;
    EXPECT_EQ(EvalText("g_Setting().SetCustomCursor(g_Setting().User().GetCustomCursor()); return '';"), "");
    EXPECT_TRUE(cursor->IsVisible());
}

TEST_F(SettingsBindingTest, QuestQueriesAnswerFromTheActiveQuestsOfTheProfile) {
    const char* query =
        "return convert_int_to_string(GetActiveQuestsAmount()) + ',' + convert_int_to_string(GetActiveQuestsID(0))"
        " + ',' + convert_int_to_string(GetActiveQuestsID(1)) + ',' + convert_int_to_string(GetActiveQuestsID(2))"
        " + ',' + convert_int_to_string(GetActiveQuestsID(-1)) + ',' + "
        "convert_int_to_string(GetLastCompletedQuestId());";
    const char* activate = "return SetActiveNextQuest() ? 'y' : 'n';";
    auto& records = g_GameDatabase().QuestRecords;
    records.assign(4, QuestRecord{});
    for (int i = 0; i < 4; ++i) {
        records[static_cast<size_t>(i)].QuestId = i;
        records[static_cast<size_t>(i)].GroupId = i < 3 ? 1 : 2;
    }
    UserSetting& user = g_Setting().User();
    user.CurrentQuestGroup = 1;
    user.Quests = {{0, 3, 0, 0}, {0, 0, 2, 0}, {0, 1, 3, 0}, {0, 2, 2, 0}};

    // Without quest data the counts answer -1 and nothing can be activated.
    EXPECT_EQ(EvalText(query), "-1,-1,-1,-1,-1,1");
    EXPECT_EQ(EvalText(activate), "n");

    g_Setting().QuestsData = std::make_shared<CQuestsData>();
    EXPECT_EQ(EvalText(query), "2,0,2,-1,-1,1");
    EXPECT_EQ(EvalText(activate), "n");  // the one quest not started belongs to another group

    user.CurrentQuestGroup = 2;
    EXPECT_EQ(EvalText(activate), "y");
    EXPECT_EQ(user.Quests[0].State, 2);
    EXPECT_EQ(EvalText(query), "3,3,0,2,-1,1");
}

}  // namespace
