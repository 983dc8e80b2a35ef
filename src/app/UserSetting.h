#pragma once
// One player profile: options and progress. Field order is also the order of the settings
// file record (SettingsFile.cpp); any change here changes the file format and its version.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace KX {

// Index into a profile's resource counts.
enum ResourceType : int32_t { RT_Gold = 0, RT_Wood = 1, RT_Rock = 2 };

// A village upgrade's number, 0 to 29.
using UpgradeName = int32_t;
constexpr int32_t kUpgradeCount = 30;

}  // namespace KX

// Keys of UserSetting::Lists.
namespace IdList {
constexpr int32_t Upgrades = 1;        // 30 entries: -1 locked, 0 available, 1 bought
constexpr int32_t BoughtUpgrades = 2;  // numbers of the bought upgrades
constexpr int32_t LevelItems = 3;      // items collected during the current level
constexpr int32_t LevelRunes = 4;      // runes collected during the current level
constexpr int32_t UpgradeValues = 5;   // five values set by upgrades
constexpr int32_t PowerUpCharges = 6;  // one per power-up record: -1 locked, -2 bought, 0..1000
constexpr int32_t HeldItems = 7;       // item numbers the player holds, one per piece
constexpr int32_t Backgrounds = 8;     // background per level (index level - 1)
constexpr int32_t HiddenItems = 9;
constexpr int32_t JournalShown = 10;
constexpr int32_t Obstacles = 11;
constexpr int32_t LevelQueue = 12;
constexpr int32_t ResourceState = 13;
}  // namespace IdList

// One entry of UserSetting::Quests.
struct QuestProgress {
    int32_t Unused = 0;  // always 0
    int32_t QuestId = 0;
    int32_t State = 0;  // 0 not started, 2 active, 3 completed
    int32_t Total = 0;  // sum of the quest's required item counts
    bool operator==(const QuestProgress&) const = default;
};

struct NamedStateItem {
    std::string Name;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    std::vector<std::string> Strings;
    int32_t Value3 = 0;
    bool operator==(const NamedStateItem&) const = default;
};

struct NamedStateQuad {
    std::string Name;
    std::array<int32_t, 4> Values{};
    bool operator==(const NamedStateQuad&) const = default;
};

// Carried and saved; nothing reads it.
struct NamedState {
    std::string Name;
    std::unordered_map<std::string, NamedStateItem> Items;
    std::unordered_map<std::string, NamedStateQuad> Quads;
    std::string Closing;
    bool operator==(const NamedState&) const = default;
};

struct SpareResourceInfo {
    std::string Name;
    int32_t Value = 0;
    std::string Second;
    bool operator==(const SpareResourceInfo&) const = default;
};

struct UserSetting {
    std::unordered_map<int32_t, std::vector<int16_t>> Lists;
    std::vector<int32_t> ResourcesAtLevelStart;
    float AmbientVolume = 0;
    std::vector<QuestProgress> Quests;
    std::vector<int32_t> Resources;
    std::unordered_set<std::string> ShownIds;
    std::unordered_set<std::string> MinigamesSeen;
    std::unordered_map<int32_t, std::string> SpareIntTexts;
    bool AutoAdvanceDialogues = false;
    bool SpareFlag1 = false;
    std::unordered_map<int32_t, int32_t> SpareIntValues;
    bool ConfirmExitMatch3 = false;
    bool ConfirmQuitGame = false;
    std::array<int32_t, 2> SparePair{};
    int32_t CurrentLevel = 0;
    int32_t CurrentQuestGroup = 0;
    bool CustomCursor = false;
    std::string CustomCursorName;
    bool EnableTutorial = false;
    std::unordered_map<std::string, NamedState> NamedStates;
    bool FullScreen = false;
    bool GameComplete = false;
    int32_t IntroState = 0;
    float JumpMeter = 0;
    int32_t LastQuestOnLevel = 0;
    bool LevelWin = false;
    int32_t LockPickingLevel = 0;
    std::vector<SpareResourceInfo> SpareResourceInfos;
    float MusicVolume = 0;
    std::wstring Name;
    bool NetbookMode = false;
    bool SpareFlag2 = false;
    bool RelaxedMode = false;
    int32_t ChronicleRunes = 0;
    bool ShowModeSelector = false;
    float SoundVolume = 0;
    int32_t Story4Counter = 0;
    int32_t TributeAchivedlevel = 0;
    int32_t TributesCount = 0;
    int32_t TributesSending = 0;
    std::vector<int32_t> SpareInts;
    int32_t Tutorial29Counter = 0;
    int32_t Tutorial29LastCheckedLevel = 0;
    int32_t Tutorial30Counter = 0;
    int32_t UpgradesBuy = 0;
    float VoiceVolume = 0;
    bool WideScreen = false;

    bool operator==(const UserSetting&) const = default;

    // Bounds-checked access to an id list entry: `fallback` when the list or index is missing.
    int16_t ListEntry(int32_t key, int64_t index, int16_t fallback = 0) const;
    // Writes an entry when the index lies inside the list; false otherwise.
    bool SetListEntry(int32_t key, int64_t index, int16_t value);
    // Resource count by kind; 0 for a kind the profile does not hold.
    int32_t Resource(int32_t kind) const;
    // Adds to a resource count when the kind lies inside the list; false otherwise.
    bool AddToResource(int32_t kind, int32_t amount);

    // Accessors behind the script interface (references to the fields).
    float& GetAmbientVolume() { return AmbientVolume; }
    bool& GetAutoAdvanceDialogues() { return AutoAdvanceDialogues; }
    bool& GetConfirmExitMatch3() { return ConfirmExitMatch3; }
    bool& GetConfirmQuitGame() { return ConfirmQuitGame; }
    int32_t& GetCurrentLevel() { return CurrentLevel; }
    bool& GetCustomCursor() { return CustomCursor; }
    std::string& GetCustomCursorName() { return CustomCursorName; }
    bool& GetEnableTutorial() { return EnableTutorial; }
    bool& GetGameComplete() { return GameComplete; }
    int32_t& GetIntroState() { return IntroState; }
    float& GetJumpMeter() { return JumpMeter; }
    int32_t& GetLastQuestOnLevel() { return LastQuestOnLevel; }
    bool& GetLevelWin() { return LevelWin; }
    int32_t& GetLockPickingLevel() { return LockPickingLevel; }
    float& GetMusicVolume() { return MusicVolume; }
    bool& GetNetbookMode() { return NetbookMode; }
    bool& GetRelaxedMode() { return RelaxedMode; }
    bool& GetShowModeSelector() { return ShowModeSelector; }
    float& GetSoundVolume() { return SoundVolume; }
    int32_t& GetStory4Counter() { return Story4Counter; }
    int32_t& GetTributeAchivedlevel() { return TributeAchivedlevel; }
    int32_t& GetTributesCount() { return TributesCount; }
    int32_t& GetTributesSending() { return TributesSending; }
    int32_t& GetTutorial29Counter() { return Tutorial29Counter; }
    int32_t& GetTutorial29LastCheckedLevel() { return Tutorial29LastCheckedLevel; }
    int32_t& GetTutorial30Counter() { return Tutorial30Counter; }
    int32_t& GetUpgradesBuy() { return UpgradesBuy; }
    float& GetVoiceVolume() { return VoiceVolume; }
    bool& GetWideScreen() { return WideScreen; }
};
