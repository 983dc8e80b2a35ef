#pragma once
// The settings object: every player profile (keyed by the wide name), the current profile,
// profile management, applying a profile's options, loading and saving, and queries on the
// current profile. One program-wide object, reached through g_Setting().

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/UserSetting.h"

class CQuestsData;

// Connections to systems outside the settings object. Sound volumes and the window's
// fullscreen and aspect mode are done only through these (empty: that part of applying a
// profile is not done; nothing is pretended); start-up wires the window's before Setting::Load
// and the sound's once the first frame is on screen (ApplySoundVolumes then).
// The cursor and layer-message connections replace the built-in behaviour when set (the
// built-in one uses the cursor node "CustomCursorNode" and the layer registry).
struct SettingHooks {
    // Sound system volumes (percent, truncated to int) and the player's music volume as float.
    std::function<void(int)> SetMusicVolume;
    std::function<void(int)> SetSoundVolume;
    std::function<void(int)> SetAmbientVolume;
    std::function<void(int)> SetVoiceVolume;
    std::function<void(float)> SetPlayerMusicVolume;
    // Window: desktop fullscreen on/off, and the aspect mode (true keeps the aspect ratio).
    std::function<void(bool)> SetFullscreen;
    std::function<void(bool)> ApplyAspectRatio;
    // The cursor node "CustomCursorNode" under the cursor root: its visibility, and (when
    // frameName is not empty) rebuild its quad from the atlas part frameName + ".png" of
    // "art/ui/game_resources_atlas.xml" with hit-test type none.
    std::function<void(bool visible)> SetCursorNodeVisible;
    std::function<void(const std::string& frameName)> SetCursorFrame;
    // Delivers a message to a registered layer (nothing when the layer is not registered).
    std::function<void(const std::string& layer, const std::string& command, const std::string& text)> PostLayerMessage;
};

// Outcome of reading a profile block.
enum class ProfileReadResult {
    Complete,      // every record and the current name were read
    Truncated,     // cut or damaged after whole records: the whole records before it were kept
    Bounded,       // every record whole, but values no profile can hold were bounded (each logged)
    Damaged,       // nothing usable (no whole record): nothing was changed
    NotRead,       // the file could not be opened
    OtherVersion,  // the file does not start with this version's number: nothing was read
};

class Setting {
public:
    using ProfileMap = std::unordered_map<std::wstring, UserSetting>;

    static constexpr uint32_t kFileVersion = 76;

    Setting();

    // --- profiles -------------------------------------------------------------------------
    ProfileMap Profiles;
    std::wstring CurrentUserName;

    // --- run-time values shared through the settings object ---------------------------------
    std::vector<std::string> CurrentTutorials;
    int32_t LastGlowingPieceCell = -666;
    std::array<float, 4> BoardView{};  // x, y, scale x, scale y
    bool LevelInProgress = false;
    std::string TestLevelName;
    std::shared_ptr<CQuestsData> QuestsData;

    SettingHooks& Hooks() { return hooks_; }

    // The current profile (a missing name gets a default-constructed profile).
    UserSetting& User();
    ProfileMap& GetProfiles() { return Profiles; }
    void GetUserNames(std::vector<std::wstring>& names, bool sorted) const;
    bool AddUser(const std::wstring& name, bool select);
    void ResetUser(const std::wstring& name);
    bool ChangeUser(const std::wstring& name, bool apply);
    bool DeleteUser(const std::wstring& name);
    void ApplyUserSettings();
    // The current profile's volumes, through the sound hooks (part of ApplyUserSettings; the
    // start-up applies them again once it has connected the sound system).
    void ApplySoundVolumes();

    // Start-up loading: "gamedata.bin", then the settings file in the save folder, then the
    // quest file when the database brought no quests, then the current profile is applied.
    // Temporary files that interrupted saves left beside the settings file are removed first,
    // and a settings file that exists but does not load whole is kept aside (KeepDamagedFile)
    // before anything can be saved over it.
    void Load();
    void LoadFrom(const std::string& gameDataPath, const std::string& settingsPath);
    // The reading half of Load, for the start-up to know the current player before the window
    // opens: the next Load only applies what was read (and reads again after that).
    void Read();
    void ReadFrom(const std::string& gameDataPath, const std::string& settingsPath);
    // Whether the current player plays in fullscreen, as read (false without a player).
    bool CurrentPlaysFullScreen() const;
    // Renames a settings file that did not load to "<path>.damaged-<date and time>" (with a
    // number added when that name is taken) and logs both paths. Returns the new path, empty
    // when the file could not be moved.
    static std::string KeepDamagedFile(const std::string& path);
    // True once Load has run. Save writes nothing before that, so a start-up that failed before
    // loading cannot overwrite the stored profiles with an empty state.
    bool WasLoaded() const { return loaded_; }
    // True when the start found the game database damaged; nothing else was then loaded (and
    // Save writes nothing).
    bool GameDataDamaged() const { return gameDataDamaged_; }
    // When the start found a settings file that did not load whole: the player's message (where
    // the file was kept, how many players were recovered), given once; empty otherwise.
    std::string TakeDamagedSaveNotice();

    // Writes the settings file (atomically) in the save folder. False when nothing was written
    // (before Load, or on a write error, which is reported; the old file then stays, the
    // profiles stay as they are in memory, and the failure is kept for the player to be told
    // until a save works again: every later Save tries again).
    bool Save();
    // Writes the version and the profile block to `path` (atomically). False on a write error,
    // with its reason in `reason` when given.
    bool SaveTo(const std::string& path, std::string* reason = nullptr) const;
    // The last save failed (and none has worked since): the folder it was for (empty when no
    // save folder could be made) and the reason.
    bool SaveFailing() const { return !saveFailedReason_.empty(); }
    const std::string& SaveFailedFolder() const { return saveFailedFolder_; }
    const std::string& SaveFailedReason() const { return saveFailedReason_; }
    // Reads a settings file into the profiles and the current name (see ProfileReadResult).
    ProfileReadResult LoadProfiles(const std::string& path, bool checkVersion);

    // "$XDG_DATA_HOME/Stonerow/", else "~/.local/share/Stonerow/", else "./Save/"; created on
    // demand, and "./Save/" when the first cannot be made or written. Empty when neither can:
    // nothing is then saved (never into the working folder).
    static std::string GetSaveFolder();
    static bool CreateFolderPath(const std::string& path);

    std::shared_ptr<CQuestsData> GetQuestsData() const { return QuestsData; }

    // --- queries on the current profile ----------------------------------------------------
    bool IsUpgradeBought(int32_t upgrade);
    void SetUpgradeBought(int32_t upgrade, bool bought);
    int32_t GetLevelNumber();
    int16_t GetLevelBackground();
    std::vector<std::string> GetWantedItems();

    // --- script methods ---------------------------------------------------------------------
    void SetCustomCursor(bool b);
    void SetCustomCursorName(const std::string& unused);
    void SetFullScreen(bool b);
    void SetWideScreen(bool b);
    void SetMusicVolume(float value);
    void SetSoundVolume(float value);
    void SetAmbientVolume(float value);
    void SetVoiceVolume(float value);
    bool IsNoUser();
    void SetTutorialShowed(const std::string& id);
    bool IsTutorialShowed(const std::string& id);
    bool IsWideDisplay() const;
    static int GetDisplayHeight();
    static int GetDisplayWidth();
    static void ExitGame();
    static void ExitGameReal();
    void ClearCollectedItems();
    std::string& GetTestLevelName() { return TestLevelName; }
    std::string GetLevelName();
    int32_t GetResourceCount(int32_t res);
    void AddResource(int32_t res, int32_t amount);
    bool IsJournalShowed(int32_t id);
    bool IsTutorialShowing(const std::string& id) const;
    void ClearCurrentTutorials() { CurrentTutorials.clear(); }
    int32_t GetTutorialsCount() const { return static_cast<int32_t>(CurrentTutorials.size()); }
    void RemoveTutorialFromCurrent(const std::string& id);
    void AddTutorialToCurrent(const std::string& id) { CurrentTutorials.push_back(id); }

    // Start-up, after the main script is built: a test-level text "level=N" makes N the current
    // profile's level and "data/levels/level_N.tmx" the test-level text; anything else clears it.
    void ApplyTestLevelArgument();

private:
    void PostToLayer(const std::string& layer, const std::string& command);
    // The applying half of Load: the current profile, unless the game database was damaged.
    void ApplyWhatWasRead();

    SettingHooks hooks_;
    bool loaded_ = false;
    bool readAhead_ = false;  // Read ran; the next Load applies without reading
    bool gameDataDamaged_ = false;
    // The settings file that did not load whole, as kept aside at the start ("" when none),
    // and the players recovered from it.
    std::string damagedKept_;
    size_t damagedRecovered_ = 0;
    std::string saveFailedFolder_;
    std::string saveFailedReason_;
};

Setting& g_Setting();

// True when percent / 100 is greater than rand() / 32767.
bool RandomChance(int32_t percent);
