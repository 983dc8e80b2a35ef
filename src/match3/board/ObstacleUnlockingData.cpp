/*
 * Answers whether the current profile can pay for an obstacle, finds an obstacle by the item it
 * asks for, and exposes the record to scripts. Both availability checks read the user's settings
 * afresh on each call and store no result.
 */
#include "match3/board/ObstacleUnlockingData.h"

#include <algorithm>

#include "app/Setting.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "script/ScriptBinding.h"

bool ObstacleUnlockingData::isItemAvailable(const std::string& itemName) const {
    const int number = GetItemNumber(itemName);
    const auto& lists = g_Setting().User().Lists;
    const auto held = lists.find(IdList::LevelItems);
    // A profile may have no such list yet. Using find, where operator[] would insert an empty
    // list, keeps the question from changing the profile.
    if (held == lists.end()) return false;
    return std::find(held->second.begin(), held->second.end(), number) != held->second.end();
}

bool ObstacleUnlockingData::isResourceAvailable(int32_t resourceType, int32_t count) const {
    const auto& resources = g_Setting().User().Resources;
    // The sign is tested before the cast, which would turn -1 into a huge index. With three
    // resources, types 0 to 2 pass and 3 is refused.
    if (resourceType < 0 || static_cast<std::size_t>(resourceType) >= resources.size()) return false;
    return resources[static_cast<std::size_t>(resourceType)] >= count;
}

namespace Match {

int FindObstacleWithItem(const std::string& item) {
    // Table entries can be null, hence the test before the item is read.
    for (const auto& [id, record] : GetGameField().obstacles)
        if (record && record->item == item) return id;
    return -1;
}

void RegisterObstacleUnlockingData(asIScriptEngine* engine) {
    constexpr const char* T = "ObstacleUnlockingData";
    Core::RegisterUncountedType(engine, T);
    struct Field {
        const char* declaration;
        int offset;
    };
    // resourceType is an int32_t member shown under a script enum, so ResourceType has to be
    // registered before this runs. These fields are writable from scripts.
    const Field fields[] = {{"int id", asOFFSET(ObstacleUnlockingData, id)},
                            {"string required", asOFFSET(ObstacleUnlockingData, required)},
                            {"string item", asOFFSET(ObstacleUnlockingData, item)},
                            {"string type", asOFFSET(ObstacleUnlockingData, type)},
                            {"string minigame", asOFFSET(ObstacleUnlockingData, minigame)},
                            {"string minigameLevel", asOFFSET(ObstacleUnlockingData, minigameLevel)},
                            {"string unlockSound", asOFFSET(ObstacleUnlockingData, unlockSound)},
                            {"ResourceType resourceType", asOFFSET(ObstacleUnlockingData, resourceType)},
                            {"int resourceCount", asOFFSET(ObstacleUnlockingData, resourceCount)}};
    for (const Field& f : fields)
        Core::CheckScriptRegistration(engine->RegisterObjectProperty(T, f.declaration, f.offset), f.declaration, T);
    Core::RegisterPlainMethod<ObstacleUnlockingData, &ObstacleUnlockingData::isItemAvailable>(
        engine, T, "bool isItemAvailable(const string &in) const");
    Core::RegisterPlainMethod<ObstacleUnlockingData, &ObstacleUnlockingData::isResourceAvailable>(
        engine, T, "bool isResourceAvailable(ResourceType resourceType, int count) const");
}

}  // namespace Match
