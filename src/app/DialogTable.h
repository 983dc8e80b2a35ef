#pragma once
// The dialog table: lines from "Data/Dialogs.xml" appended to the game database's dialogs,
// after any lines that "gamedata.bin" brought for the same id.

#include <functional>
#include <string>

// Text services the loader uses; an empty member uses the text database (Core::ToUpperWide,
// Core::GetTextById), which is what the game does. Tests may replace them.
struct DialogTextFunctions {
    std::function<std::wstring(const std::wstring&)> ToUpper;
    std::function<std::wstring(const std::wstring&)> GetTextById;
};
void SetDialogTextFunctions(DialogTextFunctions functions);

// Start-up step: loads "Data/Dialogs.xml".
void LoadDialogTable();
// Loads one dialog file. A file that cannot be read or parsed adds nothing (a parse error is
// reported); a conversion error ends the file, keeping the lines before it. A missing
// attribute reads as empty.
void LoadDialogFile(const std::string& path);
