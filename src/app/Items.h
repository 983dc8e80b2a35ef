#pragma once
// What the current player holds: counting and taking items, resources and chronicle runes.

#include <cstdint>
#include <string>

struct TributeRequiredItem;

// How many of the named item the current player holds ("ChronicleRune", "RP_wood",
// "RP_gold", "RP_stone", "BuyAllUpgrades", else the item or group members in the inventory).
int32_t GetPlayerItemCount(const std::string& name);
// True when the player holds at least the required count.
bool HasRequiredItem(const TributeRequiredItem& requirement);
// True when the player holds everything the current tribute (TributesCount) asks for; false for
// a count outside the tribute table. While the tribute is ready, the first call in a level
// counts one more level of Tutorial29Counter (a counter below 0 restarts at 0).
bool IsAllTributesCollected();
// Entries of the inventory (id list 7) whose item name equals `name` ignoring case.
int32_t CountCollectedItems(const std::string& name);
// Takes up to `count` pieces from the current player; returns how many were taken.
int32_t TakePlayerItems(const std::string& name, int32_t count);
// The counterpart of TakePlayerItems: gives `count` pieces (resources, chronicle runes, the
// first item of a group to the inventory; "BuyAllUpgrades" buys every upgrade). A name that
// is no item is ignored.
void GivePlayerItems(const std::string& name, int32_t count);
// Back in the village after a level: the items picked up on the board (id list 3, numbers
// 10..66 but 64) join the inventory (id list 7) and the runes picked up (id list 4) the
// chronicle-rune count; both pending lists are emptied.
void UpdateInventoryItems();
