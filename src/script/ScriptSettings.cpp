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

Setting* ScriptGetSetting() { return &g_Setting(); }
void SettingExitGame(Setting*) { Setting::ExitGame(); }
void SettingExitGameReal(Setting*) { Setting::ExitGameReal(); }
int SettingGetDisplayHeight(Setting&) { return Setting::GetDisplayHeight(); }
int SettingGetDisplayWidth(Setting&) { return Setting::GetDisplayWidth(); }

// Quest queries. Without quest data nothing can be activated and the counts answer -1.
bool ScriptSetActiveNextQuest() {
  const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
  return quests ? quests->ActivateNextQuest() : false;
}
int ScriptGetActiveQuestsAmount() {
  const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
  if (!quests) return -1;
  return static_cast<int>(quests->GetActiveQuests().size());
}
int ScriptGetActiveQuestsID(int index) {
  const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
  if (!quests) return -1;
  const std::vector<QuestRecord>& active = quests->GetActiveQuests();
  if (index < 0 || static_cast<size_t>(index) >= active.size()) return -1;
  return active[static_cast<size_t>(index)].QuestId;
}
int ScriptGetLastCompletedQuestId() {
  const std::shared_ptr<CQuestsData> quests = g_Setting().GetQuestsData();
  if (quests) return quests->GetLastCompletedQuestId();
  // The answer comes from the current profile alone, so it needs no loaded quest table.
  CQuestsData none;
  return none.GetLastCompletedQuestId();
}

// The layout has one content scale for the whole run.
glm::vec2 ScriptGlobalContentScale() { return glm::vec2(1.0f, 1.0f); }
glm::vec2 ScriptVec2Scale(int x, int y) { return ScalePointI(x, y); }

void Method(asIScriptEngine* engine, const char* type, const char* declaration, const asSFuncPtr& fn,
            asDWORD callConv) {
  CheckScriptRegistration(engine->RegisterObjectMethod(type, declaration, fn, callConv), declaration, type);
}

void RegisterQuestQueries(asIScriptEngine* engine) {
  RegisterGenericFunction<&ScriptSetActiveNextQuest>(engine, "bool SetActiveNextQuest()");
  RegisterGenericFunction<&ScriptGetActiveQuestsAmount>(engine, "int GetActiveQuestsAmount()");
  RegisterGenericFunction<&ScriptGetActiveQuestsID>(engine, "int GetActiveQuestsID(int index)");
  RegisterGenericFunction<&ScriptGetLastCompletedQuestId>(engine, "int GetLastCompletedQuestId()");
}

void RegisterResourceType(asIScriptEngine* engine) {
  if (CheckScriptRegistration(engine->RegisterEnum("ResourceType"), "ResourceType", "enum") < 0) return;
  struct Value {
    const char* name;
    int value;
  };
  static constexpr Value kValues[] = {{"RT_Gold", KX::RT_Gold}, {"RT_Wood", KX::RT_Wood}, {"RT_Rock", KX::RT_Rock}};
  for (const Value& v : kValues)
    CheckScriptRegistration(engine->RegisterEnumValue("ResourceType", v.name, v.value), v.name, "ResourceType");
}

// An entry of one of the profile's id lists; the fallback when the list or the entry is missing.
int UserListEntry(int key, int index, int fallback, UserSetting* user) {
  return user->ListEntry(key, index, static_cast<int16_t>(fallback));
}

void RegisterUserSetting(asIScriptEngine* engine) {
  constexpr const char* U = "UserSetting";
  constexpr asDWORD kThis = asCALL_THISCALL;
  Method(engine, U, "float& GetSoundVolume()", asMETHOD(UserSetting, GetSoundVolume), kThis);
  Method(engine, U, "float& GetMusicVolume()", asMETHOD(UserSetting, GetMusicVolume), kThis);
  Method(engine, U, "float& GetAmbientVolume()", asMETHOD(UserSetting, GetAmbientVolume), kThis);
  Method(engine, U, "float& GetVoiceVolume()", asMETHOD(UserSetting, GetVoiceVolume), kThis);
  Method(engine, U, "float& GetJumpMeter()", asMETHOD(UserSetting, GetJumpMeter), kThis);
  Method(engine, U, "int ListEntry(int key, int index, int fallback)", asFUNCTION(UserListEntry),
         asCALL_CDECL_OBJLAST);
  Method(engine, U, "bool& GetCustomCursor()", asMETHOD(UserSetting, GetCustomCursor), kThis);
  Method(engine, U, "bool& GetEnableTutorial()", asMETHOD(UserSetting, GetEnableTutorial), kThis);
  Method(engine, U, "bool& GetNetbookMode()", asMETHOD(UserSetting, GetNetbookMode), kThis);
  Method(engine, U, "bool& GetAutoAdvanceDialogues()", asMETHOD(UserSetting, GetAutoAdvanceDialogues), kThis);
  Method(engine, U, "bool& GetShowModeSelector()", asMETHOD(UserSetting, GetShowModeSelector), kThis);
  Method(engine, U, "bool& GetRelaxedMode()", asMETHOD(UserSetting, GetRelaxedMode), kThis);
  Method(engine, U, "string& GetCustomCursorName()", asMETHOD(UserSetting, GetCustomCursorName), kThis);
  Method(engine, U, "bool& GetWideScreen()", asMETHOD(UserSetting, GetWideScreen), kThis);
  Method(engine, U, "int& GetCurrentLevel()", asMETHOD(UserSetting, GetCurrentLevel), kThis);
  Method(engine, U, "int& GetIntroState()", asMETHOD(UserSetting, GetIntroState), kThis);
  Method(engine, U, "bool& GetLevelWin()", asMETHOD(UserSetting, GetLevelWin), kThis);
  Method(engine, U, "bool& GetConfirmExitMatch3()", asMETHOD(UserSetting, GetConfirmExitMatch3), kThis);
  Method(engine, U, "bool& GetConfirmQuitGame()", asMETHOD(UserSetting, GetConfirmQuitGame), kThis);
  Method(engine, U, "int& GetTributesCount()", asMETHOD(UserSetting, GetTributesCount), kThis);
  Method(engine, U, "int& GetTributesSending()", asMETHOD(UserSetting, GetTributesSending), kThis);
  Method(engine, U, "int& GetStory4Counter()", asMETHOD(UserSetting, GetStory4Counter), kThis);
  Method(engine, U, "int& GetLockPickingLevel()", asMETHOD(UserSetting, GetLockPickingLevel), kThis);
  Method(engine, U, "int& GetLastQuestOnLevel()", asMETHOD(UserSetting, GetLastQuestOnLevel), kThis);
  Method(engine, U, "int& GetTributeAchivedlevel()", asMETHOD(UserSetting, GetTributeAchivedlevel), kThis);
  Method(engine, U, "int& GetUpgradesBuy()", asMETHOD(UserSetting, GetUpgradesBuy), kThis);
  Method(engine, U, "int& GetTutorial30Counter()", asMETHOD(UserSetting, GetTutorial30Counter), kThis);
  Method(engine, U, "int& GetTutorial29Counter()", asMETHOD(UserSetting, GetTutorial29Counter), kThis);
  Method(engine, U, "bool& GetGameComplete()", asMETHOD(UserSetting, GetGameComplete), kThis);
  Method(engine, U, "int& GetTutorial29LastCheckedLevel()", asMETHOD(UserSetting, GetTutorial29LastCheckedLevel),
         kThis);
}

void RegisterSettingMethods(asIScriptEngine* engine) {
  constexpr const char* S = "Setting";
  constexpr asDWORD kThis = asCALL_THISCALL;
  Method(engine, S, "UserSetting@ User()", asMETHOD(Setting, User), kThis);
  Method(engine, S, "void SetCustomCursor(bool b)", asMETHOD(Setting, SetCustomCursor), kThis);
  RegisterPlainMethod<Setting, &Setting::SetCustomCursorName>(engine, S, "void SetCustomCursorName(string name)");
  Method(engine, S, "void SetFullScreen(bool b)", asMETHOD(Setting, SetFullScreen), kThis);
  Method(engine, S, "void SetWideScreen(bool b)", asMETHOD(Setting, SetWideScreen), kThis);
  Method(engine, S, "void SetMusicVolume(float value)", asMETHOD(Setting, SetMusicVolume), kThis);
  Method(engine, S, "void SetSoundVolume(float value)", asMETHOD(Setting, SetSoundVolume), kThis);
  Method(engine, S, "void SetAmbientVolume(float value)", asMETHOD(Setting, SetAmbientVolume), kThis);
  Method(engine, S, "void SetVoiceVolume(float value)", asMETHOD(Setting, SetVoiceVolume), kThis);
  Method(engine, S, "bool IsNoUser()", asMETHOD(Setting, IsNoUser), kThis);
  RegisterPlainMethod<Setting, &Setting::TakeDamagedSaveNotice>(engine, S, "string TakeDamagedSaveNotice()");
  RegisterPlainMethod<Setting, &Setting::SetTutorialShowed>(engine, S, "void SetTutorialShowed(string value)");
  RegisterPlainMethod<Setting, &Setting::IsTutorialShowed>(engine, S, "bool IsTutorialShowed(string value)");
  // Tutorials and dialogs share one set of shown ids.
  RegisterPlainMethod<Setting, &Setting::IsTutorialShowed>(engine, S, "bool IsDialogShowed(string value)");
  Method(engine, S, "bool IsWideDisplay()", asMETHOD(Setting, IsWideDisplay), kThis);
  RegisterPlainMethod<Setting, &SettingGetDisplayHeight>(engine, S, "int GetDisplayHeight()");
  RegisterPlainMethod<Setting, &SettingGetDisplayWidth>(engine, S, "int GetDisplayWidth()");
  Method(engine, S, "void ExitGame()", asFUNCTION(SettingExitGame), asCALL_CDECL_OBJLAST);
  Method(engine, S, "void ExitGameReal()", asFUNCTION(SettingExitGameReal), asCALL_CDECL_OBJLAST);
  Method(engine, S, "void ClearCollectedItems()", asMETHOD(Setting, ClearCollectedItems), kThis);
  Method(engine, S, "string& GetTestLevelName()", asMETHOD(Setting, GetTestLevelName), kThis);
  RegisterPlainMethod<Setting, &Setting::GetLevelName>(engine, S, "string GetLevelName()");
  Method(engine, S, "int GetResourceCount(ResourceType res)", asMETHOD(Setting, GetResourceCount), kThis);
  Method(engine, S, "void AddResource(ResourceType res, int amount)", asMETHOD(Setting, AddResource), kThis);
  Method(engine, S, "bool IsJournalShowed(int id)", asMETHOD(Setting, IsJournalShowed), kThis);
  RegisterPlainMethod<Setting, &Setting::IsTutorialShowing>(engine, S, "bool IsTutorialShowing(string id)");
  Method(engine, S, "void ClearCurrentTutorials()", asMETHOD(Setting, ClearCurrentTutorials), kThis);
  Method(engine, S, "int GetTutorialsCount()", asMETHOD(Setting, GetTutorialsCount), kThis);
  RegisterPlainMethod<Setting, &Setting::RemoveTutorialFromCurrent>(engine, S,
                                                                    "void RemoveTutorialFromCurrent(string id)");
  RegisterPlainMethod<Setting, &Setting::AddTutorialToCurrent>(engine, S, "void AddTutorialToCurrent(string id)");
}

}  // namespace

void RegisterScriptSettings(asIScriptEngine* engine) {
  RegisterQuestQueries(engine);
  RegisterResourceType(engine);
  RegisterUncountedType(engine, "Setting");
  RegisterGenericFunction<&ScriptGetSetting>(engine, "Setting@ g_Setting()");
  RegisterUncountedType(engine, "UserSetting");
  RegisterUserSetting(engine);
  RegisterSettingMethods(engine);
  RegisterGenericFunction<&ScriptGlobalContentScale>(engine, "vec2 GlobalContentScale()");
  RegisterGenericFunction<&ScriptVec2Scale>(engine, "vec2 vec2_scale(int x, int y)");
}

}  // namespace Core
