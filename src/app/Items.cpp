/*
 * Counts, takes and gives the current user's possessions by name. A name is first tested for
 * special substrings, in the order runes, wood, gold, stone and all upgrades, and each of these
 * has its own storage in the profile; other names are expanded into item names and matched against
 * the list of held item numbers. Counting, taking and giving repeat the same chain of tests, so a
 * new kind must be added to all three. Items picked up in a level reach the held list through
 * `UpdateInventoryItems`.
 */
#include "app/Items.h"

#include <algorithm>
#include <cctype>

#include "app/GameDatabase.h"
#include "app/QuestsData.h"
#include "app/Setting.h"

namespace {

// Case-sensitive and true anywhere in the name, so a longer name containing "RP_wood" is treated
// as wood too.
bool ItemsContains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The cast to `unsigned char` is needed because `toupper` is undefined for negative `char` values.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::vector<std::string> Expand(const std::string& name) { return g_Setting().GetQuestsData()->ExpandItemName(name); }

// Takes min(held, count) from a counter (nothing when count or held is not positive).
void TakeFrom(int32_t& held, int32_t count) { held -= std::min(held, count); }

}  // namespace

// Every entry in the held list is one item, so duplicates are what makes a count: 12, 12, 15 holds
// two of item 12. A profile without the list counts as 0, and the lookup does not create it.
int32_t CountCollectedItems(const std::string& name) {
    UserSetting& user = g_Setting().User();
    auto it = user.Lists.find(IdList::HeldItems);
    if (it == user.Lists.end()) return 0;
    const GameDatabase& db = g_GameDatabase();
    int32_t n = 0;
    for (int16_t number : it->second)
        if (EqualsNoCase(db.GetItemName(number), name)) ++n;
    return n;
}

int32_t GetPlayerItemCount(const std::string& name) {
    UserSetting& user = g_Setting().User();
    if (ItemsContains(name, "ChronicleRune")) return user.ChronicleRunes;
    if (ItemsContains(name, "RP_wood")) return user.Resource(KX::RT_Wood);
    if (ItemsContains(name, "RP_gold")) return user.Resource(KX::RT_Gold);
    if (ItemsContains(name, "RP_stone")) return user.Resource(KX::RT_Rock);
    if (ItemsContains(name, "BuyAllUpgrades")) {
        auto it = user.Lists.find(IdList::Upgrades);
        // All upgrades count as one thing that is either owned (1) or not (0); a list shorter than
        // the table means not owned.
        if (it == user.Lists.end() || it->second.size() < static_cast<size_t>(KX::kUpgradeCount)) return 0;
        for (int i = 0; i < KX::kUpgradeCount; ++i)
            if (it->second[static_cast<size_t>(i)] != 1) return 0;
        return 1;
    }
    // The held amounts of all expanded names are added up, so two of one and one of another give
    // 3.
    int32_t total = 0;
    for (const auto& n : Expand(name)) total += CountCollectedItems(n);
    return total;
}

bool HasRequiredItem(const TributeRequiredItem& requirement) {
    return GetPlayerItemCount(requirement.ItemId) >= requirement.Count;
}

// Tests only the tribute at the user's `TributesCount`, and an index past the table gives false.
// It is not a pure query: each success also updates the tutorial counter.
bool IsAllTributesCollected() {
    UserSetting& user = g_Setting().User();
    const TributeRecord* tribute = g_GameDatabase().FindTribute(user.TributesCount);
    if (tribute == nullptr) return false;
    for (const TributeRequiredItem& r : tribute->RequiredItems)
        if (!HasRequiredItem(r)) return false;
    // A negative counter means no success yet. Starting at -1, a success in level 4 sets 0,
    // another in level 4 changes nothing, and one in level 5 gives 1.
    if (user.Tutorial29Counter < 0) {
        user.Tutorial29Counter = 0;
        user.Tutorial29LastCheckedLevel = user.CurrentLevel;
    } else if (user.Tutorial29LastCheckedLevel != user.CurrentLevel) {
        ++user.Tutorial29Counter;
        user.Tutorial29LastCheckedLevel = user.CurrentLevel;
    }
    return true;
}

// Returns how many were really taken, which can be fewer than asked: with 3 held and 5 wanted it
// takes 3 and returns 3.
int32_t TakePlayerItems(const std::string& name, int32_t count) {
    UserSetting& user = g_Setting().User();
    auto takeResource = [&](int32_t kind) -> int32_t {
        if (kind < 0 || kind >= static_cast<int32_t>(user.Resources.size())) return 0;
        int32_t& held = user.Resources[static_cast<size_t>(kind)];
        const int32_t before = held;
        TakeFrom(held, count);
        return before - held;
    };
    if (ItemsContains(name, "ChronicleRune")) {
        const int32_t before = user.ChronicleRunes;
        TakeFrom(user.ChronicleRunes, count);
        return before - user.ChronicleRunes;
    }
    if (ItemsContains(name, "RP_wood")) return takeResource(KX::RT_Wood);
    if (ItemsContains(name, "RP_gold")) return takeResource(KX::RT_Gold);
    if (ItemsContains(name, "RP_stone")) return takeResource(KX::RT_Rock);
    // Upgrades can be counted and given but not taken back.
    if (ItemsContains(name, "BuyAllUpgrades")) return 0;

    const std::vector<std::string> names = Expand(name);
    auto it = user.Lists.find(IdList::HeldItems);
    if (it == user.Lists.end()) return 0;
    std::vector<int16_t>& held = it->second;
    const GameDatabase& db = g_GameDatabase();
    int32_t taken = 0;
    while (taken < count) {
        // Searches again from the start each time, because `erase` invalidates the iterators. The
        // earliest matching entry goes first, and any of the expanded names will do.
        auto match = std::find_if(held.begin(), held.end(), [&](int16_t number) {
            const std::string itemName = db.GetItemName(number);
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& n) { return EqualsNoCase(itemName, n); });
        });
        if (match == held.end()) break;
        held.erase(match);
        ++taken;
    }
    return taken;
}

void UpdateInventoryItems() {
    UserSetting& user = g_Setting().User();
    // A copy, so the loop does not depend on the level list while the held list is looked up and
    // grows.
    std::vector<int16_t> picked = user.Lists[IdList::LevelItems];
    std::vector<int16_t>& held = user.Lists[IdList::HeldItems];
    // Only numbers 10 to 66 except 64 are carried over; others, such as 9, 64 or 67, vanish when
    // the level list is cleared.
    for (int16_t number : picked)
        if (number >= 10 && number <= 66 && number != 64) held.push_back(number);
    // Each entry adds one rune, whatever its value.
    user.ChronicleRunes += static_cast<int32_t>(user.Lists[IdList::LevelRunes].size());
    // Clearing both lists last keeps a second call from adding the same pickups again.
    user.Lists[IdList::LevelItems].clear();
    user.Lists[IdList::LevelRunes].clear();
}

void GivePlayerItems(const std::string& name, int32_t count) {
    if (count <= 0) return;
    UserSetting& user = g_Setting().User();
    if (ItemsContains(name, "ChronicleRune")) {
        user.ChronicleRunes += count;
    } else if (ItemsContains(name, "RP_wood")) {
        user.AddToResource(KX::RT_Wood, count);
    } else if (ItemsContains(name, "RP_gold")) {
        user.AddToResource(KX::RT_Gold, count);
    } else if (ItemsContains(name, "RP_stone")) {
        user.AddToResource(KX::RT_Rock, count);
    } else if (ItemsContains(name, "BuyAllUpgrades")) {
        // Every upgrade, in both of the profile's records: the per-index list the count reads and
        // the bought numbers the board's upgrade checks read.
        std::vector<int16_t>& upgrades = user.Lists[IdList::Upgrades];
        // Sets the exact length that `GetPlayerItemCount` requires, so it reports 1 afterwards.
        // `count` plays no part here.
        upgrades.resize(static_cast<size_t>(KX::kUpgradeCount), 0);
        std::fill(upgrades.begin(), upgrades.end(), int16_t{1});
        for (const UpgradeRecord& record : g_GameDatabase().Upgrades) g_Setting().SetUpgradeBought(record.Number, true);
    } else {
        const std::vector<std::string> names = Expand(name);
        // Guards the `front()` below. Only the first expanded name is given, although counting and
        // taking accept any of them.
        if (names.empty()) return;
        // Named as the counting compares: without regard to case.
        const auto& items = g_GameDatabase().Items;
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const ItemInfo& info) { return EqualsNoCase(info.Name, names.front()); });
        // A name missing from the item table gives nothing and reports nothing.
        if (item == items.end()) return;
        const int32_t number = item->Number;
        std::vector<int16_t>& held = user.Lists[IdList::HeldItems];
        // Adds one entry per item, the form the counting relies on; the list stores 16-bit
        // numbers.
        held.insert(held.end(), static_cast<size_t>(count), static_cast<int16_t>(number));
    }
}
