#include "app/Setting.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/DataStream.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Items.h"
#include "app/ProfileListOrder.h"
#include "app/QuestsData.h"
#include "app/SettingsFile.h"
#include "app/TestLevel.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "core/StringUtils.h"
#include "core/Texture.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "platform/os/Path.h"
#include "platform/os/SaveFolder.h"

namespace {

void Resize(std::vector<int16_t>& list, size_t n, int16_t fill) { list.resize(n, fill); }

// Standard random shuffle driven by the game's generator.
void SettingShuffle(std::vector<std::string>& v) {
    for (size_t i = v.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(Core::Rand()) % i;
        std::swap(v[i - 1], v[j]);
    }
}

// Appends `missing` names, cycling through the shuffled names as often as needed.
void AppendMissing(std::vector<std::string>& result, std::vector<std::string> names, int32_t missing) {
    if (names.empty()) return;
    while (missing > 0) {
        SettingShuffle(names);
        for (const auto& n : names) {
            if (missing <= 0) break;
            result.push_back(n);
            --missing;
        }
    }
}

// The characters of a path that a line of the save notices holds: a path is one word, which
// the notice's box cannot wrap, so it is cut into lines of its own.
constexpr size_t kNoticePathLine = 30;

// The path cut into lines of at most `width` bytes, each after a "/" or "-" where the line
// holds one (never inside a UTF-8 character).
std::string BreakPathIntoLines(const std::string& path, size_t width) {
    std::string lines;
    size_t start = 0;
    while (path.size() - start > width) {
        size_t cut = path.find_last_of("/-", start + width - 1);
        if (cut == std::string::npos || cut < start) {
            cut = start + width - 1;
            while (cut > start && (static_cast<unsigned char>(path[cut + 1]) & 0xC0) == 0x80) --cut;
        }
        lines += path.substr(start, cut + 1 - start) + "\n";
        start = cut + 1;
    }
    return lines + path.substr(start);
}

bool SettingContains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::shared_ptr<Core::CNode> CursorNode() { return GetCursorRoot()->GetChild("CustomCursorNode"); }

}  // namespace

void Setting::PostToLayer(const std::string& layer, const std::string& command) {
    if (hooks_.PostLayerMessage) {
        hooks_.PostLayerMessage(layer, command, "");
        return;
    }
    if (std::shared_ptr<Core::CLayer> target = Core::GetLayer(layer)) target->PostMessage(Message{command, ""});
}

Setting::Setting() : QuestsData(std::make_shared<CQuestsData>()) {}

Setting& g_Setting() {
    static Setting setting;
    return setting;
}

bool RandomChance(int32_t percent) { return percent / 100.0 > Core::Rand() / static_cast<double>(Core::kRandMax); }

UserSetting& Setting::User() { return Profiles[CurrentUserName]; }

void Setting::GetUserNames(std::vector<std::wstring>& names, bool sorted) const {
    const size_t first = names.size();
    for (const auto& [name, user] : Profiles)
        if (!name.empty()) names.push_back(name);
    if (sorted) {
        // Plain comparison of 16-bit units.
        std::sort(
            names.begin() + static_cast<std::ptrdiff_t>(first), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return Core::WideToUtf16(a) < Core::WideToUtf16(b); });
    }
}

bool Setting::AddUser(const std::wstring& name, bool select) {
    if (!name.empty() && Profiles.find(name) == Profiles.end()) {
        // The newest player is listed first: its order number is the highest held plus 1.
        uint64_t highest = 0;
        for (const auto& [other, user] : Profiles) highest = std::max(highest, ProfileListOrder(user));
        Profiles[name].Name = name;
        ResetUser(name);
        SetProfileListOrder(Profiles[name], highest + 1);
        return true;
    }
    if (select) ChangeUser(name, false);
    return false;
}

void Setting::ResetUser(const std::wstring& name) {
    CurrentTutorials.clear();
    UserSetting& u = Profiles[name];
    Resize(u.Lists[IdList::Obstacles], 8, 0);
    auto& upgrades = u.Lists[IdList::Upgrades];
    Resize(upgrades, KX::kUpgradeCount, -1);
    for (int i : {22, 5, 8, 17}) upgrades[static_cast<size_t>(i)] = 0;
    Resize(u.Lists[IdList::ResourceState], 41, 0);
    Resize(u.Lists[IdList::UpgradeValues], 5, 1);
    u.Resources.resize(3, 0);
    u.ResourcesAtLevelStart.resize(3, 0);
    u.JumpMeter = 100;
    Resize(u.Lists[IdList::PowerUpCharges], g_GameDatabase().PowerUps.size(), -1);
    auto& backgrounds = u.Lists[IdList::Backgrounds];
    Resize(backgrounds, 100, 0);
    const int16_t presets[6] = {1, 1, 4, 4, 2, 1};
    for (size_t i = 0; i < 6; ++i) backgrounds[i] = presets[i];
    QuestsData->AddAllQuests(u);

    u.CustomCursorName = "OptionsCursor1";
    u.CustomCursor = true;
    // The profile used before any player exists (the empty name) keeps its window and quit
    // options as made: the game starts in a window and quits without asking until a player
    // is added. Every player's profile starts in fullscreen and asks before quitting.
    if (!name.empty()) {
        u.FullScreen = true;
        u.ConfirmQuitGame = true;
    }
    u.EnableTutorial = true;
    u.AutoAdvanceDialogues = true;
    u.RelaxedMode = true;
    u.ShowModeSelector = true;
    u.ConfirmExitMatch3 = true;
    u.GameComplete = false;
    u.SoundVolume = 80;
    u.AmbientVolume = 80;
    u.VoiceVolume = 80;
    u.MusicVolume = 40;
    u.CurrentLevel = 1;
    u.IntroState = 0;
    u.TributesCount = 4;
    u.TributesSending = 0;
    u.UpgradesBuy = 0;
    u.Story4Counter = -1;
    u.Tutorial29Counter = -1;
    u.Tutorial29LastCheckedLevel = -1;
    u.Tutorial30Counter = -1;

    PostToLayer(kTutorialsLayerName, "RestartTutorials");
}

bool Setting::ChangeUser(const std::wstring& name, bool apply) {
    if (Profiles.find(name) == Profiles.end() || name == CurrentUserName) return false;
    CurrentUserName = name;
    if (apply) ApplyUserSettings();
    Save();
    PostToLayer(kVillageUiLayerName, "UserChanged");
    return true;
}

bool Setting::DeleteUser(const std::wstring& name) {
    if (name.empty() || Profiles.find(name) == Profiles.end()) return false;
    // The profile is erased before the change of player saves, so the saved file never lists
    // a deleted player (a crash before the next save cannot bring it back).
    Profiles.erase(name);
    if (name == CurrentUserName) {
        std::vector<std::wstring> others;
        GetUserNames(others, false);
        // The first other player, else a profile with the empty name when there is one.
        if (!ChangeUser(others.empty() ? std::wstring() : others.front(), false)) {
            // The last player is gone: the current profile becomes a reset one with the empty name.
            CurrentUserName.clear();
            ResetUser(CurrentUserName);
            Save();
            PostToLayer(kVillageUiLayerName, "UserChanged");
        }
    }
    // Deleting another player leaves the current one as it was.
    return true;
}

void Setting::ApplyUserSettings() {
    if (Profiles.empty()) ResetUser(std::wstring());
    ApplySoundVolumes();
    UserSetting& u = User();
    SetFullScreen(u.FullScreen);
    // The stored aspect mode is applied as it is (never inverted).
    SetWideScreen(u.WideScreen);
    SetCustomCursor(u.CustomCursor);
}

void Setting::ApplySoundVolumes() {
    const UserSetting& u = User();
    if (hooks_.SetMusicVolume) hooks_.SetMusicVolume(static_cast<int>(u.MusicVolume));
    if (hooks_.SetSoundVolume) hooks_.SetSoundVolume(static_cast<int>(u.SoundVolume));
    if (hooks_.SetAmbientVolume) hooks_.SetAmbientVolume(static_cast<int>(u.AmbientVolume));
    if (hooks_.SetVoiceVolume) hooks_.SetVoiceVolume(static_cast<int>(u.VoiceVolume));
    if (hooks_.SetPlayerMusicVolume) hooks_.SetPlayerMusicVolume(u.MusicVolume);
}

void Setting::Load() {
    if (!readAhead_) Read();
    readAhead_ = false;
    ApplyWhatWasRead();
}

void Setting::ApplyWhatWasRead() {
    if (gameDataDamaged_) return;  // the start ends; the profiles stay untouched on disk
    ApplyUserSettings();
    loaded_ = true;
}

void Setting::Read() {
    // Without a save folder (the start refuses to run then) nothing is read from or written to
    // the working folder in its place.
    const std::string folder = GetSaveFolder();
    ReadFrom("gamedata.bin", folder.empty() ? std::string() : folder + "Setting");
    readAhead_ = true;
}

void Setting::LoadFrom(const std::string& gameDataPath, const std::string& settingsPath) {
    ReadFrom(gameDataPath, settingsPath);
    ApplyWhatWasRead();
}

bool Setting::CurrentPlaysFullScreen() const {
    const auto found = Profiles.find(CurrentUserName);
    return found != Profiles.end() && found->second.FullScreen;
}

void Setting::ReadFrom(const std::string& gameDataPath, const std::string& settingsPath) {
    // Only this instance writes the save folder (single-instance lock), so a temporary file of
    // the settings file found now belongs to a save that was cut short.
    const size_t slash = settingsPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : settingsPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? settingsPath : settingsPath.substr(slash + 1);
    if (!settingsPath.empty())
        for (const std::string& stale : Os::RemoveStaleTemporaries(folder, name))
            Core::LogPrint("Removed %s, left by an interrupted save\n", stale.c_str());

    Core::CDataInputStream in;
    gameDataDamaged_ = in.Open(gameDataPath) && !g_GameDatabase().Load(in, Profiles, CurrentUserName);
    if (gameDataDamaged_) return;  // the start ends; the profiles stay untouched on disk
    const ProfileReadResult read = LoadProfiles(settingsPath, true);
    // The player's data is never lost to damage: the file goes aside before any save can
    // replace it, and the game goes on with what could be read.
    if (read != ProfileReadResult::Complete && read != ProfileReadResult::NotRead) {
        damagedKept_ = KeepDamagedFile(settingsPath);
        if (damagedKept_.empty()) damagedKept_ = settingsPath;  // could not be moved: still there
        damagedRecovered_ = 0;
        if (read == ProfileReadResult::Truncated || read == ProfileReadResult::Bounded)
            for (const auto& [name, user] : Profiles) damagedRecovered_ += name.empty() ? 0 : 1;
    }
    QuestsData->LoadQuestsIfEmpty();
}

std::string Setting::TakeDamagedSaveNotice() {
    if (damagedKept_.empty()) return std::string();
    const std::string text =
        Core::WideToUtf8(Core::GetTextById(damagedRecovered_ == 1 ? L"UI.SaveDamagedOne" : L"UI.SaveDamaged"));
    std::string notice = FormatString(text, BreakPathIntoLines(damagedKept_, kNoticePathLine), damagedRecovered_);
    damagedKept_.clear();
    return notice;
}

std::string Setting::KeepDamagedFile(const std::string& path) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string kept = base;
    for (int n = 2; Os::PathExists(kept); ++n) kept = base + "-" + std::to_string(n);
    if (std::rename(Os::ResolvePath(path).c_str(), kept.c_str()) != 0) {
        Core::LogPrint("Could not keep the damaged settings file %s aside as %s\n", path.c_str(), kept.c_str());
        return std::string();
    }
    Core::LogPrint("The settings file %s did not load; it is kept as %s\n", path.c_str(), kept.c_str());
    return kept;
}

ProfileReadResult Setting::LoadProfiles(const std::string& path, bool checkVersion) {
    Core::CDataInputStream in;
    if (!in.Open(path)) return ProfileReadResult::NotRead;
    if (checkVersion && in.ReadUInt32() != kFileVersion) {
        Core::LogPrint("The settings file %s has another version and was ignored\n", path.c_str());
        return ProfileReadResult::OtherVersion;
    }
    const ProfileReadResult r =
        ReadProfileBlock(in, Profiles, CurrentUserName, ProfileLimits{g_GameDatabase().Tributes.size()});
    if (r == ProfileReadResult::Damaged)
        Core::LogPrint("The settings file %s is damaged and was ignored\n", path.c_str());
    else if (r == ProfileReadResult::Truncated)
        Core::LogPrint("The settings file %s is damaged: %zu whole profiles kept\n", path.c_str(), Profiles.size());
    else if (r == ProfileReadResult::Bounded)
        Core::LogPrint("The settings file %s holds values no profile can hold: they were bounded\n", path.c_str());
    return r;
}

bool Setting::Save() {
    if (!loaded_) return false;
    const std::string folder = GetSaveFolder();
    std::string reason;
    if (folder.empty()) {
        Core::LogPrint("Could not save the settings: no save folder can be made\n");
        reason = "no save folder can be made";
    } else if (SaveTo(folder + "Setting", &reason)) {
        saveFailedFolder_.clear();
        saveFailedReason_.clear();
        return true;
    }
    saveFailedFolder_ = folder;
    saveFailedReason_ = reason.empty() ? std::string("unknown error") : reason;
    return false;
}

bool Setting::SaveTo(const std::string& path, std::string* reason) const {
    Core::CDataOutputStream out;
    if (out.Open(path)) {
        out.WriteUInt32(kFileVersion);
        WriteProfileBlock(out, Profiles, CurrentUserName);
        out.Close();
    }
    if (!out.IsOpen() && !out.Failed()) return true;
    const std::string why = out.Error() ? std::strerror(out.Error()) : "unknown error";
    Core::LogPrint("Could not save the settings to %s: %s\n", path.c_str(), why.c_str());
    if (reason) *reason = why;
    return false;
}

std::string Setting::GetSaveFolder() { return Os::MakeSaveFolder(); }

bool Setting::CreateFolderPath(const std::string& path) { return Os::MakeDirectories(path); }

bool Setting::IsUpgradeBought(int32_t upgrade) {
    const auto& list = User().Lists[IdList::BoughtUpgrades];
    return std::find(list.begin(), list.end(), static_cast<int16_t>(upgrade)) != list.end();
}

void Setting::SetUpgradeBought(int32_t upgrade, bool bought) {
    auto& list = User().Lists[IdList::BoughtUpgrades];
    const int16_t value = static_cast<int16_t>(upgrade);
    auto it = std::find(list.begin(), list.end(), value);
    if (bought) {
        if (it != list.end()) return;
        list.push_back(value);
        // A shrine unlocks its power-up; one a level has unlocked already stays as it is, so
        // the next level does not show it locked and unlock it again.
        if (upgrade >= 13 && upgrade <= 19 && User().ListEntry(IdList::PowerUpCharges, upgrade - 12, 0) == -1)
            User().SetListEntry(IdList::PowerUpCharges, upgrade - 12, -2);
    } else if (it != list.end()) {
        list.erase(it);
    }
}

int32_t Setting::GetLevelNumber() {
    const auto& queue = User().Lists[IdList::LevelQueue];
    return queue.empty() ? User().CurrentLevel : queue.front();
}

int16_t Setting::GetLevelBackground() {
    UserSetting& u = User();
    const int64_t index = static_cast<int64_t>(u.CurrentLevel) - 1;
    auto it = u.Lists.find(IdList::Backgrounds);
    // A level without an entry (beyond the list, or a profile never reset) gets the first
    // background rather than a read outside the list.
    if (it == u.Lists.end() || index < 0 || index >= static_cast<int64_t>(it->second.size())) return 1;
    int16_t& value = it->second[static_cast<size_t>(index)];
    if (value == 0) value = static_cast<int16_t>(Core::Rand() % 3 + 1);
    return value;
}

std::vector<std::string> Setting::GetWantedItems() {
    std::vector<std::string> result;
    const std::vector<QuestRecord> active = QuestsData->GetActiveQuests();
    for (const auto& quest : active) {
        for (const auto& r : quest.RequiredItems) {
            if (SettingContains(r.ItemId, "RP_")) continue;
            std::vector<std::string> names = QuestsData->ExpandItemName(r.ItemId);
            int32_t have = 0;
            for (const auto& n : names) have += CountCollectedItems(n);
            AppendMissing(result, std::move(names), r.Count - have);
        }
    }
    if (const TributeRecord* tribute = g_GameDatabase().FindTribute(User().TributesCount)) {
        const TributeRecord copy = *tribute;
        for (const auto& r : copy.RequiredItems) {
            if (HasRequiredItem(r) || SettingContains(r.ItemId, "RP_") || SettingContains(r.ItemId, "ChronicleRune"))
                continue;
            AppendMissing(result, QuestsData->ExpandItemName(r.ItemId), r.Count - GetPlayerItemCount(r.ItemId));
        }
    }
    if (IsUpgradeBought(8)) result.push_back("map");
    SettingShuffle(result);
    return result;
}

void Setting::SetCustomCursor(bool b) {
    User().CustomCursor = b;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(b ? SDL_DISABLE : SDL_ENABLE);
    if (b) SetCustomCursorName(User().CustomCursorName);
    if (hooks_.SetCursorNodeVisible) {
        hooks_.SetCursorNodeVisible(b);
    } else if (std::shared_ptr<Core::CNode> node = CursorNode()) {
        node->SetVisible(b);
    }
}

void Setting::SetCustomCursorName(const std::string&) {
    const std::string frame = User().CustomCursorName;
    if (hooks_.SetCursorFrame) {
        hooks_.SetCursorFrame(frame);
        return;
    }
    std::shared_ptr<Core::CNode> node = CursorNode();
    if (!node) return;
    // The start applies the profile before the main script registers the atlases, and the
    // script applies the cursor again once they are in: until then the cursor keeps its image.
    const char* atlasPath = kGameResourcesAtlasPath;
    if (!Core::IsAtlasLoaded(atlasPath)) return;
    Atlas* atlas = get_atlas(atlasPath);
    if (!atlas) return;
    TexturePart* part = atlas->get_part(Parts::Named(frame));
    if (!part) return;
    if (!node->GetGeometry()) node->SetGeometry(new Core::Geometry());
    Core::Geometry* g = node->GetGeometry();
    Core::BuildQuadFromTexturePart(g, *part);
    g->Transform(node->GetWorldMatrix(), node->GetOpacity());
    g->set_htt(Core::HTT::None);  // the cursor never catches the mouse
    // Drawn in every frame from now on: its picture decodes while the start goes on.
    if (Core::TextureSlot* slot = g->texture()) Core::PrefetchTexture(slot->texture);
}

void Setting::SetFullScreen(bool b) {
    User().FullScreen = b;
    if (hooks_.SetFullscreen) hooks_.SetFullscreen(b);
    if (hooks_.ApplyAspectRatio) hooks_.ApplyAspectRatio(User().WideScreen);
}

void Setting::SetWideScreen(bool b) {
    User().WideScreen = b;
    if (hooks_.ApplyAspectRatio) hooks_.ApplyAspectRatio(b);
}

void Setting::SetMusicVolume(float value) {
    User().MusicVolume = value;
    if (hooks_.SetMusicVolume) hooks_.SetMusicVolume(static_cast<int>(value));
}

void Setting::SetSoundVolume(float value) {
    User().SoundVolume = value;
    if (hooks_.SetSoundVolume) hooks_.SetSoundVolume(static_cast<int>(value));
}

void Setting::SetAmbientVolume(float value) {
    User().AmbientVolume = value;
    if (hooks_.SetAmbientVolume) hooks_.SetAmbientVolume(static_cast<int>(value));
}

void Setting::SetVoiceVolume(float value) {
    User().VoiceVolume = value;
    if (hooks_.SetVoiceVolume) hooks_.SetVoiceVolume(static_cast<int>(value));
}

bool Setting::IsNoUser() { return User().Name.empty(); }

void Setting::SetTutorialShowed(const std::string& id) {
    if (id != "Tutorial_29") User().ShownIds.insert(id);
}

bool Setting::IsTutorialShowed(const std::string& id) { return User().ShownIds.count(id) != 0; }

bool Setting::IsWideDisplay() const { return Core::IsWideScreen(); }

int Setting::GetDisplayHeight() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        Core::LogPrint("Could not get display mode for video display #%d: %s", 0, SDL_GetError());
        return 800;
    }
    return mode.h;
}

int Setting::GetDisplayWidth() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        Core::LogPrint("Could not get display mode for video display #%d: %s", 0, SDL_GetError());
        return 1280;
    }
    return mode.w;
}

void Setting::ExitGame() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void Setting::ExitGameReal() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = -666;
    SDL_PushEvent(&e);
}

void Setting::ClearCollectedItems() {
    if (!LevelInProgress) return;
    UserSetting& u = User();
    u.Lists[IdList::LevelItems].clear();
    u.ResourcesAtLevelStart.resize(3, 0);
    u.Resources.resize(std::max<size_t>(u.Resources.size(), 3), 0);
    for (size_t i = 0; i < 3; ++i) {
        u.Resources[i] = u.ResourcesAtLevelStart[i];
        u.ResourcesAtLevelStart[i] = 0;
    }
    LevelInProgress = false;
}

std::string Setting::GetLevelName() { return "data/levels/level_" + std::to_string(GetLevelNumber()) + ".tmx"; }

int32_t Setting::GetResourceCount(int32_t res) { return User().Resource(res); }

void Setting::AddResource(int32_t res, int32_t amount) { User().AddToResource(res, amount); }

bool Setting::IsJournalShowed(int32_t id) {
    const auto& list = User().Lists[IdList::JournalShown];
    return std::find(list.begin(), list.end(), static_cast<int16_t>(id)) != list.end();
}

bool Setting::IsTutorialShowing(const std::string& id) const {
    return std::find(CurrentTutorials.begin(), CurrentTutorials.end(), id) != CurrentTutorials.end();
}

void Setting::RemoveTutorialFromCurrent(const std::string& id) {
    auto it = std::find(CurrentTutorials.rbegin(), CurrentTutorials.rend(), id);
    if (it != CurrentTutorials.rend()) CurrentTutorials.erase(std::next(it).base());
}

void Setting::ApplyTestLevelArgument() {
    if (TestLevelName.empty()) return;
    const TestLevel level = ParseTestLevel(TestLevelName);
    if (level.valid) {
        User().CurrentLevel = level.level;
        TestLevelName = level.mapPath;
    } else {
        TestLevelName.clear();
    }
}
