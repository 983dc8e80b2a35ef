/*
 * Reads and writes the binary game tables as plain consecutive fields with no tags or names
 * between them, so the read order in `ReadTables` and the write order in `Write` form one format
 * and must change together. `Load` fills temporary objects from the stream, tables first and the
 * profile block after them, and moves them into place only when both parts are whole. The lookups
 * then search the loaded tables; most of those returning a record hand out a pointer into the
 * table itself, which a later `Load` or `Clear` makes stale. `g_GameDatabase` gives the one shared
 * instance, whose tables are empty until something fills them.
 */
#include "app/GameDatabase.h"

#include <cstring>

#include "app/DataStream.h"
#include "app/SettingsFile.h"
#include "core/Log.h"

namespace {

using Core::CDataInputStream;
using Core::ElementMemory;
using Core::IDataOutputStream;
using Core::NodeMemory;

// Smallest encoded size of each record, for the count checks.
constexpr size_t kMinDialog = 5, kMinLine = 3, kMinPath = 5, kMinPoint = 9, kMinItem = 6, kMinPowerUp = 18,
                 kMinClick = 21, kMinGroup = 2, kMinQuest = 19, kMinRequired = 5, kMinResource = 6, kMinTribute = 8,
                 kMinUpgrade = 31, kMinTriple = 9;

// Takes the float's 32 bits as an integer and copies them over unchanged, so a value survives a
// read and a write bit for bit; 0x3F800000 becomes 1.0f. `memcpy` is used because reading the
// integer through a float pointer would be undefined behaviour.
float GameDatabaseReadFloat(CDataInputStream& in) {
    const uint32_t bits = in.ReadUInt32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The inverse of `GameDatabaseReadFloat`: no rounding and no text form, only the bits.
void WriteFloat(IDataOutputStream& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    out.WriteUInt32(bits);
}

// Counts are 32 bits in the file whatever the width of `size_t`, to match the `uint32_t` that
// `ReadCount` fills.
void WriteCount(IDataOutputStream& out, size_t n) { out.WriteUInt32(static_cast<uint32_t>(n)); }

// Nine bytes: one for the flag, where any nonzero value means true, and four for each number.
// `ReadTables` ignores the result and relies on its last `Failed` check instead.
bool ReadTriple(CDataInputStream& in, UpgradeTriple& t) {
    t.Flag = in.ReadUInt8() != 0;
    t.Value1 = in.ReadInt32();
    t.Value2 = in.ReadInt32();
    return !in.Failed();
}

// Writes the flag as exactly 0 or 1, in the field order that `ReadTriple` expects.
void WriteTriple(IDataOutputStream& out, const UpgradeTriple& t) {
    out.WriteUInt8(t.Flag ? 1 : 0);
    out.WriteInt32(t.Value1);
    out.WriteInt32(t.Value2);
}

// Reads the eight table sections into `db`. False as soon as a count is impossible or the
// data ends.
bool ReadTables(CDataInputStream& in, GameDatabase& db) {
    // Reused by every section: each `ReadCount` overwrites it before the loop or resize that
    // depends on it.
    uint32_t n;
    // 1 dialogs
    if (!in.ReadCount(n, kMinDialog, NodeMemory<decltype(db.Dialogs)>())) return false;
    for (uint32_t i = 0; i < n; ++i) {
        DialogEntry e;
        uint32_t lines;
        // The minimum of 3 bytes is one for each of a line's three strings. The count is checked
        // before the resize, so a damaged number cannot ask for a huge allocation.
        if (!in.ReadCount(lines, kMinLine, ElementMemory<decltype(e.Lines)>())) return false;
        e.Lines.resize(lines);
        for (auto& l : e.Lines) {
            in.ReadWString(l.Commands);
            in.ReadWString(l.Speaker);
            in.ReadWString(l.Text);
        }
        // The id follows the lines in the file, so the entry has to be read whole before its map
        // key is known.
        in.ReadWString(e.Id);
        // Checked for each record, since a broken read would otherwise store an entry under an
        // incomplete id.
        if (in.Failed()) return false;
        // The key is copied out first because the entry that holds it is moved from in the next
        // statement. When two records share an id, the later one replaces the earlier.
        std::wstring id = e.Id;
        db.Dialogs[id] = std::move(e);
    }
    // 2 fly paths
    if (!in.ReadCount(n, kMinPath, NodeMemory<decltype(db.FlyPaths)>())) return false;
    for (uint32_t i = 0; i < n; ++i) {
        FlyPath p;
        uint32_t points;
        if (!in.ReadCount(points, kMinPoint, ElementMemory<decltype(p.Points)>())) return false;
        p.Points.resize(points);
        for (auto& pt : p.Points) {
            // Each point starts with a byte that is read only to step over it; its value is not
            // kept, and `Write` puts a 0 there. With two floats it makes up the 9 bytes of
            // `kMinPoint`.
            in.ReadUInt8();
            pt.X = GameDatabaseReadFloat(in);
            pt.Y = GameDatabaseReadFloat(in);
        }
        in.ReadString(p.Name);
        if (in.Failed()) return false;
        std::string name = p.Name;
        // As with the dialogs, a repeated name keeps only the last path.
        db.FlyPaths[name] = std::move(p);
    }
    // 3 items and power-ups
    if (!in.ReadCount(n, kMinItem, ElementMemory<decltype(db.Items)>())) return false;
    // Vector tables keep the order of the file, which matters to the lookups below: they return
    // the first match, and tributes are found by position.
    db.Items.resize(n);
    for (auto& it : db.Items) {
        in.ReadString(it.Name);
        in.ReadString(it.Second);
        it.Number = in.ReadInt32();
    }
    if (!in.ReadCount(n, kMinPowerUp, ElementMemory<decltype(db.PowerUps)>())) return false;
    db.PowerUps.resize(n);
    for (auto& p : db.PowerUps) {
        // The fixed fields take 14 bytes and the four strings at least one each, which gives the
        // 18 of `kMinPowerUp`.
        p.Flag1 = in.ReadUInt8() != 0;
        p.Value1 = in.ReadInt32();
        p.Value2 = in.ReadInt32();
        in.ReadString(p.Name);
        in.ReadString(p.TextKey);
        p.Type = in.ReadInt32();
        p.Flag2 = in.ReadUInt8() != 0;
        in.ReadString(p.Third);
        in.ReadString(p.IconName);
    }
    // 4 click records
    if (!in.ReadCount(n, kMinClick, NodeMemory<decltype(db.ClickRecords)>())) return false;
    for (uint32_t i = 0; i < n; ++i) {
        ClickRecord c;
        in.ReadString(c.Names);
        c.FootprintHeight = in.ReadInt32();
        c.FootprintWidth = in.ReadInt32();
        c.Speed = GameDatabaseReadFloat(in);
        in.ReadString(c.Key);
        c.Reverse = in.ReadUInt8() != 0;
        c.Flag = in.ReadUInt8() != 0;
        in.ReadString(c.Text);
        c.SplitFrame = in.ReadInt32();
        // Stops before a half-read record can enter the map, as for dialogs and fly paths.
        if (in.Failed()) return false;
        std::string key = c.Key;
        db.ClickRecords[key] = std::move(c);
    }
    // 5 item groups and quests
    if (!in.ReadCount(n, kMinGroup, ElementMemory<decltype(db.ItemGroups)>())) return false;
    db.ItemGroups.resize(n);
    for (auto& g : db.ItemGroups) {
        in.ReadString(g.Key);
        in.ReadString(g.Members);
    }
    if (!in.ReadCount(n, kMinQuest, ElementMemory<decltype(db.QuestRecords)>())) return false;
    db.QuestRecords.resize(n);
    for (auto& q : db.QuestRecords) {
        in.ReadString(q.DescriptionTextId);
        q.GroupId = in.ReadInt32();
        q.QuestId = in.ReadInt32();
        in.ReadString(q.QuestGiverId);
        in.ReadString(q.TitleTextId);
        uint32_t r;
        // A nested count has its own variable and gets the same check as the outer one; an empty
        // list is valid and leaves the vector empty.
        if (!in.ReadCount(r, kMinRequired, ElementMemory<decltype(q.RequiredItems)>())) return false;
        q.RequiredItems.resize(r);
        for (auto& ri : q.RequiredItems) {
            in.ReadString(ri.ItemId);
            ri.Count = in.ReadInt32();
        }
        q.Reward = in.ReadInt32();
    }
    // 6 resource kinds
    if (!in.ReadCount(n, kMinResource, ElementMemory<decltype(db.ResourceInfos)>())) return false;
    db.ResourceInfos.resize(n);
    for (auto& r : db.ResourceInfos) {
        in.ReadString(r.Name);
        r.Type = in.ReadInt32();
        in.ReadString(r.Second);
    }
    // 7 tributes
    if (!in.ReadCount(n, kMinTribute, ElementMemory<decltype(db.Tributes)>())) return false;
    db.Tributes.resize(n);
    for (auto& t : db.Tributes) {
        t.Number = in.ReadInt32();
        uint32_t r;
        if (!in.ReadCount(r, kMinRequired, ElementMemory<decltype(t.RequiredItems)>())) return false;
        t.RequiredItems.resize(r);
        for (auto& ri : t.RequiredItems) {
            // Here the count comes before the item id, the reverse of a quest's required items.
            // Swapping the two reads would misplace everything after them.
            ri.Count = in.ReadInt32();
            in.ReadString(ri.ItemId);
        }
    }
    // 8 upgrades
    if (!in.ReadCount(n, kMinUpgrade, ElementMemory<decltype(db.Upgrades)>())) return false;
    db.Upgrades.resize(n);
    for (auto& u : db.Upgrades) {
        // An upgrade with empty strings and lists takes 4 + 4 + 1 + 1 + 4 bytes up to the index, 9
        // for the triple and 4 + 4 for the two counts: the 31 of `kMinUpgrade`.
        u.Number = in.ReadInt32();
        u.BonusLevel = in.ReadInt32();
        in.ReadString(u.BonusId);
        in.ReadString(u.Name);
        u.Index = in.ReadInt32();
        ReadTriple(in, u.PlaceExtent);
        uint32_t v;
        // The minimum of 4 is the size of one cost, a plain 32-bit number.
        if (!in.ReadCount(v, 4, ElementMemory<decltype(u.Costs)>())) return false;
        u.Costs.resize(v);
        for (auto& c : u.Costs) c = in.ReadInt32();
        uint32_t x;
        if (!in.ReadCount(x, kMinTriple, ElementMemory<decltype(u.Triples)>())) return false;
        u.Triples.resize(x);
        for (auto& t : u.Triples) ReadTriple(in, t);
    }
    // Catches a read that failed in the sections whose loops do not test the stream themselves.
    return !in.Failed();
}

}  // namespace

// Assigning a fresh object empties every table at once, including tables added to the class later.
void GameDatabase::Clear() { *this = GameDatabase(); }

// The tables must be read first, because the number of tributes just read is passed to
// `ReadProfileBlock` as a limit. If the tables fail, the profile block is not read at all, and any
// result other than `Complete` counts as damage.
bool GameDatabase::Load(Core::CDataInputStream& in, Setting::ProfileMap& profiles, std::wstring& currentName) {
    GameDatabase read;
    Setting::ProfileMap readProfiles;
    std::wstring readName;
    if (!ReadTables(in, read) || ReadProfileBlock(in, readProfiles, readName, ProfileLimits{read.Tributes.size()}) !=
                                     ProfileReadResult::Complete) {
        Core::LogFault("gamedata.bin is damaged\n");
        // Tables from an earlier successful load are dropped as well, while the caller's
        // `profiles` and `currentName` keep their old values.
        Clear();
        return false;
    }
    *this = std::move(read);
    // The outputs are replaced only here, after both parts have succeeded, so a caller does not
    // see a mix of old and new profiles.
    profiles = std::move(readProfiles);
    currentName = std::move(readName);
    return true;
}

// Mirrors `ReadTables` field by field. Dialogs, fly paths and click records come out in hash map
// order, which is unspecified, so equal databases may give files whose records are ordered
// differently.
void GameDatabase::Write(Core::IDataOutputStream& out, const Setting::ProfileMap& profiles,
                         const std::wstring& currentName) const {
    WriteCount(out, Dialogs.size());
    for (const auto& [id, e] : Dialogs) {
        WriteCount(out, e.Lines.size());
        for (const auto& l : e.Lines) {
            out.WriteWString(l.Commands);
            out.WriteWString(l.Speaker);
            out.WriteWString(l.Text);
        }
        // The record's own id is written, not the map key, so the two must agree for the entry to
        // be found under the same key after a reload. The same holds for fly paths and click
        // records.
        out.WriteWString(e.Id);
    }
    WriteCount(out, FlyPaths.size());
    for (const auto& [name, p] : FlyPaths) {
        WriteCount(out, p.Points.size());
        for (const auto& pt : p.Points) {
            // Fills the byte that the reader skips before each point.
            out.WriteUInt8(0);
            WriteFloat(out, pt.X);
            WriteFloat(out, pt.Y);
        }
        out.WriteString(p.Name);
    }
    WriteCount(out, Items.size());
    for (const auto& it : Items) {
        out.WriteString(it.Name);
        out.WriteString(it.Second);
        out.WriteInt32(it.Number);
    }
    WriteCount(out, PowerUps.size());
    for (const auto& p : PowerUps) {
        out.WriteUInt8(p.Flag1 ? 1 : 0);
        out.WriteInt32(p.Value1);
        out.WriteInt32(p.Value2);
        out.WriteString(p.Name);
        out.WriteString(p.TextKey);
        out.WriteInt32(p.Type);
        out.WriteUInt8(p.Flag2 ? 1 : 0);
        out.WriteString(p.Third);
        out.WriteString(p.IconName);
    }
    WriteCount(out, ClickRecords.size());
    for (const auto& [key, c] : ClickRecords) {
        out.WriteString(c.Names);
        out.WriteInt32(c.FootprintHeight);
        out.WriteInt32(c.FootprintWidth);
        WriteFloat(out, c.Speed);
        out.WriteString(c.Key);
        out.WriteUInt8(c.Reverse ? 1 : 0);
        out.WriteUInt8(c.Flag ? 1 : 0);
        out.WriteString(c.Text);
        out.WriteInt32(c.SplitFrame);
    }
    WriteCount(out, ItemGroups.size());
    for (const auto& g : ItemGroups) {
        out.WriteString(g.Key);
        out.WriteString(g.Members);
    }
    WriteCount(out, QuestRecords.size());
    for (const auto& q : QuestRecords) {
        out.WriteString(q.DescriptionTextId);
        out.WriteInt32(q.GroupId);
        out.WriteInt32(q.QuestId);
        out.WriteString(q.QuestGiverId);
        out.WriteString(q.TitleTextId);
        WriteCount(out, q.RequiredItems.size());
        for (const auto& r : q.RequiredItems) {
            out.WriteString(r.ItemId);
            out.WriteInt32(r.Count);
        }
        out.WriteInt32(q.Reward);
    }
    WriteCount(out, ResourceInfos.size());
    for (const auto& r : ResourceInfos) {
        out.WriteString(r.Name);
        out.WriteInt32(r.Type);
        out.WriteString(r.Second);
    }
    WriteCount(out, Tributes.size());
    for (const auto& t : Tributes) {
        out.WriteInt32(t.Number);
        WriteCount(out, t.RequiredItems.size());
        for (const auto& r : t.RequiredItems) {
            // Count first, then id, as the tribute reader expects.
            out.WriteInt32(r.Count);
            out.WriteString(r.ItemId);
        }
    }
    WriteCount(out, Upgrades.size());
    for (const auto& u : Upgrades) {
        out.WriteInt32(u.Number);
        out.WriteInt32(u.BonusLevel);
        out.WriteString(u.BonusId);
        out.WriteString(u.Name);
        out.WriteInt32(u.Index);
        WriteTriple(out, u.PlaceExtent);
        WriteCount(out, u.Costs.size());
        for (int32_t c : u.Costs) out.WriteInt32(c);
        WriteCount(out, u.Triples.size());
        for (const auto& t : u.Triples) WriteTriple(out, t);
    }
    // Must stay last: `Load` reads it after the tables.
    WriteProfileBlock(out, profiles, currentName);
}

// A linear search with an exact, case-sensitive comparison; the first of several equal names wins.
int32_t GameDatabase::GetItemNumber(const std::string& name) const {
    for (const auto& it : Items)
        if (it.Name == name) return it.Number;
    return -1;
}

// Returns a copy, so the name outlives a reload. The item counting and taking code uses this to
// turn held numbers into names.
std::string GameDatabase::GetItemName(int32_t number) const {
    for (const auto& it : Items)
        if (it.Number == number) return it.Name;
    return {};
}

// The pointer refers to an element of the vector, so it must not be kept across a change to the
// table; `nullptr` means no such type.
const PowerUpInfo* GameDatabase::FindPowerUpByType(int32_t type) const {
    for (const auto& p : PowerUps)
        if (p.Type == type) return &p;
    return nullptr;
}

const PowerUpInfo* GameDatabase::FindPowerUpByName(const std::string& name) const {
    for (const auto& p : PowerUps)
        if (p.Name == name) return &p;
    return nullptr;
}

// The first record of the type wins, in file order.
const ResourceInfo* GameDatabase::FindResourceByType(int32_t type) const {
    for (const auto& r : ResourceInfos)
        if (r.Type == type) return &r;
    return nullptr;
}

const ResourceInfo* GameDatabase::FindResourceByName(const std::string& name) const {
    for (const auto& r : ResourceInfos)
        if (r.Name == name) return &r;
    return nullptr;
}

// Uses `find`, so a missing id does not add an entry, unlike the `[]` in `GetFlyPath`.
const DialogEntry* GameDatabase::FindDialog(const std::wstring& id) const {
    auto it = Dialogs.find(id);
    return it == Dialogs.end() ? nullptr : &it->second;
}

// With five tributes, 0 to 4 are valid and 5 gives `nullptr`. The sign is tested before the cast
// to the unsigned size.
const TributeRecord* GameDatabase::FindTribute(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= Tributes.size()) return nullptr;
    return &Tributes[static_cast<size_t>(index)];
}

// Built on the first call, so code running during static initialisation can use it whatever the
// order of the source files.
GameDatabase& g_GameDatabase() {
    static GameDatabase db;
    return db;
}
