#pragma once
// What opens an obstacle, as the game decides it while it builds a level: the obstacle popup's
// script ("generateUnlockData" of data/scripts/obstaclepopup.script in the staged game folder)
// run on a record of the obstacle's kind and the map's "UnlockAction", as the board runs it.

#include <filesystem>
#include <string>

struct Requirement {
    std::string required;   // what the script left: "Item", "Item+Resource", "Resource", "Minigame"
    std::string item;       // an item the level hides in front of the obstacle
    std::string resource;   // "gold", "wood" or "rock" (paid from matches); "" for none
    int resourceType = -1;  // as the script set it (a kind no player gathers stays here)
    int resourceCount = 0;
    std::string minigame;  // the puzzle's kind ("MGT_...")
    std::string puzzle;    // the prefix of that kind's level files; "" for a kind without levels
    std::string fault;     // why the script could not be asked (it did not build, say)
};

// The requirement of an obstacle of the kind (lower case, as the board makes it) under the
// map's "UnlockAction" (empty when the map leaves it to the kind). Asked of the script once
// per kind and action.
Requirement RequirementOf(const std::string& type, const std::string& action);

// What stops a player from ever paying the requirement, in words; empty when play can pay
// it. `itemKnown` tells whether the game database knows the item it asks for.
std::string UnpayableBecause(const Requirement& need, bool itemKnown);

// The staged game folder as the working directory while it lives, as the game runs: what a map
// or a script loads by a relative path is found there.
class InGameFolder {
public:
    InGameFolder();
    ~InGameFolder();
    InGameFolder(const InGameFolder&) = delete;
    InGameFolder& operator=(const InGameFolder&) = delete;

private:
    std::filesystem::path previous_;
};
