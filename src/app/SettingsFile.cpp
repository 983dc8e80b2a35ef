/*
 * Turns player profiles into a flat byte stream and back. The records hold no field names or tags,
 * so the order of calls in WriteUserSetting is the format, and ReadUserSetting must take the
 * fields in exactly that order. WriteProfileBlock puts a count before the records and the current
 * name after them. ReadProfileBlock first reads the block strictly by its count and, if that does
 * not fit the data, reads again for as many whole records as it can get. In both passes
 * BoundProfileValues corrects out-of-range values and collects log lines, which are printed only
 * for the pass whose result is kept.
 */
#include "app/SettingsFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "app/DataStream.h"
#include "app/ProfileListOrder.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/WideString.h"

namespace {

using Core::ElementMemory;
using Core::NodeMemory;

// Raw 4-byte fields (floats and a few 32-bit values) travel in memory order, bit for bit.
void WriteRawFloat(Core::IDataOutputStream& out, float v) {
    // The bits are copied, not converted: an integer cast would turn 0.5 into 0, while this brings
    // back the exact value, including one that is not a number.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    out.WriteUInt32(bits);
}

float ReadRawFloat(Core::CDataInputStream& in) {
    const uint32_t bits = in.ReadUInt32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

void WriteBool(Core::IDataOutputStream& out, bool b) { out.WriteUInt8(b ? 1 : 0); }
// Any byte other than 0 reads as true, so a damaged flag does not make the record fail.
bool SettingsFileReadBool(Core::CDataInputStream& in) { return in.ReadUInt8() != 0; }

void SettingsFileWriteCount(Core::IDataOutputStream& out, size_t n) { out.WriteUInt32(static_cast<uint32_t>(n)); }

void WriteIntList(Core::IDataOutputStream& out, const std::vector<int32_t>& v) {
    SettingsFileWriteCount(out, v.size());
    for (int32_t x : v) out.WriteInt32(x);
}

bool ReadIntList(Core::CDataInputStream& in, std::vector<int32_t>& v) {
    uint32_t n;
    // The second argument is the fewest stream bytes one element can take, the third its size in
    // memory. A count of 3 needs 12 bytes here, so it is refused when only 10 remain, before the
    // resize below can allocate for it.
    if (!in.ReadCount(n, 4, sizeof(int32_t))) return false;
    v.resize(n);
    for (auto& x : v) x = in.ReadInt32();
    return !in.Failed();
}

void WriteNamedState(Core::IDataOutputStream& out, const NamedState& s) {
    out.WriteString(s.Name);
    SettingsFileWriteCount(out, s.Items.size());
    // The map key is not written. The reader files each item under its Name again, so key and Name
    // must agree or the item comes back under another key. The same holds for the quads below and
    // for the states in UserSetting.
    for (const auto& [key, item] : s.Items) {
        out.WriteString(item.Name);
        out.WriteInt32(item.Value1);
        out.WriteInt32(item.Value2);
        SettingsFileWriteCount(out, item.Strings.size());
        for (const auto& str : item.Strings) out.WriteString(str);
        out.WriteInt32(item.Value3);
    }
    SettingsFileWriteCount(out, s.Quads.size());
    for (const auto& [key, quad] : s.Quads) {
        out.WriteString(quad.Name);
        for (int32_t v : quad.Values) out.WriteInt32(v);
    }
    out.WriteString(s.Closing);
}

bool ReadNamedState(Core::CDataInputStream& in, NamedState& s) {
    in.ReadString(s.Name);
    uint32_t a;
    // 17 is the smallest stored item: 1 byte for an empty name, 4 each for Value1 and Value2, 4
    // for the string count and 4 for Value3. A field added to the item must raise this figure too.
    if (!in.ReadCount(a, 17, NodeMemory<decltype(s.Items)>())) return false;
    for (uint32_t i = 0; i < a; ++i) {
        NamedStateItem item;
        in.ReadString(item.Name);
        item.Value1 = in.ReadInt32();
        item.Value2 = in.ReadInt32();
        uint32_t n;
        if (!in.ReadCount(n, 1, ElementMemory<decltype(item.Strings)>())) return false;
        item.Strings.resize(n);
        for (auto& str : item.Strings) in.ReadString(str);
        item.Value3 = in.ReadInt32();
        // Checked before the item is stored, so one cut in the middle never enters the map.
        if (in.Failed()) return false;
        // The name picks the entry before the item's contents are moved into it. A second item
        // with the same name replaces the first.
        s.Items[item.Name] = std::move(item);
    }
    uint32_t b;
    if (!in.ReadCount(b, 17, NodeMemory<decltype(s.Quads)>())) return false;
    for (uint32_t i = 0; i < b; ++i) {
        NamedStateQuad quad;
        in.ReadString(quad.Name);
        for (auto& v : quad.Values) v = in.ReadInt32();
        if (in.Failed()) return false;
        s.Quads[quad.Name] = std::move(quad);
    }
    in.ReadString(s.Closing);
    return !in.Failed();
}

}  // namespace

// A field added, removed or moved here needs the same change in ReadUserSetting, which has no
// branches for other layouts: records stored earlier would then be read out of step from that
// field on.
void WriteUserSetting(Core::IDataOutputStream& out, const UserSetting& u) {
    SettingsFileWriteCount(out, u.Lists.size());
    for (const auto& [key, list] : u.Lists) {
        out.WriteInt32(key);
        SettingsFileWriteCount(out, list.size());
        // Negative values survive the unsigned trip: -1 is stored as 65535 and the reader's cast
        // makes it -1 again.
        for (int16_t v : list) out.WriteUInt16(static_cast<uint16_t>(v));
    }
    WriteIntList(out, u.ResourcesAtLevelStart);
    WriteRawFloat(out, u.AmbientVolume);
    SettingsFileWriteCount(out, u.Quests.size());
    for (const auto& q : u.Quests) {
        out.WriteInt32(q.Unused);
        out.WriteInt32(q.QuestId);
        out.WriteInt32(q.State);
        out.WriteInt32(q.Total);
    }
    WriteIntList(out, u.Resources);
    SettingsFileWriteCount(out, u.ShownIds.size());
    for (const auto& s : u.ShownIds) out.WriteString(s);
    SettingsFileWriteCount(out, u.MinigamesSeen.size());
    for (const auto& s : u.MinigamesSeen) out.WriteString(s);
    SettingsFileWriteCount(out, u.SpareIntTexts.size());
    for (const auto& [key, text] : u.SpareIntTexts) {
        out.WriteInt32(key);
        out.WriteString(text);
    }
    WriteBool(out, u.AutoAdvanceDialogues);
    WriteBool(out, u.SpareFlag1);
    SettingsFileWriteCount(out, u.SpareIntValues.size());
    for (const auto& [key, value] : u.SpareIntValues) {
        out.WriteInt32(key);
        out.WriteInt32(value);
    }
    WriteBool(out, u.ConfirmExitMatch3);
    WriteBool(out, u.ConfirmQuitGame);
    out.WriteInt32(u.SparePair[0]);
    out.WriteInt32(u.SparePair[1]);
    out.WriteInt32(u.CurrentLevel);
    out.WriteInt32(u.CurrentQuestGroup);
    WriteBool(out, u.CustomCursor);
    out.WriteString(u.CustomCursorName);
    WriteBool(out, u.EnableTutorial);
    SettingsFileWriteCount(out, u.NamedStates.size());
    for (const auto& [key, state] : u.NamedStates) WriteNamedState(out, state);
    WriteBool(out, u.FullScreen);
    WriteBool(out, u.GameComplete);
    out.WriteInt32(u.IntroState);
    WriteRawFloat(out, u.JumpMeter);
    out.WriteInt32(u.LastQuestOnLevel);
    WriteBool(out, u.LevelWin);
    out.WriteInt32(u.LockPickingLevel);
    SettingsFileWriteCount(out, u.SpareResourceInfos.size());
    for (const auto& r : u.SpareResourceInfos) {
        out.WriteString(r.Name);
        out.WriteInt32(r.Value);
        out.WriteString(r.Second);
    }
    WriteRawFloat(out, u.MusicVolume);
    out.WriteWString(u.Name);
    WriteBool(out, u.NetbookMode);
    WriteBool(out, u.SpareFlag2);
    WriteBool(out, u.RelaxedMode);
    out.WriteInt32(u.ChronicleRunes);
    WriteBool(out, u.ShowModeSelector);
    WriteRawFloat(out, u.SoundVolume);
    out.WriteInt32(u.Story4Counter);
    out.WriteInt32(u.TributeAchivedlevel);
    out.WriteInt32(u.TributesCount);
    out.WriteInt32(u.TributesSending);
    WriteIntList(out, u.SpareInts);
    out.WriteInt32(u.Tutorial29Counter);
    out.WriteInt32(u.Tutorial29LastCheckedLevel);
    out.WriteInt32(u.Tutorial30Counter);
    out.WriteInt32(u.UpgradesBuy);
    WriteRawFloat(out, u.VoiceVolume);
    WriteBool(out, u.WideScreen);
}

// Expects a freshly constructed profile: maps and sets are added to, not cleared, so entries
// already there would mix with the stored ones. On false the profile is left partly filled.
bool ReadUserSetting(Core::CDataInputStream& in, UserSetting& u) {
    uint32_t n;
    // The per-element minimum is worked out from the record's layout, as in the later calls: here
    // 4 bytes for the key and 4 for the list's own count, even when that list is empty.
    if (!in.ReadCount(n, 8, NodeMemory<decltype(u.Lists)>())) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t key = in.ReadInt32();
        uint32_t m;
        if (!in.ReadCount(m, 2, sizeof(int16_t))) return false;
        auto& list = u.Lists[key];
        list.resize(m);
        for (auto& v : list) v = static_cast<int16_t>(in.ReadUInt16());
    }
    if (!ReadIntList(in, u.ResourcesAtLevelStart)) return false;
    u.AmbientVolume = ReadRawFloat(in);
    if (!in.ReadCount(n, 16, ElementMemory<decltype(u.Quests)>())) return false;
    u.Quests.resize(n);
    for (auto& q : u.Quests) {
        q.Unused = in.ReadInt32();
        q.QuestId = in.ReadInt32();
        q.State = in.ReadInt32();
        q.Total = in.ReadInt32();
    }
    if (!ReadIntList(in, u.Resources)) return false;
    for (auto* set : {&u.ShownIds, &u.MinigamesSeen}) {
        if (!in.ReadCount(n, 1, NodeMemory<std::unordered_set<std::string>>())) return false;
        // Stops at the first failed read, so a cut list does not go on inserting strings for the
        // rest of the count.
        for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
            std::string s;
            in.ReadString(s);
            set->insert(std::move(s));
        }
    }
    if (!in.ReadCount(n, 5, NodeMemory<decltype(u.SpareIntTexts)>())) return false;
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        // Key and text are read in separate statements because the key must leave the stream
        // first.
        const int32_t key = in.ReadInt32();
        in.ReadString(u.SpareIntTexts[key]);
    }
    u.AutoAdvanceDialogues = SettingsFileReadBool(in);
    u.SpareFlag1 = SettingsFileReadBool(in);
    if (!in.ReadCount(n, 8, NodeMemory<decltype(u.SpareIntValues)>())) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t key = in.ReadInt32();
        u.SpareIntValues[key] = in.ReadInt32();
    }
    u.ConfirmExitMatch3 = SettingsFileReadBool(in);
    u.ConfirmQuitGame = SettingsFileReadBool(in);
    u.SparePair[0] = in.ReadInt32();
    u.SparePair[1] = in.ReadInt32();
    u.CurrentLevel = in.ReadInt32();
    u.CurrentQuestGroup = in.ReadInt32();
    u.CustomCursor = SettingsFileReadBool(in);
    in.ReadString(u.CustomCursorName);
    u.EnableTutorial = SettingsFileReadBool(in);
    // 10 is an empty state: 1 byte for the name, 4 for each of the two counts and 1 for the
    // closing string.
    if (!in.ReadCount(n, 10, NodeMemory<decltype(u.NamedStates)>())) return false;
    for (uint32_t i = 0; i < n; ++i) {
        NamedState s;
        if (!ReadNamedState(in, s)) return false;
        u.NamedStates[s.Name] = std::move(s);
    }
    u.FullScreen = SettingsFileReadBool(in);
    u.GameComplete = SettingsFileReadBool(in);
    u.IntroState = in.ReadInt32();
    u.JumpMeter = ReadRawFloat(in);
    u.LastQuestOnLevel = in.ReadInt32();
    u.LevelWin = SettingsFileReadBool(in);
    u.LockPickingLevel = in.ReadInt32();
    // 6 is two empty strings of 1 byte each and a 4-byte value.
    if (!in.ReadCount(n, 6, ElementMemory<decltype(u.SpareResourceInfos)>())) return false;
    u.SpareResourceInfos.resize(n);
    for (auto& r : u.SpareResourceInfos) {
        in.ReadString(r.Name);
        r.Value = in.ReadInt32();
        in.ReadString(r.Second);
    }
    u.MusicVolume = ReadRawFloat(in);
    in.ReadWString(u.Name);
    u.NetbookMode = SettingsFileReadBool(in);
    u.SpareFlag2 = SettingsFileReadBool(in);
    u.RelaxedMode = SettingsFileReadBool(in);
    u.ChronicleRunes = in.ReadInt32();
    u.ShowModeSelector = SettingsFileReadBool(in);
    u.SoundVolume = ReadRawFloat(in);
    u.Story4Counter = in.ReadInt32();
    u.TributeAchivedlevel = in.ReadInt32();
    u.TributesCount = in.ReadInt32();
    u.TributesSending = in.ReadInt32();
    if (!ReadIntList(in, u.SpareInts)) return false;
    u.Tutorial29Counter = in.ReadInt32();
    u.Tutorial29LastCheckedLevel = in.ReadInt32();
    u.Tutorial30Counter = in.ReadInt32();
    u.UpgradesBuy = in.ReadInt32();
    u.VoiceVolume = ReadRawFloat(in);
    u.WideScreen = SettingsFileReadBool(in);
    // The plain fields above are read without checks of their own. This one test covers them,
    // because a failure anywhere earlier stays set on the stream.
    return !in.Failed();
}

namespace {

std::string ProfileLabel(const UserSetting& u) {
    return u.Name.empty() ? std::string("the unnamed profile") : "profile \"" + Core::WideToUtf8(u.Name) + "\"";
}

// A volume is a percentage: a value that is not a number or lies outside 0..100 is damage,
// replaced by the new player's value.
void BoundVolume(const UserSetting& u, float& volume, float fallback, const char* what,
                 std::vector<std::string>& lines) {
    // A bad value gets the fallback, not the nearest limit: a music volume of 250 becomes 40, not
    // 100. Exactly 0 and exactly 100 are kept.
    if (std::isfinite(volume) && volume >= 0.0f && volume <= 100.0f) return;
    // Built before the volume is replaced, so that the log shows the damaged value.
    lines.push_back(FormatString("Damaged {0} volume in {1}: {2}, set to {3}", what, ProfileLabel(u), double(volume),
                                 double(fallback)));
    volume = fallback;
}

// A resource count below 0 (a negative number, or a count past the largest one, which reads
// as negative) is damage: it becomes 0.
void BoundResources(const UserSetting& u, std::vector<int32_t>& counts, const char* what,
                    std::vector<std::string>& lines) {
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] >= 0) continue;
        lines.push_back(FormatString("Damaged {0} {1} in {2}: {3}, set to 0", what, i, ProfileLabel(u), counts[i]));
        counts[i] = 0;
    }
}

}  // namespace

size_t BoundProfileValues(UserSetting& u, const ProfileLimits& limits, std::vector<std::string>& lines) {
    // The caller may pass lines gathered from earlier profiles, so the result is the growth: 3
    // lines before and 5 after returns 2.
    const size_t before = lines.size();
    BoundVolume(u, u.MusicVolume, 40.0f, "music", lines);
    BoundVolume(u, u.SoundVolume, 80.0f, "sound", lines);
    BoundVolume(u, u.AmbientVolume, 80.0f, "ambient", lines);
    BoundVolume(u, u.VoiceVolume, 80.0f, "voice", lines);
    BoundResources(u, u.Resources, "resource", lines);
    BoundResources(u, u.ResourcesAtLevelStart, "level-start resource", lines);
    // The current tribute is an index into the game's tributes: past the last one no tribute
    // sheet can show and the ending can never be reached.
    const int64_t lastTribute = limits.tributes > 0 ? static_cast<int64_t>(limits.tributes) - 1 : INT32_MAX;
    // With 12 tributes the last index is 11, so 12 becomes 11 and -3 becomes 0. With the number
    // unknown the limit is INT32_MAX, and only negative values change. The narrowing cast below is
    // reached only when the limit is under an int32_t value, so it fits.
    if (u.TributesCount < 0 || u.TributesCount > lastTribute) {
        const int32_t bounded = u.TributesCount < 0 ? 0 : static_cast<int32_t>(lastTribute);
        lines.push_back(
            FormatString("Damaged tribute count in {0}: {1}, set to {2}", ProfileLabel(u), u.TributesCount, bounded));
        u.TributesCount = bounded;
    }
    return lines.size() - before;
}

void WriteProfileBlock(Core::IDataOutputStream& out, const Setting::ProfileMap& profiles,
                       const std::wstring& currentName) {
    SettingsFileWriteCount(out, profiles.size());
    // Only the profiles are written, not their keys; reading files each one under its own Name.
    // The map is unordered, so the order of records can differ between saves.
    for (const auto& [name, user] : profiles) WriteUserSetting(out, user);
    out.WriteWString(currentName);
}

// Measured once, on the first call, by writing a default profile to memory, so it follows changes
// to the format by itself. It relies on the defaults being empty: a default list or text with
// content would raise the figure above what a stored record may really take.
size_t MinimumUserSettingBytes() {
    // An empty profile writes every count as 0 and every string empty: the smallest record.
    static const size_t bytes = [] {
        Core::CDataOutputStream out;
        out.OpenMemory();
        WriteUserSetting(out, UserSetting{});
        return out.Bytes().size();
    }();
    return bytes;
}

namespace {

// The profile block's current name after the records that were recovered from a damaged
// block: the name stored there when it names one of them; else the one recovered profile
// whose name begins with what is left of a cut name; else the player listed first (the
// newest), so that a recovered player is never taken for no player at all.
std::wstring RecoveredCurrentName(Core::CDataInputStream& in, const Setting::ProfileMap& read) {
    // Needs at least one recovered profile, since the last fallback takes the first entry of the
    // map.
    std::wstring stored;
    in.ReadWString(stored);
    if (read.count(stored)) return stored;
    const std::wstring* found = nullptr;
    size_t matches = 0;
    // An empty text begins every name and would say nothing. With Anna and Bob recovered, "An"
    // gives Anna; with Anna and Andy it fits both, so neither is taken and the list order decides.
    if (!stored.empty())
        for (const auto& [name, user] : read)
            if (name.starts_with(stored)) {
                found = &name;
                ++matches;
            }
    if (matches == 1) return *found;
    const std::wstring* best = nullptr;
    for (const auto& [name, user] : read) {
        if (name.empty()) continue;
        // Equal positions are settled by the smaller name, so the choice does not depend on the
        // order in which the unordered map is walked.
        if (!best || ProfileListOrder(user) > ProfileListOrder(read.at(*best)) ||
            (ProfileListOrder(user) == ProfileListOrder(read.at(*best)) && name < *best))
            best = &name;
    }
    // No best means that the only recovered profile is the unnamed one, and its empty name is
    // returned.
    return best ? *best : read.begin()->first;
}

void PrintLines(const std::vector<std::string>& lines) {
    // The line is passed as an argument, not as the format, because a player's name in it may
    // contain a percent sign.
    for (const std::string& line : lines) Core::LogPrint("%s\n", line.c_str());
}

}  // namespace

// Works on a local map and touches the caller's profiles and name only once the outcome is known,
// which is how a Damaged result leaves them unchanged.
ProfileReadResult ReadProfileBlock(Core::CDataInputStream& in, Setting::ProfileMap& profiles, std::wstring& currentName,
                                   const ProfileLimits& limits) {
    uint32_t count = 0;
    const size_t minimum = MinimumUserSettingBytes();
    const bool counted = in.ReadCount(count, minimum, NodeMemory<Setting::ProfileMap>());
    // A count that was read but claims too much is not the end: the strict pass is skipped and the
    // records are still tried one by one below.
    if (!counted && !in.Overclaimed()) return ProfileReadResult::Damaged;  // not even a count
    const Core::CDataInputStream::Mark records = in.Tell();
    Setting::ProfileMap read;
    std::vector<std::string> lines;
    if (counted) {
        bool whole = true;
        for (uint32_t i = 0; i < count && whole; ++i) {
            UserSetting user;
            whole = ReadUserSetting(in, user);
            if (!whole) break;
            BoundProfileValues(user, limits, lines);
            // The name is copied out before the profile is moved away. Two records with the same
            // name leave only the later one, so the map can hold fewer profiles than the count.
            std::wstring key = user.Name;
            read[key] = std::move(user);
        }
        std::wstring name;
        if (whole) in.ReadWString(name);
        // Whole only when the block ends where the data ends: a count read wrong leaves the
        // records after it (or takes the name from them).
        if (whole && !in.Failed() && !in.Overclaimed() && in.Remaining() == 0) {
            PrintLines(lines);
            profiles = std::move(read);
            currentName = std::move(name);
            if (lines.empty()) return ProfileReadResult::Complete;
            // Reached only when a value was bounded. A Complete block keeps its stored name even
            // if no profile has it.
            if (!profiles.count(currentName) && !profiles.empty()) currentName = profiles.begin()->first;
            return ProfileReadResult::Bounded;
        }
    }
    // Damaged: whatever the count says, every record that reads whole from the first on is
    // recovered, up to the first that does not (where the current name is looked for).
    in.Rewind(records);
    read.clear();
    // The strict pass may already have noted the same corrections; without this they would be
    // logged twice.
    lines.clear();
    Core::CDataInputStream::Mark next = in.Tell();
    for (;;) {
        UserSetting user;
        if (!ReadUserSetting(in, user)) break;
        BoundProfileValues(user, limits, lines);
        std::wstring key = user.Name;
        read[key] = std::move(user);
        // Moved on only after a whole record. The attempt that ends the loop has used up some
        // bytes, often those of the current name, and this mark leads back to where it began.
        next = in.Tell();
    }
    if (read.empty()) return ProfileReadResult::Damaged;
    PrintLines(lines);
    in.Rewind(next);
    // Must come before the move below, because the choice of name looks through the recovered
    // profiles.
    currentName = RecoveredCurrentName(in, read);
    profiles = std::move(read);
    return ProfileReadResult::Truncated;
}
