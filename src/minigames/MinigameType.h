#pragma once
// The minigame types: the names that scripts and the board's obstacles use to open a
// minigame, and their numbers, which the host turns into a core. Also the lookup of the
// minigames' own texts in the text database.

#include <string>

enum MinigameType : int {
    MGT_Castle = 0,
    MGT_Glyphs = 1,
    MGT_MoveWater = 2,
    MGT_AccessArea = 3,
    MGT_LightCave = 4,
    MGT_RaftBuilder = 5,
    MGT_BridgeBuilder = 6,
    MGT_Lockpicking = 7,
    MGT_None = 8,
};

// The number of the type named exactly (whole text, case-sensitive) "MGT_Castle",
// "MGT_Glyphs", "MGT_MoveWater", "MGT_AccessArea", "MGT_LightCave", "MGT_RaftBuilder",
// "MGT_BridgeBuilder" or "MGT_Lockpicking"; MGT_None (8) for anything else.
int ParseMinigameType(const std::string& name);

// The text database's entry "MINIGAMES." + key (a miss yields the id in capitals).
std::wstring GetMinigameText(const std::wstring& key);
