/*
 * Fills the quest table from XML and moves a profile's quests through their states: AddQuest
 * enters them, ActivateNextQuest turns a 0 into 2, CompleteQuest takes the required items and sets
 * 3. Definitions stay in the game database and progress in the profile, joined by quest id. Apart
 * from the two Add methods, which are handed a profile, the progress read or changed is the
 * current player's.
 */
#include "app/QuestsData.h"

#include <rapidxml.hpp>

#include <cstdlib>

#include "app/Items.h"
#include "app/Setting.h"
#include "core/Log.h"
#include "core/ResourceXml.h"

namespace {

std::string QuestsDataAttr(rapidxml::xml_node<>* node, const char* name) {
    rapidxml::xml_attribute<>* a = node->first_attribute(name);
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

// Empty pieces are kept: "a;;b" gives "a", "" and "b", and an empty string gives one empty piece,
// so the result has at least one element.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

void CQuestsData::LoadQuestsIfEmpty() {
    if (g_GameDatabase().QuestRecords.empty()) LoadQuestsXml("data/quests.xml");
}

void CQuestsData::LoadQuestsXml(const std::string& path) {
    std::string text;
    rapidxml::xml_document<> doc;
    // A file that is missing, refused or does not parse is named by the reader.
    if (!Core::ReadXmlDataFile(text, doc, path)) return;
    rapidxml::xml_node<>* root = doc.first_node();
    if (!root) return;
    auto& records = g_GameDatabase().QuestRecords;
    int32_t index = 0;
    for (auto* data = root->first_node("Data"); data; data = data->next_sibling("Data")) {
        QuestRecord q;
        // Numbering restarts at 0 in each call, so an id equals its table position only if the
        // table was empty before, which LoadQuestsIfEmpty makes sure of.
        q.QuestId = index++;
        q.TitleTextId = QuestsDataAttr(data, "LocalizedQuestTitleTextId");
        q.QuestGiverId = QuestsDataAttr(data, "QuestGiverId");
        q.DescriptionTextId = QuestsDataAttr(data, "LocalizedDescriptionTextId");
        q.GroupId = std::atoi(QuestsDataAttr(data, "GroupId").c_str());
        q.Reward = std::atoi(QuestsDataAttr(data, "Reward").c_str());
        for (auto* r = data->first_node("RequiredItem"); r; r = r->next_sibling("RequiredItem")) {
            QuestRequiredItem item;
            item.Count = std::atoi(QuestsDataAttr(r, "ItemsCount").c_str());
            item.ItemId = QuestsDataAttr(r, "ItemID");
            q.RequiredItems.push_back(std::move(item));
        }
        records.push_back(std::move(q));
    }
}

// A quest the profile already has keeps its progress, so adding all quests again is harmless. The
// total sums the required counts: 3 of one item and 2 of another give 5. An unknown id is still
// added, with total 0.
void CQuestsData::AddQuest(int32_t questId, UserSetting& profile) {
    for (const auto& p : profile.Quests)
        if (p.QuestId == questId) return;
    int32_t total = 0;
    for (const auto& r : FindQuest(questId).RequiredItems) total += r.Count;
    profile.Quests.push_back(QuestProgress{0, questId, 0, total});
}

void CQuestsData::AddAllQuests(UserSetting& profile) {
    // A copy: AddQuest looks the quest up again by id.
    const std::vector<QuestRecord> records = g_GameDatabase().QuestRecords;
    for (const auto& q : records) AddQuest(q.QuestId, profile);
}

// Starts at most one quest per call, the first waiting one in the profile's order that belongs to
// the current group; false means the group has none left to start.
bool CQuestsData::ActivateNextQuest() {
    UserSetting& user = g_Setting().User();
    for (auto& p : user.Quests) {
        if (p.State != 0) continue;
        // A quest id outside the table has no record, so it belongs to no group.
        if (p.QuestId < 0 || static_cast<size_t>(p.QuestId) >= g_GameDatabase().QuestRecords.size()) continue;
        if (FindQuest(p.QuestId).GroupId == user.CurrentQuestGroup) {
            p.State = 2;
            user.LastQuestOnLevel = user.CurrentLevel;
            return true;
        }
    }
    return false;
}

// The state becomes 3 however many items could be taken, so whether the player holds enough has to
// be settled before the call.
void CQuestsData::CompleteQuest(int32_t questId) {
    TakeQuestItems(questId);
    for (auto& p : g_Setting().User().Quests)
        if (p.QuestId == questId) p.State = 3;
}

void CQuestsData::TakeQuestItems(int32_t questId) {
    const QuestRecord quest = FindQuest(questId);
    for (const auto& r : quest.RequiredItems) {
        // Matched anywhere in the id, so a prefix before the dot does not matter; wood is then
        // lowered by adding a negative amount.
        if (r.ItemId.find("RP_wood") != std::string::npos) {
            g_Setting().User().AddToResource(KX::RT_Wood, -r.Count);
        } else {
            for (const auto& name : ExpandItemName(r.ItemId)) TakePlayerItems(name, r.Count);
        }
    }
}

// The returned list is a member rebuilt by each call: a caller that keeps it past the next call
// needs a copy. Its records are copies too, so editing them leaves the table unchanged.
std::vector<QuestRecord>& CQuestsData::GetActiveQuests() {
    active_.clear();
    const auto& records = g_GameDatabase().QuestRecords;
    for (const auto& p : g_Setting().User().Quests) {
        if (p.State != 2) continue;
        if (p.QuestId < 0 || static_cast<size_t>(p.QuestId) >= records.size()) continue;
        active_.push_back(records[static_cast<size_t>(p.QuestId)]);
    }
    return active_;
}

// Last by position in the profile's list, not by time of completion. The result 0 can mean quest 0
// or no completed quest.
int32_t CQuestsData::GetLastCompletedQuestId() {
    int32_t id = 0;
    for (const auto& p : g_Setting().User().Quests)
        if (p.State == 3) id = p.QuestId;
    return id;
}

QuestRecord CQuestsData::FindQuest(int32_t questId) const {
    for (const auto& q : g_GameDatabase().QuestRecords)
        if (q.QuestId == questId) return q;
    return QuestRecord{};
}

std::vector<std::string> CQuestsData::ExpandItemName(const std::string& itemId) const {
    const std::vector<std::string> pieces = Split(itemId, '.');
    // Only the second piece counts: "A.B.C" looks up "B".
    const std::string name = pieces.size() >= 2 ? pieces[1] : itemId;
    std::vector<std::string> result;
    for (const auto& g : g_GameDatabase().ItemGroups) {
        if (g.Key != name) continue;
        for (auto& member : Split(g.Members, ';')) result.push_back(std::move(member));
    }
    // Callers can rely on at least one name coming back.
    if (result.empty()) result.push_back(name);
    return result;
}
