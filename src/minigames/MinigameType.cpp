/*
 * Maps type names to their numbers by a linear table search, and looks up minigame texts under a
 * shared key prefix.
 */
#include "minigames/MinigameType.h"

#include <array>
#include <utility>

#include "media/TextDatabase.h"

int ParseMinigameType(const std::string& name) {
    // Keep the size equal to the rows: a spare one would hold a null name, which the string
    // comparison below cannot take.
    static constexpr std::array<std::pair<const char*, MinigameType>, 8> kNames{{
        {"MGT_Castle", MGT_Castle},
        {"MGT_Glyphs", MGT_Glyphs},
        {"MGT_MoveWater", MGT_MoveWater},
        {"MGT_AccessArea", MGT_AccessArea},
        {"MGT_LightCave", MGT_LightCave},
        {"MGT_RaftBuilder", MGT_RaftBuilder},
        {"MGT_BridgeBuilder", MGT_BridgeBuilder},
        {"MGT_Lockpicking", MGT_Lockpicking},
    }};
    for (const auto& [text, type] : kNames) {
        if (name == text) return type;
    }
    return MGT_None;
}

std::wstring GetMinigameText(const std::wstring& key) { return Core::GetTextById(L"MINIGAMES." + key); }
