#pragma once
// The read-only game database "gamedata.bin": dialog lines, fly paths, items, power-ups,
// records of the village's clickable characters, item groups, quests, resource kinds,
// tributes and upgrades; its last section is a profile block in the settings file's format.
// The content builder (tools/gamedata) writes the file with the same record writers, so the
// reader and the writer cannot drift apart.

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Setting.h"

namespace Core {
class CDataInputStream;
class IDataOutputStream;
}  // namespace Core

struct DialogLine {
    std::wstring Commands;
    std::wstring Speaker;
    std::wstring Text;
    bool operator==(const DialogLine&) const = default;
};

struct DialogEntry {
    std::vector<DialogLine> Lines;
    std::wstring Id;
    bool operator==(const DialogEntry&) const = default;
};

struct FlyPoint {
    float X = 0;
    float Y = 0;
    bool operator==(const FlyPoint&) const = default;
};

struct FlyPath {
    std::vector<FlyPoint> Points;
    std::string Name;
    bool operator==(const FlyPath&) const = default;
};

struct ItemInfo {
    std::string Name;
    std::string Second;
    int32_t Number = 0;
    bool operator==(const ItemInfo&) const = default;
};

struct PowerUpInfo {
    bool Flag1 = false;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    std::string Name;
    std::string TextKey;  // begins with "PowerUp"
    int32_t Type = 0;     // 1..7 panel power-ups; 0 no panel power-up
    bool Flag2 = false;
    std::string Third;
    std::string IconName;  // icon and cursor base name
    bool operator==(const PowerUpInfo&) const = default;
};

// A record of a village object (a walking character's animation set), keyed by the
// character's name, "_" and the set number ("d_1").
struct ClickRecord {
    std::string Names;            // ";"-separated animation variants ("a;b;c;d;e")
    int32_t FootprintHeight = 0;  // cells along y
    int32_t FootprintWidth = 0;   // cells along x
    float Speed = 0.0f;           // walking speed factor, stored as the float's 32 bits
    std::string Key;
    bool Reverse = false;  // the frames run backwards
    bool Flag = false;
    std::string Text;
    int32_t SplitFrame = 0;  // 1 or more: each part splits into "_start" and "_end" here
    bool operator==(const ClickRecord& o) const {
        // Bitwise on the speed, as stored.
        return Names == o.Names && FootprintHeight == o.FootprintHeight && FootprintWidth == o.FootprintWidth &&
               std::memcmp(&Speed, &o.Speed, sizeof Speed) == 0 && Key == o.Key && Reverse == o.Reverse &&
               Flag == o.Flag && Text == o.Text && SplitFrame == o.SplitFrame;
    }
};

struct ItemGroup {
    std::string Key;
    std::string Members;  // item names separated by ";"
    bool operator==(const ItemGroup&) const = default;
};

struct QuestRequiredItem {
    std::string ItemId;
    int32_t Count = 0;
    bool operator==(const QuestRequiredItem&) const = default;
};

struct QuestRecord {
    std::string DescriptionTextId;
    int32_t GroupId = 0;
    int32_t QuestId = 0;
    std::string QuestGiverId;
    std::string TitleTextId;
    std::vector<QuestRequiredItem> RequiredItems;
    int32_t Reward = 0;
    bool operator==(const QuestRecord&) const = default;
};

struct ResourceInfo {
    std::string Name;
    int32_t Type = 0;  // KX::ResourceType
    std::string Second;
    bool operator==(const ResourceInfo&) const = default;
};

struct TributeRequiredItem {
    int32_t Count = 0;
    std::string ItemId;
    bool operator==(const TributeRequiredItem&) const = default;
};

struct TributeRecord {
    int32_t Number = 0;
    std::vector<TributeRequiredItem> RequiredItems;
    bool operator==(const TributeRecord&) const = default;
};

struct UpgradeTriple {
    bool Flag = false;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    bool operator==(const UpgradeTriple&) const = default;
};

struct UpgradeRecord {
    int32_t Number = 0;          // kept in the bought-upgrade list; 20..24 also choose chip looks
    int32_t BonusLevel = 0;      // the bonus level (the chip look for numbers 20..24)
    std::string BonusId;         // "BonusUpgrade" + the bonus key
    std::string Name;            // the upgrade name in scene node, button and icon names
    int32_t Index = 0;           // KX::UpgradeName: entry of the profile's upgrade table
    UpgradeTriple PlaceExtent;   // {flag, left x, right x} of the upgrade's place in the village
    std::vector<int32_t> Costs;  // one per KX::ResourceType
    std::vector<UpgradeTriple> Triples;
    bool operator==(const UpgradeRecord&) const = default;
};

class GameDatabase {
public:
    std::unordered_map<std::wstring, DialogEntry> Dialogs;
    std::unordered_map<std::string, FlyPath> FlyPaths;
    std::vector<ItemInfo> Items;
    std::vector<PowerUpInfo> PowerUps;
    std::unordered_map<std::string, ClickRecord> ClickRecords;
    std::vector<ItemGroup> ItemGroups;
    std::vector<QuestRecord> QuestRecords;
    std::vector<ResourceInfo> ResourceInfos;
    std::vector<TributeRecord> Tributes;
    std::vector<UpgradeRecord> Upgrades;

    // Reads the nine sections. Every count is checked against the bytes that remain; when one
    // is impossible the file is damaged: the message "gamedata.bin is damaged" is printed, the
    // tables are left empty, the profiles are not touched and false is returned.
    bool Load(Core::CDataInputStream& in, Setting::ProfileMap& profiles, std::wstring& currentName);
    // Writes the nine sections (the content builder uses this).
    void Write(Core::IDataOutputStream& out, const Setting::ProfileMap& profiles,
               const std::wstring& currentName) const;
    void Clear();

    // Lookups.
    int32_t GetItemNumber(const std::string& name) const;  // -1 when absent
    std::string GetItemName(int32_t number) const;         // empty when absent
    const PowerUpInfo* FindPowerUpByType(int32_t type) const;
    const PowerUpInfo* FindPowerUpByName(const std::string& name) const;
    const ResourceInfo* FindResourceByType(int32_t type) const;
    const ResourceInfo* FindResourceByName(const std::string& name) const;
    FlyPath& GetFlyPath(const std::string& name) { return FlyPaths[name]; }
    const DialogEntry* FindDialog(const std::wstring& id) const;
    // The tribute at `index`; nullptr when the index lies outside the table.
    const TributeRecord* FindTribute(int32_t index) const;
};

GameDatabase& g_GameDatabase();
