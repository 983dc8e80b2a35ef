#pragma once
// Quest data: ties the game database's quest table to the current profile's quest progress.
// Quest ids are positions in GameDatabase::QuestRecords.

#include <cstdint>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/UserSetting.h"

class CQuestsData {
public:
    // Reads "data/quests.xml" when the game database brought no quests.
    void LoadQuestsIfEmpty();
    // Appends one quest per "Data" child of the root; a missing attribute reads as empty, a file
    // that does not open or parse is reported and adds nothing.
    void LoadQuestsXml(const std::string& path);
    void AddQuest(int32_t questId, UserSetting& profile);
    void AddAllQuests(UserSetting& profile);
    bool ActivateNextQuest();
    void CompleteQuest(int32_t questId);
    void TakeQuestItems(int32_t questId);
    // The quests in state 2 of the current profile, in order (ids outside the table skipped).
    std::vector<QuestRecord>& GetActiveQuests();
    int32_t GetLastCompletedQuestId();
    // A copy of the quest with that id; an empty record when there is none.
    QuestRecord FindQuest(int32_t questId) const;
    // "Quest.Herbs" -> the members of item group "Herbs"; a name without a group -> itself.
    std::vector<std::string> ExpandItemName(const std::string& itemId) const;

private:
    std::vector<QuestRecord> active_;
};
