// Dialog and quest files: any bytes as "Data/Dialogs.xml" and as "data/quests.xml" (the
// same input read by both readers), into a fresh dialog table and quest list each time.

#include <string>

#include "app/DialogTable.h"
#include "app/GameDatabase.h"
#include "app/QuestsData.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchDir() + "/data.xml";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    GameDatabase& db = g_GameDatabase();
    db.Dialogs.clear();
    db.QuestRecords.clear();
    LoadDialogFile(path);
    CQuestsData quests;
    quests.LoadQuestsXml(path);
    for (const QuestRecord& q : db.QuestRecords) (void)q;
    return 0;
}
