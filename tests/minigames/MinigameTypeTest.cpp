// Minigame type names (exact, whole text) and the minigame texts' group.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "media/TextDatabase.h"
#include "minigames/MinigameType.h"

// The numbers are spelled out rather than taken from the enum, so renumbering the types breaks
// this test.
TEST(MinigameType, TheEightNamesGiveTheirNumbers) {
    const std::pair<const char*, int> names[] = {
        {"MGT_Castle", 0},    {"MGT_Glyphs", 1},      {"MGT_MoveWater", 2},     {"MGT_AccessArea", 3},
        {"MGT_LightCave", 4}, {"MGT_RaftBuilder", 5}, {"MGT_BridgeBuilder", 6}, {"MGT_Lockpicking", 7},
    };
    for (const auto& [name, number] : names) EXPECT_EQ(ParseMinigameType(name), number) << name;
}

// Case, blanks, a cut or longer name and a bare number all count as unknown.
TEST(MinigameType, NearMissesGiveNone) {
    // The last entry has 11 characters: the 10 of "MGT_Glyphs" and a zero character. A comparison
    // that stops at the zero would wrongly accept it.
    const std::string misses[] = {
        "MGT_castle",
        "mgt_Castle",
        "MGT_Castle ",
        " MGT_Castle",
        "MGT_CastleX",
        "MGT_Castl",
        "MGT_",
        "",
        "MGT_None",
        "Castle",
        "1",
        "MGT_LIGHTCAVE",
        std::string("MGT_Glyphs\0", 11),
    };
    for (const std::string& name : misses) EXPECT_EQ(ParseMinigameType(name), MGT_None) << "[" << name << "]";
}

// Two groups hold the same key with different texts, so a lookup that ignores the group could
// return the wrong one.
TEST(MinigameType, MinigameTextsComeFromTheirGroup) {
    const std::filesystem::path dir = TestPaths::MakeTempFolder("minigame_texts");
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data/textlist.xml")
        << "<FilesToLoadList><TextList><File>data/texts.xml</File></TextList></FilesToLoadList>";
    std::ofstream(dir / "data/texts.xml") << "<TextDocument><texts>"
                                             "<Text ID=\"MINIGAMES.Instructions_Glyphs\" Text=\"Fill the cells\"/>"
                                             "<Text ID=\"UI.Instructions_Glyphs\" Text=\"wrong group\"/>"
                                             "</texts></TextDocument>";
    testing::internal::CaptureStdout();
    // The folder is passed with its trailing slash, and the list names its file relative to that
    // folder.
    Core::LoadTextList(dir.string() + "/");
    testing::internal::GetCapturedStdout();
    // The files are gone before the lookups, so the texts have to come from memory.
    std::filesystem::remove_all(dir);

    EXPECT_EQ(GetMinigameText(L"Instructions_Glyphs"), L"Fill the cells");
    EXPECT_EQ(GetMinigameText(L"instructions_glyphs"), L"Fill the cells") << "keys ignore case";
    // An unknown key gives its full name in capitals, group included, instead of an empty text.
    EXPECT_EQ(GetMinigameText(L"Missing"), L"MINIGAMES.MISSING");
}
