/*
 * Turns an obstacle's kind and the map's action into a Requirement, and judges whether play can
 * meet it. RequirementOf looks in a cache first and on a miss calls AskTheScript, which enters the
 * game folder, runs the script's hook on a data record and copies back only the fields that the
 * answer uses. UnpayableBecause then reads that result without asking the script again. A script
 * that cannot be built or lacks the hook is carried as text in the fault field, so callers get a
 * reason and not an exception. A test environment registered during static initialization holds
 * the render device open around the tests.
 */
#include "ObstacleRules.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "app/UserSetting.h"
#include "frontend/GameHooks.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "minigames/MinigameLevelFile.h"
#include "minigames/MinigameType.h"
#include "platform/GpuFixture.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "script/ScriptInterface.h"
#include "ui/ControlFactory.h"

namespace obstacle_rules {

// The maps' tile sheets become textures as a map is read: the content tests read them with a
// device open, as the game does.
class DeviceForMaps : public ::testing::Environment {
    void SetUp() override { opened_ = OpenTestDevice(64, 64); }
    void TearDown() override {
        if (opened_) Core::ShutdownRenderDevice();
    }
    // Stays false when no device opened, so that TearDown does not shut down one that was never
    // there.
    bool opened_ = false;
};

// Registered before main runs the tests; GoogleTest takes ownership of the environment and deletes
// it, so nothing here may.
[[maybe_unused]] const ::testing::Environment* const kDeviceForMaps =
    ::testing::AddGlobalTestEnvironment(new DeviceForMaps);

// The level files of the kinds that have puzzles (the cores read them with these prefixes);
// written as the content names them, with single slashes.
std::string LevelPrefixOf(int kind) {
    const std::pair<int, const char*> prefixes[] = {
        {MGT_Castle, kCastleLevelPrefix},           {MGT_Glyphs, kGlyphsLevelPrefix},
        {MGT_MoveWater, kMoveWaterLevelPrefix},     {MGT_LightCave, kLightCaveLevelPrefix},
        {MGT_RaftBuilder, kRaftBuilderLevelPrefix}, {MGT_BridgeBuilder, kBridgeBuilderLevelPrefix},
        {MGT_Lockpicking, kLockpickingLevelPrefix},
    };
    for (const auto& [type, prefix] : prefixes) {
        if (type != kind) continue;
        std::string single = prefix;
        // Searches from the start after each erase, so longer runs shrink too: "a///b" becomes
        // "a//b", then "a/b".
        for (size_t at = single.find("//"); at != std::string::npos; at = single.find("//")) single.erase(at, 1);
        return single;
    }
    return "";
}

Requirement AskTheScript(const std::string& type, const std::string& action) {
    Requirement need;
    // The script is read as the game reads it: from the game folder, by its relative path.
    const InGameFolder inGame;
    // An engine that is already running is borrowed and left alone; only one started here is shut
    // down below, together with the registrars.
    const bool ownEngine = Core::GetScriptEngine() == nullptr;
    if (ownEngine) {
        InstallGameHooks();
        Core::RegisterScriptInterface();
    }
    const std::string module = "content_obstaclepopup";
    if (Core::BuildScriptModule(module, "data/scripts/obstaclepopup.script") != Core::ScriptBuildResult::Built)
        need.fault = "data/scripts/obstaclepopup.script does not build";
    asIScriptFunction* hook = Core::FindScriptFunction(module, "generateUnlockData");
    // The build fault is kept when both steps fail, since the missing hook is then only its
    // consequence.
    if (need.fault.empty() && !hook) need.fault = "data/scripts/obstaclepopup.script has no generateUnlockData";
    ObstacleUnlockingData data;
    data.type = type;
    // This field goes in as the map's action and comes out as the script's answer; if the hook
    // never runs, it still holds the action.
    data.required = action;
    if (hook) Core::CallScriptFunction(hook, {Core::ScriptArg::Object(&data)});
    if (ownEngine) {
        Core::ShutdownScriptEngine();
        Core::SetGameScriptRegistrar(nullptr);
        Core::SetGameControlFactoryRegistrar(nullptr);
    }
    need.required = data.required;
    const bool item = data.required == "Item" || data.required == "Item+Resource";
    const bool resource = data.required == "Resource" || data.required == "Item+Resource";
    if (item) need.item = data.item;
    if (resource) {
        need.resourceType = data.resourceType;
        need.resourceCount = data.resourceCount;
        // An unlisted type leaves the name empty but keeps its number, which UnpayableBecause then
        // reports.
        need.resource = data.resourceType == KX::RT_Gold   ? "gold"
                        : data.resourceType == KX::RT_Wood ? "wood"
                        : data.resourceType == KX::RT_Rock ? "rock"
                                                           : "";
    }
    if (data.required == "Minigame") {
        need.minigame = data.minigame;
        need.puzzle = LevelPrefixOf(ParseMinigameType(data.minigame));
    }
    return need;
}

}  // namespace obstacle_rules

Requirement RequirementOf(const std::string& type, const std::string& action) {
    // Lives for the whole process and keeps faults as well, so a failed build is not retried for
    // the same pair.
    static std::map<std::pair<std::string, std::string>, Requirement> asked;
    const auto key = std::make_pair(type, action);
    auto found = asked.find(key);
    if (found == asked.end()) found = asked.emplace(key, obstacle_rules::AskTheScript(type, action)).first;
    return found->second;
}

std::string UnpayableBecause(const Requirement& need, bool itemKnown) {
    // Must come first: after a fault the other fields do not hold a script's answer. For
    // "Item+Resource" the item is judged before the price, so a known item with 0 gold ends at "it
    // asks 0 gold".
    if (!need.fault.empty()) return need.fault;
    if (need.required == "Minigame" && need.puzzle.empty())
        return "it opens with the puzzle \"" + need.minigame + "\", a kind that has no levels and cannot be played";
    const bool item = need.required == "Item" || need.required == "Item+Resource";
    const bool resource = need.required == "Resource" || need.required == "Item+Resource";
    if (!item && !resource && need.required != "Minigame")
        return "the obstacle popup's script asks \"" + need.required + "\" of it, which the board does not know";
    if (item && need.item.empty()) return "it asks for an item without naming one";
    if (item && !itemKnown) return "it needs the item " + need.item + ", which the game database does not hold";
    if (resource && need.resource.empty())
        return "it asks for resource type " + std::to_string(need.resourceType) + ", which no player gathers";
    if (resource && need.resourceCount <= 0)
        return "it asks " + std::to_string(need.resourceCount) + " " + need.resource + ", which is no price";
    return "";
}

InGameFolder::InGameFolder() {
    // The error_code overloads report failure without throwing, which matters most in the
    // destructor; the working directory belongs to the whole process.
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    std::filesystem::current_path(STONEROW_GAME_DIR, error);
}

InGameFolder::~InGameFolder() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
}
