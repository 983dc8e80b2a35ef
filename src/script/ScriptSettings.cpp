// The settings side of the script interface: the quest queries on the settings object's quest
// data, the enum "ResourceType", the uncounted reference types "Setting" (the settings
// object, reached through "Setting@ g_Setting()") and "UserSetting" (one player profile).
// The profile accessors and the settings methods without text are bound directly; the ones
// that take or return a string by value go through generic wrappers.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/Globals.h"
#include "app/QuestsData.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

// Gives scripts access to the one settings object, the current player profile and the quest data.
// A script obtains the settings object from a global function, asks it for the profile, and calls
// methods on either; neither handle is counted, so taking or dropping one never affects the
// object's lifetime. The quest queries are global functions that fetch the quest data anew on each
// call. The registration function at the end fixes the order: the enum and both types come before
// the methods whose declarations name them.
Setting* ScriptGetSetting() { return &g_Setting(); }
// ExitGame is called without an object; the unused pointer is there because the engine passes the
// object as the last argument of a method bound with asCALL_CDECL_OBJLAST.
void SettingExitGame(Setting*) { Setting::ExitGame(); }
void SettingExitGameReal(Setting*) { Setting::ExitGameReal(); }
// The unused reference gives this function the shape of a method on Setting, so the generic
// wrapper can bind it although the call needs no object.
int SettingGetDisplayHeight(Setting&) { return Setting::GetDisplayHeight(); }
int SettingGetDisplayWidth(Setting&) { return Setting::GetDisplayWidth(); }

// Quest queries. Without quest data nothing can be activated and the counts answer -1.
bool ScriptSetActiveNextQuest() {
    // The local shared pointer keeps the quest data alive until the call returns, even if the
    // settings object lets go of it meanwhile.
    const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
    return quests ? quests->ActivateNextQuest() : false;
}
int ScriptGetActiveQuestsAmount() {
    const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
    if (!quests) return -1;
    // A result of 0 means that quest data exists but no quest is active, which a script can tell
    // apart from the -1 for missing data.
    return static_cast<int>(quests->GetActiveQuests().size());
}
// Index counts from 0 in the order of the active list. A script can walk it with
// GetActiveQuestsAmount as the upper bound, but must not keep an index across calls that change
// the list.
int ScriptGetActiveQuestsID(int index) {
    const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
    if (!quests) return -1;
    // This reference points into the quest data, so it stays valid only while the local shared
    // pointer above holds that object.
    const std::vector<QuestRecord>& active = quests->GetActiveQuests();
    // Keeps the access below inside the vector. With two active quests, index 1 is answered, while
    // 2 and -1 both give -1.
    if (index < 0 || static_cast<size_t>(index) >= active.size()) return -1;
    return active[static_cast<size_t>(index)].QuestId;
}
// Unlike the other quest queries, this one has no fixed answer for missing quest data: it asks a
// temporary, empty object instead.
int ScriptGetLastCompletedQuestId() {
    const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
    if (quests) return quests->GetLastCompletedQuestId();
    // The answer comes from the current profile alone, so it needs no loaded quest table.
    CQuestsData none;
    // The id is returned by value, so the result outlives the temporary object.
    return none.GetLastCompletedQuestId();
}

// The layout has one content scale for the whole run.
glm::vec2 ScriptGlobalContentScale() { return glm::vec2(1.0f, 1.0f); }
glm::vec2 ScriptVec2Scale(int x, int y) { return ScalePointI(x, y); }

// Binds a method by native calling convention and has the engine's result checked together with
// the declaration and type name. The convention and the declared types must match the C++ function
// exactly: the asMETHOD and asFUNCTION macros erase its signature, so neither the compiler nor the
// engine notices a mismatch, and the call would then misread its arguments.
void ScriptSettingsMethod(asIScriptEngine* engine, const char* type, const char* declaration, const asSFuncPtr& fn,
                          asDWORD callConv) {
    CheckScriptRegistration(engine->RegisterObjectMethod(type, declaration, fn, callConv), declaration, type);
}

// These declarations use only bool and int, so they can be registered before the types of this
// area.
void RegisterQuestQueries(asIScriptEngine* engine) {
    RegisterGenericFunction<&ScriptSetActiveNextQuest>(engine, "bool SetActiveNextQuest()");
    RegisterGenericFunction<&ScriptGetActiveQuestsAmount>(engine, "int GetActiveQuestsAmount()");
    RegisterGenericFunction<&ScriptGetActiveQuestsID>(engine, "int GetActiveQuestsID(int index)");
    RegisterGenericFunction<&ScriptGetLastCompletedQuestId>(engine, "int GetLastCompletedQuestId()");
}

void RegisterResourceType(asIScriptEngine* engine) {
    // A negative code means the enum was not registered; adding values to it would only fail
    // again.
    if (CheckScriptRegistration(engine->RegisterEnum("ResourceType"), "ResourceType", "enum") < 0) return;
    struct Value {
        const char* name;
        int value;
    };
    // The numbers are taken from the KX constants, so a script's RT_Wood equals the C++ RT_Wood
    // and can be passed on without translation. A new resource needs an entry here before scripts
    // can name it.
    static constexpr Value kValues[] = {{"RT_Gold", KX::RT_Gold}, {"RT_Wood", KX::RT_Wood}, {"RT_Rock", KX::RT_Rock}};
    // Each value is checked on its own and the result is not used to stop, so one refused name
    // does not keep the following ones out.
    for (const Value& v : kValues)
        CheckScriptRegistration(engine->RegisterEnumValue("ResourceType", v.name, v.value), v.name, "ResourceType");
}

// An entry of one of the profile's id lists; the fallback when the list or the entry is missing.
int UserListEntry(int key, int index, int fallback, UserSetting* user) {
    // The fallback is narrowed to 16 bits before the call. Values from -32768 to 32767 arrive
    // unchanged, so -1 stays -1, but 40000 wraps to -25536.
    return user->ListEntry(key, index, static_cast<int16_t>(fallback));
}

// Nearly all of these accessors return a reference, so a script can assign through the call as
// well as read, as in user.GetMusicVolume() = 0.5f. Such a write changes the value in place and
// does not run a setter of Setting. The referenced member must have exactly the declared type,
// since the script reads and writes its memory directly.
void RegisterUserSetting(asIScriptEngine* engine) {
    constexpr const char* U = "UserSetting";
    constexpr asDWORD kThis = asCALL_THISCALL;
    ScriptSettingsMethod(engine, U, "float& GetSoundVolume()", asMETHOD(UserSetting, GetSoundVolume), kThis);
    ScriptSettingsMethod(engine, U, "float& GetMusicVolume()", asMETHOD(UserSetting, GetMusicVolume), kThis);
    ScriptSettingsMethod(engine, U, "float& GetAmbientVolume()", asMETHOD(UserSetting, GetAmbientVolume), kThis);
    ScriptSettingsMethod(engine, U, "float& GetVoiceVolume()", asMETHOD(UserSetting, GetVoiceVolume), kThis);
    ScriptSettingsMethod(engine, U, "float& GetJumpMeter()", asMETHOD(UserSetting, GetJumpMeter), kThis);
    // The declaration lists three arguments, but the C++ function has four: the engine appends the
    // profile pointer as the last one. That is why this entry uses asCALL_CDECL_OBJLAST rather
    // than the member convention.
    ScriptSettingsMethod(engine, U, "int ListEntry(int key, int index, int fallback)", asFUNCTION(UserListEntry),
                         asCALL_CDECL_OBJLAST);
    ScriptSettingsMethod(engine, U, "bool& GetCustomCursor()", asMETHOD(UserSetting, GetCustomCursor), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetEnableTutorial()", asMETHOD(UserSetting, GetEnableTutorial), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetNetbookMode()", asMETHOD(UserSetting, GetNetbookMode), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetAutoAdvanceDialogues()", asMETHOD(UserSetting, GetAutoAdvanceDialogues),
                         kThis);
    ScriptSettingsMethod(engine, U, "bool& GetShowModeSelector()", asMETHOD(UserSetting, GetShowModeSelector), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetRelaxedMode()", asMETHOD(UserSetting, GetRelaxedMode), kThis);
    // The string is returned by reference, so it can be bound natively like the numbers; a string
    // returned by value would need the generic wrapper.
    ScriptSettingsMethod(engine, U, "string& GetCustomCursorName()", asMETHOD(UserSetting, GetCustomCursorName), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetWideScreen()", asMETHOD(UserSetting, GetWideScreen), kThis);
    ScriptSettingsMethod(engine, U, "int& GetCurrentLevel()", asMETHOD(UserSetting, GetCurrentLevel), kThis);
    ScriptSettingsMethod(engine, U, "int& GetIntroState()", asMETHOD(UserSetting, GetIntroState), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetLevelWin()", asMETHOD(UserSetting, GetLevelWin), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetConfirmExitMatch3()", asMETHOD(UserSetting, GetConfirmExitMatch3), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetConfirmQuitGame()", asMETHOD(UserSetting, GetConfirmQuitGame), kThis);
    ScriptSettingsMethod(engine, U, "int& GetTributesCount()", asMETHOD(UserSetting, GetTributesCount), kThis);
    ScriptSettingsMethod(engine, U, "int& GetTributesSending()", asMETHOD(UserSetting, GetTributesSending), kThis);
    ScriptSettingsMethod(engine, U, "int& GetStory4Counter()", asMETHOD(UserSetting, GetStory4Counter), kThis);
    ScriptSettingsMethod(engine, U, "int& GetLockPickingLevel()", asMETHOD(UserSetting, GetLockPickingLevel), kThis);
    ScriptSettingsMethod(engine, U, "int& GetLastQuestOnLevel()", asMETHOD(UserSetting, GetLastQuestOnLevel), kThis);
    // The spelling is part of the script interface: scripts call the name in the declaration, so
    // changing it breaks them even if the C++ name stays.
    ScriptSettingsMethod(engine, U, "int& GetTributeAchivedlevel()", asMETHOD(UserSetting, GetTributeAchivedlevel),
                         kThis);
    ScriptSettingsMethod(engine, U, "int& GetUpgradesBuy()", asMETHOD(UserSetting, GetUpgradesBuy), kThis);
    ScriptSettingsMethod(engine, U, "int& GetTutorial30Counter()", asMETHOD(UserSetting, GetTutorial30Counter), kThis);
    ScriptSettingsMethod(engine, U, "int& GetTutorial29Counter()", asMETHOD(UserSetting, GetTutorial29Counter), kThis);
    ScriptSettingsMethod(engine, U, "bool& GetGameComplete()", asMETHOD(UserSetting, GetGameComplete), kThis);
    ScriptSettingsMethod(engine, U, "int& GetTutorial29LastCheckedLevel()",
                         asMETHOD(UserSetting, GetTutorial29LastCheckedLevel), kThis);
}

// Two ways of binding are mixed here by signature. Numbers, flags, handles and references are
// bound natively; a method that takes or returns a string by value goes through
// RegisterPlainMethod. When a signature changes between these groups, its registration has to
// change with it.
void RegisterSettingMethods(asIScriptEngine* engine) {
    constexpr const char* S = "Setting";
    constexpr asDWORD kThis = asCALL_THISCALL;
    // The profile is returned as an uncounted handle, so no reference is added. A script should
    // ask again rather than hold the handle across a change of profile.
    ScriptSettingsMethod(engine, S, "UserSetting@ User()", asMETHOD(Setting, User), kThis);
    ScriptSettingsMethod(engine, S, "void SetCustomCursor(bool b)", asMETHOD(Setting, SetCustomCursor), kThis);
    RegisterPlainMethod<Setting, &Setting::SetCustomCursorName>(engine, S, "void SetCustomCursorName(string name)");
    ScriptSettingsMethod(engine, S, "void SetFullScreen(bool b)", asMETHOD(Setting, SetFullScreen), kThis);
    ScriptSettingsMethod(engine, S, "void SetWideScreen(bool b)", asMETHOD(Setting, SetWideScreen), kThis);
    ScriptSettingsMethod(engine, S, "void SetMusicVolume(float value)", asMETHOD(Setting, SetMusicVolume), kThis);
    ScriptSettingsMethod(engine, S, "void SetSoundVolume(float value)", asMETHOD(Setting, SetSoundVolume), kThis);
    ScriptSettingsMethod(engine, S, "void SetAmbientVolume(float value)", asMETHOD(Setting, SetAmbientVolume), kThis);
    ScriptSettingsMethod(engine, S, "void SetVoiceVolume(float value)", asMETHOD(Setting, SetVoiceVolume), kThis);
    ScriptSettingsMethod(engine, S, "bool IsNoUser()", asMETHOD(Setting, IsNoUser), kThis);
    RegisterPlainMethod<Setting, &Setting::TakeDamagedSaveNotice>(engine, S, "string TakeDamagedSaveNotice()");
    RegisterPlainMethod<Setting, &Setting::SetTutorialShowed>(engine, S, "void SetTutorialShowed(string value)");
    RegisterPlainMethod<Setting, &Setting::IsTutorialShowed>(engine, S, "bool IsTutorialShowed(string value)");
    // Tutorials and dialogs share one set of shown ids.
    RegisterPlainMethod<Setting, &Setting::IsTutorialShowed>(engine, S, "bool IsDialogShowed(string value)");
    ScriptSettingsMethod(engine, S, "bool IsWideDisplay()", asMETHOD(Setting, IsWideDisplay), kThis);
    RegisterPlainMethod<Setting, &SettingGetDisplayHeight>(engine, S, "int GetDisplayHeight()");
    RegisterPlainMethod<Setting, &SettingGetDisplayWidth>(engine, S, "int GetDisplayWidth()");
    // The adapter is a free function with the object pointer last, so it needs this convention;
    // asCALL_THISCALL would pass the object in the wrong way for it.
    ScriptSettingsMethod(engine, S, "void ExitGame()", asFUNCTION(SettingExitGame), asCALL_CDECL_OBJLAST);
    ScriptSettingsMethod(engine, S, "void ExitGameReal()", asFUNCTION(SettingExitGameReal), asCALL_CDECL_OBJLAST);
    ScriptSettingsMethod(engine, S, "void ClearCollectedItems()", asMETHOD(Setting, ClearCollectedItems), kThis);
    // Returns a reference, so scripts can also assign the name. GetLevelName below returns a copy,
    // and changing that copy has no effect on the settings.
    ScriptSettingsMethod(engine, S, "string& GetTestLevelName()", asMETHOD(Setting, GetTestLevelName), kThis);
    RegisterPlainMethod<Setting, &Setting::GetLevelName>(engine, S, "string GetLevelName()");
    // ResourceType must already be registered, or the engine cannot parse this declaration.
    ScriptSettingsMethod(engine, S, "int GetResourceCount(ResourceType res)", asMETHOD(Setting, GetResourceCount),
                         kThis);
    // The amount is passed on as given, negative values included; no range is checked at this
    // level.
    ScriptSettingsMethod(engine, S, "void AddResource(ResourceType res, int amount)", asMETHOD(Setting, AddResource),
                         kThis);
    ScriptSettingsMethod(engine, S, "bool IsJournalShowed(int id)", asMETHOD(Setting, IsJournalShowed), kThis);
    RegisterPlainMethod<Setting, &Setting::IsTutorialShowing>(engine, S, "bool IsTutorialShowing(string id)");
    ScriptSettingsMethod(engine, S, "void ClearCurrentTutorials()", asMETHOD(Setting, ClearCurrentTutorials), kThis);
    ScriptSettingsMethod(engine, S, "int GetTutorialsCount()", asMETHOD(Setting, GetTutorialsCount), kThis);
    RegisterPlainMethod<Setting, &Setting::RemoveTutorialFromCurrent>(engine, S,
                                                                      "void RemoveTutorialFromCurrent(string id)");
    RegisterPlainMethod<Setting, &Setting::AddTutorialToCurrent>(engine, S, "void AddTutorialToCurrent(string id)");
}

}  // namespace

// Must run after the string and vector types are registered, because declarations in this area use
// string and vec2.
void RegisterScriptSettings(asIScriptEngine* engine) {
    RegisterQuestQueries(engine);
    RegisterResourceType(engine);
    // The type comes before the global function that returns a handle to it.
    RegisterUncountedType(engine, "Setting");
    RegisterGenericFunction<&ScriptGetSetting>(engine, "Setting@ g_Setting()");
    // Has to precede RegisterSettingMethods as well as its own methods, because User() returns a
    // UserSetting handle.
    RegisterUncountedType(engine, "UserSetting");
    RegisterUserSetting(engine);
    RegisterSettingMethods(engine);
    RegisterGenericFunction<&ScriptGlobalContentScale>(engine, "vec2 GlobalContentScale()");
    RegisterGenericFunction<&ScriptVec2Scale>(engine, "vec2 vec2_scale(int x, int y)");
}

}  // namespace Core
