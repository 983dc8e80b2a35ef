#pragma once
// Free helpers that the board, its power-ups and strategies, the match panels and the scripts
// share: sprites of atlas frames (always centred on their position), lookups of items,
// resource kinds and power-ups in the game database (exact byte comparison of names, the
// first record in stored order wins), the board of the running level, the match screens'
// random rewards, and a fit scale. None keeps state.

#include <memory>
#include <string>
#include <vector>

#include "app/Constants.h"
#include "app/GameDatabase.h"

namespace Core {
class CNode;
}

namespace Match {
class CMatchBoard;
}

// A new node showing the part of the match-3 interface atlas, named after it without ".png".
std::shared_ptr<Core::CNode> CreateMatch3UiSprite(const std::string& part);
// When the atlas and its frame exist: the node's pivot becomes half the frame's size (the
// two halves swapped for a frame stored rotated) and its geometry the frame's quad; true.
// Otherwise the node keeps its geometry and pivot; false.
bool SetAtlasFrame(const std::string& atlasPath, const std::string& frameName, Core::CNode& node);
// Script "Node createOBItemIcon(string itemName)": a node named after the item at scale 0.4
// showing its frame of "art/ui/items/items_atlas.xml".
std::shared_ptr<Core::CNode> createOBItemIcon(const std::string& itemName);
// A node at scale 0.7 showing "icon" + the part of the resource kind's name after its first
// "_" of "art/ui/game_resources_atlas.xml". A type without a kind, or a name without "_",
// gives an empty node and a line on standard output.
std::shared_ptr<Core::CNode> CreateResourceIcon(int resourceType);

int GetItemNumber(const std::string& itemName);  // -1 when none
std::string GetItemName(int itemNumber);         // empty when none
const PowerUpInfo* FindPowerUpInfoByName(const std::string& name);
const PowerUpInfo* FindPowerUpInfo(int type);
const ResourceInfo* FindResourceInfo(int resourceType);
const ResourceInfo* FindResourceInfoByName(const std::string& name);
// The resource kind whose pack item (its second name, "RP_gold" and siblings) is packName.
const ResourceInfo* FindResourceInfoByPack(const std::string& packName);
// The names of the power-ups (type other than 0) whose panel button can still be charged, in
// database order; a power-up without a button cannot.
std::vector<std::string> ListChargeablePowerUps();
// Of those, the ones unlocked in this level that have not been full since
// (`IPowerUpButton::AwaitsFirstFill`).
std::vector<std::string> ListPowerUpsAwaitingFirstFill();
// False as soon as a power-up (type other than 0) is locked (-1) in the current profile's
// charges; an entry missing from the charges reads as locked.
bool AreAllPowerUpsUnlocked();

// The board of "match3_object" in "match3_layer"; empty when the layer, the control or the
// board is missing.
std::shared_ptr<Match::CMatchBoard> GetMatchBoard();
// "TopEffectsNode" of "match3_ui", where flying items, runes and packs are drawn above the
// panels; empty without the layer or the node.
std::shared_ptr<Core::CNode> GetTopEffectsNode();

// One of the resource-pack items 7, 8, 9 (rand() % 3).
int PickRandomResourcePackItem();
// min(3 x the current level + 50, 300) + rand() % 10.
int RollResourceReward();
// "CR-{n}.png".
std::string GetChronicleRuneImage(int runeNumber);
// The scale that fits w by h into maxW by maxH (the smaller ratio); 1 for a size with no
// width or height, which nothing can be fitted from.
float GetFitScale(float w, float h, float maxW, float maxH);
