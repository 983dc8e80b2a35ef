/*
 * Follows quests from an XML file into the global database's quest table, and from there through a
 * player's progress: added, activated, completed. The quest object works on the global setting and
 * database, so the tests fill the tables first and then read the results from the current user. In
 * the progress entries a state of 0 is waiting, 2 active and 3 completed.
 */
#include "SettingTestUtil.h"
#include "app/QuestsData.h"

class QuestsDataTest : public PersistTest {
protected:
    CQuestsData& Quests() { return *g_Setting().GetQuestsData(); }
};

TEST_F(QuestsDataTest, QuestFileNumbersQuestsInOrder) {
    WriteFile("quests.xml",
              "<Quests>\n"
              " <Data LocalizedQuestTitleTextId=\"Q.T1\" QuestGiverId=\"Smith\" LocalizedDescriptionTextId=\"Q.D1\"\n"
              "       GroupId=\"2\" Reward=\"15\">\n"
              "   <RequiredItem ItemsCount=\"3\" ItemID=\"Quest.Herbs\"/>\n"
              "   <RequiredItem ItemsCount=\"5\" ItemID=\"RP_wood\"/>\n"
              " </Data>\n"
              " <Other GroupId=\"9\"/>\n"
              " <Data GroupId=\"x\"><RequiredItem ItemID=\"Bell\"/></Data>\n"
              " <Data/>\n"
              "</Quests>\n");
    Quests().LoadQuestsXml(Path("quests.xml"));
    // A reference to the global table, so the later checks see each reload and the clearing
    // without fetching it again.
    const auto& q = g_GameDatabase().QuestRecords;
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0], (QuestRecord{"Q.D1", 2, 0, "Smith", "Q.T1", {{"Quest.Herbs", 3}, {"RP_wood", 5}}, 15}));
    // Only Data elements are numbered: the Other element before this one takes no id. The
    // unreadable group "x" and the absent item count and reward all become 0.
    EXPECT_EQ(q[1], (QuestRecord{"", 0, 1, "", "", {{"Bell", 0}}, 0}));
    EXPECT_EQ(q[2].QuestId, 2);

    // Not read again while the table holds quests; unparsable and missing files add nothing.
    Quests().LoadQuestsIfEmpty();
    EXPECT_EQ(q.size(), 3u);
    g_GameDatabase().QuestRecords.clear();
    WriteFile("bad.xml", "<Quests><Data>");
    Quests().LoadQuestsXml(Path("bad.xml"));
    Quests().LoadQuestsXml(Path("none.xml"));
    EXPECT_TRUE(q.empty());
}

TEST_F(QuestsDataTest, ProgressThroughTheQuests) {
    GameDatabase& db = g_GameDatabase();
    db.Items = {{"Sage", "", 10}, {"Mint", "", 11}, {"Bell", "", 13}};
    db.ItemGroups = {{"Herbs", "Sage;Mint"}};
    db.QuestRecords = {
        QuestRecord{"", 1, 0, "", "", {{"Bell", 1}}, 0},
        QuestRecord{"", 2, 1, "", "", {{"Quest.Herbs", 2}, {"RP_wood", 5}}, 0},
        QuestRecord{"", 2, 2, "", "", {}, 0},
    };
    Setting& s = g_Setting();
    s.ResetUser(L"");
    UserSetting& u = s.User();
    Quests().AddQuest(1, u);  // already there
    ASSERT_EQ(u.Quests.size(), 3u);
    EXPECT_EQ(u.Quests[1], (QuestProgress{0, 1, 0, 7}));
    u.Quests.push_back({0, 77, 0, 0});  // an id without a record is never activated
    EXPECT_EQ(Quests().GetLastCompletedQuestId(), 0);

    u.CurrentQuestGroup = 2;
    u.CurrentLevel = 9;
    // Quests of the current group start in table order, one a call: 1, then 2. Quest 0 belongs to
    // group 1 and id 77 has no record, so the third call finds nothing.
    EXPECT_TRUE(Quests().ActivateNextQuest());
    EXPECT_EQ(u.Quests[1].State, 2);
    EXPECT_EQ(u.Quests[0].State, 0);
    EXPECT_EQ(u.LastQuestOnLevel, 9);
    EXPECT_TRUE(Quests().ActivateNextQuest());
    EXPECT_FALSE(Quests().ActivateNextQuest());
    ASSERT_EQ(Quests().GetActiveQuests().size(), 2u);
    EXPECT_EQ(Quests().GetActiveQuests()[0].QuestId, 1);

    u.Resources = {0, 3, 0};
    u.Lists[7] = {10, 11, 13, 10, 11};
    // Quest 1 asks for 2 herbs and 5 wood. Wood goes from 3 to -2, and two sages and two mints
    // leave the list.
    Quests().CompleteQuest(1);
    EXPECT_EQ(u.Resources[KX::RT_Wood], -2);
    // The group takes its count once per member name.
    EXPECT_EQ(u.Lists[7], std::vector<int16_t>{13});
    EXPECT_EQ(u.Quests[1].State, 3);
    EXPECT_EQ(Quests().GetLastCompletedQuestId(), 1);
    EXPECT_EQ(Quests().GetActiveQuests().size(), 1u);

    // An unknown id yields a default record, not a failure.
    EXPECT_EQ(Quests().FindQuest(42), QuestRecord{});
    EXPECT_EQ(Quests().ExpandItemName("Quest.Herbs"), (std::vector<std::string>{"Sage", "Mint"}));
    EXPECT_EQ(Quests().ExpandItemName("Herbs"), (std::vector<std::string>{"Sage", "Mint"}));
    // A name that is no group comes back as itself, even without an item record.
    EXPECT_EQ(Quests().ExpandItemName("Apple"), std::vector<std::string>{"Apple"});
}
